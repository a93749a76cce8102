#ifndef WIDGETHELPERS_H
#define WIDGETHELPERS_H

#include "core/dateparsing.h"
#include "core/spellunderline.h"

#include <QString>

class QAbstractItemModel;
class QComboBox;
class QWidget;

// 12345678901 -> 123-456-789 01, whatever separators were typed.
QString formatSnils(const QString &text);
QString digitsOnlyVariant(const QString &text);

// Appends the values already stored in table.column, most used (or alphabetical) first.
void fillCombo(const QString &table, const QString &column, QComboBox *combo, int limit);

// Kept in the user settings under "%1Geometry" with %1 the widget's object name.
void restoreWindowGeometry(QWidget *widget);
void saveWindowGeometry(QWidget *widget);

void swapModelRows(QAbstractItemModel *model, int rowA, int rowB, int firstColumn);

#endif // WIDGETHELPERS_H
