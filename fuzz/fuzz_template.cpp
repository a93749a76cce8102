// A .zvrpt file as the designer and the printing read it: loaded, then one sheet painted.
#include "fuzzapplication.h"

#include "ZvReport/abstractfield.h"
#include "ZvReport/reportpage.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.zvrpt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    ReportPage page;
    QString reason;
    if (!page.load(path, &reason))
        return 0;
    QImage sheet(300, 210, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (AbstractField *field : page.fields()) {
        field->prepare();
        field->paint(&painter, 1.0, 0.0);
    }
    return 0;
}
