// The default templates and the dictionary installed with the program reach a data folder that lacks
// them, never replacing what is there; the restore replaces a template only by a whole default.
#include "core/systemdictionary.h"
#include "database/database.h"
#include "engine.h"
#include "filesizelimit.h"
#include "print/defaulttemplates.h"
#include "print/reportlist.h"
#include "printfixture.h"
#include "printjobrecorder.h"
#include "printoutput.h"
#include "targetkinds.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace {

const QString shippedTemplates = QStringLiteral(ZV_SOURCE_DIR "/default_reports");
// Written into data folders as the user's own template; finding exactly these bytes after a copy
// or restore shows that file was left as it was.
const QByteArray mine = "{\"the user's own\": true}";

// Builds the expected file names as templateId plus ".zvrpt", in ReportList order; tests compare
// unsorted returned lists against it, so the copy and restore functions are expected to name files
// in that same order. initTestCase runs ReportList::init() before any test calls this.
QStringList templateFiles()
{
    QStringList names;
    for (const ReportInfo &info : ReportList::entries())
        names << info.templateId + ".zvrpt";
    return names;
}

// An empty first file makes the result false, so a missing copy never counts as matching an
// equally missing or empty source.
bool sameFile(const QString &a, const QString &b)
{
    const QByteArray left = TestFiles::readFile(a);
    return !left.isEmpty() && left == TestFiles::readFile(b);
}

// A folder holding the shipped templates except those named.
QString defaultsWithout(const QString &folder, const QStringList &left)
{
    // The folder is made first, so even with every template excluded an existing but empty folder
    // is returned; failed copies are not checked.
    QDir().mkpath(folder);
    for (const QString &name : templateFiles())
        if (!left.contains(name))
            QFile::copy(shippedTemplates + "/" + name, folder + "/" + name);
    return folder;
}

// A data folder whose templates are all the user's own.
QString dataFolderWithOwnTemplates(const QString &folder)
{
    // Every template name gets the same bytes, so the reports folder holds exactly the names of
    // templateFiles() and nothing else.
    for (const QString &name : templateFiles())
        TestFiles::writeFile(folder + "/reports/" + name, mine);
    return folder;
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so a hidden partial or temporary file left behind still shows
    // up; entries are sorted by name, so expected lists must be sorted before comparing.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}

class DefaultTemplatesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void installedFolder_data();
    void installedFolder();
    void missingTemplatesAreCopiedAndPresentOnesKept();
    void templatesWithoutADefaultAreNamed();
    void copyOnAFullDiskLeavesNoPartialFile();
    void dictionary_data();
    void dictionary();
    void restoreWithOneDefaultMissing();
    void restoreOnAFullDiskKeepsEveryTemplate();
    void restoreLeavesWhatIsNoTemplate_data();
    void restoreLeavesWhatIsNoTemplate();
    void restoreThroughALinkWritesTheLinkedTemplate();
    void freshStartPrints_data();
    void freshStartPrints();

private:
    // Each test passes its own name, so tests never share a folder under the environment root; the
    // folder exists on return.
    QString folder(const QString &name) const;
};

void DefaultTemplatesTest::initTestCase()
{
    ReportList::init();
}

QString DefaultTemplatesTest::folder(const QString &name) const
{
    const QString path = TestEnvironment::instance()->root() + "/" + name;
    QDir().mkpath(path);
    return path;
}

void DefaultTemplatesTest::installedFolder_data()
{
    // beside selects what lies next to the program (a partial template set, an empty folder, or
    // nothing), share whether the prefix's share folder holds templates, and expected which of the
    // two paths must be chosen.
    QTest::addColumn<QString>("beside");
    QTest::addColumn<bool>("share");
    QTest::addColumn<QString>("expected");

    QTest::newRow("build tree") << "templates" << false << "beside";
    QTest::newRow("installed") << "" << true << "share";
    QTest::newRow("both") << "templates" << true << "beside";
    QTest::newRow("empty folder beside") << "empty" << true << "share";
    // With no folder anywhere the path beside the program is still the answer.
    QTest::newRow("neither") << "" << false << "beside";
}

