#include "sheetrecording.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <QVector>

// Keeps each call as a step that makes it again; the painter's state is kept in the order
// QPicture keeps it, transform before clip, since a clip is given in the coordinates of its time.
class SheetRecording::Engine : public QPaintEngine
{
public:
    Engine()
        : QPaintEngine(AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            add([pen = state.pen()](QPainter &p) { p.setPen(pen); });
        if (dirty & DirtyBrush)
            add([brush = state.brush()](QPainter &p) { p.setBrush(brush); });
        if (dirty & DirtyBrushOrigin)
            add([origin = state.brushOrigin()](QPainter &p) { p.setBrushOrigin(origin); });
        if (dirty & DirtyFont)
            add([font = state.font()](QPainter &p) { p.setFont(font); });
        if (dirty & DirtyBackground)
            add([brush = state.backgroundBrush()](QPainter &p) { p.setBackground(brush); });
        if (dirty & DirtyBackgroundMode)
            add([mode = state.backgroundMode()](QPainter &p) { p.setBackgroundMode(mode); });
        if (dirty & DirtyTransform)
            add([transform = state.transform()](QPainter &p) { p.setTransform(transform); });
        if (dirty & DirtyClipEnabled)
            add([on = state.isClipEnabled()](QPainter &p) { p.setClipping(on); });
        if (dirty & DirtyClipRegion)
            add([region = state.clipRegion(), op = state.clipOperation()](QPainter &p) { p.setClipRegion(region, op); });
        if (dirty & DirtyClipPath)
            add([path = state.clipPath(), op = state.clipOperation()](QPainter &p) { p.setClipPath(path, op); });
        if (dirty & DirtyHints)
            add([hints = state.renderHints()](QPainter &p) { p.setRenderHints(hints, true); p.setRenderHints(~hints, false); });
        if (dirty & DirtyCompositionMode)
            add([mode = state.compositionMode()](QPainter &p) { p.setCompositionMode(mode); });
        if (dirty & DirtyOpacity)
            add([opacity = state.opacity()](QPainter &p) { p.setOpacity(opacity); });
    }

    void drawRects(const QRectF *rects, int count) override
    {
        add([list = QVector<QRectF>(rects, rects + count)](QPainter &p) { p.drawRects(list); });
    }
    void drawLines(const QLineF *lines, int count) override
    {
        add([list = QVector<QLineF>(lines, lines + count)](QPainter &p) { p.drawLines(list); });
    }
    void drawPath(const QPainterPath &path) override
    {
        add([path](QPainter &p) { p.drawPath(path); });
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        add([polygon = QPolygonF(QVector<QPointF>(points, points + count)), mode](QPainter &p) {
            if (mode == PolylineMode)
                p.drawPolyline(polygon);
            else
                p.drawPolygon(polygon, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        });
    }
    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        add([target, pixmap, source](QPainter &p) { p.drawPixmap(target, pixmap, source); });
    }
    // Text is laid out again from its characters, as QPicture does. The item's font counts in full:
    // what it leaves unset would otherwise come from the printer's default font.
    void drawTextItem(const QPointF &point, const QTextItem &item) override
    {
        QFont font = item.font();
        font.resolve(QFont::AllPropertiesResolved);
        add([point, text = item.text(), font](QPainter &p) {
            const QFont kept = p.font();
            p.setFont(font);
            p.drawText(point, text);
            p.setFont(kept);
        });
    }

    void replay(QPainter &painter) const
    {
        for (const auto &step : steps)
            step(painter);
    }

private:
    void add(std::function<void(QPainter &)> step) { steps.push_back(std::move(step)); }

    std::vector<std::function<void(QPainter &)>> steps;
};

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
    metrics[PdmDevicePixelRatioScaled] = int(like.devicePixelRatioF() * devicePixelRatioFScale());
}

SheetRecording::~SheetRecording() = default;

QPaintEngine *SheetRecording::paintEngine() const
{
    return engine.get();
}

void SheetRecording::replay(QPainter &painter) const
{
    engine->replay(painter);
}

int SheetRecording::metric(PaintDeviceMetric which) const
{
    return metrics[which];
}
