/*
 * Shows and edits the properties of either the page or one selected field, in two property tables
 * of which only one is visible at a time. The second column of each holds text cells or embedded
 * combo boxes, check boxes and a button. showPage and showField fill these from the model while
 * updating is set, and every handler checks that flag, so the signals raised by filling write
 * nothing back. Each real edit goes straight into the page or field and is followed by pageUpdated
 * or fieldUpdated. dockFont holds the font of whatever is shown.
 */
#include "ZvReport/widgets/structuredockwidget.h"

#include "ZvReport/dialogs/edittablefielddialog.h"
#include "ZvReport/numbertext.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/textfield.h"
#include "ZvReport/widgets/dockwidth.h"
#include "core/logging.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QPageSize>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Point size the font cell is drawn in, so a very large or very small font still fits its row.
const int captionFontPoints = 8;
// Bits of alignFlags shown by the horizontal combo; verticalMask covers the vertical combo's part,
// and showField and onAlignCombosChanged split and join the flags with the two masks.
const int horizontalMask = 31;
const int verticalMask = 0x1E0;
// Layout margin on the left, top and right, also counted twice in the dock width.
const int dockMargin = 5;
// Room for a font name and size ("Liberation Serif, 12пт") or a number.
const int minimumValueWidth = 130;

// Millimetre values are shown with one decimal: 12.36 becomes "12.4".
QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// QR fields are kept square by applyFieldNumber.
bool isQr(const AbstractField *field)
{
    return field->type() == AbstractField::QrType;
}

// Name of the property on which newCombo records how many entries a combo was built with;
// selectValue removes only entries past that count.
const char *standardEntries = "standardEntries";

// A value the list lacks (a template made elsewhere: five sheets, Letter paper) gets an entry of
// its own, so the panel shows what the template holds and showing it changes nothing.
void selectValue(QComboBox *combo, int value, const QString &text)
{
    const int standard = combo->property(standardEntries).toInt();
    // Entries added for an earlier value are removed from the end. Example: the pages combo has
    // its four entries plus "5"; showing 2 removes the "5" entry, and findData then finds the
    // standard 2.
    while (combo->count() > standard && combo->itemData(combo->count() - 1).toInt() != value)
        combo->removeItem(combo->count() - 1);
    // At most one extra entry is ever added, after the standard ones.
    if (combo->findData(value) < 0)
        combo->addItem(text, value);
    // This raises currentIndexChanged, so callers set updating first to keep the value from being
    // written back to the model.
    combo->setCurrentIndex(combo->findData(value));
}

QString otherValueText(int value)
{
    return QStringLiteral("Другое (%1)").arg(value);
}

QString paperText(int pageSize)
{
    // Numbers outside QPageSize's named range, and Custom, get the "other" text with their number;
    // every other size gets QPageSize's name.
    if (pageSize < 0 || pageSize > QPageSize::LastPageSize || pageSize == QPageSize::Custom)
        return otherValueText(pageSize);
    return QPageSize::name(QPageSize::PageSizeId(pageSize));
}
}

StructureDockWidget::StructureDockWidget(QWidget *parent)
    : QDockWidget(parent)
{
    setObjectName(QStringLiteral("StructureDockWidget"));
    resize(400, 300);
    setMinimumSize(200, 200);
    setFeatures(QDockWidget::DockWidgetClosable);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    setWindowTitle(QStringLiteral("Свойства"));

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(dockMargin, dockMargin, dockMargin, 20);
    // Both tables must exist before the layout takes them and before usefulWidth measures them.
    buildPageTable();
    buildFieldTable();
    layout->addWidget(tblDoc);
    layout->addWidget(tblField);
    setWidget(content);
    // Until a page or field is shown, the field table is the visible one, which matches
    // structureType's starting value FieldStructure.
    tblDoc->hide();
    widthHint = usefulWidth();
}

// The longest caption beside the widest value widget. Measured by the text, as a hidden table
// lays out none of its rows.
int StructureDockWidget::usefulWidth() const
{
    int captions = 0;
    // Captions of both tables count, since the same dock shows either table.
    for (const QTableWidget *table : {tblDoc, tblField}) {
        for (int row = 0; row < table->rowCount(); ++row)
            captions = qMax(captions, table->fontMetrics().horizontalAdvance(table->item(row, 0)->text()));
    }
    int values = minimumValueWidth;
    // Only the standard entries exist at this point, so extra entries added later by selectValue
    // do not count.
    const QList<QWidget *> valueWidgets{paperSizeCombo, orientationCombo, horizontalCombo, verticalCombo, editButton};
    for (const QWidget *widget : valueWidgets)
        values = qMax(values, widget->sizeHint().width());
    // The field table's style and frame stand for both tables; the layout margin is added for both
    // sides.
    return dockWidthForTable(tblField, captions, values, 2 * dockMargin);
}

