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
    // The store lives on between prints, so it must not grow with them. Documents used lately
    // stay: those of the current generation and, until it ends, of the one before; a document
    // asked for again moves up. Past a generation's count a new one starts and the oldest goes
    // (a laid-out cell holds about 10 KB, so two generations of a few sheets' cells stay within a
    // few MB). Past the characters of both (long stored values) the store starts again.
    static constexpr int maxDocumentsPerGeneration = 150;
    static constexpr qint64 maxCharacters = 2000000;

    QHash<QString, std::shared_ptr<QTextDocument>> current;
    QHash<QString, std::shared_ptr<QTextDocument>> previous;
    qint64 currentCharacters = 0;
    qint64 previousCharacters = 0;
};

#endif // CELLDOCUMENTS_H
