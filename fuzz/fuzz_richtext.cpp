// A template's text field, rich text of the template's own, filled with a stored value, which
// reaches the sheet as typed text. An input's first line is the field's text and the rest the
// value; an input of one line is the value of a field holding only its reference.
// The faults lie in substituting and laying the text out, not in rasterising glyphs: the field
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
    const QString input = FuzzApplication::text(data, size);
    const int lineEnd = input.indexOf(QLatin1Char('\n'));
    field->id = lineEnd < 0 ? QStringLiteral("$V{value}") : input.left(lineEnd);
    page.addField(field);
    page.setVariable(QStringLiteral("value"), lineEnd < 0 ? input : input.mid(lineEnd + 1));
    page.setDataMode(true);

    QImage sheet(int(field->width * dotsPerMm), int(field->height * dotsPerMm), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    field->prepare();
    field->paint(&painter, dotsPerMm, 0.0);
    return 0;
}
