/*
 * Drives ReportPage::print end to end and checks the PDFs it leaves and the message boxes it
 * raises. Each test builds a page, points its output into a folder under the shared temporary
 * directory, and sets up a ModalAnswerer with the boxes it expects before calling print. The
 * answerer has to exist first because print blocks inside each modal box until something answers
 * it. For the preview path, a polling timer started before print presses Print in the preview and
 * fills in Qt's print dialog. Afterwards each test compares the answerer's record, the page's
 * cancelled and failed flags, and the files against what that path should produce.
 */
#include "ZvReport/reportpage.h"
#include "core/safefilecopy.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/textfield.h"
#include "modalanswerer.h"
#include "printoutput.h"
#include "reportfields.h"
#include "reportsheets.h"
#include "targetkinds.h"
#include "testenvironment.h"
#include "testfiles.h"
#include "tmpfsmount.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace PrintOutput;
using namespace ReportFields;

class ReportPrintTest : public QObject
{
    Q_OBJECT

private slots:
    void oneSheetPrintsWithoutAnyBox();
    void backgroundWarningComesFirst_data();
    void backgroundWarningComesFirst();
    void sheetsPrintOneJobEachWithPrompts_data();
    void sheetsPrintOneJobEachWithPrompts();
    void startPagePrintsOnlyThatSheet();
    void backgroundsAlternateBetweenSheets();
    void overflowAnsweredNoPrintsNothing();
    void overflowAnsweredYesPrintsTheCutTable();
    void unwritableOutputFileIsReported();
    void previewOpensForEverySheet();
    void overflowNoClosesThePreview();
    void printToFileLeavesWhatIsNoPdf_data();
    void printToFileLeavesWhatIsNoPdf();
    void printOnAFullDiskKeepsTheEarlierPdf_data();
    void printOnAFullDiskKeepsTheEarlierPdf();
    void printOverAnEarlierPdfReplacesItWhole_data();
    void printOverAnEarlierPdfReplacesItWhole();

private:
    void printIntoFile(ReportPage &page, const QString &road, const QString &path, ModalAnswerer &answerer);
    // One temporary directory serves every test function. Tests whose rows write to fixed names
    // put the data tag into their folder name so that rows do not collide.
    QTemporaryDir dir;
};

namespace {

// Converts the sheet's height from device dots to millimetres. Fields of later sheets sit that far
// down per sheet in one coordinate space, which sheetsPrintOneJobEachWithPrompts confirms by
// finding every label 30 mm from its own sheet's top.
double sheetHeightMm(const ReportPage &page)
{
    return page.sheetRect().height() / page.dotsPerMm();
}

// One text field "ЛистK" 30 mm below the top of every sheet's band.
void addSheetLabels(ReportPage &page, int sheets)
{
    // The y of sheet k's label is 30 mm plus k sheet heights. For example, with a 210 mm sheet, k
    // = 2 gives 30 + 420 = 450 mm.
    page.setPagesCount(sheets);
    for (int k = 0; k < sheets; ++k)
        addText(page, 20.0, 30.0 + k * sheetHeightMm(page), 80.0, 10.0, QStringLiteral("Лист%1").arg(k));
}

// Presses the print button of the preview once it shows, then chooses "Print to File (PDF)" in the
// print dialog that opens, names the file and accepts.
void printToFileFromThePreview(QObject *context, const QString &path)
{
    // print runs modal loops, so only a timer firing inside those loops can act on the dialogs.
    // Parenting the timer to context bounds its lifetime to that object.
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, path] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // The combo box and line edit are found by their object names in Qt's own print dialog.
        // Until both exist, the tick does nothing and the poll tries again.
        if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
            auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
            auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            if (!printers || !fileName)
                return;
            // stop takes effect at once, whereas deleteLater only runs later in the event loop.
            // Without stop, a further tick could fill the dialog and accept it a second time.
            poll->deleteLater();
            poll->stop();
            printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
            fileName->setText(path);
            // Queued, so the accept runs from the dialog's event loop after this timer slot has
            // returned.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return;
        }
        // Message boxes are left alone here; the ModalAnswerer deals with them.
        if (!qobject_cast<QPrintPreviewDialog *>(modal))
            return;
        // The preview stays the active modal widget until the print dialog opens, so a trigger of
        // Print may be queued on more than one tick.
        for (QAction *action : modal->findChildren<QAction *>())
            if (action->text() == QStringLiteral("Print"))
                QMetaObject::invokeMethod(action, "trigger", Qt::QueuedConnection);
    });
    // The timer polls every 10 ms.
    poll->start(10);
}

