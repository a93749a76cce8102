/*
 * Tests the export of document records to XLSX workbooks. It covers the two standard profiles'
 * columns and value functions, the written workbooks as a Python reader sees them, and what
 * failures, cancellation, full disks and file-size limits leave behind. initTestCase loads the
 * fixture records once. GeneratedRecords and HostileRecord add rows for one test and delete them
 * in their destructors, so fixture ids must lie below 1000 and away from 60 and 70. Tests that
 * need a second process start this same executable again with an environment variable set: main
 * then calls runChild, which either holds a work folder or exports under a size limit and prints a
 * RESULT line that parseReport reads.
 */
#include "database/database.h"
#include "filesizelimit.h"
#include "registry/exportprofile.h"
#include "registry/xlsxexport.h"
#include "registry/xlsxworkfolder.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "testfiles.h"
#include "tmpfsmount.h"
#include "xlsxreadback.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <utime.h>

// The export profiles and the XLSX writer, read back the way a spreadsheet program reads the file.
class XlsxExportTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test: the output folder must exist, the database must open, the
    // fixture SQL must load, and the shared profiles are filled.
    void initTestCase();

    // Each *_data slot builds the rows its namesake reads with QFETCH, and QtTest runs that test
    // once per row.
    void profileTitles_data();
    void profileTitles();
    void profilesAppendToEntriesOnlyOnce();
    void valueFunctions_data();
    void valueFunctions();
    void defaultFileName();

    void frdoExportReadBack();
    void registerExportReadBack();
    void columnFormatsAndWidthOverrideTheDefaults();

    void hostileCharactersBecomeValidText_data();
    void hostileCharactersBecomeValidText();
    void overlongCellNamesItsRecordAndColumn_data();
    void overlongCellNamesItsRecordAndColumn();
    void longestCellIsWrittenWhole();
    void overlongCellLateInALargeExportStopsIt();

    void failedQueryWritesNoFile();
    void unwritableTargetFails();
    void fullDiskKeepsTheOlderFile_data();
    void fullDiskKeepsTheOlderFile();
    void fileSizeLimitKeepsTheOlderFile_data();
    void fileSizeLimitKeepsTheOlderFile();
    void replacedFileKeepsItsPermissions();
    void cancelledExportWritesNoFile();
    void cancelWhileSavingKeepsTheOlderFile();
    void cancelWhilePackingKeepsAnswering();
    void cancelWhileWritingRowsWritesNoFile();
    void manyIdsComeInTheDatabasesOrderOnce();
    void workFoldersOfKilledExportsAreRemoved();
    void oldLocklessWorkFoldersAreRemoved();
    void documentRefusesRowsAlreadyWritten();
    void documentKeepsEveryCharacter();

private:
    // Path of a file inside the per-run temporary folder, which goes away with the test object.
    QString outputPath(const QString &name) const;
    // Exports ids with the named profile and returns the first sheet. It skips when the reader is
    // unavailable, and fails when the export, the reading or the single expected sheet name goes
    // wrong.
    XlsxReadBack::Sheet exportAndReadBack(const QString &profileKey, const QList<int> &ids);
    // Reads a workbook written by a test; on failure it records it and returns an empty sheet.
    XlsxReadBack::Sheet readBack(const QString &path);
    // A file of random bytes at path, as an earlier export the user keeps.
    QByteArray writeOlderFile(const QString &path);
    // "Zvedoc-XXXXXX" folders in the temporary folder.
    static QStringList workFolders(const QString &tempFolder = QDir::tempPath());

    // Holds the standard profiles, filled by initTestCase; tests that change a profile work on a
    // copy.
    ExportProfiles profiles;
    // Random-suffixed folder under the system temporary folder; every output file of the tests is
    // placed here.
    QTemporaryDir output{QDir::temp().filePath("xlsxtest-XXXXXX")};
};

namespace {

// Fixture ids: ivanov has full registry data, duplicateWithFormulas holds values that look like
// formulas, and withoutRegistryData has no registry row, so the FRDO export leaves it out.
const int ivanov = 1;
const int duplicateWithFormulas = 2;
const int withoutRegistryData = 3;
// Id that only HostileRecord inserts and removes, once per data row.
const int hostile = 60;
// GeneratedRecords numbers its rows from here, and its destructor deletes every id from here
// upward.
const int firstGenerated = 1000;

// When set, this executable acts as a child process; the value names the task runChild performs.
const char *const childVariable = "ZV_XLSX_CHILD";

// Records added for one test, with registry data, gone again when it ends.
class GeneratedRecords
{
public:
    // Inserts count rows in one statement: a recursive CTE counts i from 0 to count-1, giving id
    // 1000+i, a surname and registration number ending in i, and a seven-digit zero-padded number,
    // so i = 42 gives substr('000000042', -7, 7) = 0000042. A second insert gives each of them a
    // registry row that copies the surname.
    explicit GeneratedRecords(int count) : count(count)
    {
        error = SqlHelpers::run(QString("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                        "INSERT INTO SpoDocuments (spoId, isTemplate, fio1, fio2, fio3, regNumber, serial, "
                                        "number, issueDate, professionName) SELECT %2 + i, 0, 'Фамилия' || i, 'Имя', "
                                        "'Отчество', 'Р-' || i, '112404', substr('0000000' || i, -7, 7), '2023-06-30', "
                                        "'Информационные системы и программирование' FROM n")
                                    .arg(count - 1)
                                    .arg(firstGenerated));
        // The errors of both inserts are concatenated, so error is empty only when both succeed.
        error += SqlHelpers::run(QString("INSERT INTO SpoFrdo (spoId, fio1orig, docName) SELECT spoId, fio1, 'Диплом' "
                                         "FROM SpoDocuments WHERE spoId >= %1")
                                     .arg(firstGenerated));
    }
    // Removes registry rows first, then documents, for every id from firstGenerated up; errors
    // here are ignored.
    ~GeneratedRecords()
    {
        SqlHelpers::run(QString("DELETE FROM SpoFrdo WHERE spoId >= %1").arg(firstGenerated));
        SqlHelpers::run(QString("DELETE FROM SpoDocuments WHERE spoId >= %1").arg(firstGenerated));
    }
    // Ascending ids firstGenerated to firstGenerated+count-1; they match real rows only when error
    // is empty.
    QList<int> ids() const
    {
        QList<int> all;
        for (int id = firstGenerated; id < firstGenerated + count; ++id)
            all << id;
        return all;
    }

    // Concatenated error texts of the two inserts, empty on success.
    QString error;

private:
    // Number of rows asked for, which ids() reproduces.
    int count;
};

// One record whose surname (and original surname, as a duplicate) is the given SQL expression.
class HostileRecord
{
public:
    // stored is put into the SQL as an expression, not a quoted value, so a data row can build
    // bytes or characters that no literal carries. The same value becomes surname and original
    // surname, and StateDuplicate 1 makes the original's columns show.
    explicit HostileRecord(const QString &stored)
    {
        error = SqlHelpers::run(QString("INSERT INTO SpoDocuments (spoId, isTemplate, fio1, fio2, fio3, regNumber) "
                                        "VALUES (%1, 0, %2, 'И', 'О', '5')")
                                    .arg(hostile)
                                    .arg(stored));
        error += SqlHelpers::run(QString("INSERT INTO SpoFrdo (spoId, StateDuplicate, fio1orig) VALUES (%1, 1, %2)")
                                     .arg(hostile)
                                     .arg(stored));
    }
    // Deletes both rows of the hostile id whatever the inserts did.
    ~HostileRecord()
    {
        SqlHelpers::run(QString("DELETE FROM SpoFrdo WHERE spoId = %1").arg(hostile));
        SqlHelpers::run(QString("DELETE FROM SpoDocuments WHERE spoId = %1").arg(hostile));
    }

