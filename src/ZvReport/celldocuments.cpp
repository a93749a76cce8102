/*
 * Returns the document stored under key from the current generation, or moves it up from the
 * previous one, or else builds it. The character limit counts only the lengths of the keys.
 */
#include "celldocuments.h"

#include <QTextDocument>

std::shared_ptr<QTextDocument> CellDocuments::document(const QString &key, const Build &build)
{
    const auto found = current.constFind(key);
    if (found != current.constEnd())
        return found.value();
    std::shared_ptr<QTextDocument> document = previous.take(key);
    if (document)
        previousCharacters -= key.size();
    // Past maxCharacters both generations are dropped, even one just taken from previous. That
    // document is still returned and stored in the fresh current generation.
    if (currentCharacters + previousCharacters + key.size() > maxCharacters) {
        current.clear();
        previous.clear();
        currentCharacters = 0;
        previousCharacters = 0;
    } else if (current.size() >= maxDocumentsPerGeneration) {
        previous = std::move(current);
        current.clear();
        previousCharacters = currentCharacters;
        currentCharacters = 0;
    }
    if (!document)
        document.reset(build());
    current.insert(key, document);
    currentCharacters += key.size();
    return document;
}
