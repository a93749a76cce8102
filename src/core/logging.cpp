#include "logging.h"

#include <QFile>

#include <cstdio>

namespace {

QString &logPath()
{
    static QString path;
    return path;
}

}

void setDebugLogPath(const QString &path)
{
    logPath() = path;
}

QString debugLogPath()
{
    return logPath();
}

bool truncateDebugLog()
{
    QFile file(debugLogPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const bool resized = file.resize(0);
    file.close();
    return resized;
}

// UTF-8 whatever the locale: under the C locale a locale encoding would turn every Russian
// message (Qt's own network errors among them) into question marks.
void messageHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    const QByteArray line = text.toUtf8() + '\n';
    QFile file(debugLogPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line);
        file.flush();
        file.close();
    }
    const QByteArray echo = text.toLocal8Bit() + '\n';
    std::fwrite(echo.constData(), 1, size_t(echo.size()), stderr);
}
