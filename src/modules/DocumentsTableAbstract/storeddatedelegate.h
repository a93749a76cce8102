#ifndef STOREDDATEDELEGATE_H
#define STOREDDATEDELEGATE_H

#include <QStyledItemDelegate>

// Shows a stored date (or a date with its time) as the user reads it; the model keeps the
// stored value, so sorting and filtering still work on it.
class StoredDateDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    StoredDateDelegate(bool withTime, QObject *parent = nullptr);

    QString displayText(const QVariant &value, const QLocale &locale) const override;

private:
    bool withTime;
};

#endif // STOREDDATEDELEGATE_H
