#include "core/producttypeinfo.h"
#include "database/database.h"
#include "localhttpserver.h"
#include "modules/ZvMainWindow/mainwindow.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/banner/banner.h"
#include "modules/banner/bannerlist.h"
#include "modules/network/boundedtransfer.h"
#include "modules/network/filedownloader.h"
#include "modules/network/serveraddresses.h"
#include "openedlinks.h"
#include "print/reportlist.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QSet>
#include <QSettings>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

struct Listed
{
    QString image;  // path on the test server
    QString link;
    QString showTime;
};

QByteArray pngOf(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void putLittleEndian16(QByteArray *bytes, int value)
{
    bytes->append(char(value & 0xff));
    bytes->append(char((value >> 8) & 0xff));
}

// A GIF whose header claims a picture of width x height over a few bytes of data: decoding it
// would take the claimed size in memory.
QByteArray gifClaiming(int width, int height)
{
    QByteArray gif("GIF89a");
    putLittleEndian16(&gif, width);
    putLittleEndian16(&gif, height);
    gif.append("\x80\x00\x00", 3);              // a global colour table of two entries
    gif.append("\x00\x00\x00\xff\xff\xff", 6);
    gif.append('\x2c');
    for (int value : {0, 0, width, height})
        putLittleEndian16(&gif, value);
    gif.append("\x00\x02\x02\x44\x01\x00\x3b", 7);
    return gif;
}

}

// The news strip: list and images from a local server, their layout and rotation, the cache
// that serves offline starts, and what a hostile server cannot do to it.
class TestBanner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void displaySize_data();
    void displaySize();
    void listReading_data();
    void listReading();

    void twoBannersSideBySide();
    void noVisibleBannersTakesNoRoom();
    void permanentBannerStaysWhileOthersRotate();
    void clickOpensTheLink();
    void builtInBannerWithoutNetwork();
    void builtInBannerWhenEveryImageFails();
    void cachedListAndImagesServeAnOfflineStart();
    void hostileImageNamesStayInTheCache();
    void hostileImagesLeaveTheGoodCopy_data();
    void hostileImagesLeaveTheGoodCopy();
    void hostileListsLeaveTheGoodCopy_data();
    void hostileListsLeaveTheGoodCopy();
    void stripStandsOverTheListAndFollowsItsSwitch();
    void windowDoesNotWaitForASilentServer();

private:
    QByteArray listOf(const QList<Listed> &banners, const QByteArray &extra = QByteArray()) const;
    void serveList(const QList<Listed> &banners, const QByteArray &extra = QByteArray());
    Banner *newBanner();
    // The labels shown once the strip settled (count reached, or nothing changes for a while).
    QList<QLabel *> settledLabels(Banner *banner, int expectedCount = -1);
    static QList<QLabel *> shownLabels(Banner *banner);
    void useServer(const QString &base);

    LocalHttpServer server;
    std::unique_ptr<QWidget> host;
    QByteArray wideImage;
};

void TestBanner::initTestCase()
{
    QVERIFY(server.start());
    wideImage = pngOf(QSize(300, 200), Qt::darkBlue);
    useServer(server.base());
    // Not a first start of this version: no notice when a window is shown.
    Database::userSettings()->setValue("Zvedoc/last_started_version", ProductTypeInfo::versionString());
}

void TestBanner::init()
{
    server.clear();
    BoundedTransfer::setTimeout(1500);
    QDir(FileDownloader::cacheFolder()).removeRecursively();
    useServer(server.base());
    host.reset(new QWidget);
    host->resize(1400, 400);
    host->show();
}

void TestBanner::cleanup()
{
    host.reset();
}

void TestBanner::cleanupTestCase()
{
    BoundedTransfer::setTimeout(BoundedTransfer::defaultTimeoutMs);
    Database::release();
}

void TestBanner::useServer(const QString &base)
{
    Database::dataSettings()->setValue(ServerAddresses::bannerServerKey, base);
    Database::dataSettings()->sync();
}

QByteArray TestBanner::listOf(const QList<Listed> &banners, const QByteArray &extra) const
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<banners>\n" + extra;
    for (const Listed &banner : banners) {
        xml += "  <banner><imgUrl>" + (server.base() + banner.image).toHtmlEscaped().toUtf8() + "</imgUrl><linkUrl>"
               + banner.link.toHtmlEscaped().toUtf8() + "</linkUrl>";
        if (!banner.showTime.isNull())
            xml += "<showTime>" + banner.showTime.toUtf8() + "</showTime>";
        xml += "</banner>\n";
    }
    return xml + "</banners>\n";
}

