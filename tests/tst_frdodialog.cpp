// The registry data dialog: its form, the load and save of a SpoFrdo row (what the form cannot
// show is kept), the empty states of lists and dates, the auto-fill button, its opening from the
// document editor, and a record's way from the dialog into the registry export.
#include "core/emptydate.h"
#include "core/producttypeinfo.h"
#include "database/database.h"
#include "datefieldstepping.h"
#include "datefieldtyping.h"
#include "dialogs/documenteditdialog.h"
#include "dialogs/edittransaction.h"
#include "editdialogsetup.h"
#include "mainwindowstart.h"
#include "modalanswerer.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/ZvMainWindow/mainwindow.h"
#include "registry/frdodialog.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "typing.h"
#include "xlsxreadback.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <climits>
#include <memory>

namespace {

// Finds a child by object name. A missing widget ends the whole test program with qFatal, because
// a helper that returns a pointer cannot use QVERIFY. The typed helpers below only fix the widget
// class.
template <typename Widget>
Widget *field(QWidget *dialog, const char *name)
{
    auto *widget = dialog->findChild<Widget *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

QLineEdit *lineEdit(QWidget *dialog, const char *name)
{
    return field<QLineEdit>(dialog, name);
}

QComboBox *combo(QWidget *dialog, const char *name)
{
    return field<QComboBox>(dialog, name);
}

QDateEdit *dateEdit(QWidget *dialog, const char *name)
{
    return field<QDateEdit>(dialog, name);
}

QRadioButton *radio(QWidget *dialog, const char *name)
{
    return field<QRadioButton>(dialog, name);
}

QPushButton *button(QWidget *dialog, const char *name)
{
    return field<QPushButton>(dialog, name);
}

// The items after the empty one, which stands for "not chosen".
QStringList listItems(QComboBox *box)
{
    QStringList items;
    for (int index = 1; index < box->count(); ++index)
        items << box->itemText(index);
    return items;
}

// Chooses as a user does, through the list.
void choose(QComboBox *box, const QString &text)
{
    // findText with its default flags matches the whole text, case-sensitive. A text not in the
    // list ends the program rather than choosing nothing.
    const int index = box->findText(text);
    if (index < 0)
        qFatal("no item %s", qPrintable(text));
    box->setCurrentIndex(index);
}

// column is pasted into the SQL text. NULL and an empty text come back alike; isNull tells them
// apart.
QString frdo(int id, const char *column)
{
    return SqlHelpers::scalar(QStringLiteral("SELECT %1 FROM SpoFrdo WHERE spoId = %2").arg(column).arg(id));
}

bool isNull(int id, const char *column)
{
    return SqlHelpers::scalar(QStringLiteral("SELECT %1 IS NULL FROM SpoFrdo WHERE spoId = %2").arg(column).arg(id))
           == QLatin1String("1");
}

// Column -> value of the whole row, NULL kept apart from an empty text.
QMap<QString, QVariant> storedRow(int id)
{
    QMap<QString, QVariant> row;
    QSqlQuery query(QSqlDatabase::database());
    // If no row is found, the map stays empty.
    query.exec(QStringLiteral("SELECT * FROM SpoFrdo WHERE spoId = %1").arg(id));
    if (!query.next())
        return row;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i).toLower(), record.value(i));
    return row;
}

}

// init gives each test a fresh data folder and a database loaded from frdo_documents.sql. Records
// 1 and 3 have stored SpoFrdo rows; record 2 has a document but no row.
class FrdoDialogTest : public QObject
{
    Q_OBJECT

public slots:
    // This is set as the handler for file URLs in the export test, so the exported file is
    // recorded in opened instead of being handed to the desktop.
    void openUrl(const QUrl &url);

private slots:
    void init();
    void cleanup();

    void formShowsEveryFieldUnderItsCaption_data();
    void formShowsEveryFieldUnderItsCaption();
    void listsHoldTheirItemsExactly_data();
    void listsHoldTheirItemsExactly();
    void frameOfTheDialog();
    void geometryIsKept();

    void storedRowComesBackAsItWas();
    void newRowStoresOnlyWhatWasChosen();
    void radioEncodings_data();
    void radioEncodings();
    void snilsTypedInAnyGrouping_data();
    void snilsTypedInAnyGrouping();
    void snilsStoredInAnyGrouping_data();
    void snilsStoredInAnyGrouping();
    void oksmTakesIntegersOnly();
    void listChoices();
    void emptyDatesStoreNull();
    void typedDatesKeepWhatWasNotTyped();
    void steppedDatesKeepTheirDay();
    void textsLongerThanTheFieldHoldsAreKept();
    void duplicateBlockFollowsTheButton();

    void autoFillKeepsWhatWasTyped();
    void autoFillOnAStoredRowThenSave();
    void autoFillFailureKeepsTheForm();

    void documentEditorOpensTheDialog();
    void enteredDataReachesTheRegistryExport();

private:
    FrdoDialog *openDialog(int id, bool *found = nullptr);
    void runSql(const QString &sql);

    // QPointer turns null when the dialog is deleted elsewhere. cleanup's delete then does
    // nothing, and QTRY_VERIFY(!dialog) can wait for the deletion.
    QPointer<FrdoDialog> dialog;
    QList<QUrl> opened;
};

void FrdoDialogTest::openUrl(const QUrl &url)
{
    opened << url;
}

