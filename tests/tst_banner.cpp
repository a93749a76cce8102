/*
 * Tests the news strip with Qt Test: its list parser, its display-size and image-check helpers,
 * the Banner widget's layout, rotation, clicks and tool tips, its on-disk cache, and the main
 * window that holds it. A LocalHttpServer serves lists and pictures built in memory. Each test
 * serves its files, creates a Banner inside a host widget and waits until the strip's labels
 * settle, then checks geometry, links and the cache folders. init clears the server, the cache
 * folder and the transfer timeout before every test, so state is shared only within one test. The
 * hostile cases serve malformed, oversized, endless or silent answers and check that a good
 * earlier copy survives them.
 */
#include "core/producttypeinfo.h"
#include "database/database.h"
#include "localhttpserver.h"
#include "mainwindowstart.h"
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
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// One banner as the test lists it for the served XML.
struct Listed
{
    // The image path is joined to the server's base address when the XML is built.
    QString image;  // path on the test server
    QString link;
    // A null value leaves the showTime element out. The tests use "0" for a banner that stays and
    // "1" or "5" for ones that take turns.
    QString showTime;
};

// Encodes a solid image of one colour as PNG bytes in memory. The same bytes are served and later
// compared with what the cache holds.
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

// Writes the low byte, then the high byte. For example, 300 (0x012C) becomes 0x2C, 0x01. Only the
// low 16 bits are kept, so every size the tests use fits.
void putLittleEndian16(QByteArray *bytes, int value)
{
    bytes->append(char(value & 0xff));
    bytes->append(char((value >> 8) & 0xff));
}

