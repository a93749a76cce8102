/*
 * Lays out and paints a table whose rows come from a named page model in the page's data mode, or
 * otherwise previewRowCount copies of the raw column templates, and saves its settings to binary
 * streams and JSON. updateLayout decides when to rebuild: buildCells fills cellGrid (plain text)
 * and cellHtmlGrid (rich text), then prepare sizes the columns, measures padding, lays the rows
 * out with optional word wrap and records overflow. rowPlaces assigns each row to the field's own
 * place or a later split place, and paint follows that assignment, with placeCorner giving each
 * place's origin. All lengths are millimetres scaled by cachedDotsPerMm, and prepare does nothing
 * until the caller or the page supplies a resolution.
 */
#include "tablefield.h"

#include "celldocuments.h"
#include "reportpage.h"
#include "units.h"
#include "core/logging.h"

#include <QDataStream>
#include <QDebug>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTextDocument>

#include <memory>

namespace {
// Threshold below which a resolution, limit or corner counts as unset; zero and negatives both
// fall under it.
constexpr double noLimit = 1e-6;
// Sums of heights typed with two decimals miss an exact fill by the last bit.
constexpr double fillTolerance = 1e-6;
const QString longGrade = QStringLiteral("довлетворительно");
// The same word with a hyphen and a space inserted, so the text layout has a point where it may
// break it.
const QString longGradeHyphenated = QStringLiteral("довлетво- рительно");

// Each value goes through truncateToHundredths, the same form writeJson uses for the single
// lengths.
QJsonArray truncatedArray(const QList<double> &values)
{
    QJsonArray array;
    for (double value : values)
        array.append(truncateToHundredths(value));
    return array;
}

// Lengths of a file, at most `limit` of them, each kept on the canvas.
QList<double> lengthList(const QJsonValue &value, int limit)
{
    QList<double> result;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        // Entries past limit are dropped rather than rejected; a value that is not an array gives
        // an empty list.
        if (result.size() >= limit)
            break;
        result.append(boundedMm(element.toDouble()));
    }
    return result;
}

// Missing values read as 0; negatives clamp to 0 and large counts to limit, e.g. 300 with a limit
// of 255 gives 255.
int boundedCount(const QJsonValue &value, int limit)
{
    return qBound(0, value.toInt(), limit);
}

// Elements that are not strings become empty strings, so positions still line up with column
// indexes.
QStringList stringList(const QJsonValue &value)
{
    QStringList result;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array)
        result.append(element.toString());
    return result;
}
}

TableField::TableField(QObject *parent)
    : AbstractField(parent)
{
}

int TableField::type() const
{
    return TableType;
}

// Looks up the named model on the page and maps each horizontal header's display text to its
// column, so cellText can resolve references by header name; a duplicated header maps to its last
// column. The map is cleared before the null check, so a missing model leaves no stale columns
// behind.
bool TableField::bindModel()
{
    if (!page)
        return false;
    boundModel = page->model(mModelName);
    columnMap.clear();
    if (!boundModel)
        return false;
    for (int c = 0; c < boundModel->columnCount(); ++c)
        columnMap.insert(boundModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), c);
    return true;
}

bool TableField::setModelName(const QString &name)
{
    // Binds at once; the result tells whether the new name found a model on the page.
    mModelName = name;
    return bindModel();
}

QString TableField::modelName() const
{
    return mModelName;
}

bool TableField::updateLayout(double dotsPerMm)
{
    const bool pageInDataMode = page && page->dataMode();
    const bool resolutionChanged = !qFuzzyCompare(cachedDotsPerMm, dotsPerMm);
    // Stored before prepare, which reads it; a non-positive value makes prepare fall back to the
    // page's resolution.
    cachedDotsPerMm = dotsPerMm;
    // Rebuilds when the data mode flipped, nothing has been prepared yet, or the resolution
    // differs; a repeat call in the same mode and at the same resolution returns false and keeps
    // the cached layout.
    if (pageInDataMode != bound || !prepared || resolutionChanged) {
        bound = pageInDataMode;
        buildCells();
        prepare();
        return true;
    }
    return false;
}

