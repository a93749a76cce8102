#ifndef FUZZAPPLICATION_H
#define FUZZAPPLICATION_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The targets paint and read files as the program does, so they need its application object,
// offscreen, with settings and data kept in a folder of their own.
namespace FuzzApplication {

void start();
void warmUpFonts();
void dropWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text);
// The fuzz input as text, as a stored value or a typed field would hold it.
QString text(const uint8_t *data, size_t size);

}

#endif // FUZZAPPLICATION_H
