#ifndef LOGGING_H
#define LOGGING_H

#include <QDebug>
#include <QString>
#include <QtGlobal>

class QTextCodec;

// debug.txt in the settings folder: one line per message, Windows-1251.
QString debugLogPath();
QTextCodec *legacyCodec();
bool truncateDebugLog();
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

// "file.cpp:123" and a tab: the start of a diagnostic line.
inline QString logPlace(const char *file, int line)
{
    const char *name = file;
    for (const char *p = file; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return QString::fromUtf8(name) + QLatin1Char(':') + QString::number(line) + QLatin1Char('\t');
}

#define zvDebug() qDebug().noquote().nospace() << logPlace(__FILE__, __LINE__)
#define zvWarning() qWarning().noquote().nospace() << logPlace(__FILE__, __LINE__)

#endif // LOGGING_H
