#ifndef SHEETRECORDING_H
#define SHEETRECORDING_H

#include <QPaintDevice>
#include <QPaintEngine>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

// The drawing of a sheet kept as the calls a painter made, to be made again on another painter
// (a PDF printer) at the cost of those calls alone. QPicture would do the same, but it turns every
// rectangle into a path: a QR code of 2,500 modules then costs the PDF writer five times as much.
class SheetRecording : public QPaintDevice
{
public:
    // The device answers its metrics as `like` does, so text lays out as on that device.
    explicit SheetRecording(const QPaintDevice &like);
    ~SheetRecording() override;

    QPaintEngine *paintEngine() const override;
    void replay(QPainter &painter) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;

    std::unique_ptr<Engine> engine;
    int metrics[QPaintDevice::PdmDevicePixelRatioScaled + 1] = {};
};

#endif // SHEETRECORDING_H
