#include "printtextdocument.h"

#include <QImage>

// Returning nothing would let the image handler open the name as a file on its own.
QVariant PrintTextDocument::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(name)
    if (type == QTextDocument::ImageResource) {
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return nothing;
    }
    return QStringLiteral("");
}
