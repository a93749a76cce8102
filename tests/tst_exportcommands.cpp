// The two export commands of the main window: warning, list of shown records, file dialog,
// the written workbook and the hand-over to the system's spreadsheet program.
#include "core/producttypeinfo.h"
#include "core/safefilecopy.h"
#include "database/database.h"
#include "mainwindowstart.h"
#include "modalanswerer.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/ZvMainWindow/mainwindow.h"
#include "registry/exportprogressdialog.h"
#include "targetkinds.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "testfiles.h"
#include "tmpfsmount.h"
#include "xlsxreadback.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

class ExportCommandsTest : public QObject
{
    Q_OBJECT

public slots:
    void openUrl(const QUrl &url);

public:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void registerExportWritesTheShownRecords();
    void frdoExportLeavesOutRecordsWithoutRegistryData();
    void warningSwitchedOffIsNotShownAgain();
    void emptyListOpensNoFileDialog();
    void cancelledFileDialogWritesNothing();
    void failedSaveIsReportedAndNothingOpens();
    void exportLeavesWhatIsNoWorkbook_data();
    void exportLeavesWhatIsNoWorkbook();
    void exportThroughALinkWritesTheLinkedWorkbook();
    void fullDiskIsReportedAndTheOlderFileKept();
    void windowAnswersThroughoutALongExport();
    void cancelStopsALongExport();

private:
    void filterByName(const QString &name);
    QAction *action(const char *name) const;
    // Ticks "Больше не предупреждать" in the export warning when it comes, then closes it.
    void tickWarnAgainInNextWarning();
    // The file a file dialog proposes when it opens.
    void noteProposedFile();
    void rejectNextFileDialog();
    XlsxReadBack::Sheet readBack(const QString &path);
    // Many records in the list, for an export that takes a while.
    void addRecords(int count);
    void removeAddedRecords();

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ModalAnswerer> answerer;
    QTemporaryDir output;
    QList<QUrl> opened;
    QString proposedFile;
    bool warningTicked = false;
};

namespace {
const QString filterWarning = QStringLiteral("При экспорте в Excel будут применены текущие настройки фильтрации");
const int firstAdded = 1000;
// Enough that the window answers many times while the records are written and while the workbook is packed.
const int longExportRecords = 60000;
}

void ExportCommandsTest::openUrl(const QUrl &url)
{
    opened << url;
}

void ExportCommandsTest::initTestCase()
{
    QVERIFY(output.isValid());
    QVERIFY(Database::init());
    QString error;
    QVERIFY2(SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/export_documents.sql"), &error),
             qPrintable(error));
    // Not a first start of a new version: no note about the data folder.
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    settings->setValue("last_started_version", ProductTypeInfo::versionString());
    settings->endGroup();
    QDesktopServices::setUrlHandler("file", this, "openUrl");
}

void ExportCommandsTest::init()
{
    opened.clear();
    proposedFile.clear();
    warningTicked = false;
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Every test starts with both warnings on.
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    settings->setValue("askBeforeExport", true);
    settings->setValue("askBeforeExportFrdo", true);
    settings->endGroup();
    answerer.reset(new ModalAnswerer);
    // The start-up task, which builds the export profiles, runs before the settings are read.
    window = MainWindowStart::openSettled();
}

void ExportCommandsTest::cleanup()
{
    const QStringList unexpected = answerer->unexpected();
    const bool answered = answerer->allAnswered();
    window.reset();
    answerer.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join("\n")));
    QVERIFY(answered);
}

void ExportCommandsTest::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler("file");
}

void ExportCommandsTest::filterByName(const QString &name)
{
    window->documentsTable()->onFiltersChanged({{"fio", name}});
}

QAction *ExportCommandsTest::action(const char *name) const
{
    auto *found = window->findChild<QAction *>(QLatin1String(name));
    if (!found)
        qFatal("no action %s", name);
    return found;
}

void ExportCommandsTest::tickWarnAgainInNextWarning()
{
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->text() != filterWarning || !box->checkBox())
            return;
        poll->deleteLater();
        poll->stop();
        box->checkBox()->click();
        warningTicked = true;
        box->button(QMessageBox::Ok)->click();
        rejectNextFileDialog();
    });
    poll->start(10);
}

void ExportCommandsTest::noteProposedFile()
{
    qApp->installEventFilter(this);
}