// A GIF of the given logical screen and frames over a few bytes of picture data: decoding it
// takes the canvas in memory, whatever the data.
QByteArray gifOf(const QSize &screen, const QList<QRect> &frames)
{
    QByteArray gif("GIF89a");
    // The logical screen size is what a decoder sizes its canvas from, so huge values here cost
    // memory even when the frames are small.
    putLittleEndian16(&gif, screen.width());
    putLittleEndian16(&gif, screen.height());
    gif.append("\x80\x00\x00", 3);              // a global colour table of two entries
    gif.append("\x00\x00\x00\xff\xff\xff", 6);
    gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loops for ever
    for (const QRect &frame : frames) {
        gif.append("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);  // a tenth of a second each
        gif.append('\x2c');
        // Each frame's position and size are written independently of the screen, which lets a
        // test place a frame outside the screen or make it bigger than the screen.
        for (int value : {frame.x(), frame.y(), frame.width(), frame.height()})
            putLittleEndian16(&gif, value);
        // The same few bytes of picture data follow every frame, whatever size the frame claims.
        gif.append("\x00\x02\x02\x44\x01\x00", 6);
    }
    // The closing byte. The image checks chop it off, or put another byte in front of it, to build
    // broken variants.
    gif.append('\x3b');
    return gif;
}

// A GIF whose header claims a picture of width x height.
QByteArray gifClaiming(int width, int height)
{
    // A single frame that covers the whole claimed screen.
    return gifOf(QSize(width, height), {QRect(0, 0, width, height)});
}

// The text a label's tool tip shows: Qt lays out a tip that looks like markup as rich text.
QString shownTip(const QLabel *label)
{
    const QString tip = label->toolTip();
    // Converting through fromHtml gives the text the user actually sees, so a test can compare it
    // with the raw link whether the banner set the tip as plain or escaped text.
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

// Notes every picture of a news strip that has been on screen, however short its turn was.
class EverShownLabels : public QObject
{
public:
    // Installed on the application, so it sees Show events of labels created after it, including
    // those shown only briefly.
    EverShownLabels() { qApp->installEventFilter(this); }
    ~EverShownLabels() override { qApp->removeEventFilter(this); }
    bool contains(const QLabel *label) const { return shown.contains(label); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only objects whose direct parent's class inherits Banner are recorded.
        if (event->type() == QEvent::Show && watched->parent() && watched->parent()->inherits("Banner"))
            shown.insert(watched);
        // Returning false lets the event go on to the widget unchanged.
        return false;
    }

private:
    // Pointers are kept only for identity checks and are never dereferenced.
    QSet<const QObject *> shown;
};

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
    void imageChecks_data();
    void imageChecks();

    void twoBannersSideBySide();
    void noVisibleBannersTakesNoRoom();
    void permanentBannerStaysWhileOthersRotate();
    void clickOpensTheLink();
    void hostileLinkIsShownAsPlainText();
    void onlyShownBannersAreAnimated();
    void builtInBannerWithoutNetwork();
    void builtInBannerWhenEveryImageFails();
    void cachedListAndImagesServeAnOfflineStart();
    void hostileImageNamesStayInTheCache();
    void hostileImagesLeaveTheGoodCopy_data();
    void hostileImagesLeaveTheGoodCopy();
    void refusedCachedPictureIsDroppedAndNotTriedAgain();
    void hostileListsLeaveTheGoodCopy_data();
    void hostileListsLeaveTheGoodCopy();
    void stripStandsOverTheListAndFollowsItsSwitch();
    void windowDoesNotWaitForASilentServer();

private:
    // Builds a list document. extra is inserted right after the opening root tag, for example a
    // maxHeight or visibleBannersCount element.
    QByteArray listOf(const QList<Listed> &banners, const QByteArray &extra = QByteArray()) const;
    void serveList(const QList<Listed> &banners, const QByteArray &extra = QByteArray());
    // The banner is parented to host, so cleanup deletes it.
    Banner *newBanner();
    // The labels shown once the strip settled (count reached, or nothing changes for a while).
    QList<QLabel *> settledLabels(Banner *banner, int expectedCount = -1);
    static QList<QLabel *> shownLabels(Banner *banner);
    void useServer(const QString &base);

    // One server for the whole test case. Tests that stop it start it again.
    LocalHttpServer server;
    // A top-level parent for every Banner made in a test, recreated in init and deleted in
    // cleanup.
    std::unique_ptr<QWidget> host;
    // A 300x200 PNG, which is shown as 150x100 at the default height of 100.
    QByteArray wideImage;
};

void TestBanner::initTestCase()
{
    // Without the local server no test can run, so the whole case fails here.
    QVERIFY(server.start());
    wideImage = pngOf(QSize(300, 200), Qt::darkBlue);
    useServer(server.base());
    // Not a first start of this version: no notice when a window is shown.
    Database::userSettings()->setValue("Zvedoc/last_started_version", ProductTypeInfo::versionString());
}

void TestBanner::init()
{
    server.clear();
    // A short limit keeps the silent and endless cases to about a second and a half.
    // cleanupTestCase restores the default.
    BoundedTransfer::setTimeout(1500);
    // Every test starts with no cached list or images. Cache tests fill the cache themselves
    // within one test.
    QDir(FileDownloader::cacheFolder()).removeRecursively();
    // Points the strip back at the local server, because some tests store another address.
    useServer(server.base());
    host.reset(new QWidget);
    // The width matches the 1400 pixels that newBanner gives the strip.
    host->resize(1400, 400);
    // The host is shown so the labels get real Show events, which EverShownLabels relies on.
    host->show();
}

void TestBanner::cleanup()
{
    // Deleting the host deletes every Banner made in the test, and with them any downloader still
    // running.
    host.reset();
}

void TestBanner::cleanupTestCase()
{
    BoundedTransfer::setTimeout(BoundedTransfer::defaultTimeoutMs);
    Database::release();
}

void TestBanner::useServer(const QString &base)
{
    // The strip takes its server address from this data-settings key. sync writes the change out
    // at once.
    Database::dataSettings()->setValue(ServerAddresses::bannerServerKey, base);
    Database::dataSettings()->sync();
}

QByteArray TestBanner::listOf(const QList<Listed> &banners, const QByteArray &extra) const
{
    // The XML declaration and the root element, followed by the optional extra elements.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<banners>\n" + extra;
    for (const Listed &banner : banners) {
        // Escaping keeps links with & or < well-formed inside the XML, so the parser returns them
        // as written.
        xml += "  <banner><imgUrl>" + (server.base() + banner.image).toHtmlEscaped().toUtf8() + "</imgUrl><linkUrl>"
               + banner.link.toHtmlEscaped().toUtf8() + "</linkUrl>";
        // isNull rather than isEmpty: only a null string leaves the element out.
        if (!banner.showTime.isNull())
            xml += "<showTime>" + banner.showTime.toUtf8() + "</showTime>";
        xml += "</banner>\n";
    }
    return xml + "</banners>\n";
}

void TestBanner::serveList(const QList<Listed> &banners, const QByteArray &extra)
{
    // The path at which the strip asks the banner server for its list.
    server.serve("/docs/banners/banner.xml", listOf(banners, extra));
}

Banner *TestBanner::newBanner()
{
    auto *banner = new Banner(host.get());
    // The height starts at 0, so any height seen later comes from the banner's own layout.
    banner->setGeometry(0, 0, 1400, 0);
    banner->show();
    return banner;
}

QList<QLabel *> TestBanner::shownLabels(Banner *banner)
{
    QList<QLabel *> shown;
    // findChildren searches the whole subtree. isVisibleTo leaves out labels that rotation has
    // hidden.
    for (QLabel *label : banner->findChildren<QLabel *>())
        if (label->isVisibleTo(banner))
            shown << label;
    // Sorted by x, so index 0 is the leftmost label. In twoBannersSideBySide the labels sit at x 0
    // and 155.
    std::sort(shown.begin(), shown.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
    return shown;
}

// Without an expected count, the strip is settled once every download of it is over (each
// downloader goes when its file has come or failed) and it shows something.
QList<QLabel *> TestBanner::settledLabels(Banner *banner, int expectedCount)
{
    // qWaitFor runs the event loop until the predicate holds or 30 seconds pass.
    const bool settled = QTest::qWaitFor(
        [&] {
            const int count = shownLabels(banner).size();
            if (expectedCount >= 0)
                return count == expectedCount && banner->height() > 0;
            return count > 0 && banner->findChildren<FileDownloader *>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
        },
        30000);
    // Only a warning: the caller's own comparisons then report what was wrong.
    if (!settled)
        qWarning("the strip did not settle within 30 s");
    // Read again after the wait, so the result reflects the final state.
    return shownLabels(banner);
}

void TestBanner::displaySize_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<QSize>("shown");
    // The picture is scaled to the height limit with its aspect kept: 300 * 100 / 200 = 150 wide.
    QTest::newRow("300x200 at 100") << QSize(300, 200) << 100 << QSize(150, 100);
    // Already at the limit, so it is left as it is.
    QTest::newRow("600x100 at 100") << QSize(600, 100) << 100 << QSize(600, 100);
    // Smaller pictures are not enlarged.
    QTest::newRow("smaller stays") << QSize(80, 40) << 100 << QSize(80, 40);
    // 301 * 100 / 200 = 150.5, which becomes 150.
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

    // Each generated record carries an extra note element that the parser must skip.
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
    // Zero and negative heights leave maxHeight at its default of 0.
    QTest::newRow("maxHeight 0 and negative ignored")
        << QByteArray("<banners><maxHeight>0</maxHeight><maxHeight>-5</maxHeight></banners>") << true << QStringList()
        << 0 << -1;
    QTest::newRow("maxHeight capped") << QByteArray("<banners><maxHeight>30000</maxHeight></banners>") << true
                                      << QStringList() << BannerList::maximumHeight << -1;
    // 257 modulo 256 is 1.
    QTest::newRow("count modulo 256") << QByteArray("<banners><visibleBannersCount>257</visibleBannersCount></banners>")
                                      << true << QStringList() << 0 << 1;
    QTest::newRow("count not a number") << QByteArray("<banners><visibleBannersCount>two</visibleBannersCount></banners>")
                                        << true << QStringList() << 0 << -1;
    // The expected result keeps only banner i. The others are expected to drop for an empty link
    // or image, a time that is not a number, file or javascript links, a file or relative image,
    // or the time 99999.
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
    // 500 identical records, of which only BannerList::maximumBanners are expected to be kept.
    for (int i = 0; i < 500; ++i)
        many += banner("http://127.0.0.1:9/a.gif", "https://127.0.0.1:9/a");
    QStringList kept;
    for (int i = 0; i < BannerList::maximumBanners; ++i)
        kept << "https://127.0.0.1:9/a";
    QTest::newRow("at most twenty") << QByteArray(many + "</banners>") << true << kept << 0 << -1;
    // A list is expected to read as not ok for a foreign root, an unclosed root or no bytes at
    // all.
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
    // The parsed result carries an ok flag, the kept entries, maxHeight and visibleBannersCount,
    // and each of them is compared.
    const BannerList list = parseBannerList(xml);
    QCOMPARE(list.ok, ok);
    QStringList read;
    for (const BannerEntry &entry : list.banners)
        read << entry.linkUrl;
    QCOMPARE(read, links);
    QCOMPARE(list.maxHeight, maxHeight);
    QCOMPARE(list.visibleBannersCount, visible);
}

void TestBanner::imageChecks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("PNG") << pngOf(QSize(300, 200), Qt::blue) << true;
    QTest::newRow("GIF") << gifClaiming(300, 100) << true;
    QTest::newRow("animated GIF") << gifOf(QSize(300, 100), {QRect(0, 0, 300, 100), QRect(10, 10, 50, 50)}) << true;
    // Without the closing byte the picture is still accepted.
    QTest::newRow("GIF without trailer") << gifClaiming(300, 100).chopped(1) << true;
    // Rejected for its width, although the file itself is small.
    QTest::newRow("PNG 5000 x 10") << pngOf(QSize(5000, 10), Qt::blue) << false;
    // A huge screen behind a small frame is rejected, because decoding sizes its canvas from the
    // screen.
    QTest::newRow("16000 x 16000 screen behind a 200 x 200 frame")
        << gifOf(QSize(16000, 16000), {QRect(0, 0, 200, 200)}) << false;
    QTest::newRow("4096 x 4096 screen behind a 200 x 200 frame")
        << gifOf(QSize(4096, 4096), {QRect(0, 0, 200, 200)}) << false;
    // A later frame that is too big also makes the picture rejected.
    QTest::newRow("second frame 16000 x 16000")
        << gifOf(QSize(200, 200), {QRect(0, 0, 200, 200), QRect(0, 0, 16000, 16000)}) << false;
    QTest::newRow("frame placed far out")
        << gifOf(QSize(200, 200), {QRect(0, 0, 200, 200), QRect(3000, 3000, 100, 100)}) << false;
    QTest::newRow("no frame") << gifOf(QSize(200, 200), {}) << false;
    QTest::newRow("unknown block") << QByteArray(gifClaiming(200, 100).chopped(1) + "\x99\x3b") << false;
    // Nine bytes: the six-letter signature, the width and one byte of the height.
    QTest::newRow("cut in the screen") << gifClaiming(200, 100).left(9) << false;
}