// Fills both grids row by row up to expectedRowCount, plain text for measuring widths and rich
// text for painting. Missing column templates are taken as empty strings, so each row has exactly
// columnCount entries.
void TableField::buildCells()
{
    const int count = expectedRowCount();
    cellGrid.clear();
    cellGrid.reserve(count);
    cellHtmlGrid.clear();
    cellHtmlGrid.reserve(count);
    for (int r = 0; r < count; ++r) {
        QStringList row;
        QStringList htmlRow;
        for (int c = 0; c < columnCount; ++c) {
            row.append(cellText(columnIds.value(c), r, FilledValues::AsText));
            htmlRow.append(cellText(columnIds.value(c), r, FilledValues::AsRichText));
        }
        cellGrid.append(row);
        cellHtmlGrid.append(htmlRow);
    }
}

QString TableField::cellText(const QString &columnTemplate, int row, FilledValues form) const
{
    // Bound only in the data mode of a page.
    if (!bound || !page)
        return columnTemplate;
    // Resolves a column reference to this row's display text in the bound model; an unknown column
    // or a model that has gone away gives an empty string.
    const auto valueOf = [this, row](const QString &column) {
        if (boundModel && columnMap.contains(column))
            return boundModel->index(row, columnMap.value(column)).data(Qt::DisplayRole).toString();
        return QString();
    };
    // replaceVariables receives the prefix "$D{" plus the model name and a dot, together with the
    // resolver, so references with that prefix take this row's values.
    const ReferenceKind modelReference{QStringLiteral("$D{%1.").arg(mModelName), valueOf};
    return page->replaceVariables(columnTemplate, modelReference, form);
}

std::shared_ptr<QTextDocument> TableField::cellDocument(const QString &html, double widthPixels, int flags) const
{
    // Sized in device pixels, so cells measure alike at every printer resolution.
    const double s = dotsPerMmOrPage(cachedDotsPerMm);
    // Falls back to the field's own font when no resolution is known.
    const QFont font = s > noLimit ? deviceFont(s) : fieldFont();
    QString paragraph;
    // A leading whitespace character switches the paragraph to pre-wrap so that indentation is
    // kept rather than collapsed; an empty cell gets an empty paragraph string.
    if (!html.isEmpty())
        paragraph = paragraphHtml(html.at(0).isSpace() ? QStringLiteral(" style=\"white-space: pre-wrap;\"") : QString(),
                                  html);
    return laidOutDocument(paragraph, font, flags, widthPixels);
}

void TableField::prepare()
{
    const double s = dotsPerMmOrPage(cachedDotsPerMm);
    // With no resolution from the caller or the page, nothing is laid out and prepared keeps its
    // old value.
    if (s < noLimit)
        return;
    cachedDotsPerMm = s;
    // A hidden header takes no height, which paintHeader and rowPlaces rely on.
    headerUsed = headerIsVisible ? headerHeight : 0.0;
    const int count = expectedRowCount();
    // Rebuilds when the row count has changed since the last build, e.g. when the model gained
    // rows.
    if (cellGrid.size() != count)
        buildCells();
    layoutColumns();
    rows = quint16(count);
    padding = measureCellPadding();
    layoutRows();
    updateSize();
    // Overflow means rowPlaces stopped early, leaving some rows with no place to print in.
    isOverflowed = rowPlaces().size() < heights.size();
    // fieldChanged is emitted only on the first successful preparation, not on later re-layouts.
    if (!prepared)
        emit fieldChanged();
    prepared = true;
}

int TableField::expectedRowCount() const
{
    // Preview shows previewRowCount rows of raw templates; bound mode takes the model's row count,
    // or none when there is no model.
    if (!bound)
        return previewRowCount;
    return boundModel ? boundModel->rowCount() : 0;
}

void TableField::layoutColumns()
{
    // Fixed widths take the first columnCount stored widths and pad the rest with 0, e.g. three
    // stored widths for five columns leave two zero-width columns.
    if (!autoWidth) {
        widths = columnsWidth.mid(0, columnCount);
        while (widths.size() < columnCount)
            widths.append(0.0);
        return;
    }
    // Auto width starts each column at minColumnWidth and grows it to fit the header and every
    // cell text (in preview, the template itself); bound with no model leaves the header width.
    const QFontMetricsF metrics(deviceFont(cachedDotsPerMm));
    widths.clear();
    for (int c = 0; c < columnCount; ++c) {
        widths.append(minColumnWidth);
        growColumnToFit(metrics, c, headerNames.value(c));
        if (!bound) {
            growColumnToFit(metrics, c, columnIds.value(c));
        } else if (boundModel) {
            for (const QStringList &row : qAsConst(cellGrid))
                growColumnToFit(metrics, c, row.value(c));
        }
    }
}

