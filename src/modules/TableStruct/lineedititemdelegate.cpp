/*
 * Builds the editor for a detail-table text column from the mode bits. The editor is either a
 * multi-line plain-text editor or a line editor with a digits, digits-or-x or hours validator.
 * Spell checking is used only where no validator applies, every editor keeps forbidden characters
 * out, and it covers its cell exactly.
 */
#include "lineedititemdelegate.h"

#include "core/logging.h"
#include "core/spellunderline.h"
#include "core/textinput.h"
#include "dialogs/hourstext.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegExpValidator>

LineEditItemDelegate::LineEditItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QWidget *LineEditItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                            const QModelIndex &) const
{
    // MultiLine is tested first and wins over the other bits. A digits bit here only turns spell
    // checking off, since no validator is set on this editor.
    if (mode & MultiLine) {
        auto *textEdit = new QPlainTextEdit(parent);
        textEdit->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        if (mode & (DigitsOnly | DigitsOrX))
            zvDebug() << "no validators for QTextEdit!";
        else
            installSpellChecking(textEdit);
        keepForbiddenCharactersOut(textEdit);
        return textEdit;
    }
    auto *lineEdit = new QLineEdit(parent);
    // At most one validator applies: DigitsOnly before DigitsOrX before Hours. The second pattern
    // also takes a single x, Latin or Cyrillic, in either case.
    if (mode & DigitsOnly)
        lineEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[\\d]*$")), lineEdit));
    else if (mode & DigitsOrX)
        lineEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[xXхХ]$|^[\\d]*$")), lineEdit));
    else if (mode & Hours)
        lineEdit->setValidator(newHoursValidator(lineEdit));
    else
        installSpellChecking(lineEdit);
    keepForbiddenCharactersOut(lineEdit);
    return lineEdit;
}

void LineEditItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