void TestBanner::imageChecks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QCOMPARE(isBannerImage(bytes), accepted);
}

void TestBanner::twoBannersSideBySide()
{
    server.serve("/img/a.png", wideImage);
    server.serve("/img/b.png", wideImage);
    serveList({{"/img/a.png", "https://127.0.0.1:9/a", "0"}, {"/img/b.png", "https://127.0.0.1:9/b", "0"}});
    Banner *banner = newBanner();
    const QList<QLabel *> labels = settledLabels(banner, 2);
    QCOMPARE(labels.size(), 2);
    // The default height limit is 100, which the 300x200 pictures are scaled down to.
    QCOMPARE(banner->height(), 100);
    QCOMPARE(labels.at(0)->geometry(), QRect(0, 0, 150, 100));
    // x 155 is the first label's 150-pixel width plus a 5-pixel gap.
    QCOMPARE(labels.at(1)->geometry(), QRect(155, 0, 150, 100));
    // The movie itself is scaled to the display size, not only the label.
    QCOMPARE(labels.at(0)->movie()->scaledSize(), QSize(150, 100));
    // Compared as a set, because the order on screen need not follow the order in the list.
    const QSet<QString> links{shownTip(labels.at(0)), shownTip(labels.at(1))};
    QCOMPARE(links, (QSet<QString>{"https://127.0.0.1:9/a", "https://127.0.0.1:9/b"}));
}

