/*
 * Helpers for print tests that set up the fixture database and read printed PDFs back through
 * external command-line tools. Text, page counts, fonts and word boxes come from poppler's output,
 * and pixels from pdftoppm rasters loaded as QImage. QR contents come from zbarimg. Every tool
 * call goes through runTool, so a failing tool yields an empty result plus a warning rather than
 * an exception. whiteSheet and imageDotsPerMm share one millimetre-per-inch constant, so sizes
 * computed on either side agree.
 */
#include "printoutput.h"

#include "database/database.h"
#include "print/reportlist.h"
#include "sqlhelpers.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

// As the printer computes its dots per millimetre.
constexpr double mmPerInch = 25.399931;

// 72 points make one inch: 72 points give 25.4 mm.
double pointsToMm(double points)
{
    return points * 25.4 / 72.0;
}

// Runs a poppler or zbar tool; false, with a warning, when it fails.
bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // A tool gets 60 seconds. A timeout or a crash counts as failure, as does any non-zero exit
    // code below, whose stderr goes into the warning.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        qWarning() << program << arguments << "did not finish";
        return false;
    }
    if (process.exitCode() != 0) {
        qWarning() << program << arguments << "exit code" << process.exitCode() << process.readAllStandardError();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

QString toolText(const QString &program, const QStringList &arguments)
{
    QByteArray output;
    // Failure and empty output both give an empty string, so callers see no difference.
    return runTool(program, arguments, &output) ? QString::fromUtf8(output) : QString();
}

bool isDark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

}

bool PrintOutput::toolsAvailable(QString *missing)
{
    // Stops at the first tool not found on PATH and reports its name.
    for (const char *tool : {"pdftotext", "pdftoppm", "zbarimg"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            *missing = QLatin1String(tool);
            return false;
        }
    }
    return true;
}

bool PrintOutput::startPrintTestCase()
{
    QString missing;
    if (!toolsAvailable(&missing)) {
        // qSkip only records the skip; the false return tells initTestCase to return at once.
        QTest::qSkip(qPrintable(missing + QStringLiteral(" is not installed")), __FILE__, __LINE__);
        return false;
    }
    // The report catalogue is loaded before the database, and the fixture SQL runs only after
    // Database::init succeeds.
    ReportList::init();
    if (!QTest::qVerify(Database::init(), "Database::init()", "", __FILE__, __LINE__))
        return false;
    QString errorText;
    const bool filled = SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/print_documents.sql"), &errorText);
    return QTest::qVerify(filled, "runSqlFile(print_documents.sql)", qPrintable(errorText), __FILE__, __LINE__);
}

