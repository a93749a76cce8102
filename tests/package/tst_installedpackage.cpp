/*
 * Checks an installed copy of the program right after its first start, using that user's real
 * folders. The templates and dictionary must sit under the home data folder, spell checking must
 * start, and printing a diploma from a seeded database must yield exactly one PDF with the
 * expected text. The slots run in the order declared: the setup, then the file checks, then the
 * print.
 */
#include "core/spellchecker.h"
#include "database/database.h"
#include "engine.h"
#include "print/reportlist.h"
#include "printjobrecorder.h"
#include "printoutput.h"
#include "sqlhelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// Run by .ci/package-check as a new user right after the installed program's first start, in that
// user's own folders (no test folders): what the first start left in the data folder must be enough
// to check spelling and print a diploma.
class InstalledPackageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstStartLeftTemplatesAndDictionary();
    void diplomaPrints();
};

void InstalledPackageTest::initTestCase()
{
    // The fixture path comes from the environment. Without it the print test would have nothing to
    // print, so the whole run stops here.
    QVERIFY2(!qEnvironmentVariableIsEmpty("ZV_PRINT_FIXTURE"), "ZV_PRINT_FIXTURE names the records to print");
    // The report list has to be filled before entries() is read in the next slot.
    ReportList::init();
}

void InstalledPackageTest::firstStartLeftTemplatesAndDictionary()
{
    const QDir data(Database::dataPath());
    // Files under the home folder prove the first start wrote into the user's own folders and not
    // into some test location.
    QVERIFY2(data.path().startsWith(QDir::homePath()), qPrintable(data.path()));
    // Every report type must have its template file inside the data folder, not just the diploma.
    for (const ReportInfo &blank : ReportList::entries()) {
        const QString path = Engine::reportFilePath(blank.type);
        QVERIFY2(QFileInfo(path).isFile() && path.startsWith(data.path()), qPrintable(path));
    }
    for (const char *file : {"dict/ru_RU.aff", "dict/ru_RU.dic"})
        QVERIFY2(data.exists(QLatin1String(file)), file);
    QVERIFY(SpellChecker::init());
}

void InstalledPackageTest::diplomaPrints()
{
    // The database is opened before the fixture SQL is run into it; a failure in the SQL comes
    // back as errorText in the failure message.
    QVERIFY(Database::init());
    QString errorText;
    QVERIFY2(SqlHelpers::runSqlFile(qEnvironmentVariable("ZV_PRINT_FIXTURE"), &errorText), qPrintable(errorText));
    PrintJobRecorder recorder;
    {
        Engine engine;
        recorder.attach(engine);
        engine.onDocumentPrint(ReportList::Diploma, 1, false, false);
    }
    QVERIFY(recorder.errors().isEmpty());
    const QStringList pdfs = recorder.printedFiles();
    QCOMPARE(pdfs.size(), 1);
    // simplified() folds the layout spacing and line breaks, so expected phrases match even when
    // split across lines.
    const QString text = PrintOutput::pdfText(pdfs.first()).simplified();
    for (const char *expected : {"Иванов", "Пётр Сергеевич", "Информационные системы и программирование",
                                 "Техник-программист", "30 июня 2023"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + " not in " + text));
    QVERIFY(recorder.answerer().unexpected().isEmpty());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The names are set before qExec so every slot runs with them in place.
    QCoreApplication::setOrganizationName(QStringLiteral("VuDadavaza"));
    QCoreApplication::setApplicationName(QStringLiteral("Zvedoc"));
    InstalledPackageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_installedpackage.moc"
