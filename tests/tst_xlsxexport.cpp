#include "database/database.h"
#include "filesizelimit.h"
#include "registry/exportprofile.h"
#include "registry/xlsxexport.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "testfiles.h"
#include "xlsxreadback.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// The export profiles and the XLSX writer, read back the way a spreadsheet program reads the file.
class XlsxExportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void profileTitles_data();
    void profileTitles();
    void profilesAppendToEntriesOnlyOnce();
    void valueFunctions_data();
    void valueFunctions();
    void defaultFileName();

    void frdoExportReadBack();
    void registerExportReadBack();
    void columnFormatsAndWidthOverrideTheDefaults();

    void failedQueryWritesNoFile();
    void unwritableTargetFails();
    void failedWriteKeepsTheOlderFile();
    void cancelledExportWritesNoFile();
    void documentRefusesRowsAlreadyWritten();
    void documentKeepsEveryCharacter();

private:
    QString outputPath(const QString &name) const;
    XlsxReadBack::Sheet exportAndReadBack(const QString &profileKey, const QList<int> &ids);

    ExportProfiles profiles;
    QTemporaryDir output;
};

namespace {

const int ivanov = 1;
const int duplicateWithFormulas = 2;
const int withoutRegistryData = 3;

// Spreadsheet column letters: 1 -> A, 27 -> AA.
QString columnLetter(int column)
{
    QString letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(QChar('A' + (column - 1) % 26));
    return letters;
}

QStringList titles(const ExportProfile &profile)
{
    QStringList result;
    for (const ExportColumn &column : profile.columns)
        result << column.title;
    return result;
}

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
const QList<int> frdoWidths{13, 30, 15, 9, 9, 9, 15, 9, 9, 11, 11, 11, 20, 20, 20, 9, 9, 9, 10, 10, 10, 12, 10,
                            13, 11, 10, 12, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 13, 11, 9, 5, 9, 15, 15, 15};

const QStringList registerTitles{
    "№ п/п", "Регистрационный номер диплома", "Фамилия, имя, отчество лица, получившего диплом",
    "Серия и номер бланка диплома; серия и номер бланка приложения к диплому", "Дата выдачи диплома",
    "Наименование профессии/направления подготовки наименование присвоенной квалификации",
    "Дата и номер протокола Государственной экзаменационной комиссии",
    "Дата и номер приказа об отчислении выпускника",
    "Подпись руководителя подразделения организации, выдающей диплом", "Подпись лица, которому выдан документ"};
const QList<int> registerWidths{4, 19, 19, 19, 19, 24, 19, 19, 19, 19};

const QStringList ivanovFrdo{
    "Диплом о среднем профессиональном образовании", "Диплом", "Оригинал", "Нет", "Нет", "Нет",
    "Среднее профессиональное образование", "112404", "0001234", "30.06.2023", "125", "09.02.07",
    "Информационные системы и программирование", "Программист", "Программа ИСП", "2019", "2023", "4", "Иванов",
    "Пётр", "Сергеевич", "05.06.2003", "мужской", "123-456-789 01", "643", "Очная", "Очная", "Бюджет", "Нет", "",
    "01.09.2019", "", "", "", "ООО «Вектор»", "1027700132195", "773601001", "Москва", "", "", "", "", "", "", "",
    ""};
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
    QVERIFY2(SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/export_documents.sql"), &error),
             qPrintable(error));
    addStandardExportProfiles(profiles);
}

QString XlsxExportTest::outputPath(const QString &name) const
{
    return output.filePath(name);
}

XlsxReadBack::Sheet XlsxExportTest::exportAndReadBack(const QString &profileKey, const QList<int> &ids)
{
    QString why;
    if (!XlsxReadBack::available(&why))
        QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
    const QString path = outputPath(profileKey + "-readback.xlsx");
    QString error;
    const XlsxExport::Result result = XlsxExport::write(profiles.value(profileKey), ids, path, QXlsx::Format(),
                                                        QXlsx::Format(), &error);
    XlsxReadBack::Workbook workbook;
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
    QCOMPARE(profile.idColumn, QStringLiteral("SpoDocuments.spoId"));
    QCOMPARE(profile.rowHeight, 20);
    QCOMPARE(::titles(profile), titles);
    QList<int> actualWidths;
    for (const ExportColumn &column : profile.columns) {
        actualWidths << column.width;
        QVERIFY(column.dataFormat.isEmpty());
        QVERIFY(column.headerFormat.isEmpty());
    }
    QCOMPARE(actualWidths, widths);
}