void TableField::updateSize()
{
    double totalWidth = 0.0;
    for (double w : qAsConst(widths))
        totalWidth += w;
    double totalHeight = headerUsed;
    for (double h : qAsConst(heights))
        totalHeight += h;
    width = totalWidth;
    height = splitsCount > 0 ? maxSplitHeight.value(0) : totalHeight;
}

// The place of every row that gets printed, in row order; fewer entries than rows
// when a place without continuation is full. The overflow check and painting both
// follow it, so no row is left off the paper without the question.
QVector<int> TableField::rowPlaces() const
{
    QVector<int> places;
    places.reserve(heights.size());
    double used = headerIsVisible ? headerUsed : 0.0;
    int place = 0;
    for (double h : heights) {
        // E.g. a 50 mm limit, a 10 mm header and 15 mm rows: rows 1 and 2 bring the total to 40
        // mm, and row 3 would reach 55 mm, which is at least 50, so it moves to place 1 if place 0
        // has a continuation; otherwise the loop stops and the remaining rows get no place. Past
        // the last limited place, every remaining row stays in the final place.
        if (rowStartsNewPlace(place, used, h)) {
            if (placeHasNoContinuation(place))
                break;
            ++place;
            used = 0.0;
        }
        places.append(place);
        used += h;
    }
    return places;
}

// Place 0 is the field's own corner; place p sits at entry p-1 of splitX and splitY, scaled to
// device units and shifted up by yOffset.
QPointF TableField::placeCorner(int place, double dotsPerMm, double yOffset) const
{
    if (place == 0)
        return QPointF(x * dotsPerMm, y * dotsPerMm - yOffset);
    return QPointF(splitX.value(place - 1) * dotsPerMm, splitY.value(place - 1) * dotsPerMm - yOffset);
}

void TableField::layoutRows()
{
    const double s = cachedDotsPerMm;
    // Heights are reset to rowHeight only on the first layout or after a row-count change;
    // otherwise the old heights act as a floor, since the loop below only raises them.
    if (!prepared || heights.size() != cellGrid.size()) {
        heights.clear();
        for (int r = 0; r < cellGrid.size(); ++r)
            heights.append(rowHeight);
    }
    // Without word wrap, or with no resolution, rows keep their current heights.
    if (!wordWrap || s < noLimit)
        return;
    const QFontMetricsF metrics(deviceFont(s));
    for (int r = 0; r < cellGrid.size(); ++r) {
        hyphenateLongGrades(r, metrics);
        bool allEmpty = true;
        for (int c = 0; c < columnCount; ++c) {
            const QString html = cellHtmlGrid.at(r).value(c);
            allEmpty = allEmpty && html.isEmpty();
            const auto document = cellDocument(html, widths.value(c) * s, alignment(columnsAlign.value(c)));
            // The document's pixel height converts back to millimetres, e.g. 60 px at 12 dots/mm
            // is 5 mm, and the row takes its tallest cell.
            heights[r] = qMax(heights.at(r), document->size().height() / s);
        }
        // A row whose cells are all empty is set to 70% of rowHeight, overriding any measured
        // height.
        if (allEmpty)
            heights[r] = rowHeight * 0.7;
    }
}

// Narrow grade columns cannot break "удовлетворительно" by themselves.
void TableField::hyphenateLongGrades(int row, const QFontMetricsF &metrics)
{
    const double s = cachedDotsPerMm;
    QStringList &cellsOfRow = cellGrid[row];
    for (int c = 0; c < columnCount && c < cellsOfRow.size(); ++c) {
        const QString &text = cellsOfRow.at(c);
        // Measured only where the grade stands: measuring every cell costs as much as laying it out.
        if (!text.contains(longGrade))
            continue;
        // The measuring box is one millimetre narrower than the column and rounded down to whole
        // pixels.
        const QRectF box(0, 0, int((widths.value(c) - 1.0) * s), 1800);
        const QRectF needed = metrics.boundingRect(box, alignment(), text);
        // When the text still needs more than the column width, both grids get the hyphenated
        // form, so measuring and painting see the same text.
        if (needed.width() > widths.value(c) * s) {
            cellsOfRow[c].replace(longGrade, longGradeHyphenated);
            cellHtmlGrid[row][c].replace(longGrade, longGradeHyphenated);
        }
    }
}

