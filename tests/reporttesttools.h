/*
 * Test helpers that read printed output back, mostly by calling the poppler command-line tools and
 * zbarimg as child processes. PDF text comes back whole or as words with boxes in millimetres.
 * Pages come back as PNG rasters for pixel counting and QR decoding. The file also builds blank
 * canvases and names the per-sheet PDF files.
 */
#ifndef REPORTTESTTOOLS_H
#define REPORTTESTTOOLS_H

// Reading printed templates back: PDF text with word boxes, rasters and QR codes.

#include "ZvReport/reportpage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace ReportTestTools {

constexpr double mmPerInch = 25.399931;

inline double pointsToMm(double points)
{
    return points * 25.4 / 72.0;
}

// The wait is capped at 60 seconds. A tool that times out or crashes yields empty output; a
// non-zero exit only warns and still returns whatever it wrote.
inline QByteArray runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        qWarning() << program << arguments << "did not finish";
        return QByteArray();
    }
    if (process.exitCode() != 0)
        qWarning() << program << arguments << "exit code" << process.exitCode() << process.readAllStandardError();
    return process.readAllStandardOutput();
}

inline QString pdfText(const QString &pdf)
{
    // "-layout" keeps the columns of the page, and "-" sends the text to standard output instead
    // of a file.
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

inline int pdfPageCount(const QString &pdf)
{
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Yields 0 when pdfinfo printed no Pages line, for example when the tool failed.
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

struct Word
{
    QString text;
    QRectF mm;   // box in millimetres from the page's top-left corner
};

inline QList<Word> pdfWords(const QString &pdf)
{
    // "-bbox" makes pdftotext print XHTML in which each word carries its box in PDF points,
    // measured from the page's top-left corner.
    const QString xhtml = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    // Word text is captured as it stands, so XML entities in it stay unescaped.
    static const QRegularExpression wordPattern(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    auto it = wordPattern.globalMatch(xhtml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Each coordinate is turned from points to millimetres: 72 points become 25.4 mm.
        const QPointF topLeft(pointsToMm(m.captured(1).toDouble()), pointsToMm(m.captured(2).toDouble()));
        const QPointF bottomRight(pointsToMm(m.captured(3).toDouble()), pointsToMm(m.captured(4).toDouble()));
        words.append({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

// Returns the first word whose text matches exactly. If there is none, the result is a null
// QRectF.
inline QRectF wordBox(const QList<Word> &words, const QString &text)
{
    for (const Word &word : words) {
        if (word.text == text)
            return word.mm;
    }
    return QRectF();
}

// pdftoppm rasterises the first page; the image's dots per millimetre are dpi / 25.4.
inline QImage rasterise(const QString &pdf, int dpi, bool gray = true)
{
    // "-singlefile" makes pdftoppm write base + ".png" without a page suffix, which is the name
    // loaded below. If the tool failed, the image is null.
    const QString base = pdf + QStringLiteral(".raster");
    QStringList arguments {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                           QStringLiteral("-singlefile")};
    if (gray)
        arguments << QStringLiteral("-gray");
    arguments << pdf << base;
    runTool(QStringLiteral("pdftoppm"), arguments);
    return QImage(base + QStringLiteral(".png"));
}

inline QString decodeQr(const QString &png)
{
    // "--raw" prints only the decoded data; trimmed() removes the trailing newline.
    return QString::fromUtf8(runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png}))
        .trimmed();
}

inline bool isDark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// Bounding box of the dark pixels, in pixels.
inline QRect darkBounds(const QImage &image)
{
    // The result stays an empty QRect when no pixel is dark; every dark pixel grows the box by
    // union.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isDark(image, x, y))
                bounds = bounds.united(QRect(x, y, 1, 1));
        }
    }
    return bounds;
}

inline int darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    // The area is clipped to the image, so a rectangle reaching past the edges counts only the
    // pixels that exist.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (isDark(image, x, y))
                ++count;
        }
    }
    return count;
}

// A white A4 landscape canvas at the given resolution, as a designer or preview draws on.
inline QImage whiteSheet(int dpi, int orientation = 1)
{
    // An A4 sheet is 297 × 210 mm. At 96 dpi that gives 1122 × 793 pixels, since int() truncates.
    // Any orientation other than 1 turns it portrait.
    const double dpm = dpi / mmPerInch;
    const QSize size(int(297 * dpm), int(210 * dpm));
    QImage image(orientation == 1 ? size : size.transposed(), QImage::Format_RGB32);
    // The dots per metre are stored as well, so imageDotsPerMm reads back the same resolution. At
    // 96 dpi that is 3780 dots per metre.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    return image;
}

inline double imageDotsPerMm(const QImage &image)
{
    return image.logicalDpiX() / mmPerInch;
}

// Lets every sheet of a print go into its own PDF file in the folder: sheet-<n>.pdf.
inline void printSheetsInto(ReportPage &page, const QString &folder)
{
    // This must build the same name as sheetFile below, since tests find the sheets through that
    // function.
    page.setSheetOutputFile([folder](int sheet) { return folder + QStringLiteral("/sheet-%1.pdf").arg(sheet); });
}

inline QString sheetFile(const QString &folder, int sheet)
{
    return folder + QStringLiteral("/sheet-%1.pdf").arg(sheet);
}

}

#endif // REPORTTESTTOOLS_H
