/*
 * Holds the designer's scene for one ReportPage. It shows a white sheet item per page of the
 * blank, stacked downward with sheetGap between, each with a half-transparent background picture,
 * plus a FieldGraphicsItem per field and per extra place of a split table. The items list tracks
 * these field items and selectedItem follows the scene's selection; each removal path clears both
 * before deleting an item. Edits pass through refreshField and notifyEdited, which emits
 * fieldsEdited, while selectedFieldChanged reports the selected field.
 */
#include "ZvReport/graphics/mygraphicsscene.h"

#include "ZvReport/graphics/fieldgraphicsitem.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "core/logging.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>

MyGraphicsScene::MyGraphicsScene(ReportPage *reportPage, QObject *parent)
    : QGraphicsScene(parent)
{
    connect(this, &QGraphicsScene::selectionChanged, this, &MyGraphicsScene::onSelectionChanged);
    setReportPage(reportPage);
}

MyGraphicsScene::~MyGraphicsScene()
{
    // The items go before the scene's own members; nobody may hear of the selection they leave.
    blockSignals(true);
    items.clear();
    selectedItem = nullptr;
    clear();
}

void MyGraphicsScene::setReportPage(ReportPage *reportPage)
{
    // Rebuilds everything: sheets resized for the new page, pictures set, old field items deleted,
    // and one item made for each field, which then prepares itself.
    page = reportPage;
    layoutSheets();
    setBackgroundBrush(Qt::transparent);
    if (page) {
        const QPixmap first = page->backgroundImage();
        const QPixmap second = page->backgroundImage2();
        setBackground1(&first);
        setBackground2(&second);
    }
    clearFieldItems();
    if (page) {
        const QList<AbstractField *> fields = page->fields();
        for (AbstractField *field : fields) {
            addField(field, 0);
            field->prepare();
        }
    }
    update();
}

ReportPage *MyGraphicsScene::reportPage() const
{
    return page;
}

void MyGraphicsScene::clearFieldItems()
{
    // The list is emptied before deleting, so nothing reached during the deletion finds a deleted
    // item in it.
    const QList<FieldGraphicsItem *> old = items;
    items.clear();
    selectedItem = nullptr;
    qDeleteAll(old);
}

FieldGraphicsItem *MyGraphicsScene::addField(AbstractField *field, int splitIndex)
{
    // Added without a parent at (0, 0); the rectangle alone carries the position.
    auto *item = new FieldGraphicsItem(field, splitIndex);
    addItem(item);
    items.append(item);
    update();
    auto *table = qobject_cast<TableField *>(field);
    // A table's main item also creates the places 1 to splitsCount-1: splitsCount 3 gives items 0,
    // 1 and 2.
    if (table && splitIndex == 0) {
        for (int part = 1; part < table->splitsCount; ++part)
            addField(field, part);
    }
    return item;
}

void MyGraphicsScene::removeField(AbstractField *field)
{
    // Loops over a copy since items changes inside; every item of the field, places included, is
    // deleted.
    const QList<FieldGraphicsItem *> all = items;
    for (FieldGraphicsItem *item : all) {
        if (item->field() != field)
            continue;
        items.removeOne(item);
        if (selectedItem == item)
            selectedItem = nullptr;
        delete item;
    }
    update();
}

void MyGraphicsScene::dropItem(FieldGraphicsItem *item)
{
    // An item already out of the list was dropped before, so a second call does nothing.
    if (!items.removeOne(item))
        return;
    if (selectedItem == item)
        selectedItem = nullptr;
    removeItem(item);
    // It may be inside one of its own handlers.
    item->deleteLater();
}

const QList<FieldGraphicsItem *> &MyGraphicsScene::fieldItems() const
{
    return items;
}

FieldGraphicsItem *MyGraphicsScene::selectedFieldItem() const
{
    return selectedItem;
}

FieldGraphicsItem *MyGraphicsScene::mainItemOf(const AbstractField *field) const
{
    return itemOf(field, 0);
}

FieldGraphicsItem *MyGraphicsScene::itemOf(const AbstractField *field, int splitIndex) const
{
    for (FieldGraphicsItem *item : items) {
        if (item->field() == field && item->splitIndex() == splitIndex)
            return item;
    }
    return nullptr;
}

const QVector<QGraphicsRectItem *> &MyGraphicsScene::sheets() const
{
    return sheetItems;
}

const QVector<QGraphicsPixmapItem *> &MyGraphicsScene::backgrounds() const
{
    return backgroundItems;
}

void MyGraphicsScene::notifyEdited()
{
    emit fieldsEdited();
}

