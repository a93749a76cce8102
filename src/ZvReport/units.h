#ifndef UNITS_H
#define UNITS_H

#include <QPaintDevice>

// The inch the templates were measured with; changing it moves every printed field.
constexpr double mmPerInch = 25.399931;

inline double dotsPerMm(const QPaintDevice &device)
{
    return device.logicalDpiX() / mmPerInch;
}

#endif // UNITS_H