double TableField::measureCellPadding() const
{
    const int topLeft = Qt::AlignLeft | Qt::AlignTop;
    const auto two = cellDocument(QStringLiteral("Щ\nЩ"), 100, topLeft);
    const auto one = cellDocument(QStringLiteral("Щ"), 100, topLeft);
    // Half the height difference between the two sample documents, in millimetres: e.g. 40 px and
    // 24 px at 8 dots/mm give 16 / 16 = 1 mm. Called only from prepare, after cachedDotsPerMm has
    // been checked to be positive.
    return (two->size().height() - one->size().height()) / (2.0 * cachedDotsPerMm);
}

void TableField::paint(QPainter *painter, double dotsPerMm, double yOffset)
{
    const double s = dotsPerMmOrPage(dotsPerMm);
    if (s < noLimit)
        return;
    // Brings the layout up to date first, so painting at a new resolution re-measures instead of
    // reusing sizes from another device.
    updateLayout(s);

    painter->save();
    painter->setFont(deviceFont(s));
    // A pen width of 0 draws a one-pixel cosmetic line. Without borders the dotted style shows
    // only on screen, because cells skip drawRect on printers.
    painter->setPen(QPen(Qt::black, 0, drawBorders ? Qt::SolidLine : Qt::DotLine));

    QPointF point = paintHeader(painter, placeCorner(0, s, yOffset));
    const QVector<int> places = rowPlaces();
    int place = 0;
    for (int r = 0; r < places.size(); ++r) {
        // A change of place moves the drawing point to that place's corner; rows within one place
        // stack downward.
        if (places.at(r) != place) {
            place = places.at(r);
            point = placeCorner(place, s, yOffset);
        }
        QPointF cellPoint = point;
        for (int c = 0; c < columnCount; ++c)
            cellPoint = paintCell(painter, r, c, cellPoint);
        point.ry() += heights.at(r) * s;
    }
    // point and place are where the last printed row ended, so the marks begin right below it.
    if (zOnEmpty)
        paintEmptyPlaces(painter, point, place, yOffset);
    painter->restore();
}

// Z marks over the rest of the current place and over every later one.
void TableField::paintEmptyPlaces(QPainter *painter, QPointF point, int place, double yOffset)
{
    const double s = cachedDotsPerMm;
    // Nothing is drawn when the current place has no height limit.
    if (place >= maxSplitHeight.size() || maxSplitHeight.at(place) <= noLimit)
        return;
    for (int q = place; q < splitsCount; ++q) {
        const double d = 2.0 * s;
        const double left = point.x() + d;
        const double top = point.y() + d;
        const double right = point.x() + (width - 2.0) * s;
        // The bottom comes from each place's own top edge plus its limit, less 2 mm, while left,
        // top and right follow point; e.g. at 10 dots/mm a 50 mm place at y = 20 mm ends at 200 +
        // 480 = 680 px before yOffset.
        const double edge = (q == 0 ? y : splitY.value(q - 1)) * s - yOffset;
        const double bottom = edge + (maxSplitHeight.value(q) - 2.0) * s;
        if (maxSplitHeight.value(q) > noLimit)
            paintZMark(painter, left, top, right, bottom);
        // The next place's mark starts at its split corner, so each later place is crossed over
        // its whole height.
        point = QPointF(splitX.value(q) * s, splitY.value(q) * s - yOffset);
    }
}

QPointF TableField::paintHeader(QPainter *painter, const QPointF &point)
{
    const double s = cachedDotsPerMm;
    const double h = headerUsed * s;
    // A hidden header still returns the point moved down by headerUsed, which prepare has set to
    // 0.
    if (!headerIsVisible)
        return QPointF(point.x(), point.y() + h);
    double left = point.x();
    const bool borders = drawBorders || !isPrinterDevice(painter);
    const int vertical = alignment() & Qt::AlignVertical_Mask;
    for (int c = 0; c < columnCount; ++c) {
        const QRectF rect(left, point.y(), widths.value(c) * s, h);
        left += rect.width();
        // Columns lying entirely above the device top after yOffset are skipped but still advance
        // left.
        if (rect.bottom() <= 0.0)
            continue;
        painter->save();
        if (borders)
            painter->drawRect(rect);
        const double inset = padding * s;
        // Header text keeps the field's vertical alignment and takes each column's horizontal one;
        // the inset pads the left, top and right sides but not the bottom.
        painter->drawText(rect.adjusted(inset, inset, -inset, 0), alignment(vertical | columnsAlign.value(c)),
                          headerNames.value(c));
        painter->restore();
    }
    return QPointF(point.x(), point.y() + h);
}