void XlsxExportTest::profilesAppendToEntriesOnlyOnce()
{
    ExportProfiles built;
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

    QTest::newRow("original") << "FRDO" << 3 << "0 AS StateDuplicate" << "Оригинал";
    QTest::newRow("duplicate") << "FRDO" << 3 << "1 AS StateDuplicate" << "Дубликат";
    QTest::newRow("second duplicate") << "FRDO" << 3 << "2 AS StateDuplicate" << "Дубликат";
    QTest::newRow("duplicate state NULL") << "FRDO" << 3 << "NULL AS StateDuplicate" << "Оригинал";
    QTest::newRow("duplicate state as text") << "FRDO" << 3 << "'1' AS stateduplicate" << "Дубликат";
    QTest::newRow("duplicate state not a number") << "FRDO" << 3 << "'да' AS StateDuplicate" << "Оригинал";
    QTest::newRow("loss, original") << "FRDO" << 4 << "0 AS StateDuplicate, 'Да' AS frdo18" << "Нет";
    QTest::newRow("loss, duplicate") << "FRDO" << 4 << "1 AS StateDuplicate, 'Да' AS frdo18" << "Да";
    QTest::newRow("exchange, duplicate") << "FRDO" << 5 << "1 AS StateDuplicate, 'Нет' AS frdo19" << "Нет";
    QTest::newRow("destruction, duplicate, NULL") << "FRDO" << 6 << "1 AS StateDuplicate, NULL AS frdo20" << "";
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
    QTest::newRow("years 2019-2023") << "FRDO" << 18 << "'2019' AS YearElistment, '2023' AS YearFinish" << "4";
    QTest::newRow("years stored as numbers") << "FRDO" << 18 << "2020 AS YearElistment, 2024 AS YearFinish" << "4";
    QTest::newRow("year with a letter") << "FRDO" << 18 << "'2019a' AS YearElistment, '2023' AS YearFinish" << "";
    QTest::newRow("finish with a letter") << "FRDO" << 18 << "'2019' AS YearElistment, '2023г' AS YearFinish"
                                          << "";
    QTest::newRow("year missing") << "FRDO" << 18 << "NULL AS YearElistment, '2023' AS YearFinish" << "";
    QTest::newRow("sex NULL") << "FRDO" << 23 << "NULL AS SexIsMale" << "";
    QTest::newRow("sex 0") << "FRDO" << 23 << "0 AS SexIsMale" << "";
    QTest::newRow("sex -1") << "FRDO" << 23 << "-1 AS SexIsMale" << "женский";
    QTest::newRow("sex 1") << "FRDO" << 23 << "1 AS sexIsMale" << "мужской";
    QTest::newRow("sex 2") << "FRDO" << 23 << "2 AS SexIsMale" << "мужской";
    QTest::newRow("snils digits") << "FRDO" << 24 << "'12345678901' AS snils" << "123-456-789 01";
    QTest::newRow("snils grouped already") << "FRDO" << 24 << "'123-456-789 01' AS snils" << "123-456-789 01";
    QTest::newRow("issue date ISO") << "FRDO" << 10 << "'2023-06-30' AS issueDateFrdo" << "30.06.2023";
    QTest::newRow("issue date dotted") << "FRDO" << 10 << "'30.06.2023' AS IssueDateFrdo" << "30.06.2023";
    QTest::newRow("issue date not a date") << "FRDO" << 10 << "'скоро' AS IssueDateFrdo" << "";
    QTest::newRow("birth date NULL") << "FRDO" << 22 << "NULL AS birthDateFrdo" << "";
    QTest::newRow("contract date") << "FRDO" << 31 << "'2019-09-01' AS frdo23" << "01.09.2019";
    QTest::newRow("field found whatever its case") << "FRDO" << 1 << "'Диплом' AS DocName" << "Диплом";
    QTest::newRow("first matching column wins") << "FRDO" << 19 << "'Первый' AS fio1, 'Второй' AS FIO1" << "Первый";
    QTest::newRow("missing column") << "FRDO" << 2 << "1 AS something" << "";
    QTest::newRow("number as text") << "FRDO" << 9 << "1234 AS docNumber" << "1234";
    QTest::newRow("full name") << "export" << 3 << "'Иванов' AS fio1, 'Пётр' AS fio2, 'Ильич' AS fio3"
                               << "Иванов Пётр Ильич";
    QTest::newRow("full name, empty fio2") << "export" << 3 << "'Иванов' AS fio1, '' AS fio2, 'Ильич' AS fio3"
                                           << "Иванов  Ильич";
    QTest::newRow("full name, NULL parts") << "export" << 3 << "'Иванов' AS fio1, NULL AS fio2, NULL AS fio3"
                                           << "Иванов  ";
    QTest::newRow("blanks without supplement")
        << "export" << 4 << "'11' AS serial, '22' AS number, NULL AS additionSerial, '' AS additionNumber"
        << "11 22,  ";
    QTest::newRow("issue date unformatted") << "export" << 5 << "'2023-06-30' AS issueDate" << "2023-06-30";
    QTest::newRow("protocol") << "export" << 7 << "'2023-06-20' AS decisionDate, '7' AS protocolNumber"
                              << "2023-06-20, 7";
    QTest::newRow("deduction order") << "export" << 8 << "'2023-06-30' AS deductionDate, NULL AS deductionNumber"
                                     << "2023-06-30, ";
    QTest::newRow("signature box") << "export" << 9 << "'x' AS \" \"" << "";
    QTest::newRow("running number") << "export" << 1 << "1 AS spoId" << "=ROW()-1";
}

