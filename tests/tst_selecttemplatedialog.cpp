// The template chooser: its list, which buttons it enables, what each choice emits, and the copy
// and delete of template records it carries out itself.
#include "database/database.h"
#include "modalanswerer.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/SelectTemplateDialog/selecttemplatedialog.h"
#include "namedchild.h"
#include "sqlhelpers.h"
#include "testenvironment.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The dialog is built from this query, and the tests expect one list row per result: fio1 as the
// text and spoId as the item's UserRole data. Document 12 has isTemplate=0, so it never shows up.
const char *const templatesSql = "SELECT spoId, fio1 FROM SpoDocuments WHERE isTemplate=1;";
// These buttons act on the chosen row. The enabling cases expect all four to be on or off
// together.
const char *const rowButtons[] = {"pushButtonEditTempl", "pushButtonCopyTempl", "pushButtonDeleteTempl",
                                  "pushButtonCreateWithTemplate"};
// These buttons need no chosen row. Every enabling case expects them on, even when there are no
// templates at all.
const char *const alwaysButtons[] = {"pushButtonCreateEmpty", "pushButtonNewTempl"};

// Template 10 has a subject, a module with its subject and a practice; 11 has nothing; 12 is a document.
void fillDatabase(bool withTemplates)
{
    // Each test starts from empty tables, so the exact ids and counts checked later (three
    // documents, one row per detail table) hold. Each statement is expected to give back an empty
    // string.
    for (const char *table : {"SpoDocuments", "DisciplineDetails", "ModuleDetails", "DMDetails", "PracticeDetails"})
        QCOMPARE(SqlHelpers::run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))), QString());
    // failedCopyStopsAndReports leaves a temporary trigger that aborts inserts. Dropping it here,
    // on every init, keeps the next test's copies from failing.
    QCOMPARE(SqlHelpers::run("DROP TRIGGER IF EXISTS temp.refuse"), QString());
    // Document 12 is not a template, so it must stay out of the list. It also gives the copy test
    // a floor: a new copy's id has to be above it.
    QCOMPARE(SqlHelpers::run("INSERT INTO SpoDocuments (spoId, isTemplate, fio1, professionName) VALUES "
                             "(12, 0, 'Иванов', 'Сварщик')"),
             QString());
    // Without templates the list opens empty. This is the "no templates" enabling case.
    if (!withTemplates)
        return;
    // Template 10 carries professionName and totalCount values so the copy test can see them
    // carried over. Template 11 has NULLs and no detail rows.
    QCOMPARE(SqlHelpers::run("INSERT INTO SpoDocuments (spoId, isTemplate, fio1, professionName, totalCount) VALUES "
                             "(10, 1, 'Повара 2024', 'Повар, кондитер', '3 года'), (11, 1, 'Сварщики', NULL, NULL)"),
             QString());
    QCOMPARE(SqlHelpers::run("INSERT INTO DisciplineDetails (spoId, disciplineName) VALUES (10, 'Физика')"), QString());
    // Module 30 belongs to template 10, and the DMDetails row below refers to it by moduleId. A
    // copy must therefore point its DM row at its own new module, not at 30.
    QCOMPARE(SqlHelpers::run("INSERT INTO ModuleDetails (moduleId, spoId, moduleName) VALUES (30, 10, 'ПМ.01')"),
             QString());
    QCOMPARE(SqlHelpers::run("INSERT INTO DMDetails (spoId, moduleId, dmName) VALUES (10, 30, 'МДК.01.01')"),
             QString());
    QCOMPARE(SqlHelpers::run("INSERT INTO PracticeDetails (spoId, practiceName) VALUES (10, 'Учебная')"), QString());
}

int count(const QString &sql)
{
    // Reads a single value. An empty or non-numeric result turns into 0 through toInt.
    return SqlHelpers::scalar(sql).toInt();
}

// Renders each row as "text=id", so one comparison checks labels, stored spoIds and their order at
// once. For example, template 10 gives "Повара 2024=10".
QStringList listedTexts(QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text() + "=" + list->item(row)->data(Qt::UserRole).toString();
    return texts;
}

}

class SelectTemplateDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsTheTemplatesOfTheQuery();
    void enabling_data();
    void enabling();
    void closingChoices_data();
    void closingChoices();
    void doubleClickWithoutARowDoesNothing();
    void formLaysOutItsParts_data();
    void formLaysOutItsParts();
    void copyTakesTheDetailRowsAndBecomesCurrent();
    void failedCopyStopsAndReports();
    void deleteAsksFirst();

private:
    SelectTemplateDialog *open();
    QListWidget *list() const;
    QPushButton *button(const char *name) const;
    void chooseRow(int row);

    // Kept for the whole run because initTestCase checks that it is the DocumentsTableAbstract
    // instance, and the dialog's copy and delete go through it.
    std::unique_ptr<DocumentsTable> documents;
    // Made anew before each test so that expected and seen boxes never carry over. cleanup then
    // checks that nothing was missed and nothing came unasked.
    std::unique_ptr<ModalAnswerer> answerer;
    // A QPointer, because the dialog deletes itself when it closes. closingChoices waits for it to
    // become null, and cleanup's delete of a null pointer then does nothing.
    QPointer<SelectTemplateDialog> dialog;
    // Records the modality the constructor set, before open() lowers it.
    // listsTheTemplatesOfTheQuery can then still check it.
    Qt::WindowModality constructedModality = Qt::NonModal;
};

void SelectTemplateDialogTest::initTestCase()
{
    ReportList::init();
    QVERIFY(Database::init());
    // Copy and delete go through the one document list.
    documents.reset(new DocumentsTable);
    QCOMPARE(DocumentsTableAbstract::instance(), documents.get());
}

void SelectTemplateDialogTest::init()
{
    answerer.reset(new ModalAnswerer);
    // Every test starts with the two templates and document 12. The enabling test refills the
    // tables, with or without templates, according to its row.
    fillDatabase(true);
}

void SelectTemplateDialogTest::cleanup()
{
    delete dialog;
    // The first check fails if a box given to expectBox never came. The second fails on boxes that
    // came without being expected, and lists them.
    QVERIFY2(answerer->allAnswered(), "a box the test expected did not come");
    QVERIFY2(answerer->unexpected().isEmpty(), qPrintable(answerer->unexpected().join('\n')));
}

// Shown without modality, so the answerer sees only the boxes the dialog opens.
SelectTemplateDialog *SelectTemplateDialogTest::open()
{
    dialog = new SelectTemplateDialog(QString::fromLatin1(templatesSql), nullptr);
    constructedModality = dialog->windowModality();
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    // Only a warning is given here, so the test goes on and its own checks decide the outcome.
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning("chooser not exposed");
    return dialog;
}

QListWidget *SelectTemplateDialogTest::list() const
{
    return child<QListWidget>(dialog, "listWidget");
}

QPushButton *SelectTemplateDialogTest::button(const char *name) const
{
    return child<QPushButton>(dialog, name);
}

void SelectTemplateDialogTest::chooseRow(int row)
{
    QListWidget *widget = list();
    // Clicks the centre of the item's rectangle in the viewport, which is where a list receives
    // mouse events. The row then becomes current the same way a user's click makes it.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier,
                      widget->visualItemRect(widget->item(row)).center());
}

void SelectTemplateDialogTest::listsTheTemplatesOfTheQuery()
{
    open();
    QCOMPARE(dialog->windowTitle(), QString("Создать документ"));
    QCOMPARE(constructedModality, Qt::ApplicationModal);
    QCOMPARE(listedTexts(list()), (QStringList{"Повара 2024=10", "Сварщики=11"}));
    // Closing deletes the dialog. closingChoices depends on this when it waits for the QPointer to
    // become null.
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));

    // fillListWidget reads the table again rather than keeping the old texts: the renamed template
    // shows its new name with the same id.
    QCOMPARE(SqlHelpers::run("UPDATE SpoDocuments SET fio1 = 'Повара 2025' WHERE spoId = 10"), QString());
    dialog->fillListWidget();
    QCOMPARE(listedTexts(list()), (QStringList{"Повара 2025=10", "Сварщики=11"}));
}

