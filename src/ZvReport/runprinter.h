#ifndef RUNPRINTER_H
#define RUNPRINTER_H

#include <memory>

class QPrinter;

// The printer of one print run, shared by the pages printed in it. It is set up when the first
// sheet goes to it: setting a printer up asks the print server for its queues and their paper, so a
// run asks once, and a run that only writes files never asks at all.
class RunPrinter
{
public:
    RunPrinter();
    ~RunPrinter();
    RunPrinter(const RunPrinter &) = delete;
    RunPrinter &operator=(const RunPrinter &) = delete;

    QPrinter *printer();

private:
    std::unique_ptr<QPrinter> setUp;
};

#endif // RUNPRINTER_H
