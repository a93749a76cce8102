/*
 * Copies a file onto a target through QSaveFile, so the target is replaced only by a commit after
 * every byte is written, and turns failures into Russian messages for the user. copy first refuses
 * targets that writableTargetProblem objects to and opens the source. writeWhole then streams the
 * source in 1 MiB pieces with unbuffered writes, checking the cancel flag before each piece and
 * before the commit. Failure texts are built only after writeWhole has returned and its QSaveFile
 * is gone. writeFailureReason probes folder and disk in a fixed order, and sizeText formats sizes
 * in the Russian locale.
 */
#include "safefilecopy.h"

#include "core/savetarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStorageInfo>

namespace SafeFileCopy {

namespace {

// One MiB per read: a 2.5 MiB file goes in three pieces of 1, 1 and 0.5 MiB.
constexpr qint64 pieceSize = 1024 * 1024;

// Unbuffered: a write that does not fit shows at once, not at a commit that may not notice.
bool writeAll(QSaveFile &target, const QByteArray &piece)
{
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; a result
    // of 0 or -1 ends it as a failure.
    for (qint64 done = 0; done < piece.size();) {
        const qint64 written = target.write(piece.constData() + done, piece.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

Result failWith(const QString &text, QString *errorText)
{
    *errorText = text;
    return Result::Failed;
}

enum class Written { Whole, Cancelled, ReadFailed, WriteFailed };

// The unfinished copy beside the target goes with the save file when this returns, before any
// failure is described: the free space named is the space the clerk really has.
Written writeWhole(QFile &input, const QString &target, const std::atomic_bool *cancelled, QString *systemText)
{
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *systemText = output.errorString();
        return Written::WriteFailed;
    }
    // Counts down from the size at the start: a source that grows meanwhile is copied only up to
    // that size, and one that shrinks makes read return empty, which is reported as a read
    // failure.
    for (qint64 left = input.size(); left > 0;) {
        // Returning drops the QSaveFile without a commit, which discards the temporary file and
        // leaves target untouched.
        if (cancelled && *cancelled)
            return Written::Cancelled;
        const QByteArray piece = input.read(qMin(left, pieceSize));
        if (piece.isEmpty()) {
            *systemText = input.errorString();
            return Written::ReadFailed;
        }
        if (!writeAll(output, piece)) {
            *systemText = output.errorString();
            return Written::WriteFailed;
        }
        left -= piece.size();
    }
    // Checked once more after the last piece, so a cancel that comes during the final write still
    // keeps the old file.
    if (cancelled && *cancelled)
        return Written::Cancelled;
    // The size comparison catches a short copy; commit is the step that puts the new file under
    // target's name.
    if (!output.flush() || output.size() != input.size() || !output.commit()) {
        *systemText = output.errorString();
        return Written::WriteFailed;
    }
    return Written::Whole;
}

QString readFailureText(const QString &source, const QString &systemText)
{
    return QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(QDir::toNativeSeparators(source), systemText);
}

}

Result copy(const QString &source, const QString &target, const std::atomic_bool *cancelled, QString *errorText)
{
    // Pipes, devices, folders and write-protected files are refused before anything is opened or
    // created.
    const QString targetProblem = writableTargetProblem(target);
    if (!targetProblem.isEmpty())
        return failWith(targetProblem, errorText);
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return failWith(readFailureText(source, input.errorString()), errorText);
    QString systemText;
    switch (writeWhole(input, target, cancelled, &systemText)) {
    case Written::Whole:
        return Result::Copied;
    case Written::Cancelled:
        return Result::Cancelled;
    case Written::ReadFailed:
        return failWith(readFailureText(source, systemText), errorText);
    case Written::WriteFailed:
        break;
    }
    // Only WriteFailed gets here; the source's whole size is the room asked for, e.g. 5,000,000
    // bytes checked against the disk's free space.
    return failWith(writeFailureText(target, input.size(), systemText), errorText);
}

QString writeFailureText(const QString &target, qint64 bytesNeeded, const QString &systemText)
{
    // Through a link, the checks run on the file it leads to and that file's folder, not on the
    // link's own folder.
    const QFileInfo file(fileLinkLeadsTo(target));
    // An existing write-protected file is named as the cause before any folder or disk check.
    const QString reason = file.exists() && !file.isWritable()
                               ? QStringLiteral("файл защищён от записи")
                               : writeFailureReason(file.absolutePath(), bytesNeeded,
                                                    QStringLiteral("система ответила: %1").arg(systemText));
    return QStringLiteral("Не удалось записать файл «%1»: %2.").arg(QDir::toNativeSeparators(target), reason);
}

QString writeFailureReason(const QString &folder, qint64 bytesNeeded, const QString &otherwise)
{
    const QFileInfo place(folder);
    if (!place.isDir())
        return QStringLiteral("папки «%1» нет").arg(QDir::toNativeSeparators(folder));
    // A read-only disk refuses every writer, so it is asked about before the folder's permissions.
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.isReadOnly())
        return QStringLiteral("диск доступен только для чтения");
    if (!place.isWritable())
        return QStringLiteral("нет права записи в папку «%1»").arg(QDir::toNativeSeparators(folder));
    // The comparison is <=, so exactly as many free bytes as needed still counts as too little:
    // 1,000 free for 1,000 needed reports the shortage.
    if (disk.isValid() && disk.bytesAvailable() <= bytesNeeded)
        return QStringLiteral("на диске не хватает места (свободно %1)").arg(sizeText(disk.bytesAvailable()));
    return otherwise;
}

QString sizeText(qint64 bytes)
{
    const QLocale russian(QLocale::Russian);
    // Below 1 MiB the size rounds up to whole KiB, so 1 byte gives "1 КБ" and 1025 bytes "2 КБ".
    // From 1 MiB it shows one decimal with the Russian comma, so 1,572,864 bytes give "1,5 МБ".
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1\u00A0КБ").arg(russian.toString((bytes + 1023) / 1024));
    return QStringLiteral("%1\u00A0МБ").arg(russian.toString(double(bytes) / (1024 * 1024), 'f', 1));
}

}
