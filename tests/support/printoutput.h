#ifndef PRINTOUTPUT_H
#define PRINTOUTPUT_H

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

// Print tests: a database with the print fixture in, PDF files out and read back with poppler and zbar.
namespace PrintOutput {

// Whether the poppler and zbar tools the checks need are installed.
bool toolsAvailable(QString *missing);
// For initTestCase of a test that prints documents: skips the test case when a tool is missing, else loads
// the report catalogue and a database holding print_documents.sql and fails the test case if that fails.
// False when the test case cannot go on.
bool startPrintTestCase();
// Copies the shipped default template of every blank into the data folder's reports folder;
// false, with the file that could not be copied, on the first failure.
bool installDefaultTemplates(QString *failedFile);

// Text of a PDF: "-layout" keeps the page's arrangement, raw keeps the order of painting.
QString pdfText(const QString &pdfPath, bool raw = false);
// The texts of several PDFs one after the other, white space simplified.
QString pdfTexts(const QStringList &pdfPaths, bool raw = false);
int pdfPageCount(const QString &pdfPath);
// pdffonts' table of the fonts the PDF embeds.
QString pdfFonts(const QString &pdfPath);

struct Word
{
    QString text;
    QRectF mm;   // box in millimetres from the page's top-left corner
};

QList<Word> pdfWords(const QString &pdfPath);
// Box of the first word with that text; an invalid rectangle when there is none.
QRectF wordBox(const QList<Word> &words, const QString &text);

// Rasterises the first page of the PDF into a PNG (path without ".png"); false when pdftoppm fails.
bool pdfToPng(const QString &pdfPath, const QString &pngBase, int dpi, bool gray = false);
// The first page as an image, kept beside the PDF as <pdf>.raster.png; its dots per millimetre are dpi / 25.4.
QImage rasterise(const QString &pdfPath, int dpi, bool gray = true);
// Every QR code zbarimg finds in the PNG, as text.
QStringList qrCodes(const QString &pngPath);

// Bounding box of the dark pixels, in pixels.
QRect darkBounds(const QImage &image);
int darkPixels(const QImage &image, const QRect &area);
// A white landscape A4 canvas at the given resolution, as a designer or preview draws on.
QImage whiteSheet(int dpi);
double imageDotsPerMm(const QImage &image);

}

#endif // PRINTOUTPUT_H
