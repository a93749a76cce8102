// Draws the designer's tool bar images into src/resources/images.
// Build and run: g++ -fPIC draw_designer_icons.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/icons && /tmp/icons <out dir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {
// Outline and text colour, page fill, and the green and red used for add and remove signs.
const QColor ink(40, 60, 90);
const QColor paper(250, 250, 245);
const QColor plus(30, 140, 60);
const QColor minus(190, 40, 40);

// Each icon is drawn on a transparent 56 by 48 canvas in pixel coordinates and saved under the
// given name in dir.
void save(const QString &dir, const QString &name, const std::function<void(QPainter &)> &draw)
{
    QImage image(56, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    image.save(dir + QLatin1Char('/') + name);
}

// Draws the page outline from (8, 5) to (40, 43), leaving the lower right corner free for the
// badge to overlap.
void sheet(QPainter &p)
{
    p.setPen(QPen(ink, 2));
    p.setBrush(paper);
    p.drawRect(QRectF(8, 5, 32, 38));
}

// A 20 px disc centred at (42, 34) with a white bar across it; with add a second, vertical bar
// turns the bar into a plus.
void badge(QPainter &p, bool add)
{
    p.setPen(Qt::NoPen);
    p.setBrush(add ? plus : minus);
    p.drawEllipse(QRectF(32, 24, 20, 20));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(37, 34), QPointF(47, 34));
    if (add)
        p.drawLine(QPointF(42, 29), QPointF(42, 39));
}

// The lens is centred at (23, 19) with radius 13 and the handle runs from (33, 29) to (46, 42);
// the minus or plus sign is centred on the lens.
void magnifier(QPainter &p, bool in)
{
    p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(paper);
    p.drawEllipse(QRectF(10, 6, 26, 26));
    p.drawLine(QPointF(33, 29), QPointF(46, 42));
    p.setPen(QPen(in ? plus : minus, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 19), QPointF(30, 19));
    if (in)
        p.drawLine(QPointF(23, 12), QPointF(23, 26));
}
}

int main(int argc, char **argv)
{
    // The application object is needed before fonts and text can be drawn on the images.
    QGuiApplication app(argc, argv);
    // Without an argument the images go into the current folder.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    save(dir, "zoomIn.png", [](QPainter &p) { magnifier(p, true); });
    save(dir, "zoomOut.png", [](QPainter &p) { magnifier(p, false); });
    save(dir, "textFieldAdd.png", [](QPainter &p) {
        sheet(p);
        QFont font(QStringLiteral("Serif"));
        font.setPixelSize(24);
        font.setBold(true);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(8, 5, 32, 30), Qt::AlignCenter, QStringLiteral("T"));
        badge(p, true);
    });
    save(dir, "tableFieldAdd.png", [](QPainter &p) {
        sheet(p);
        p.setPen(QPen(ink, 1.5));
        // Row lines at y 12, 19, 26 and 33 plus the column lines at x 20 and 28 make a grid of
        // three by three cells, each about 8 by 7 px.
        for (int row = 0; row < 4; ++row)
            p.drawLine(QPointF(12, 12 + row * 7), QPointF(36, 12 + row * 7));
        p.drawLine(QPointF(20, 12), QPointF(20, 33));
        p.drawLine(QPointF(28, 12), QPointF(28, 33));
        badge(p, true);
    });
    save(dir, "qrFieldAdd.png", [](QPainter &p) {
        sheet(p);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        const char *modules[] = {"1110101", "1010011", "1110110", "0001001", "1101111", "0110101", "1011011"};
        // Each '1' fills a 3.5 px square, so row 2, column 3 is drawn at (22.5, 17) and the whole
        // grid spans 24.5 px from (12, 10).
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c)
                if (modules[r][c] == '1')
                    p.drawRect(QRectF(12 + c * 3.5, 10 + r * 3.5, 3.5, 3.5));
        badge(p, true);
    });
    save(dir, "fieldRemove.png", [](QPainter &p) {
        sheet(p);
        // A dashed, unfilled rectangle stands for a field.
        p.setPen(QPen(ink, 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(12, 14, 24, 12));
        badge(p, false);
    });
    return 0;
}