QPointF TableField::paintCell(QPainter *painter, int row, int column, const QPointF &point)
{
    const double s = cachedDotsPerMm;
    const QRectF rect(point, QSizeF(widths.value(column) * s, heights.at(row) * s));
    const QPointF next(point.x() + rect.width(), point.y());
    // A cell lying entirely above the device top is skipped but still moves the next cell to the
    // right.
    if (rect.bottom() <= 0.0)
        return next;
    painter->save();
    if (drawBorders || !isPrinterDevice(painter))
        painter->drawRect(rect);
    // Preview paints the raw column template as rich text; bound mode paints the escaped rich-text
    // value.
    const QString html = bound ? cellHtmlGrid.value(row).value(column) : columnIds.value(column);
    const auto document = cellDocument(html, rect.width(), alignment(columnsAlign.value(column)));
    // A positive offset from verticalOffset moves the text down; otherwise the text starts at the
    // cell top, and drawContents clips it to the text area.
    const double dy = verticalOffset(rect.height(), document->size().height());
    QRectF textArea = rect;
    if (dy > 0.0)
        textArea.setTop(textArea.top() + dy);
    painter->translate(textArea.topLeft());
    document->drawContents(painter, QRectF(QPointF(0, 0), textArea.size()));
    painter->restore();
    return next;
}

void TableField::write(QDataStream &out) const
{
    // The field order here is the stream format, and read must take it in the same order;
    // columnsAlign and the split settings are not part of the stream.
    AbstractField::write(out);
    out << headerIsVisible << autoWidth << columnCount << previewRowCount << headerHeight << rowHeight
        << columnsWidth << headerNames << columnIds << mModelName << drawBorders;
}

void TableField::read(QDataStream &in)
{
    AbstractField::read(in);
    in >> headerIsVisible >> autoWidth >> columnCount >> previewRowCount >> headerHeight >> rowHeight
        >> columnsWidth >> headerNames >> columnIds >> mModelName >> drawBorders;
    // Stream values are clamped the same way as JSON ones: at most maxColumns columns and widths,
    // and lengths bounded to the canvas.
    columnCount = qMin(columnCount, quint8(maxColumns));
    headerHeight = boundedMm(headerHeight);
    rowHeight = boundedMm(rowHeight);
    columnsWidth = columnsWidth.mid(0, maxColumns);
    for (double &w : columnsWidth)
        w = boundedMm(w);
}

void TableField::readJson(const QJsonObject &json)
{
    AbstractField::readJson(json);
    headerIsVisible = json.value(QStringLiteral("headerIsVisible")).toBool();
    autoWidth = json.value(QStringLiteral("autoWidth")).toBool();
    // Counts are clamped, e.g. a columnCount of 200 becomes maxColumns, 64.
    columnCount = quint8(boundedCount(json.value(QStringLiteral("columnCount")), maxColumns));
    previewRowCount = quint8(boundedCount(json.value(QStringLiteral("previewRowCount")), 255));
    headerHeight = boundedMm(json.value(QStringLiteral("headerHeight")).toDouble());
    rowHeight = boundedMm(json.value(QStringLiteral("rowHeight")).toDouble());
    mModelName = json.value(QStringLiteral("mModelName")).toString();
    drawBorders = json.value(QStringLiteral("drawBorders")).toBool();
    columnsWidth = lengthList(json.value(QStringLiteral("columnsWidth")), maxColumns);
    headerNames = stringList(json.value(QStringLiteral("headerNames")));
    columnIds = stringList(json.value(QStringLiteral("columnIds")));
    columnsAlign.clear();
    const QJsonArray aligns = json.value(QStringLiteral("columnsAlign")).toArray();
    for (const QJsonValue &value : aligns)
        columnsAlign.append(quint8(value.toInt()));
    // Alignments are padded with 0 up to columnCount; extra entries are kept.
    while (columnsAlign.size() < columnCount)
        columnsAlign.append(0);
    const int places = json.value(QStringLiteral("splitsCount")).toInt();
    // The warning only reports the excess; boundedCount on the next line does the clamping.
    if (places > maxPlaces)
        zvWarning() << "Table " << mModelName << " continues in " << places << " places; the first " << maxPlaces
                    << " are kept";
    splitsCount = boundedCount(json.value(QStringLiteral("splitsCount")), maxPlaces);
    // Limits and corners are each read up to maxPlaces entries, independently of splitsCount;
    // value() lookups elsewhere read any missing entry as 0.
    maxSplitHeight = lengthList(json.value(QStringLiteral("maxSplitHeight")), maxPlaces);
    splitX = lengthList(json.value(QStringLiteral("splitX")), maxPlaces);
    splitY = lengthList(json.value(QStringLiteral("splitY")), maxPlaces);
}

