#ifndef PAINTRECORDER_H
#define PAINTRECORDER_H

#include <QList>
#include <QPaintDevice>
#include <QRectF>

#include <memory>

class RecordingEngine;

// A paint device that draws nothing and keeps every rectangle painted on it, in device
// coordinates and painting order: a table's cells, for instance, one rectangle each.
class PaintRecorder : public QPaintDevice
{
public:
    // A landscape A4 sheet at dpi dots per inch.
    explicit PaintRecorder(int dpi);
    ~PaintRecorder() override;

    QPaintEngine *paintEngine() const override;
    const QList<QRectF> &rects() const;
    void clear();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int dpi;
    std::unique_ptr<RecordingEngine> engine;
};

#endif // PAINTRECORDER_H