void DefaultTemplatesTest::installedFolder()
{
    QFETCH(QString, beside);
    QFETCH(bool, share);
    QFETCH(QString, expected);
    // The data tag goes into the prefix, so each row gets a fresh layout.
    const QString prefix = folder(QString("layout-%1").arg(QTest::currentDataTag()));
    const QString program = prefix + "/bin";
    const QString besideFolder = program + "/default_reports";
    const QString shareFolder = prefix + "/share/zvedoc/default_reports";
    QVERIFY(QDir().mkpath(program));
    if (beside == "templates")
        defaultsWithout(besideFolder, templateFiles().mid(1));
    else if (beside == "empty")
        QVERIFY(QDir().mkpath(besideFolder));
    if (share)
        defaultsWithout(shareFolder, templateFiles().mid(2));
    QCOMPARE(installedDefaultReportsFolder(program), expected == "beside" ? besideFolder : shareFolder);
}

void DefaultTemplatesTest::missingTemplatesAreCopiedAndPresentOnesKept()
{
    const QString data = folder("copy-data");
    // id121 exists before the copy as the user's own file, so it must come through unchanged.
    const QString own = data + "/reports/id121.zvrpt";
    QVERIFY(TestFiles::writeFile(own, mine));
    // An empty list means every template had a default to copy from.
    QCOMPARE(copyMissingDefaultTemplates(shippedTemplates, data), QStringList());
    QCOMPARE(TestFiles::readFile(own), mine);
    for (const QString &name : templateFiles())
        if (name != "id121.zvrpt")
            QVERIFY2(sameFile(data + "/reports/" + name, shippedTemplates + "/" + name), qPrintable(name));
    // The sorted comparison proves nothing besides the templates, such as a temporary file, is
    // left in reports.
    QStringList everyTemplate = templateFiles();
    everyTemplate.sort();
    QCOMPARE(filesIn(data + "/reports"), everyTemplate);

    // A second start copies nothing and changes nothing.
    QCOMPARE(copyMissingDefaultTemplates(shippedTemplates, data), QStringList());
    QCOMPARE(TestFiles::readFile(own), mine);
}

void DefaultTemplatesTest::templatesWithoutADefaultAreNamed()
{
    // The defaults folder lacks only id121double, so exactly that name is reported and no file
    // appears for it in the data folder.
    const QString source = defaultsWithout(folder("partial-defaults"), {"id121double.zvrpt"});
    const QString data = folder("partial-data");
    QCOMPARE(copyMissingDefaultTemplates(source, data), QStringList{"id121double.zvrpt"});
    QVERIFY(!QFile::exists(data + "/reports/id121double.zvrpt"));
    QVERIFY(sameFile(data + "/reports/id120.zvrpt", source + "/id120.zvrpt"));
    // With an empty defaults folder every template is reported, in ReportList order.
    QCOMPARE(copyMissingDefaultTemplates(folder("no-defaults"), folder("no-defaults-data")), templateFiles());
}

void DefaultTemplatesTest::copyOnAFullDiskLeavesNoPartialFile()
{
    const QString data = folder("full-data");
    QStringList missing;
    {
        // The limit object exists only inside this block, so the checks after it run without it.
        FileSizeLimit limit(4096);
        missing = copyMissingDefaultTemplates(shippedTemplates, data);
    }
    // Every template is reported missing and reports is left empty, so a failed copy must not
    // leave a truncated file that a later start would keep as present.
    QCOMPARE(missing, templateFiles());
    QCOMPARE(filesIn(data + "/reports"), QStringList());
}

