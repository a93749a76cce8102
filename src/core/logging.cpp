#include "logging.h"

#include "database/database.h"

#include <QFile>
#include <QTextCodec>

#include <cstdio>

QString debugLogPath()
{
    return Database::settingsPath() + QStringLiteral("//debug.txt");
}

// The log and the user word list are Windows-1251 files whatever the locale.
QTextCodec *legacyCodec()
{
    static QTextCodec *codec = QTextCodec::codecForName("windows-1251");
    return codec ? codec : QTextCodec::codecForLocale();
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

void messageHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    const QByteArray line = legacyCodec()->fromUnicode(text) + '\n';
    QFile file(debugLogPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line);
        file.flush();
        file.close();
    }
    const QByteArray echo = text.toLocal8Bit() + '\n';
    std::fwrite(echo.constData(), 1, size_t(echo.size()), stderr);
}
