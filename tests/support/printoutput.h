#ifndef PRINTOUTPUT_H
#define PRINTOUTPUT_H

#include <QString>
#include <QStringList>

// Print tests: fixture SQL in, PDF files out and read back with poppler and zbar.
namespace PrintOutput {

// Runs every ";"-separated statement of the file on the default connection; false on the first failure.
bool runSqlFixture(const QString &path, QString *errorText);

// Text of a PDF: "-layout" keeps the page's arrangement, raw keeps the order of painting.
QString pdfText(const QString &pdfPath, bool raw = false);
// Rasterises the first page of the PDF into a PNG (path without ".png"); false when pdftoppm fails.
bool pdfToPng(const QString &pdfPath, const QString &pngBase, int dpi);
// Every QR code zbarimg finds in the PNG, as text.
QStringList qrCodes(const QString &pngPath);
// Whether the poppler and zbar tools the checks need are installed.
bool toolsAvailable(QString *missing);

}

#endif // PRINTOUTPUT_H
