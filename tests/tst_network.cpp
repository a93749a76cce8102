/*
 * Runs FileDownloader against a LocalHttpServer in this same process, and once against an
 * EndlessServer. The tests check which replies become a file in the cache, which end in error(),
 * and that a failed or refused download leaves an earlier cached copy as it was. fetch() is the
 * common path: it creates a downloader that deletes itself, spies on done and error, and waits
 * until a signal has come and the object is gone, then returns an Outcome for each test to check.
 * init() clears the server's routes, sets a 1500 ms silence limit, resets the total-time limit and
 * empties the cache folder before every test. cleanupTestCase() puts both limits back to their
 * defaults. Other tests cover file names that try to escape the cache, non-web schemes, the memory
 * held during an endless body, server addresses taken from the data settings, and which links are
 * opened.
 */
#include "database/database.h"
#include "endlessserver.h"
#include "localhttpserver.h"
#include "modules/network/boundedtransfer.h"
#include "modules/network/filedownloader.h"
#include "modules/network/serveraddresses.h"
#include "modules/network/weblink.h"
#include "openedlinks.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {
// How long a download may take before the test gives up on it: a wait, not a limit of the program's.
constexpr int fetchPatienceMs = 60000;

// The process's resident memory, and its peak since resetPeakMemory(), in bytes.
qint64 memoryField(const char *field)
{
    // Reads the Linux per-process status file. Where it cannot be opened, the result is -1, and
    // the memory test's before > 0 check then fails instead of comparing garbage.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Only the first line that starts with the field counts. Example: "VmRSS:    123456 kB" loses
    // its field name and becomes "123456 kB" after trimming; its first space-separated word 123456
    // is multiplied by 1024, giving 126418944 bytes.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// The test's own server settings, which keep every other test off the maker's servers.
QHash<QString, QVariant> savedServers(QSettings *data)
{
    // A key that is absent gives an invalid QVariant here. restoreServers() uses that to leave the
    // key unset instead of writing an empty value.
    QHash<QString, QVariant> values;
    for (const char *key : {ServerAddresses::updateServerKey, ServerAddresses::bannerServerKey,
                            ServerAddresses::forumPageKey})
        values.insert(QLatin1String(key), data->value(QLatin1String(key)));
    return values;
}

void restoreServers(QSettings *data, const QHash<QString, QVariant> &values)
{
    // The same group the test removes before setting its own values. Clearing it first means a key
    // that had no value before the test does not keep the test's value.
    data->remove("Servers");
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        if (value.value().isValid())
            data->setValue(value.key(), value.value());
    // Writes the restored values to disk at once, so later readers of the settings file see them.
    data->sync();
}

#ifdef ZV_SANITIZED_BUILD
// The sanitizer keeps freed blocks resident for a while, in its quarantine.
constexpr qint64 heldFactor = 8;
#else
// The memory test allows peak growth of this many times the download limit. With the 4 MiB limit,
// that is 16 MiB here and 32 MiB in a sanitized build.
constexpr qint64 heldFactor = 4;
#endif

// Writing "5" to clear_refs resets the process's VmHWM peak to its current resident size. The
// result is true only when the open, the one-byte write and the flush all succeed.
bool resetPeakMemory()
{
    QFile refs("/proc/self/clear_refs");
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && refs.flush();
}

}

// The downloader behind the news banner: what a server sends, good or hostile, and where it lands.
class TestNetwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void transfers_data();
    void transfers();
    void hostileNamesStayInTheCache_data();
    void hostileNamesStayInTheCache();
    void onlyWebAddressesAreFetched_data();
    void onlyWebAddressesAreFetched();
    void refusedContentKeepsTheGoodCopy();
    void silentServerIsGivenUpWithoutFreezing();
    void tricklingServerIsGivenUpAfterTheTotalTime();
    void endlessBodyIsAbortedHoldingAFewMegabytes();
    void serverAddressesComeFromTheDataSettings_data();
    void serverAddressesComeFromTheDataSettings();
    void onlyWebLinksAreOpened_data();
    void onlyWebLinksAreOpened();