    QString error;
};

// What a child process tells on its standard output after "RESULT".
struct ChildReport
{
    // Stays -1 when the output has no RESULT line.
    int result = -1;
    // Everything after the RESULT line, trimmed.
    QString error;
};

// Reads the first "RESULT " line: the number up to the newline is the result and the rest is the
// error. For "RESULT 2\nНе удалось…\n" that gives 2 and "Не удалось…". Without a newline, left(-1)
// and mid(0) both take the whole rest.
ChildReport parseReport(const QByteArray &output)
{
    ChildReport report;
    const int at = output.indexOf("RESULT ");
    if (at < 0)
        return report;
    // 7 is the length of "RESULT ".
    const QByteArray rest = output.mid(at + 7);
    const int lineEnd = rest.indexOf('\n');
    report.result = rest.left(lineEnd).toInt();
    report.error = QString::fromUtf8(rest.mid(lineEnd + 1)).trimmed();
    return report;
}

// Spreadsheet column letters: 1 -> A, 27 -> AA.
QString columnLetter(int column)
{
    QString letters;
    // Bijective base 26: taking one off before each step makes 26 map to Z instead of carrying. 28
    // gives 27 % 26 = 1, B, then 27 / 26 = 1, A, so AB. Zero or less gives an empty string.
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(QChar('A' + (column - 1) % 26));
    return letters;
}

// Column titles of a profile in its column order.
QStringList titles(const ExportProfile &profile)
{
    QStringList result;
    for (const ExportColumn &column : profile.columns)
        result << column.title;
    return result;
}

// The 46 FRDO headers exactly as the profile must write them, doubled spaces included, since they
// are compared as strings.
const QStringList frdoTitles{
    "Наименование документа", "Вид документа", "Статус документа", "Подтверждение утраты",
    "Подтверждение обмена", "Подтверждение  уничтожения", "Уровень образования", "Серия документа",
    "Номер документа", "Дата выдачи", "Регистрационный номер", "Код профессии, специальности",
    "Наименование профессии, специальности", "Наименование квалификации",
    "Наименование образовательной программы", "Год поступления", "Год окончания", "Срок обучения, лет",
    "Фамилия получателя", "Имя получателя", "Отчество получателя", "Дата рождения получателя",
    "Пол получателя", "СНИЛС", "Гражданство получателя (код страны по ОКСМ)", "Форма обучения",
    "Форма получения образования на момент прекращения образовательных отношений",
    "Источник финансирования обучения", "Наличие договора о целевом обучении",
    "Номер  договора о целевом обучении", "Дата заключения договора о целевом обучении",
    "Наименование организации с которой заключён договор о целевом обучении",
    "ОГРН организации с которой заключён договор о целевом обучении",
    "КПП организации с которой заключён договор о целевом обучении", "Наименование организации работодателя",
    "ОГРН организации работодателя", "КПП организации работодателя",
    "Субъект федерации в котором расположена организация работодатель",
    "Наименование документа об образовании (оригинала)", "Серия (оригинала)", "Номер (оригинала)",
    "Регистрационный N (оригинала)", "Дата выдачи (оригинала)", "Фамилия получателя (оригинала)",
    "Имя получателя (оригинала)", "Отчество получателя (оригинала)"};
// Expected width of each FRDO column, in column order; the read-back check accepts the stored
// width from this value up to just under one more.
const QList<int> frdoWidths{13, 30, 15, 9, 9, 9, 15, 9, 9, 11, 11, 11, 20, 20, 20, 9, 9, 9, 10, 10, 10, 12, 10,
                            13, 11, 10, 12, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 13, 11, 9, 5, 9, 15, 15, 15};

// The ten register headers, compared exactly.
const QStringList registerTitles{
    "№ п/п", "Регистрационный номер диплома", "Фамилия, имя, отчество лица, получившего диплом",
    "Серия и номер бланка диплома; серия и номер бланка приложения к диплому", "Дата выдачи диплома",
    "Наименование профессии/направления подготовки наименование присвоенной квалификации",
    "Дата и номер протокола Государственной экзаменационной комиссии",
    "Дата и номер приказа об отчислении выпускника",
    "Подпись руководителя подразделения организации, выдающей диплом", "Подпись лица, которому выдан документ"};
// Register widths; the narrow first column holds the running number.
const QList<int> registerWidths{4, 19, 19, 19, 19, 24, 19, 19, 19, 19};

// The ivanov row as it must read back: ISO dates become day.month.year, and the study length 4 is
// 2023 minus 2019.
const QStringList ivanovFrdo{
    "Диплом о среднем профессиональном образовании", "Диплом", "Оригинал", "Нет", "Нет", "Нет",
    "Среднее профессиональное образование", "112404", "0001234", "30.06.2023", "125", "09.02.07",
    "Информационные системы и программирование", "Программист", "Программа ИСП", "2019", "2023", "4", "Иванов",
    "Пётр", "Сергеевич", "05.06.2003", "мужской", "123-456-789 01", "643", "Очная", "Очная", "Бюджет", "Нет", "",
    "01.09.2019", "", "", "", "ООО «Вектор»", "1027700132195", "773601001", "Москва", "", "", "", "", "", "", "",
    ""};
// The duplicate's row: strings that start with = stay text, the year 2020а leaves the study length
// empty, and the original's fields are filled because the record is a duplicate.
const QStringList duplicateFrdo{
    "=cmd|' /C calc'!A0", "Дубликат диплома", "Дубликат", "Да", "Нет", "Нет",
    "Среднее профессиональное образование", "112405", "0005678", "30.06.2024", "231", "13.01.10", "Электромонтёр",
    "Электромонтёр", "Программа ЭМ", "2020а", "2024", "", "=1+2", "Анна", "", "05.01.2004", "женский", "22", "643",
    "Заочная", "Заочная", "Договор", "Да", "12/24", "", "АО «Сеть»", "1", "2", "", "", "", "", "Диплом о СПО",
    "110", "5555", "99", "01.07.2021", "Петрова", "Анна", ""};

}

void XlsxExportTest::initTestCase()
{
    QVERIFY(output.isValid());
    QVERIFY(Database::init());
    QString error;
    // Loads the fixture records that the named ids refer to.
    QVERIFY2(SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/export_documents.sql"), &error),
             qPrintable(error));
    // Every test reads these profiles, so this must come before any of them runs.
    addStandardExportProfiles(profiles);
}

QString XlsxExportTest::outputPath(const QString &name) const
{
    return output.filePath(name);
}

XlsxReadBack::Sheet XlsxExportTest::readBack(const QString &path)
{
    XlsxReadBack::Workbook workbook;
    QString error;
    // qFail only records the failure; the function goes on and returns whatever first sheet there
    // is, possibly an empty one.
    if (!XlsxReadBack::read(path, &workbook, &error))
        QTest::qFail(qPrintable("openpyxl cannot read the file: " + error), __FILE__, __LINE__);
    return workbook.sheets.value(0);
}

QByteArray XlsxExportTest::writeOlderFile(const QString &path)
{
    // Random content, so that any partial overwrite shows in a byte-for-byte comparison.
    QByteArray bytes(20000, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    // A failed write only warns; the later comparison with the returned bytes then fails.
    if (!TestFiles::writeFile(path, bytes))
        qWarning("cannot write %s", qPrintable(path));
    return bytes;
}

QStringList XlsxExportTest::workFolders(const QString &tempFolder)
{
    // Hidden is included so that dot-named folders are counted too; sorting lets the lists compare
    // regardless of directory order.
    QStringList names = QDir(tempFolder).entryList({XlsxWorkFolder::namePattern()}, QDir::Dirs | QDir::Hidden);
    names.sort();
    return names;
}

XlsxReadBack::Sheet XlsxExportTest::exportAndReadBack(const QString &profileKey, const QList<int> &ids)
{
    QString why;
    if (!XlsxReadBack::available(&why))
        QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
    const QString path = outputPath(profileKey + "-readback.xlsx");
    QString error;
    // Empty header and data formats leave the writer's built-in look: thin borders, centred
    // wrapped titles and the text number format, as frdoExportReadBack checks.
    const XlsxExport::Result result = XlsxExport::write(profiles.value(profileKey), ids, path, QXlsx::Format(),
                                                        QXlsx::Format(), &error);
    XlsxReadBack::Workbook workbook;
    // Each branch stops at the first problem, so only one failure is recorded and an empty sheet
    // is returned then.
    if (result != XlsxExport::Result::Written)
        QTest::qFail(qPrintable("export failed: " + error), __FILE__, __LINE__);
    else if (!XlsxReadBack::read(path, &workbook, &error))
        QTest::qFail(qPrintable("openpyxl cannot read the file: " + error), __FILE__, __LINE__);
    else if (workbook.sheetNames != QStringList{"Шаблон"})
        QTest::qFail(qPrintable("sheets: " + workbook.sheetNames.join(", ")), __FILE__, __LINE__);
    return workbook.sheets.value(0);
}

void XlsxExportTest::profileTitles_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QString>("query");

    // The expected query is compared exactly, trailing space after WHERE 1=1 included.
    QTest::newRow("FRDO") << "FRDO" << frdoTitles << frdoWidths
                          << "SELECT * FROM SpoDocuments INNER JOIN SpoFrdo ON SpoDocuments.spoId = SpoFrdo.spoId "
                             "WHERE 1=1 ";
    QTest::newRow("export") << "export" << registerTitles << registerWidths
                            << "SELECT * FROM SpoDocuments WHERE 1=1 ";
}

void XlsxExportTest::profileTitles()
{
    QFETCH(QString, key);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, widths);
    QFETCH(QString, query);