void SelectTemplateDialogTest::enabling_data()
{
    QTest::addColumn<bool>("templates");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("rowButtonsEnabled");

    // Any non-empty step first chooses row 0. Rows without a step check the buttons right after
    // opening.
    QTest::newRow("no templates") << false << "" << false;
    QTest::newRow("templates, no row chosen") << true << "" << false;
    QTest::newRow("a row chosen") << true << "choose" << true;
    QTest::newRow("copied") << true << "copy" << true;
    // After a confirmed delete no row is current, so the row buttons go off. A cancelled delete
    // leaves row 0 chosen and the buttons on.
    QTest::newRow("deleted") << true << "delete" << false;
    QTest::newRow("delete cancelled") << true << "cancel delete" << true;
}

void SelectTemplateDialogTest::enabling()
{
    QFETCH(bool, templates);
    QFETCH(QString, step);
    QFETCH(bool, rowButtonsEnabled);
    fillDatabase(templates);
    open();
    if (!step.isEmpty())
        chooseRow(0);
    if (step == "copy") {
        QTest::mouseClick(button("pushButtonCopyTempl"), Qt::LeftButton);
    } else if (step.endsWith("delete")) {
        // Both delete steps end in "delete", so they share this branch. The answerer presses Ok
        // for "delete" and Cancel for "cancel delete" on the warning box.
        answerer->expectBox("Внимание!", "", step == "delete" ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        QTest::mouseClick(button("pushButtonDeleteTempl"), Qt::LeftButton);
    }
    for (const char *name : rowButtons)
        QVERIFY2(button(name)->isEnabled() == rowButtonsEnabled, name);
    for (const char *name : alwaysButtons)
        QVERIFY2(button(name)->isEnabled(), name);
}

void SelectTemplateDialogTest::closingChoices_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("id");

    // Row 1 (template 11) is current before each gesture.
    QTest::newRow("empty document") << "pushButtonCreateEmpty" << "sqlIdSelected" << 0;
    QTest::newRow("document from the template") << "pushButtonCreateWithTemplate" << "sqlIdSelected" << 11;
    QTest::newRow("double click on a row") << "double click" << "sqlIdSelected" << 11;
    // The -1 is never compared. For newTemplate only the count of emissions is checked, since the
    // signal is checked without an argument.
    QTest::newRow("new template") << "pushButtonNewTempl" << "newTemplate" << -1;
    QTest::newRow("edit the template") << "pushButtonEditTempl" << "editTemplate" << 11;
}

void SelectTemplateDialogTest::closingChoices()
{
    QFETCH(QString, gesture);
    QFETCH(QString, signal);
    QFETCH(int, id);
    open();
    // All three closing signals are spied on, so that their sum can show a single emission in
    // total across both gestures and the extra click.
    QSignalSpy selected(dialog.data(), &SelectTemplateDialog::sqlIdSelected);
    QSignalSpy edit(dialog.data(), &SelectTemplateDialog::editTemplate);
    QSignalSpy fresh(dialog.data(), &SelectTemplateDialog::newTemplate);
    chooseRow(1);

    // The gesture is wrapped so it can be repeated exactly. Its second run must not emit again.
    auto act = [&] {
        if (gesture == "double click") {
            const QPoint centre = list()->visualItemRect(list()->item(1)).center();
            QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        } else {
            QTest::mouseClick(button(qPrintable(gesture)), Qt::LeftButton);
        }
    };
    act();
    // The first choice disables the dialog at once, before it is gone. This is why the repeated
    // gesture and the create-empty click reach nothing.
    QVERIFY(!dialog->isEnabled());
    // Clicks before the dialog is gone reach nothing.
    act();
    QTest::mouseClick(button("pushButtonCreateEmpty"), Qt::LeftButton);

    QCOMPARE(selected.size() + edit.size() + fresh.size(), 1);
    if (signal == "sqlIdSelected")
        QCOMPARE(selected.first().first().toInt(), id);
    else if (signal == "editTemplate")
        QCOMPARE(edit.first().first().toInt(), id);
    else
        QCOMPARE(fresh.size(), 1);
    // Deleting the dialog may happen only once the event loop runs, so this waits for it instead
    // of checking once.
    QTRY_VERIFY(dialog.isNull());
}

