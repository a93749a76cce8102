#ifndef PRINTABLEVALUE_H
#define PRINTABLEVALUE_H

#include <QString>

// A value as it is laid out for print, at a cost that grows with its length alone.
// Characters that take no room of their own (format characters such as the zero-width space and
// the direction marks, and combining marks) cost the text shaping as much as letters or more,
// however many of them stand together, while a run of them after one character prints nothing
// more than its first few: a run keeps its first maxRoomlessRun, more than any real text stacks on
// one letter.
// A wrapped line is found by a search to the next place where it may break, so a long run without
// one costs the layout its length for every line: a zero-width space after every maxUnbrokenRun
// characters without a space or a line break lets it break there, further apart than any line of a
// blank is long. A line break the value marks ("<br>", "\\n") stays whole.
QString printableValue(const QString &value);

constexpr int maxRoomlessRun = 16;
constexpr int maxUnbrokenRun = 200;

#endif // PRINTABLEVALUE_H