void TestBanner::serveList(const QList<Listed> &banners, const QByteArray &extra)
{
    server.serve("/docs/banners/banner.xml", listOf(banners, extra));
}

Banner *TestBanner::newBanner()
{
    auto *banner = new Banner(host.get());
    banner->setGeometry(0, 0, 1400, 0);
    banner->show();
    return banner;
}

QList<QLabel *> TestBanner::shownLabels(Banner *banner)
{
    QList<QLabel *> shown;
    for (QLabel *label : banner->findChildren<QLabel *>())
        if (label->isVisibleTo(banner))
            shown << label;
    std::sort(shown.begin(), shown.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
    return shown;
}

QList<QLabel *> TestBanner::settledLabels(Banner *banner, int expectedCount)
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer still;
    still.start();
    int last = -1;
    while (clock.elapsed() < 8000) {
        QTest::qWait(50);
        const int count = shownLabels(banner).size();
        if (expectedCount >= 0 && count == expectedCount && banner->height() > 0)
            break;
        if (count != last) {
            last = count;
            still.restart();
        } else if (expectedCount < 0 && count > 0 && still.elapsed() > 700) {
            break;
        }
    }
    return shownLabels(banner);
}

void TestBanner::displaySize_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("300x200 at 100") << QSize(300, 200) << 100 << QSize(150, 100);
    QTest::newRow("600x100 at 100") << QSize(600, 100) << 100 << QSize(600, 100);
    QTest::newRow("smaller stays") << QSize(80, 40) << 100 << QSize(80, 40);
    QTest::newRow("301x200 rounds down") << QSize(301, 200) << 100 << QSize(150, 100);
    QTest::newRow("higher limit") << QSize(300, 200) << 250 << QSize(300, 200);
}

void TestBanner::displaySize()
{
    QFETCH(QSize, image);
    QFETCH(int, maxHeight);
    QFETCH(QSize, shown);
    QCOMPARE(bannerDisplaySize(image, maxHeight), shown);
}

void TestBanner::listReading_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<int>("visible");

    const auto banner = [](const char *image, const char *link, const char *time = nullptr) {
        QByteArray xml = QByteArray("<banner><imgUrl>") + image + "</imgUrl><linkUrl>" + link + "</linkUrl>";
        if (time)
            xml += QByteArray("<showTime>") + time + "</showTime>";
        return xml + "<note>ignored</note></banner>";
    };
    const QByteArray good = banner("http://127.0.0.1:9/a.gif", "https://127.0.0.1:9/a");
    QTest::newRow("one banner") << QByteArray("<banners>" + good + "</banners>") << true
                                << QStringList{"https://127.0.0.1:9/a"} << 0 << -1;
    QTest::newRow("sizes") << QByteArray("<banners><maxHeight>60</maxHeight><visibleBannersCount>3</visibleBannersCount>"
                                         + good + "</banners>")
                           << true << QStringList{"https://127.0.0.1:9/a"} << 60 << 3;
    QTest::newRow("maxHeight 0 and negative ignored")
        << QByteArray("<banners><maxHeight>0</maxHeight><maxHeight>-5</maxHeight></banners>") << true << QStringList()
        << 0 << -1;
    QTest::newRow("maxHeight capped") << QByteArray("<banners><maxHeight>30000</maxHeight></banners>") << true
                                      << QStringList() << BannerList::maximumHeight << -1;
    QTest::newRow("count modulo 256") << QByteArray("<banners><visibleBannersCount>257</visibleBannersCount></banners>")
                                      << true << QStringList() << 0 << 1;
    QTest::newRow("count not a number") << QByteArray("<banners><visibleBannersCount>two</visibleBannersCount></banners>")
                                        << true << QStringList() << 0 << -1;
    QTest::newRow("dropped records")
        << QByteArray("<banners>" + banner("http://127.0.0.1:9/a.gif", "") + banner("", "https://127.0.0.1:9/b")
                      + banner("http://127.0.0.1:9/c.gif", "https://127.0.0.1:9/c", "soon")
                      + banner("http://127.0.0.1:9/d.gif", "file:///etc/passwd")
                      + banner("file:///etc/shadow", "https://127.0.0.1:9/e")
                      + banner("images/f.gif", "https://127.0.0.1:9/f")
                      + banner("http://127.0.0.1:9/g.gif", "javascript:alert(1)")
                      + banner("http://127.0.0.1:9/h.gif", "https://127.0.0.1:9/h", "99999")
                      + banner("http://127.0.0.1:9/i.gif", "https://127.0.0.1:9/i", "0") + "</banners>")
        << true << QStringList{"https://127.0.0.1:9/i"} << 0 << -1;
    QByteArray many = "<banners>";
    for (int i = 0; i < 500; ++i)
        many += banner("http://127.0.0.1:9/a.gif", "https://127.0.0.1:9/a");
    QStringList kept;
    for (int i = 0; i < BannerList::maximumBanners; ++i)
        kept << "https://127.0.0.1:9/a";
    QTest::newRow("at most twenty") << QByteArray(many + "</banners>") << true << kept << 0 << -1;
    QTest::newRow("foreign root") << QByteArray("<html>" + good + "</html>") << false << QStringList() << 0 << -1;
    QTest::newRow("broken") << QByteArray("<banners>" + good) << false << QStringList() << 0 << -1;
    QTest::newRow("empty") << QByteArray() << false << QStringList() << 0 << -1;
}

