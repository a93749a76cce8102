#ifndef REFERENCESUBSTITUTION_H
#define REFERENCESUBSTITUTION_H

#include <QString>
#include <QVector>

#include <functional>

using ReferenceValue = std::function<QString(const QString &name)>;

// What a filled value becomes in the text: as typed where the text is data (a QR code's), as laid
// out for print where the text is plain (see printableValue), or that escaped where the text is rich
// text, so that a value shows as typed and cannot open or close the template's markup.
enum class FilledValues { AsTyped, AsText, AsRichText };

// No text box holds more of a value; a longer one comes only from outside (an imported database),
// and no blank has room for it.
constexpr int maxFilledCharactersPerValue = 32767;

// One kind of reference in a template text: "<opener>name}", filled with valueOf(name); the opener
// starts with '$'.
struct ReferenceKind
{
    QString opener;
    ReferenceValue valueOf;
};

// Fills the references of every kind in text, left to right, into result. A value is text: it goes
// in the given form and is never searched for references, so a value that names itself or another
// one prints as typed. The values put in at most maxFilledCharactersPerValue each and
// maxValueCharacters in all (as typed, before escaping); the rest is cut off.
// Returns false when the first '}' after the last reference stands before the next reference's
// name could start: result then keeps the references filled so far and the rest of the text as it is.
bool substituteReferences(const QString &text, const QVector<ReferenceKind> &kinds, FilledValues form,
                          int maxValueCharacters, QString &result);

#endif // REFERENCESUBSTITUTION_H