void TestBanner::noVisibleBannersTakesNoRoom()
{
    server.serve("/img/a.png", wideImage);
    serveList({{"/img/a.png", "https://127.0.0.1:9/a", "0"}}, "<visibleBannersCount>0</visibleBannersCount>");
    Banner *banner = newBanner();
    // Every download over, the picture has been laid out or left out for good.
    QTRY_VERIFY(!banner->findChildren<QLabel *>().isEmpty()
                && banner->findChildren<FileDownloader *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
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
                                 && shownTip(shownLabels(banner).first()) == "https://127.0.0.1:9/p",
                             8000);
    QSet<QString> rotated;
    QElapsedTimer clock;
    clock.start();
    // A turn that ends may draw the same banner again: seeing both takes a few turns.
    while (clock.elapsed() < 15000 && rotated.size() < 2) {
        const QList<QLabel *> labels = shownLabels(banner);
        QCOMPARE(labels.size(), 2);
        QCOMPARE(shownTip(labels.first()), QString("https://127.0.0.1:9/p"));
        QCOMPARE(labels.first()->pos(), QPoint(0, 0));
        // 125 is the 120-pixel permanent label plus a 5-pixel gap.
        QCOMPARE(labels.last()->pos(), QPoint(125, 0));
        rotated << shownTip(labels.last());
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
    // Synthetic enter and leave events on the label. The cursor is read from the banner itself.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(labels.first(), &enter);
    QCOMPARE(banner->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(labels.first(), &leave);
    QCOMPARE(banner->cursor().shape(), Qt::ArrowCursor);

    OpenedLinks links;
    QTest::mouseClick(labels.first(), Qt::LeftButton);
    // The test expects exactly the banner's link, query included, to be recorded after one click.
    QCOMPARE(links.links, QList<QUrl>{QUrl("https://127.0.0.1:9/news?id=7")});
}

// A link that looks like markup is shown as the text it is, never laid out: a picture in it
// would be read from wherever it points at every hover.
void TestBanner::hostileLinkIsShownAsPlainText()
{
    // A link that mixes tags with entities that are already escaped.
    const QString link = "https://127.0.0.1:9/news?<b>x</b><img src=\"/dev/zero\">&lt;i&gt;";
    server.serve("/img/a.png", wideImage);
    serveList({{"/img/a.png", link, "0"}});
    Banner *banner = newBanner();
    const QList<QLabel *> labels = settledLabels(banner, 1);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(shownTip(labels.first()), link);
    // The raw tip holds no img tag, so nothing in it can be laid out as a picture.
    QVERIFY(!labels.first()->toolTip().contains("<img"));

    OpenedLinks links;
    QTest::mouseClick(labels.first(), Qt::LeftButton);
    // The expected URL is parsed in tolerant mode, which accepts the link's characters as written.
    QCOMPARE(links.links, QList<QUrl>{QUrl(link, QUrl::TolerantMode)});
}

// Banners waiting for their turn are not decoded nor animated: twenty pictures cost what the
// shown ones do.
void TestBanner::onlyShownBannersAreAnimated()
{
    QList<Listed> listed;
    for (const char *name : {"/img/a.gif", "/img/b.gif", "/img/c.gif"}) {
        // A two-frame GIF, so that a running movie can be told apart from one showing a still
        // frame.
        server.serve(name, gifOf(QSize(120, 60), {QRect(0, 0, 120, 60), QRect(0, 0, 60, 30)}));
        listed.append({name, QString("https://127.0.0.1:9") + name, "1"});
    }
    serveList(listed, "<visibleBannersCount>1</visibleBannersCount>");
    // Created before the banner, so the Show event of every label is caught.
    const EverShownLabels everShown;
    Banner *banner = newBanner();
    QCOMPARE(settledLabels(banner, 1).size(), 1);
    // All three labels come to exist, although only one is shown at a time.
    QTRY_COMPARE(banner->findChildren<QLabel *>().size(), 3);
    // A picture that had a turn keeps its last frame; one that never had a turn was never decoded.
    for (const QLabel *label : banner->findChildren<QLabel *>()) {
        if (label->isVisibleTo(banner))
            QVERIFY(!label->movie()->currentPixmap().isNull());
        // A label's current frame is null exactly when that label was never shown.
        QCOMPARE(label->movie()->currentPixmap().isNull(), !everShown.contains(label));
    }
    // Turns of a second: a banner whose turn ended stops. A turn that ends may draw the same
    // banner again: seeing another takes a few turns.
    QSet<QString> seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000 && seen.size() < 2) {
        for (const QLabel *label : banner->findChildren<QLabel *>()) {
            // A movie runs only while its label is visible.
            QCOMPARE(label->movie()->state() == QMovie::Running, label->isVisibleTo(banner));
            if (label->isVisibleTo(banner))
                seen << shownTip(label);
        }
        QTest::qWait(50);
    }
    // On failure, the message lists the links that were seen.
    QVERIFY2(seen.size() >= 2, qPrintable(QStringList(seen.values()).join(' ')));
}

void TestBanner::builtInBannerWithoutNetwork()
{
    // An address at which this test expects no answer, so no list can come.
    useServer("http://127.0.0.1:9");
    Banner *banner = newBanner();
    const QList<QLabel *> labels = settledLabels(banner, 1);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(banner->height(), 100);
    // The built-in banner is 600x100 and has three frames.
    QCOMPARE(labels.first()->geometry(), QRect(0, 0, 600, 100));
    QCOMPARE(shownTip(labels.first()), ServerAddresses::makerSiteUrl().toString());
    QVERIFY(labels.first()->movie()->isValid());
    QCOMPARE(labels.first()->movie()->frameCount(), 3);
}

void TestBanner::builtInBannerWhenEveryImageFails()
{
    // Neither picture is served, so both downloads fail.
    serveList({{"/img/missing1.png", "https://127.0.0.1:9/a", "0"}, {"/img/missing2.png", "https://127.0.0.1:9/b", "5"}});
    Banner *banner = newBanner();
    // No expected count: this waits until every download is over and something is shown.
    const QList<QLabel *> labels = settledLabels(banner);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(shownTip(labels.first()), ServerAddresses::makerSiteUrl().toString());
}

void TestBanner::cachedListAndImagesServeAnOfflineStart()
{
    server.serve("/img/a.png", wideImage);
    server.serve("/img/b.png", pngOf(QSize(90, 50), Qt::red));
    serveList({{"/img/a.png", "https://127.0.0.1:9/a", "0"}, {"/img/b.png", "https://127.0.0.1:9/b", "0"}},
              "<maxHeight>50</maxHeight>");
    // The first start fills the cache with the list and both pictures.
    QCOMPARE(settledLabels(newBanner(), 2).size(), 2);

    // Offline: the list and the images of the last run.
    server.stop();
    Banner *offline = newBanner();
    const QList<QLabel *> labels = settledLabels(offline, 2);
    QCOMPARE(labels.size(), 2);
    // The height of 50 comes from the cached list.
    QCOMPARE(offline->height(), 50);
    QSet<QString> links;
    for (QLabel *label : labels)
        links << shownTip(label);
    QCOMPARE(links, (QSet<QString>{"https://127.0.0.1:9/a", "https://127.0.0.1:9/b"}));
    // Cached pictures are stored under the last segment of their path.
    QCOMPARE(QDir(Banner::imageFolder()).entryList(QDir::Files, QDir::Name), (QStringList{"a.png", "b.png"}));

    // Back online, a new list replaces the old one.
    QVERIFY(server.start());
    server.clear();
    // Points the strip at the restarted server.
    useServer(server.base());
    server.serve("/img/c.png", wideImage);
    serveList({{"/img/c.png", "https://127.0.0.1:9/c", "0"}});
    const QList<QLabel *> fresh = settledLabels(newBanner(), 1);
    QCOMPARE(fresh.size(), 1);
    QCOMPARE(shownTip(fresh.first()), QString("https://127.0.0.1:9/c"));
}

void TestBanner::hostileImageNamesStayInTheCache()
{
    // Files placed in the settings folder, to check that banner downloads never overwrite them.
    const QString settingsFolder = Database::settingsPath();
    QVERIFY(TestFiles::writeFile(settingsFolder + "/debug.txt", "the program's log"));
    Database::userSettings()->sync();
    const QByteArray settingsBefore = TestFiles::readFile(settingsFolder + "/settings.ini");
    // Names that match the program's own files, plus names that encode slashes or dots.
    const QList<Listed> listed{{"/img/settings.ini", "https://127.0.0.1:9/1", "0"},
                               {"/img/debug.txt", "https://127.0.0.1:9/2", "0"},
                               {"/img/banner.xml", "https://127.0.0.1:9/3", "0"},
                               {"/img/a%2Fsettings.ini", "https://127.0.0.1:9/4", "0"},
                               {"/img/..%2F..%2Fsettings.ini", "https://127.0.0.1:9/5", "0"},
                               {"/img/%2E%2E", "https://127.0.0.1:9/6", "0"}};
    for (const Listed &entry : listed)
        server.serve(entry.image, pngOf(QSize(40, 20), Qt::black));
    serveList(listed, "<visibleBannersCount>9</visibleBannersCount>");
    // The list bytes that the cache is expected to keep.
    const QByteArray list = listOf(listed, "<visibleBannersCount>9</visibleBannersCount>");

    // Three labels are expected: the plainly named pictures. The encoded names are refused.
    const QList<QLabel *> labels = settledLabels(newBanner(), 3);
    QCOMPARE(labels.size(), 3);
    QCOMPARE(TestFiles::readFile(settingsFolder + "/settings.ini"), settingsBefore);
    QCOMPARE(TestFiles::readFile(settingsFolder + "/debug.txt"), QByteArray("the program's log"));
    // The cached list is unchanged, although a picture with the same name was downloaded.
    QCOMPARE(TestFiles::readFile(FileDownloader::cacheFolder() + "/banner.xml"), list);
    // Hidden files are included, so a stray temporary or dot file would also show up here.
    QCOMPARE(QDir(Banner::imageFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"banner.xml", "debug.txt", "settings.ini"}));
    for (const char *refused : {"/img/a%2Fsettings.ini", "/img/..%2F..%2Fsettings.ini", "/img/%2E%2E"})
        QVERIFY2(!server.requests().contains(QLatin1String(refused)), refused);
}