// Noted as the dialog shows, before anyone can type into it.
bool ExportCommandsTest::eventFilter(QObject *watched, QEvent *event)
{
    auto *dialog = qobject_cast<QFileDialog *>(watched);
    if (dialog && event->type() == QEvent::Show) {
        proposedFile = dialog->selectedFiles().value(0);
        qApp->removeEventFilter(this);
    }
    return false;
}

void ExportCommandsTest::rejectNextFileDialog()
{
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [poll] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        dialog->reject();
    });
    poll->start(10);
}

XlsxReadBack::Sheet ExportCommandsTest::readBack(const QString &path)
{
    XlsxReadBack::Workbook workbook;
    QString error;
    if (!XlsxReadBack::read(path, &workbook, &error))
        QTest::qFail(qPrintable("openpyxl cannot read the file: " + error), __FILE__, __LINE__);
    return workbook.sheets.value(0);
}

void ExportCommandsTest::registerExportWritesTheShownRecords()
{
    QString why;
    if (!XlsxReadBack::available(&why))
        QSKIP(qPrintable(why));
    filterByName("ов");
    QCOMPARE(window->documentsTable()->visibleIds().size(), 2);
    window->documentsTable()->selectRow(0);
    const QString path = output.filePath("register.xlsx");
    answerer->expectBox("Внимание!", filterWarning);
    answerer->expectFileDialog(path);
    noteProposedFile();

    action("actionExport")->trigger();

    QVERIFY(answerer->allAnswered());
    QCOMPARE(QFileInfo(proposedFile).fileName(),
             "Zvedoc-export-export-" + QDate::currentDate().toString("yyyy-MM-dd") + ".xlsx");
    QCOMPARE(QFileInfo(proposedFile).absolutePath(),
             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    const XlsxReadBack::Sheet sheet = readBack(path);
    QCOMPARE(sheet.name, QStringLiteral("Шаблон"));
    // Both shown records, whatever is selected.
    QCOMPARE(sheet.rows.size(), 3);
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 2).mid(1, 2), (QStringList{"125", "Иванов Пётр Сергеевич"}));
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 3).mid(1, 2), (QStringList{"17", "Сидоров  Кириллович"}));
}

void ExportCommandsTest::frdoExportLeavesOutRecordsWithoutRegistryData()
{
    QString why;
    if (!XlsxReadBack::available(&why))
        QSKIP(qPrintable(why));
    const QString path = output.filePath("frdo.xlsx");
    answerer->expectBox("Внимание!", filterWarning);
    answerer->expectFileDialog(path);
    noteProposedFile();

    action("actionFrdo")->trigger();

    QVERIFY(answerer->allAnswered());
    QCOMPARE(QFileInfo(proposedFile).fileName(),
             "Zvedoc-FRDO-export-" + QDate::currentDate().toString("yyyy-MM-dd") + ".xlsx");
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    const XlsxReadBack::Sheet sheet = readBack(path);
    QCOMPARE(sheet.rows.size(), 3);
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 2).value(18), QStringLiteral("Иванов"));
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 3).value(18), QStringLiteral("=1+2"));
}

void ExportCommandsTest::warningSwitchedOffIsNotShownAgain()
{
    // This step is answered by the test alone: the answerer would take the box for unexpected.
    answerer.reset();
    tickWarnAgainInNextWarning();
    action("actionExport")->trigger();
    QVERIFY(warningTicked);
    answerer.reset(new ModalAnswerer);

    // No warning the second time; the registry export keeps its own.
    answerer->expectFileDialog(QString());
    action("actionExport")->trigger();
    QVERIFY(answerer->allAnswered());
    answerer->expectBox("Внимание!", filterWarning);
    answerer->expectFileDialog(QString());
    action("actionFrdo")->trigger();
    QVERIFY(answerer->allAnswered());

    window->writeSettings();
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    QCOMPARE(settings->value("askBeforeExport").toBool(), false);
    QCOMPARE(settings->value("askBeforeExportFrdo").toBool(), true);
    settings->endGroup();
}

void ExportCommandsTest::emptyListOpensNoFileDialog()
{
    filterByName("Никого нет");
    QVERIFY(window->documentsTable()->visibleIds().isEmpty());
    answerer->expectBox("Внимание!", filterWarning);
    answerer->expectBox("", "Не выбрано ни одной записи.");
    action("actionExport")->trigger();
    QVERIFY(answerer->allAnswered());
    QVERIFY(opened.isEmpty());
}

