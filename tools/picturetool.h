#ifndef PICTURETOOL_H
#define PICTURETOOL_H

#include <QString>

class QWidget;

#include <functional>

// The frame of a picture tool: its own temporary folders, the application object, the folder
// named on the command line. takePictures gets that folder and returns false when any picture
// failed; the exit code says so.
int runPictureTool(int argc, char **argv, const std::function<bool(const QString &folder)> &takePictures);

// Shows each tab of the widget's "tabWidget" in turn and saves it as <folder>/<prefix><index>.png;
// false when the widget has no tabs or a picture was not saved.
bool saveEveryTab(QWidget *widget, const QString &folder, const QString &prefix);

#endif // PICTURETOOL_H
