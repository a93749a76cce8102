/*
 * Builds the two standard export profiles into a map keyed by name. beginProfile fetches or
 * creates an entry and sets its query and id column. The add helpers then append columns in sheet
 * order, each filled by a field, a value function, joined parts or a formula. Value functions are
 * lambdas over an ExportRow, made by small factories that capture a field name. Several FRDO
 * columns switch on the StateDuplicate flag, which turns confirmations into record texts and fills
 * the original document's data.
 */
#include "exportprofile.h"

#include "core/widgethelpers.h"

namespace {

using ValueFunction = std::function<QString(const ExportRow &)>;

// operator[] creates the entry for a new key and otherwise returns the existing one with only
// these three fields overwritten. Its columns stay, and new ones are appended after them.
ExportProfile &beginProfile(ExportProfiles &profiles, const QString &key, const QString &query,
                            const QString &idColumn)
{
    ExportProfile &profile = profiles[key];
    profile.name = key;
    profile.query = query;
    profile.idColumn = idColumn;
    return profile;
}

// Returns a reference to the list's last item, so the caller fills this column before another is
// appended.
ExportColumn &addColumn(ExportProfile &profile, const QString &title, int width)
{
    profile.columns.append(ExportColumn());
    ExportColumn &column = profile.columns.last();
    column.title = title;
    column.width = width;
    return column;
}

// The writer copies a field column from the query's stored UTF-8 text by index, without building a
// QString.
void addField(ExportProfile &profile, const QString &title, int width, const QString &field)
{
    addColumn(profile, title, width).field = field;
}

void addValue(ExportProfile &profile, const QString &title, int width, const ValueFunction &value)
{
    addColumn(profile, title, width).value = value;
}

// A value made of record fields and the fixed texts between them.
void addJoined(ExportProfile &profile, const QString &title, int width, const QList<ExportPart> &parts)
{
    ExportColumn &column = addColumn(profile, title, width);
    // parts lets the writer join the query's stored texts itself, while value builds the same text
    // from the record's field texts. parts is captured by copy, so the lambda outlives the
    // caller's list.
    column.parts = parts;
    column.value = [parts](const ExportRow &row) {
        QString text;
        for (const ExportPart &part : parts)
            text += part.isField ? row.text(part.text) : part.text;
        return text;
    };
}

// Shorthands for the two kinds of ExportPart in joined columns.
ExportPart field(const QString &name)
{
    return {true, name};
}

ExportPart text(const QString &fixed)
{
    return {false, fixed};
}

void addFormula(ExportProfile &profile, const QString &title, int width, const QString &formula,
                const ValueFunction &result)
{
    ExportColumn &column = addColumn(profile, title, width);
    column.formula = formula;
    column.value = result;
}

// "dd.MM.yyyy", put together by hand: the toolkit's formatter costs more than the rest of
// a registry row's dates together.
QString dateText(const QDate &date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // Only years 1 to 9999 fit four digits. Other valid dates go through the toolkit's formatter,
    // and an invalid date gives an empty text.
    if (year < 1 || year > 9999)
        return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    // Writes the last count digits of value from the right, zero-padded. Day 5 with count 2 puts
    // '5' at at[1], then '0' at at[0].
    const auto digits = [](QChar *at, int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            at[i] = QLatin1Char(char('0' + value % 10));
    };
    // Positions 2 and 5 are never overwritten and stay as the separating dots, so 5 March 2023
    // becomes 05.03.2023.
    QString text(10, QLatin1Char('.'));
    digits(text.data(), day, 2);
    digits(text.data() + 3, month, 2);
    digits(text.data() + 6, year, 4);
    return text;
}

// Captures the field name by copy, so the returned function keeps working after the caller's
// string is gone.
ValueFunction dateOf(const QString &name)
{
    return [name](const ExportRow &row) { return dateText(row.date(name)); };
}

bool isDuplicate(const ExportRow &row)
{
    // A StateDuplicate of 1 or more marks a duplicate; 0 and negative values count as an original.
    return row.integer(QStringLiteral("StateDuplicate")) >= 1;
}

// Confirmations of a duplicate: an original has nothing to confirm.
ValueFunction confirmationOf(const QString &name)
{
    // A duplicate gives whatever text is stored, and an original always gives "Нет".
    return [name](const ExportRow &row) { return isDuplicate(row) ? row.text(name) : QStringLiteral("Нет"); };
}

// Data of the original document, filled in only for a duplicate.
ValueFunction originalOf(const QString &name)
{
    // An original gives an empty text, so its cell stays empty.
    return [name](const ExportRow &row) { return isDuplicate(row) ? row.text(name) : QString(); };
}

QString documentStatus(const ExportRow &row)
{
    return isDuplicate(row) ? QStringLiteral("Дубликат") : QStringLiteral("Оригинал");
}

QString yearsOfStudy(const ExportRow &row)
{
    bool enlistedIsNumber = false;
    bool finishedIsNumber = false;
    // Both years must parse as base-10 integers, otherwise the cell is empty. For example, 2019
    // and 2023 give "4".
    const int enlisted = row.text(QStringLiteral("YearElistment")).toInt(&enlistedIsNumber, 10);
    const int finished = row.text(QStringLiteral("YearFinish")).toInt(&finishedIsNumber, 10);
    if (!enlistedIsNumber || !finishedIsNumber)
        return QString();
    return QString::number(finished - enlisted);
}

QString sex(const ExportRow &row)
{
    // 1 or more is male, any negative value is female, and 0 leaves the cell empty.
    const int isMale = row.integer(QStringLiteral("SexIsMale"));
    if (isMale >= 1)
        return QStringLiteral("мужской");
    if (isMale < 0)
        return QStringLiteral("женский");
    return QString();
}

QString snils(const ExportRow &row)
{
    return formatSnils(row.text(QStringLiteral("snils")));
}

void addFrdoProfile(ExportProfiles &profiles)
{
    // The query ends in "WHERE 1=1 " so a restriction can be appended. The inner join leaves out
    // documents with no SpoFrdo row. The id column names its table because both joined tables have
    // spoId.
    ExportProfile &p = beginProfile(
        profiles, QStringLiteral("FRDO"),
        QStringLiteral("SELECT * FROM SpoDocuments INNER JOIN SpoFrdo ON SpoDocuments.spoId = SpoFrdo.spoId WHERE 1=1 "),
        QStringLiteral("SpoDocuments.spoId"));
    addField(p, QStringLiteral("Наименование документа"), 13, QStringLiteral("docName"));
    addField(p, QStringLiteral("Вид документа"), 30, QStringLiteral("docType"));
    addValue(p, QStringLiteral("Статус документа"), 15, documentStatus);
    // In these three columns an original shows "Нет", and a duplicate shows the stored frdo18 to
    // frdo20 texts.
    addValue(p, QStringLiteral("Подтверждение утраты"), 9, confirmationOf(QStringLiteral("frdo18")));
    addValue(p, QStringLiteral("Подтверждение обмена"), 9, confirmationOf(QStringLiteral("frdo19")));
    addValue(p, QStringLiteral("Подтверждение  уничтожения"), 9, confirmationOf(QStringLiteral("frdo20")));
    addField(p, QStringLiteral("Уровень образования"), 15, QStringLiteral("EducationLevel"));
    addField(p, QStringLiteral("Серия документа"), 9, QStringLiteral("docSerial"));
    addField(p, QStringLiteral("Номер документа"), 9, QStringLiteral("docNumber"));
    addValue(p, QStringLiteral("Дата выдачи"), 11, dateOf(QStringLiteral("IssueDateFrdo")));
    addField(p, QStringLiteral("Регистрационный номер"), 11, QStringLiteral("regNumberFrdo"));
    addField(p, QStringLiteral("Код профессии, специальности"), 11, QStringLiteral("ProfessionCodeFrdo"));
    addField(p, QStringLiteral("Наименование профессии, специальности"), 20, QStringLiteral("ProfessionNameFrdo"));
    addField(p, QStringLiteral("Наименование квалификации"), 20, QStringLiteral("Frdo15"));
    addField(p, QStringLiteral("Наименование образовательной программы"), 20, QStringLiteral("Frdo16"));
    addField(p, QStringLiteral("Год поступления"), 9, QStringLiteral("YearElistment"));
    addField(p, QStringLiteral("Год окончания"), 9, QStringLiteral("YearFinish"));
    addValue(p, QStringLiteral("Срок обучения, лет"), 9, yearsOfStudy);
    addField(p, QStringLiteral("Фамилия получателя"), 10, QStringLiteral("fio1"));
    addField(p, QStringLiteral("Имя получателя"), 10, QStringLiteral("fio2"));
    addField(p, QStringLiteral("Отчество получателя"), 10, QStringLiteral("fio3"));
    addValue(p, QStringLiteral("Дата рождения получателя"), 12, dateOf(QStringLiteral("birthDateFrdo")));
    addValue(p, QStringLiteral("Пол получателя"), 10, sex);
    addValue(p, QStringLiteral("СНИЛС"), 13, snils);
    addField(p, QStringLiteral("Гражданство получателя (код страны по ОКСМ)"), 11, QStringLiteral("Oksm"));
    addField(p, QStringLiteral("Форма обучения"), 10, QStringLiteral("StudyFormat"));
    addField(p, QStringLiteral("Форма получения образования на момент прекращения образовательных отношений"), 12,
             QStringLiteral("StudyFormatStop"));
    addField(p, QStringLiteral("Источник финансирования обучения"), 10, QStringLiteral("FinanceSource"));
    addField(p, QStringLiteral("Наличие договора о целевом обучении"), 10, QStringLiteral("frdo21"));
    addField(p, QStringLiteral("Номер  договора о целевом обучении"), 10, QStringLiteral("frdo22"));
    addValue(p, QStringLiteral("Дата заключения договора о целевом обучении"), 10, dateOf(QStringLiteral("frdo23")));
    addField(p, QStringLiteral("Наименование организации с которой заключён договор о целевом обучении"), 10,
             QStringLiteral("frdo24"));
    addField(p, QStringLiteral("ОГРН организации с которой заключён договор о целевом обучении"), 10,
             QStringLiteral("frdo25"));
    addField(p, QStringLiteral("КПП организации с которой заключён договор о целевом обучении"), 10,
             QStringLiteral("frdo26"));
    addField(p, QStringLiteral("Наименование организации работодателя"), 10, QStringLiteral("frdo27"));
    addField(p, QStringLiteral("ОГРН организации работодателя"), 10, QStringLiteral("frdo28"));
    addField(p, QStringLiteral("КПП организации работодателя"), 10, QStringLiteral("frdo29"));
    addField(p, QStringLiteral("Субъект федерации в котором расположена организация работодатель"), 10,
             QStringLiteral("frdo30"));
    // These eight original-document columns are filled only for duplicates.
    addValue(p, QStringLiteral("Наименование документа об образовании (оригинала)"), 13,
             originalOf(QStringLiteral("DocNameOrig")));
    addValue(p, QStringLiteral("Серия (оригинала)"), 11, originalOf(QStringLiteral("docSerialOrig")));
    addValue(p, QStringLiteral("Номер (оригинала)"), 9, originalOf(QStringLiteral("docNumberOrig")));
    addValue(p, QStringLiteral("Регистрационный N (оригинала)"), 5, originalOf(QStringLiteral("regNumberOrig")));
    // A lambda of its own, because dateOf has no duplicate check.
    addValue(p, QStringLiteral("Дата выдачи (оригинала)"), 9, [](const ExportRow &row) {
        return isDuplicate(row) ? dateText(row.date(QStringLiteral("IssueDateOrig"))) : QString();
    });
    addValue(p, QStringLiteral("Фамилия получателя (оригинала)"), 15, originalOf(QStringLiteral("fio1Orig")));
    addValue(p, QStringLiteral("Имя получателя (оригинала)"), 15, originalOf(QStringLiteral("fio2Orig")));
    addValue(p, QStringLiteral("Отчество получателя (оригинала)"), 15, originalOf(QStringLiteral("fio3Orig")));
}

void addRegisterProfile(ExportProfiles &profiles)
{
    // No join here, so every SpoDocuments row the restriction keeps is listed.
    ExportProfile &p = beginProfile(profiles, QStringLiteral("export"),
                                    QStringLiteral("SELECT * FROM SpoDocuments WHERE 1=1 "),
                                    QStringLiteral("SpoDocuments.spoId"));
    // The running number, counted by the spreadsheet itself.
    addFormula(p, QStringLiteral("№ п/п"), 4, QStringLiteral("=ROW()-1"),
               [](const ExportRow &row) { return QString::number(row.recordNumber()); });
    addField(p, QStringLiteral("Регистрационный номер диплома"), 19, QStringLiteral("regNumber"));
    // Shared fixed-text parts. A separator is written even when the field beside it is empty, so a
    // name without a patronymic ends in a space.
    const ExportPart blank = text(QStringLiteral(" "));
    const ExportPart comma = text(QStringLiteral(", "));
    addJoined(p, QStringLiteral("Фамилия, имя, отчество лица, получившего диплом"), 19,
              {field(QStringLiteral("fio1")), blank, field(QStringLiteral("fio2")), blank, field(QStringLiteral("fio3"))});
    addJoined(p, QStringLiteral("Серия и номер бланка диплома; серия и номер бланка приложения к диплому"), 19,
              {field(QStringLiteral("serial")), blank, field(QStringLiteral("number")), comma,
               field(QStringLiteral("additionSerial")), blank, field(QStringLiteral("additionNumber"))});
    // Written as the stored text, not through dateText like the FRDO dates.
    addField(p, QStringLiteral("Дата выдачи диплома"), 19, QStringLiteral("issueDate"));
    addField(p, QStringLiteral("Наименование профессии/направления подготовки наименование присвоенной квалификации"),
             24, QStringLiteral("professionName"));
    addJoined(p, QStringLiteral("Дата и номер протокола Государственной экзаменационной комиссии"), 19,
              {field(QStringLiteral("decisionDate")), comma, field(QStringLiteral("protocolNumber"))});
    addJoined(p, QStringLiteral("Дата и номер приказа об отчислении выпускника"), 19,
              {field(QStringLiteral("deductionDate")), comma, field(QStringLiteral("deductionNumber"))});
    // Signature boxes: empty but bordered.
    addField(p, QStringLiteral("Подпись руководителя подразделения организации, выдающей диплом"), 19,
             QStringLiteral(" "));
    // A field of one space makes a Blank source in cellSources: an empty cell that still takes the
    // column's data format.
    addField(p, QStringLiteral("Подпись лица, которому выдан документ"), 19, QStringLiteral(" "));
}

}

void addStandardExportProfiles(ExportProfiles &profiles)
{
    addFrdoProfile(profiles);
    addRegisterProfile(profiles);
}