QString PrintOutput::pdfText(const QString &pdfPath, bool raw)
{
    return toolText(QStringLiteral("pdftotext"),
                    {raw ? QStringLiteral("-raw") : QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
}

int PrintOutput::pdfPageCount(const QString &pdfPath)
{
    const QString info = toolText(QStringLiteral("pdfinfo"), {pdfPath});
    // Picks the number from pdfinfo's "Pages:" line; 0 when the tool failed or the line is
    // missing.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString PrintOutput::pdfFonts(const QString &pdfPath)
{
    return toolText(QStringLiteral("pdffonts"), {pdfPath});
}

QList<PrintOutput::Word> PrintOutput::pdfWords(const QString &pdfPath)
{
    const QString xhtml =
        toolText(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    // Matches pdftotext -bbox output word by word, in points. The text is taken as it stands in
    // the markup, without unescaping entities.
    static const QRegularExpression wordPattern(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    auto it = wordPattern.globalMatch(xhtml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Each corner is converted separately, so a box from 72 to 144 points wide becomes 25.4 to
        // 50.8 mm.
        const QPointF topLeft(pointsToMm(m.captured(1).toDouble()), pointsToMm(m.captured(2).toDouble()));
        const QPointF bottomRight(pointsToMm(m.captured(3).toDouble()), pointsToMm(m.captured(4).toDouble()));
        words.append({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

QRectF PrintOutput::wordBox(const QList<Word> &words, const QString &text)
{
    // Returns the first match in page order, so a repeated word always yields its first box.
    for (const Word &word : words) {
        if (word.text == text)
            return word.mm;
    }
    return QRectF();
}

bool PrintOutput::pdfToPng(const QString &pdfPath, const QString &pngBase, int dpi, bool gray)
{
    // -singlefile renders only the first page and writes pngBase.png with no page suffix; success
    // also requires that file to exist.
    QStringList arguments{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                          QStringLiteral("-singlefile")};
    if (gray)
        arguments << QStringLiteral("-gray");
    arguments << pdfPath << pngBase;
    return runTool(QStringLiteral("pdftoppm"), arguments) && QFile::exists(pngBase + QStringLiteral(".png"));
}

QImage PrintOutput::rasterise(const QString &pdfPath, int dpi, bool gray)
{
    // The raster sits beside the PDF and is overwritten by a later call; a failed render gives a
    // null QImage.
    const QString base = pdfPath + QStringLiteral(".raster");
    return pdfToPng(pdfPath, base, dpi, gray) ? QImage(base + QStringLiteral(".png")) : QImage();
}

QStringList PrintOutput::qrCodes(const QString &pngPath)
{
    // -Sdisable turns every symbology off and -Sqrcode.enable turns QR back on; --raw prints only
    // the decoded data, one code per line.
    return toolText(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                                QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"),
                                                pngPath})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QRect PrintOutput::darkBounds(const QImage &image)
{
    QRect bounds;
    // Grows a rectangle by uniting 1×1 pixel rectangles, so a picture with no dark pixel (gray 128
    // or lighter) returns a null QRect.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isDark(image, x, y))
                bounds = bounds.united(QRect(x, y, 1, 1));
        }
    }
    return bounds;
}

int PrintOutput::darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    // Clipping keeps pixel() inside the image. An area fully outside gives an empty intersection,
    // the loops do not run, and the count is 0.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (isDark(image, x, y))
                ++count;
        }
    }
    return count;
}

QImage PrintOutput::whiteSheet(int dpi)
{
    // At 300 dpi the sheet is 3507 by 2480 pixels, and the dots per metre set below are 11811,
    // which gives back a logical DPI of 300.
    const double dpm = dpi / mmPerInch;
    QImage image(int(297 * dpm), int(210 * dpm), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    return image;
}

double PrintOutput::imageDotsPerMm(const QImage &image)
{
    // For a whiteSheet(300) image, 300 / mmPerInch is about 11.81 dots per millimetre, the same
    // divisor whiteSheet used.
    return image.logicalDpiX() / mmPerInch;
}

bool PrintOutput::installDefaultTemplates(QString *failedFile)
{
    const QString reports = Database::dataPath() + QStringLiteral("/reports");
    QDir().mkpath(reports);
    for (const ReportInfo &info : ReportList::entries()) {
        const QString name = info.templateId + QStringLiteral(".zvrpt");
        const QString target = reports + QLatin1Char('/') + name;
        // Templates already in the folder are kept as they are; copying stops at the first entry
        // whose shipped file cannot be copied.
        if (!QFile::exists(target) && !QFile::copy(QStringLiteral(ZV_SOURCE_DIR "/default_reports/") + name, target)) {
            *failedFile = name;
            return false;
        }
    }
    return true;
}

QString PrintOutput::pdfTexts(const QStringList &pdfPaths, bool raw)
{
    QString text;
    // The newline keeps the last word of one file apart from the first of the next; simplified()
    // then turns all whitespace runs into single spaces. No paths give an empty string.
    for (const QString &pdf : pdfPaths)
        text += pdfText(pdf, raw) + QLatin1Char('\n');
    return text.simplified();
}
