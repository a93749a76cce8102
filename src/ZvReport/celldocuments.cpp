#include "celldocuments.h"

#include <QTextDocument>

std::shared_ptr<QTextDocument> CellDocuments::document(const QString &key, const Build &build)
{
    auto found = documents.constFind(key);
    if (found != documents.constEnd())
        return found.value();
    if (documents.size() >= maxDocuments)
        documents.clear();
    std::shared_ptr<QTextDocument> built(build());
    documents.insert(key, built);
    return built;
}
