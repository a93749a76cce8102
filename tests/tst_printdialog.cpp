/*
 * Drives the print dialog through its widgets and checks the signal it emits, what it writes to
 * user settings and how it closes. Each test opens a fresh dialog and finds its child widgets by
 * object name through the helpers in the anonymous namespace. It then clicks or toggles them and
 * inspects the result. A QPointer tracks whether the dialog deleted itself, and flushDeletes runs
 * pending deferred deletions so that this check is meaningful. init clears the dialog's settings
 * group and the remembered row before every test, so saved choices cannot leak from one test into
 * the next.
 */
#include "database/database.h"
#include "engine.h"
#include "print/printdialog.h"
#include "print/reportlist.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class PrintDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void listsTheCatalogue();
    void showsFullTitleOfCurrentBlank();
    void printButtonEmitsChoiceAndRemembersRow_data();
    void printButtonEmitsChoiceAndRemembersRow();
    void doubleClickKeepsRememberedRow();
    void storedRowBeyondListSelectsNothing();
    void cancelEmitsNothing();
    void remembersChoices();
    void previewShowsBlankPicture();
    void previewOffHidesViewAndButtons();
    void zoomLimits();
    void editModeStaysOpenAndForgetsNothing();

private:
    // Creates a parentless dialog and shows it; closing deletes it, so tests that leave it open
    // must delete it themselves.
    PrintDialog *openDialog();
    static void flushDeletes();
    static QSettings *settings();
    // Writes a one-page template file whose background is a white JPEG of the given pixel size,
    // for the preview tests.
    void writeTemplateWithBackground(const QString &templateId, const QSize &size);
};

namespace {
// findChild returns null when no widget has that name; the tests dereference the result directly,
// so a renamed widget fails as a crash.
QListWidget *list(PrintDialog *dialog)
{
    return dialog->findChild<QListWidget *>(QStringLiteral("listWidget"));
}

QCheckBox *box(PrintDialog *dialog, const char *name)
{
    return dialog->findChild<QCheckBox *>(QLatin1String(name));
}

QPushButton *button(PrintDialog *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

// Returns the first item of the preview scene, or null when the scene is empty or that item is not
// a pixmap item; the tests rely on the picture being the first item.
QGraphicsPixmapItem *pictureOf(PrintDialog *dialog)
{
    auto *view = dialog->findChild<QGraphicsView *>(QStringLiteral("graphicsView"));
    const QList<QGraphicsItem *> items = view->scene()->items();
    return items.isEmpty() ? nullptr : qgraphicsitem_cast<QGraphicsPixmapItem *>(items.first());
}

// Yields an empty list unless the signal fired exactly once, so a missing or doubled emission
// fails the following size or value checks.
QList<QVariant> onlyEmission(const QSignalSpy &spy)
{
    return spy.size() == 1 ? spy.first() : QList<QVariant>();
}
}

void PrintDialogTest::initTestCase()
{
    // Loads the report catalogue that the tests query with ReportList::find.
    ReportList::init();
    // Ensures the reports folder exists so template files can be written there; mkpath also
    // succeeds if it already exists.
    QDir().mkpath(Database::dataPath() + QStringLiteral("/reports"));
}

void PrintDialogTest::init()
{
    settings()->remove(QStringLiteral("PrintDialog"));
    settings()->remove(QStringLiteral("Zvedoc/lastPrintedReport"));
}

QSettings *PrintDialogTest::settings()
{
    return Database::userSettings();
}

PrintDialog *PrintDialogTest::openDialog()
{
    auto *dialog = new PrintDialog(nullptr);
    dialog->show();
    return dialog;
}

void PrintDialogTest::flushDeletes()
{
    // Deferred deletions normally run only when control returns to an event loop; sending them
    // here lets a QPointer become null within the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PrintDialogTest::writeTemplateWithBackground(const QString &templateId, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "JPEG"));
    // The background is stored as base64 text of the JPEG bytes.
    QJsonObject json{{"pagesCount", 1},
                     {"orientation", 1},
                     {"backgroundImageJPG", QString::fromLatin1(jpeg.toBase64())}};
    // The file is named after templateId with the .zvrpt suffix inside the reports folder.
    QVERIFY(TestFiles::writeJson(Database::dataPath() + QStringLiteral("/reports/%1.zvrpt").arg(templateId), json));
}

void PrintDialogTest::listsTheCatalogue()
{
    QPointer<PrintDialog> dialog = openDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Печать"));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);

    QListWidget *items = list(dialog);
    // Expected report type for rows 0 to 3, in list order; each row shows that type's short title.
    const QList<int> types{401, 402, 403, 404};
    QCOMPARE(items->count(), types.size());
    for (int row = 0; row < types.size(); ++row) {
        QCOMPARE(items->item(row)->data(Qt::UserRole).toInt(), types[row]);
        QCOMPARE(items->item(row)->text(), ReportList::find(types[row])->shortTitle);
    }
    // Settings were cleared by init, so with no remembered row the dialog starts on row 0.
    QCOMPARE(items->currentRow(), 0);
    delete dialog;
}

void PrintDialogTest::showsFullTitleOfCurrentBlank()
{
    QPointer<PrintDialog> dialog = openDialog();
    auto *title = dialog->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));
    QVERIFY(title->isReadOnly());
    QCOMPARE(title->toPlainText(), ReportList::find(401)->fullTitle);
    // Row 2 holds type 403, so the text should change to that blank's full title.
    list(dialog)->setCurrentRow(2);
    QVERIFY(title->toPlainText().endsWith(QStringLiteral("\nДва экземпляра бланка!")));
    QCOMPARE(title->toPlainText(), ReportList::find(403)->fullTitle);
    delete dialog;
}