void ExportCommandsTest::cancelledFileDialogWritesNothing()
{
    answerer->expectBox("Внимание!", filterWarning);
    answerer->expectFileDialog(QString());
    action("actionFrdo")->trigger();
    QVERIFY(answerer->allAnswered());
    QVERIFY(opened.isEmpty());
}

void ExportCommandsTest::failedSaveIsReportedAndNothingOpens()
{
    const QString path = output.filePath("missing-folder/export.xlsx");
    answerer->expectBox("Внимание!", filterWarning);
    answerer->expectFileDialog(path);
    answerer->expectBox("Ошибка", path);
    action("actionExport")->trigger();
    QVERIFY(answerer->allAnswered());
    QVERIFY(opened.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
}

void ExportCommandsTest::exportLeavesWhatIsNoWorkbook_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("told");
    QTest::newRow("register onto a named pipe") << "fifo" << "actionExport" << "не обычный файл (именованный канал)";
    QTest::newRow("registry onto a link to a device")
        << "device link" << "actionFrdo" << "а это не обычный файл (символьное устройство)";
    QTest::newRow("register onto a read-only workbook") << "read-only" << "actionExport" << "защищённый от записи";
    QTest::newRow("registry onto a read-only workbook") << "read-only" << "actionFrdo" << "защищённый от записи";
}

// The clerk confirms the file dialog's "replace it?": the export is refused, naming what lies there,
// which stays as it was.
void ExportCommandsTest::exportLeavesWhatIsNoWorkbook()
{
    QFETCH(QString, kind);
    QFETCH(QString, command);
    QFETCH(QString, told);
    const QString folder = output.filePath(QTest::currentDataTag());
    const QString path = folder + "/export.xlsx";
    ZV_MAKE_TARGET_OR_SKIP(kind, path);
    const QString before = TargetKinds::state(path);
    const QStringList entries = TargetKinds::entries(folder);
    answerer->expectBox("Внимание!", filterWarning);
    answerer->expectFileDialog(path);
    answerer->expectBox("Экспорт в Excel", "export.xlsx", QDialogButtonBox::Yes);
    answerer->expectBox("Ошибка", "Экспорт в Excel не выполнен.");

    action(qPrintable(command))->trigger();

    QVERIFY(answerer->allAnswered());
    const QString message = answerer->seenTexts().value(3);
    QVERIFY2(message.contains("«" + path + "»") && message.contains(told), qPrintable(message));
    QCOMPARE(TargetKinds::state(path), before);
    QCOMPARE(TargetKinds::entries(folder), entries);
    QVERIFY(opened.isEmpty());
}

// A link to a workbook stays a link; the workbook it leads to is replaced and keeps its mode.
void ExportCommandsTest::exportThroughALinkWritesTheLinkedWorkbook()
{
    QString why;
    if (!XlsxReadBack::available(&why))
        QSKIP(qPrintable(why));
    const QString path = output.filePath("linked/register.xlsx");
    QString skipReason;
    QVERIFY(TargetKinds::make("file link", path, &skipReason));
    answerer->expectBox("Внимание!", filterWarning);
    answerer->expectFileDialog(path);
    answerer->expectBox("Экспорт в Excel", "register.xlsx", QDialogButtonBox::Yes);

    action("actionExport")->trigger();

    QVERIFY(answerer->allAnswered());
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    const QFileInfo link(path);
    QVERIFY(link.isSymLink());
    QCOMPARE(link.symLinkTarget(), path + ".linked");
    QCOMPARE(TargetKinds::mode(path + ".linked"), 0640);
    QVERIFY(readBack(path).rows.size() > 1);
}

void ExportCommandsTest::addRecords(int count)
{
    const QString error = SqlHelpers::run(
        QString("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO SpoDocuments (spoId, isTemplate, fio1, fio2, fio3, regNumber, serial, number, issueDate, "
                "professionName) SELECT %2 + i, 0, 'Фамилия' || i, 'Имя', 'Отчество', 'Р-' || i, '112404', i, "
                "'2023-06-30', 'Информационные системы и программирование' FROM n")
            .arg(count - 1)
            .arg(firstAdded));
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    window->documentsTable()->updateData();
}

void ExportCommandsTest::removeAddedRecords()
{
    SqlHelpers::run(QString("DELETE FROM SpoDocuments WHERE spoId >= %1").arg(firstAdded));
}

