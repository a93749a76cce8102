/*
 * Runs a table-driven check of AdditionalEditDialog::qrText, which builds a QR code text from a
 * mode and six fields. Mode 0 expects the name, serial number and date joined by " | " exactly as
 * given. Mode 1 appends the basic level, the code and the result, and modes 2, 3 and -1 append the
 * profile level and the enterprise before them. Empty fields still leave their separators, and
 * values are inserted literally.
 */
#include "dialogs/additionaleditdialog.h"
#include "testenvironment.h"

#include <QApplication>
#include <QtTest>

class QrTextTest : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
};

namespace {
const QString fullName = QStringLiteral("Иванов Пётр Сергеевич");
// The trailing space exposes trimming: mode 0 keeps it, giving two spaces before the bar, while
// mode 1 drops it.
const QString noMiddleName = QStringLiteral("Иванов Пётр ");
const QString serialNumber = QStringLiteral("112404 0001234");
const QString issueDate = QStringLiteral("30.06.2023");
// The mode-0 text for fullName, serialNumber and issueDate, which the later rows extend.
const QString main = QStringLiteral("Иванов Пётр Сергеевич | 112404 0001234 | 30.06.2023");
}

void QrTextTest::text_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("enterprise");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");

    QTest::newRow("main data") << 0 << fullName << serialNumber << issueDate << "ООО Ромашка" << "1.1" << "85"
                               << main;
    QTest::newRow("main data keeps blanks") << 0 << noMiddleName << QStringLiteral("0001234") << issueDate
                                            << "" << "" << ""
                                            << "Иванов Пётр  | 0001234 | 30.06.2023";
    // All-blank input is joined as given: "  " plus " | " plus " | " gives "   |  | ".
    QTest::newRow("main data empty") << 0 << "  " << "" << "" << "" << "" << "" << "   |  | ";

    QTest::newRow("basic, code and result")
        << 1 << fullName << serialNumber << issueDate << "ООО Ромашка" << "1.1" << "85"
        << main + " | базовый уровень | КОД 1.1 | результат: 85 из 100 баллов";
    // Unlike mode 0, the name's trailing space is trimmed here, so "Пётр" sits directly before the
    // bar.
    QTest::newRow("basic collapses main data")
        << 1 << noMiddleName << serialNumber << issueDate << "" << "1.1" << "85"
        << "Иванов Пётр | 112404 0001234 | 30.06.2023 | базовый уровень | КОД 1.1 | результат: 85 из 100 баллов";
    // Empty code and result still leave their bars, so the text ends in " |".
    QTest::newRow("basic, nothing") << 1 << fullName << serialNumber << issueDate << "" << "" << ""
                                    << main + " | базовый уровень | |";
    QTest::newRow("basic, code only") << 1 << fullName << serialNumber << issueDate << "" << "7" << ""
                                      << main + " | базовый уровень | КОД 7 |";
    QTest::newRow("basic, result only") << 1 << fullName << serialNumber << issueDate << "" << "" << "70"
                                        << main + " | базовый уровень | | результат: 70 из 100 баллов";

    QTest::newRow("profile") << 2 << fullName << serialNumber << issueDate << "ООО Ромашка" << "2.4" << "90"
                             << main + " | профильный уровень | ООО Ромашка | КОД 2.4 | результат: 90 из 100 баллов";
    QTest::newRow("profile, no enterprise")
        << 2 << fullName << serialNumber << issueDate << "" << "2.4" << "90"
        << main + " | профильный уровень | | КОД 2.4 | результат: 90 из 100 баллов";
    // The newline and tab inside the enterprise become single spaces, and its ends are trimmed.
    QTest::newRow("profile, white space in enterprise")
        << 2 << fullName << serialNumber << issueDate << " ООО\n«Ромашка»\t " << "" << ""
        << main + " | профильный уровень | ООО «Ромашка» | |";
    QTest::newRow("stored 3 is profile") << 3 << fullName << serialNumber << issueDate << "АО Завод" << "" << "55"
                                         << main + " | профильный уровень | АО Завод | | результат: 55 из 100 баллов";
    // Values containing %1, %2 or %3 must come out unchanged, not be replaced by other fields.
    QTest::newRow("placeholders in values stay literal")
        << 2 << "Иванов %1" << serialNumber << issueDate << "ООО %2" << "%3" << "%1"
        << "Иванов %1 | 112404 0001234 | 30.06.2023 | профильный уровень | ООО %2 | КОД %3 | результат: %1 из 100 баллов";
    // A negative mode produces the same profile text as modes 2 and 3.
    QTest::newRow("negative is profile") << -1 << fullName << serialNumber << issueDate << "" << "" << ""
                                         << main + " | профильный уровень | | |";
}

void QrTextTest::text()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QString, serial);
    QFETCH(QString, date);
    QFETCH(QString, enterprise);
    QFETCH(QString, code);
    QFETCH(QString, result);
    QFETCH(QString, expected);

    QCOMPARE(AdditionalEditDialog::qrText(mode, name, serial, date, enterprise, code, result), expected);
}

ZV_TEST_MAIN(QrTextTest)
#include "tst_qrtext.moc"
