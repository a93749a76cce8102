#ifndef LOGGING_H
#define LOGGING_H

#include <QString>
#include <QtGlobal>

class QTextCodec;

// debug.txt in the settings folder: one line per message, Windows-1251.
QString debugLogPath();
QTextCodec *legacyCodec();
bool truncateDebugLog();
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

#endif // LOGGING_H