// A reader of the pipe that never waits, with room for a whole sheet, so a print that wrote into the
// pipe could not hang the test.
class PipeReader
{
public:
    // An empty path leaves fd at -1, so the reader does nothing for rows that are not a FIFO.
    // Opening the read end with O_NONBLOCK does not wait for a writer to appear.
    explicit PipeReader(const QString &path)
        : fd(path.isEmpty() ? -1 : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK))
    {
        // F_SETPIPE_SZ raises the pipe's capacity to 1 << 20 = 1048576 bytes. A failure of this
        // call is not checked.
        if (fd >= 0)
            ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
    }
    ~PipeReader()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool isOpen() const { return fd >= 0; }
    // Makes one read of at most 4096 bytes, which consumes them. A failed read, including an empty
    // non-blocking pipe, counts as 0, so the result only tells nothing from something.
    qint64 bytesWaiting() const
    {
        char buffer[4096];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        return count < 0 ? 0 : count;
    }

private:
    int fd;
};

// The PDF keeps pictures compressed: allow a little drift.
bool nearColour(QRgb pixel, const QColor &expected)
{
    // Each channel may differ by at most 19. For example, a pixel of (240, 10, 10) is near
    // Qt::red, with differences of 15, 10 and 10.
    return qAbs(qRed(pixel) - expected.red()) < 20 && qAbs(qGreen(pixel) - expected.green()) < 20
           && qAbs(qBlue(pixel) - expected.blue()) < 20;
}

// Writes a 60 x 40 picture of one colour in the format its suffix names and returns the path, so
// the call can sit inside loadBackgroundImage. The result of save is not looked at; callers wrap
// the load in QVERIFY.
QString solidPicture(const QString &path, const QColor &colour)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
}

// Expected text of the box asked when table rows do not fit, shared by the file and preview
// overflow tests.
const QString overflowQuestion = QStringLiteral("Данные таблиц не помещаются на данном бланке и будут обрезаны.\nПродолжить?!");

}

void ReportPrintTest::oneSheetPrintsWithoutAnyBox()
{
    ReportPage page;
    addSheetLabels(page, 1);
    const QString folder = printSheetsIntoNewFolder(page, dir.path());
    // An answerer with no expectations: an empty seen() means that no box appeared at all, and
    // unexpected() lists any other modal widget.
    ModalAnswerer answerer;
    page.print(true, -1, false, -1);
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().join('\n')));
    QVERIFY(pdfText(sheetFile(folder, 0)).contains(QStringLiteral("Лист0")));
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    // After one sheet has printed, the page counts one page.
    QCOMPARE(page.currentPage(), 1);
}

void ReportPrintTest::backgroundWarningComesFirst_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("yes prints with the scan") << true;
    QTest::newRow("no prints nothing") << false;
}

// The background warning comes before any sheet is written. Answering No leaves no sheet file at
// all.
void ReportPrintTest::backgroundWarningComesFirst()
{
    QFETCH(bool, answerYes);
    ReportPage page;
    addSheetLabels(page, 1);
    QVERIFY(page.loadBackgroundImage(solidPicture(dir.filePath(QStringLiteral("red.png")), Qt::red)));
    const QString folder = printSheetsIntoNewFolder(page, dir.path());
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("Включена печать фона.\nПродолжить?!"),
                       answerYes ? QDialogButtonBox::Yes : QDialogButtonBox::No);
    page.print(true, 1, false, -1);
    QVERIFY(answerer.allAnswered());
    QCOMPARE(QFileInfo::exists(sheetFile(folder, 0)), answerYes);
    if (answerYes) {
        const QImage image = rasterise(sheetFile(folder, 0), 30, false);
        // The sample is taken 5 pixels above the bottom edge at mid-width, far from the label at
        // 30 mm, so only the background shows there.
        QVERIFY(nearColour(image.pixel(image.width() / 2, image.height() - 5), Qt::red));
    }
}

