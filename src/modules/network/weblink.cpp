#include "modules/network/weblink.h"

#include "core/logging.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace {

// Without a browser nothing at all would happen on the click. The address is plain, selectable
// text, so that the clerk can copy it into a browser by hand; it may come from a server, so it is
// never read as markup.
void tellLinkDidNotOpen(const QUrl &url, QWidget *parent)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Ссылка не открылась"),
                                QStringLiteral("Не удалось открыть страницу в браузере.\n"
                                               "Скопируйте адрес и откройте его в браузере вручную:\n\n")
                                    + url.toString(),
                                QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

}

bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

bool openWebLink(const QUrl &url, QWidget *parent)
{
    if (!isWebLink(url)) {
        zvDebug() << "link refused, not a web page: " << url.toString();
        return false;
    }
    if (QDesktopServices::openUrl(url))
        return true;
    zvDebug() << "no browser opened " << url.toString();
    tellLinkDidNotOpen(url, parent);
    return false;
}