private:
    // What fetch() saw once its wait ended. The tests compare its fields, not the downloader,
    // which no longer exists by then.
    struct Outcome
    {
        int doneCount = 0;
        int errorCount = 0;
        QString path;
        // True when the QPointer went null, which means the downloader deleted itself.
        bool deleted = false;
        // False when fetchPatienceMs ran out before a signal came and the downloader was gone.
        bool finished = false;
    };
    // The default of 1024 bytes is one byte less than setUpRoute's "oversized" body.
    Outcome fetch(const QString &url, qint64 maxBytes = 1024,
                  FileDownloader::Validator validator = FileDownloader::Validator());
    void setUpRoute(const QString &kind);
    QString cache() const;

    // One server for the whole test case: started in initTestCase, with its routes cleared before
    // each test.
    LocalHttpServer server;
};

void TestNetwork::initTestCase()
{
    QVERIFY(server.start());
}

void TestNetwork::init()
{
    server.clear();
    // A short silence limit keeps the "silent" and "endless" rows to about 1.5 s each. Tests that
    // need other limits set their own.
    BoundedTransfer::setTimeout(1500);
    BoundedTransfer::setTotalTime(BoundedTransfer::defaultTotalTimeMs);
    // With the cache folder removed, a row has no earlier copy unless it writes one itself.
    QDir(cache()).removeRecursively();
}

void TestNetwork::cleanupTestCase()
{
    // Puts back the defaults, so code that runs after this test case does not keep the shortened
    // limits.
    BoundedTransfer::setTimeout(BoundedTransfer::defaultTimeoutMs);
    BoundedTransfer::setTotalTime(BoundedTransfer::defaultTotalTimeMs);
    server.stop();
}

QString TestNetwork::cache() const
{
    return FileDownloader::cacheFolder();
}

TestNetwork::Outcome TestNetwork::fetch(const QString &url, qint64 maxBytes, FileDownloader::Validator validator)
{
    Outcome outcome;
    // A QPointer, because the downloader deletes itself. The wait below needs to see it become
    // null, which a plain pointer could not show.
    QPointer<FileDownloader> downloader = new FileDownloader;
    downloader->setUrl(url);
    downloader->setMaximumSize(maxBytes);
    if (validator)
        downloader->setValidator(validator);
    // The spies exist before download() is called, so a signal emitted during that call is still
    // counted.
    QSignalSpy done(downloader.data(), &FileDownloader::done);
    QSignalSpy error(downloader.data(), &FileDownloader::error);
    downloader->download();
    // Once the downloader is gone no later signal can come.
    const bool finished =
        QTest::qWaitFor([&] { return done.count() + error.count() > 0 && downloader.isNull(); }, fetchPatienceMs);
    outcome.finished = finished;
    outcome.doneCount = done.count();
    outcome.errorCount = error.count();
    // The first argument of the first done emission is taken as the local file's path. It is an
    // empty string when no done came.
    outcome.path = done.isEmpty() ? QString() : done.first().first().toString();
    outcome.deleted = downloader.isNull();
    return outcome;
}

// Every kind is served at /file.txt; "fresh" is what a sound download brings.
void TestNetwork::setUpRoute(const QString &kind)
{
    const QString path = QStringLiteral("/file.txt");
    if (kind == "good") {
        server.serve(path, "fresh");
    } else if (kind == "close-delimited") {
        server.serve(path, "fresh", LocalHttpServer::NoLength);
    } else if (kind == "redirected") {
        // An absolute redirect with the server's default status. The next kind uses a path-only
        // Location with status 302, so both forms are covered.
        server.redirect(path, server.base() + "/moved/file.txt");
        server.serve("/moved/file.txt", "fresh");
    } else if (kind == "relative redirect") {
        server.redirect(path, "/moved/file.txt", 302);
        server.serve("/moved/file.txt", "fresh");
    } else if (kind == "redirect loop") {
        // The redirect points back to the same URL, so following it never ends. The row expects
        // error() and no file.
        server.redirect(path, server.base() + path);
    } else if (kind == "redirect to a local file") {
        // A redirect to a local file must not be followed. The row expects error(), not the file's
        // contents.
        server.redirect(path, "file:///etc/hostname");
    } else if (kind == "missing") {
        // Nothing served: 404.
    } else if (kind == "server error") {
        LocalHttpServer::Reply reply;
        reply.status = 500;
        reply.body = "broken";
        server.serve(path, reply);
    } else if (kind == "cut short") {
        // A body of three bytes sent in the Truncated mode. The row expects error() and nothing in
        // the cache.
        server.serve(path, "fre", LocalHttpServer::Truncated);
    } else if (kind == "empty") {
        server.serve(path, QByteArray());
    } else if (kind == "oversized") {
        // 1025 bytes, one over fetch()'s default maxBytes of 1024.
        server.serve(path, QByteArray(1025, 'o'));
    } else if (kind == "endless") {
        server.serve(path, QByteArray(), LocalHttpServer::Endless);
    } else if (kind == "silent") {
        server.serve(path, QByteArray(), LocalHttpServer::Silent);
    } else {
        QFAIL(qPrintable("unknown kind " + kind));
    }
}