void FrdoDialogTest::init()
{
    // A fresh data folder per test means that what one test saves does not reach the next.
    TestEnvironment::instance()->useFreshDataFolder();
    QVERIFY(Database::init());
    QString error;
    QVERIFY2(SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/frdo_documents.sql"), &error), qPrintable(error));
}

void FrdoDialogTest::cleanup()
{
    // Deleting the dialog must leave no EditTransaction open, whatever the test did with it.
    delete dialog;
    QVERIFY(!EditTransaction::isOpen());
}

void FrdoDialogTest::runSql(const QString &sql)
{
    const QString error = SqlHelpers::run(sql);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Shown without modality, so a test's own boxes can be answered; wired as after the frame's set-up.
FrdoDialog *FrdoDialogTest::openDialog(int id, bool *found)
{
    dialog = new FrdoDialog(nullptr);
    // loadSql gives false when the record has no SpoFrdo row yet. The dialog is still filled from
    // the document, as record 2 shows.
    const bool loaded = dialog->loadSql(id);
    if (found)
        *found = loaded;
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    waitForEditDialogSetUp(dialog);
    return dialog;
}

// block is empty for a field placed straight in its tab and "widgetDuplicate" for a field inside
// that widget. Otherwise it is the title of the group box around the field's own group.
void FrdoDialogTest::formShowsEveryFieldUnderItsCaption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("block");

    // Captions are compared character for character. The no-break space in the contract number
    // caption, the trailing blank after "Наличие договора" and the double blank in "Подтверждение
    // уничтожения" are all part of what is expected.
    const QList<std::tuple<const char *, int, QString, QString>> fields{
        {"lineEditFio", 0, "ФИО", ""},
        {"radioButtonMale", 0, "Пол", ""},
        {"radioButtonFemale", 0, "Пол", ""},
        {"dateEditBirth", 0, "Дата рождения", ""},
        {"lineEditSnils", 0, "СНИЛС", ""},
        {"lineEditYearElistment", 0, "Год поступления", ""},
        {"lineEditYearFinish", 0, "Год окончания", ""},
        {"comboBoxDocName", 0, "Наименование документа", ""},
        {"comboBoxDocType", 0, "Вид документа", ""},
        {"comboBoxEducationLevel", 0, "Уровень образования", ""},
        {"dateEditIsuue", 0, "Дата выдачи", ""},
        {"lineEditDocSerial", 0, "Серия/номер документа", ""},
        {"lineEditDocNumber", 0, "Серия/номер документа", ""},
        {"lineEditRegNumber", 0, "Регистрационный номер", ""},
        {"lineEditProfessionCode", 0, "Код профессии/специальности", ""},
        {"lineEditProfessionName", 0, "Наименование профессии/специальности", ""},
        {"lineEditFrdo15", 0, "Наименование квалификации", ""},
        {"lineEditFrdo16", 0, "Наименование образовательной программы", ""},
        {"lineEditOksm", 0, "Гражданство получателя (код страны по ОКСМ)", ""},
        {"comboBoxStudyFormat", 0, "Форма обучения", ""},
        {"comboBoxStudyFormatStop", 0, "Форма получения обр. на момент прекр. обр. отнош.", ""},
        {"comboBoxFinanceSource", 0, "Источник финансирования обучения", ""},
        {"lineEditFrdo22", 1, "Номер\u00A0договора", "Договор о целевом обучении"},
        {"comboBoxFrdo21", 1, "Наличие договора ", "Договор о целевом обучении"},
        {"dateEditFrdo23", 1, "Дата заключения договора", "Договор о целевом обучении"},
        {"lineEditFrdo24", 1, "Наим. орг. с которой заключён договор", "Договор о целевом обучении"},
        {"lineEditFrdo25", 1, "ОГРН орг. с которой заключён договор", "Договор о целевом обучении"},
        {"lineEditFrdo26", 1, "КПП орг. с которой заключён договор", "Договор о целевом обучении"},
        {"lineEditFrdo27", 1, "Наименование организации работодателя", "Организация работодателя"},
        {"lineEditFrdo28", 1, "ОГРН организации работодателя", "Организация работодателя"},
        {"lineEditFrdo29", 1, "КПП организации работодателя", "Организация работодателя"},
        {"lineEditFrdo30", 1, "Субъект федерации в котором расположена орг. работодатель",
         "Организация работодателя"},
        {"radioButtonStateOrig", 2, "Статус документа", ""},
        {"radioButtonStateDuplicate", 2, "Статус документа", ""},
        {"dateEditIsuueOrig", 2, "Дата выдачи (оригинала)", "widgetDuplicate"},
        {"comboBoxFrdo18", 2, "Подтверждение утраты", "widgetDuplicate"},
        {"comboBoxFrdo19", 2, "Подтверждение обмена", "widgetDuplicate"},
        {"comboBoxFrdo20", 2, "Подтверждение  уничтожения", "widgetDuplicate"},
        {"lineEditDocNameOrig", 2, "Наименование документа об образовании (оригинала)", "widgetDuplicate"},
        {"lineEditDocSerialOrig", 2, "Серия/номер документа (оригинала)", "widgetDuplicate"},
        {"lineEditDocNumberOrig", 2, "Серия/номер документа (оригинала)", "widgetDuplicate"},
        {"lineEditRegNumberOrig", 2, "Регистрационный номер (оригинала)", "widgetDuplicate"},
        {"lineEditFioOrig1", 2, "ФИО получателя (оригинала)", "widgetDuplicate"},
        {"lineEditFioOrig2", 2, "ФИО получателя (оригинала)", "widgetDuplicate"},
        {"lineEditFioOrig3", 2, "ФИО получателя (оригинала)", "widgetDuplicate"},
    };
    // Each row is named after the widget's object name, so a failure names the field.
    for (const auto &row : fields)
        QTest::newRow(std::get<0>(row)) << QString(std::get<0>(row)) << std::get<1>(row) << std::get<2>(row)
                                        << std::get<3>(row);
}

void FrdoDialogTest::formShowsEveryFieldUnderItsCaption()
{
    QFETCH(QString, name);
    QFETCH(int, tab);
    QFETCH(QString, caption);
    QFETCH(QString, block);
    // The dialog is built without loadSql or show, so the layout is checked apart from any record.
    dialog = new FrdoDialog(nullptr);
    auto *widget = dialog->findChild<QWidget *>(name);
    QVERIFY(widget);
    // The field's direct parent must be the group box carrying its caption. Two fields can share
    // one group, such as the serial and the number.
    auto *group = qobject_cast<QGroupBox *>(widget->parentWidget());
    QVERIFY(group);
    QCOMPARE(group->title(), caption);
    QVERIFY(field<QTabWidget>(dialog, "tabWidget")->widget(tab)->isAncestorOf(widget));
    if (block == QLatin1String("widgetDuplicate")) {
        QVERIFY(field<QWidget>(dialog, "widgetDuplicate")->isAncestorOf(widget));
    } else if (!block.isEmpty()) {
        // The outer block must be the direct parent of the caption's group.
        auto *outer = qobject_cast<QGroupBox *>(group->parentWidget());
        QVERIFY(outer);
        QCOMPARE(outer->title(), block);
    }
    // Every field is at least 30 pixels high, no list can be typed into, and every date field
    // opens a calendar.
    QVERIFY(widget->minimumHeight() >= 30);
    if (auto *box = qobject_cast<QComboBox *>(widget))
        QVERIFY(!box->isEditable());
    if (auto *date = qobject_cast<QDateEdit *>(widget))
        QVERIFY(date->calendarPopup());
}

// The row names are only labels. Item texts are exact: the third item of comboBoxEducationLevel
// uses an en dash where the second uses a hyphen.
void FrdoDialogTest::listsHoldTheirItemsExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");
    const QStringList yesNo{"Да", "Нет"};
    QTest::newRow("A") << "comboBoxDocName" << QStringList{"Диплом", "Диплом с отличием"};
    QTest::newRow("B") << "comboBoxDocType"
                       << QStringList{"Диплом о среднем профессиональном образовании",
                                      "Диплом о среднем профессиональном образовании с отличием",
                                      "Академическая справка",
                                      "Диплом о среднем профессиональном образовании (или базовый уровень до 2009)",
                                      "Диплом о среднем профессиональном образовании (повышенный уровень)",
                                      "Диплом о среднем профессиональном образовании с отличием (или базовый "
                                      "уровень до 2009)",
                                      "Диплом о среднем профессиональном образовании с отличием (повышенный "
                                      "уровень)",
                                      "Диплом о начальном профессиональном образовании",
                                      "Диплом о начальном профессиональном образовании для награжденных золотой "
                                      "медалью",
                                      "Диплом о начальном профессиональном образовании для награжденных "
                                      "серебряной медалью",
                                      "Диплом о начальном профессиональном образовании с отличием"};
    QTest::newRow("C") << "comboBoxEducationLevel"
                       << QStringList{"Среднее профессиональное образование",
                                      "Среднее профессиональное образование - программа подготовки "
                                      "квалифицированных рабочих, служащих",
                                      "Среднее профессиональное образование \u2013 программа подготовки "
                                      "специалистов среднего звена",
                                      "Начальное профессиональное образование"};
    QTest::newRow("D") << "comboBoxStudyFormat" << QStringList{"Очная", "Очно-заочная (вечерняя)", "Заочная"};
    QTest::newRow("E") << "comboBoxStudyFormatStop"
                       << QStringList{"в образовательной организации", "вне образовательной организации"};
    QTest::newRow("F") << "comboBoxFinanceSource"
                       << QStringList{"Федеральный бюджет", "Региональный бюджет", "Местный бюджет",
                                      "Платное обучение"};
    for (const char *name : {"comboBoxFrdo21", "comboBoxFrdo18", "comboBoxFrdo19", "comboBoxFrdo20"})
        QTest::newRow(name) << QString(name) << yesNo;
}

