/*
 * Builds the registry dialog's widgets in code: three tabs of fields above a row of buttons. Each
 * builder creates its editors through the small helpers below, which give them object names and a
 * shared minimum height, and stores them in FrdoForm's members. field() then wraps one or more
 * editors in a titled group box, and grid() lays the boxes out in equal-width columns. Every
 * widget ends up a descendant of the dialog, which owns it, so the members are plain non-owning
 * pointers. setupUi() connects slots by object name only after the whole tree exists.
 */
#include "registry/frdoform.h"

#include "registry/choicefield.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Minimum height given to every editor made below, so line edits, date edits, combo boxes and
// radio buttons line up in a row.
const int editorHeight = 30;

// One item list shared by the four yes/no combo boxes.
const QStringList yesNo{QStringLiteral("Да"), QStringLiteral("Нет")};

// Object names matter here: connectSlotsByName() matches them to slots, and field() builds its
// group box's name from them.
QLineEdit *lineEdit(const char *name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumHeight(editorHeight);
    return edit;
}

QDateEdit *dateEdit(const char *name)
{
    auto *edit = new QDateEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumHeight(editorHeight);
    // The user can pick from a calendar, and the text shows day, month and four-digit year
    // separated by dots.
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

QComboBox *comboBox(const char *name, const QStringList &items)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumHeight(editorHeight);
    // Not editable, so only a listed item can be chosen.
    combo->setEditable(false);
    // Sized by the layout, not by the longest item, which would widen the window past the screen.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Under the policy above, the box asks for room for eight characters plus any icon, however
    // long its items are.
    combo->setMinimumContentsLength(8);
    setChoices(combo, items);
    return combo;
}

// Radio buttons exclude only those that share their parent, so each pair placed in one field's
// group box is exclusive within itself and independent of the other pair.
QRadioButton *radioButton(const char *name, const QString &text)
{
    auto *button = new QRadioButton(text);
    button->setObjectName(QLatin1String(name));
    button->setMinimumHeight(editorHeight);
    return button;
}

// One field: its caption as the group's title, its editors side by side.
QGroupBox *field(const QString &caption, const QList<QWidget *> &editors)
{
    auto *group = new QGroupBox(caption);
    // editors must not be empty, because the box is named after the first one:
    // groupBox_lineEditFio for the name field, groupBox_radioButtonMale for the sex field.
    group->setObjectName(QStringLiteral("groupBox_") + editors.first()->objectName());
    // The layout is set on the box, so adding an editor makes the box its parent; it is always a
    // QHBoxLayout, which buildStatusTab() relies on when it casts it.
    auto *layout = new QHBoxLayout(group);
    for (QWidget *editor : editors)
        layout->addWidget(editor);
    return group;
}

// Shorthand for the common one-editor field.
QGroupBox *field(const QString &caption, QWidget *editor)
{
    return field(caption, QList<QWidget *>{editor});
}

// The layout is installed on owner at once, so widgets added to it become owner's children. Equal
// stretch on every column shares extra width evenly, so as the dialog widens the columns grow
// alike, minimum sizes permitting.
QGridLayout *grid(QWidget *owner, int columns)
{
    auto *layout = new QGridLayout(owner);
    for (int column = 0; column < columns; ++column)
        layout->setColumnStretch(column, 1);
    return layout;
}

void endWithStretch(QGridLayout *layout)
{
    // rowCount() is one past the last used row. On the main tab rows 0 to 6 are filled, so row 7
    // gets the stretch and takes all spare height, keeping the fields packed at the top instead of
    // spread apart.
    layout->setRowStretch(layout->rowCount(), 1);
}

}

void FrdoForm::setupUi(QDialog *dialog)
{
    // Like every other object name here, this one is what connectSlotsByName() works with.
    dialog->setObjectName(QStringLiteral("FrdoDialog"));
    // Starting size in pixels; the layouts still enforce their minimum sizes.
    dialog->resize(1181, 773);
    tabWidget = new QTabWidget;
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    // The order of addTab() calls fixes the indices: main tab 0, extra tab 1, status tab 2.
    tabWidget->addTab(buildMainTab(), QStringLiteral("Основные сведения"));
    tabWidget->addTab(buildExtraTab(), QStringLiteral("Доп. сведения"));
    tabWidget->addTab(buildStatusTab(), QStringLiteral("Статус документа"));
    tabWidget->setCurrentIndex(0);
    // Installing the layout on the dialog makes the dialog the parent of the tabs and the button
    // row.
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(tabWidget);
    layout->addWidget(buildButtons());
    // Must come last: it only connects slots for children that already exist under the dialog, for
    // example a slot named on_pushButtonSave_clicked for the save button.
    QMetaObject::connectSlotsByName(dialog);
}