void TestBanner::listReading()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, ok);
    QFETCH(QStringList, links);
    QFETCH(int, maxHeight);
    QFETCH(int, visible);
    const BannerList list = parseBannerList(xml);
    QCOMPARE(list.ok, ok);
    QStringList read;
    for (const BannerEntry &entry : list.banners)
        read << entry.linkUrl;
    QCOMPARE(read, links);
    QCOMPARE(list.maxHeight, maxHeight);
    QCOMPARE(list.visibleBannersCount, visible);
}

void TestBanner::twoBannersSideBySide()
{
    server.serve("/img/a.png", wideImage);
    server.serve("/img/b.png", wideImage);
    serveList({{"/img/a.png", "https://127.0.0.1:9/a", "0"}, {"/img/b.png", "https://127.0.0.1:9/b", "0"}});
    Banner *banner = newBanner();
    const QList<QLabel *> labels = settledLabels(banner, 2);
    QCOMPARE(labels.size(), 2);
    QCOMPARE(banner->height(), 100);
    QCOMPARE(labels.at(0)->geometry(), QRect(0, 0, 150, 100));
    QCOMPARE(labels.at(1)->geometry(), QRect(155, 0, 150, 100));
    QCOMPARE(labels.at(0)->movie()->scaledSize(), QSize(150, 100));
    const QSet<QString> links{labels.at(0)->toolTip(), labels.at(1)->toolTip()};
    QCOMPARE(links, (QSet<QString>{"https://127.0.0.1:9/a", "https://127.0.0.1:9/b"}));
}

void TestBanner::noVisibleBannersTakesNoRoom()
{
    server.serve("/img/a.png", wideImage);
    serveList({{"/img/a.png", "https://127.0.0.1:9/a", "0"}}, "<visibleBannersCount>0</visibleBannersCount>");
    Banner *banner = newBanner();
    QTRY_VERIFY(!banner->findChildren<QLabel *>().isEmpty());
    QTest::qWait(200);
    QCOMPARE(banner->height(), 0);
    QCOMPARE(banner->minimumHeight(), 0);
    QCOMPARE(banner->maximumHeight(), 0);
}

void TestBanner::permanentBannerStaysWhileOthersRotate()
{
    for (const char *name : {"/img/p.png", "/img/r1.png", "/img/r2.png"})
        server.serve(name, pngOf(QSize(120, 60), Qt::darkGreen));
    serveList({{"/img/p.png", "https://127.0.0.1:9/p", "0"},
               {"/img/r1.png", "https://127.0.0.1:9/r1", "1"},
               {"/img/r2.png", "https://127.0.0.1:9/r2", "1"}},
              "<visibleBannersCount>2</visibleBannersCount>");
    Banner *banner = newBanner();
    // Rotating banners whose pictures came first may fill the strip before the permanent one
    // joins it; their turns end within two seconds and the permanent one stays.
    QTRY_VERIFY_WITH_TIMEOUT(shownLabels(banner).size() == 2
                                 && shownLabels(banner).first()->toolTip() == "https://127.0.0.1:9/p",
                             8000);
    QSet<QString> rotated;
    QElapsedTimer clock;
    clock.start();
    // A turn that ends may draw the same banner again: seeing both takes a few turns.
    while (clock.elapsed() < 15000 && rotated.size() < 2) {
        const QList<QLabel *> labels = shownLabels(banner);
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels.first()->toolTip(), QString("https://127.0.0.1:9/p"));
        QCOMPARE(labels.first()->pos(), QPoint(0, 0));
        QCOMPARE(labels.last()->pos(), QPoint(125, 0));
        rotated << labels.last()->toolTip();
        QTest::qWait(100);
    }
    QCOMPARE(rotated, (QSet<QString>{"https://127.0.0.1:9/r1", "https://127.0.0.1:9/r2"}));
}

