/*
 * Before printing, compares the chosen diploma blank with the honours flag stored for the document
 * and asks the user to confirm a mismatch.
 */
#include "print/blanktypecheck.h"

#include "database.h"

#include <QMessageBox>
#include <QSqlQuery>
#include <QVariant>

#include <memory>

namespace {

QString mismatchText(ReportList::ReportType type, bool excellent)
{
    // Only the two diploma blanks are checked; any other type yields no text and so no question.
    if (type == ReportList::Diploma && excellent)
        return QStringLiteral("Несоответствие введённых данных \nи выбора бланка для печати! \n"
                              "Выбран бланк диплома без отличия. \nПродолжить?");
    if (type == ReportList::DiplomaWithHonours && !excellent)
        return QStringLiteral("Несоответствие введённых данных \nи выбора бланка для печати! \n"
                              "Выбран бланк диплома с отличием. \nПродолжить?");
    return QString();
}

}

bool confirmBlankType(ReportList::ReportType type, int sqlDocId)
{
    std::unique_ptr<QSqlQuery> query(
        Database::query(QStringLiteral("SELECT isExcellent FROM SpoDocuments WHERE spoId=%1;").arg(sqlDocId)));
    // A document without a row is printed without asking.
    if (!query->next())
        return true;
    const QString text = mismatchText(type, query->value(QStringLiteral("isExcellent")).toBool());
    if (text.isEmpty())
        return true;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Внимание!"), text, QMessageBox::Yes | QMessageBox::No);
    // Yes is the default, so Enter continues printing; any other answer stops it.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