QWidget *FrdoForm::buildMainTab()
{
    // Each member is assigned as its widget is made, so all of this tab's members are set by the
    // time buildMainTab() returns.
    lineEditFio = lineEdit("lineEditFio");
    // The name is shown here but cannot be typed into.
    lineEditFio->setReadOnly(true);
    // Nothing checks either button, so a new form starts with no sex chosen.
    radioButtonMale = radioButton("radioButtonMale", QStringLiteral("Муж."));
    radioButtonFemale = radioButton("radioButtonFemale", QStringLiteral("Жен."));
    dateEditBirth = dateEdit("dateEditBirth");
    lineEditSnils = lineEdit("lineEditSnils");
    lineEditYearElistment = lineEdit("lineEditYearElistment");
    lineEditYearFinish = lineEdit("lineEditYearFinish");
    comboBoxDocName = comboBox("comboBoxDocName", {QStringLiteral("Диплом"), QStringLiteral("Диплом с отличием")});
    comboBoxDocType = comboBox(
        "comboBoxDocType",
        {QStringLiteral("Диплом о среднем профессиональном образовании"),
         QStringLiteral("Диплом о среднем профессиональном образовании с отличием"),
         QStringLiteral("Академическая справка"),
         QStringLiteral("Диплом о среднем профессиональном образовании (или базовый уровень до 2009)"),
         QStringLiteral("Диплом о среднем профессиональном образовании (повышенный уровень)"),
         QStringLiteral("Диплом о среднем профессиональном образовании с отличием (или базовый уровень до 2009)"),
         QStringLiteral("Диплом о среднем профессиональном образовании с отличием (повышенный уровень)"),
         QStringLiteral("Диплом о начальном профессиональном образовании"),
         QStringLiteral("Диплом о начальном профессиональном образовании для награжденных золотой медалью"),
         QStringLiteral("Диплом о начальном профессиональном образовании для награжденных серебряной медалью"),
         QStringLiteral("Диплом о начальном профессиональном образовании с отличием")});
    comboBoxEducationLevel = comboBox(
        "comboBoxEducationLevel",
        {QStringLiteral("Среднее профессиональное образование"),
         QStringLiteral("Среднее профессиональное образование - программа подготовки квалифицированных рабочих, "
                        "служащих"),
         QStringLiteral("Среднее профессиональное образование \u2013 программа подготовки специалистов среднего "
                        "звена"),
         QStringLiteral("Начальное профессиональное образование")});
    dateEditIsuue = dateEdit("dateEditIsuue");
    lineEditDocSerial = lineEdit("lineEditDocSerial");
    lineEditDocNumber = lineEdit("lineEditDocNumber");
    lineEditRegNumber = lineEdit("lineEditRegNumber");
    lineEditProfessionCode = lineEdit("lineEditProfessionCode");
    lineEditProfessionName = lineEdit("lineEditProfessionName");
    lineEditFrdo15 = lineEdit("lineEditFrdo15");
    lineEditFrdo16 = lineEdit("lineEditFrdo16");
    lineEditOksm = lineEdit("lineEditOksm");
    comboBoxStudyFormat = comboBox("comboBoxStudyFormat", {QStringLiteral("Очная"),
                                                           QStringLiteral("Очно-заочная (вечерняя)"),
                                                           QStringLiteral("Заочная")});
    comboBoxStudyFormatStop = comboBox("comboBoxStudyFormatStop",
                                       {QStringLiteral("в образовательной организации"),
                                        QStringLiteral("вне образовательной организации")});
    comboBoxFinanceSource = comboBox("comboBoxFinanceSource",
                                     {QStringLiteral("Федеральный бюджет"), QStringLiteral("Региональный бюджет"),
                                      QStringLiteral("Местный бюджет"), QStringLiteral("Платное обучение")});

    // Four equal columns. Every row below fills them exactly, using spans where a field needs more
    // width; for example, row 2 is the document name in column 0 and the document type across
    // columns 1 to 3.
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabMain"));
    QGridLayout *layout = grid(tab, 4);
    layout->addWidget(field(QStringLiteral("ФИО"), lineEditFio), 0, 0, 1, 2);
    // Both radio buttons go into one group box, which makes them mutually exclusive.
    layout->addWidget(field(QStringLiteral("Пол"), {radioButtonMale, radioButtonFemale}), 0, 2);
    layout->addWidget(field(QStringLiteral("Дата рождения"), dateEditBirth), 0, 3);
    layout->addWidget(field(QStringLiteral("СНИЛС"), lineEditSnils), 1, 0);
    layout->addWidget(field(QStringLiteral("Год поступления"), lineEditYearElistment), 1, 1);
    layout->addWidget(field(QStringLiteral("Год окончания"), lineEditYearFinish), 1, 2);
    layout->addWidget(field(QStringLiteral("Гражданство получателя (код страны по ОКСМ)"), lineEditOksm), 1, 3);
    layout->addWidget(field(QStringLiteral("Наименование документа"), comboBoxDocName), 2, 0);
    layout->addWidget(field(QStringLiteral("Вид документа"), comboBoxDocType), 2, 1, 1, 3);
    layout->addWidget(field(QStringLiteral("Уровень образования"), comboBoxEducationLevel), 3, 0, 1, 3);
    layout->addWidget(field(QStringLiteral("Дата выдачи"), dateEditIsuue), 3, 3);
    // Series and number sit side by side in one field, whose box is named after the series edit.
    layout->addWidget(field(QStringLiteral("Серия/номер документа"), {lineEditDocSerial, lineEditDocNumber}), 4, 0);
    layout->addWidget(field(QStringLiteral("Регистрационный номер"), lineEditRegNumber), 4, 1);
    layout->addWidget(field(QStringLiteral("Код профессии/специальности"), lineEditProfessionCode), 4, 2);
    layout->addWidget(field(QStringLiteral("Наименование квалификации"), lineEditFrdo15), 4, 3);
    layout->addWidget(field(QStringLiteral("Наименование профессии/специальности"), lineEditProfessionName), 5, 0,
                      1, 2);
    layout->addWidget(field(QStringLiteral("Наименование образовательной программы"), lineEditFrdo16), 5, 2, 1, 2);
    layout->addWidget(field(QStringLiteral("Форма обучения"), comboBoxStudyFormat), 6, 0);
    layout->addWidget(field(QStringLiteral("Форма получения обр. на момент прекр. обр. отнош."),
                            comboBoxStudyFormatStop),
                      6, 1, 1, 2);
    layout->addWidget(field(QStringLiteral("Источник финансирования обучения"), comboBoxFinanceSource), 6, 3);
    // Keeps the seven rows at the top of the tab.
    endWithStretch(layout);
    return tab;
}