void DefaultTemplatesTest::dictionary_data()
{
    QTest::addColumn<QStringList>("inData");
    QTest::addColumn<QStringList>("inSystem");
    QTest::addColumn<bool>("copied");

    // Rows cover both, one or none of the dictionary pair in the data and system folders; copied
    // is true only when the data folder has neither file and the system folder has both.
    const QStringList pair{"ru_RU.aff", "ru_RU.dic"};
    QTest::newRow("data folder has none") << QStringList() << pair << true;
    QTest::newRow("data folder has its own") << pair << pair << false;
    QTest::newRow("data folder has only the affix file") << QStringList{"ru_RU.aff"} << pair << false;
    QTest::newRow("data folder has only the word list") << QStringList{"ru_RU.dic"} << pair << false;
    QTest::newRow("system has none") << QStringList() << QStringList() << false;
    QTest::newRow("system has half a dictionary") << QStringList() << QStringList{"ru_RU.dic"} << false;
}

void DefaultTemplatesTest::dictionary()
{
    QFETCH(QStringList, inData);
    QFETCH(QStringList, inSystem);
    QFETCH(bool, copied);
    // Spaces in the tag become dashes in the folder names, giving each row its own system and data
    // folders.
    const QString tag = QString(QTest::currentDataTag()).replace(' ', '-');
    const QString system = folder("system-dict-" + tag);
    const QString data = folder("dict-data-" + tag);
    for (const QString &file : inSystem)
        QVERIFY(TestFiles::writeFile(system + "/" + file, "system " + file.toLatin1()));
    for (const QString &file : inData)
        QVERIFY(TestFiles::writeFile(data + "/dict/" + file, "own " + file.toLatin1()));

    QCOMPARE(copySystemDictionaryWhenMissing(system, data), copied);
    for (const QString &file : {QString("ru_RU.aff"), QString("ru_RU.dic")}) {
        // Own content wins if the data folder had the file, system content is expected only after
        // a copy, and otherwise nothing is expected to be read.
        const QByteArray expected = inData.contains(file) ? "own " + file.toLatin1()
                                    : copied              ? "system " + file.toLatin1()
                                                          : QByteArray();
        QCOMPARE(TestFiles::readFile(data + "/dict/" + file), expected);
    }
}

void DefaultTemplatesTest::restoreWithOneDefaultMissing()
{
    // The defaults lack id124 while the data folder holds the user's own copy of every template.
    const QString source = defaultsWithout(folder("restore-defaults"), {"id124.zvrpt"});
    const QString data = dataFolderWithOwnTemplates(folder("restore-data"));
    // Only id124 is reported as not restored; the other three are replaced by their defaults.
    QCOMPARE(restoreDefaultTemplates(source, data), QStringList{"id124.zvrpt"});
    // Without a whole default the user's file keeps its bytes.
    QCOMPARE(TestFiles::readFile(data + "/reports/id124.zvrpt"), mine);
    for (const QString &name : QStringList{"id120.zvrpt", "id121.zvrpt", "id121double.zvrpt"})
        QVERIFY2(sameFile(data + "/reports/" + name, source + "/" + name), qPrintable(name));
    // The count stays the same, so no extra file was left beside the templates.
    QCOMPARE(filesIn(data + "/reports").size(), templateFiles().size());
}

void DefaultTemplatesTest::restoreOnAFullDiskKeepsEveryTemplate()
{
    const QString data = dataFolderWithOwnTemplates(folder("restore-full-data"));
    QStringList notRestored;
    {
        FileSizeLimit limit(4096);
        // Under the size limit each replacement fails.
        notRestored = restoreDefaultTemplates(shippedTemplates, data);
    }
    // Every template is reported and every one still holds the user's bytes, so a failed
    // replacement must not truncate the file it was replacing.
    QCOMPARE(notRestored, templateFiles());
    for (const QString &name : templateFiles())
        QCOMPARE(TestFiles::readFile(data + "/reports/" + name), mine);
    QCOMPARE(filesIn(data + "/reports").size(), templateFiles().size());
}

void DefaultTemplatesTest::restoreLeavesWhatIsNoTemplate_data()
{
    // kind is the thing to be put where a template belongs; told is the wording the refusal
    // message must contain for it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("folder") << "folder" << "не обычный файл (папка)";
    QTest::newRow("named pipe") << "fifo" << "не обычный файл (именованный канал)";
    QTest::newRow("link to a device") << "device link" << "а это не обычный файл (символьное устройство)";
    QTest::newRow("read-only template") << "read-only" << "защищённый от записи";
}