// The list signals a double click with the item under the mouse; without one the dialog stays.
void SelectTemplateDialogTest::doubleClickWithoutARowDoesNothing()
{
    open();
    QSignalSpy selected(dialog.data(), &SelectTemplateDialog::sqlIdSelected);
    // Calls the slot directly with no item, the way a double click with no item under the mouse
    // would arrive.
    dialog->onItemDoubleClicked(nullptr);
    QCOMPARE(selected.size(), 0);
    QVERIFY(dialog->isEnabled());
    // The dialog is still usable afterwards: a later choice emits once as usual.
    QTest::mouseClick(button("pushButtonCreateEmpty"), Qt::LeftButton);
    QCOMPARE(selected.size(), 1);
}

void SelectTemplateDialogTest::formLaysOutItsParts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("cells");  // column, row, columns spanned, rows spanned
    // verticalLayout_2 spans three columns and two rows from the top left, so it shares the cells
    // at column 1 and 2 of row 1 with widgetGroup1.
    QTest::newRow("choice of action") << "verticalLayout_2" << QRect(0, 0, 3, 2);
    QTest::newRow("group") << "widgetGroup1" << QRect(1, 1, 2, 2);
    QTest::newRow("templates") << "listWidget" << QRect(0, 2, 1, 1);
    QTest::newRow("template buttons") << "verticalLayout" << QRect(2, 2, 1, 1);
    QTest::newRow("from a template") << "pushButtonCreateWithTemplate" << QRect(0, 3, 3, 1);
}

void SelectTemplateDialogTest::formLaysOutItsParts()
{
    QFETCH(QString, name);
    QFETCH(QRect, cells);
    open();
    auto *grid = child<QGridLayout>(dialog, "gridLayout");
    QVERIFY(grid);
    int found = -1;
    for (int i = 0; i < grid->count(); ++i) {
        QLayoutItem *item = grid->itemAt(i);
        // Layout items hold either a widget or a layout. Both are taken as QObject so one name
        // check covers them, and the last match wins.
        const QObject *object = item->widget() ? static_cast<QObject *>(item->widget()) : item->layout();
        if (object && object->objectName() == name)
            found = i;
    }
    QVERIFY2(found >= 0, qPrintable(name));
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(found, &row, &column, &rowSpan, &columnSpan);
    // getItemPosition gives row before column. Packing into QRect(column, row, columnSpan,
    // rowSpan) matches the data's order; for example, listWidget at row 2, column 0 gives QRect(0,
    // 2, 1, 1).
    QCOMPARE(QRect(column, row, columnSpan, rowSpan), cells);
    if (name != "widgetGroup1")
        return;
    auto *group = child<QWidget>(dialog, "widgetGroup1");
    auto *layout = qobject_cast<QVBoxLayout *>(group->layout());
    QVERIFY(layout);
    // The group is laid out vertically with no margins and starts empty, holding no items of its
    // own.
    QCOMPARE(layout->objectName(), QString("verticalLayout_4"));
    QCOMPARE(layout->contentsMargins(), QMargins());
    QCOMPARE(layout->count(), 0);
}