// Record 2 has no row, so every list starts on its empty first item.
void FrdoDialogTest::listsHoldTheirItemsExactly()
{
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    openDialog(2);
    QComboBox *box = combo(dialog, qPrintable(name));
    QCOMPARE(box->itemText(0), QString());
    QCOMPARE(listItems(box), items);
    QCOMPARE(box->currentIndex(), 0);
}

void FrdoDialogTest::frameOfTheDialog()
{
    openDialog(1);
    QCOMPARE(dialog->windowTitle(), QString("ФРДО"));
    QCOMPARE(dialog->objectName(), QString("FrdoDialog"));
    // A larger font than the program's own may need more room.
    QCOMPARE(dialog->size(), QSize(1181, 773).expandedTo(dialog->minimumSizeHint()));
    auto *tabs = field<QTabWidget>(dialog, "tabWidget");
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString("Основные сведения"));
    QCOMPARE(tabs->tabText(1), QString("Доп. сведения"));
    QCOMPARE(tabs->tabText(2), QString("Статус документа"));
    QCOMPARE(button(dialog, "pushButtonSave")->text(), QString("Сохранить"));
    QCOMPARE(button(dialog, "pushButtonCancel")->text(), QString("Закрыть"));
    QCOMPARE(button(dialog, "pushButtonAutoFill")->text(), QString("Автоматическое \nзаполнение"));
    // Neither button may be the default or become it on focus, so Enter in a field is not taken by
    // them.
    for (const char *name : {"pushButtonCancel", "pushButtonAutoFill"}) {
        QVERIFY2(!button(dialog, name)->isDefault(), name);
        QVERIFY2(!button(dialog, name)->autoDefault(), name);
    }
    // The name comes from the document and cannot be edited here.
    QVERIFY(lineEdit(dialog, "lineEditFio")->isReadOnly());
    // Opening a stored record does not count as an edit.
    QVERIFY(!dialog->hasUnsavedChanges());

    // Hidden from the start, whatever the record: this one is an original.
    FrdoDialog fresh(nullptr);
    QVERIFY(field<QWidget>(&fresh, "widgetDuplicate")->isHidden());
    QCOMPARE(fresh.windowTitle(), QString("ФРДО"));
}

void FrdoDialogTest::geometryIsKept()
{
    openDialog(1);
    // The size is larger than the minimum hint, so the restored size is not raised by it. Deleting
    // the dialog and opening a new one must bring this size back.
    const QSize size = dialog->minimumSizeHint() + QSize(40, 30);
    dialog->resize(size);
    delete dialog;
    openDialog(1);
    QCOMPARE(dialog->size(), size);
}