// What lies in one template's place stays, with what it holds, and is named; the others are restored,
// a missing one as a file of the user's alone.
void DefaultTemplatesTest::restoreLeavesWhatIsNoTemplate()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    // The folder name holds the data tag with its spaces, so paths with spaces are exercised too.
    const QString data = dataFolderWithOwnTemplates(folder(QStringLiteral("restore over %1").arg(QTest::currentDataTag())));
    const QString reports = data + "/reports";
    const QString occupied = reports + "/id121.zvrpt";
    // id121 is removed to make room for the odd target and id120 is removed outright, so restore
    // must create it anew.
    QVERIFY(QFile::remove(occupied) && QFile::remove(reports + "/id120.zvrpt"));
    ZV_MAKE_TARGET_OR_SKIP(kind, occupied);
    if (kind == "folder")
        QVERIFY(TestFiles::writeFile(occupied + "/inside.txt", mine));
    // State and listing are recorded before restore so that any change to the target or the folder
    // shows up.
    const QString before = TargetKinds::state(occupied);
    const QStringList entriesBefore = TargetKinds::entries(reports);

    QStringList refused;
    // Only the occupied name is reported; the refusal text goes into refused.
    QCOMPARE(restoreDefaultTemplates(shippedTemplates, data, &refused), QStringList{"id121.zvrpt"});

    QCOMPARE(refused.size(), 1);
    // The message must quote the path in «» and contain the wording for that kind.
    QVERIFY2(refused.first().contains("«" + occupied + "»") && refused.first().contains(told),
             qPrintable(refused.first()));
    QCOMPARE(TargetKinds::state(occupied), before);
    if (kind == "folder")
        QCOMPARE(TestFiles::readFile(occupied + "/inside.txt"), mine);
    // The folder afterwards must equal its earlier listing plus the recreated id120, sorted like
    // the listing.
    QStringList entriesAfter = entriesBefore;
    entriesAfter << "id120.zvrpt";
    entriesAfter.sort();
    QCOMPARE(TargetKinds::entries(reports), entriesAfter);
    for (const QString &name : QStringList{"id120.zvrpt", "id121double.zvrpt", "id124.zvrpt"})
        QVERIFY2(sameFile(reports + "/" + name, shippedTemplates + "/" + name), qPrintable(name));
    // A template restored where none existed gets mode 0600.
    QCOMPARE(TargetKinds::mode(reports + "/id120.zvrpt"), 0600);
}

// A template kept elsewhere and linked into reports: the default goes into that file, which keeps its
// mode, and the link stays a link; nothing else is left beside them.
void DefaultTemplatesTest::restoreThroughALinkWritesTheLinkedTemplate()
{
    const QString data = dataFolderWithOwnTemplates(folder("restore through a link"));
    const QString reports = data + "/reports";
    const QString link = reports + "/id121.zvrpt";
    QVERIFY(QFile::remove(link));
    ZV_MAKE_TARGET_OR_SKIP("file link", link);
    // The link's target is taken before restore so it can be checked that the link still points
    // there afterwards.
    const QString linked = QFileInfo(link).symLinkTarget();
    const QStringList entriesBefore = TargetKinds::entries(reports);

    // An empty list means the linked template was restored too.
    QCOMPARE(restoreDefaultTemplates(shippedTemplates, data), QStringList());

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), linked);
    QVERIFY(sameFile(linked, shippedTemplates + "/id121.zvrpt"));
    QCOMPARE(TargetKinds::mode(linked), 0640);
    // The unchanged listing shows no temporary file or replacement was left beside the link.
    QCOMPARE(TargetKinds::entries(reports), entriesBefore);
    for (const QString &name : templateFiles())
        QVERIFY2(sameFile(reports + "/" + name, shippedTemplates + "/" + name), qPrintable(name));
}

