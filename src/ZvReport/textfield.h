#ifndef TEXTFIELD_H
#define TEXTFIELD_H

#include "abstractfield.h"

#include <QString>

class QTextDocument;

// A piece of text, usually "$V{...}" references, printed into a rectangle.
class TextField : public AbstractField
{
    Q_OBJECT
public:
    explicit TextField(QObject *parent = nullptr);

    int type() const override;
    void paint(QPainter *painter, double dotsPerMm = -1.0, double yOffset = 0.0) override;
    void readJson(const QJsonObject &json) override;
    void writeJson(QJsonObject &json) const override;
    bool keepsId() const override;

    double indent = 0.0;      // first-line indent, mm
    double lineHeight = 0.0;  // mm; 0 keeps the font's own

private:
    QString html(const QString &filled, int linePixels, int indentPixels) const;
    static double textHeight(const QTextDocument &document, bool fixedLines);
};

#endif // TEXTFIELD_H