// On a full disk the box says the export failed and why; the file it was to replace stays whole.
void ExportCommandsTest::fullDiskIsReportedAndTheOlderFileKept()
{
    TmpfsMount disk(output.filePath("disk"), 512);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString path = disk.path() + "/register.xlsx";
    QByteArray older(12000, Qt::Uninitialized);
    for (char &byte : older)
        byte = char(QRandomGenerator::global()->bounded(256));
    QVERIFY(TestFiles::writeFile(path, older));
    // Less than the workbook needs, so that a partial copy takes some of it.
    QVERIFY(disk.fill(4096));
    answerer->expectBox("Внимание!", filterWarning);
    answerer->expectFileDialog(path);
    answerer->expectBox("Экспорт в Excel", "register.xlsx", QDialogButtonBox::Yes);
    answerer->expectBox("Ошибка", "Экспорт в Excel не выполнен.");

    action("actionExport")->trigger();

    QVERIFY(answerer->allAnswered());
    const QString told = answerer->seenTexts().value(3);
    // The space named is what the clerk has once the partial copy is gone.
    const QString full =
        QStringLiteral("на диске не хватает места (свободно %1)").arg(SafeFileCopy::sizeText(disk.bytesFree()));
    QVERIFY2(told.contains(full) && told.contains(path), qPrintable(told + " / " + full));
    QVERIFY(opened.isEmpty());
    QCOMPARE(TestFiles::readFile(path), older);
}

// The export keeps the window answering: a timer goes on ticking while the records are
// written and while the workbook is saved, and the progress dialog shows both.
void ExportCommandsTest::windowAnswersThroughoutALongExport()
{
    addRecords(longExportRecords);
    const QString path = output.filePath("long.xlsx");
    answerer->tolerate("ExportProgressDialog");
    answerer->expectBox("Внимание!", filterWarning);
    answerer->expectFileDialog(path);
    QMap<QString, int> ticksPerStage;
    QSet<QString> shown;
    bool waitedForTheDialog = false;
    bool dialogCameUp = false;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        auto *progress = window->findChild<ExportProgressDialog *>();
        if (!progress)
            return;
        // However fast the machine writes, the export is held at its first tick until the dialog
        // has come up by itself; the hold is no wait of the window's.
        if (!waitedForTheDialog) {
            waitedForTheDialog = true;
            dialogCameUp = QTest::qWaitFor([progress] { return progress->isVisible(); }, 10000);
        }
        const QString stage = progress->labelText() + (progress->maximum() == 0 ? " (без конца)" : "");
        ++ticksPerStage[stage];
        if (progress->isVisible())
            shown << stage;
    });
    tick.start(5);

    action("actionExport")->trigger();
    tick.stop();
    removeAddedRecords();

    QVERIFY(dialogCameUp);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    const QString stages = QStringList(ticksPerStage.keys()).join(", ");
    // Work done on the window's own thread would let a tick through only between its stages.
    QVERIFY2(ticksPerStage.value("Экспорт в Excel…") >= 3, qPrintable(stages));
    QVERIFY2(ticksPerStage.value("Сохранение файла… (без конца)") >= 3, qPrintable(stages));
    QVERIFY2(shown.contains("Сохранение файла… (без конца)"), qPrintable(QStringList(shown.values()).join(", ")));
}

void ExportCommandsTest::cancelStopsALongExport()
{
    addRecords(longExportRecords);
    const QString path = output.filePath("cancelled.xlsx");
    answerer->tolerate("ExportProgressDialog");
    answerer->expectBox("Внимание!", filterWarning);
    answerer->expectFileDialog(path);
    QString labelAfterCancel;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *progress = window->findChild<ExportProgressDialog *>();
        if (!progress || !labelAfterCancel.isEmpty())
            return;
        // The export is held here until its dialog comes up by itself, however fast the machine writes.
        if (!QTest::qWaitFor([progress] { return progress->isVisible(); }, 10000))
            return;
        progress->findChild<QPushButton *>()->click();
        labelAfterCancel = progress->labelText();
    });
    poll.start(10);

    action("actionExport")->trigger();
    poll.stop();
    removeAddedRecords();

    QCOMPARE(labelAfterCancel, QStringLiteral("Экспорт прерывается…"));
    QVERIFY(opened.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
}

ZV_TEST_MAIN(ExportCommandsTest)
#include "tst_exportcommands.moc"
