#ifndef PRINTTEXTDOCUMENT_H
#define PRINTTEXTDOCUMENT_H

#include <QString>
#include <QTextDocument>

// The text document of every printed text. A template's own markup is rich text (filled values
// are escaped before they reach it), but it must not reach outside the template nor cost without
// bound: no picture or style sheet it names is read (a picture draws nothing), and its tables nest
// only a few levels, as the layout's time grows exponentially with their depth.
class PrintTextDocument : public QTextDocument
{
    Q_OBJECT
public:
    static constexpr int maxTableNesting = 3;
    // No field of a real blank holds more tables; each costs the layout dearly.
    static constexpr int maxTables = 20;

    using QTextDocument::QTextDocument;

    // The html with every table deeper than maxTableNesting, and every one after the first
    // maxTables, unwrapped: its tags, rows and cells go, its text stays.
    static QString boundedMarkup(const QString &html);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

#endif // PRINTTEXTDOCUMENT_H
