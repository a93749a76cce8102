#ifndef DATAFOLDERTRANSFER_H
#define DATAFOLDERTRANSFER_H

#include "core/worklock.h"

#include <QString>
#include <QStringList>

#include <functional>

// Carries a data folder's files (templates, dictionary, data settings, database) into another folder.
// Each copy is made beside its destination and verified before it takes the destination's place, so a
// destination is never lost to a failed copy; when moving, no source goes before every copy is made.
// While it writes, the transfer holds the destination's data folder lock, as a copy of the program
// working there would: the partial copies a killed transfer left are known abandoned by that lock.
class DataFolderTransfer
{
public:
    DataFolderTransfer(const QString &fromFolder, const QString &toFolder);

    // Relative to the data folder, in the order they are carried: the catalogue's templates, the
    // dictionary, the data settings, the database.
    static QStringList fileNames();

    // Takes the destination folder's lock and then removes the partial copies a killed transfer left
    // there. HeldByLiveProcess: another running copy of the program works on that folder or writes
    // into it. CannotBeMade: the transfer may go on, leftovers stay.
    WorkLock::Result claimDestination();

    // Copies every file whose source exists. overwrite is asked about each destination that exists
    // already; false leaves it and its source alone. False at the first copy that fails, with failedFile
    // naming it; the copies made before it stay.
    bool copyAll(const std::function<bool(const QString &destination)> &overwrite, QString *failedFile);
    // The sources of the files copied, removed (the database must be closed first); empty folders left
    // behind go too. A source that is its destination under another name stays. The files that could
    // not be removed.
    QStringList removeCopiedSources();

    // "<name>.part<n>" beside each file a transfer carries into folder: what a killed transfer left.
    // Only for a folder whose lock the caller holds.
    static void removePartialCopies(const QString &folder);
    // At start: the partial copies in the data folder when the caller holds its lock, and those in
    // the destination of a transfer that ended while it copied (its note in the user settings
    // stays) once no running program holds that folder's lock.
    static void removeWhatKilledTransfersLeft(bool dataFolderHeld);

private:
    bool copyEach(const std::function<bool(const QString &destination)> &overwrite, QString *failedFile);
    bool copyFile(const QString &name);
    static void noteUnfinished(const QString &destination);
    bool copyLiveDatabase(const QString &staged);

    QString from;
    QString to;
    QStringList copied;
    WorkLock destinationLock;
};

#endif // DATAFOLDERTRANSFER_H