void TestBanner::hostileImagesLeaveTheGoodCopy_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"not a picture", "a web page", "cut short", "empty", "missing", "oversized", "endless",
                             "claims 30000 x 30000", "claims 20000 x 20000", "wider than allowed",
                             "huge screen behind a small frame", "silent", "redirect to a local file"})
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
        else if (kind == "huge screen behind a small frame")
            server.serve(path, gifOf(QSize(16000, 16000), {QRect(0, 0, 200, 200)}));
        else if (kind == "silent")
            server.serve(path, QByteArray(), LocalHttpServer::Silent);
        else if (kind == "redirect to a local file")
            server.redirect(path, "file:///etc/hostname");
    };
    serveHostile();
    serveList(listed);
    // First start with no cached copy: only the other banner is shown, and nothing is stored for
    // news.gif.
    QList<QLabel *> labels = settledLabels(newBanner());
    QCOMPARE(labels.size(), 1);
    QCOMPARE(shownTip(labels.first()), QString("https://127.0.0.1:9/other"));
    QVERIFY(!QFile::exists(Banner::imageFolder() + "/news.gif"));

    // With a good copy from an earlier run, the copy is kept and shown.
    server.clear();
    // A good picture is served and cached by the next start.
    server.serve(path, good);
    server.serve("/img/other.png", pngOf(QSize(50, 50), Qt::gray));
    serveList(listed);
    QCOMPARE(settledLabels(newBanner(), 2).size(), 2);
    QCOMPARE(TestFiles::readFile(Banner::imageFolder() + "/news.gif"), good);

    server.clear();
    server.serve("/img/other.png", pngOf(QSize(50, 50), Qt::gray));
    // The hostile form again, now with the good copy already in the cache.
    serveHostile();
    serveList(listed);
    labels = settledLabels(newBanner(), 2);
    QCOMPARE(labels.size(), 2);
    QCOMPARE(TestFiles::readFile(Banner::imageFolder() + "/news.gif"), good);
    // No partial or temporary file is left next to the two good pictures.
    QCOMPARE(QDir(Banner::imageFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"news.gif", "other.png"}));
    if (kind == "endless")
        QTRY_VERIFY(server.clientAbortedEndless());
}