QWidget *FrdoForm::buildExtraTab()
{
    // The extra tab holds two titled groups, each on its own three-column grid.
    lineEditFrdo22 = lineEdit("lineEditFrdo22");
    comboBoxFrdo21 = comboBox("comboBoxFrdo21", yesNo);
    dateEditFrdo23 = dateEdit("dateEditFrdo23");
    lineEditFrdo24 = lineEdit("lineEditFrdo24");
    lineEditFrdo25 = lineEdit("lineEditFrdo25");
    lineEditFrdo26 = lineEdit("lineEditFrdo26");
    lineEditFrdo27 = lineEdit("lineEditFrdo27");
    lineEditFrdo28 = lineEdit("lineEditFrdo28");
    lineEditFrdo29 = lineEdit("lineEditFrdo29");
    lineEditFrdo30 = lineEdit("lineEditFrdo30");

    auto *contract = new QGroupBox(QStringLiteral("Договор о целевом обучении"));
    contract->setObjectName(QStringLiteral("groupBoxContract"));
    // Two full rows of three fields each.
    QGridLayout *contractLayout = grid(contract, 3);
    contractLayout->addWidget(field(QStringLiteral("Наличие договора "), comboBoxFrdo21), 0, 0);
    contractLayout->addWidget(field(QStringLiteral("Номер\u00A0договора"), lineEditFrdo22), 0, 1);
    contractLayout->addWidget(field(QStringLiteral("Дата заключения договора"), dateEditFrdo23), 0, 2);
    contractLayout->addWidget(field(QStringLiteral("Наим. орг. с которой заключён договор"), lineEditFrdo24), 1, 0);
    contractLayout->addWidget(field(QStringLiteral("ОГРН орг. с которой заключён договор"), lineEditFrdo25), 1, 1);
    contractLayout->addWidget(field(QStringLiteral("КПП орг. с которой заключён договор"), lineEditFrdo26), 1, 2);

    auto *employer = new QGroupBox(QStringLiteral("Организация работодателя"));
    employer->setObjectName(QStringLiteral("groupBoxEmployer"));
    QGridLayout *employerLayout = grid(employer, 3);
    employerLayout->addWidget(field(QStringLiteral("Наименование организации работодателя"), lineEditFrdo27), 0, 0);
    employerLayout->addWidget(field(QStringLiteral("ОГРН организации работодателя"), lineEditFrdo28), 0, 1);
    employerLayout->addWidget(field(QStringLiteral("КПП организации работодателя"), lineEditFrdo29), 0, 2);
    // The region field spans all three columns of the second row.
    employerLayout->addWidget(
        field(QStringLiteral("Субъект федерации в котором расположена орг. работодатель"), lineEditFrdo30), 1, 0, 1,
        3);

    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabExtra"));
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(contract);
    layout->addWidget(employer);
    // Spare height goes below the two groups, keeping them at the top.
    layout->addStretch(1);
    return tab;
}