QSize StructureDockWidget::sizeHint() const
{
    return QSize(widthHint, QDockWidget::sizeHint().height());
}

QTableWidget *StructureDockWidget::fieldTable() const
{
    return tblField;
}

QTableWidget *StructureDockWidget::pageTable() const
{
    return tblDoc;
}

StructureDockWidget::StructureType StructureDockWidget::shownType() const
{
    return structureType;
}

QTableWidget *StructureDockWidget::newTable(int rows, const QStringList &captions)
{
    // Made without a parent; adding it to the layout in the constructor puts it into the dock's
    // widget tree.
    auto *table = new QTableWidget(rows, 2);
    table->setHorizontalHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Значение")});
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSortingEnabled(false);
    table->verticalHeader()->hide();
    // The caption column fits its text and the value column takes the rest of the width.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < rows; ++row) {
        auto *caption = new QTableWidgetItem(captions.value(row));
        // Captions lack ItemIsEditable, so in the table's own cells only the value column can be
        // typed into.
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, 0, caption);
        // Every value cell gets an empty item, even under a cell widget, so setValueText and the
        // itemChanged handlers can rely on item(row, 1).
        table->setItem(row, 1, new QTableWidgetItem);
    }
    // Both tables share one double-click handler, and it reacts only to row 0, the font row in
    // each.
    connect(table, &QTableWidget::cellDoubleClicked, this, &StructureDockWidget::onTblWidget_cellDoubleClicked);
    return table;
}

QComboBox *StructureDockWidget::newCombo(const QList<QPair<QString, int>> &entries)
{
    auto *combo = new QComboBox;
    for (const auto &entry : entries)
        combo->addItem(entry.first, entry.second);
    // The count of standard entries is stored on the combo for selectValue.
    combo->setProperty(standardEntries, combo->count());
    return combo;
}

