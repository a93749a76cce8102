// A stored value reaches the sheet as rich text through a template's variable reference.
#include "fuzzapplication.h"

#include "ZvReport/reportpage.h"
#include "ZvReport/textfield.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReportPage page;
    auto *field = new TextField;
    field->x = 10.0;
    field->y = 10.0;
    field->width = 120.0;
    field->height = 40.0;
    field->id = QStringLiteral("$V{value}");
    page.addField(field);
    page.setVariable(QStringLiteral("value"), FuzzApplication::text(data, size));
    page.setDataMode(true);

    QImage sheet(600, 300, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    field->prepare();
    field->paint(&painter, 4.0, 0.0);
    return 0;
}