    QVERIFY(profiles.contains(key));
    const ExportProfile &profile = profiles[key];
    QCOMPARE(profile.name, key);
    QCOMPARE(profile.query, query);
    // Both profiles must name the same qualified id column, which the id filtering relies on.
    QCOMPARE(profile.idColumn, QStringLiteral("SpoDocuments.spoId"));
    // 20 is the row height of both standard profiles.
    QCOMPARE(profile.rowHeight, 20);
    QCOMPARE(::titles(profile), titles);
    QList<int> actualWidths;
    for (const ExportColumn &column : profile.columns) {
        actualWidths << column.width;
        // No standard column sets its own format, so the defaults passed to write decide the look.
        QVERIFY(column.dataFormat.isEmpty());
        QVERIFY(column.headerFormat.isEmpty());
    }
    QCOMPARE(actualWidths, widths);
}

void XlsxExportTest::profilesAppendToEntriesOnlyOnce()
{
    ExportProfiles built;
    // Indexing a missing key creates an entry whose row height is 20. addStandardExportProfiles
    // then adds its two profiles beside it, with 46 and 10 columns, and leaves that entry in
    // place.
    QCOMPARE(built["missing"].rowHeight, 20);
    addStandardExportProfiles(built);
    QCOMPARE(built.keys(), (QStringList{"FRDO", "export", "missing"}));
    QCOMPARE(built["FRDO"].columns.size(), 46);
    QCOMPARE(built["export"].columns.size(), 10);
}

void XlsxExportTest::valueFunctions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("expected");

    // column is one-based. Here the duplicate state decides the status text: NULL or text that is
    // not a number counts as original, while 1 given as text and any nonzero number count as
    // duplicate.
    QTest::newRow("original") << "FRDO" << 3 << "0 AS StateDuplicate" << "Оригинал";
    QTest::newRow("duplicate") << "FRDO" << 3 << "1 AS StateDuplicate" << "Дубликат";
    QTest::newRow("second duplicate") << "FRDO" << 3 << "2 AS StateDuplicate" << "Дубликат";
    QTest::newRow("duplicate state NULL") << "FRDO" << 3 << "NULL AS StateDuplicate" << "Оригинал";
    QTest::newRow("duplicate state as text") << "FRDO" << 3 << "'1' AS stateduplicate" << "Дубликат";
    QTest::newRow("duplicate state not a number") << "FRDO" << 3 << "'да' AS StateDuplicate" << "Оригинал";
    // The loss, exchange and destruction columns show the stored answer only for a duplicate; an
    // original always shows Нет, and NULL shows empty.
    QTest::newRow("loss, original") << "FRDO" << 4 << "0 AS StateDuplicate, 'Да' AS frdo18" << "Нет";
    QTest::newRow("loss, duplicate") << "FRDO" << 4 << "1 AS StateDuplicate, 'Да' AS frdo18" << "Да";
    QTest::newRow("exchange, duplicate") << "FRDO" << 5 << "1 AS StateDuplicate, 'Нет' AS frdo19" << "Нет";
    QTest::newRow("destruction, duplicate, NULL") << "FRDO" << 6 << "1 AS StateDuplicate, NULL AS frdo20" << "";
    // Original-document columns are empty for an original and filled for a duplicate; field names
    // match in any letter case.
    QTest::newRow("original's name, original") << "FRDO" << 39 << "0 AS StateDuplicate, 'Диплом' AS DocNameOrig"
                                               << "";
    QTest::newRow("original's name, duplicate") << "FRDO" << 39 << "1 AS StateDuplicate, 'Диплом' AS docnameorig"
                                                << "Диплом";
    QTest::newRow("original's date, original") << "FRDO" << 43
                                               << "0 AS StateDuplicate, '2020-01-01' AS IssueDateOrig" << "";
    QTest::newRow("original's date, duplicate") << "FRDO" << 43
                                                << "1 AS StateDuplicate, '2020-01-01' AS IssueDateOrig"
                                                << "01.01.2020";
    QTest::newRow("original's patronymic, duplicate") << "FRDO" << 46 << "1 AS StateDuplicate, 'Ильич' AS fio3orig"
                                                      << "Ильич";
    // Study length is finish minus enrolment when both are plain numbers, stored as text or as
    // integers: 2023 - 2019 = 4. A letter in either year, or a missing year, gives an empty cell.
    QTest::newRow("years 2019-2023") << "FRDO" << 18 << "'2019' AS YearElistment, '2023' AS YearFinish" << "4";
    QTest::newRow("years stored as numbers") << "FRDO" << 18 << "2020 AS YearElistment, 2024 AS YearFinish" << "4";
    QTest::newRow("year with a letter") << "FRDO" << 18 << "'2019a' AS YearElistment, '2023' AS YearFinish" << "";
    QTest::newRow("finish with a letter") << "FRDO" << 18 << "'2019' AS YearElistment, '2023г' AS YearFinish"
                                          << "";
    QTest::newRow("year missing") << "FRDO" << 18 << "NULL AS YearElistment, '2023' AS YearFinish" << "";
    // Sex: NULL and 0 give empty, a negative value gives женский, and a positive one gives
    // мужской.
    QTest::newRow("sex NULL") << "FRDO" << 23 << "NULL AS SexIsMale" << "";
    QTest::newRow("sex 0") << "FRDO" << 23 << "0 AS SexIsMale" << "";
    QTest::newRow("sex -1") << "FRDO" << 23 << "-1 AS SexIsMale" << "женский";
    QTest::newRow("sex 1") << "FRDO" << 23 << "1 AS sexIsMale" << "мужской";
    QTest::newRow("sex 2") << "FRDO" << 23 << "2 AS SexIsMale" << "мужской";
    // Eleven digits are grouped 3-3-3 and 2; an already grouped value stays as it is.
    QTest::newRow("snils digits") << "FRDO" << 24 << "'12345678901' AS snils" << "123-456-789 01";
    QTest::newRow("snils grouped already") << "FRDO" << 24 << "'123-456-789 01' AS snils" << "123-456-789 01";
    // FRDO dates accept ISO or dotted input and are written dotted; text that is not a date gives
    // empty.
    QTest::newRow("issue date ISO") << "FRDO" << 10 << "'2023-06-30' AS issueDateFrdo" << "30.06.2023";
    QTest::newRow("issue date dotted") << "FRDO" << 10 << "'30.06.2023' AS IssueDateFrdo" << "30.06.2023";
    QTest::newRow("issue date not a date") << "FRDO" << 10 << "'скоро' AS IssueDateFrdo" << "";
    QTest::newRow("birth date NULL") << "FRDO" << 22 << "NULL AS birthDateFrdo" << "";
    QTest::newRow("contract date") << "FRDO" << 31 << "'2019-09-01' AS frdo23" << "01.09.2019";
    QTest::newRow("field found whatever its case") << "FRDO" << 1 << "'Диплом' AS DocName" << "Диплом";
    // With two columns that differ only in case, the first one in the SELECT is used.
    QTest::newRow("first matching column wins") << "FRDO" << 19 << "'Первый' AS fio1, 'Второй' AS FIO1" << "Первый";
    QTest::newRow("missing column") << "FRDO" << 2 << "1 AS something" << "";
    QTest::newRow("number as text") << "FRDO" << 9 << "1234 AS docNumber" << "1234";
    // The register joins the name parts with single spaces, and empty or NULL parts still leave
    // their space, hence the doubled and trailing spaces.
    QTest::newRow("full name") << "export" << 3 << "'Иванов' AS fio1, 'Пётр' AS fio2, 'Ильич' AS fio3"
                               << "Иванов Пётр Ильич";
    QTest::newRow("full name, empty fio2") << "export" << 3 << "'Иванов' AS fio1, '' AS fio2, 'Ильич' AS fio3"
                                           << "Иванов  Ильич";
    QTest::newRow("full name, NULL parts") << "export" << 3 << "'Иванов' AS fio1, NULL AS fio2, NULL AS fio3"
                                           << "Иванов  ";
    // Blank series and number, then a comma and the supplement's series and number, even when both
    // are empty.
    QTest::newRow("blanks without supplement")
        << "export" << 4 << "'11' AS serial, '22' AS number, NULL AS additionSerial, '' AS additionNumber"
        << "11 22,  ";
    // The register writes its issue date unchanged, unlike the FRDO columns.
    QTest::newRow("issue date unformatted") << "export" << 5 << "'2023-06-30' AS issueDate" << "2023-06-30";
    QTest::newRow("protocol") << "export" << 7 << "'2023-06-20' AS decisionDate, '7' AS protocolNumber"
                              << "2023-06-20, 7";
    QTest::newRow("deduction order") << "export" << 8 << "'2023-06-30' AS deductionDate, NULL AS deductionNumber"
                                     << "2023-06-30, ";
    // The signature columns are always empty, whatever the row holds.
    QTest::newRow("signature box") << "export" << 9 << "'x' AS \" \"" << "";
    // The running number is a formula, not the stored id.
    QTest::newRow("running number") << "export" << 1 << "1 AS spoId" << "=ROW()-1";
}