void ReportPrintTest::sheetsPrintOneJobEachWithPrompts_data()
{
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QStringList>("prompts");
    // n sheets raise n − 1 prompts. The first asks for the page to be turned; each later one asks
    // for the next sheet.
    QTest::newRow("two sheets") << 2 << QStringList {"Переверните страницу!"};
    QTest::newRow("three sheets") << 3 << QStringList {"Переверните страницу!", "Вставьте следующий лист"};
}

void ReportPrintTest::sheetsPrintOneJobEachWithPrompts()
{
    QFETCH(int, sheets);
    QFETCH(QStringList, prompts);
    ReportPage page;
    addSheetLabels(page, sheets);
    const QString folder = printSheetsIntoNewFolder(page, dir.path());
    ModalAnswerer answerer;
    for (const QString &prompt : prompts)
        answerer.expectBox(QString(), prompt, QDialogButtonBox::Ok);
    page.print(true, -1, false, -1);
    QVERIFY(answerer.allAnswered());
    // The texts must appear in exactly this order.
    QCOMPARE(answerer.seenTexts(), prompts);
    for (const ModalAnswerer::Seen &seen : answerer.seen())
        QCOMPARE(seen.title, QString());

    // Each sheet becomes its own one-page PDF holding only its own label. That label sits at 30
    // mm, so the band offset of k sheet heights does not show on the printed sheet.
    for (int k = 0; k < sheets; ++k) {
        const QString pdf = sheetFile(folder, k);
        QCOMPARE(pdfPageCount(pdf), 1);
        const QList<Word> words = pdfWords(pdf);
        QCOMPARE(words.size(), 1);
        QCOMPARE(words.first().text, QStringLiteral("Лист%1").arg(k));
        QVERIFY2(qAbs(words.first().mm.top() - 30.0) < 1.0, qPrintable(QString::number(words.first().mm.top())));
    }
}

void ReportPrintTest::startPagePrintsOnlyThatSheet()
{
    ReportPage page;
    addSheetLabels(page, 3);
    page.setPrintBackgroundImage(true);
    const QString folder = printSheetsIntoNewFolder(page, dir.path());
    ModalAnswerer answerer;
    // With 1 as the last argument, the only file written is sheet-1.pdf. Even with background
    // printing switched on and no picture loaded, no box appears.
    page.print(true, 0, false, 1);
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {QStringLiteral("sheet-1.pdf")});
    QCOMPARE(pdfWords(sheetFile(folder, 1)).first().text, QStringLiteral("Лист1"));
}

void ReportPrintTest::backgroundsAlternateBetweenSheets()
{
    ReportPage page;
    addSheetLabels(page, 3);
    QVERIFY(page.loadBackgroundImage(solidPicture(dir.filePath(QStringLiteral("first.png")), Qt::red)));
    QVERIFY(page.loadBackgroundImage2(solidPicture(dir.filePath(QStringLiteral("second.png")), Qt::blue)));
    const QString folder = printSheetsIntoNewFolder(page, dir.path());
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("Включена печать фона"), QDialogButtonBox::Yes);
    answerer.expectBox(QString(), QStringLiteral("Переверните страницу!"), QDialogButtonBox::Ok);
    answerer.expectBox(QString(), QStringLiteral("Вставьте следующий лист"), QDialogButtonBox::Ok);
    page.print(true, 1, false, -1);
    QVERIFY(answerer.allAnswered());
    // The first picture goes to sheets 0 and 2 and the second to sheet 1, so three sheets come out
    // red, blue, red.
    const QList<QColor> expected {Qt::red, Qt::blue, Qt::red};
    for (int k = 0; k < 3; ++k) {
        const QImage image = rasterise(sheetFile(folder, k), 30, false);
        QVERIFY(nearColour(image.pixel(image.width() / 2, image.height() - 5), expected.at(k)));
    }
}

