/*
 * Declares the property dock that shows either the page or the selected field, each in its own
 * table. Callers attach a page with setReportPage and pass selection changes to onFieldChanged.
 * They listen to fieldUpdated and pageUpdated to redraw. The row enums fix the order of each
 * table's rows, and the accessors expose both tables and which one is shown.
 */
#ifndef STRUCTUREDOCKWIDGET_H
#define STRUCTUREDOCKWIDGET_H

#include <QDockWidget>
#include <QFont>
#include <QPointer>

class AbstractField;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class ReportPage;

// "Свойства": the properties of the page, or of the selected field; every edit
// changes the template at once.
class StructureDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    // Which table is shown; shownType reports it.
    enum StructureType { PageStructure = 1, FieldStructure = 2 };
    // Field-table rows in display order; FieldRowCount must stay last, and showFieldRows'
    // visibility list follows this order.
    enum FieldRow {
        FontRow = 0, TextRow, XRow, YRow, WidthRow, HeightRow, HorizontalRow, VerticalRow, WordWrapRow,
        ContentRow, PreviewRowsRow, IndentRow, LineHeightRow, ZMarkRow, FieldRowCount
    };
    // Page-table rows; PageRowCount must stay last, and PageFontRow must be row 0, which the font
    // handlers assume.
    enum PageRow { PageFontRow = 0, PaperSizeRow, OrientationRow, BackgroundRow, PagesCountRow, PageRowCount };

    explicit StructureDockWidget(QWidget *parent = nullptr);

    void setReportPage(ReportPage *page);
    QSize sizeHint() const override;
    QTableWidget *fieldTable() const;
    QTableWidget *pageTable() const;
    StructureType shownType() const;

signals:
    // Raised after any write to the current field; a field font change raises pageUpdated too.
    void fieldUpdated();
    void pageUpdated();

public slots:
    // A null field switches the dock to the page's properties.
    void onFieldChanged(AbstractField *field);
    void onTblFieldItemChanged(QTableWidgetItem *item);
    void onTblDocItemChanged(QTableWidgetItem *item);
    void onAlignCombosChanged();
    // Asking for FieldStructure does nothing while there is no current field.
    void onTypeChanged(StructureDockWidget::StructureType structureType);
    void onTblWidget_cellDoubleClicked(int row, int column);

private:
    int usefulWidth() const;
    QTableWidget *newTable(int rows, const QStringList &captions);
    void buildPageTable();
    void buildFieldTable();
    QComboBox *newCombo(const QList<QPair<QString, int>> &entries);
    void showFieldRows(int type);
    void showField();
    void showPage();
    void setValueText(QTableWidget *table, int row, const QString &text);
    void showFont(QTableWidget *table, const QFont &font, bool isDefault);
    static QString fontText(const QFont &font);
    void applyFieldNumber(int row, const QString &text);
    void connectPageCombo(QComboBox *combo, void (ReportPage::*setter)(int));
    void openTableEditor();
    void applyChosenFont(const QFont &font);

    int widthHint = 400;
    QTableWidget *tblField = nullptr;
    QTableWidget *tblDoc = nullptr;
    QPointer<ReportPage> page;
    // Becomes null when the field object is destroyed, so the handlers' null checks also cover a
    // deleted field.
    QPointer<AbstractField> currentField;
    // Set while widgets are filled from the model, so their change signals write nothing back.
    bool updating = false;
    // Font of what is shown; a default-constructed QFont stands for the page's default font.
    QFont dockFont;
    // Starts as FieldStructure, matching the field table that is visible at construction.
    StructureType structureType = FieldStructure;
    QPointer<QComboBox> verticalCombo;
    QPointer<QComboBox> horizontalCombo;
    QPointer<QCheckBox> wordWrapBox;
    QPointer<QCheckBox> zMarkBox;
    QPointer<QPushButton> editButton;
    QPointer<QComboBox> orientationCombo;
    QPointer<QComboBox> pagesCountCombo;
    QPointer<QComboBox> paperSizeCombo;
    QPointer<QCheckBox> backgroundBox;
};

#endif // STRUCTUREDOCKWIDGET_H