QWidget *FrdoForm::buildStatusTab()
{
    radioButtonStateOrig = radioButton("radioButtonStateOrig", QStringLiteral("Оригинал"));
    radioButtonStateDuplicate = radioButton("radioButtonStateDuplicate", QStringLiteral("Дубликат"));
    // These two buttons exclude each other, independently of the sex buttons on the main tab.
    QGroupBox *state = field(QStringLiteral("Статус документа"), {radioButtonStateOrig, radioButtonStateDuplicate});
    // The cast holds because field() always gives its box a QHBoxLayout; the trailing stretch
    // keeps the buttons at the left.
    static_cast<QHBoxLayout *>(state->layout())->addStretch(1);

    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabStatus"));
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(state);
    // The duplicate block follows the state box in the same column.
    layout->addWidget(buildDuplicateBlock());
    layout->addStretch(1);
    return tab;
}

QWidget *FrdoForm::buildDuplicateBlock()
{
    dateEditIsuueOrig = dateEdit("dateEditIsuueOrig");
    comboBoxFrdo18 = comboBox("comboBoxFrdo18", yesNo);
    comboBoxFrdo19 = comboBox("comboBoxFrdo19", yesNo);
    comboBoxFrdo20 = comboBox("comboBoxFrdo20", yesNo);
    lineEditDocNameOrig = lineEdit("lineEditDocNameOrig");
    lineEditDocSerialOrig = lineEdit("lineEditDocSerialOrig");
    lineEditDocNumberOrig = lineEdit("lineEditDocNumberOrig");
    lineEditRegNumberOrig = lineEdit("lineEditRegNumberOrig");
    lineEditFioOrig1 = lineEdit("lineEditFioOrig1");
    lineEditFioOrig2 = lineEdit("lineEditFioOrig2");
    lineEditFioOrig3 = lineEdit("lineEditFioOrig3");

    // Unlike the other containers, this one is kept in a member, so the whole duplicate block can
    // be reached through one widget.
    widgetDuplicate = new QWidget;
    widgetDuplicate->setObjectName(QStringLiteral("widgetDuplicate"));
    QGridLayout *layout = grid(widgetDuplicate, 4);
    // No margins, so the block's group boxes line up with the state box above instead of being
    // indented.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field(QStringLiteral("Дата выдачи (оригинала)"), dateEditIsuueOrig), 0, 0);
    layout->addWidget(field(QStringLiteral("Подтверждение утраты"), comboBoxFrdo18), 0, 1);
    layout->addWidget(field(QStringLiteral("Подтверждение обмена"), comboBoxFrdo19), 0, 2);
    layout->addWidget(field(QStringLiteral("Подтверждение  уничтожения"), comboBoxFrdo20), 0, 3);
    layout->addWidget(field(QStringLiteral("Наименование документа об образовании (оригинала)"), lineEditDocNameOrig),
                      1, 0, 1, 2);
    layout->addWidget(field(QStringLiteral("Серия/номер документа (оригинала)"),
                            {lineEditDocSerialOrig, lineEditDocNumberOrig}),
                      1, 2);
    layout->addWidget(field(QStringLiteral("Регистрационный номер (оригинала)"), lineEditRegNumberOrig), 1, 3);
    // Three line edits side by side across all four columns.
    layout->addWidget(field(QStringLiteral("ФИО получателя (оригинала)"),
                            {lineEditFioOrig1, lineEditFioOrig2, lineEditFioOrig3}),
                      2, 0, 1, 4);
    return widgetDuplicate;
}

QWidget *FrdoForm::buildButtons()
{
    pushButtonSave = new QPushButton(QStringLiteral("Сохранить"));
    pushButtonSave->setObjectName(QStringLiteral("pushButtonSave"));
    pushButtonCancel = new QPushButton(QStringLiteral("Закрыть"));
    pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    // The line break gives a two-line label, and the 50-pixel minimum height set below leaves room
    // for it.
    pushButtonAutoFill = new QPushButton(QStringLiteral("Автоматическое \nзаполнение"));
    pushButtonAutoFill->setObjectName(QStringLiteral("pushButtonAutoFill"));
    auto *buttons = new QWidget;
    auto *layout = new QHBoxLayout(buttons);
    // No margins, so the buttons line up with the edges of the tab widget.
    layout->setContentsMargins(0, 0, 0, 0);
    // Autofill sits on the left; the stretch pushes save and close to the right.
    layout->addWidget(pushButtonAutoFill);
    layout->addStretch(1);
    layout->addWidget(pushButtonSave);
    layout->addWidget(pushButtonCancel);
    // The same minimum size for all three, so they look like one row.
    for (QPushButton *button : {pushButtonSave, pushButtonCancel, pushButtonAutoFill})
        button->setMinimumSize(140, 50);
    return buttons;
}
