#include "core/savefile.h"

#include "core/safefilecopy.h"
#include "core/savetarget.h"

#include <QSaveFile>

namespace {

// False with the system's reason when not every byte took path's place; the partial file is gone by
// the time it returns, so the room it took counts as free again.
bool writeWhole(const QString &path, const QByteArray &data, QString *systemText)
{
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
    *systemText = file.errorString();
    file.cancelWriting();
    return false;
}

}

bool saveFileWhole(const QString &path, const QByteArray &data, QString *errorText)
{
    *errorText = writableTargetProblem(path);
    if (!errorText->isEmpty())
        return false;
    QString systemText;
    if (writeWhole(path, data, &systemText))
        return true;
    *errorText = SafeFileCopy::writeFailureText(path, data.size(), systemText);
    return false;
}