// A picture an earlier version let into the cache is refused from there, and removed: the next
// start neither shows nor tries it, though the server still sends it.
void TestBanner::refusedCachedPictureIsDroppedAndNotTriedAgain()
{
    const QByteArray hostile = gifOf(QSize(16000, 16000), {QRect(0, 0, 200, 200)});
    const QString cached = Banner::imageFolder() + "/news.gif";
    // Puts the hostile picture straight into the cache folder, as an earlier run might have left
    // it.
    QVERIFY(TestFiles::writeFile(cached, hostile));
    const QList<Listed> listed{{"/img/news.gif", "https://127.0.0.1:9/news", "0"},
                               {"/img/other.png", "https://127.0.0.1:9/other", "0"}};
    server.serve("/img/news.gif", hostile);
    server.serve("/img/other.png", pngOf(QSize(50, 50), Qt::gray));
    serveList(listed);

    // Two starts. Neither one shows the picture, and after each the cache holds only the other
    // picture.
    for (int start = 0; start < 2; ++start) {
        const QList<QLabel *> labels = settledLabels(newBanner());
        QCOMPARE(labels.size(), 1);
        QCOMPARE(shownTip(labels.first()), QString("https://127.0.0.1:9/other"));
        QVERIFY(!QFile::exists(cached));
        QCOMPARE(QDir(Banner::imageFolder()).entryList(QDir::Files | QDir::Hidden), QStringList("other.png"));
    }
    // The server is still asked for the picture once per start, two requests in all.
    QCOMPARE(server.requests().count("/img/news.gif"), 2);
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
    // With no cached list, the strip falls back to the built-in banner and stores no list.
    QList<QLabel *> labels = settledLabels(newBanner(), 1);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(shownTip(labels.first()), ServerAddresses::makerSiteUrl().toString());
    QVERIFY(!QFile::exists(FileDownloader::cacheFolder() + "/banner.xml"));

    serveList(listed);
    QCOMPARE(shownTip(settledLabels(newBanner(), 1).first()), QString("https://127.0.0.1:9/a"));
    // The good list is cached byte for byte as it was served.
    const QByteArray goodList = TestFiles::readFile(FileDownloader::cacheFolder() + "/banner.xml");
    QCOMPARE(goodList, listOf(listed));

    serveHostile();
    labels = settledLabels(newBanner(), 1);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(shownTip(labels.first()), QString("https://127.0.0.1:9/a"));
    // The hostile answer leaves the cached list untouched.
    QCOMPARE(TestFiles::readFile(FileDownloader::cacheFolder() + "/banner.xml"), goodList);
}

