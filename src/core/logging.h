#ifndef LOGGING_H
#define LOGGING_H

#include <QDebug>
#include <QString>
#include <QtGlobal>

// The debug log (debug.txt in the settings folder): one line per message, UTF-8. The program names
// the file before it installs the handler.
void setDebugLogPath(const QString &path);
QString debugLogPath();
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
