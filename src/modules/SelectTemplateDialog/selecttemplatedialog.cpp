/*
 * Lists template records from the query given at construction, each item's id stored under
 * Qt::UserRole. Choices that end the dialog (empty, from a template, edit, new) pass through
 * beginClosingChoice, which disables it and schedules its deletion before the signal goes out.
 * Copy and delete go through the main list's instance and then refill the list, so the dialog
 * stays open.
 */
#include "modules/SelectTemplateDialog/selecttemplatedialog.h"

#include "ui_selecttemplatedialog.h"

#include "core/widgethelpers.h"
#include "database/database.h"
#include "modules/DocumentsTableAbstract/documentstableabstract.h"

#include <QMessageBox>
#include <QScopedPointer>
#include <QSqlQuery>

SelectTemplateDialog::SelectTemplateDialog(const QString &sql, QWidget *parent)
    : QDialog(parent)
    , form(new Ui::SelectTemplateDialog)
    , sql(sql)
{
    form->setupUi(this);
    setWindowTitle(QStringLiteral("Создать документ"));
    // Closing the window deletes the dialog; a closing choice deletes it through deleteLater
    // instead, and either way the destructor saves the geometry.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    fillListWidget();
    // The list is filled before the connections, so its filling calls no slot: the buttons needing
    // a chosen row are disabled here.
    onCurrentRowChanged(-1);
    restoreWindowGeometry(this);

    connect(form->listWidget, &QListWidget::itemDoubleClicked, this, &SelectTemplateDialog::onItemDoubleClicked);
    connect(form->listWidget, &QListWidget::currentRowChanged, this, &SelectTemplateDialog::onCurrentRowChanged);
    connect(form->pushButtonCreateEmpty, &QPushButton::clicked, this, &SelectTemplateDialog::onCreateEmpty);
    connect(form->pushButtonCreateWithTemplate, &QPushButton::clicked, this,
            &SelectTemplateDialog::onCreateWithTemplate);
    connect(form->pushButtonNewTempl, &QPushButton::clicked, this, &SelectTemplateDialog::onNewTemplate);
    connect(form->pushButtonEditTempl, &QPushButton::clicked, this, &SelectTemplateDialog::onEditTemplate);
    connect(form->pushButtonDeleteTempl, &QPushButton::clicked, this, &SelectTemplateDialog::onDeleteTemplate);
    connect(form->pushButtonCopyTempl, &QPushButton::clicked, this, &SelectTemplateDialog::onCopyTemplate);
}

SelectTemplateDialog::~SelectTemplateDialog()
{
    saveWindowGeometry(this);
    delete form;
}

void SelectTemplateDialog::fillListWidget()
{
    form->listWidget->clear();
    // The scoped pointer deletes the query on return; column 0 is the id, column 1 the shown text.
    QScopedPointer<QSqlQuery> query(Database::query(sql));
    while (query->next()) {
        auto *item = new QListWidgetItem(query->value(1).toString());
        item->setData(Qt::UserRole, query->value(0).toInt());
        form->listWidget->addItem(item);
    }
}

void SelectTemplateDialog::onCurrentRowChanged(int currentRow)
{
    const bool rowChosen = currentRow >= 0;
    form->pushButtonDeleteTempl->setEnabled(rowChosen);
    form->pushButtonEditTempl->setEnabled(rowChosen);
    form->pushButtonCopyTempl->setEnabled(rowChosen);
    form->pushButtonCreateWithTemplate->setEnabled(rowChosen);
}

int SelectTemplateDialog::currentTemplateId() const
{
    const QListWidgetItem *item = form->listWidget->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

bool SelectTemplateDialog::beginClosingChoice()
{
    // Disabled means a closing choice is already made: a second click queued before the deferred
    // delete emits nothing.
    if (!isEnabled())
        return false;
    setEnabled(false);
    // Deferred, as the caller still emits a signal from this object after the return.
    deleteLater();
    return true;
}

void SelectTemplateDialog::onCreateEmpty()
{
    if (beginClosingChoice())
        emit sqlIdSelected(0);
}

void SelectTemplateDialog::onCreateWithTemplate()
{
    const int id = currentTemplateId();
    // Checked first, so without a real template the dialog stays open and enabled.
    if (id > 0 && beginClosingChoice())
        emit sqlIdSelected(id);
}

void SelectTemplateDialog::onItemDoubleClicked(QListWidgetItem *item)
{
    if (item && beginClosingChoice())
        emit sqlIdSelected(item->data(Qt::UserRole).toInt());
}

void SelectTemplateDialog::onNewTemplate()
{
    if (beginClosingChoice())
        emit newTemplate();
}

void SelectTemplateDialog::onEditTemplate()
{
    const int id = currentTemplateId();
    if (id > 0 && beginClosingChoice())
        emit editTemplate(id);
}

// The copy is made with its detail rows in one unit; a failed copy is reported by the list and adds nothing.
void SelectTemplateDialog::onCopyTemplate()
{
    DocumentsTableAbstract *list = DocumentsTableAbstract::instance();
    const int id = currentTemplateId();
    if (!list || id <= 0)
        return;
    const int newId = list->copyRecordWithDetails(id);
    if (newId < 0)
        return;
    fillListWidget();
    // The refill drops the current row; choosing the copy makes it current and so enables the
    // buttons again.
    selectTemplate(newId);
}

void SelectTemplateDialog::selectTemplate(int sqlId)
{
    // An id not found leaves the current row as the refill left it.
    for (int row = 0; row < form->listWidget->count(); ++row) {
        if (form->listWidget->item(row)->data(Qt::UserRole).toInt() == sqlId) {
            form->listWidget->setCurrentRow(row);
            return;
        }
    }
}

void SelectTemplateDialog::onDeleteTemplate()
{
    DocumentsTableAbstract *list = DocumentsTableAbstract::instance();
    const QListWidgetItem *item = form->listWidget->currentItem();
    if (!list || !item)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Внимание!"),
                                QStringLiteral("Вы уверены, что хотите удалить шаблон \"%1\"?").arg(item->text()),
                                QMessageBox::Ok | QMessageBox::Cancel, this);
    // exec blocks in its own loop; the box is parented to the dialog and deleted afterwards
    // through deleteLater.
    const bool confirmed = box->exec() == QMessageBox::Ok;
    box->deleteLater();
    if (!confirmed)
        return;
    if (!list->deleteRecords({id}))
        QMessageBox::critical(this, QStringLiteral("Ошибка"),
                              QStringLiteral("Не удалось удалить шаблон. Изменения отменены."));
    // Refilled whether the delete worked or not, then the row-bound buttons are disabled.
    fillListWidget();
    onCurrentRowChanged(-1);
}