void ReportPrintTest::overflowAnsweredNoPrintsNothing()
{
    ReportPage page;
    addSheetLabels(page, 2);
    // Three table rows placed in one spot overflow the form. The overflow question is asked once,
    // before the first sheet.
    addThreeRowsInOnePlace(page, 0.0, 0.0);
    const QString folder = printSheetsIntoNewFolder(page, dir.path());
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Внимание!"), overflowQuestion, QDialogButtonBox::No);
    page.print(true, -1, false, -1);
    QVERIFY(answerer.allAnswered());
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().join('\n')));
    QVERIFY(page.isCancelled());
    // Answering No cancels the whole print: no file is written and no turn-page prompt follows for
    // the second sheet.
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
}

void ReportPrintTest::overflowAnsweredYesPrintsTheCutTable()
{
    ReportPage page;
    // No sheet labels are added here, so only sheet 0 is checked.
    addThreeRowsInOnePlace(page, 0.0, 0.0);
    const QString folder = printSheetsIntoNewFolder(page, dir.path());
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Внимание!"), overflowQuestion, QDialogButtonBox::Yes);
    page.print(true, -1, false, -1);
    QVERIFY(answerer.allAnswered());
    QVERIFY(!page.isCancelled());
    const QString text = pdfText(sheetFile(folder, 0));
    // The cut table keeps its first row and drops the rows that do not fit.
    QVERIFY(text.contains(QStringLiteral("R0")));
    QVERIFY(!text.contains(QStringLiteral("R1")));
    QVERIFY(!text.contains(QStringLiteral("R2")));
}

void ReportPrintTest::unwritableOutputFileIsReported()
{
    ReportPage page;
    addSheetLabels(page, 2);
    const QString path = dir.filePath(QStringLiteral("no-such-folder/sheet.pdf"));
    // The callback ignores the sheet index and gives every sheet the same path, inside a folder
    // that does not exist.
    page.setSheetOutputFile([path](int) { return path; });
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Печать в файл не выполнена."), QDialogButtonBox::Ok);
    page.print(true, -1, false, -1);
    QVERIFY(answerer.allAnswered());
    const QString message = answerer.seen().first().text;
    // The error names the path in guillemets and mentions the missing folder.
    QVERIFY2(message.contains("«" + path + "»") && message.contains(QStringLiteral("папки")), qPrintable(message));
    // The sequence stops: no prompt for the next sheet, and a batch goes no further.
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(answerer.unexpected().isEmpty());
    QVERIFY(page.isCancelled());
    // Both flags are set: the print was cancelled and the printer failed.
    QVERIFY(page.printerFailed());
}

void ReportPrintTest::previewOpensForEverySheet()
{
    ReportPage page;
    addSheetLabels(page, 3);
    ModalAnswerer answerer;
    // With the third argument true, a QPrintPreviewDialog opens for each sheet. Rejecting it still
    // moves on to the next sheet, so the page ends at 3.
    answerer.expectAnyAndReject("QPrintPreviewDialog");
    answerer.expectBox(QString(), QStringLiteral("Переверните страницу!"), QDialogButtonBox::Ok);
    answerer.expectAnyAndReject("QPrintPreviewDialog");
    answerer.expectBox(QString(), QStringLiteral("Вставьте следующий лист"), QDialogButtonBox::Ok);
    answerer.expectAnyAndReject("QPrintPreviewDialog");
    page.print(true, -1, true, -1);
    QVERIFY(answerer.allAnswered());
    // A closed preview has no text.
    QCOMPARE(answerer.seenTexts(), (QStringList {"", "Переверните страницу!", "", "Вставьте следующий лист", ""}));
    QCOMPARE(page.currentPage(), 3);
    // QTRY_VERIFY keeps processing events until the page reports no preview dialog, because the
    // preview may close only after print has returned.
    QTRY_VERIFY(!page.previewDialog());
}

void ReportPrintTest::printToFileLeavesWhatIsNoPdf_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    // kind is the target that ZV_MAKE_TARGET_OR_SKIP makes, and told is the part of the reason the
    // error message must contain.
    QTest::newRow("named pipe") << "fifo" << "не обычный файл (именованный канал)";
    QTest::newRow("link to a device") << "device link" << "а это не обычный файл (символьное устройство)";
    QTest::newRow("read-only PDF") << "read-only" << "защищённый от записи";
}