// Record 1 as an older version left it: every value but the three the dialog re-encodes stays.
void FrdoDialogTest::storedRowComesBackAsItWas()
{
    // The snapshot is taken before the dialog touches the row.
    const QMap<QString, QVariant> before = storedRow(1);
    bool found = false;
    openDialog(1, &found);
    QVERIFY(found);
    QCOMPARE(lineEdit(dialog, "lineEditFio")->text(), QString("Иванова Анна Сергеевна"));
    QVERIFY(radio(dialog, "radioButtonFemale")->isChecked());
    QVERIFY(!radio(dialog, "radioButtonMale")->isChecked());
    QVERIFY(radio(dialog, "radioButtonStateDuplicate")->isChecked());
    QVERIFY(!field<QWidget>(dialog, "widgetDuplicate")->isHidden());
    // The SNILS is shown grouped as 3-3-3 and 2 digits.
    QCOMPARE(lineEdit(dialog, "lineEditSnils")->text(), QString("123-456-789 01"));
    // A stored name that is not one of the list's items is still shown as the current text.
    QCOMPARE(combo(dialog, "comboBoxDocName")->currentText(), QString("Диплом о СПО"));
    QCOMPARE(combo(dialog, "comboBoxEducationLevel")->currentIndex(), 3);
    QCOMPARE(combo(dialog, "comboBoxFrdo21")->currentText(), QString("Да"));
    QCOMPARE(combo(dialog, "comboBoxFrdo19")->currentText(), QString("Нет"));
    QCOMPARE(dateEdit(dialog, "dateEditBirth")->date(), QDate(2003, 6, 5));
    QCOMPARE(dateEdit(dialog, "dateEditIsuueOrig")->date(), QDate(2021, 7, 1));
    // dateOrEmpty gives an invalid date for a field shown empty.
    QVERIFY(!dateOrEmpty(dateEdit(dialog, "dateEditFrdo23")).isValid());
    QCOMPARE(lineEdit(dialog, "lineEditFrdo24")->text(), QString("ООО «Вектор»"));
    QCOMPARE(lineEdit(dialog, "lineEditFioOrig1")->text(), QString("Смирнова"));
    QCOMPARE(lineEdit(dialog, "lineEditOksm")->text(), QString("643"));

    // Appending to Frdo16 marks the form as changed, which the title shows with " *" until the
    // save.
    typeText(lineEdit(dialog, "lineEditFrdo16"), " 2023");
    QCOMPARE(dialog->windowTitle(), QString("ФРДО *"));
    QVERIFY(dialog->save());
    QCOMPARE(dialog->windowTitle(), QString("ФРДО"));

    // The expected row is the snapshot with four changes: the sex as -1, the state as 1, the SNILS
    // as bare digits, and Frdo16 with the typed " 2023". Every other column must come back
    // unchanged.
    QMap<QString, QVariant> expected = before;
    expected["sexismale"] = -1;
    expected["stateduplicate"] = 1;
    expected["snils"] = "12345678901";
    expected["frdo16"] = "Программа ИСП 2023";
    const QMap<QString, QVariant> after = storedRow(1);
    // Values are compared by text and by null flag rather than as QVariants. A NULL and an empty
    // text are told apart, while differing value types are not counted.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(after.value(it.key()).toString() == it.value().toString()
                     && after.value(it.key()).isNull() == it.value().isNull(),
                 qPrintable(it.key() + ": " + after.value(it.key()).toString()));
    // The list text from outside the list is still shown after the save's reload.
    QCOMPARE(combo(dialog, "comboBoxDocName")->currentText(), QString("Диплом о СПО"));
}

void FrdoDialogTest::newRowStoresOnlyWhatWasChosen()
{
    // found is preset to true so the check sees loadSql's false actually being written.
    bool found = true;
    openDialog(2, &found);
    QVERIFY(!found);
    QCOMPARE(lineEdit(dialog, "lineEditFio")->text(), QString("Петров Пётр Иванович"));
    // With no row, every list shows its empty item, no sex radio is checked, the state is the
    // original and every date field is blank.
    for (QComboBox *box : dialog->findChildren<QComboBox *>())
        QVERIFY2(box->currentIndex() == 0 && box->currentText().isEmpty(), qPrintable(box->objectName()));
    QVERIFY(!radio(dialog, "radioButtonMale")->isChecked());
    QVERIFY(!radio(dialog, "radioButtonFemale")->isChecked());
    QVERIFY(radio(dialog, "radioButtonStateOrig")->isChecked());
    for (QDateEdit *date : dialog->findChildren<QDateEdit *>())
        QVERIFY2(date->text().trimmed().isEmpty(), qPrintable(date->objectName()));

    typeText(lineEdit(dialog, "lineEditFrdo16"), "Программа ПК");
    choose(combo(dialog, "comboBoxStudyFormat"), "Заочная");
    QVERIFY(dialog->save());
    QCOMPARE(frdo(2, "Frdo16"), QString("Программа ПК"));
    QCOMPARE(frdo(2, "StudyFormat"), QString("Заочная"));
    // Neither sex radio checked is stored as 0, not NULL.
    QCOMPARE(frdo(2, "SexIsMale"), QString("0"));
    QCOMPARE(frdo(2, "StateDuplicate"), QString("0"));
    // Everything the user did not set stays NULL, not an empty text.
    for (const char *column : {"DocName", "DocType", "EducationLevel", "StudyFormatStop", "FinanceSource", "Frdo18",
                               "Frdo19", "Frdo20", "Frdo21", "BirthDateFrdo", "IssueDateFrdo", "Frdo23",
                               "issueDateOrig", "YearElistment", "snils", "Oksm", "fio1orig"})
        QVERIFY2(isNull(2, column), column);
}

// The rows give the decoding. SexIsMale above 0 checks male, below 0 female, and 0 or NULL
// neither. StateDuplicate 1 or 2 checks duplicate, 0 or NULL original, and -1 neither. The sex is
// saved as 1, -1 or 0 and the state as 1 or 0.
void FrdoDialogTest::radioEncodings_data()
{
    QTest::addColumn<QVariant>("sex");
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<bool>("male");
    QTest::addColumn<bool>("female");
    QTest::addColumn<bool>("original");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<QString>("savedSex");
    QTest::addColumn<QString>("savedState");
    // A null QVariant of int type binds as SQL NULL.
    const QVariant null(QVariant::Int);
    QTest::newRow("1, 0") << QVariant(1) << QVariant(0) << true << false << true << false << "1" << "0";
    QTest::newRow("5, 1") << QVariant(5) << QVariant(1) << true << false << false << true << "1" << "1";
    QTest::newRow("0, 2") << QVariant(0) << QVariant(2) << false << false << false << true << "0" << "1";
    QTest::newRow("NULL, NULL") << null << null << false << false << true << false << "0" << "0";
    QTest::newRow("-1, -1") << QVariant(-1) << QVariant(-1) << false << true << false << false << "-1" << "0";
    QTest::newRow("-5, 0") << QVariant(-5) << QVariant(0) << false << true << true << false << "-1" << "0";
}

void FrdoDialogTest::radioEncodings()
{
    QFETCH(QVariant, sex);
    QFETCH(QVariant, state);
    QFETCH(bool, male);
    QFETCH(bool, female);
    QFETCH(bool, original);
    QFETCH(bool, duplicate);
    QFETCH(QString, savedSex);
    QFETCH(QString, savedState);
    QSqlQuery update(QSqlDatabase::database());
    update.prepare("UPDATE SpoFrdo SET SexIsMale = ?, StateDuplicate = ? WHERE spoId = 1");
    update.addBindValue(sex);
    update.addBindValue(state);
    QVERIFY(update.exec());
    openDialog(1);
    QCOMPARE(radio(dialog, "radioButtonMale")->isChecked(), male);
    QCOMPARE(radio(dialog, "radioButtonFemale")->isChecked(), female);
    QCOMPARE(radio(dialog, "radioButtonStateOrig")->isChecked(), original);
    QCOMPARE(radio(dialog, "radioButtonStateDuplicate")->isChecked(), duplicate);
    // The duplicate block is shown exactly when the duplicate radio is checked.
    QCOMPARE(!field<QWidget>(dialog, "widgetDuplicate")->isHidden(), duplicate);
    // The form is marked edited without a typed change, so the save writes the loaded values back
    // in the dialog's encoding.
    dialog->setEdited();
    QVERIFY(dialog->save());
    QCOMPARE(frdo(1, "SexIsMale"), savedSex);
    QCOMPARE(frdo(1, "StateDuplicate"), savedState);
}