void TestBanner::clickOpensTheLink()
{
    server.serve("/img/a.png", wideImage);
    serveList({{"/img/a.png", "https://127.0.0.1:9/news?id=7", "0"}});
    Banner *banner = newBanner();
    const QList<QLabel *> labels = settledLabels(banner, 1);
    QCOMPARE(labels.size(), 1);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(labels.first(), &enter);
    QCOMPARE(banner->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(labels.first(), &leave);
    QCOMPARE(banner->cursor().shape(), Qt::ArrowCursor);

    OpenedLinks links;
    QTest::mouseClick(labels.first(), Qt::LeftButton);
    QCOMPARE(links.links, QList<QUrl>{QUrl("https://127.0.0.1:9/news?id=7")});
}

void TestBanner::builtInBannerWithoutNetwork()
{
    useServer("http://127.0.0.1:9");
    Banner *banner = newBanner();
    const QList<QLabel *> labels = settledLabels(banner, 1);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(banner->height(), 100);
    QCOMPARE(labels.first()->geometry(), QRect(0, 0, 600, 100));
    QCOMPARE(labels.first()->toolTip(), ServerAddresses::makerSiteUrl().toString());
    QVERIFY(labels.first()->movie()->isValid());
    QCOMPARE(labels.first()->movie()->frameCount(), 3);
}

void TestBanner::builtInBannerWhenEveryImageFails()
{
    serveList({{"/img/missing1.png", "https://127.0.0.1:9/a", "0"}, {"/img/missing2.png", "https://127.0.0.1:9/b", "5"}});
    Banner *banner = newBanner();
    const QList<QLabel *> labels = settledLabels(banner);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->toolTip(), ServerAddresses::makerSiteUrl().toString());
}

void TestBanner::cachedListAndImagesServeAnOfflineStart()
{
    server.serve("/img/a.png", wideImage);
    server.serve("/img/b.png", pngOf(QSize(90, 50), Qt::red));
    serveList({{"/img/a.png", "https://127.0.0.1:9/a", "0"}, {"/img/b.png", "https://127.0.0.1:9/b", "0"}},
              "<maxHeight>50</maxHeight>");
    QCOMPARE(settledLabels(newBanner(), 2).size(), 2);

    // Offline: the list and the images of the last run.
    server.stop();
    Banner *offline = newBanner();
    const QList<QLabel *> labels = settledLabels(offline, 2);
    QCOMPARE(labels.size(), 2);
    QCOMPARE(offline->height(), 50);
    QSet<QString> links;
    for (QLabel *label : labels)
        links << label->toolTip();
    QCOMPARE(links, (QSet<QString>{"https://127.0.0.1:9/a", "https://127.0.0.1:9/b"}));
    QCOMPARE(QDir(Banner::imageFolder()).entryList(QDir::Files, QDir::Name), (QStringList{"a.png", "b.png"}));

    // Back online, a new list replaces the old one.
    QVERIFY(server.start());
    server.clear();
    useServer(server.base());
    server.serve("/img/c.png", wideImage);
    serveList({{"/img/c.png", "https://127.0.0.1:9/c", "0"}});
    const QList<QLabel *> fresh = settledLabels(newBanner(), 1);
    QCOMPARE(fresh.size(), 1);
    QCOMPARE(fresh.first()->toolTip(), QString("https://127.0.0.1:9/c"));
}

