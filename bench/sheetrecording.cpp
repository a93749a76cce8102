/*
 * Records what a QPainter draws as a byte stream and replays it onto another painter.
 * SheetRecording is a paint device whose metrics copy another device, so layout done on it matches
 * that device; its Engine writes each state change and drawing call as a Call tag followed by its
 * arguments through QDataStream. replay reads the tags back in the same order, and makeCall
 * applies each one to the target painter until the data ends or the stream fails.
 */
#include "sheetrecording.h"

#include <QDataStream>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <QVector>

namespace {

// Each tag is written as one signed byte numbered by its place here, so recording and replay must
// use the same list.
enum class Call : qint8 {
    Pen, Brush, BrushOrigin, Font, Background, BackgroundMode, Transform, ClipEnabled, ClipRegion, ClipPath,
    Hints, Composition, Opacity, Rects, Lines, Path, Polygon, Pixmap, Text
};

QDataStream &operator<<(QDataStream &out, Call call)
{
    return out << qint8(call);
}

QDataStream &operator>>(QDataStream &in, Call &call)
{
    qint8 value = 0;
    in >> value;
    call = Call(value);
    return in;
}

// Default-constructs a value and streams into it; arguments must be read in exactly the order
// Engine wrote them.
template<typename T>
T read(QDataStream &in)
{
    T value;
    in >> value;
    return value;
}

// One call read back and made on the painter.
void makeCall(Call call, QDataStream &in, QPainter &p)
{
    switch (call) {
    case Call::Pen: p.setPen(read<QPen>(in)); break;
    case Call::Brush: p.setBrush(read<QBrush>(in)); break;
    case Call::BrushOrigin: p.setBrushOrigin(read<QPointF>(in)); break;
    case Call::Font: p.setFont(read<QFont>(in)); break;
    case Call::Background: p.setBackground(read<QBrush>(in)); break;
    case Call::BackgroundMode: p.setBackgroundMode(Qt::BGMode(read<qint32>(in))); break;
    case Call::Transform: p.setTransform(read<QTransform>(in)); break;
    case Call::ClipEnabled: p.setClipping(read<bool>(in)); break;
    case Call::ClipRegion: {
        const QRegion region = read<QRegion>(in);
        // The region is read in a statement of its own because the evaluation order of function
        // arguments is unspecified, and the region must leave the stream before the operation
        // does.
        p.setClipRegion(region, Qt::ClipOperation(read<qint32>(in)));
        break;
    }
    case Call::ClipPath: {
        const QPainterPath path = read<QPainterPath>(in);
        p.setClipPath(path, Qt::ClipOperation(read<qint32>(in)));
        break;
    }
    case Call::Hints: {
        // The recorded flags are turned on and all others off, so the painter ends with exactly
        // the recorded hints.
        const QPainter::RenderHints hints(read<qint32>(in));
        p.setRenderHints(hints, true);
        p.setRenderHints(~hints, false);
        break;
    }
    case Call::Composition: p.setCompositionMode(QPainter::CompositionMode(read<qint32>(in))); break;
    case Call::Opacity: p.setOpacity(read<double>(in)); break;
    case Call::Rects: p.drawRects(read<QVector<QRectF>>(in)); break;
    case Call::Lines: p.drawLines(read<QVector<QLineF>>(in)); break;
    case Call::Path: p.drawPath(read<QPainterPath>(in)); break;
    case Call::Polygon: {
        const QPolygonF polygon = read<QPolygonF>(in);
        // Polyline mode draws an open line; winding mode fills by winding, and every other mode
        // fills odd-even.
        const auto mode = QPaintEngine::PolygonDrawMode(read<qint32>(in));
        if (mode == QPaintEngine::PolylineMode)
            p.drawPolyline(polygon);
        else
            p.drawPolygon(polygon, mode == QPaintEngine::WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        break;
    }
    case Call::Pixmap: {
        const QRectF target = read<QRectF>(in);
        const QPixmap pixmap = read<QPixmap>(in);
        p.drawPixmap(target, pixmap, read<QRectF>(in));
        break;
    }
    case Call::Text: {
        const QPointF point = read<QPointF>(in);
        const QString text = read<QString>(in);
        const QFont font = read<QFont>(in);
        // The text's font applies only to this call, and the painter's own font is restored so
        // later calls keep it.
        const QFont kept = p.font();
        p.setFont(font);
        p.drawText(point, text);
        p.setFont(kept);
        break;
    }
    }
}

}

// Writes each call down; the painter's state is kept in the order QPicture keeps it, transform
// before clip, since a clip is given in the coordinates of its time.
class SheetRecording::Engine : public QPaintEngine
{
public:
    // Every feature is claimed so that QPainter passes its calls here as they are instead of
    // emulating them with simpler ones.
    Engine()
        : QPaintEngine(AllFeatures)
        , out(&bytes, QIODevice::WriteOnly)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    // Only the dirty parts are written, each as a tag and its values; the clip operation travels
    // with both the clip region and the clip path.
    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            out << Call::Pen << state.pen();
        if (dirty & DirtyBrush)
            out << Call::Brush << state.brush();
        if (dirty & DirtyBrushOrigin)
            out << Call::BrushOrigin << state.brushOrigin();
        if (dirty & DirtyFont)
            out << Call::Font << state.font();
        if (dirty & DirtyBackground)
            out << Call::Background << state.backgroundBrush();
        if (dirty & DirtyBackgroundMode)
            out << Call::BackgroundMode << qint32(state.backgroundMode());
        if (dirty & DirtyTransform)
            out << Call::Transform << state.transform();
        if (dirty & DirtyClipEnabled)
            out << Call::ClipEnabled << state.isClipEnabled();
        if (dirty & DirtyClipRegion)
            out << Call::ClipRegion << state.clipRegion() << qint32(state.clipOperation());
        if (dirty & DirtyClipPath)
            out << Call::ClipPath << state.clipPath() << qint32(state.clipOperation());
        if (dirty & DirtyHints)
            out << Call::Hints << qint32(state.renderHints());
        if (dirty & DirtyCompositionMode)
            out << Call::Composition << qint32(state.compositionMode());
        if (dirty & DirtyOpacity)
            out << Call::Opacity << state.opacity();
    }