// The print dialog of the preview names the PDF file; what is named there is no regular file, or is
// protected: the print is refused with the reason, nothing is written and nothing waits on a pipe.
void ReportPrintTest::printToFileLeavesWhatIsNoPdf()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    const QString folder = dir.filePath(QStringLiteral("print onto %1").arg(QTest::currentDataTag()));
    const QString path = folder + "/sheet.pdf";
    ZV_MAKE_TARGET_OR_SKIP(kind, path);
    // Only the run where the read-only file is still writable, as QFileInfo reports, gets past
    // this point; otherwise the row is skipped.
    if (kind == "read-only" && !QFileInfo(path).isWritable())
        QSKIP("Qt's print dialog itself refuses a file its user cannot write; as root it does not");
    // Opened before print, so that a print opening the FIFO for writing would find a reader
    // present.
    const PipeReader reader(kind == "fifo" ? path : QString());
    // Snapshots of the target and of the folder's entries; after the refusal both must be
    // unchanged, with no file left beside the target.
    const QString before = TargetKinds::state(path);
    const QStringList entries = TargetKinds::entries(folder);
    ReportPage page;
    addSheetLabels(page, 1);
    ModalAnswerer answerer;
    // The preview and print dialogs are answered by the poll, so the answerer only lets them pass.
    answerer.tolerate("QPrintPreviewDialog");
    answerer.tolerate("QPrintDialog");
    answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Печать в файл не выполнена."));
    // The poll is started before print because print does not return until the preview has closed.
    printToFileFromThePreview(this, path);

    page.print(true, -1, true, -1);

    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.seenTexts().join(" | ") + answerer.unexpected().join(" | ")));
    // The error box is the last one seen.
    const QString message = answerer.seen().last().text;
    QVERIFY2(message.contains("«" + path + "»") && message.contains(told), qPrintable(message));
    QVERIFY(page.isCancelled());
    QCOMPARE(TargetKinds::state(path), before);
    QCOMPARE(TargetKinds::entries(folder), entries);
    if (reader.isOpen())
        QCOMPARE(reader.bytesWaiting(), 0);
    QTRY_VERIFY(!page.previewDialog());
}

// Prints the page's one sheet into path along the road named: "sheet file" lets the page write the
// sheet's file itself, "print dialog" names the file in the print dialog of the preview.
void ReportPrintTest::printIntoFile(ReportPage &page, const QString &road, const QString &path,
                                    ModalAnswerer &answerer)
{
    // On the sheet-file road, no preview or dialog is involved: the callback hands path to every
    // sheet.
    if (road == "sheet file") {
        page.setSheetOutputFile([path](int) { return path; });
        page.print(true, -1, false, -1);
        return;
    }
    answerer.tolerate("QPrintPreviewDialog");
    answerer.tolerate("QPrintDialog");
    printToFileFromThePreview(this, path);
    page.print(true, -1, true, -1);
    // Returns only once the preview has gone, so the caller checks the file after the print has
    // finished.
    QTRY_VERIFY(!page.previewDialog());
}

void ReportPrintTest::printOnAFullDiskKeepsTheEarlierPdf_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("sheet file") << "sheet file";
    QTest::newRow("print dialog") << "print dialog";
}

// A real disk with too little room for the sheet: the PDF printed there before stays byte for byte,
// nothing is left beside it, and the clerk is told that the disk is full, naming the file.
void ReportPrintTest::printOnAFullDiskKeepsTheEarlierPdf()
{
    QFETCH(QString, road);
    // If the disk cannot be mounted, the row is skipped with the reason whyNot gives.
    TmpfsMount disk(dir.filePath(QStringLiteral("full disk %1").arg(QTest::currentDataTag())), 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString path = disk.path() + "/диплом.pdf";
    {
        ReportPage earlier;
        addText(earlier, 20.0, 30.0, 80.0, 10.0, QStringLiteral("Прежний"));
        ModalAnswerer quiet;
        printIntoFile(earlier, "sheet file", path, quiet);
    }
    const QByteArray before = TestFiles::readFile(path);
    QVERIFY(pdfText(path).contains(QStringLiteral("Прежний")));
    // The disk is filled first and entries are listed afterwards, so the filling file is part of
    // the snapshot.
    QVERIFY(disk.fill(4096));
    const QStringList entries = TargetKinds::entries(disk.path());

    ReportPage page;
    addText(page, 20.0, 30.0, 80.0, 10.0, QStringLiteral("Новый"));
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Печать в файл не выполнена."));
    printIntoFile(page, road, path, answerer);

    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.seenTexts().join(" | ") + answerer.unexpected().join(" | ")));
    const QString message = answerer.seen().last().text;
    // The expected free size is taken from the disk after the failed print and worded by
    // SafeFileCopy::sizeText, the same helper the message is compared against.
    const QString full =
        QStringLiteral("на диске не хватает места (свободно %1)").arg(SafeFileCopy::sizeText(disk.bytesFree()));
    QVERIFY2(message.contains("«" + path + "»") && message.contains(full)
                 && message.contains(QStringLiteral("Прежний файл с этим именем не изменён.")),
             qPrintable(message));
    QVERIFY(page.printerFailed());
    // The earlier PDF is compared byte for byte, not just by its text.
    QVERIFY(TestFiles::readFile(path) == before);
    QCOMPARE(TargetKinds::entries(disk.path()), entries);
}