void DefaultTemplatesTest::freshStartPrints_data()
{
    // The two rows run the program from the build tree and from a copied prefix layout like the
    // installed row of installedFolder.
    QTest::addColumn<bool>("installed");
    QTest::newRow("program in the build tree") << false;
    QTest::newRow("program installed under a prefix") << true;
}

// The real program started on an empty data folder, then a diploma printed from what it left there.
void DefaultTemplatesTest::freshStartPrints()
{
    QFETCH(bool, installed);
    QString missingTool;
    // The test is skipped, naming the missing tool, when PDF output can't be checked.
    if (!PrintOutput::toolsAvailable(&missingTool))
        QSKIP(qPrintable(missingTool));
    const QString root = folder(installed ? "start-installed" : "start-build-tree");
    QString program = QStringLiteral(ZV_PROGRAM_PATH);
    if (installed) {
        QVERIFY(QDir().mkpath(root + "/prefix/bin"));
        // The binary is copied into prefix/bin and all defaults are put under
        // prefix/share/zvedoc/default_reports, since an empty exclusion list copies every
        // template.
        QVERIFY(QFile::copy(program, root + "/prefix/bin/Zvedoc"));
        program = root + "/prefix/bin/Zvedoc";
        defaultsWithout(root + "/prefix/share/zvedoc/default_reports", {});
    }
    const QString data = root + "/data";
    QProcess child;
    // The child gets an environment pointing at root and the still empty data folder.
    child.setProcessEnvironment(TestEnvironment::childEnvironment(root, data));
    TestEnvironment::keepServersLocal(data);
    child.start(program, QStringList());
    QVERIFY(child.waitForStarted(5000));
    const QString log = root + "/cfg/VuDadavaza/debug.txt";
    QElapsedTimer clock;
    clock.start();
    // The log is polled every 100 ms for up to 30 seconds; the test treats the spell checker's
    // start as the point by which templates and dictionary must be in place.
    while (!TestFiles::readFile(log).contains("SpellChecker::init()") && clock.elapsed() < 30000)
        QTest::qWait(100);
    // The child is killed rather than asked to quit, and waiting for it keeps its files from being
    // written while they are read.
    child.kill();
    child.waitForFinished(5000);
    const QByteArray lines = TestFiles::readFile(log);
    // On failure the whole log is printed.
    QVERIFY2(lines.contains("SpellChecker::init()"), lines.constData());

    for (const QString &name : templateFiles())
        QVERIFY2(sameFile(data + "/reports/" + name, shippedTemplates + "/" + name), qPrintable(name));
    // The dictionary is checked only where the system has one; then it must have been copied and
    // the log must report the spell checker started with true.
    if (QFile::exists(systemDictionaryFolder() + "/ru_RU.dic")) {
        QVERIFY(sameFile(data + "/dict/ru_RU.dic", systemDictionaryFolder() + "/ru_RU.dic"));
        QVERIFY(lines.contains("SpellChecker::init():  true"));
    }

    // The database is released and reopened on the child's data folder, so printing uses the
    // templates the program left there.
    Database::release();
    TestEnvironment::instance()->setDataPath(data);
    QVERIFY(Database::init());
    QString error;
    // The fixture fills the tables; its error text is printed on failure.
    QVERIFY2(SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/print_documents.sql"), &error), qPrintable(error));
    PrintJobRecorder recorder;
    Engine engine;
    recorder.attach(engine);
    // A diploma for the fixture's student must yield no errors and exactly one file whose PDF text
    // holds the name and the programme.
    engine.onDocumentPrint(ReportList::Diploma, PrintFixture::ivanov, false, false);
    QCOMPARE(recorder.errors().size(), 0);
    const QStringList files = recorder.printedFiles();
    QCOMPARE(files.size(), 1);
    const QString text = PrintOutput::pdfText(files.first()).simplified();
    QVERIFY2(text.contains("Иванов") && text.contains("Информационные системы и программирование"), qPrintable(text));
    // Releasing again keeps later tests off this data folder.
    Database::release();
}

ZV_TEST_MAIN(DefaultTemplatesTest)
#include "tst_defaulttemplates.moc"