void XlsxExportTest::valueFunctions()
{
    QFETCH(QString, key);
    QFETCH(int, column);
    QFETCH(QString, select);
    QFETCH(QString, expected);

    // A SELECT without FROM gives one row whose only fields are the aliases of the data row.
    ExportQuery query("SELECT " + select);
    QVERIFY2(query.next(), qPrintable(select + ": " + query.errorText()));
    const ExportRow row(query);
    // column is one-based, hence the -1.
    QCOMPARE(XlsxExport::cellText(profiles[key].columns.at(column - 1), row), expected);
}

void XlsxExportTest::defaultFileName()
{
    // An empty profile name drops its part and one hyphen; the date is written year-month-day.
    QCOMPARE(XlsxExport::defaultFileName("/home/user/Documents", "FRDO", QDate(2023, 4, 17)),
             QStringLiteral("/home/user/Documents/Zvedoc-FRDO-export-2023-04-17.xlsx"));
    QCOMPARE(XlsxExport::defaultFileName("/home/user/Documents", QString(), QDate(2023, 4, 17)),
             QStringLiteral("/home/user/Documents/Zvedoc-export-2023-04-17.xlsx"));
}

void XlsxExportTest::frdoExportReadBack()
{
    // Three ids are passed, but only two have registry rows.
    const XlsxReadBack::Sheet sheet = exportAndReadBack("FRDO", {ivanov, duplicateWithFormulas, withoutRegistryData});

    QCOMPARE(sheet.name, QStringLiteral("Шаблон"));
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 1), frdoTitles);
    // The document without registry data is left out.
    QCOMPARE(sheet.rows.size(), 3);
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 2), ivanovFrdo);
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 3), duplicateFrdo);

    // Header cells: thin borders on all four sides, wrapped and centred both ways.
    for (const XlsxReadBack::Cell &title : sheet.rows.at(0)) {
        QCOMPARE(title.borders, (QStringList{"thin", "thin", "thin", "thin"}));
        QVERIFY(title.wrap);
        QCOMPARE(title.horizontal, QStringLiteral("center"));
        QCOMPARE(title.vertical, QStringLiteral("center"));
    }
    for (int row = 2; row <= 3; ++row) {
        for (const XlsxReadBack::Cell &cell : sheet.rows.at(row - 1)) {
            QCOMPARE(cell.borders, (QStringList{"thin", "thin", "thin", "thin"}));
            // @ is the text number format, so the reader does not reinterpret the value.
            QCOMPARE(cell.numberFormat, QStringLiteral("@"));
            // Values that look like formulas or numbers stay text.
            if (cell.value.isValid())
                QCOMPARE(cell.dataType, QStringLiteral("s"));
        }
        // Data rows take the profile's height of 20, while the header row keeps the sheet default
        // and so has no entry.
        QCOMPARE(sheet.heights.value(row), 20.0);
    }
    QVERIFY(!sheet.heights.contains(1));
    // The stored width may be slightly above the profile's value, so each must lie from the
    // expected width up to just under one more.
    for (int column = 1; column <= frdoWidths.size(); ++column) {
        const double width = sheet.widths.value(columnLetter(column));
        const int expected = frdoWidths.at(column - 1);
        QVERIFY2(width >= expected && width < expected + 1,
                 qPrintable(QString("column %1: %2").arg(columnLetter(column)).arg(width)));
    }
}

void XlsxExportTest::registerExportReadBack()
{
    // The register query reads the documents alone, so withoutRegistryData appears here, unlike in
    // the FRDO export.
    const XlsxReadBack::Sheet sheet = exportAndReadBack("export", {withoutRegistryData, ivanov, duplicateWithFormulas});

    QCOMPARE(XlsxReadBack::rowTexts(sheet, 1), registerTitles);
    QCOMPARE(sheet.rows.size(), 4);
    // The rows come in the database's order, not in the order of the ids.
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 2),
             (QStringList{"=ROW()-1", "125", "Иванов Пётр Сергеевич", "112404 0001234, 112405 0005678", "2023-06-30",
                          "Информационные системы и программирование", "2023-06-20, 7", "2023-06-30, 15-к", "",
                          ""}));
    // Formula-like and number-like strings from the duplicate record come back as plain text.
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 3),
             (QStringList{"=ROW()-1", "=HYPERLINK(\"http://example.invalid\",\"x\")", "=1+2 Анна ", "-5 +7,  ",
                          "30.06.2024", "@SUM(A1)", "2024-06-18, 8", "2024-06-28, 20-к", "", ""}));
    // Only the first three cells are checked; the empty first name leaves two spaces between
    // surname and patronymic.
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 4).mid(0, 3),
             (QStringList{"=ROW()-1", "17", "Сидоров  Кириллович"}));

    for (int row = 2; row <= 4; ++row) {
        const QList<XlsxReadBack::Cell> &cells = sheet.rows.at(row - 1);
        // Only the profile's own running number is a formula, stored with its result.
        QCOMPARE(cells.at(0).dataType, QStringLiteral("f"));
        // shown is the stored result: on sheet row r, =ROW()-1 gives r-1, so numbering starts at 1
        // below the header.
        QCOMPARE(cells.at(0).shown.toInt(), row - 1);
        for (int column = 2; column <= 8; ++column)
            QCOMPARE(cells.at(column - 1).dataType, QStringLiteral("s"));
        // The signature boxes are empty and bordered.
        for (int column = 9; column <= 10; ++column) {
            QVERIFY(!cells.at(column - 1).value.isValid());
            QCOMPARE(cells.at(column - 1).borders, (QStringList{"thin", "thin", "thin", "thin"}));
        }
    }
}

