/*
 * Builds the panel's form and turns each edit of the name, profession and date fields, each toggle
 * of the date check box and each clearing into one call of apply, which sends the whole criteria
 * list. The dates count only while the box is ticked, the two date edits bound each other, and the
 * trimmed texts are sent even when empty.
 */
#include "modules/DocumentsTableAbstract/filterdockwidget.h"

#include "ui_filterdockwidget.h"

#include "core/datetyping.h"

#include <QDate>

FilterDockWidget::FilterDockWidget(QWidget *parent) : FilterDockWidgetAbstract(parent), ui(new Ui::FilterDockWidget)
{
    ui->setupUi(this);
    connect(ui->pushButtonClear, &QPushButton::clicked, this, &FilterDockWidget::clearForms);
    // Each date bounds the other, already for the first dates set below.
    connect(ui->dateEditFrom, &QDateEdit::dateChanged, ui->dateEditTo, &QDateEdit::setMinimumDate);
    connect(ui->dateEditTo, &QDateEdit::dateChanged, ui->dateEditFrom, &QDateEdit::setMaximumDate);
    ui->dateEditTo->setDate(QDate::currentDate());
    ui->dateEditFrom->setDate(QDate::currentDate());
    typeDatesBySection(ui->dateEditFrom);
    typeDatesBySection(ui->dateEditTo);
    // If the box is already unchecked no stateChanged follows, so the date edits are disabled here
    // by hand.
    ui->checkBox->setChecked(false);
    ui->dateEditFrom->setEnabled(false);
    ui->dateEditTo->setEnabled(false);
    // Sent once before the edits are connected, so setting the first dates above sends nothing.
    apply();
    connect(ui->dateEditFrom, &QDateEdit::dateChanged, this, &FilterDockWidget::apply);
    connect(ui->dateEditTo, &QDateEdit::dateChanged, this, &FilterDockWidget::apply);
    // textEdited comes from typing only, not from clear, which is why clearForms calls apply
    // itself.
    connect(ui->lineEditProfessionName, &QLineEdit::textEdited, this, &FilterDockWidget::apply);
    connect(ui->lineEditFio1, &QLineEdit::textEdited, this, &FilterDockWidget::apply);
}

FilterDockWidget::~FilterDockWidget()
{
    delete ui;
}

FilterListType FilterDockWidget::filterList()
{
    FilterListType list;
    if (ui->checkBox->isChecked()) {
        list << qMakePair(QStringLiteral("dateFrom"), QVariant(ui->dateEditFrom->date()));
        list << qMakePair(QStringLiteral("dateTo"), QVariant(ui->dateEditTo->date()));
    }
    list << qMakePair(QStringLiteral("fio"), QVariant(ui->lineEditFio1->text().trimmed()));
    list << qMakePair(QStringLiteral("prof"), QVariant(ui->lineEditProfessionName->text().trimmed()));
    return list;
}

void FilterDockWidget::clearForms()
{
    ui->checkBox->setChecked(false);
    ui->lineEditFio1->clear();
    ui->lineEditProfessionName->clear();
    apply();
}

void FilterDockWidget::on_checkBox_stateChanged(int arg1)
{
    ui->dateEditFrom->setEnabled(arg1 != 0);
    ui->dateEditTo->setEnabled(arg1 != 0);
    apply();
}
