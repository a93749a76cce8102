#ifndef PRIVATEFILES_H
#define PRIVATEFILES_H

#include <QString>

// The records hold students' names, birth dates and SNILS numbers: what the program writes is for
// its user alone. Folders it creates are 0700 and files 0600; a folder that exists keeps the
// permissions its administrator gave it, and a file the program replaces keeps the replaced mode.

// Makes every folder and file the process creates from now on its user's alone (umask 077 where
// there is one). main() calls it first of all; tests call it too.
void keepNewFilesPrivate();

// Gives a file the program has just made (a copy that took its source's mode) the mode of a new file.
bool makeFilePrivate(const QString &path);

// Makes a folder its user's alone (0700); false when its permissions cannot be changed.
bool makeFolderPrivate(const QString &path);

// Gives replacement the permissions of the file it is about to replace; nothing when there is none.
bool takeModeOf(const QString &replaced, const QString &replacement);

#endif // PRIVATEFILES_H
