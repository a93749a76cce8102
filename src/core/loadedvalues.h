#ifndef LOADEDVALUES_H
#define LOADEDVALUES_H

#include <QHash>
#include <QVariant>

class QWidget;

// The value each field of a form was loaded from, beside what the field showed of it. A line edit
// holds at most 32,767 characters, a date edit no date it cannot read and a spin box nothing beyond
// its range, so a field the user did not change writes the stored value back exactly as it was, not
// what the field made of it.
class LoadedValues
{
public:
    void clear();
    // Call once the field shows the value.
    void remember(const QWidget *field, const QVariant &stored);
    // The stored value while the field still shows what it showed after loading; else shown.
    QVariant toWrite(const QWidget *field, const QVariant &shown) const;

private:
    struct Loaded
    {
        QVariant stored;
        QVariant shown;
    };

    static QVariant shownBy(const QWidget *field);

    QHash<const QWidget *, Loaded> loaded;
};

#endif // LOADEDVALUES_H
