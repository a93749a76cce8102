#ifndef XLSXREADBACK_H
#define XLSXREADBACK_H

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// An XLSX file as Debian's openpyxl reads it (/usr/bin/python3), to check what a spreadsheet sees.
namespace XlsxReadBack {

struct Cell
{
    QVariant value;        // invalid for an empty cell
    QVariant shown;        // what a program that does not calculate shows: a formula's stored result
    QString dataType;      // openpyxl's: "s" text, "f" formula, "n" number
    QString numberFormat;
    QStringList borders;   // left, right, top, bottom styles; empty text for none
    bool wrap = false;
    QString horizontal;
    QString vertical;
};

struct Sheet
{
    QString name;
    QList<QList<Cell>> rows;           // rows[0] is row 1
    QMap<QString, double> widths;      // column letter -> width, for columns given one
    QMap<int, double> heights;         // row -> height, for rows given one
};

struct Workbook
{
    QStringList sheetNames;
    QList<Sheet> sheets;
};

bool available(QString *why);
// False with the reader's message when the file cannot be read.
bool read(const QString &path, Workbook *workbook, QString *errorText);

// The texts of one row, empty for empty cells.
QStringList rowTexts(const Sheet &sheet, int row);

}

#endif // XLSXREADBACK_H