void PrintDialogTest::printButtonEmitsChoiceAndRemembersRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("background");
    QTest::addColumn<bool>("previewFirst");
    QTest::addColumn<int>("type");

    // Each row of the catalogue is covered once, with differing combinations of the two check
    // boxes.
    QTest::newRow("diploma, no background, preview") << 0 << false << true << 401;
    QTest::newRow("supplement, background") << 1 << true << true << 402;
    QTest::newRow("two sheets, straight to printer") << 2 << true << false << 403;
    QTest::newRow("honours") << 3 << false << false << 404;
}

void PrintDialogTest::printButtonEmitsChoiceAndRemembersRow()
{
    QFETCH(int, row);
    QFETCH(bool, background);
    QFETCH(bool, previewFirst);
    QFETCH(int, type);

    QPointer<PrintDialog> dialog = openDialog();
    QSignalSpy spy(dialog.data(), &PrintDialog::reportTypeSelected);
    // The lambda records whether the dialog had already disabled itself at the moment the signal
    // arrived.
    bool disabledWhileReceiving = false;
    connect(dialog.data(), &PrintDialog::reportTypeSelected, this,
            [&] { disabledWhileReceiving = !dialog->isEnabled(); });
    list(dialog)->setCurrentRow(row);
    box(dialog, "checkBoxBackground")->setChecked(background);
    box(dialog, "checkBoxPreviewBeforePrinting")->setChecked(previewFirst);

    QTest::mouseClick(button(dialog, "pushButtonPrint"), Qt::LeftButton);

    const QList<QVariant> arguments = onlyEmission(spy);
    QCOMPARE(arguments.size(), 3);
    QCOMPARE(arguments[0].value<ReportList::ReportType>(), ReportList::ReportType(type));
    QCOMPARE(arguments[1].toBool(), background);
    QCOMPARE(arguments[2].toBool(), previewFirst);
    QVERIFY(disabledWhileReceiving);
    // After a successful print the dialog closes itself; flushing deferred deletes must leave the
    // QPointer null.
    flushDeletes();
    QVERIFY(dialog.isNull());
    // The setting stores the list row index, not the report type.
    QCOMPARE(settings()->value(QStringLiteral("Zvedoc/lastPrintedReport")).toInt(), row);

    // A new dialog opens on the row that was just remembered.
    QPointer<PrintDialog> next = openDialog();
    QCOMPARE(list(next)->currentRow(), row);
    delete next;
}

void PrintDialogTest::doubleClickKeepsRememberedRow()
{
    settings()->setValue(QStringLiteral("Zvedoc/lastPrintedReport"), 3);
    QPointer<PrintDialog> dialog = openDialog();
    QCOMPARE(list(dialog)->currentRow(), 3);
    QSignalSpy spy(dialog.data(), &PrintDialog::reportTypeSelected);

    QListWidget *items = list(dialog);
    // A click followed by a double-click on row 1 chooses type 402 through the list itself, not
    // the Print button.
    const QRect rect = items->visualItemRect(items->item(1));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(items->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());

    QCOMPARE(onlyEmission(spy).value(0).value<ReportList::ReportType>(), ReportList::Supplement);
    flushDeletes();
    QVERIFY(dialog.isNull());
    // The double-click path emits the choice but leaves the remembered row at 3.
    QCOMPARE(settings()->value(QStringLiteral("Zvedoc/lastPrintedReport")).toInt(), 3);
}