void StructureDockWidget::buildPageTable()
{
    tblDoc = newTable(PageRowCount, {QStringLiteral("Шрифт по умолчанию   "), QStringLiteral("Размер бумаги"),
                                     QStringLiteral("Ориентация"), QStringLiteral("Печать фона"),
                                     QStringLiteral("Количество страниц")});
    // The font is picked in a dialog, so its cell takes no typed text.
    tblDoc->item(PageFontRow, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    paperSizeCombo = newCombo({{QStringLiteral("A5"), 9}, {QStringLiteral("A4"), 0}, {QStringLiteral("A3"), 8}});
    orientationCombo = newCombo({{QStringLiteral("Портретная"), 0}, {QStringLiteral("Альбомная"), 1}});
    backgroundBox = new QCheckBox;
    pagesCountCombo = newCombo({{QStringLiteral("1"), 1}, {QStringLiteral("2"), 2}, {QStringLiteral("3"), 3},
                                {QStringLiteral("4"), 4}});
    tblDoc->setCellWidget(PaperSizeRow, 1, paperSizeCombo);
    tblDoc->setCellWidget(OrientationRow, 1, orientationCombo);
    tblDoc->setCellWidget(BackgroundRow, 1, backgroundBox);
    tblDoc->setCellWidget(PagesCountRow, 1, pagesCountCombo);
    // Each widget writes its own property only: the others may hold values their lists lack.
    connectPageCombo(paperSizeCombo, &ReportPage::setPageSize);
    connectPageCombo(orientationCombo, &ReportPage::setOrientation);
    connectPageCombo(pagesCountCombo, &ReportPage::setPagesCount);
    connect(backgroundBox, &QCheckBox::toggled, this, [this](bool on) {
        // showPage sets this box while updating is set, and that toggle writes nothing back.
        if (updating || !page)
            return;
        page->setPrintBackgroundImage(on);
        emit pageUpdated();
    });
    connect(tblDoc, &QTableWidget::itemChanged, this, &StructureDockWidget::onTblDocItemChanged);
}

void StructureDockWidget::buildFieldTable()
{
    tblField = newTable(FieldRowCount,
                        {QStringLiteral("Шрифт"), QStringLiteral("Текст"), QStringLiteral("X, мм"),
                         QStringLiteral("Y, мм"), QStringLiteral("Ширина, мм"), QStringLiteral("Высота, мм"),
                         QStringLiteral("Гориз. полож."), QStringLiteral("Верт. полож."),
                         QStringLiteral("Перенос строк   "), QStringLiteral("Содержимое   "),
                         QStringLiteral("Количество строк на превью  "), QStringLiteral("Отступ первой строки, мм"),
                         QStringLiteral("Межстрочный интервал, мм"), QStringLiteral("Росчерк до конца поля ")});
    // As on the page table, the font cell takes no typed text; the dialog sets it.
    tblField->item(FontRow, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    horizontalCombo = newCombo({{QStringLiteral("Слева"), int(Qt::AlignLeft)},
                                {QStringLiteral("По центру"), int(Qt::AlignHCenter)},
                                {QStringLiteral("Справа"), int(Qt::AlignRight)}});
    verticalCombo = newCombo({{QStringLiteral("Сверху"), int(Qt::AlignTop)},
                              {QStringLiteral("По центру"), int(Qt::AlignVCenter)},
                              {QStringLiteral("Снизу"), int(Qt::AlignBottom)}});
    wordWrapBox = new QCheckBox;
    zMarkBox = new QCheckBox;
    editButton = new QPushButton(QStringLiteral("Редактировать"));
    tblField->setCellWidget(HorizontalRow, 1, horizontalCombo);
    tblField->setCellWidget(VerticalRow, 1, verticalCombo);
    tblField->setCellWidget(WordWrapRow, 1, wordWrapBox);
    tblField->setCellWidget(ContentRow, 1, editButton);
    tblField->setCellWidget(ZMarkRow, 1, zMarkBox);
    // Both combos go to one handler, which rebuilds both parts of alignFlags from the two current
    // values.
    for (QComboBox *combo : {horizontalCombo.data(), verticalCombo.data()})
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &StructureDockWidget::onAlignCombosChanged);
    connect(wordWrapBox, &QCheckBox::stateChanged, this, [this](int state) {
        if (updating || !currentField)
            return;
        currentField->wordWrap = state > 0;
        // Wrapping, like a new font, clears prepared; zOnEmpty below does not.
        currentField->prepared = false;
        emit fieldUpdated();
    });
    connect(zMarkBox, &QCheckBox::stateChanged, this, [this](int state) {
        if (updating || !currentField)
            return;
        currentField->zOnEmpty = state > 0;
        emit fieldUpdated();
    });
    connect(editButton, &QPushButton::clicked, this, &StructureDockWidget::openTableEditor);
    connect(tblField, &QTableWidget::itemChanged, this, &StructureDockWidget::onTblFieldItemChanged);
}

void StructureDockWidget::setReportPage(ReportPage *reportPage)
{
    page = reportPage;
    // The field is forgotten along with the old page, so the dock falls back to the page's
    // properties.
    currentField = nullptr;
    onTypeChanged(PageStructure);
}

void StructureDockWidget::onFieldChanged(AbstractField *field)
{
    currentField = field;
    // A null field, such as an empty selection, switches to the page's properties.
    if (!field) {
        onTypeChanged(PageStructure);
        return;
    }
    showField();
}

void StructureDockWidget::onTypeChanged(StructureDockWidget::StructureType type)
{
    // Asking for fields with no current field changes nothing, not even structureType.
    if (type == PageStructure)
        showPage();
    else if (currentField)
        showField();
}

void StructureDockWidget::showFieldRows(int type)
{
    // True when the field's type is one of the listed types.
    const auto shown = [type](std::initializer_list<int> types) {
        for (int t : types) {
            if (t == type)
                return true;
        }
        return false;
    };
    const int text = AbstractField::TextType;
    const int table = AbstractField::TableType;
    const int qr = AbstractField::QrType;
    // One entry for each FieldRow, in enum order from FontRow to ZMarkRow. A QR field shows only
    // the text, X, Y and width rows, with height following width. A table field shows no width,
    // height, indent or line height. A type listed nowhere shows only X and Y.
    const QList<bool> visible = {shown({text, table}), shown({text, qr}), true, true, shown({text, qr}),
                                 shown({text}), shown({text, table}), shown({text, table}), shown({text, table}),
                                 shown({table}), shown({table}), shown({text}), shown({text}),
                                 shown({text, table})};
    for (int row = 0; row < FieldRowCount; ++row)
        tblField->setRowHidden(row, !visible.at(row));
}

void StructureDockWidget::showField()
{
    AbstractField *field = currentField.data();
    // updating stays set until every widget is filled, so the itemChanged, stateChanged and
    // currentIndexChanged signals raised here write nothing back.
    updating = true;
    // A field whose font equals a default-constructed QFont uses the page's default font, and the
    // font row says so.
    dockFont = field->font;
    structureType = FieldStructure;
    showFieldRows(field->type());
    tblDoc->hide();
    tblField->show();
    showFont(tblField, field->font, field->font == QFont());
    // Fields that keep no id show an empty text cell, and onTblFieldItemChanged ignores edits to
    // it.
    setValueText(tblField, TextRow, field->keepsId() ? field->id : QString());
    setValueText(tblField, XRow, oneDecimal(field->x));
    setValueText(tblField, YRow, oneDecimal(field->y));
    setValueText(tblField, WidthRow, oneDecimal(field->width));
    setValueText(tblField, HeightRow, oneDecimal(field->height));
    auto *table = qobject_cast<TableField *>(field);
    // Rows hidden for this type still get text, empty or 0.0, so no value of a previous field
    // stays in them.
    setValueText(tblField, PreviewRowsRow, table ? QString::number(table->previewRowCount) : QString());
    auto *textField = qobject_cast<TextField *>(field);
    setValueText(tblField, IndentRow, oneDecimal(textField ? textField->indent : 0.0));
    setValueText(tblField, LineHeightRow, oneDecimal(textField ? textField->lineHeight : 0.0));
    // Example: flags for left and vertically centred split into the left part for the horizontal
    // combo and the centred part for the vertical one; a part that neither list holds gets its own
    // "other" entry.
    const int horizontal = field->alignFlags & horizontalMask;
    const int vertical = field->alignFlags & verticalMask;
    selectValue(horizontalCombo, horizontal, otherValueText(horizontal));
    selectValue(verticalCombo, vertical, otherValueText(vertical));
    wordWrapBox->setChecked(field->wordWrap);
    zMarkBox->setChecked(field->zOnEmpty);
    updating = false;
}

void StructureDockWidget::showPage()
{
    structureType = PageStructure;
    tblField->hide();
    tblDoc->show();
    // Without a page, the page table is shown but keeps whatever it held before.
    if (!page) {
        zvDebug() << "reportPage == NULL";
        return;
    }
    updating = true;
    dockFont = page->defaultFont();
    backgroundBox->setChecked(page->printBackgroundImage());
    selectValue(orientationCombo, page->orientation(), otherValueText(page->orientation()));
    // An extra page-count entry shows the plain number, such as "5".
    selectValue(pagesCountCombo, page->pagesCount(), QString::number(page->pagesCount()));
    selectValue(paperSizeCombo, page->pageSize(), paperText(page->pageSize()));
    // The page's own font is never shown as the default.
    showFont(tblDoc, dockFont, false);
    updating = false;
}

void StructureDockWidget::setValueText(QTableWidget *table, int row, const QString &text)
{
    table->item(row, 1)->setText(text);
}

QString StructureDockWidget::fontText(const QFont &font)
{
    const QFontInfo info(font);
    // QFontInfo gives the family and size actually matched, which can differ from the font asked
    // for.
    return info.family() + QStringLiteral(", ") + QString::number(info.pointSize()) + QStringLiteral("пт");
}

void StructureDockWidget::showFont(QTableWidget *table, const QFont &font, bool isDefault)
{
    // Row 0 is the font row in both tables.
    QTableWidgetItem *cell = table->item(0, 1);
    // A default font is drawn in the page's font when there is a page, and in the given font
    // otherwise.
    QFont shownFont = isDefault && page ? page->defaultFont() : font;
    // Changing the item's text or font raises itemChanged, which is why callers hold updating
    // around this.
    cell->setText(isDefault ? QStringLiteral("По умолчанию") : fontText(font));
    // Only the size is changed, so the cell previews the font's family and style at caption size.
    shownFont.setPointSize(captionFontPoints);
    cell->setFont(shownFont);
}

void StructureDockWidget::onTblFieldItemChanged(QTableWidgetItem *item)
{
    // Only value cells count, and only while fields are shown and not being filled.
    if (updating || structureType != FieldStructure || !currentField || item->column() != 1)
        return;
    AbstractField *field = currentField.data();
    switch (item->row()) {
    case FontRow:
        // The font cell holds no typed text; a change to it writes back the font last shown or
        // chosen.
        field->font = dockFont;
        break;
    case TextRow:
        // On a field that keeps no id, the edit is ignored, yet fieldUpdated is still emitted
        // below.
        if (field->keepsId())
            field->id = item->text();
        break;
    case XRow:
    case YRow:
    case WidthRow:
    case HeightRow:
    case IndentRow:
    case LineHeightRow:
        applyFieldNumber(item->row(), item->text());
        break;
    case PreviewRowsRow:
        if (auto *table = qobject_cast<TableField *>(field)) {
            // Text that is no number gives 0; prepare runs after each change.
            table->previewRowCount = quint8(item->text().trimmed().toInt());
            table->prepare();
        }
        break;
    default:
        zvDebug() << "Unrecognized type of field property in row" << item->row();
        break;
    }
    // Emitted for every value-cell change, even when nothing was written.
    emit fieldUpdated();
}

// Text that is no number keeps the value; the cell shows it again.
void StructureDockWidget::applyFieldNumber(int row, const QString &text)
{
    AbstractField *field = currentField.data();
    bool ok = false;
    // The value is used only when numberFromText sets ok.
    const double value = numberFromText(text, &ok);
    if (!ok) {
        // Refilling from the field puts the old number back in the cell; since this runs inside
        // itemChanged, updating inside showField keeps it from running again.
        showField();
        return;
    }
    auto *textField = qobject_cast<TextField *>(field);
    switch (row) {
    case XRow:
        field->x = value;
        break;
    case YRow:
        field->y = value;
        break;
    case WidthRow:
        field->width = value;
        // A QR field stays square: width 25 sets height to 25 as well.
        if (isQr(field))
            field->height = value;
        break;
    case HeightRow:
        field->height = value;
        break;
    case IndentRow:
        // Indent and line height belong to text fields only; other types leave them alone.
        if (textField)
            textField->indent = value;
        break;
    case LineHeightRow:
        if (textField)
            textField->lineHeight = value;
        break;
    default:
        break;
    }
}

void StructureDockWidget::onTblDocItemChanged(QTableWidgetItem *item)
{
    // Only the font value cell of the page table counts; the other page rows are cell widgets with
    // their own signals.
    if (updating || structureType != PageStructure || !page || item->row() != PageFontRow || item->column() != 1)
        return;
    page->setDefaultFont(dockFont);
    emit pageUpdated();
}

void StructureDockWidget::onAlignCombosChanged()
{
    if (updating || !currentField)
        return;
    // The combos show the field's own values, so the one not touched writes back what it held.
    currentField->alignFlags = quint16((currentField->alignFlags & ~(horizontalMask | verticalMask))
                                       | verticalCombo->currentData().toInt() | horizontalCombo->currentData().toInt());
    emit fieldUpdated();
}

void StructureDockWidget::connectPageCombo(QComboBox *combo, void (ReportPage::*setter)(int))
{
    // Any int setter fits: the current item's data, not its label, goes to the page. An index of
    // -1, meaning no current item, writes nothing.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, combo, setter](int index) {
        if (updating || !page || index < 0)
            return;
        (page->*setter)(combo->itemData(index).toInt());
        emit pageUpdated();
    });
}

