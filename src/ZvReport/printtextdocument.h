#ifndef PRINTTEXTDOCUMENT_H
#define PRINTTEXTDOCUMENT_H

#include <QTextDocument>

// The text document of every printed text. A template's own markup is rich text, but a picture or
// style sheet it names is never read: the name could be any file (/dev/zero) or a network address.
// A picture draws nothing.
class PrintTextDocument : public QTextDocument
{
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

#endif // PRINTTEXTDOCUMENT_H
