#ifndef SHEETRECORDING_H
#define SHEETRECORDING_H

#include <QByteArray>
#include <QPaintDevice>
#include <QPaintEngine>

#include <memory>

class QPainter;

// The drawing of a sheet kept as the calls a painter made, written out as data, to be made again
// on another painter (a PDF printer), in this process or another, at the cost of those calls
// alone: each text is drawn again from its characters, font and place. QPicture would do the same,
// but it turns every rectangle into a path: a QR code of 2,500 modules then costs the PDF writer
// five times as much.
class SheetRecording : public QPaintDevice
{
public:
    // The device answers its metrics as `like` does, so text lays out as on that device.
    explicit SheetRecording(const QPaintDevice &like);
    ~SheetRecording() override;

    QPaintEngine *paintEngine() const override;
    // The calls, once the painter has ended.
    QByteArray calls() const;
    static void replay(const QByteArray &calls, QPainter &painter);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;

    std::unique_ptr<Engine> engine;
    int metrics[QPaintDevice::PdmDevicePixelRatioScaled + 1] = {};
};

#endif // SHEETRECORDING_H