void TestBanner::hostileImageNamesStayInTheCache()
{
    const QString settingsFolder = Database::settingsPath();
    QVERIFY(TestFiles::writeFile(settingsFolder + "/debug.txt", "the program's log"));
    Database::userSettings()->sync();
    const QByteArray settingsBefore = TestFiles::readFile(settingsFolder + "/settings.ini");
    const QList<Listed> listed{{"/img/settings.ini", "https://127.0.0.1:9/1", "0"},
                               {"/img/debug.txt", "https://127.0.0.1:9/2", "0"},
                               {"/img/banner.xml", "https://127.0.0.1:9/3", "0"},
                               {"/img/a%2Fsettings.ini", "https://127.0.0.1:9/4", "0"},
                               {"/img/..%2F..%2Fsettings.ini", "https://127.0.0.1:9/5", "0"},
                               {"/img/%2E%2E", "https://127.0.0.1:9/6", "0"}};
    for (const Listed &entry : listed)
        server.serve(entry.image, pngOf(QSize(40, 20), Qt::black));
    serveList(listed, "<visibleBannersCount>9</visibleBannersCount>");
    const QByteArray list = listOf(listed, "<visibleBannersCount>9</visibleBannersCount>");

    const QList<QLabel *> labels = settledLabels(newBanner(), 3);
    QCOMPARE(labels.size(), 3);
    QCOMPARE(TestFiles::readFile(settingsFolder + "/settings.ini"), settingsBefore);
    QCOMPARE(TestFiles::readFile(settingsFolder + "/debug.txt"), QByteArray("the program's log"));
    QCOMPARE(TestFiles::readFile(FileDownloader::cacheFolder() + "/banner.xml"), list);
    QCOMPARE(QDir(Banner::imageFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"banner.xml", "debug.txt", "settings.ini"}));
    for (const char *refused : {"/img/a%2Fsettings.ini", "/img/..%2F..%2Fsettings.ini", "/img/%2E%2E"})
        QVERIFY2(!server.requests().contains(QLatin1String(refused)), refused);
}

void TestBanner::hostileImagesLeaveTheGoodCopy_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"not a picture", "a web page", "cut short", "empty", "missing", "oversized", "endless",
                             "claims 30000 x 30000", "claims 20000 x 20000", "wider than allowed", "silent", "redirect to a local file"})
        QTest::newRow(kind) << QString(kind);
}

void TestBanner::hostileImagesLeaveTheGoodCopy()
{
    QFETCH(QString, kind);
    const QString path = "/img/news.gif";
    const QByteArray good = pngOf(QSize(200, 100), Qt::blue);
    const QList<Listed> listed{{path, "https://127.0.0.1:9/news", "0"}, {"/img/other.png", "https://127.0.0.1:9/other", "0"}};
    server.serve("/img/other.png", pngOf(QSize(50, 50), Qt::gray));

    // Without a good copy the hostile banner is dropped, the other one stays.
    const auto serveHostile = [&] {
        if (kind == "not a picture")
            server.serve(path, "GIF89a but not really");
        else if (kind == "a web page")
            server.serve(path, "<html><body>moved</body></html>");
        else if (kind == "cut short")
            server.serve(path, good.left(good.size() / 2), LocalHttpServer::Truncated);
        else if (kind == "empty")
            server.serve(path, QByteArray());
        else if (kind == "missing")
            server.serve("/img/elsewhere.gif", good);
        else if (kind == "oversized")
            server.serve(path, good + QByteArray(int(Banner::maximumImageSize), '\0'));
        else if (kind == "endless")
            server.serve(path, QByteArray(), LocalHttpServer::Endless);
        else if (kind == "claims 30000 x 30000")
            server.serve(path, gifClaiming(30000, 30000));
        else if (kind == "claims 20000 x 20000")
            server.serve(path, gifClaiming(20000, 20000));
        else if (kind == "wider than allowed")
            server.serve(path, gifClaiming(5000, 10));
        else if (kind == "silent")
            server.serve(path, QByteArray(), LocalHttpServer::Silent);
        else if (kind == "redirect to a local file")
            server.redirect(path, "file:///etc/hostname");
    };
    serveHostile();
    serveList(listed);
    QList<QLabel *> labels = settledLabels(newBanner());
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->toolTip(), QString("https://127.0.0.1:9/other"));
    QVERIFY(!QFile::exists(Banner::imageFolder() + "/news.gif"));

    // With a good copy from an earlier run, the copy is kept and shown.
    server.clear();
    server.serve(path, good);
    server.serve("/img/other.png", pngOf(QSize(50, 50), Qt::gray));
    serveList(listed);
    QCOMPARE(settledLabels(newBanner(), 2).size(), 2);
    QCOMPARE(TestFiles::readFile(Banner::imageFolder() + "/news.gif"), good);

    server.clear();
    server.serve("/img/other.png", pngOf(QSize(50, 50), Qt::gray));
    serveHostile();
    serveList(listed);
    labels = settledLabels(newBanner(), 2);
    QCOMPARE(labels.size(), 2);
    QCOMPARE(TestFiles::readFile(Banner::imageFolder() + "/news.gif"), good);
    QCOMPARE(QDir(Banner::imageFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"news.gif", "other.png"}));
    if (kind == "endless")
        QTRY_VERIFY(server.clientAbortedEndless());
}

