#include "core/savefile.h"

#include "core/savetarget.h"

#include <QSaveFile>

bool saveFileWhole(const QString &path, const QByteArray &data, QString *errorText)
{
    *errorText = writableTargetProblem(path);
    if (!errorText->isEmpty())
        return false;
    // Unbuffered, so a short write (a full disk) shows here instead of vanishing in the buffer.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; written && done < data.size();) {
        const qint64 count = file.write(data.constData() + done, data.size() - done);
        written = count > 0;
        done += count;
    }
    if (written && file.commit())
        return true;
    *errorText = file.errorString();
    file.cancelWriting();
    return false;
}
