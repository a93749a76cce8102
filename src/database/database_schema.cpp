// The compiled-in table registry of Zvedoc.db and the CREATE TABLE text built from it.
#include "database.h"

namespace {

// Key columns are INTEGER NOT NULL with copyOnDuplicate false, so columnList(table, false) leaves
// them out. columnDefinition turns a table's sequence column into its primary key.
DBColumn key(const QString &name)
{
    return {name, QStringLiteral("INTEGER"), QStringLiteral("NOT NULL"), false};
}

// The owning document or module of a detail row.
DBColumn owner(const QString &name)
{
    // Owner columns share the key's type and constraint, but they are not the sequence column and
    // so get no PRIMARY KEY.
    return key(name);
}

// copied becomes copyOnDuplicate; columnList(table, false) leaves out every column built with
// false.
DBColumn text(const QString &name, bool copied = true)
{
    return {name, QStringLiteral("TEXT"), QString(), copied};
}

DBColumn integer(const QString &name)
{
    return {name, QStringLiteral("INTEGER"), QString(), true};
}

// Existing files carry this misspelt type text; any other text would make the
// structure check rebuild the table at every start.
DBColumn intrger(const QString &name)
{
    return {name, QStringLiteral("INTRGER"), QString(), true};
}

QList<DBColumn> texts(const QStringList &names)
{
    QList<DBColumn> columns;
    for (const QString &name : names)
        columns << text(name);
    return columns;
}

// sequence_col picks the column that gets PRIMARY KEY; isAdditionalTable decides whether
// Database::additionalTables lists the table.
DBTable table(const QString &name, const QString &keyColumn, bool additional, const QList<DBColumn> &columns)
{
    DBTable result;
    result.name = name;
    result.sequence_col = keyColumn;
    result.isAdditionalTable = additional;
    result.columns = columns;
    return result;
}

DBTable spoDocuments()
{
    // The three fio columns are built with copied false, so they drop out of the column list used
    // for duplicates.
    QList<DBColumn> columns{key("spoId"), integer("isTemplate"), integer("isDuplicate"), integer("isExcellent"),
                            text("qual"), integer("programType"), text("professionCode"), text("professionName"),
                            text("fio1", false), text("fio2", false), text("fio3", false)};
    columns << texts({"decisionDate", "number", "regNumber", "issueDate", "birthDate", "comment", "editDate",
                      "totalCount", "attestationTotalCount", "practiceTotalCount", "previousEducation",
                      "additionNumber", "serial", "additionSerial", "deductionDate", "deductionNumber",
                      "protocolNumber"});
    columns << integer("customTotals") << integer("customTotalCount") << integer("customAuditCount");
    columns << texts({"exam1", "exam2", "exam3", "exam4"});
    DBTable result = table("SpoDocuments", "spoId", false, columns);
    // No other table in the registry sets isMainTable, so Database::mainTable finds this one.
    result.isMainTable = true;
    return result;
}

DBTable spoFrdo()
{
    QList<DBColumn> columns{key("spoId"), integer("sexIsMale"), integer("StateDuplicate")};
    columns << texts({"birthDateFrdo", "YearElistment", "YearFinish", "issueDateFrdo", "EducationLevel",
                      "beginDate", "endDate", "snils", "ProfessionCodeFrdo", "ProfessionNameFrdo",
                      "regNumberFrdo", "docSerial", "docNumber", "docName", "docType", "docNameOrig",
                      "docSerialOrig", "docNumberOrig", "regNumberOrig", "issueDateOrig"});
    columns << text("fio1orig", false) << text("fio2orig", false) << text("fio3orig", false);
    columns << texts({"frdo15", "frdo16", "frdo18", "frdo19", "Oksm", "StudyFormat", "StudyFormatStop",
                      "FinanceSource", "frdo20", "frdo21", "frdo22", "frdo23", "frdo24", "frdo25", "frdo26",
                      "frdo27", "frdo28", "frdo29", "frdo30"});
    // Marked additional, unlike SpoDocuments.
    return table("SpoFrdo", "spoId", true, columns);
}

QList<DBTable> detailTables()
{
    // Each detail row points to its document through spoId, and DMDetails also to its module
    // through moduleId. ModuleDetails and DMDetails are not additional; the other six are.
    return {
        table("PracticeDetails", "pracId", true,
              {key("pracId"), owner("spoId"), text("practiceName"), intrger("practiceCount"),
               text("practiceRate")}),
        table("DisciplineDetails", "discId", true,
              {key("discId"), owner("spoId"), text("disciplineName"), intrger("disciplineCount"),
               intrger("disciplineCountAudit"), text("disciplineRate")}),
        table("CourseworkDetails", "cwId", true,
              {key("cwId"), owner("spoId"), text("cwName"), text("cwRate")}),
        table("AttestationDetails", "attId", true,
              {key("attId"), owner("spoId"), text("attestationName"), text("attestationRate")}),
        table("ModuleDetails", "moduleId", false,
              {key("moduleId"), owner("spoId"), text("moduleName"), integer("moduleCount"),
               integer("moduleCountAudit"), text("moduleRate"), integer("moduleExamCount")}),
        table("DMDetails", "dmId", false,
              {key("dmId"), owner("spoId"), owner("moduleId"), text("dmName"), integer("dmCount"),
               integer("dmCountAudit"), text("dmRate")}),
        table("StudyPracticeDetails", "studyId", true,
              {key("studyId"), owner("spoId"), text("studyName1"), text("studyName2"), text("studyName3")}),
        table("ProductionPracticeDetails", "prodId", true,
              {key("prodId"), owner("spoId"), text("prodName1"), text("prodName2"), text("prodName3")}),
    };
}

QList<DBTable> lookupTables()
{
    return {
        table("Variables", "Name", false, {text("Name"), text("Value")}),
        table("Bosses", "bossId", false, {key("bossId"), text("bossFio")}),
    };
}

QMap<QString, DBTable> schema()
{
    QMap<QString, DBTable> tables;
    // A QMap keyed by name iterates in name order, not in this list's order; a repeated name would
    // keep the last table.
    const QList<DBTable> all = QList<DBTable>{spoDocuments(), spoFrdo()} + detailTables() + lookupTables();
    for (const DBTable &t : all)
        tables.insert(t.name, t);
    return tables;
}

QString columnDefinition(const DBTable &table, const DBColumn &column)
{
    // For a non-key column, text("qual") gives "'qual' TEXT " (the empty constraint leaves a
    // trailing space).
    if (column.name != table.sequence_col)
        return QStringLiteral("'%1' %2 %3").arg(column.name, column.type, column.constraint);
    // AUTOINCREMENT is added only when the type contains "int" in any case. key("spoId") gives
    // 'spoId' INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE NOT NULL, while Name in Variables gives
    // 'Name' TEXT PRIMARY KEY  UNIQUE once trimmed.
    const QString autoincrement =
        column.type.toLower().contains(QLatin1String("int")) ? QStringLiteral("AUTOINCREMENT") : QString();
    return QStringLiteral("'%1' %2 PRIMARY KEY %4 UNIQUE %3")
        .arg(column.name, column.type, column.constraint, autoincrement)
        .trimmed();
}

}

void Database::initTables()
{
    // The primary key name is set here apart from the registry; mainPrimaryKeyName reads it while
    // an instance exists.
    _tables = schema();
    _mainPrimaryKeyName = QStringLiteral("spoId");
}

const QMap<QString, DBTable> &Database::tables()
{
    // With an instance, the copy made by initTables is returned; otherwise a registry built once,
    // on first use.
    if (_instance)
        return _instance->_tables;
    // Questions about the schema need no open file.
    static const QMap<QString, DBTable> registry = schema();
    return registry;
}

QString Database::createTableSql(const DBTable &table)
{
    QStringList definitions;
    for (const DBColumn &column : table.columns)
        definitions << columnDefinition(table, column);
    // Bosses gives CREATE TABLE IF NOT EXISTS 'Bosses' ('bossId' INTEGER PRIMARY KEY AUTOINCREMENT
    // UNIQUE NOT NULL, 'bossFio' TEXT );
    return QStringLiteral("CREATE TABLE IF NOT EXISTS '%1' (%2);").arg(table.name, definitions.join(QStringLiteral(", ")));
}
