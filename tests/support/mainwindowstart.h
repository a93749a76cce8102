#ifndef MAINWINDOWSTART_H
#define MAINWINDOWSTART_H

#include <memory>

class MainWindow;

// The main window reads its settings in a task 200 ms after construction (later on a loaded
// machine), after its start-up task. A test waits for that task instead of a fixed time: a stored
// column width that only the task applies shows when it has run.
namespace MainWindowStart {

std::unique_ptr<MainWindow> openSettled();
// For a window made by the test itself: storeMarker() before it, waitForSettings() after.
void storeMarker();
bool waitForSettings(const MainWindow &window);
// Whether the window's settings task has run.
bool settingsRead(const MainWindow &window);

}

#endif // MAINWINDOWSTART_H