void TestBanner::stripStandsOverTheListAndFollowsItsSwitch()
{
    // A whole main window needs the report list and the database to be set up first.
    ReportList::init();
    QVERIFY(Database::init());
    server.serve("/img/a.png", wideImage);
    serveList({{"/img/a.png", "https://127.0.0.1:9/a", "0"}});
    MainWindowStart::storeMarker();
    MainWindow window;
    // The switch and the strip's place come from the window's settings task.
    QVERIFY(MainWindowStart::waitForSettings(window));
    auto *banner = window.findChild<Banner *>();
    QVERIFY(banner);
    // The strip is the first item of the window's central box.
    QCOMPARE(window.centralBox()->itemAt(0)->widget(), static_cast<QWidget *>(banner));
    QCOMPARE(settledLabels(banner, 1).size(), 1);
    QVERIFY(banner->isVisible());
    QTRY_COMPARE(banner->height(), 100);
    // The documents table starts at or below the strip's bottom edge.
    QVERIFY(window.documentsTable()->mapTo(&window, QPoint(0, 0)).y()
            >= banner->mapTo(&window, QPoint(0, banner->height())).y());

    QAction *showBanner = window.findChild<QAction *>("actionShowBanner");
    QVERIFY(showBanner->isChecked());
    // Each trigger of the action hides or shows the strip.
    showBanner->trigger();
    QVERIFY(!banner->isVisible());
    showBanner->trigger();
    QVERIFY(banner->isVisible());
}

