#ifndef UNITS_H
#define UNITS_H

#include <QPaintDevice>

// The inch the templates were measured with; changing it moves every printed field.
constexpr double mmPerInch = 25.399931;

// Every length a template gives stays within this many millimetres of the paper's corner: far beyond
// any stack of sheets a template can have, and near enough that every device coordinate fits an int.
constexpr double maxCanvasMm = 10000.0;
// No text is printed larger than this.
constexpr double maxFontPoints = 1000.0;

// The length bounded to the canvas; a value that is not a number is 0.
inline double boundedMm(double mm)
{
    if (!(mm == mm))
        return 0.0;
    return mm < -maxCanvasMm ? -maxCanvasMm : (mm > maxCanvasMm ? maxCanvasMm : mm);
}

inline double dotsPerMm(const QPaintDevice &device)
{
    return device.logicalDpiX() / mmPerInch;
}

#endif // UNITS_H
