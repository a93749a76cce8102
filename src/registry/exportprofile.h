#ifndef EXPORTPROFILE_H
#define EXPORTPROFILE_H

#include "registry/exportrow.h"
#include "registry/xlsxformat.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// One piece of a cell joined from several: a record field, or a fixed text between fields.
struct ExportPart
{
    bool isField = false;
    // The field's name, or the text itself.
    QString text;
};

// One sheet column of an export. Its cell comes from formula, else field, else value.
struct ExportColumn
{
    QString title;
    // In the spreadsheet's character units; 0 or below keeps the default width.
    int width = 0;
    // A result column; one made of blanks only gives an empty cell.
    QString field;
    std::function<QString(const ExportRow &)> value;
    // Empty: the writer's formats.
    QXlsx::Format dataFormat;
    QXlsx::Format headerFormat;
    // The same formula in every data row; the only text ever written as a formula, so a
    // record value that starts with "=" stays text. Then `value` gives the number shown
    // until the spreadsheet calculates the formula itself.
    QString formula;
    // A cell that only joins fields and fixed texts ("fio1 fio2 fio3") lists them here as well as
    // in `value`: the writer then joins the stored texts itself, which a large sheet notices.
    QList<ExportPart> parts;
};

struct ExportProfile
{
    QString name;
    // Ends in "WHERE 1=1 " so the writer can append its restriction.
    QString query;
    QString idColumn;
    int rowHeight = 20;
    QList<ExportColumn> columns;
};

using ExportProfiles = QMap<QString, ExportProfile>;

// Adds the registry upload "FRDO" and the register of issued diplomas "export".
// Columns are appended to entries already there, so this runs once per map.
void addStandardExportProfiles(ExportProfiles &profiles);

#endif // EXPORTPROFILE_H