void TestNetwork::transfers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("earlierCopy");
    QTest::addColumn<QByteArray>("expected");  // empty: error() and no file

    // The flag is true when that kind should end with "fresh" in the cache.
    const QList<QPair<QString, bool>> kinds{
        {"good", true},        {"close-delimited", true}, {"redirected", true},   {"relative redirect", true},
        {"redirect loop", false}, {"redirect to a local file", false}, {"missing", false}, {"server error", false},
        {"cut short", false},  {"empty", false},           {"oversized", false},  {"endless", false},
        {"silent", false},
    };
    // Each kind gives two rows. "missing" expects an empty result, meaning error() and no file.
    // "missing, earlier copy" expects done() with "earlier" still in the file. "good, earlier
    // copy" expects "fresh" to replace it.
    for (const auto &kind : kinds) {
        const QByteArray expected = kind.second ? QByteArray("fresh") : QByteArray();
        QTest::newRow(qPrintable(kind.first)) << kind.first << false << expected;
        // A failed download reports the copy of an earlier run, untouched.
        QTest::newRow(qPrintable(kind.first + ", earlier copy"))
            << kind.first << true << (kind.second ? QByteArray("fresh") : QByteArray("earlier"));
    }
}

void TestNetwork::transfers()
{
    QFETCH(QString, kind);
    QFETCH(bool, earlierCopy);
    QFETCH(QByteArray, expected);
    setUpRoute(kind);
    const QString local = cache() + "/file.txt";
    if (earlierCopy)
        QVERIFY(TestFiles::writeFile(local, "earlier"));

    const Outcome outcome = fetch(server.base() + "/file.txt");
    QVERIFY(outcome.finished);
    // Exactly one signal, done or error, never both and never two of one.
    QCOMPARE(outcome.doneCount + outcome.errorCount, 1);
    QVERIFY(outcome.deleted);
    // An empty expectation means an error with no cached file. Otherwise done() must name
    // cache()/file.txt holding the expected bytes.
    if (expected.isEmpty()) {
        QCOMPARE(outcome.errorCount, 1);
        QVERIFY(!QFile::exists(local));
    } else {
        QCOMPARE(outcome.doneCount, 1);
        QCOMPARE(outcome.path, local);
        QCOMPARE(TestFiles::readFile(local), expected);
    }
    // No temporary file is left beside the cached one.
    QStringList expectedFiles;
    if (!expected.isEmpty())
        expectedFiles << "file.txt";
    // QDir::Hidden is included so that a hidden temporary file left beside the cached one would
    // show in the list.
    QCOMPARE(QDir(cache()).entryList(QDir::Files | QDir::Hidden), expectedFiles);
    if (kind == "endless")
        QTRY_VERIFY(server.clientAbortedEndless());
    if (kind == "redirected")
        QCOMPARE(server.requests(), (QStringList{"/file.txt", "/moved/file.txt"}));
}

// An empty storedAs marks a name that must be refused before any request is sent. The first two
// rows reuse the names of files in the settings folder, but must land in the cache.
void TestNetwork::hostileNamesStayInTheCache_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("storedAs");  // empty: refused before any request

    QTest::newRow("settings.ini") << "/f/settings.ini" << "settings.ini";
    QTest::newRow("debug.txt") << "/f/debug.txt" << "debug.txt";
    QTest::newRow("encoded slash") << "/f/a%2Fsettings.ini" << "";
    QTest::newRow("encoded climb") << "/f/..%2F..%2Fsettings.ini" << "";
    QTest::newRow("two dots") << "/f/.." << "";
    QTest::newRow("encoded two dots") << "/f/%2E%2E" << "";
    QTest::newRow("one dot") << "/f/." << "";
    QTest::newRow("no name") << "/f/" << "";
    QTest::newRow("backslash") << "/f/a%5Csettings.ini" << "";
    QTest::newRow("drive") << "/f/C%3Asettings.ini" << "";
    QTest::newRow("line feed") << "/f/a%0Ab" << "";
}

