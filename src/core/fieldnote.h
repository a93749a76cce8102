#ifndef FIELDNOTE_H
#define FIELDNOTE_H

#include <QObject>
#include <QPointer>
#include <QTimer>

class QLabel;
class QWidget;

// A short note shown just under a field (above it near the window's bottom edge): it tells why
// the field refused what was typed without stopping the typing, and goes after a while or when
// hidden. The label is named after the field with "Note" appended.
class FieldNote : public QObject
{
public:
    explicit FieldNote(QWidget *field);
    ~FieldNote() override;

    void show(const QString &text);
    void hide();

private:
    void place();

    QWidget *field;
    QPointer<QLabel> label;
    QTimer expiry;
};

#endif // FIELDNOTE_H
