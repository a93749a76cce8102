#ifndef SAVETARGET_H
#define SAVETARGET_H

#include <QString>

// The name the user gives a file to save may lead to something that is no file at all (a named pipe,
// a device, a socket, a folder), or to a file protected from writing: such a target is left as it is.
// A link is followed: what counts is the file it leads to.

// "«…» — не обычный файл (именованный канал)" when path leads to something that exists and is no
// regular file; empty for a regular file and for nothing at all.
QString notAFileProblem(const QString &path);

// Why a file saved under path must not take its place, in Russian, for the user, naming it: no regular
// file, or one protected from writing. Empty when a new file may be written there or the file there
// replaced.
QString writableTargetProblem(const QString &path);

// The file a save under path writes: for a link to a file, that file, so the link stays and the file it
// leads to takes what is saved; otherwise path itself.
QString fileLinkLeadsTo(const QString &path);

#endif // SAVETARGET_H