void SelectTemplateDialogTest::copyTakesTheDetailRowsAndBecomesCurrent()
{
    open();
    chooseRow(0);
    QTest::mouseClick(button("pushButtonCopyTempl"), Qt::LeftButton);
    // The copy is taken to be the newest row, which has the highest spoId. Being above 12 shows it
    // got a fresh id.
    const int copy = count("SELECT MAX(spoId) FROM SpoDocuments");
    QVERIFY(copy > 12);
    // The copy's fio1 gets "КОПИЯ " before the original name, it stays a template, and its other
    // columns are carried over.
    QCOMPARE(SqlHelpers::textRows(QString("SELECT fio1, isTemplate, professionName, totalCount FROM SpoDocuments "
                                          "WHERE spoId = %1").arg(copy)),
             (QList<QStringList>{{"КОПИЯ Повара 2024", "1", "Повар, кондитер", "3 года"}}));
    QCOMPARE(SqlHelpers::column(QString("SELECT disciplineName FROM DisciplineDetails WHERE spoId = %1").arg(copy)),
             QStringList{"Физика"});
    QCOMPARE(SqlHelpers::column(QString("SELECT practiceName FROM PracticeDetails WHERE spoId = %1").arg(copy)),
             QStringList{"Учебная"});
    const QString module = SqlHelpers::scalar(QString("SELECT moduleId FROM ModuleDetails WHERE spoId = %1").arg(copy));
    // The copied module must get an id of its own, not 30, and the copied DM row must refer to
    // that new id.
    QVERIFY(!module.isEmpty() && module != "30");
    QCOMPARE(SqlHelpers::textRows(QString("SELECT moduleId, dmName FROM DMDetails WHERE spoId = %1").arg(copy)),
             (QList<QStringList>{{module, "МДК.01.01"}}));

    // The copy is added at the end of the list and becomes the current row. The dialog stays
    // enabled, unlike after a closing choice.
    QCOMPARE(listedTexts(list()),
             (QStringList{"Повара 2024=10", "Сварщики=11", QString("КОПИЯ Повара 2024=%1").arg(copy)}));
    QCOMPARE(list()->currentItem()->data(Qt::UserRole).toInt(), copy);
    QVERIFY(dialog->isEnabled());
}

void SelectTemplateDialogTest::failedCopyStopsAndReports()
{
    open();
    chooseRow(0);
    // A temporary trigger aborts every insert into SpoDocuments, so the copy fails on its first
    // insert. fillDatabase drops the trigger before the next test.
    QCOMPARE(SqlHelpers::run("CREATE TEMP TRIGGER refuse BEFORE INSERT ON SpoDocuments "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
             QString());
    answerer->expectBox("Ошибка", "Не удалось создать копию записи", QDialogButtonBox::Ok);
    QTest::mouseClick(button("pushButtonCopyTempl"), Qt::LeftButton);
    QVERIFY(answerer->allAnswered());
    // Every count matches the fixture, so no part of the failed copy remains. The list and the
    // current row stay as they were.
    QCOMPARE(count("SELECT COUNT(*) FROM SpoDocuments"), 3);
    QCOMPARE(count("SELECT COUNT(*) FROM DisciplineDetails"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM ModuleDetails"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM DMDetails"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM PracticeDetails"), 1);
    QCOMPARE(listedTexts(list()), (QStringList{"Повара 2024=10", "Сварщики=11"}));
    QCOMPARE(list()->currentRow(), 0);
}

void SelectTemplateDialogTest::deleteAsksFirst()
{
    open();
    chooseRow(0);
    // The first delete is declined: template 10 stays and the list keeps both rows.
    answerer->expectBox("Внимание!", "", QDialogButtonBox::Cancel);
    QTest::mouseClick(button("pushButtonDeleteTempl"), Qt::LeftButton);
    // The question quotes the chosen template's name.
    QCOMPARE(answerer->seen().last().text, QString("Вы уверены, что хотите удалить шаблон \"Повара 2024\"?"));
    QCOMPARE(count("SELECT COUNT(*) FROM SpoDocuments WHERE spoId = 10"), 1);
    QCOMPARE(list()->count(), 2);

    answerer->expectBox("Внимание!", "Повара 2024", QDialogButtonBox::Ok);
    QTest::mouseClick(button("pushButtonDeleteTempl"), Qt::LeftButton);
    QCOMPARE(count("SELECT COUNT(*) FROM SpoDocuments WHERE spoId = 10"), 0);
    // Every detail table ends up empty, because only template 10 had detail rows and the delete
    // took them with it.
    for (const char *table : {"DisciplineDetails", "ModuleDetails", "DMDetails", "PracticeDetails"})
        QCOMPARE(count(QString("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
    QCOMPARE(listedTexts(list()), QStringList{"Сварщики=11"});
    // After the delete no row is current, which matches the row buttons being off in the enabling
    // "deleted" case.
    QCOMPARE(list()->currentRow(), -1);
    // Two documents remain: template 11 and document 12.
    QCOMPARE(count("SELECT COUNT(*) FROM SpoDocuments"), 2);
}

ZV_TEST_MAIN(SelectTemplateDialogTest)
#include "tst_selecttemplatedialog.moc"
