#ifndef DATAFOLDERTRANSFER_H
#define DATAFOLDERTRANSFER_H

#include "core/worklock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Carries a data folder's files (templates, dictionary, backups, data settings, database) into another
// folder. Each copy is made beside its destination, readable by its user alone, and takes the
// destination's place only when whole; the file it replaces (with a database's journal and log) is
// kept aside until every copy is in place, so a failed transfer leaves the destination as it found
// it. When moving, no source goes before every copy is made and the database copy was read back in
// its place. While it writes, the transfer holds the destination's data folder lock, as a copy of the
// program working there would: the partial copies a killed transfer left are known abandoned by that lock.
class DataFolderTransfer
{
public:
    DataFolderTransfer(const QString &fromFolder, const QString &toFolder);

    // The files of folder a transfer carries, relative to it and in the order they are carried: the
    // catalogue's templates, the user's own templates, the dictionary, the database's backups, the
    // data settings, the database.
    static QStringList fileNames(const QString &folder);

    // Takes the destination folder's lock and then removes the partial copies a killed transfer left
    // there. HeldByLiveProcess: another running copy of the program works on that folder or writes
    // into it. CannotBeMade: the transfer may go on, leftovers stay.
    WorkLock::Result claimDestination();
    // Another program works on the database lying in the destination.
    bool destinationDatabaseInUse() const;

    // Copies every file whose source exists. overwrite is asked about each destination that exists
    // already; false leaves it and its source alone. False at the first copy that fails, with
    // failedFile naming it and reason telling why; the destination is then as it was before.
    bool copyAll(const std::function<bool(const QString &destination)> &overwrite, QString *failedFile,
                 QString *reason);
    // The sources of the files copied, removed (the database must be closed first); empty folders left
    // behind go too. A source that is its destination under another name stays. The files that could
    // not be removed.
    QStringList removeCopiedSources();
    // The files still in the source folder that are none a transfer carries (its lock apart).
    QStringList leftInSource() const;

    // "<name>.part<n>" beside each file a transfer carries into folder (with a database's journal and
    // log): what a killed transfer left. Only for a folder whose lock the caller holds.
    static void removePartialCopies(const QString &folder);
    // At start: the partial copies in the data folder when the caller holds its lock, and those in
    // the destination of a transfer that ended while it copied (its note in the user settings
    // stays) once no running program holds that folder's lock.
    static void removeWhatKilledTransfersLeft(bool dataFolderHeld);

private:
    // A copy in its destination's place, and where the file it replaced waits (empty: there was none).
    struct Placed
    {
        QString name;
        QString replaced;
    };

    bool copyEach(const std::function<bool(const QString &destination)> &overwrite, QString *failedFile,
                  QString *reason);
    bool copyFile(const QString &name, QString *reason);
    bool stage(const QString &name, const QString &staged, QString *reason);
    bool putInPlace(const QString &name, const QString &staged, QString *reason);
    bool placedDatabaseIsWhole(const QString &name) const;
    void makeFolders();
    void takeBackPlaced();
    void dropReplaced();
    static void noteUnfinished(const QString &destination);
    void collectNotCarried(const QString &folder, const QString &relative, QStringList *left) const;

    QString from;
    QString to;
    QList<Placed> placed;
    QStringList madeFolders;
    WorkLock destinationLock;
};

#endif // DATAFOLDERTRANSFER_H