void XlsxExportTest::columnFormatsAndWidthOverrideTheDefaults()
{
    QString why;
    if (!XlsxReadBack::available(&why))
        QSKIP(qPrintable(why));
    ExportProfile profile = profiles["export"];
    profile.rowHeight = 31;
    // Width 0 leaves column B with no width entry, as checked below.
    profile.columns[1].width = 0;
    profile.columns[1].dataFormat.setHorizontalAlignment(QXlsx::Format::AlignRight);
    profile.columns[2].headerFormat.setVerticalAlignment(QXlsx::Format::AlignTop);
    // A non-empty header format replaces the default title look entirely: titles get wrap but lose
    // the default borders.
    QXlsx::Format header;
    header.setTextWrap(true);
    const QString path = outputPath("formats.xlsx");
    QString error;
    QCOMPARE(XlsxExport::write(profile, {ivanov}, path, header, QXlsx::Format(), &error),
             XlsxExport::Result::Written);

    XlsxReadBack::Workbook workbook;
    QVERIFY2(XlsxReadBack::read(path, &workbook, &error), qPrintable(error));
    const XlsxReadBack::Sheet &sheet = workbook.sheets.at(0);
    QVERIFY(!sheet.widths.contains("B"));
    QVERIFY(sheet.widths.contains("C"));
    QCOMPARE(sheet.heights.value(2), 31.0);
    const XlsxReadBack::Cell &title = sheet.rows.at(0).at(0);
    QVERIFY(title.wrap);
    QCOMPARE(title.borders, (QStringList{"", "", "", ""}));
    QCOMPARE(sheet.rows.at(0).at(2).vertical, QStringLiteral("top"));
    const XlsxReadBack::Cell &number = sheet.rows.at(1).at(1);
    QCOMPARE(number.horizontal, QStringLiteral("right"));
    // A column's own data format replaces the default too, so this cell has no borders.
    QCOMPARE(number.borders, (QStringList{"", "", "", ""}));
    // Column C has no data format of its own, so it still gets the default text number format.
    QCOMPARE(sheet.rows.at(1).at(2).numberFormat, QStringLiteral("@"));
}

void XlsxExportTest::failedQueryWritesNoFile()
{
    ExportProfile broken = profiles["export"];
    // An unknown table makes the query fail; the error must carry the database's message naming
    // it, and no file may appear.
    broken.query = "SELECT * FROM NoSuchTable WHERE 1=1 ";
    const QString path = outputPath("failed-query.xlsx");
    QString error;
    QCOMPARE(XlsxExport::write(broken, {ivanov}, path, QXlsx::Format(), QXlsx::Format(), &error),
             XlsxExport::Result::Failed);
    QVERIFY2(error.contains("NoSuchTable"), qPrintable(error));
    QVERIFY(!QFileInfo::exists(path));
}

void XlsxExportTest::unwritableTargetFails()
{
    // The parent folder does not exist; the error must name the full target path.
    const QString path = outputPath("no-such-folder/export.xlsx");
    QString error;
    QCOMPARE(XlsxExport::write(profiles["export"], {ivanov}, path, QXlsx::Format(), QXlsx::Format(), &error),
             XlsxExport::Result::Failed);
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY(!QFileInfo::exists(path));
}

void XlsxExportTest::hostileCharactersBecomeValidText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    // U+FFFD, the character that every one XML cannot hold must turn into.
    const QString r(QChar(0xFFFD));
    // stored is an SQL expression; casting a blob to text brings bytes into the column that a
    // string literal could not hold.
    QTest::newRow("NUL inside") << "CAST(X'61626300646566' AS TEXT)" << "abc" + r + "def";
    // Six control characters, each turned into one replacement character.
    QTest::newRow("control characters") << "'a' || char(1) || char(8) || char(11) || char(12) || char(14) || "
                                           "char(31) || 'b'"
                                        << "a" + r.repeated(6) + "b";
    // Tab and line feed are legal in XML and pass unchanged.
    QTest::newRow("tab and line feed stay") << "'a' || char(9) || 'b' || char(10) || 'c'" << "a\tb\nc";
    QTest::newRow("U+FFFE and U+FFFF") << "'a' || char(65534) || 'b' || char(65535)" << "a" + r + "b" + r;
    QTest::newRow("starts with U+FFFE") << "char(65534) || 'Ив'" << r + "Ив";
    // Not UTF-8 at all: each of its three bytes is replaced.
    QTest::newRow("lone surrogate") << "CAST(X'61EDA08062' AS TEXT)" << "a" + r.repeated(3) + "b";
    QTest::newRow("bytes that are not UTF-8") << "CAST(X'61FF62C3' AS TEXT)" << "a" + r + "b" + r;
    QTest::newRow("overlong slash") << "CAST(X'C0AF41' AS TEXT)" << r + r + "A";
    // A character outside the basic plane must survive as one surrogate pair.
    QTest::newRow("Cyrillic and emoji stay") << QString("'Ёлка %1 ё'").arg(QString::fromUcs4(U"\U0001F384"))
                                             << QString::fromUcs4(U"Ёлка \U0001F384 ё");
}

// Through a field column, a joined column and a value function: every value of the record
// reaches the workbook as text a spreadsheet program reads, and a NUL no longer ends it.
void XlsxExportTest::hostileCharactersBecomeValidText()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QString why;
    if (!XlsxReadBack::available(&why))
        QSKIP(qPrintable(why));
    // The record exists only for this data row and is removed when it goes out of scope.
    HostileRecord record(stored);
    QVERIFY2(record.error.isEmpty(), qPrintable(record.error));

    QString error;
    const QString frdoPath = outputPath("hostile-frdo.xlsx");
    QCOMPARE(XlsxExport::write(profiles["FRDO"], {hostile}, frdoPath, QXlsx::Format(), QXlsx::Format(), &error),
             XlsxExport::Result::Written);
    const QStringList frdoRow = XlsxReadBack::rowTexts(readBack(frdoPath), 2);
    // Zero-based 18 is the surname and 43 the original surname, filled because the record is a
    // duplicate.
    QCOMPARE(frdoRow.value(18), expected);
    QCOMPARE(frdoRow.value(43), expected);

    const QString registerPath = outputPath("hostile-register.xlsx");
    QCOMPARE(XlsxExport::write(profiles["export"], {hostile}, registerPath, QXlsx::Format(), QXlsx::Format(), &error),
             XlsxExport::Result::Written);
    // Zero-based 2 is the register's joined full name, where the value is followed by the other
    // two name parts.
    QCOMPARE(XlsxReadBack::rowTexts(readBack(registerPath), 2).value(2), expected + " И О");
}

void XlsxExportTest::overlongCellNamesItsRecordAndColumn_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("length");

    QTest::newRow("FRDO field") << "FRDO" << "Имя получателя" << 40000;
    // The joined cell counts every character: surname, two spaces, the 40000-letter name and the
    // patronymic, which is 40000 plus the length of that two-spaced string.
    QTest::newRow("register, joined") << "export" << "Фамилия, имя, отчество лица, получившего диплом"
                                      << 40000 + int(QString("Длинный  Сергеевич").size());
}

// Excel holds at most 32,767 characters in a cell: the message says which record and column,
// in Russian, instead of the library's English words and a cell position.
void XlsxExportTest::overlongCellNamesItsRecordAndColumn()
{
    QFETCH(QString, key);
    QFETCH(QString, column);
    QFETCH(int, length);
    // zeroblob gives 40000 zero bytes, hex turns them into 80000 '0' characters, and replacing
    // each '00' pair yields 40000 letters я.
    const QString name = "replace(hex(zeroblob(40000)), '00', 'я')";
    QCOMPARE(SqlHelpers::run("INSERT INTO SpoDocuments (spoId, isTemplate, fio1, fio2, fio3, regNumber) VALUES "
                             "(70, 0, 'Длинный', " + name + ", 'Сергеевич', '777')"),
             QString());
    QCOMPARE(SqlHelpers::run("INSERT INTO SpoFrdo (spoId) VALUES (70)"), QString());
    const QString path = outputPath("overlong.xlsx");
    QString error;
    // ivanov comes first, so record 70 lands on sheet row 3, after the header and ivanov.
    const XlsxExport::Result result =
        XlsxExport::write(profiles[key], {ivanov, 70}, path, QXlsx::Format(), QXlsx::Format(), &error);
    // The deletes run before the result is checked, so the record goes even when the export
    // behaves wrongly.
    QCOMPARE(SqlHelpers::run("DELETE FROM SpoFrdo WHERE spoId = 70"), QString());
    QCOMPARE(SqlHelpers::run("DELETE FROM SpoDocuments WHERE spoId = 70"), QString());

    QCOMPARE(result, XlsxExport::Result::Failed);
    const QLocale russian(QLocale::Russian);
    // Name start, registration number, sheet row, column title in guillemets, and both lengths
    // written with Russian digit grouping.
    for (const QString &part : QStringList{"«Длинный яяяя", "рег. номер 777", "строка 3 листа", "«" + column + "»",
                                           russian.toString(length), russian.toString(32767)})
        QVERIFY2(error.contains(part), qPrintable(error + "\nlacks: " + part));
    QVERIFY2(error.size() < 400, qPrintable(error));
    // The message must be short and carry none of the library's English wording.
    QVERIFY2(!error.contains("Excel's") && !error.contains("limit"), qPrintable(error));
    QVERIFY(!QFileInfo::exists(path));
}

