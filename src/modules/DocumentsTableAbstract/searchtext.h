#ifndef SEARCHTEXT_H
#define SEARCHTEXT_H

#include <QString>

// A text as the list's filter compares it: case folded, with Ё read as Е, so "елкина"
// finds "Ёлкина". Keeps the length, so positions in the folded text are those of the original.
QString foldForSearch(const QString &text);
// The same from UTF-8 in one pass, written to `out` (room for `size` characters; a NUL becomes a
// blank). Returns the number of characters written, or -1 when the bytes hold more than one-
// and two-byte characters: the caller then decodes and folds them the general way.
int foldUtf8ForSearch(const char *bytes, int size, ushort *out);

#endif // SEARCHTEXT_H