void MyGraphicsScene::layoutSheets()
{
    // A negative page count gives no sheets; an unchanged count leaves sheets and scene rectangle
    // as they are.
    const int wanted = page ? qMax(page->pagesCount(), 0) : 0;
    const int had = sheetItems.size();
    if (wanted == had)
        return;
    while (sheetItems.size() > wanted) {
        delete sheetItems.takeLast();
        // The background is a child of the sheet and goes with it.
        backgroundItems.removeLast();
    }
    const QRectF sheetRect = page ? QRectF(page->sheetRect()) : QRectF();
    while (sheetItems.size() < wanted) {
        auto *sheet = new QGraphicsRectItem;
        sheet->setBrush(Qt::white);
        // Z value -1 keeps sheets under the field items.
        sheet->setZValue(-1);
        addItem(sheet);
        auto *background = new QGraphicsPixmapItem(sheet);
        sheetItems.append(sheet);
        backgroundItems.append(background);
    }
    for (int i = 0; i < sheetItems.size(); ++i) {
        sheetItems[i]->setRect(QRectF(QPointF(0, 0), sheetRect.size()));
        // Sheet i starts at i times (sheet height + sheetGap): height 1000 and gap 20 put the
        // third sheet at 2040.
        sheetItems[i]->setPos(0, i * (sheetRect.height() + sheetGap));
        backgroundItems[i]->setPos(0, 0);
    }
    setSceneRect(QRectF(0, 0, sheetRect.width(), (sheetRect.height() + sheetGap) * wanted));
    // New sheets get the pictures too; existing ones keep theirs.
    if (wanted > had && page) {
        const QPixmap first = page->backgroundImage();
        const QPixmap second = page->backgroundImage2();
        setBackground1(&first);
        setBackground2(&second);
    }
}

void MyGraphicsScene::setBackground1(const QPixmap *pixmap)
{
    setBackground(0, pixmap);
}

void MyGraphicsScene::setBackground2(const QPixmap *pixmap)
{
    setBackground(1, pixmap);
}

// Picture 1 goes to sheets 0, 2, 4 and picture 2 to sheets 1, 3, 5; a null picture clears them.
// Each is stretched to the first sheet's size, ignoring its aspect ratio.
void MyGraphicsScene::setBackground(int firstSheet, const QPixmap *pixmap)
{
    if (sheetItems.size() <= firstSheet)
        return;
    QPixmap shown;
    if (pixmap && !pixmap->isNull()) {
        const QRectF sheet = sheetItems.first()->rect();
        shown = pixmap->scaled(int(sheet.width()), int(sheet.height()), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
    }
    for (int i = firstSheet; i < backgroundItems.size(); i += 2) {
        backgroundItems[i]->setPixmap(shown);
        backgroundItems[i]->setOpacity(0.5);
    }
}

void MyGraphicsScene::onSelectionChanged()
{
    const QList<QGraphicsItem *> selected = selectedItems();
    if (selected.isEmpty()) {
        selectedItem = nullptr;
        emit selectedFieldChanged(nullptr);
        return;
    }
    // Only rectangle items can be fields; the last selected one decides, and one not in items is
    // ignored.
    if (selected.last()->type() != QGraphicsRectItem::Type)
        return;
    auto *item = dynamic_cast<FieldGraphicsItem *>(selected.last());
    if (!item || !items.contains(item))
        return;
    selectedItem = item;
    emit selectedFieldChanged(item->field());
}

void MyGraphicsScene::onMoveField(Qt::ArrowType direction)
{
    if (!selectedItem || !selectedItem->field())
        return;
    AbstractField *field = selectedItem->field();
    // x and y are millimetres, so each arrow moves the field by 1 mm; notifyEdited is not called.
    switch (direction) {
    case Qt::UpArrow:
        field->y -= 1.0;
        break;
    case Qt::DownArrow:
        field->y += 1.0;
        break;
    case Qt::LeftArrow:
        field->x -= 1.0;
        break;
    case Qt::RightArrow:
        field->x += 1.0;
        break;
    default:
        break;
    }
    emit selectedFieldChanged(field);
    selectedItem->onFieldUpdated();
}

void MyGraphicsScene::onFieldsUpdated()
{
    if (selectedItem)
        refreshField(selectedItem->field());
}

void MyGraphicsScene::refreshField(AbstractField *field)
{
    if (!field)
        return;
    // The table editor may have added or removed places.
    if (auto *table = qobject_cast<TableField *>(field)) {
        // Adds items for newly added places; an item for a removed place drops itself in its
        // onFieldUpdated.
        for (int part = 1; part < table->splitsCount; ++part) {
            if (!itemOf(field, part))
                addField(field, part);
        }
    }
    // Loops over a copy, since onFieldUpdated may drop an item from items.
    const QList<FieldGraphicsItem *> all = items;
    for (FieldGraphicsItem *item : all) {
        if (item->field() == field)
            item->onFieldUpdated();
    }
}

void MyGraphicsScene::updateAllItems()
{
    const QList<FieldGraphicsItem *> all = items;
    for (FieldGraphicsItem *item : all)
        item->onFieldUpdated();
}

void MyGraphicsScene::onPageUpdated()
{
    layoutSheets();
    if (page) {
        const QPixmap first = page->backgroundImage();
        const QPixmap second = page->backgroundImage2();
        setBackground1(&first);
        setBackground2(&second);
    }
    const QList<FieldGraphicsItem *> all = items;
    for (FieldGraphicsItem *item : all) {
        if (!item->field()) {
            zvDebug() << "pfield == NULL";
            continue;
        }
        // Only items whose field has the default QFont are refreshed here.
        if (item->field()->font == QFont())
            item->onFieldUpdated();
    }
}
