/*
 * Loads the XML list of banners from the server, downloads each banner's picture into the cache,
 * checks it and shows up to visibleBannersCount pictures side by side as animated QMovie labels.
 * Each item moves between three lists. pendingBanners holds items listed but not yet ready;
 * waitingBanners holds ready items with a show time that are out of sight; shownBanners holds the
 * items on screen. arrange takes settled items out of pending, deletes the failed ones and fills
 * free places from the waiting ones at random, starting their timers. endTurn sends an expired
 * item back to waiting. A failed list, an empty list or a list whose every picture fails falls
 * back to the built-in animated banner.
 */
#include "modules/banner/banner.h"

#include "core/logging.h"
#include "database/database.h"
#include "modules/banner/bannerlist.h"
#include "modules/network/filedownloader.h"
#include "modules/network/serveraddresses.h"
#include "modules/network/weblink.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QTextDocument>
#include <QTime>
#include <QTimer>

struct Banner::BannerItem
{
    // Waiting until its picture is checked; Ready or Failed tells arrange where the item goes.
    enum State : quint8 { Waiting = 0, Ready = 1, Failed = 255 };

    QString linkUrl;
    QString imgUrl;
    QString fileName;
    QLabel *label = nullptr;
    QMovie *movie = nullptr;
    // Seconds on screen per turn; an item with 0 or less never rotates and stays shown once
    // arranged.
    qint16 showTime = 10;
    // The scaled width, used by arrange to place the next label.
    quint16 width = 0;
    State state = Waiting;
    // Owned by the item, so deleting the item also stops its timer and drops the timer's
    // connections.
    QTimer timer;
};

Banner::Banner(QWidget *parent)
    : QWidget(parent), random(quint32(QTime::currentTime().msecsSinceStartOfDay() / 1000))
{
    // The strip takes no room until fixStripHeight runs.
    setFixedHeight(0);
    // After the window is up: nothing of the network stands before it.
    QTimer::singleShot(0, this, &Banner::start);
}

Banner::~Banner()
{
    // A download finishing during the teardown must not reach the banners deleted here.
    for (FileDownloader *download : findChildren<FileDownloader *>(QString(), Qt::FindDirectChildrenOnly)) {
        download->disconnect(this);
        delete download;
    }
    // Items are freed here; their labels and movies are children of the widget and go with it.
    qDeleteAll(pendingBanners);
    qDeleteAll(waitingBanners);
    qDeleteAll(shownBanners);
}

QString Banner::imageFolder()
{
    // The images sit in a sub-folder of the download cache.
    return FileDownloader::cacheFolder() + QStringLiteral("/images");
}

void Banner::start()
{
    // A direct child of the widget, so the destructor finds it if it is still running.
    auto *list = new FileDownloader(this);
    list->setUrl(ServerAddresses::bannerListUrl().toString());
    list->setMaximumSize(maximumListSize);
    // The body is judged by the same parser that later reads the file.
    list->setValidator([](const QByteArray &body) { return parseBannerList(body).ok; });
    connect(list, &FileDownloader::done, this, &Banner::onListArrived);
    connect(list, &FileDownloader::error, this, &Banner::onListFailed);
    list->download();
}

void Banner::onListFailed()
{
    // Without a list the default height of 100 and count of 2 apply.
    fixStripHeight();
    addBuiltInBanner();
}

void Banner::onListArrived(const QString &path)
{
    // A file that cannot be read or parsed adds no items, so the built-in banner below takes over.
    parseFile(path);
    fixStripHeight();
    if (pendingBanners.isEmpty()) {
        addBuiltInBanner();
        return;
    }
    // prepare calls arrange, which removes items from pendingBanners; the loop runs over a copy.
    const QList<BannerItem *> snapshot = pendingBanners;
    for (BannerItem *item : snapshot) {
        // An item with no file yet is downloaded first; prepare runs once the file is there.
        if (item->fileName.isEmpty())
            downloadImage(item);
        else
            prepare(item);
    }
}