void FrdoDialogTest::snilsTypedInAnyGrouping_data()
{
    // Blanks, dashes, dots and slashes are dropped and the digits regrouped as 3-3-3 and 2. A
    // short entry is grouped as far as it goes ("9876" shows as "987-6") and stored as bare
    // digits.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::newRow("bare digits") << "98765432100" << "987-654-321 00" << "98765432100";
    QTest::newRow("blanks") << "987 654 321 00" << "987-654-321 00" << "98765432100";
    QTest::newRow("dashes") << "987-654-321-00" << "987-654-321 00" << "98765432100";
    QTest::newRow("dots and a slash") << "987.654.321/00" << "987-654-321 00" << "98765432100";
    QTest::newRow("too short") << "9876" << "987-6" << "9876";
}

// Leaving the field regroups what was typed; Enter saves, through the form's default button.
void FrdoDialogTest::snilsTypedInAnyGrouping()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    openDialog(1);
    QLineEdit *snils = lineEdit(dialog, "lineEditSnils");
    // The window must be active for the field to take focus and lose it.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    snils->setFocus();
    snils->clear();
    typeText(snils, typed);
    // Losing focus is what regroups the text.
    snils->clearFocus();
    QCOMPARE(snils->text(), shown);
    // Return in the field reaches the form's default button, which saves. Nothing stays unsaved,
    // and the grouping is kept after the reload.
    QTest::keyClick(snils, Qt::Key_Return);
    QVERIFY(!dialog->hasUnsavedChanges());
    QCOMPARE(snils->text(), shown);
    QCOMPARE(frdo(1, "snils"), stored);
}

void FrdoDialogTest::snilsStoredInAnyGrouping_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    // Any grouping of the 11 digits in the table is shown as 3-3-3 and 2 and saved back as bare
    // digits. A text without digits, such as a note, is shown and saved as it is.
    QTest::newRow("digits") << "12345678901" << "123-456-789 01" << "12345678901";
    QTest::newRow("grouped") << "123-456-789 01" << "123-456-789 01" << "12345678901";
    QTest::newRow("other grouping") << "123-456-78901" << "123-456-789 01" << "12345678901";
    QTest::newRow("with a note") << "нет данных" << "нет данных" << "нет данных";
}

void FrdoDialogTest::snilsStoredInAnyGrouping()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    runSql(QString("UPDATE SpoFrdo SET snils = '%1' WHERE spoId = 1").arg(stored));
    openDialog(1);
    QCOMPARE(lineEdit(dialog, "lineEditSnils")->text(), shown);
    // Typing elsewhere marks the form changed so the save runs; the SNILS field itself is never
    // touched.
    typeText(lineEdit(dialog, "lineEditYearFinish"), "4");
    QVERIFY(dialog->save());
    QCOMPARE(frdo(1, "snils"), saved);
}

// Digits only, in any locale: the group separators of the C and the Russian locale are refused too.
void FrdoDialogTest::oksmTakesIntegersOnly()
{
    // The Russian locale is the default only while the dialog is built. The C locale is then
    // restored so later tests do not run under the Russian one.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    openDialog(2);
    QLocale::setDefault(QLocale::c());
    QLineEdit *oksm = lineEdit(dialog, "lineEditOksm");
    // Letters, a comma, a blank, a no-break space and a dot are typed among the digits 6, 4 and 3,
    // and only the digits stay.
    typeText(oksm, QString("6а,4 3x") + QChar(0x00A0) + ".");
    QCOMPARE(oksm->text(), QString("643"));
    QVERIFY(dialog->save());
    QCOMPARE(frdo(2, "Oksm"), QString("643"));
}

// The empty item stores NULL; a text from outside the list goes once another item is chosen.
void FrdoDialogTest::listChoices()
{
    openDialog(1);
    QComboBox *docName = combo(dialog, "comboBoxDocName");
    // The four items are the empty item, the two list items and the stored text from outside the
    // list.
    QCOMPARE(docName->count(), 4);
    // Choosing the empty item of Frdo21 must store NULL.
    combo(dialog, "comboBoxFrdo21")->setCurrentIndex(0);
    choose(docName, "Диплом с отличием");
    QVERIFY(dialog->save());
    QVERIFY(isNull(1, "Frdo21"));
    QCOMPARE(frdo(1, "DocName"), QString("Диплом с отличием"));
    // After the save the outside text is gone, leaving only the list's own items.
    QCOMPARE(listItems(docName), (QStringList{"Диплом", "Диплом с отличием"}));
    QCOMPARE(combo(dialog, "comboBoxFrdo21")->currentText(), QString());
    // Untouched lists keep their stored texts.
    QCOMPARE(frdo(1, "FinanceSource"), QString("Федеральный бюджет"));
    QCOMPARE(frdo(1, "Frdo19"), QString("Нет"));
}

// The registry's dates are typed as every other date field: over 05.06.2003 a 31 is refused
// with a word at the field, a click on the month takes a month alone, and a blank field takes a
// whole date.
void FrdoDialogTest::typedDatesKeepWhatWasNotTyped()
{
    openDialog(1);
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *birth = dateEdit(dialog, "dateEditBirth");
    QVERIFY(birth->isVisible());
    // Typing 31 over the day of 05.06.2003 would make 31 June. The date keeps its value, a note
    // shows beside the field, and the form stays unchanged.
    typeIntoDateField(birth, 0, "31");
    QCOMPARE(birth->date(), QDate(2003, 6, 5));
    auto *note = dialog->findChild<QLabel *>("dateEditBirthNote");
    QVERIFY(note && note->isVisible());
    QVERIFY(!dialog->hasUnsavedChanges());
    // Typing 07 at the month changes only the month and hides the note.
    typeIntoDateField(birth, 4, "07");
    QCOMPARE(birth->date(), QDate(2003, 7, 5));
    QVERIFY(!note->isVisible());
    QVERIFY(dialog->save());
    QCOMPARE(frdo(1, "BirthDateFrdo"), QString("2003-07-05"));
}

