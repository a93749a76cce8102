#ifndef REFERENCESUBSTITUTION_H
#define REFERENCESUBSTITUTION_H

#include <QString>

#include <functional>

using ReferenceValue = std::function<QString(const QString &name)>;

// Replaces every "<opener>name}" in text with valueOf(name), left to right, into result.
// Returns false when the first '}' stands before the name could start: result then keeps
// the substitutions made so far and the caller leaves it as it is. logLabel names the
// substitution in the warning about a reference that keeps coming back.
bool substituteReferences(const QString &text, const QString &opener, const ReferenceValue &valueOf,
                          const char *logLabel, QString &result);

#endif // REFERENCESUBSTITUTION_H
