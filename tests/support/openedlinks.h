#ifndef OPENEDLINKS_H
#define OPENEDLINKS_H

#include <QList>
#include <QObject>
#include <QUrl>

// Catches what the program hands to the system browser or file handler while it lives:
// offscreen, QDesktopServices would open nothing and report nothing.
class OpenedLinks : public QObject
{
    Q_OBJECT
public:
    OpenedLinks();
    ~OpenedLinks() override;

    QList<QUrl> links;

public slots:
    void openUrl(const QUrl &url);
};

#endif // OPENEDLINKS_H