// The registry's dates step as every other date field: the year of 29.02.2004 stepped up is
// refused with a word at the field, four years down are taken.
void FrdoDialogTest::steppedDatesKeepTheirDay()
{
    runSql("UPDATE SpoFrdo SET BirthDateFrdo = '2004-02-29' WHERE spoId = 1");
    openDialog(1);
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *birth = dateEdit(dialog, "dateEditBirth");
    const QDate leapDay(2004, 2, 29);
    // Stepping the year of 29.02.2004 up would give 29.02.2005, which does not exist. The date
    // stays, and the note's text is built by refusedStepNote from the refused date and the kept
    // one.
    stepDateField(birth, 8, "Up");
    QCOMPARE(birth->date(), leapDay);
    auto *note = dialog->findChild<QLabel *>("dateEditBirthNote");
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), refusedStepNote("29.02.2005", leapDay));
    QVERIFY(!dialog->hasUnsavedChanges());
    // A wheel turn of -480 is four notches of 120. It takes the year down by four to 2000, which
    // has a 29 February.
    stepDateField(birth, 8, "wheel -480");
    QCOMPARE(birth->date(), QDate(2000, 2, 29));
    QVERIFY(!note->isVisible());
    QVERIFY(dialog->save());
    QCOMPARE(frdo(1, "BirthDateFrdo"), QString("2000-02-29"));
}

void FrdoDialogTest::emptyDatesStoreNull()
{
    openDialog(1);
    // setDateOrEmpty with an invalid date blanks the field, and a blank field must store NULL. A
    // date set into the empty Frdo23 is stored as ISO text.
    setDateOrEmpty(dateEdit(dialog, "dateEditBirth"), QDate());
    dateEdit(dialog, "dateEditFrdo23")->setDate(QDate(2019, 9, 1));
    QVERIFY(dialog->hasUnsavedChanges());
    QVERIFY(dialog->save());
    QVERIFY(isNull(1, "BirthDateFrdo"));
    QCOMPARE(frdo(1, "Frdo23"), QString("2019-09-01"));
    // The untouched issue date keeps its stored value.
    QCOMPARE(frdo(1, "IssueDateFrdo"), QString("2023-06-30"));
    // After the save's reload the NULL date shows as a blank field.
    QVERIFY(dateEdit(dialog, "dateEditBirth")->text().trimmed().isEmpty());

    // A date nobody can read stays as it was stored while nobody touches its field.
    delete dialog;
    runSql("UPDATE SpoFrdo SET issueDateOrig = 'летом 2021' WHERE spoId = 1");
    openDialog(1);
    typeText(lineEdit(dialog, "lineEditYearFinish"), "4");
    QVERIFY(dialog->save());
    // The unreadable text is written back as it was, not as NULL.
    QCOMPARE(frdo(1, "issueDateOrig"), QString("летом 2021"));
}

void FrdoDialogTest::textsLongerThanTheFieldHoldsAreKept()
{
    // This is 40000 characters, more than the 32767 a QLineEdit holds by default; fio1orig also
    // gets a leading blank.
    const QString longText = QString(40000, QChar(0x0436));
    QSqlQuery update(QSqlDatabase::database());
    update.prepare("UPDATE SpoFrdo SET Frdo27 = ?, fio1orig = ? WHERE spoId = 1");
    update.addBindValue(longText);
    update.addBindValue(" " + longText);
    QVERIFY(update.exec());
    openDialog(1);
    // The field shows only the first 32767 characters.
    QCOMPARE(lineEdit(dialog, "lineEditFrdo27")->text().size(), 32767);
    typeText(lineEdit(dialog, "lineEditFrdo28"), "1");
    QVERIFY(dialog->save());
    QCOMPARE(frdo(1, "Frdo27"), longText);
    QCOMPARE(frdo(1, "fio1orig"), " " + longText);
    // Untouched fields keep their stored text in full, leading blank included. Frdo28 gets the
    // typed "1" after its stored "1037739877295", giving "10377398772951".
    QCOMPARE(frdo(1, "Frdo28"), QString("10377398772951"));
}

void FrdoDialogTest::duplicateBlockFollowsTheButton()
{
    // Record 2 has no row, so it starts as an original with the block hidden.
    openDialog(2);
    QWidget *block = field<QWidget>(dialog, "widgetDuplicate");
    QVERIFY(block->isHidden());
    // The third tab is made current so the radios are visible to the clicks.
    field<QTabWidget>(dialog, "tabWidget")->setCurrentIndex(2);
    QTest::mouseClick(radio(dialog, "radioButtonStateDuplicate"), Qt::LeftButton);
    QVERIFY(block->isVisible());
    QVERIFY(dialog->hasUnsavedChanges());
    QTest::mouseClick(radio(dialog, "radioButtonStateOrig"), Qt::LeftButton);
    QVERIFY(!block->isVisible());
    QTest::mouseClick(radio(dialog, "radioButtonStateDuplicate"), Qt::LeftButton);
    // The save happens while duplicate is checked: 1 is stored, and the block stays shown after
    // the reload.
    QVERIFY(dialog->save());
    QCOMPARE(frdo(2, "StateDuplicate"), QString("1"));
    QVERIFY(block->isVisible());
}

// Record 2 has no registry row yet: what the user typed survives the fill, nothing is stored
// until the save, and a discard takes all of it back.
void FrdoDialogTest::autoFillKeepsWhatWasTyped()
{
    openDialog(2);
    typeText(lineEdit(dialog, "lineEditFrdo16"), "Программа ПК");
    typeText(lineEdit(dialog, "lineEditDocSerial"), "999999");
    choose(combo(dialog, "comboBoxStudyFormat"), "Заочная");
    QTest::mouseClick(radio(dialog, "radioButtonFemale"), Qt::LeftButton);
    QTest::mouseClick(button(dialog, "pushButtonAutoFill"), Qt::LeftButton);

    QCOMPARE(lineEdit(dialog, "lineEditFrdo16")->text(), QString("Программа ПК"));
    QCOMPARE(combo(dialog, "comboBoxStudyFormat")->currentText(), QString("Заочная"));
    // Fields taken from the document are overwritten: the typed serial "999999" becomes "112405".
    // Frdo16 and the study format, which have no source in the document, keep what was typed.
    QCOMPARE(lineEdit(dialog, "lineEditDocSerial")->text(), QString("112405"));
    QCOMPARE(lineEdit(dialog, "lineEditDocNumber")->text(), QString("0001235"));
    QCOMPARE(lineEdit(dialog, "lineEditRegNumber")->text(), QString("126"));
    QCOMPARE(lineEdit(dialog, "lineEditProfessionCode")->text(), QString("43.01.09"));
    QCOMPARE(lineEdit(dialog, "lineEditProfessionName")->text(), QString("Повар, кондитер"));
    QCOMPARE(lineEdit(dialog, "lineEditFrdo15")->text(), QString("Повар"));
    QCOMPARE(lineEdit(dialog, "lineEditFioOrig1")->text(), QString("Петров"));
    QCOMPARE(dateEdit(dialog, "dateEditBirth")->date(), QDate(2004, 2, 29));
    QCOMPARE(dateEdit(dialog, "dateEditIsuue")->date(), QDate(2024, 6, 28));
    // The clicked female radio gives way to the sex that the document's patronymic gives.
    QVERIFY(radio(dialog, "radioButtonMale")->isChecked());
    QVERIFY(radio(dialog, "radioButtonStateOrig")->isChecked());
    // The filled form counts as unsaved.
    QCOMPARE(dialog->windowTitle(), QString("ФРДО *"));

    ModalAnswerer answerer;
    // Closing asks about the unsaved data. Discard must leave record 2 without a row, which shows
    // the fill stored nothing on its own.
    answerer.expectBox("", "Данные изменен.", QDialogButtonBox::Discard);
    dialog->close();
    QVERIFY(answerer.allAnswered());
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM SpoFrdo WHERE spoId = 2"), QString("0"));
}