void XlsxExportTest::longestCellIsWrittenWhole()
{
    QString why;
    if (!XlsxReadBack::available(&why))
        QSKIP(qPrintable(why));
    // Exactly 32767 letters, the largest length accepted, must come back whole.
    HostileRecord record("replace(hex(zeroblob(32767)), '00', 'я')");
    QVERIFY2(record.error.isEmpty(), qPrintable(record.error));
    const QString path = outputPath("longest.xlsx");
    QString error;
    QCOMPARE(XlsxExport::write(profiles["FRDO"], {hostile}, path, QXlsx::Format(), QXlsx::Format(), &error),
             XlsxExport::Result::Written);
    QCOMPARE(XlsxReadBack::rowTexts(readBack(path), 2).value(18), QString(32767, QChar(0x044F)));
}

// The sheet is written on a thread of its own: when a cell fails there, long after the first
// rows, the reading stops too and the message names the record.
void XlsxExportTest::overlongCellLateInALargeExportStopsIt()
{
    // 20000 records, so that the bad one comes long after rows are already being written.
    GeneratedRecords generated(20000);
    QVERIFY2(generated.error.isEmpty(), qPrintable(generated.error));
    // Record 19000 sits on sheet row 19002: one header row, then records 0 to 18999.
    const int late = firstGenerated + 19000;
    QCOMPARE(SqlHelpers::run(QString("UPDATE SpoDocuments SET fio2 = replace(hex(zeroblob(40000)), '00', 'я') "
                                     "WHERE spoId = %1")
                                 .arg(late)),
             QString());
    const QString path = outputPath("overlong-late.xlsx");
    QString error;
    QCOMPARE(XlsxExport::write(profiles["export"], generated.ids(), path, QXlsx::Format(), QXlsx::Format(), &error),
             XlsxExport::Result::Failed);
    for (const QString &part : QStringList{"«Фамилия19000 яяя", "рег. номер Р-19000", "строка 19002 листа"})
        QVERIFY2(error.contains(part), qPrintable(error.left(300) + "\nlacks: " + part));
    QVERIFY(!QFileInfo::exists(path));
    // The work folder must be gone after this failure too.
    QCOMPARE(workFolders(), QStringList());
}

void XlsxExportTest::fullDiskKeepsTheOlderFile_data()
{
    QTest::addColumn<bool>("temporaryFolderFull");
    QTest::addColumn<int>("bytesLeft");
    QTest::addColumn<int>("records");

    // A register of 200 records packs into less than the 16 KB a QSaveFile buffers.
    QTest::newRow("target disk full") << false << 0 << 200;
    // Each row gives where the disk is full, how many bytes stay free, and how many records are
    // exported.
    QTest::newRow("target disk short of the workbook") << false << 8 * 1024 << 200;
    QTest::newRow("target disk short of a larger workbook") << false << 64 * 1024 << 3000;
    // Here the temporary folder is moved onto the full disk, while the target stays on the
    // ordinary output folder.
    QTest::newRow("temporary folder full") << true << 0 << 200;
    QTest::newRow("temporary folder short of the sheet") << true << 48 * 1024 << 2000;
}

// A real full disk: the export fails, says why in Russian, and the file it was to replace
// stays whole byte for byte; nothing of it is left behind on either disk.
void XlsxExportTest::fullDiskKeepsTheOlderFile()
{
    QFETCH(bool, temporaryFolderFull);
    QFETCH(int, bytesLeft);
    QFETCH(int, records);
    // A separately mounted small file system inside the output folder; the test is skipped where
    // mounting is not possible.
    TmpfsMount disk(outputPath("disk"), 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    GeneratedRecords generated(records);
    QVERIFY2(generated.error.isEmpty(), qPrintable(generated.error));

    // The full disk holds either the target or, through TMPDIR, the export's work; the older file
    // is written before the disk is filled.
    const QString target = temporaryFolderFull ? outputPath("kept/older.xlsx") : disk.path() + "/older.xlsx";
    const QByteArray older = writeOlderFile(target);
    // The filling file shows as .filler in the listing below.
    QVERIFY(disk.fill(bytesLeft));
    const QString tempFolder = QDir::tempPath();
    // QDir::tempPath follows TMPDIR, so the export's work folder goes onto the full disk.
    if (temporaryFolderFull)
        qputenv("TMPDIR", QFile::encodeName(disk.path()));
    QString error;
    const XlsxExport::Result result =
        XlsxExport::write(profiles["export"], generated.ids(), target, QXlsx::Format(), QXlsx::Format(), &error);
    // Restored before any check can end the test early, so later tests use the normal temporary
    // folder again.
    qputenv("TMPDIR", QFile::encodeName(tempFolder));

    QCOMPARE(result, XlsxExport::Result::Failed);
    QVERIFY2(error.contains("не хватает места"), qPrintable(error));
    QCOMPARE(TestFiles::readFile(target), older);
    // Only the older file, plus the filler when the target is on the disk: no temporary save file
    // is left beside the target.
    QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             temporaryFolderFull ? QStringList{"older.xlsx"} : QStringList({".filler", "older.xlsx"}));
    QCOMPARE(workFolders(disk.path()), QStringList());
    QCOMPARE(workFolders(), QStringList());
}

void XlsxExportTest::fileSizeLimitKeepsTheOlderFile_data()
{
    QTest::addColumn<qint64>("limit");

    QTest::newRow("4 KB") << qint64(4096);
    QTest::newRow("64 KB") << qint64(65536);
    // Below the unpacked sheet only by its last bytes: the library cuts the sheet's end without a word.
    QTest::newRow("the sheet's last bytes") << qint64(-16);
}

// In a child process whose files may not grow past a limit, as on a disk that is full.
void XlsxExportTest::fileSizeLimitKeepsTheOlderFile()
{
    QFETCH(qint64, limit);
    // A negative limit is relative. An unlimited export of 2000 records is written first, Python
    // reads the uncompressed size of its sheet entry, and the limit becomes that size minus 16.
    if (limit < 0) {
        QString why;
        if (!XlsxReadBack::available(&why))
            QSKIP(qPrintable(why));
        GeneratedRecords generated(2000);
        const QString whole = outputPath("unlimited.xlsx");
        QString error;
        QCOMPARE(XlsxExport::write(profiles["export"], generated.ids(), whole, QXlsx::Format(), QXlsx::Format(),
                                   &error),
                 XlsxExport::Result::Written);
        QProcess python;
        python.start("/usr/bin/python3", {"-c", "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1])"
                                                ".getinfo('xl/worksheets/sheet1.xml').file_size)",
                                          whole});
        QVERIFY(python.waitForFinished(30000));
        limit += python.readAllStandardOutput().trimmed().toLongLong();
        // A failed Python call would leave the limit near -16, so this floor stops the test from
        // going on with it.
        QVERIFY(limit > 100000);
    }
    // Each limit has its own root for the child's data and temporary folders; the temporary one is
    // checked at the end.
    const QString root = outputPath(QString("limited-%1").arg(limit));
    const QString target = outputPath("limited.xlsx");
    const QByteArray older = writeOlderFile(target);
    QProcess child;
    QProcessEnvironment env = TestEnvironment::childEnvironment(root, root + "/data");
    // limit:<bytes>:<target>, which runChild splits on colons, rejoining the target from the rest.
    env.insert(childVariable, QString("limit:%1:%2").arg(limit).arg(target));
    child.setProcessEnvironment(env);
    // The child is this same executable; childVariable makes main run runChild instead of the
    // tests.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardOutput();
    const ChildReport report = parseReport(output);

    // Exit code 0 means the child got as far as the export; 2 to 4 mark setup failures.
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(report.result, int(XlsxExport::Result::Failed));
    QVERIFY2(report.error.startsWith("Не удалось"), qPrintable(report.error));
    QCOMPARE(TestFiles::readFile(target), older);
    // No other file whose name starts with limited: no temporary save file stayed in the output
    // folder.
    QCOMPARE(QDir(outputPath("")).entryList({"limited*"}, QDir::Files | QDir::Hidden), QStringList{"limited.xlsx"});
    QCOMPARE(workFolders(root + "/tmp"), QStringList());
}