bool Banner::parseFile(const QString &path)
{
    QFile file(path);
    // The size is checked before anything is read, so an oversized cached list is never loaded.
    if (!fileExists(path) || file.size() > maximumListSize || !file.open(QIODevice::ReadOnly)) {
        zvDebug() << "cant open file " << path;
        return false;
    }
    const BannerList list = parseBannerList(file.readAll());
    if (!list.ok) {
        zvDebug() << list.problem;
        return false;
    }
    // Only a positive height and a non-negative count replace the widget's defaults.
    if (list.maxHeight > 0)
        maxHeight = quint16(list.maxHeight);
    if (list.visibleBannersCount >= 0)
        visibleBannersCount = quint8(list.visibleBannersCount);
    for (const BannerEntry &entry : list.banners) {
        auto *item = new BannerItem;
        item->imgUrl = entry.imgUrl;
        item->linkUrl = entry.linkUrl;
        item->showTime = qint16(entry.showTime);
        pendingBanners.append(item);
    }
    return true;
}

// Fixed once the list is known: the strip takes no room before.
void Banner::fixStripHeight()
{
    // A count of 0 hides the strip entirely, whatever maxHeight is.
    setFixedHeight(visibleBannersCount > 0 ? maxHeight : 0);
}

void Banner::addBuiltInBanner()
{
    // Keeps arrange from adding a second built-in banner when every listed picture fails.
    builtInAdded = true;
    auto *item = new BannerItem;
    // A resource path; prepare accepts it by its leading ':' without looking on disk.
    item->fileName = QStringLiteral(":/icons/animated_banner.gif");
    item->linkUrl = ServerAddresses::makerSiteUrl().toString();
    // Show time 0: the built-in banner stays in sight without a timer.
    item->showTime = 0;
    pendingBanners.append(item);
    prepare(item);
}

void Banner::downloadImage(BannerItem *item)
{
    auto *image = new FileDownloader(this);
    image->setUrl(item->imgUrl);
    image->setFolder(imageFolder());
    image->setMaximumSize(maximumImageSize);
    image->setValidator(isBannerImage);
    // The lambda holds the raw item; the destructor disconnects the downloaders before it deletes
    // items.
    connect(image, &FileDownloader::done, this, [this, item](const QString &path) {
        item->fileName = path;
        prepare(item);
    });
    connect(image, &FileDownloader::error, this, [this, item] {
        // arrange deletes the failed item on its next pass.
        item->state = BannerItem::Failed;
        arrange();
    });
    image->download();
}

void Banner::prepare(BannerItem *item)
{
    QFile file(item->fileName);
    QSize imageSize;
    QByteArray format;
    // The cap on size holds for cached files too, and a file that will not open leaves the format
    // empty.
    if ((item->fileName.startsWith(QLatin1Char(':')) || fileExists(item->fileName))
        && file.size() <= maximumImageSize && file.open(QIODevice::ReadOnly))
        format = bannerImageFormat(&file, &imageSize);
    if (format.isEmpty()) {
        zvDebug() << "GIF is not valid! " << item->fileName;
        // Only downloaded pictures are removed from the cache; a resource file never is.
        if (!item->imgUrl.isEmpty() && fileExists(item->fileName))
            dropFromCache(item->fileName);
        item->state = BannerItem::Failed;
        arrange();
        return;
    }
    // A height under 10 is only logged; the picture is still shown.
    if (imageSize.height() < 10)
        zvDebug() << "GIF is not valid!";

    // Scaled down to maxHeight with its proportions kept; smaller pictures keep their size.
    const QSize shown = bannerDisplaySize(imageSize, maxHeight);
    item->width = quint16(shown.width());
    // The format found by the check is passed on, so QMovie does not guess it again.
    item->movie = new QMovie(item->fileName, format, this);
    item->movie->setScaledSize(shown);
    item->label = new QLabel(this);
    item->label->resize(shown);
    // The server's link is shown as it is written: a tool tip that looks like markup would
    // otherwise be laid out as rich text, pictures and all.
    if (!item->linkUrl.isEmpty())
        item->label->setToolTip(Qt::convertFromPlainText(item->linkUrl, Qt::WhiteSpaceNoWrap));
    item->label->setMovie(item->movie);
    item->label->hide();
    item->label->installEventFilter(this);
    // Only timed items get a timeout, and it ends their turn.
    if (item->showTime > 0)
        connect(&item->timer, &QTimer::timeout, this, [this, item] { endTurn(item); });
    item->state = BannerItem::Ready;
    arrange();
}

