#ifndef TABLEFIELD_H
#define TABLEFIELD_H

#include "abstractfield.h"

#include <QAbstractItemModel>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QFontMetricsF;
class QTextDocument;

// Rows of a named page model printed as a grid, continued over further places
// of the blank (splits) when the current place is full.
class TableField : public AbstractField
{
    Q_OBJECT
public:
    explicit TableField(QObject *parent = nullptr);

    int type() const override;
    void prepare() override;
    void paint(QPainter *painter, double dotsPerMm = -1.0, double yOffset = 0.0) override;
    void write(QDataStream &out) const override;
    void read(QDataStream &in) override;
    void readJson(const QJsonObject &json) override;
    void writeJson(QJsonObject &json) const override;
    QStringList templateTexts() const override;

    bool bindModel();
    bool setModelName(const QString &name);
    QString modelName() const;

    // Takes the page's data mode and this resolution, rebuilds the grid when
    // needed and lays the rows out, as painting does before it draws; true when it laid them out.
    bool updateLayout(double dotsPerMm);

    void buildCells();
    // The column's template with the references filled from the row, values in the given form.
    QString cellText(const QString &columnTemplate, int row, FilledValues form) const;
    // The cell's rich text laid out at that width; shared with the other cells of the page's store
    // that look the same.
    std::shared_ptr<QTextDocument> cellDocument(const QString &html, double widthPixels, int flags) const;
    void layoutRows();

    // Layout results of the last prepare()
    bool overflowed() const;
    bool isBound() const;
    int rowCount() const;
    // The filled texts, values as typed (as measured for the column widths).
    const QVector<QStringList> &cells() const;
    const QList<double> &effectiveWidths() const;
    const QList<double> &rowHeights() const;
    double cellPadding() const;

    // What one page can hold; a file asking for more gets this many.
    static constexpr int maxColumns = 64;
    static constexpr int maxPlaces = 100;

    bool headerIsVisible = true;
    bool autoWidth = false;
    quint8 columnCount = 0;
    quint8 previewRowCount = 1;
    double headerHeight = 0.0;
    double rowHeight = 0.0;
    QString mModelName;
    bool drawBorders = true;
    QList<double> columnsWidth;
    QStringList headerNames;
    QStringList columnIds;
    QList<quint8> columnsAlign;
    int splitsCount = 0;
    QList<double> maxSplitHeight;
    QList<double> splitX;
    QList<double> splitY;

private:
    // preferred when it is a resolution, else the page's.
    double dotsPerMmOrPage(double preferred) const;
    bool rowStartsNewPlace(int place, double usedMm, double rowHeightMm) const;
    bool placeHasNoContinuation(int place) const;
    int expectedRowCount() const;
    void layoutColumns();
    void growColumnToFit(const QFontMetricsF &metrics, int column, const QString &text);
    void updateSize();
    QVector<int> rowPlaces() const;
    QPointF placeCorner(int place, double dotsPerMm, double yOffset) const;
    QPointF paintHeader(QPainter *painter, const QPointF &point);
    QPointF paintCell(QPainter *painter, int row, int column, const QPointF &point);
    void paintEmptyPlaces(QPainter *painter, QPointF point, int place, double yOffset);
    void hyphenateLongGrades(int row, const QFontMetricsF &metrics);
    double measureCellPadding() const;

    bool bound = false;
    QPointer<QAbstractItemModel> boundModel;
    QMap<QString, int> columnMap;
    QVector<QStringList> cellGrid;
    // The same cells as printed: the values escaped into the template's rich text.
    QVector<QStringList> cellHtmlGrid;
    QList<double> widths;
    QList<double> heights;
    quint16 rows = 0;
    double headerUsed = 0.0;
    double padding = 1.0;
    double minColumnWidth = 10.0;
    double cachedDotsPerMm = 0.0;
    bool isOverflowed = false;
};

#endif // TABLEFIELD_H