void XlsxExportTest::replacedFileKeepsItsPermissions()
{
    const QString path = outputPath("shared.xlsx");
    writeOlderFile(path);
    // Owner read-write and group read only, so the replacement must carry this exact set over.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions shared = QFile::permissions(path);
    QString error;
    QCOMPARE(XlsxExport::write(profiles["export"], {ivanov}, path, QXlsx::Format(), QXlsx::Format(), &error),
             XlsxExport::Result::Written);
    QCOMPARE(QFile::permissions(path), shared);
    // PK starts a zip archive, so the random content really was replaced.
    QVERIFY(TestFiles::readFile(path).startsWith("PK"));
}

void XlsxExportTest::cancelledExportWritesNoFile()
{
    GeneratedRecords generated(600);
    QVERIFY2(generated.error.isEmpty(), qPrintable(generated.error));
    QList<QPair<XlsxExport::Stage, int>> reported;
    const QString path = outputPath("cancelled.xlsx");
    QString error;
    const auto result = XlsxExport::write(profiles["export"], generated.ids(), path, QXlsx::Format(), QXlsx::Format(),
                                          &error, [&reported](XlsxExport::Stage stage, int rows) {
                                              reported << qMakePair(stage, rows);
                                              return false;
                                          });
    QCOMPARE(result, XlsxExport::Result::Cancelled);
    // Exactly one report, Rows with 0 rows, so the export stopped before reading any record.
    QCOMPARE(reported, (QList<QPair<XlsxExport::Stage, int>>{{XlsxExport::Stage::Rows, 0}}));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(workFolders(), QStringList());
}

void XlsxExportTest::cancelWhileSavingKeepsTheOlderFile()
{
    const QString path = outputPath("kept.xlsx");
    const QByteArray older = writeOlderFile(path);
    QList<int> rowsWhenSaving;
    QString error;
    const auto result = XlsxExport::write(profiles["export"], {ivanov, withoutRegistryData}, path, QXlsx::Format(),
                                          QXlsx::Format(), &error, [&](XlsxExport::Stage stage, int rows) {
                                              if (stage == XlsxExport::Stage::Saving)
                                                  rowsWhenSaving << rows;
                                              // Every stage goes on until the first Saving call,
                                              // which cancels.
                                              return stage != XlsxExport::Stage::Saving;
                                          });
    QCOMPARE(result, XlsxExport::Result::Cancelled);
    // Saving is reported once, with both records counted, since the register keeps both.
    QCOMPARE(rowsWhenSaving, QList<int>{2});
    QCOMPARE(TestFiles::readFile(path), older);
}

// Asked to stop while the workbook is packed, the export keeps the window answering until the
// packing ends, and then replaces nothing.
void XlsxExportTest::cancelWhilePackingKeepsAnswering()
{
    GeneratedRecords generated(20000);
    QVERIFY2(generated.error.isEmpty(), qPrintable(generated.error));
    const QString path = outputPath("packing.xlsx");
    const QByteArray older = writeOlderFile(path);
    int savingCalls = 0;
    QString error;
    const auto result = XlsxExport::write(profiles["FRDO"], generated.ids(), path, QXlsx::Format(), QXlsx::Format(),
                                          &error, [&](XlsxExport::Stage stage, int) {
                                              if (stage == XlsxExport::Stage::Saving)
                                                  ++savingCalls;
                                              // The first call comes before the packing, the second while it runs.
                                              return stage != XlsxExport::Stage::Saving || savingCalls < 2;
                                          });
    QCOMPARE(result, XlsxExport::Result::Cancelled);
    // More than two Saving calls: after the cancel, the export keeps calling back until packing
    // ends.
    QVERIFY2(savingCalls > 2, qPrintable(QString::number(savingCalls)));
    QCOMPARE(TestFiles::readFile(path), older);
}

// Asked to stop while the rows are being written, the export stops there: no saving, no file.
void XlsxExportTest::cancelWhileWritingRowsWritesNoFile()
{
    GeneratedRecords generated(30000);
    QVERIFY2(generated.error.isEmpty(), qPrintable(generated.error));
    QList<QPair<XlsxExport::Stage, int>> reported;
    const QString path = outputPath("cancelled-rows.xlsx");
    QString error;
    const auto result = XlsxExport::write(profiles["export"], generated.ids(), path, QXlsx::Format(), QXlsx::Format(),
                                          &error, [&reported](XlsxExport::Stage stage, int rows) {
                                              reported << qMakePair(stage, rows);
                                              // Two calls go on, and the third cancels.
                                              return reported.size() < 3;
                                          });
    QCOMPARE(result, XlsxExport::Result::Cancelled);
    QCOMPARE(reported.size(), 3);
    QCOMPARE(reported.last().first, XlsxExport::Stage::Rows);
    // Stopped before all 30000 rows were written.
    QVERIFY2(reported.last().second < 30000, qPrintable(QString::number(reported.last().second)));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(workFolders(), QStringList());
}

// The records are read a few thousand ids at a time: however the ids come, each record comes once,
// in the database's order, numbered on from one run to the next.
void XlsxExportTest::manyIdsComeInTheDatabasesOrderOnce()
{
    GeneratedRecords generated(10000);
    QVERIFY2(generated.error.isEmpty(), qPrintable(generated.error));
    QList<int> ids = generated.ids();
    // Reversed, so that the query itself must bring back the database's order.
    std::reverse(ids.begin(), ids.end());
    // Sorted, the last id's repeat would open the next run.
    ids << ids.first() << 999999;
    // 999999 matches no record. statement and idLists give the query text and the id lists it runs
    // one after another.
    ExportQuery query(XlsxExport::statement(profiles["FRDO"]), XlsxExport::idLists(ids));
    // Bound to the query once, the row reads whichever record the query is on.
    const ExportRow record(query);
    QList<int> read;
    while (query.next()) {
        read << record.integer("spoId");
        // recordNumber keeps counting across the id lists, so it equals the number of records read
        // so far.
        QCOMPARE(record.recordNumber(), read.size());
    }
    QCOMPARE(query.errorText(), QString());
    // Each generated id exactly once and in ascending order, despite the reversal and the repeat.
    QCOMPARE(read, generated.ids());
}

namespace {

// A second process that makes an export's work folder and holds it until killed.
QString startHolder(QProcess &holder)
{
    // The child inherits the parent's environment, plus the variable that selects the hold task.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childVariable, "hold");
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), QStringList());
    QByteArray output;
    // Reads until a whole line arrives, each wait up to 30 s; no usable FOLDER line, or an empty
    // path, gives an empty string.
    while (!output.contains('\n') && holder.waitForReadyRead(30000))
        output += holder.readAllStandardOutput();
    // 7 is the length of "FOLDER ".
    return output.startsWith("FOLDER ") ? QString::fromUtf8(output.mid(7).trimmed()) : QString();
}

void kill(QProcess &holder)
{
    // Waiting after the kill makes sure the process has ended before its folder is judged.
    holder.kill();
    holder.waitForFinished(10000);
}

void backdate(const QString &path, int days)
{
    // Access and modification times go back by days: 2 days is 172800 seconds before now. A
    // failing utime is ignored.
    const time_t then = time(nullptr) - days * 24 * 60 * 60;
    const utimbuf times{then, then};
    utime(QFile::encodeName(path).constData(), &times);
}

}

