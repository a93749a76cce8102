// The printed QR code must stay the one the library's own encodeText() makes: the same version,
// mask and modules for every text, at every version from 1 to 40.
#include "ZvReport/qrencoding.h"

#include <QRandomGenerator>
#include <QtTest>

#include <string>

using qrcodegen::QrCode;
using qrcodegen::QrSegment;

namespace {

// Byte, alphanumeric or numeric text, as the random choice falls.
std::string randomText(QRandomGenerator &random, int length)
{
    // Both tables are C strings, and sizeof counts their terminating zero.
    static const char digits[] = "0123456789";
    // Holds 45 characters, so the bound below, sizeof minus one, picks indices 0 to 44.
    static const char alphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    // The kind is drawn once per text, so a whole text is numeric, alphanumeric or bytes and
    // makeSegments is driven into each mode.
    const int kind = random.bounded(3);
    std::string text;
    for (int i = 0; i < length; ++i) {
        if (kind == 0)
            text += digits[random.bounded(10)];
        else if (kind == 1)
            text += alphanumeric[random.bounded(int(sizeof alphanumeric) - 1)];
        else
            text += char(random.bounded(1, 256));
    }
    return text;
}

bool sameModules(const QrCode &a, const QrCode &b)
{
    // A different size means a different version, and the module loop below would index out of
    // range.
    if (a.getSize() != b.getSize())
        return false;
    for (int y = 0; y < a.getSize(); ++y)
        for (int x = 0; x < a.getSize(); ++x)
            if (a.getModule(x, y) != b.getModule(x, y))
                return false;
    return true;
}

}

class QrEncodingTest : public QObject
{
    Q_OBJECT
private slots:
    void derivedGridsAreTheLibrarysMaskedCodes();
    void codeIsTheLibrarysForRandomTexts_data();
    void codeIsTheLibrarysForRandomTexts();
    void printedSupplementTextKeepsItsCode();
    void tooLongTextThrowsAsTheLibraryDoes();
};

// Every version: each of the eight derived grids is, module for module, what the library draws
// with that mask.
void QrEncodingTest::derivedGridsAreTheLibrarysMaskedCodes()
{
    // The fixed seed gives the same texts on every run, so a failing version and mask can be
    // reproduced.
    QRandomGenerator random(20);
    for (int version = 1; version <= 40; ++version) {
        // Texts are 1 + version characters long, for example 2 at version 1, which is short enough
        // to fit its version at LOW.
        const std::vector<QrSegment> segments = QrSegment::makeSegments(randomText(random, 1 + version).c_str());
        // Minimum and maximum version are both set to this version, with mask 0 and no
        // error-correction boost, so the size is fixed and only the mask varies below.
        const QrCode first = QrCode::encodeSegments(segments, QrCode::Ecc::LOW, version, version, 0, false);
        // One code yields all eight grids, stored row-major, so module (x, y) sits at index y *
        // size + x.
        const std::vector<std::vector<unsigned char>> grids = QrMasks::maskedGrids(first);
        QCOMPARE(int(grids.size()), 8);
        for (int mask = 0; mask < 8; ++mask) {
            const QrCode masked = QrCode::encodeSegments(segments, QrCode::Ecc::LOW, version, version, mask, false);
            const int size = masked.getSize();
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    QVERIFY2(bool(grids[size_t(mask)][size_t(y * size + x)]) == masked.getModule(x, y),
                             qPrintable(QStringLiteral("version %1 mask %2 module %3,%4").arg(version).arg(mask).arg(x).arg(y)));
        }
    }
}

void QrEncodingTest::codeIsTheLibrarysForRandomTexts_data()
{
    QTest::addColumn<int>("ecl");
    QTest::newRow("high") << int(QrCode::Ecc::HIGH);
    QTest::newRow("medium") << int(QrCode::Ecc::MEDIUM);
    QTest::newRow("low") << int(QrCode::Ecc::LOW);
    QTest::newRow("quartile") << int(QrCode::Ecc::QUARTILE);
}

void QrEncodingTest::codeIsTheLibrarysForRandomTexts()
{
    QFETCH(int, ecl);
    const auto level = QrCode::Ecc(ecl);
    // Each level seeds its own generator from its enum value plus 7, so its texts repeat from run
    // to run.
    QRandomGenerator random(quint32(ecl) + 7);
    for (int i = 0; i < 300; ++i) {
        // The first 250 texts are 1 to 299 characters long and the last 50 are 300 to 1199, where
        // long texts at higher levels can exceed every version.
        const int length = i < 250 ? random.bounded(1, 300) : random.bounded(300, 1200);
        const std::string text = randomText(random, length);
        try {
            const QrCode expected = QrCode::encodeText(text.c_str(), level);
            const QrCode encoded = encodeQrText(text.c_str(), level);
            QCOMPARE(encoded.getVersion(), expected.getVersion());
            QCOMPARE(int(encoded.getErrorCorrectionLevel()), int(expected.getErrorCorrectionLevel()));
            QVERIFY2(encoded.getMask() == expected.getMask(),
                     qPrintable(QStringLiteral("text %1 of length %2").arg(i).arg(length)));
            QVERIFY(sameModules(encoded, expected));
        } catch (const qrcodegen::data_too_long &) {
            QVERIFY_EXCEPTION_THROWN(encodeQrText(text.c_str(), level), qrcodegen::data_too_long);
        }
    }
}

// The kind of text a supplement's code carries: Cyrillic in UTF-8, separators, digits.
void QrEncodingTest::printedSupplementTextKeepsItsCode()
{
    const QByteArray text = QStringLiteral("ST00001|Name=Иванова Мария Петровна|Serial=113524 0012345|"
                                           "IssueDate=30.06.2024|Спец=09.02.07 Информационные системы")
                                .toUtf8();
    const QrCode expected = QrCode::encodeText(text.constData(), QrCode::Ecc::HIGH);
    const QrCode encoded = encodeQrText(text.constData(), QrCode::Ecc::HIGH);
    QCOMPARE(encoded.getMask(), expected.getMask());
    QVERIFY(sameModules(encoded, expected));
}

void QrEncodingTest::tooLongTextThrowsAsTheLibraryDoes()
{
    // A lowercase 'a' is outside the alphanumeric set, so the text is encoded as 1300 bytes, which
    // the test expects to be too long for any version at HIGH.
    const std::string text(1300, 'a');
    QVERIFY_EXCEPTION_THROWN(QrCode::encodeText(text.c_str(), QrCode::Ecc::HIGH), qrcodegen::data_too_long);
    QVERIFY_EXCEPTION_THROWN(encodeQrText(text.c_str(), QrCode::Ecc::HIGH), qrcodegen::data_too_long);
}

QTEST_GUILESS_MAIN(QrEncodingTest)
#include "tst_qrencoding.moc"
