#ifndef PICTURETOOL_H
#define PICTURETOOL_H

#include <QString>

#include <functional>

// The frame of a picture tool: its own temporary folders, the application object, the folder
// named on the command line. takePictures gets that folder and returns false when any picture
// failed; the exit code says so.
int runPictureTool(int argc, char **argv, const std::function<bool(const QString &folder)> &takePictures);

#endif // PICTURETOOL_H