void FrdoDialogTest::autoFillOnAStoredRowThenSave()
{
    openDialog(3);
    // YearFinish is typed before the fill and is kept by it.
    typeText(lineEdit(dialog, "lineEditYearFinish"), "2024");
    QTest::mouseClick(button(dialog, "pushButtonAutoFill"), Qt::LeftButton);
    // The fill sets female and duplicate from the document, and the birth date comes out blank.
    QVERIFY(radio(dialog, "radioButtonFemale")->isChecked());
    QVERIFY(radio(dialog, "radioButtonStateDuplicate")->isChecked());
    QVERIFY(!field<QWidget>(dialog, "widgetDuplicate")->isHidden());
    QVERIFY(dateEdit(dialog, "dateEditBirth")->text().trimmed().isEmpty());
    QCOMPARE(dateEdit(dialog, "dateEditIsuue")->date(), QDate(2024, 6, 28));
    QVERIFY(dialog->save());
    // The typed YearFinish survives, IssueDateFrdo is the fill's date, BirthDateFrdo is NULL, and
    // fio3orig keeps its trailing blank.
    QCOMPARE(SqlHelpers::textRows("SELECT YearFinish, SexIsMale, StateDuplicate, IssueDateFrdo, "
                                  "BirthDateFrdo IS NULL, fio3orig FROM SpoFrdo WHERE spoId = 3"),
             (QList<QStringList>{{"2024", "-1", "1", "2024-06-28", "1", "ИВАНОВНА "}}));
}

void FrdoDialogTest::autoFillFailureKeepsTheForm()
{
    // The trigger refuses only an update that sets DocSerial to "112405", the serial the fill
    // takes for record 2. The fill therefore fails, while a plain save does not.
    runSql("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON SpoFrdo WHEN NEW.DocSerial = '112405' BEGIN "
           "SELECT RAISE(ABORT, 'отказано'); END");
    openDialog(2);
    typeText(lineEdit(dialog, "lineEditFrdo16"), "Программа ПК");
    ModalAnswerer answerer;
    answerer.expectBox("Ошибка", "Не удалось выполнить автоматическое заполнение ФРДО.");
    QTest::mouseClick(button(dialog, "pushButtonAutoFill"), Qt::LeftButton);
    QVERIFY(answerer.allAnswered());
    // The form keeps what was typed and gets none of the fill's values.
    QCOMPARE(lineEdit(dialog, "lineEditFrdo16")->text(), QString("Программа ПК"));
    QCOMPARE(lineEdit(dialog, "lineEditDocSerial")->text(), QString());
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM SpoFrdo WHERE spoId = 2"), QString("0"));
    // The dialog's edit transaction is still open after the failure, so the form can be saved once
    // the trigger is gone.
    QVERIFY(EditTransaction::isOpen());

    runSql("DROP TRIGGER temp.refuse");
    QVERIFY(dialog->save());
    QCOMPARE(frdo(2, "Frdo16"), QString("Программа ПК"));
}

void FrdoDialogTest::documentEditorOpensTheDialog()
{
    QPointer<DocumentEditDialog> editor = new DocumentEditDialog(nullptr);
    // A document filled from a template has no id yet, so the registry button stays disabled until
    // setDocId.
    editor->fillFromTemplate(0);
    QVERIFY(!button(editor, "pushButtonFrdo")->isEnabled());
    editor->setDocId(2);
    QVERIFY(button(editor, "pushButtonFrdo")->isEnabled());
    editor->setWindowModality(Qt::NonModal);
    editor->show();
    QVERIFY(waitForEditDialogSetUp(editor));

    // Unsaved edits of the document are settled first; Cancel opens nothing.
    typeText(lineEdit(editor, "lineEditProtocolNumber"), "7");
    ModalAnswerer answerer;
    // Cancel on the unsaved-data box opens no registry dialog.
    answerer.expectBox("", "Данные изменен.", QDialogButtonBox::Cancel);
    button(editor, "pushButtonFrdo")->click();
    QVERIFY(answerer.allAnswered());
    QVERIFY(editor->findChildren<FrdoDialog *>().isEmpty());

    // Save stores the document first. The registry dialog then opens as the editor's child,
    // application-modal, for the same record.
    answerer.expectBox("", "Данные изменен.", QDialogButtonBox::Save);
    button(editor, "pushButtonFrdo")->click();
    QVERIFY(answerer.allAnswered());
    QCOMPARE(SqlHelpers::scalar("SELECT protocolNumber FROM SpoDocuments WHERE spoId = 2"), QString("7"));
    const QList<FrdoDialog *> opened = editor->findChildren<FrdoDialog *>();
    QCOMPARE(opened.size(), 1);
    dialog = opened.first();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(lineEdit(dialog, "lineEditFio")->text(), QString("Петров Пётр Иванович"));
    dialog->close();
    // Closing deletes the dialog, and the QPointer turns null once it is gone.
    QTRY_VERIFY(!dialog);
    delete editor;
}

