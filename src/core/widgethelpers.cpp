/*
 * Small helpers shared by forms. They pull digits out of text and lay out SNILS numbers, fill
 * combo boxes from stored values, keep window geometry in the user settings by object name, and
 * swap two model rows cell by cell.
 */
#include "widgethelpers.h"

#include "database/database.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSettings>
#include <QWidget>

namespace {

QString geometryKey(const QWidget *widget)
{
    // Widgets with the same object name share one stored geometry.
    return QStringLiteral("%1Geometry").arg(widget->objectName());
}

}

// A plain walk: exports call this for every record.
QString digitsOnlyVariant(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}

QString formatSnils(const QString &text)
{
    // Separators are inserted from the back, so earlier positions do not shift. For "12345678901"
    // this gives "123456789 01", then "123456-789 01", then "123-456-789 01". Shorter input gets
    // only the separators it reaches, so "1234" becomes "123-4".
    QString snils = digitsOnlyVariant(text);
    if (snils.length() > 9)
        snils.insert(9, QLatin1Char(' '));
    if (snils.length() > 6)
        snils.insert(6, QLatin1Char('-'));
    if (snils.length() >= 4)
        snils.insert(3, QLatin1Char('-'));
    return snils;
}

void fillCombo(const QString &table, const QString &column, QComboBox *combo, int limit)
{
    const bool alphabetical =
        Database::dataSettings()->value(QStringLiteral("orderComboAlphabetically"), false).toBool();
    if (!combo)
        return;
    // Items are appended to what the combo already holds.
    const QStringList values = Database::distinctValues(table, column, limit, alphabetical);
    for (const QString &value : values)
        combo->addItem(value);
    // The line is emptied so that no stored value appears chosen. Only editable combos have a line
    // edit.
    if (QLineEdit *edit = combo->lineEdit())
        edit->clear();
    if (QCompleter *completer = combo->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
}

void restoreWindowGeometry(QWidget *widget)
{
    if (!widget)
        return;
    QSettings *settings = Database::userSettings();
    settings->beginGroup(QStringLiteral("Zvedoc"));
    const QVariant geometry = settings->value(geometryKey(widget));
    settings->endGroup();
    // Nothing stored yet leaves the widget's own geometry as it is.
    if (geometry.isValid())
        widget->restoreGeometry(geometry.toByteArray());
}

void saveWindowGeometry(QWidget *widget)
{
    if (!widget)
        return;
    QSettings *settings = Database::userSettings();
    settings->beginGroup(QStringLiteral("Zvedoc"));
    settings->setValue(geometryKey(widget), widget->saveGeometry());
    settings->endGroup();
}

void swapModelRows(QAbstractItemModel *model, int rowA, int rowB, int firstColumn)
{
    if (!model)
        return;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    // Rows out of range, or a first column past the last, leave the model untouched.
    if (rowA < 0 || rowB < 0 || rowA >= rows || rowB >= rows || firstColumn >= columns)
        return;
    // Columns before firstColumn stay in place. Each value read for display is written back for
    // editing in the other row.
    for (int column = firstColumn; column < columns; ++column) {
        const QModelIndex indexA = model->index(rowA, column);
        const QModelIndex indexB = model->index(rowB, column);
        const QVariant valueA = model->data(indexA, Qt::DisplayRole);
        const QVariant valueB = model->data(indexB, Qt::DisplayRole);
        model->setData(indexA, valueB, Qt::EditRole);
        model->setData(indexB, valueA, Qt::EditRole);
    }
}
