#ifndef BANNER_H
#define BANNER_H

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QWidget>

class QLabel;
class QMovie;
class QTimer;

// The news strip over the document list: the banners the maker's server lists, downloaded and
// kept for offline starts, shown side by side as animated pictures and rotated when their time
// is up; a click opens a banner's link. Without list or network it shows the built-in banner.
class Banner : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 maximumListSize = 256 * 1024;
    static constexpr qint64 maximumImageSize = 4 * 1024 * 1024;

    explicit Banner(QWidget *parent);
    ~Banner() override;

    // The list's file and the images' folder inside the download cache.
    static QString imageFolder();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct BannerItem;

    void start();
    void onListArrived(const QString &path);
    void onListFailed();
    bool parseFile(const QString &path);
    void fixStripHeight();
    void addBuiltInBanner();
    void downloadImage(BannerItem *item);
    void prepare(BannerItem *item);
    void arrange();
    void endTurn(BannerItem *item);
    BannerItem *shownItemOf(const QObject *label) const;
    static void dropFromCache(const QString &fileName);

    QList<BannerItem *> pendingBanners;
    QList<BannerItem *> waitingBanners;
    QList<BannerItem *> shownBanners;
    quint16 maxHeight = 100;
    quint8 visibleBannersCount = 2;
    bool builtInAdded = false;
    QRandomGenerator random;
};

#endif // BANNER_H
