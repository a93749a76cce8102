// A stored value reaches the sheet as rich text through a template's variable reference.
// The faults lie in substituting and laying the value out, not in rasterising glyphs: the field
// is painted at a low resolution onto an image of its own size, which is all the layout needs.
#include "fuzzapplication.h"

#include "ZvReport/reportpage.h"
#include "ZvReport/textfield.h"

#include <QImage>
#include <QPainter>

namespace {

constexpr double dotsPerMm = 2.0;

}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReportPage page;
    auto *field = new TextField;
    field->width = 60.0;
    field->height = 20.0;
    field->id = QStringLiteral("$V{value}");
    page.addField(field);
    page.setVariable(QStringLiteral("value"), FuzzApplication::text(data, size));
    page.setDataMode(true);

    QImage sheet(int(field->width * dotsPerMm), int(field->height * dotsPerMm), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    field->prepare();
    field->paint(&painter, dotsPerMm, 0.0);
    return 0;
}
