// A .zvrpt file as the designer and the printing read it: loaded, then one sheet painted.
#include "fuzzapplication.h"

#include "ZvReport/abstractfield.h"
#include "ZvReport/reportpage.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>

#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>

namespace {

// Qt's JSON parser loses part of what it has read on some files: malformed ones
// (corpus/template/leak-qt-json-parser) and ones that repeat a key holding an array or an object
// (corpus/template/leak-qt-json-duplicate-key). Telling that leak from ours took whole stacks at
// every allocation, which made the target several times slower; such a file is loaded unwatched.
bool qtJsonParserLeaks(const QByteArray &bytes)
{
    __lsan::ScopedDisabler unwatched;
    const size_t before = __sanitizer_get_current_allocated_bytes();
    QJsonParseError error;
    QJsonDocument::fromJson(bytes, &error);
    return __sanitizer_get_current_allocated_bytes() != before;
}

}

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
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    if (file.write(bytes) != bytes.size())
        abort();
    file.close();

    ReportPage page;
    QString reason;
    if (qtJsonParserLeaks(bytes)) {
        __lsan::ScopedDisabler unwatched;
        page.load(path, &reason);
        return 0;
    }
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