void TestNetwork::hostileNamesStayInTheCache()
{
    QFETCH(QString, path);
    QFETCH(QString, storedAs);
    server.serve(path, "from the server");
    const QString settingsFolder = Database::settingsPath();
    // A known log file, so that an overwrite from the download would show in the comparison below.
    QVERIFY(TestFiles::writeFile(settingsFolder + "/debug.txt", "the program's log"));
    // Syncing first makes settings.ini on disk current before its bytes are taken as the "before"
    // state.
    Database::userSettings()->sync();
    const QByteArray settingsBefore = TestFiles::readFile(settingsFolder + "/settings.ini");
    const QStringList filesBefore = QDir(settingsFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    const Outcome outcome = fetch(server.base() + path);

    QCOMPARE(TestFiles::readFile(settingsFolder + "/settings.ini"), settingsBefore);
    QCOMPARE(TestFiles::readFile(settingsFolder + "/debug.txt"), QByteArray("the program's log"));
    QCOMPARE(QDir(settingsFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name), filesBefore);
    // A name that climbs one level above the settings folder must not have written a settings.ini
    // there either.
    QCOMPARE(TestFiles::readFile(QDir(settingsFolder).filePath("../settings.ini")), QByteArray());
    if (storedAs.isEmpty()) {
        QCOMPARE(outcome.errorCount, 1);
        // No request at all: the name is judged from the URL before any connection is made.
        QVERIFY(server.requests().isEmpty());
        QVERIFY(QDir(cache()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    } else {
        QCOMPARE(outcome.doneCount, 1);
        QCOMPARE(outcome.path, cache() + "/" + storedAs);
        QCOMPARE(TestFiles::readFile(outcome.path), QByteArray("from the server"));
    }
}

void TestNetwork::onlyWebAddressesAreFetched_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("local file") << "file:///etc/hostname";
    QTest::newRow("resource") << "qrc:/common_tips.txt";
    QTest::newRow("data") << "data:text/plain,hello.txt";
    QTest::newRow("ftp") << "ftp://127.0.0.1/hostname";
    QTest::newRow("relative") << "images/banner.gif";
    QTest::newRow("program path") << "/usr/bin/env";
}

void TestNetwork::onlyWebAddressesAreFetched()
{
    QFETCH(QString, url);
    const Outcome outcome = fetch(url);
    QCOMPARE(outcome.errorCount, 1);
    QCOMPARE(outcome.doneCount, 0);
    // The cache folder may not exist at all, because init() removed it and nothing was fetched.
    QVERIFY(!QDir(cache()).exists() || QDir(cache()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestNetwork::refusedContentKeepsTheGoodCopy()
{
    const QString local = cache() + "/list.xml";
    // The validator accepts only bodies that begin with "<good", so the second body below is
    // refused.
    const auto accepts = [](const QByteArray &body) { return body.startsWith("<good"); };
    server.serve("/list.xml", "<good/>");
    QCOMPARE(fetch(server.base() + "/list.xml", 1024, accepts).doneCount, 1);
    QCOMPARE(TestFiles::readFile(local), QByteArray("<good/>"));

    server.serve("/list.xml", "<broken");
    const Outcome outcome = fetch(server.base() + "/list.xml", 1024, accepts);
    // A refused body still ends in done(). It names the earlier good copy, which keeps its bytes.
    QCOMPARE(outcome.doneCount, 1);
    QCOMPARE(outcome.path, local);
    QCOMPARE(TestFiles::readFile(local), QByteArray("<good/>"));
}

// The download waits for the server without holding up its caller: download() returns with the
// request still unanswered, and the server, which runs on the same thread, takes the request
// meanwhile. The silence limit then gives it up, never before the limit.
void TestNetwork::silentServerIsGivenUpWithoutFreezing()
{
    // 800 ms, shorter than init()'s 1500, so this test waits less.
    BoundedTransfer::setTimeout(800);
    server.serve("/file.txt", QByteArray(), LocalHttpServer::Silent);
    QPointer<FileDownloader> downloader = new FileDownloader;
    downloader->setUrl(server.base() + "/file.txt");
    QSignalSpy done(downloader.data(), &FileDownloader::done);
    QSignalSpy error(downloader.data(), &FileDownloader::error);
    QElapsedTimer clock;
    clock.start();
    downloader->download();
    // Nothing has been signalled when download() returns: the request is still in flight.
    QCOMPARE(error.count() + done.count(), 0);
    // The server records the request only while the event loop runs, which the QTRY macro does.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests(), QStringList("/file.txt"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(error.count() == 1 && downloader.isNull(), 30000);
    // Never before the limit: a coarse timer fires at most 5% early, however busy the machine.
    QVERIFY2(clock.elapsed() >= 800 * 95 / 100, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(done.count(), 0);
    // The connection must also close on the server's side after the downloader gives up.
    QTRY_COMPARE(server.openConnections(), 0);
}

// Each byte comes before the silence limit, so only a limit on the whole transfer ends it, never
// before that limit; the copy of an earlier run is then used. Without the limit the whole body
// would arrive, 40 seconds later, and replace the copy.
void TestNetwork::tricklingServerIsGivenUpAfterTheTotalTime()
{
    // Gaps between bytes stay under the 1500 ms silence limit, so only the 2500 ms total limit can
    // end the transfer.
    BoundedTransfer::setTimeout(1500);
    BoundedTransfer::setTotalTime(2500);
    const QByteArray body(200, 't');
    // Within the test's patience, so that a download without the limit ends with the whole body.
    QVERIFY(body.size() * LocalHttpServer::trickleIntervalMs < fetchPatienceMs);
    server.serve("/file.txt", body, LocalHttpServer::Trickle);
    const QString local = cache() + "/file.txt";
    QVERIFY(TestFiles::writeFile(local, "earlier"));
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = fetch(server.base() + "/file.txt");
    const qint64 elapsed = clock.elapsed();
    QVERIFY(outcome.finished);
    // Giving up with an earlier copy on disk ends in done(), naming that copy.
    QCOMPARE(outcome.doneCount, 1);
    QCOMPARE(outcome.path, local);
    QCOMPARE(TestFiles::readFile(local), QByteArray("earlier"));
    // Never before the limit: a coarse timer fires at most 5% early, however busy the machine.
    QVERIFY2(elapsed >= 2500 * 95 / 100, qPrintable(QString::number(elapsed)));
}

// The body is read as it comes and the transfer aborted once past the limit: what the process
// holds grows by a few megabytes, never by what a fast server manages to send meanwhile.
void TestNetwork::endlessBodyIsAbortedHoldingAFewMegabytes()
{
    // A 4 MiB download limit. The peak growth must stay under heldFactor times this value.
    const qint64 limit = 4 * 1024 * 1024;
    EndlessServer endless;
    QVERIFY(endless.start());
    // The baseline is taken before the peak is reset, so the growth below covers this fetch and
    // nothing before it.
    const qint64 before = memoryField("VmRSS:");
    QVERIFY(before > 0);
    QVERIFY(resetPeakMemory());
    const Outcome outcome = fetch(endless.base() + "/file.txt", limit);
    // Peak resident size since the reset, minus the resident size before the fetch.
    const qint64 growth = memoryField("VmHWM:") - before;
    QCOMPARE(outcome.errorCount, 1);
    // Retried until the endless server notices that the client dropped the connection.
    QTRY_VERIFY(endless.clientGone());
    qInfo("peak growth %lld bytes, %lld bytes sent", growth, endless.bytesSent());
    QVERIFY2(growth < heldFactor * limit, qPrintable(QString::number(growth)));
}

void TestNetwork::serverAddressesComeFromTheDataSettings_data()
{
    QTest::addColumn<QString>("update");  // the three settings; a null string: no key at all
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("forum");
    QTest::addColumn<QString>("versionFile");  // empty: the same as without the key
    QTest::addColumn<QString>("bannerList");
    QTest::addColumn<QString>("forumPage");

    QTest::newRow("servers set") << "http://127.0.0.1:4321" << "https://127.0.0.1:4322"
                                 << "http://127.0.0.1:4323/forum/index.php"
                                 << "http://127.0.0.1:4321/po/last_version.xml"
                                 << "https://127.0.0.1:4322/docs/banners/banner.xml"
                                 << "http://127.0.0.1:4323/forum/index.php";
    // The update and banner settings are cut to scheme, host and port, with the banner value
    // trimmed of its spaces, before the fixed file paths are added. The forum value is used as the
    // page itself, path and all.
    QTest::newRow("a path given with the server is replaced")
        << "http://127.0.0.1:4321/some/path/" << " http://127.0.0.1:4322/x/banner.xml " << "http://127.0.0.1:4323/"
        << "http://127.0.0.1:4321/po/last_version.xml" << "http://127.0.0.1:4322/docs/banners/banner.xml"
        << "http://127.0.0.1:4323/";
    // Blank or whitespace-only settings fall back to the built-in addresses, the same as having no
    // keys.
    QTest::newRow("blank settings") << "" << "   " << "\t" << "" << "" << "";
    QTest::newRow("no keys") << QString() << QString() << QString() << "" << "" << "";
}

void TestNetwork::serverAddressesComeFromTheDataSettings()
{
    QFETCH(QString, update);
    QFETCH(QString, banner);
    QFETCH(QString, forum);
    QFETCH(QString, versionFile);
    QFETCH(QString, bannerList);
    QFETCH(QString, forumPage);
    QSettings *data = Database::dataSettings();
    const QHash<QString, QVariant> kept = savedServers(data);
    // Removed so that builtIn holds the addresses with no setting at all.
    data->remove("Servers");
    const QList<QUrl> builtIn{ServerAddresses::versionFileUrl(), ServerAddresses::bannerListUrl(),
                              ServerAddresses::forumPageUrl()};
    const QList<QPair<const char *, QString>> settings{
        {ServerAddresses::updateServerKey, update}, {ServerAddresses::bannerServerKey, banner},
        {ServerAddresses::forumPageKey, forum}};
    // A null string sets no key. An empty or blank string sets the key to that text.
    for (const auto &setting : settings)
        if (!setting.second.isNull())
            data->setValue(setting.first, setting.second);

    const QList<QUrl> actual{ServerAddresses::versionFileUrl(), ServerAddresses::bannerListUrl(),
                             ServerAddresses::forumPageUrl()};
    const QStringList expected{versionFile, bannerList, forumPage};
    for (int i = 0; i < actual.size(); ++i)
        QCOMPARE(actual.at(i), expected.at(i).isEmpty() ? builtIn.at(i) : QUrl(expected.at(i)));
    // Puts back the server settings saved at the start, so other tests keep their local servers.
    restoreServers(data, kept);
    // Whatever the built-in addresses are, the downloader fetches them and the browser opens them.
    for (const QUrl &url : builtIn + QList<QUrl>{ServerAddresses::makerSiteUrl()})
        QVERIFY2(isWebLink(url), qPrintable(url.toString()));
    // The first two built-in addresses are files that get downloaded. A non-empty local path means
    // their names are accepted inside the cache folder.
    for (const QUrl &file : builtIn.mid(0, 2))
        QVERIFY2(!FileDownloader::localPath(cache(), file).isEmpty(), qPrintable(file.toString()));
}

void TestNetwork::onlyWebLinksAreOpened_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("http") << "http://127.0.0.1:9/page" << true;
    QTest::newRow("https") << "https://127.0.0.1:9/page" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://127.0.0.1:9/page" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("program path") << "/usr/bin/xterm" << false;
    QTest::newRow("windows program") << "C:\\Windows\\system32\\cmd.exe" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    // Without a host, even an http link is refused.
    QTest::newRow("no host") << "http:///page" << false;
    QTest::newRow("empty") << "" << false;
}

void TestNetwork::onlyWebLinksAreOpened()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    // Its links list is expected to hold one entry for an opened web link and none otherwise.
    OpenedLinks links;
    // Parsed in tolerant mode, as a typed link would be. The upper-case scheme row checks that the
    // scheme is compared without regard to case.
    QCOMPARE(openWebLink(QUrl(link, QUrl::TolerantMode), nullptr), opened);
    QCOMPARE(links.links.size(), opened ? 1 : 0);
}

ZV_TEST_MAIN(TestNetwork)
#include "tst_network.moc"
