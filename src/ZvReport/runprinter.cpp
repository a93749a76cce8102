/*
 * Builds the run's screen-resolution QPrinter on first request, then returns that same one.
 */
#include "runprinter.h"

#include <QPrinter>

RunPrinter::RunPrinter() = default;

RunPrinter::~RunPrinter() = default;

QPrinter *RunPrinter::printer()
{
    if (!setUp)
        setUp.reset(new QPrinter(QPrinter::ScreenResolution));
    return setUp.get();
}
