#ifndef CELLDOCUMENTS_H
#define CELLDOCUMENTS_H

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QTextDocument;

// Laid-out documents of the texts of fields and table cells, by everything that shapes them. A
// cell measured for its height is painted from the same document, and a text that comes back (a
// grade, a subject that every record of a group has, the college's name) is laid out once for all
// the pages that share the store.
class CellDocuments
{
public:
    using Build = std::function<QTextDocument *()>;

    // The document stored under key, built first when there is none.
    std::shared_ptr<QTextDocument> document(const QString &key, const Build &build);

private:
    // A few pages' worth of distinct cells, and of their text; past either the store starts again
    // rather than grow. It lives on between prints, so long stored values must not pile up in it.
    static constexpr int maxDocuments = 3000;
    static constexpr qint64 maxCharacters = 2000000;

    QHash<QString, std::shared_ptr<QTextDocument>> documents;
    qint64 characters = 0;
};

#endif // CELLDOCUMENTS_H
