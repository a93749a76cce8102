#include "database/database.h"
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
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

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
    void serverAddressesComeFromTheDataSettings();
    void onlyWebLinksAreOpened_data();
    void onlyWebLinksAreOpened();

private:
    struct Outcome
    {
        int doneCount = 0;
        int errorCount = 0;
        QString path;
        bool deleted = false;
        bool finished = false;
    };
    Outcome fetch(const QString &url, qint64 maxBytes = 1024,
                  FileDownloader::Validator validator = FileDownloader::Validator());
    void setUpRoute(const QString &kind);
    QString cache() const;

    LocalHttpServer server;
};

void TestNetwork::initTestCase()
{
    QVERIFY(server.start());
}

void TestNetwork::init()
{
    server.clear();
    BoundedTransfer::setTimeout(1500);
    QDir(cache()).removeRecursively();
}

void TestNetwork::cleanupTestCase()
{
    BoundedTransfer::setTimeout(BoundedTransfer::defaultTimeoutMs);
    server.stop();
}

QString TestNetwork::cache() const
{
    return FileDownloader::cacheFolder();
}

TestNetwork::Outcome TestNetwork::fetch(const QString &url, qint64 maxBytes, FileDownloader::Validator validator)
{
    Outcome outcome;
    QPointer<FileDownloader> downloader = new FileDownloader;
    downloader->setUrl(url);
    downloader->setMaximumSize(maxBytes);
    if (validator)
        downloader->setValidator(validator);
    QSignalSpy done(downloader.data(), &FileDownloader::done);
    QSignalSpy error(downloader.data(), &FileDownloader::error);
    downloader->download();
    const bool finished =
        QTest::qWaitFor([&] { return done.count() + error.count() > 0 && downloader.isNull(); }, 10000);
    QTest::qWait(50);
    outcome.finished = finished;
    outcome.doneCount = done.count();
    outcome.errorCount = error.count();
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
        server.redirect(path, server.base() + "/moved/file.txt");
        server.serve("/moved/file.txt", "fresh");
    } else if (kind == "relative redirect") {
        server.redirect(path, "/moved/file.txt", 302);
        server.serve("/moved/file.txt", "fresh");
    } else if (kind == "redirect loop") {
        server.redirect(path, server.base() + path);
    } else if (kind == "redirect to a local file") {
        server.redirect(path, "file:///etc/hostname");
    } else if (kind == "missing") {
        // Nothing served: 404.
    } else if (kind == "server error") {
        LocalHttpServer::Reply reply;
        reply.status = 500;
        reply.body = "broken";
        server.serve(path, reply);
    } else if (kind == "cut short") {
        server.serve(path, "fre", LocalHttpServer::Truncated);
    } else if (kind == "empty") {
        server.serve(path, QByteArray());
    } else if (kind == "oversized") {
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

    const QList<QPair<QString, bool>> kinds{
        {"good", true},        {"close-delimited", true}, {"redirected", true},   {"relative redirect", true},
        {"redirect loop", false}, {"redirect to a local file", false}, {"missing", false}, {"server error", false},
        {"cut short", false},  {"empty", false},           {"oversized", false},  {"endless", false},
        {"silent", false},
    };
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
    QCOMPARE(outcome.doneCount + outcome.errorCount, 1);
    QVERIFY(outcome.deleted);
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
    QCOMPARE(QDir(cache()).entryList(QDir::Files | QDir::Hidden), expectedFiles);
    if (kind == "endless")
        QTRY_VERIFY(server.clientAbortedEndless());
    if (kind == "redirected")
        QCOMPARE(server.requests(), (QStringList{"/file.txt", "/moved/file.txt"}));
}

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
    QVERIFY(TestFiles::writeFile(settingsFolder + "/debug.txt", "the program's log"));
    Database::userSettings()->sync();
    const QByteArray settingsBefore = TestFiles::readFile(settingsFolder + "/settings.ini");
    const QStringList filesBefore = QDir(settingsFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    const Outcome outcome = fetch(server.base() + path);

    QCOMPARE(TestFiles::readFile(settingsFolder + "/settings.ini"), settingsBefore);
    QCOMPARE(TestFiles::readFile(settingsFolder + "/debug.txt"), QByteArray("the program's log"));
    QCOMPARE(QDir(settingsFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name), filesBefore);
    QCOMPARE(TestFiles::readFile(QDir(settingsFolder).filePath("../settings.ini")), QByteArray());
    if (storedAs.isEmpty()) {
        QCOMPARE(outcome.errorCount, 1);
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
    QVERIFY(!QDir(cache()).exists() || QDir(cache()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestNetwork::refusedContentKeepsTheGoodCopy()
{
    const QString local = cache() + "/list.xml";
    const auto accepts = [](const QByteArray &body) { return body.startsWith("<good"); };
    server.serve("/list.xml", "<good/>");
    QCOMPARE(fetch(server.base() + "/list.xml", 1024, accepts).doneCount, 1);
    QCOMPARE(TestFiles::readFile(local), QByteArray("<good/>"));

    server.serve("/list.xml", "<broken");
    const Outcome outcome = fetch(server.base() + "/list.xml", 1024, accepts);
    QCOMPARE(outcome.doneCount, 1);
    QCOMPARE(outcome.path, local);
    QCOMPARE(TestFiles::readFile(local), QByteArray("<good/>"));
}

void TestNetwork::silentServerIsGivenUpWithoutFreezing()
{
    BoundedTransfer::setTimeout(800);
    server.serve("/file.txt", QByteArray(), LocalHttpServer::Silent);
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = fetch(server.base() + "/file.txt");
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(outcome.errorCount, 1);
    QVERIFY2(elapsed >= 700 && elapsed < 5000, qPrintable(QString::number(elapsed)));
    // The event loop ran all along.
    QVERIFY2(ticks >= int(elapsed / 20) / 3, qPrintable(QString::number(ticks)));
    QCOMPARE(server.requests(), QStringList("/file.txt"));
}

void TestNetwork::serverAddressesComeFromTheDataSettings()
{
    QSettings *data = Database::dataSettings();
    const QVariant update = data->value(ServerAddresses::updateServerKey);
    const QVariant banner = data->value(ServerAddresses::bannerServerKey);
    const QVariant forum = data->value(ServerAddresses::forumPageKey);

    data->setValue(ServerAddresses::updateServerKey, "http://127.0.0.1:4321/some/path/");
    data->setValue(ServerAddresses::bannerServerKey, "http://127.0.0.1:4322");
    data->setValue(ServerAddresses::forumPageKey, "http://127.0.0.1:4323/forum/index.php");
    QCOMPARE(ServerAddresses::versionFileUrl(), QUrl("http://127.0.0.1:4321/po/last_version.xml"));
    QCOMPARE(ServerAddresses::bannerListUrl(), QUrl("http://127.0.0.1:4322/docs/banners/banner.xml"));
    QCOMPARE(ServerAddresses::forumPageUrl(), QUrl("http://127.0.0.1:4323/forum/index.php"));

    // Without the keys: the maker's servers, by the schemes their files are served with.
    data->remove("Servers");
    QCOMPARE(ServerAddresses::versionFileUrl().scheme(), QString("http"));
    QCOMPARE(ServerAddresses::versionFileUrl().path(), QString("/po/last_version.xml"));
    QCOMPARE(ServerAddresses::bannerListUrl().scheme(), QString("https"));
    QCOMPARE(ServerAddresses::bannerListUrl().path(), QString("/docs/banners/banner.xml"));
    for (const QUrl &url : {ServerAddresses::versionFileUrl(), ServerAddresses::bannerListUrl(),
                            ServerAddresses::forumPageUrl(), ServerAddresses::makerSiteUrl()}) {
        QVERIFY2(isWebLink(url), qPrintable(url.toString()));
        QVERIFY2(url.host().endsWith("vudadavaza.ru"), qPrintable(url.toString()));
    }

    data->setValue(ServerAddresses::updateServerKey, update);
    data->setValue(ServerAddresses::bannerServerKey, banner);
    data->setValue(ServerAddresses::forumPageKey, forum);
    data->sync();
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
    QTest::newRow("no host") << "http:///page" << false;
    QTest::newRow("empty") << "" << false;
}

void TestNetwork::onlyWebLinksAreOpened()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    OpenedLinks links;
    QCOMPARE(openWebLink(QUrl(link, QUrl::TolerantMode), nullptr), opened);
    QCOMPARE(links.links.size(), opened ? 1 : 0);
}

ZV_TEST_MAIN(TestNetwork)
#include "tst_network.moc"