void TestBanner::hostileListsLeaveTheGoodCopy_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"broken XML", "foreign root", "empty", "oversized", "endless", "silent", "missing"})
        QTest::newRow(kind) << QString(kind);
}

void TestBanner::hostileListsLeaveTheGoodCopy()
{
    QFETCH(QString, kind);
    const QString path = "/docs/banners/banner.xml";
    const QList<Listed> listed{{"/img/a.png", "https://127.0.0.1:9/a", "0"}};
    const auto serveHostile = [&] {
        if (kind == "broken XML")
            server.serve(path, listOf(listed).left(60));
        else if (kind == "foreign root")
            server.serve(path, "<html><body>Сайт на обслуживании</body></html>");
        else if (kind == "empty")
            server.serve(path, QByteArray());
        else if (kind == "oversized")
            server.serve(path, listOf(listed, QByteArray(int(Banner::maximumListSize), ' ')));
        else if (kind == "endless")
            server.serve(path, QByteArray(), LocalHttpServer::Endless);
        else if (kind == "silent")
            server.serve(path, QByteArray(), LocalHttpServer::Silent);
    };
    server.serve("/img/a.png", wideImage);

    // No copy yet: the built-in banner.
    serveHostile();
    QList<QLabel *> labels = settledLabels(newBanner(), 1);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->toolTip(), ServerAddresses::makerSiteUrl().toString());
    QVERIFY(!QFile::exists(FileDownloader::cacheFolder() + "/banner.xml"));

    serveList(listed);
    QCOMPARE(settledLabels(newBanner(), 1).first()->toolTip(), QString("https://127.0.0.1:9/a"));
    const QByteArray goodList = TestFiles::readFile(FileDownloader::cacheFolder() + "/banner.xml");
    QCOMPARE(goodList, listOf(listed));

    serveHostile();
    labels = settledLabels(newBanner(), 1);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->toolTip(), QString("https://127.0.0.1:9/a"));
    QCOMPARE(TestFiles::readFile(FileDownloader::cacheFolder() + "/banner.xml"), goodList);
}

void TestBanner::stripStandsOverTheListAndFollowsItsSwitch()
{
    ReportList::init();
    QVERIFY(Database::init());
    server.serve("/img/a.png", wideImage);
    serveList({{"/img/a.png", "https://127.0.0.1:9/a", "0"}});
    MainWindow window;
    auto *banner = window.findChild<Banner *>();
    QVERIFY(banner);
    QCOMPARE(window.centralBox()->itemAt(0)->widget(), static_cast<QWidget *>(banner));
    QCOMPARE(settledLabels(banner, 1).size(), 1);
    QTest::qWait(300);
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->height(), 100);
    QVERIFY(window.documentsTable()->mapTo(&window, QPoint(0, 0)).y()
            >= banner->mapTo(&window, QPoint(0, banner->height())).y());

    QAction *showBanner = window.findChild<QAction *>("actionShowBanner");
    QVERIFY(showBanner->isChecked());
    showBanner->trigger();
    QVERIFY(!banner->isVisible());
    showBanner->trigger();
    QVERIFY(banner->isVisible());
}

// The strip fills in later; the window is there at once, though the servers would keep it
// waiting 15 seconds.
void TestBanner::windowDoesNotWaitForASilentServer()
{
    ReportList::init();
    QVERIFY(Database::init());
    BoundedTransfer::setTimeout(BoundedTransfer::defaultTimeoutMs);
    server.serve("/docs/banners/banner.xml", QByteArray(), LocalHttpServer::Silent);
    Database::dataSettings()->setValue(ServerAddresses::updateServerKey, server.base());
    server.serve("/po/last_version.xml", QByteArray(), LocalHttpServer::Silent);
    QElapsedTimer clock;
    clock.start();
    {
        MainWindow window;
        const qint64 constructed = clock.elapsed();
        QVERIFY(window.isVisible());
        QVERIFY2(constructed < 5000, qPrintable(QString::number(constructed)));
        QTRY_COMPARE(server.requests().size(), 2);
        QVERIFY(shownLabels(window.findChild<Banner *>()).isEmpty());
    }
    Database::dataSettings()->setValue(ServerAddresses::updateServerKey, "http://127.0.0.1:9");
}

ZV_TEST_MAIN(TestBanner)
#include "tst_banner.moc"