    void drawRects(const QRectF *rects, int count) override
    {
        // The raw array is copied into a vector, so its count travels with it.
        out << Call::Rects << QVector<QRectF>(rects, rects + count);
    }
    void drawLines(const QLineF *lines, int count) override
    {
        out << Call::Lines << QVector<QLineF>(lines, lines + count);
    }
    void drawPath(const QPainterPath &path) override
    {
        out << Call::Path << path;
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        // The draw mode follows the points so replay can tell a polyline from a filled polygon.
        out << Call::Polygon << QPolygonF(QVector<QPointF>(points, points + count)) << qint32(mode);
    }
    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        out << Call::Pixmap << target << pixmap << source;
    }
    // The item's font counts in full: what it leaves unset would otherwise come from the
    // printer's default font.
    void drawTextItem(const QPointF &point, const QTextItem &item) override
    {
        QFont font = item.font();
        font.resolve(QFont::AllPropertiesResolved);
        out << Call::Text << point << item.text() << font;
    }

    QByteArray bytes;

private:
    QDataStream out;
};

// Every metric is copied once from the given device; later changes to that device are not seen.
SheetRecording::SheetRecording(const QPaintDevice &like)
    : engine(new Engine)
{
    metrics[PdmWidth] = like.width();
    metrics[PdmHeight] = like.height();
    metrics[PdmWidthMM] = like.widthMM();
    metrics[PdmHeightMM] = like.heightMM();
    metrics[PdmNumColors] = like.colorCount();
    metrics[PdmDepth] = like.depth();
    metrics[PdmDpiX] = like.logicalDpiX();
    metrics[PdmDpiY] = like.logicalDpiY();
    metrics[PdmPhysicalDpiX] = like.physicalDpiX();
    metrics[PdmPhysicalDpiY] = like.physicalDpiY();
    metrics[PdmDevicePixelRatio] = like.devicePixelRatio();
    // This metric is kept scaled by devicePixelRatioFScale, so a fractional ratio such as 1.5
    // survives as an integer.
    metrics[PdmDevicePixelRatioScaled] = int(like.devicePixelRatioF() * devicePixelRatioFScale());
}

SheetRecording::~SheetRecording() = default;

// The engine belongs to this device and is destroyed with it.
QPaintEngine *SheetRecording::paintEngine() const
{
    return engine.get();
}

// The bytes written so far, as the stream appends each call to them.
QByteArray SheetRecording::calls() const
{
    return engine->bytes;
}

void SheetRecording::replay(const QByteArray &calls, QPainter &painter)
{
    QDataStream in(calls);
    // Stops at the end of the data, or once a read has failed, e.g. on truncated bytes.
    while (!in.atEnd() && in.status() == QDataStream::Ok)
        makeCall(read<Call>(in), in, painter);
}

int SheetRecording::metric(PaintDeviceMetric which) const
{
    // Answers from the values copied in the constructor.
    return metrics[which];
}