void TableField::writeJson(QJsonObject &json) const
{
    AbstractField::writeJson(json);
    json.insert(QStringLiteral("headerIsVisible"), headerIsVisible);
    json.insert(QStringLiteral("autoWidth"), autoWidth);
    json.insert(QStringLiteral("columnCount"), int(columnCount));
    json.insert(QStringLiteral("previewRowCount"), int(previewRowCount));
    // Lengths are written truncated to hundredths, the two-decimal precision that fillTolerance
    // allows for when heights are summed.
    json.insert(QStringLiteral("headerHeight"), truncateToHundredths(headerHeight));
    json.insert(QStringLiteral("rowHeight"), truncateToHundredths(rowHeight));
    json.insert(QStringLiteral("mModelName"), mModelName);
    json.insert(QStringLiteral("drawBorders"), drawBorders);
    json.insert(QStringLiteral("columnsWidth"), truncatedArray(columnsWidth));
    json.insert(QStringLiteral("headerNames"), QJsonArray::fromStringList(headerNames));
    json.insert(QStringLiteral("columnIds"), QJsonArray::fromStringList(columnIds));
    QJsonArray aligns;
    for (quint8 align : columnsAlign)
        aligns.append(int(align));
    json.insert(QStringLiteral("columnsAlign"), aligns);
    json.insert(QStringLiteral("splitsCount"), splitsCount);
    json.insert(QStringLiteral("maxSplitHeight"), truncatedArray(maxSplitHeight));
    json.insert(QStringLiteral("splitX"), truncatedArray(splitX));
    json.insert(QStringLiteral("splitY"), truncatedArray(splitY));
}

bool TableField::overflowed() const
{
    return isOverflowed;
}

bool TableField::isBound() const
{
    return bound;
}

int TableField::rowCount() const
{
    return rows;
}

const QVector<QStringList> &TableField::cells() const
{
    return cellGrid;
}

const QList<double> &TableField::effectiveWidths() const
{
    return widths;
}

const QList<double> &TableField::rowHeights() const
{
    return heights;
}

double TableField::cellPadding() const
{
    return padding;
}

double TableField::dotsPerMmOrPage(double preferred) const
{
    // Returns 0 when there is neither a resolution nor a page, which the callers treat as "do not
    // lay out".
    if (preferred > noLimit)
        return preferred;
    return page ? page->dotsPerMm() : 0.0;
}

// Reaching the place's limit is enough to move on.
bool TableField::rowStartsNewPlace(int place, double usedMm, double rowHeightMm) const
{
    const double limit = maxSplitHeight.value(place);
    // Only places with an index below splitsCount and a positive limit can fill. fillTolerance
    // lets a sum such as 35.01 + 14.99, computed just under 50, count as reaching a 50 mm limit.
    return place < splitsCount && limit > noLimit && usedMm + rowHeightMm >= limit - fillTolerance;
}

bool TableField::placeHasNoContinuation(int place) const
{
    // A place continues only when the next place's corner is set; both coordinates below noLimit,
    // as a missing entry read as 0, mean there is no corner.
    return splitX.value(place) < noLimit && splitY.value(place) < noLimit;
}

void TableField::growColumnToFit(const QFontMetricsF &metrics, int column, const QString &text)
{
    const double s = cachedDotsPerMm;
    // Measured unwrapped in a very large box, converted to millimetres, with 2 mm of slack added;
    // e.g. 240 px at 12 dots/mm needs 22 mm.
    const double needed = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, text).width() / s + 2.0;
    if (needed > widths[column])
        widths[column] = needed;
}

QStringList TableField::templateTexts() const
{
    // Only the column templates are reported; header names are left out.
    return columnIds;
}