// The way a clerk goes: the document, its registry data filled automatically and completed, saved,
// then the registry export. Every one of the 46 cells of the record's row is what was entered.
void FrdoDialogTest::enteredDataReachesTheRegistryExport()
{
    QString why;
    // The test is skipped, with its reason, where no XLSX reader is available.
    if (!XlsxReadBack::available(&why))
        QSKIP(qPrintable(why));
    QTemporaryDir output;
    // Opening the written file goes to openUrl instead of the desktop.
    QDesktopServices::setUrlHandler("file", this, "openUrl");
    // Not a first start of a new version: no note about the data folder.
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    settings->setValue("last_started_version", ProductTypeInfo::versionString());
    settings->endGroup();
    std::unique_ptr<MainWindow> window = MainWindowStart::openSettled();

    // The editor opens as a child of the window.
    window->onDocumentEdit(2);
    QPointer<DocumentEditDialog> editor = window->findChild<DocumentEditDialog *>();
    QVERIFY(editor);
    QVERIFY(waitForEditDialogSetUp(editor));
    button(editor, "pushButtonFrdo")->click();
    dialog = editor->findChild<FrdoDialog *>();
    QVERIFY(dialog);
    QVERIFY(waitForEditDialogSetUp(dialog));
    // The form is filled from the document first; the rest is typed or chosen as a user does.
    button(dialog, "pushButtonAutoFill")->click();

    typeText(lineEdit(dialog, "lineEditSnils"), "12345678901");
    typeText(lineEdit(dialog, "lineEditYearElistment"), "2020");
    typeText(lineEdit(dialog, "lineEditYearFinish"), "2024");
    choose(combo(dialog, "comboBoxDocName"), "Диплом");
    choose(combo(dialog, "comboBoxDocType"), "Диплом о среднем профессиональном образовании");
    choose(combo(dialog, "comboBoxEducationLevel"),
           "Среднее профессиональное образование - программа подготовки квалифицированных рабочих, служащих");
    typeText(lineEdit(dialog, "lineEditFrdo16"), "Повар, кондитер (ППКРС)");
    typeText(lineEdit(dialog, "lineEditOksm"), "643");
    choose(combo(dialog, "comboBoxStudyFormat"), "Очная");
    choose(combo(dialog, "comboBoxStudyFormatStop"), "в образовательной организации");
    choose(combo(dialog, "comboBoxFinanceSource"), "Региональный бюджет");
    auto *tabs = field<QTabWidget>(dialog, "tabWidget");
    tabs->setCurrentIndex(1);
    choose(combo(dialog, "comboBoxFrdo21"), "Да");
    typeText(lineEdit(dialog, "lineEditFrdo22"), "17/2020");
    dateEdit(dialog, "dateEditFrdo23")->setDate(QDate(2020, 8, 25));
    typeText(lineEdit(dialog, "lineEditFrdo24"), "ООО «Кулинар»");
    typeText(lineEdit(dialog, "lineEditFrdo25"), "1027700132195");
    typeText(lineEdit(dialog, "lineEditFrdo26"), "773601001");
    typeText(lineEdit(dialog, "lineEditFrdo27"), "ООО «Столовая №1»");
    typeText(lineEdit(dialog, "lineEditFrdo28"), "1037739877295");
    typeText(lineEdit(dialog, "lineEditFrdo29"), "771001001");
    typeText(lineEdit(dialog, "lineEditFrdo30"), "Тверская область");
    tabs->setCurrentIndex(2);
    QTest::mouseClick(radio(dialog, "radioButtonStateDuplicate"), Qt::LeftButton);
    dateEdit(dialog, "dateEditIsuueOrig")->setDate(QDate(2024, 6, 1));
    choose(combo(dialog, "comboBoxFrdo18"), "Да");
    choose(combo(dialog, "comboBoxFrdo19"), "Нет");
    choose(combo(dialog, "comboBoxFrdo20"), "Нет");
    typeText(lineEdit(dialog, "lineEditDocNameOrig"), "Диплом");
    typeText(lineEdit(dialog, "lineEditDocSerialOrig"), "112400");
    typeText(lineEdit(dialog, "lineEditDocNumberOrig"), "0000999");
    typeText(lineEdit(dialog, "lineEditRegNumberOrig"), "99");
    // The fill's "Петров" is selected so typing replaces it. The trailing blank typed here does
    // not appear in the export.
    lineEdit(dialog, "lineEditFioOrig1")->selectAll();
    typeText(lineEdit(dialog, "lineEditFioOrig1"), "Петренко ");
    button(dialog, "pushButtonSave")->click();
    QVERIFY(!dialog->hasUnsavedChanges());
    button(dialog, "pushButtonCancel")->click();
    QTRY_VERIFY(!dialog);
    button(editor, "pushButtonCancel")->click();
    QTRY_VERIFY(!editor);

    // The filter leaves only Петров records, and the export follows the filter, as its warning box
    // says.
    window->documentsTable()->onFiltersChanged({{"fio", "Петров"}});
    const QString path = output.filePath("frdo.xlsx");
    ModalAnswerer answerer;
    // The filter warning comes first, then the save dialog, which is answered with the path.
    answerer.expectBox("Внимание!", "При экспорте в Excel будут применены текущие настройки фильтрации");
    answerer.expectFileDialog(path);
    window->findChild<QAction *>("actionFrdo")->trigger();
    QVERIFY(answerer.allAnswered());
    QDesktopServices::unsetUrlHandler("file");
    // The written file is opened exactly once.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});

    XlsxReadBack::Workbook workbook;
    QString error;
    QVERIFY2(XlsxReadBack::read(path, &workbook, &error), qPrintable(error));
    const XlsxReadBack::Sheet &sheet = workbook.sheets.value(0);
    // The sheet has two rows, and the record is the second.
    QCOMPARE(sheet.rows.size(), 2);
    // Dates appear as dd.MM.yyyy, the SNILS is grouped, the duplicate state reads "Дубликат" and
    // SexIsMale 1 reads "мужской". The serial, number, issue date and birth date come from the
    // fill.
    const QStringList expected{
        "Диплом", "Диплом о среднем профессиональном образовании", "Дубликат", "Да", "Нет", "Нет",
        "Среднее профессиональное образование - программа подготовки квалифицированных рабочих, служащих",
        "112405", "0001235", "28.06.2024", "126", "43.01.09", "Повар, кондитер", "Повар",
        "Повар, кондитер (ППКРС)", "2020", "2024", "4", "Петров", "Пётр", "Иванович", "29.02.2004", "мужской",
        "123-456-789 01", "643", "Очная", "в образовательной организации", "Региональный бюджет", "Да",
        "17/2020", "25.08.2020", "ООО «Кулинар»", "1027700132195", "773601001", "ООО «Столовая №1»",
        "1037739877295", "771001001", "Тверская область", "Диплом", "112400", "0000999", "99", "01.06.2024",
        "Петренко", "Пётр", "Иванович"};
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 2), expected);
}

ZV_TEST_MAIN(FrdoDialogTest)
#include "tst_frdodialog.moc"
