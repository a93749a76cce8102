#ifndef ABSTRACTFIELD_H
#define ABSTRACTFIELD_H

#include "referencesubstitution.h"

#include <QFont>
#include <QObject>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QDataStream;
class QJsonObject;
class QPainter;
class QTextDocument;
class ReportPage;

// Template files keep reals truncated towards zero to two decimals. The tiny
// epsilon keeps values typed with two decimals (0.29, 2.01) as they were.
double truncateToHundredths(double value);

// One field of a page template. Positions and sizes are millimetres from the
// top-left corner of the paper; painting converts them with dots per millimetre.
class AbstractField : public QObject
{
    Q_OBJECT
public:
    enum FieldType { TextType = 1, TableType = 2, QrType = 3 };

    explicit AbstractField(QObject *parent = nullptr);
    ~AbstractField() override;

    virtual int type() const = 0;
    // Lays the field out for painting; fields without a layout only note that it is done.
    virtual void prepare();
    // dotsPerMm < 0 takes the page's; yOffset (device units) selects the sheet.
    virtual void paint(QPainter *painter, double dotsPerMm = -1.0, double yOffset = 0.0) = 0;
    virtual void write(QDataStream &out) const;
    virtual void read(QDataStream &in);
    virtual void readJson(const QJsonObject &json);
    virtual void writeJson(QJsonObject &json) const;
    // The texts of the template that printing fills with data ("$V{...}" and "$D{...}" references).
    virtual QStringList templateTexts() const;
    // Whether the kind prints `id`: it is then stored after the common members and filled with data.
    virtual bool keepsId() const;

    // The page's default font when the field keeps the toolkit's default font.
    QFont fieldFont() const;
    // flags, or alignFlags when flags is 0, with the word-wrap bit set by wordWrap.
    int alignment(int flags = 0) const;
    // A sheet of paper (a printer, or a PDF file written in its place), not the designer's screen.
    static bool isPrinterDevice(const QPainter *painter);

    // The template marks "use the page's default font" with no font at all.
    static bool isDefaultFontDescription(const QString &description);
    static QFont fontFromDescription(const QString &description);
    static bool isDefaultFont(const QFont &font);
    // A hostile size would overflow the conversions to device units.
    static void boundFontSize(QFont &font);

    double x = 0.0;
    double y = 0.0;
    double width = 20.0;
    double height = 6.0;
    int wrap = 0;
    QFont font;
    quint16 alignFlags = 0;
    ReportPage *page = nullptr;
    bool wordWrap = false;
    bool zOnEmpty = false;
    bool prepared = false;
    // The text of the kinds that keep one; may hold "$V{...}" references.
    QString id;

signals:
    void fieldChanged();

protected:
    // Geometry read from a file kept on the canvas, so no conversion to device units can overflow.
    void keepOnCanvas();
    // Field rectangle in device units, and the text of id shown (variables only in data mode, their
    // values in the given form; the template's own text stays as it is).
    QRectF deviceRect(double dotsPerMm, double yOffset) const;
    double resolvedDotsPerMm(double dotsPerMm) const;
    QString shownText(FilledValues form) const;
    // Pixel size of the field font at this resolution, as the text and table fields use it.
    QFont deviceFont(double dotsPerMm) const;

    // The rich text html in one paragraph; with word wrap a line feed in it breaks the line.
    QString paragraphHtml(const QString &attributes, const QString &html) const;
    // The html laid out in the font at that width, with the alignment flags (the word-wrap bit
    // aside), the field's wrap mode and no margin. Shared with every field of the page's store (the
    // pages of a batch share one) that lays out the same: a requisite, a grade or a label that
    // comes back record after record is laid out once.
    std::shared_ptr<QTextDocument> laidOutDocument(const QString &html, const QFont &font, int flags,
                                                   double textWidth) const;
    // How far the field's vertical alignment moves content of this height down in an area.
    double verticalOffset(double areaHeight, double contentHeight) const;
    // A Z over an empty area, so nothing can be written in later; nothing when the area is empty.
    static void paintZMark(QPainter *painter, double left, double top, double right, double bottom);

private:
    mutable QFont keyedFont;
    mutable QString keyedFontKey;
};

#endif // ABSTRACTFIELD_H