void XlsxExportTest::valueFunctions()
{
    QFETCH(QString, key);
    QFETCH(int, column);
    QFETCH(QString, select);
    QFETCH(QString, expected);

    ExportQuery query("SELECT " + select);
    QVERIFY2(query.next(), qPrintable(select + ": " + query.errorText()));
    const ExportRow row(query);
    QCOMPARE(XlsxExport::cellText(profiles[key].columns.at(column - 1), row), expected);
}

void XlsxExportTest::defaultFileName()
{
    QCOMPARE(XlsxExport::defaultFileName("/home/user/Documents", "FRDO", QDate(2023, 4, 17)),
             QStringLiteral("/home/user/Documents/Zvedoc-FRDO-export-2023-04-17.xlsx"));
    QCOMPARE(XlsxExport::defaultFileName("/home/user/Documents", QString(), QDate(2023, 4, 17)),
             QStringLiteral("/home/user/Documents/Zvedoc-export-2023-04-17.xlsx"));
}

void XlsxExportTest::frdoExportReadBack()
{
    const XlsxReadBack::Sheet sheet = exportAndReadBack("FRDO", {ivanov, duplicateWithFormulas, withoutRegistryData});

    QCOMPARE(sheet.name, QStringLiteral("Шаблон"));
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 1), frdoTitles);
    // The document without registry data is left out.
    QCOMPARE(sheet.rows.size(), 3);
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 2), ivanovFrdo);
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 3), duplicateFrdo);

    for (const XlsxReadBack::Cell &title : sheet.rows.at(0)) {
        QCOMPARE(title.borders, (QStringList{"thin", "thin", "thin", "thin"}));
        QVERIFY(title.wrap);
        QCOMPARE(title.horizontal, QStringLiteral("center"));
        QCOMPARE(title.vertical, QStringLiteral("center"));
    }
    for (int row = 2; row <= 3; ++row) {
        for (const XlsxReadBack::Cell &cell : sheet.rows.at(row - 1)) {
            QCOMPARE(cell.borders, (QStringList{"thin", "thin", "thin", "thin"}));
            QCOMPARE(cell.numberFormat, QStringLiteral("@"));
            // Values that look like formulas or numbers stay text.
            if (cell.value.isValid())
                QCOMPARE(cell.dataType, QStringLiteral("s"));
        }
        QCOMPARE(sheet.heights.value(row), 20.0);
    }
    QVERIFY(!sheet.heights.contains(1));
    for (int column = 1; column <= frdoWidths.size(); ++column) {
        const double width = sheet.widths.value(columnLetter(column));
        const int expected = frdoWidths.at(column - 1);
        QVERIFY2(width >= expected && width < expected + 1,
                 qPrintable(QString("column %1: %2").arg(columnLetter(column)).arg(width)));
    }
}

void XlsxExportTest::registerExportReadBack()
{
    const XlsxReadBack::Sheet sheet = exportAndReadBack("export", {withoutRegistryData, ivanov, duplicateWithFormulas});

    QCOMPARE(XlsxReadBack::rowTexts(sheet, 1), registerTitles);
    QCOMPARE(sheet.rows.size(), 4);
    // The rows come in the database's order, not in the order of the ids.
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 2),
             (QStringList{"=ROW()-1", "125", "Иванов Пётр Сергеевич", "112404 0001234, 112405 0005678", "2023-06-30",
                          "Информационные системы и программирование", "2023-06-20, 7", "2023-06-30, 15-к", "",
                          ""}));
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 3),
             (QStringList{"=ROW()-1", "=HYPERLINK(\"http://example.invalid\",\"x\")", "=1+2 Анна ", "-5 +7,  ",
                          "30.06.2024", "@SUM(A1)", "2024-06-18, 8", "2024-06-28, 20-к", "", ""}));
    QCOMPARE(XlsxReadBack::rowTexts(sheet, 4).mid(0, 3),
             (QStringList{"=ROW()-1", "17", "Сидоров  Кириллович"}));

    for (int row = 2; row <= 4; ++row) {
        const QList<XlsxReadBack::Cell> &cells = sheet.rows.at(row - 1);
        // Only the profile's own running number is a formula, stored with its result.
        QCOMPARE(cells.at(0).dataType, QStringLiteral("f"));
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
    profile.columns[1].width = 0;
    profile.columns[1].dataFormat.setHorizontalAlignment(QXlsx::Format::AlignRight);
    profile.columns[2].headerFormat.setVerticalAlignment(QXlsx::Format::AlignTop);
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
    QCOMPARE(number.borders, (QStringList{"", "", "", ""}));
    QCOMPARE(sheet.rows.at(1).at(2).numberFormat, QStringLiteral("@"));
}

