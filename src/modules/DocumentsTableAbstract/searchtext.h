#ifndef SEARCHTEXT_H
#define SEARCHTEXT_H

#include <QByteArray>
#include <QString>

#include <string_view>

// A text as the list's filter compares it: case folded, with Ё read as Е, so "елкина"
// finds "Ёлкина".
QString foldForSearch(const QString &text);

// Folded texts are searched as bytes: each UTF-16 unit written the way UTF-8 writes a code point
// (a surrogate as itself), so one byte string holds another exactly where the texts do.
QByteArray searchBytes(const QString &folded);
// Writes the search bytes of `folded` to `out`, which has room for three bytes a unit, and
// returns their number.
int writeSearchBytes(const QString &folded, char *out);
// The search bytes of a stored UTF-8 value folded in one pass, a NUL as a blank, written to `out`
// (room for `utf8.size()` bytes). Returns their number, or -1 when the value holds more than one-
// and two-byte characters or a letter whose search bytes differ in length: the caller then
// decodes and folds it the general way.
int foldUtf8ForSearch(std::string_view utf8, char *out);

#endif // SEARCHTEXT_H