void Banner::arrange()
{
    // Items are removed during the loop, so it runs over a copy.
    const QList<BannerItem *> snapshot = pendingBanners;
    for (BannerItem *item : snapshot) {
        if (item->state == BannerItem::Waiting)
            continue;
        pendingBanners.removeOne(item);
        if (item->state == BannerItem::Failed)
            delete item;
        else if (item->showTime > 0)
            waitingBanners.append(item);
        else
            shownBanners.append(item);
    }
    // Every listed banner failed: the strip is not left empty.
    if (pendingBanners.isEmpty() && waitingBanners.isEmpty() && shownBanners.isEmpty() && !builtInAdded) {
        addBuiltInBanner();
        return;
    }
    while (shownBanners.size() < visibleBannersCount && !waitingBanners.isEmpty()) {
        // A random waiting item fills the free place; the loop condition keeps the bound above
        // zero.
        BannerItem *item = waitingBanners.takeAt(int(random.bounded(quint32(waitingBanners.size()))));
        // Seconds to milliseconds: a show time of 10 gives 10000 ms.
        item->timer.start(item->showTime * 1000);
        shownBanners.append(item);
    }
    // Labels are placed left to right with 5 px between them: widths of 300 and 200 put the second
    // label at x = 305.
    int x = 0;
    for (BannerItem *item : qAsConst(shownBanners)) {
        item->label->move(x, 0);
        item->label->show();
        // Only the banners in sight are decoded and animated.
        if (item->movie->state() == QMovie::NotRunning)
            item->movie->start();
        x += item->width + 5;
    }
}

void Banner::endTurn(BannerItem *item)
{
    item->timer.stop();
    // The expired item joins the waiting list before arrange runs; when it is the only one
    // waiting, it comes straight back.
    item->movie->stop();
    item->label->hide();
    shownBanners.removeOne(item);
    waitingBanners.append(item);
    arrange();
}

Banner::BannerItem *Banner::shownItemOf(const QObject *label) const
{
    // Only shown items are matched, so a click on a hidden label opens nothing.
    for (BannerItem *item : shownBanners)
        if (item->label == label)
            return item;
    return nullptr;
}

// A downloaded picture refused once is not tried again at the next start: should the server
// send it anew, it is refused before it reaches the cache.
void Banner::dropFromCache(const QString &fileName)
{
    // A file that cannot be removed is only logged.
    if (!QFile::remove(fileName))
        zvDebug() << "cannot remove the refused picture " << fileName;
}

bool Banner::eventFilter(QObject *watched, QEvent *event)
{
    // Only objects whose class is exactly QLabel are handled here; everything else goes to the
    // base filter.
    if (qstrcmp(watched->metaObject()->className(), "QLabel") != 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        setCursor(Qt::PointingHandCursor);
        // Enter is consumed after the cursor is set; Leave and release go on to the base filter.
        return true;
    case QEvent::Leave:
        setCursor(Qt::ArrowCursor);
        break;
    case QEvent::MouseButtonRelease:
        // The release opens the link of the shown banner under the cursor.
        if (const BannerItem *item = shownItemOf(watched))
            openWebLink(QUrl(item->linkUrl, QUrl::TolerantMode), this);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
