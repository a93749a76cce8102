#ifndef SAFEFILECOPY_H
#define SAFEFILECOPY_H

#include <QString>

#include <atomic>

// Putting a finished file in its place without ever losing the one it replaces.
namespace SafeFileCopy {

enum class Result { Copied, Cancelled, Failed };

// Copies source to target through a temporary file beside target, in pieces, checking every
// write, the flush and the commit; only a complete copy takes target's name. A file that was
// there stays whole until then, and the copy takes over its permissions; what is no regular file,
// or is protected from writing, is never replaced. May run on any thread; a set cancel flag stops
// it before the commit.
Result copy(const QString &source, const QString &target, const std::atomic_bool *cancelled,
            QString *errorText);

// "Не удалось записать файл «target»: <why>." for a file of bytesNeeded bytes that could not be saved
// there (the reason as writeFailureReason gives it, in the folder of the file a link leads to). Ask it
// once the partial file is gone, so the room it took counts as free again.
QString writeFailureText(const QString &target, qint64 bytesNeeded, const QString &systemText);

// Why writing bytesNeeded bytes into folder failed, in Russian, for the user: a missing or
// protected folder, a read-only or full disk, else the text given.
QString writeFailureReason(const QString &folder, qint64 bytesNeeded, const QString &otherwise);

// "12 КБ", "3,4 МБ", with a space that never breaks the line between number and unit.
QString sizeText(qint64 bytes);

}

#endif // SAFEFILECOPY_H