void ReportPrintTest::printOverAnEarlierPdfReplacesItWhole_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("target");
    QTest::newRow("sheet file over a file") << "sheet file" << "file";
    QTest::newRow("sheet file through a link") << "sheet file" << "file link";
    QTest::newRow("print dialog over a file") << "print dialog" << "file";
    // Each of the two roads is tried against a plain file and against a link to one.
    QTest::newRow("print dialog through a link") << "print dialog" << "file link";
}

// The new sheet takes the earlier file's place whole and keeps its mode; through a link the file it
// leads to is written and the link stays. No file is left beside it.
void ReportPrintTest::printOverAnEarlierPdfReplacesItWhole()
{
    QFETCH(QString, road);
    QFETCH(QString, target);
    const QString folder = dir.filePath(QStringLiteral("print over %1").arg(QTest::currentDataTag()));
    const QString path = folder + "/диплом.pdf";
    // The earlier file gets a placeholder PDF header and mode 0640, since ReadOwner, WriteOwner
    // and ReadGroup together make 0640.
    if (target == "file")
        QVERIFY(TestFiles::writeFile(path, "%PDF-1.4 earlier sheet")
                && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    else
        ZV_MAKE_TARGET_OR_SKIP(target, path);
    // Through a link this is the file the link leads to. After printing, the path must still
    // resolve there, so the link was not replaced by a regular file.
    const QString written = QFileInfo(path).canonicalFilePath();
    const QStringList entries = TargetKinds::entries(folder);

    ReportPage page;
    addText(page, 20.0, 30.0, 80.0, 10.0, QStringLiteral("Новый"));
    ModalAnswerer answerer;
    printIntoFile(page, road, path, answerer);

    QVERIFY2(answerer.allAnswered() && answerer.unexpected().isEmpty(),
             qPrintable(answerer.seenTexts().join(" | ") + answerer.unexpected().join(" | ")));
    QVERIFY(!page.printerFailed());
    QCOMPARE(QFileInfo(path).isSymLink(), target == "file link");
    QCOMPARE(QFileInfo(path).canonicalFilePath(), written);
    QCOMPARE(pdfText(path).simplified(), QStringLiteral("Новый"));
    // The replaced file keeps the earlier mode, 0640.
    QCOMPARE(TargetKinds::mode(path), 0640);
    // No file is left beside the target, such as a temporary file.
    QCOMPARE(TargetKinds::entries(folder), entries);
}

void ReportPrintTest::overflowNoClosesThePreview()
{
    ReportPage page;
    addSheetLabels(page, 2);
    addThreeRowsInOnePlace(page, 0.0, 0.0);
    ModalAnswerer answerer;
    // In the preview, the overflow question is expected with an empty title, while the file path's
    // box is titled "Внимание!".
    answerer.expectBox(QString(), overflowQuestion, QDialogButtonBox::No);
    page.print(true, -1, true, -1);
    QVERIFY(answerer.allAnswered());
    QVERIFY(page.isCancelled());
    // Closed by the page itself, and no prompt for the next sheet follows.
    QTRY_VERIFY(!page.previewDialog());
    // No sheet was counted, because the No came before the first sheet.
    QCOMPARE(page.currentPage(), 0);
}

ZV_TEST_MAIN(ReportPrintTest)
#include "tst_reportprint.moc"