void StructureDockWidget::onTblWidget_cellDoubleClicked(int row, int column)
{
    // Only the font value cell opens the dialog, in either table; without a page nothing opens,
    // even for a field.
    if (row != 0 || column != 1 || !page)
        return;
    // A default-constructed dockFont stands for the page's default, so the dialog starts at the
    // page's font.
    const QFont start = dockFont == QFont() ? page->defaultFont() : dockFont;
    bool chosen = false;
    // chosen stays false when the dialog is cancelled, and then nothing changes.
    const QFont font = QFontDialog::getFont(&chosen, start, this, QString());
    if (chosen)
        applyChosenFont(font);
}

// The font goes straight to the model: the cell text may not change when the font does.
void StructureDockWidget::applyChosenFont(const QFont &font)
{
    dockFont = font;
    // updating covers showFont, whose item changes would otherwise run the itemChanged handlers.
    updating = true;
    if (structureType == FieldStructure && currentField) {
        currentField->font = font;
        currentField->prepared = false;
        showFont(tblField, font, false);
    } else if (page) {
        page->setDefaultFont(font);
        showFont(tblDoc, font, false);
    }
    updating = false;
    // pageUpdated follows a field font change as well as a page font change.
    if (structureType == FieldStructure)
        emit fieldUpdated();
    emit pageUpdated();
}

void StructureDockWidget::openTableEditor()
{
    auto *table = qobject_cast<TableField *>(currentField.data());
    // Only table fields have an editor; its button sits in the content row, which is shown only
    // for them.
    if (!table)
        return;
    // Parented to the top-level window and shown without blocking; each modification it reports
    // goes on as fieldUpdated.
    auto *dialog = new EditTableFieldDialog(window());
    dialog->setTableField(table);
    connect(dialog, &EditTableFieldDialog::tableFieldModified, this, &StructureDockWidget::fieldUpdated);
    dialog->show();
}