// A killed export leaves its folder; the next export removes it, but never the folder of an
// export that still runs, nor one of another user.
void XlsxExportTest::workFoldersOfKilledExportsAreRemoved()
{
    QProcess running;
    // This holder stays alive until after the first listing, so its folder is in use while a new
    // one is made.
    const QString inUse = startHolder(running);
    QVERIFY2(QFileInfo(inUse).isDir(), qPrintable(inUse));
    QProcess killed;
    const QString leftover = startHolder(killed);
    QVERIFY2(QFileInfo(leftover).isDir(), qPrintable(leftover));
    // The leftover is given content, so removing it must delete a folder that is not empty.
    QVERIFY(TestFiles::writeFile(leftover + "/book.xlsx", QByteArray(100000, 'x')));
    kill(killed);
    QProcess otherUsers;
    const QString foreign = startHolder(otherUsers);
    kill(otherUsers);
    // As root, the folder is given to uid and gid 65534 and so belongs to someone else; otherwise
    // it stays the test's own and is removed like any leftover.
    const bool canChangeOwner = geteuid() == 0 && chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;

    // Expected listing: the given names, the folder just made, and the foreign folder only when
    // its owner was changed.
    const auto foldersBesides = [&](const XlsxWorkFolder &made, QStringList others) {
        others << QFileInfo(made.path()).fileName();
        if (canChangeOwner)
            others << QFileInfo(foreign).fileName();
        others.sort();
        return others;
    };
    {
        // Making a work folder removes leftovers: the killed one goes, while the live holder's
        // folder and a foreign one stay.
        XlsxWorkFolder next;
        QVERIFY(next.isValid());
        const QStringList present = workFolders();
        // Listed before the kill, so the check sees the folder as it was while still in use.
        kill(running);
        QCOMPARE(present, foldersBesides(next, {QFileInfo(inUse).fileName()}));
    }
    {
        // Now that holder is dead too, so this new folder removes its folder; next's folder is
        // gone as well once next has been destroyed.
        XlsxWorkFolder afterwards;
        QCOMPARE(workFolders(), foldersBesides(afterwards, {}));
    }
    // Cleanup happens before the skip, so a run without root leaves nothing behind.
    QDir(foreign).removeRecursively();
    if (!canChangeOwner)
        QSKIP("another user's folder: changing a folder's owner needs root");
}

// Versions without the lock left a folder holding the workbook only.
void XlsxExportTest::oldLocklessWorkFoldersAreRemoved()
{
    const QString temp = QDir::tempPath();
    // Writes one file into a folder, then backdates the file and the folder by daysOld.
    const auto make = [&](const QString &name, const QString &file, int daysOld) {
        QVERIFY(TestFiles::writeFile(temp + "/" + name + "/" + file, "x"));
        backdate(temp + "/" + name + "/" + file, daysOld);
        backdate(temp + "/" + name, daysOld);
    };
    // An old folder holding only book.xlsx goes, and so does an old empty one. A new folder and
    // one holding another file stay, and Zvedoc-longer01, whose name does not match the pattern,
    // is neither listed nor touched.
    make("Zvedoc-old001", "book.xlsx", 2);
    make("Zvedoc-new001", "book.xlsx", 0);
    make("Zvedoc-oth001", "notes.txt", 2);
    make("Zvedoc-longer01", "book.xlsx", 2);
    QVERIFY(QDir(temp).mkpath("Zvedoc-emp001"));
    backdate(temp + "/Zvedoc-emp001", 2);

    {
        XlsxWorkFolder next;
        QStringList expected{QFileInfo(next.path()).fileName(), "Zvedoc-new001", "Zvedoc-oth001"};
        expected.sort();
        QCOMPARE(workFolders(), expected);
    }
    QVERIFY(QFileInfo::exists(temp + "/Zvedoc-longer01"));
    for (const char *name : {"Zvedoc-new001", "Zvedoc-oth001", "Zvedoc-longer01"})
        QVERIFY(QDir(temp + "/" + QLatin1String(name)).removeRecursively());
}

void XlsxExportTest::documentRefusesRowsAlreadyWritten()
{
    QXlsx::Document workbook;
    QVERIFY(workbook.writeString(1, 1, "a"));
    // The library fixed the sheet's name with its first cell.
    QVERIFY(!workbook.renameSheet("Sheet1", "Другой"));
    QVERIFY(workbook.errorString().contains("Sheet1"));
    QVERIFY(workbook.writeString(3, 1, "c"));
    // Rows go forward only: after row 3, a write to row 2 is refused.
    QVERIFY(!workbook.writeString(2, 1, "b"));
    // A workbook missing a cell is not saved.
    const QString path = outputPath("incomplete.xlsx");
    // With row 2 missing, saving fails and no file is created.
    QVERIFY(!workbook.saveAs(path));
    QVERIFY(!QFileInfo::exists(path));
}

void XlsxExportTest::documentKeepsEveryCharacter()
{
    QString why;
    if (!XlsxReadBack::available(&why))
        QSKIP(qPrintable(why));
    const QString emoji = QString::fromUcs4(U"Ёлка \U0001F384 ");
    // A lone surrogate comes back as one replacement character.
    const QString loneSurrogate = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    // NUL, 0x1F and U+FFFE each become one replacement, three in all.
    const QString forbidden = QStringLiteral("a") + QChar(0) + QChar(0x1F) + QChar(0xFFFE) + QStringLiteral("b");
    QXlsx::Document workbook;
    QVERIFY(workbook.writeString(1, 1, emoji));
    QVERIFY(workbook.writeString(1, 2, loneSurrogate));
    // Leading spaces and XML-special characters must come back unchanged.
    QVERIFY(workbook.writeString(1, 3, "  «Вектор» & <Ко>"));
    QVERIFY(workbook.writeString(1, 4, forbidden));
    const QString path = outputPath("characters.xlsx");
    QVERIFY2(workbook.saveAs(path), qPrintable(workbook.errorString()));

    XlsxReadBack::Workbook read;
    QString error;
    QVERIFY2(XlsxReadBack::read(path, &read, &error), qPrintable(error));
    QCOMPARE(XlsxReadBack::rowTexts(read.sheets.value(0), 1),
             (QStringList{emoji, QStringLiteral("a\uFFFDb"), "  «Вектор» & <Ко>", QStringLiteral("a\uFFFD\uFFFD\uFFFDb")}));
}

namespace {

// The child's side: "limit:<bytes>:<target>" exports 2000 generated records with files limited
// to that size; "hold" makes a work folder and keeps it until killed.
int runChild(int argc, char **argv, const QString &task)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("VuDadavaza");
    QCoreApplication::setApplicationName("Zvedoc");
    // The hold task prints its folder on one line and flushes so startHolder sees it, then runs
    // until killed or until 120 s pass.
    if (task == "hold") {
        XlsxWorkFolder folder;
        // An invalid folder prints an empty path, which the parent reads as failure.
        std::printf("FOLDER %s\n", folder.isValid() ? qPrintable(folder.path()) : "");
        std::fflush(stdout);
        QTimer::singleShot(120000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    const QStringList parts = task.split(':');
    // Exit codes 2, 3 and 4 tell which setup step failed; the parent then sees a nonzero exit
    // code.
    if (!Database::init())
        return 2;
    QString error;
    if (!SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/export_documents.sql"), &error))
        return 3;
    GeneratedRecords generated(2000);
    if (!generated.error.isEmpty())
        return 4;
    ExportProfiles profiles;
    addStandardExportProfiles(profiles);
    XlsxExport::Result result;
    {
        // parts[1] is the byte limit; the target path is rejoined from everything after it, since
        // a path may hold colons.
        FileSizeLimit limit(rlim_t(parts.value(1).toLongLong()));
        result = XlsxExport::write(profiles["export"], generated.ids(), parts.mid(2).join(':'), QXlsx::Format(),
                                   QXlsx::Format(), &error);
    }
    // The RESULT line and then the error on the next line, the format parseReport reads.
    std::printf("RESULT %d\n%s\n", int(result), error.toUtf8().constData());
    // Exit 0 whatever the result; the outcome travels in the printed report.
    return 0;
}

}

// One executable serves both sides: with the child variable set it runs the child task, otherwise
// the test object.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(childVariable))
        return runChild(argc, argv, qEnvironmentVariable(childVariable));
    return runTestObject<XlsxExportTest>(argc, argv);
}

#include "tst_xlsxexport.moc"