void PrintDialogTest::storedRowBeyondListSelectsNothing()
{
    // Row 7 does not exist in a list of four, so the dialog starts with no current item.
    settings()->setValue(QStringLiteral("Zvedoc/lastPrintedReport"), 7);
    QPointer<PrintDialog> dialog = openDialog();
    QSignalSpy spy(dialog.data(), &PrintDialog::reportTypeSelected);
    QVERIFY(!list(dialog)->currentItem());

    // Print with nothing selected must emit nothing, keep the dialog open and leave it enabled.
    QTest::mouseClick(button(dialog, "pushButtonPrint"), Qt::LeftButton);
    flushDeletes();
    QVERIFY(!dialog.isNull());
    QCOMPARE(spy.size(), 0);
    QVERIFY(dialog->isEnabled());

    // Once a row is chosen, the same button works and the dialog closes.
    list(dialog)->setCurrentRow(1);
    QTest::mouseClick(button(dialog, "pushButtonPrint"), Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    flushDeletes();
    QVERIFY(dialog.isNull());
}

void PrintDialogTest::cancelEmitsNothing()
{
    settings()->setValue(QStringLiteral("Zvedoc/lastPrintedReport"), 2);
    QPointer<PrintDialog> dialog = openDialog();
    QSignalSpy spy(dialog.data(), &PrintDialog::reportTypeSelected);
    // Changing the row and then cancelling must not overwrite the remembered row 2.
    list(dialog)->setCurrentRow(0);
    QTest::mouseClick(button(dialog, "pushButtonCancel"), Qt::LeftButton);
    flushDeletes();
    QVERIFY(dialog.isNull());
    QCOMPARE(spy.size(), 0);
    QCOMPARE(settings()->value(QStringLiteral("Zvedoc/lastPrintedReport")).toInt(), 2);
}

void PrintDialogTest::remembersChoices()
{
    QPointer<PrintDialog> dialog = openDialog();
    // Defaults with empty settings: preview off and preview-before-printing on.
    QVERIFY(!box(dialog, "checkBoxPreview")->isChecked());
    QVERIFY(box(dialog, "checkBoxPreviewBeforePrinting")->isChecked());
    box(dialog, "checkBoxPreview")->setChecked(true);
    box(dialog, "checkBoxPreviewBeforePrinting")->setChecked(false);
    dialog->resize(700, 480);
    // Closing saves both check boxes and the window geometry to settings.
    dialog->close();
    flushDeletes();
    QVERIFY(dialog.isNull());

    QVERIFY(settings()->value(QStringLiteral("PrintDialog/previewEnabled")).toBool());
    QVERIFY(!settings()->value(QStringLiteral("PrintDialog/PreviewBeforePrinting")).toBool());
    QVERIFY(!settings()->value(QStringLiteral("PrintDialog/geometry")).toByteArray().isEmpty());

    // Reopening restores the saved check box states and the 700 by 480 size.
    dialog = openDialog();
    QVERIFY(box(dialog, "checkBoxPreview")->isChecked());
    QVERIFY(!box(dialog, "checkBoxPreviewBeforePrinting")->isChecked());
    QCOMPARE(dialog->size(), QSize(700, 480));
    delete dialog;
}

void PrintDialogTest::previewShowsBlankPicture()
{
    // Creates a template named id121 and removes any id120 file; the test expects row 1 to show
    // the former and row 0 to find no template.
    writeTemplateWithBackground(QStringLiteral("id121"), QSize(297, 210));
    QFile::remove(Database::dataPath() + QStringLiteral("/reports/id120.zvrpt"));
    QPointer<PrintDialog> dialog = openDialog();
    // The scene holds a pixmap item from the start, but its pixmap stays empty until a picture is
    // loaded.
    QVERIFY(pictureOf(dialog));
    QVERIFY(pictureOf(dialog)->pixmap().isNull());

    list(dialog)->setCurrentRow(1);
    QVERIFY2(pictureOf(dialog)->pixmap().isNull(), "no picture while the preview is off");
    box(dialog, "checkBoxPreview")->setChecked(true);
    // With the preview on, the picture matches the pixel size of the written background image.
    QCOMPARE(pictureOf(dialog)->pixmap().size(), QSize(297, 210));

    // A blank without a template shows an empty picture and can still be chosen.
    list(dialog)->setCurrentRow(0);
    QVERIFY(pictureOf(dialog)->pixmap().isNull());
    QSignalSpy spy(dialog.data(), &PrintDialog::reportTypeSelected);
    QTest::mouseClick(button(dialog, "pushButtonPrint"), Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    // Print closed the dialog; flushing deletes it before the next test runs.
    flushDeletes();
}

void PrintDialogTest::previewOffHidesViewAndButtons()
{
    QPointer<PrintDialog> dialog = openDialog();
    auto *view = dialog->findChild<QGraphicsView *>(QStringLiteral("graphicsView"));
    // Without a stored previewEnabled value the view and zoom buttons start hidden, while the
    // preview check box stays visible.
    QVERIFY(view->isHidden());
    QVERIFY(button(dialog, "pushButtonScalePlus")->isHidden());
    QVERIFY(button(dialog, "pushButtonScaleMinus")->isHidden());
    QVERIFY(!box(dialog, "checkBoxPreview")->isHidden());

    box(dialog, "checkBoxPreview")->setChecked(true);
    QVERIFY(!view->isHidden());
    QVERIFY(!button(dialog, "pushButtonScalePlus")->isHidden());
    QVERIFY(!button(dialog, "pushButtonScaleMinus")->isHidden());
    // The view starts unscaled, with a horizontal scale of 1.0.
    QVERIFY(qFuzzyCompare(view->transform().m11(), 1.0));
    delete dialog;
}

void PrintDialogTest::zoomLimits()
{
    // Preview is enabled through settings before opening, so the zoom buttons are usable at once.
    settings()->setValue(QStringLiteral("PrintDialog/previewEnabled"), true);
    QPointer<PrintDialog> dialog = openDialog();
    auto *view = dialog->findChild<QGraphicsView *>(QStringLiteral("graphicsView"));
    QPushButton *plus = button(dialog, "pushButtonScalePlus");
    QPushButton *minus = button(dialog, "pushButtonScaleMinus");
    QVERIFY(plus->isEnabled());
    QVERIFY(minus->isEnabled());

    // The test expects each plus step to multiply the scale by 1.2: three steps give 1.728 with
    // plus still enabled.
    for (int step = 1; step <= 3; ++step) {
        plus->click();
        QVERIFY(plus->isEnabled());
    }
    // The fourth step reaches 1.2 to the fourth power, 2.0736, and plus becomes disabled.
    plus->click();
    QVERIFY(!plus->isEnabled());
    QVERIFY(qAbs(view->transform().m11() - 2.0736) < 1e-6);

    // Nine steps down from 1.2 to the fourth power end at 1.2 to the minus fifth power, about
    // 0.4019.
    for (int step = 1; step <= 9; ++step)
        minus->click();
    QVERIFY(qAbs(view->transform().m11() - 0.4019) < 1e-4);
    QVERIFY2(minus->isEnabled(), "the fifth step below 1.0 stays above 0.4");
    QVERIFY(plus->isEnabled());
    // One more step gives about 0.3349, and minus becomes disabled; a single step up enables it
    // again.
    minus->click();
    QVERIFY(!minus->isEnabled());
    plus->click();
    QVERIFY(minus->isEnabled());
    delete dialog;
}

void PrintDialogTest::editModeStaysOpenAndForgetsNothing()
{
    settings()->setValue(QStringLiteral("Zvedoc/lastPrintedReport"), 1);
    QPointer<PrintDialog> dialog = openDialog();
    // Edit mode changes the title, the button text and the group title, and hides the background
    // check box.
    dialog->setEditMode();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Редактировать шаблон"));
    QCOMPARE(button(dialog, "pushButtonPrint")->text(), QStringLiteral("Редактировать"));
    QCOMPARE(dialog->findChild<QGroupBox *>(QStringLiteral("groupBox_3"))->title(),
             QStringLiteral("Выберите шаблон, который нужно отредактировать:"));
    QVERIFY(box(dialog, "checkBoxBackground")->isHidden());

    QSignalSpy spy(dialog.data(), &PrintDialog::reportTypeSelected);
    list(dialog)->setCurrentRow(3);
    // In edit mode each Print emits the chosen type but leaves the dialog open and enabled, so two
    // presses give two emissions.
    QTest::mouseClick(button(dialog, "pushButtonPrint"), Qt::LeftButton);
    list(dialog)->setCurrentRow(2);
    QTest::mouseClick(button(dialog, "pushButtonPrint"), Qt::LeftButton);
    flushDeletes();
    QVERIFY(!dialog.isNull());
    QVERIFY(dialog->isEnabled());
    QCOMPARE(spy.size(), 2);
    // Row 3 is the honours diploma and row 2 the two-sheet supplement, matching the catalogue
    // order.
    QCOMPARE(spy[0][0].value<ReportList::ReportType>(), ReportList::DiplomaWithHonours);
    QCOMPARE(spy[1][0].value<ReportList::ReportType>(), ReportList::SupplementTwoSheets);

    QTest::mouseClick(button(dialog, "pushButtonCancel"), Qt::LeftButton);
    flushDeletes();
    QVERIFY(dialog.isNull());
    // Neither edit-mode choice nor Cancel changed the remembered row.
    QCOMPARE(settings()->value(QStringLiteral("Zvedoc/lastPrintedReport")).toInt(), 1);
}

ZV_TEST_MAIN(PrintDialogTest)
#include "tst_printdialog.moc"
