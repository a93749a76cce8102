/*
 * Offers a paint device whose engine keeps only rectangles: drawRects maps each through the
 * painter's current transform and stores it, while paths, polygons, lines, pixmaps and text are
 * dropped. The device reports a landscape page of 297 by 210 mm at the given resolution, so a
 * painter sizes its drawing as for that page.
 */
#include "paintrecorder.h"

#include <QPaintEngine>
#include <QTransform>

class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        // Only the transform is tracked; pen, brush and clip changes do not affect what is
        // recorded.
        if (state.state() & QPaintEngine::DirtyTransform)
            transform = state.transform();
    }

    void drawRects(const QRectF *rects, int count) override
    {
        // Rectangles are stored in device pixels: a 10-unit square under a scale of 2 is kept as
        // 20 by 20.
        for (int i = 0; i < count; ++i)
            recorded.append(transform.mapRect(rects[i]));
    }

    // Everything else is accepted and dropped.
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawLines(const QLineF *, int) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}

    QTransform transform;
    QList<QRectF> recorded;
};

PaintRecorder::PaintRecorder(int dotsPerInch)
    : dpi(dotsPerInch)
    , engine(new RecordingEngine)
{
}

PaintRecorder::~PaintRecorder() = default;

QPaintEngine *PaintRecorder::paintEngine() const
{
    return engine.get();
}

const QList<QRectF> &PaintRecorder::rects() const
{
    return engine->recorded;
}

void PaintRecorder::clear()
{
    engine->recorded.clear();
}

int PaintRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        // Millimetres go through inches to pixels: at 300 dpi the width is 297 * 300 / 25.4 =
        // 3507.9, rounded to 3508, and the height comes to 2480.
        return qRound(297.0 * dpi / 25.4);
    case PdmHeight:
        return qRound(210.0 * dpi / 25.4);
    case PdmWidthMM:
        return 297;
    case PdmHeightMM:
        return 210;
    case PdmNumColors:
        return 2;
    case PdmDepth:
        return 1;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return dpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}