void XlsxExportTest::failedQueryWritesNoFile()
{
    ExportProfile broken = profiles["export"];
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
    const QString path = outputPath("no-such-folder/export.xlsx");
    QString error;
    QCOMPARE(XlsxExport::write(profiles["export"], {ivanov}, path, QXlsx::Format(), QXlsx::Format(), &error),
             XlsxExport::Result::Failed);
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY(!QFileInfo::exists(path));
}

void XlsxExportTest::failedWriteKeepsTheOlderFile()
{
    const QString path = outputPath("older.xlsx");
    QVERIFY(TestFiles::writeFile(path, "older export"));
    QString error;
    XlsxExport::Result result;
    {
        FileSizeLimit disk(2000);
        result = XlsxExport::write(profiles["FRDO"], {ivanov, duplicateWithFormulas}, path, QXlsx::Format(),
                                   QXlsx::Format(), &error);
    }
    QCOMPARE(result, XlsxExport::Result::Failed);
    QVERIFY(!error.isEmpty());
    QCOMPARE(TestFiles::readFile(path), QByteArray("older export"));
    QCOMPARE(QDir(output.path()).entryList({"older*"}, QDir::Files), QStringList{"older.xlsx"});
}

void XlsxExportTest::cancelledExportWritesNoFile()
{
    QString inserts;
    for (int id = 100; id < 700; ++id)
        inserts += QString("%1(%2, 0, 'Запись %2')").arg(id == 100 ? "" : ",").arg(id);
    QCOMPARE(SqlHelpers::run("INSERT INTO SpoDocuments (spoId, isTemplate, fio1) VALUES " + inserts), QString());
    QList<int> ids;
    for (int id = 100; id < 700; ++id)
        ids << id;
    QList<int> reported;
    const QString path = outputPath("cancelled.xlsx");
    QString error;
    const auto result = XlsxExport::write(profiles["export"], ids, path, QXlsx::Format(), QXlsx::Format(), &error,
                                          [&reported](int rows) {
                                              reported << rows;
                                              return false;
                                          });
    QCOMPARE(SqlHelpers::run("DELETE FROM SpoDocuments WHERE spoId >= 100"), QString());
    QCOMPARE(result, XlsxExport::Result::Cancelled);
    QCOMPARE(reported, QList<int>{500});
    QVERIFY(!QFileInfo::exists(path));
}

void XlsxExportTest::documentRefusesRowsAlreadyWritten()
{
    QXlsx::Document workbook;
    QVERIFY(workbook.writeString(1, 1, "a"));
    // The library fixed the sheet's name with its first cell.
    QVERIFY(!workbook.renameSheet("Sheet1", "Другой"));
    QVERIFY(workbook.errorString().contains("Sheet1"));
    QVERIFY(workbook.writeString(3, 1, "c"));
    QVERIFY(!workbook.writeString(2, 1, "b"));
    // A workbook missing a cell is not saved.
    const QString path = outputPath("incomplete.xlsx");
    QVERIFY(!workbook.saveAs(path));
    QVERIFY(!QFileInfo::exists(path));
}

void XlsxExportTest::documentKeepsEveryCharacter()
{
    QString why;
    if (!XlsxReadBack::available(&why))
        QSKIP(qPrintable(why));
    const QString emoji = QString::fromUcs4(U"Ёлка \U0001F384 ");
    const QString loneSurrogate = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    QXlsx::Document workbook;
    QVERIFY(workbook.writeString(1, 1, emoji));
    QVERIFY(workbook.writeString(1, 2, loneSurrogate));
    QVERIFY(workbook.writeString(1, 3, "  «Вектор» & <Ко>"));
    const QString path = outputPath("characters.xlsx");
    QVERIFY2(workbook.saveAs(path), qPrintable(workbook.errorString()));

    XlsxReadBack::Workbook read;
    QString error;
    QVERIFY2(XlsxReadBack::read(path, &read, &error), qPrintable(error));
    QCOMPARE(XlsxReadBack::rowTexts(read.sheets.value(0), 1),
             (QStringList{emoji, QStringLiteral("a\uFFFDb"), "  «Вектор» & <Ко>"}));
}

ZV_TEST_MAIN(XlsxExportTest)
#include "tst_xlsxexport.moc"