// The strip fills in later; the window is there at once, though the servers hold both requests
// unanswered. A window that waited for them would be set free only by the test's own rescue, a
// minute on, which stops the server.
void TestBanner::windowDoesNotWaitForASilentServer()
{
    ReportList::init();
    QVERIFY(Database::init());
    // Ten minutes, so only the rescue timer could end a request that the window waited on.
    BoundedTransfer::setTimeout(10 * 60 * 1000);
    server.serve("/docs/banners/banner.xml", QByteArray(), LocalHttpServer::Silent);
    // The update check is sent to the same silent server, so two requests are held open.
    Database::dataSettings()->setValue(ServerAddresses::updateServerKey, server.base());
    server.serve("/po/last_version.xml", QByteArray(), LocalHttpServer::Silent);
    bool rescued = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    // The rescue stops the server after 60 seconds and sets the flag that the check inside the
    // block reads.
    connect(&rescue, &QTimer::timeout, this, [&] {
        rescued = true;
        server.stop();
    });
    rescue.start(60000);
    {
        MainWindow window;
        QVERIFY(window.isVisible());
        // If the window were built only after waiting, the rescue would already have fired.
        QVERIFY2(!rescued, "the window waited for the servers");
        // Both requests reach the server, which holds each of them open.
        QTRY_COMPARE(server.requests().size(), 2);
        QCOMPARE(server.openConnections(), 2);
        QVERIFY(shownLabels(window.findChild<Banner *>()).isEmpty());
    }
    rescue.stop();
    // Restarts the server and points the update check back at an address with no answer.
    QVERIFY(server.start());
    Database::dataSettings()->setValue(ServerAddresses::updateServerKey, "http://127.0.0.1:9");
}

ZV_TEST_MAIN(TestBanner)
#include "tst_banner.moc"
