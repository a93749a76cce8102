#include "celldocuments.h"

#include <QTextDocument>

std::shared_ptr<QTextDocument> CellDocuments::document(const QString &key, const Build &build)
{
    auto found = documents.constFind(key);
    if (found != documents.constEnd())
        return found.value();
    if (documents.size() >= maxDocuments || characters + key.size() > maxCharacters) {
        documents.clear();
        characters = 0;
    }
    std::shared_ptr<QTextDocument> built(build());
    documents.insert(key, built);
    characters += key.size();
    return built;
}
