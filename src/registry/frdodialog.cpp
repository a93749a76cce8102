/*
 * Edits the SpoFrdo row of one document. loadSql shows the name from SpoDocuments and the row
 * itself, then remembers what each field showed. updateSql makes sure the row exists and runs one
 * UPDATE, in which each field the user left alone gets its stored value back rather than its shown
 * one. The field tables built by describeFields drive showing, remembering and binding alike.
 * Auto-fill writes the typed values inside a savepoint, runs the fill and reloads.
 */
#include "registry/frdodialog.h"

#include "core/emptydate.h"
#include "core/sqlsavepoint.h"
#include "core/widgethelpers.h"
#include "database/database.h"
#include "dialogs/edittransaction.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "registry/choicefield.h"
#include "registry/frdoform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QIntValidator>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>

namespace {

// Parameter names must match the parameter of each TextField and DateField, and ":" plus the
// column for each choice field. snils, SexIsMale, StateDuplicate and spoId are bound separately in
// bindFields.
const char *const updateText =
    "UPDATE SpoFrdo SET BirthDateFrdo=:BirthDate, DocNumber=:DocNumber, DocSerial=:DocSerial, "
    "YearElistment=:YearElistment, YearFinish=:YearFinish, snils=:snils, IssueDateFrdo=:IssueDateFrdo, "
    "RegNumberFrdo=:RegNumberFrdo, ProfessionCodeFrdo=:ProfessionCode, ProfessionNameFrdo=:ProfessionName, "
    "DocNameOrig=:DocNameOrig, DocNumberOrig=:DocNumberOrig, DocSerialOrig=:DocSerialOrig, "
    "RegNumberOrig=:RegNumberOrig, Frdo15=:Frdo15, Frdo16=:Frdo16, Frdo18=:Frdo18, Frdo19=:Frdo19, "
    "Frdo20=:Frdo20, DocName=:DocName, DocType=:DocType, EducationLevel=:EducationLevel, "
    "issueDateOrig=:issueDateOrig, StateDuplicate=:StateDuplicate, SexIsMale=:SexIsMale, fio1orig =:fio1orig, "
    "fio2orig =:fio2orig, fio3orig =:fio3orig, Oksm=:Oksm, StudyFormat=:StudyFormat, "
    "StudyFormatStop=:StudyFormatStop, FinanceSource=:FinanceSource , Frdo21=:Frdo21, Frdo22=:Frdo22, "
    "Frdo23=:Frdo23, Frdo24=:Frdo24, Frdo25=:Frdo25, Frdo26=:Frdo26, Frdo27=:Frdo27, Frdo28=:Frdo28, "
    "Frdo29=:Frdo29, Frdo30=:Frdo30 WHERE spoId=:spoId;";

// A SNILS of digits and separators loses nothing when it is shown grouped and stored as digits.
bool snilsIsPlain(const QString &text)
{
    // "123-456-789 01" passes, but a single letter makes the text not plain.
    for (const QChar c : text)
        if (!c.isDigit() && !c.isSpace() && !c.isPunct())
            return false;
    return true;
}

// Either button, or neither: auto-exclusive buttons refuse to be unchecked one by one.
void checkPair(QRadioButton *first, bool firstChecked, QRadioButton *second, bool secondChecked)
{
    // With auto-exclusivity off, both buttons can be left unchecked, and it is switched back on
    // afterwards.
    first->setAutoExclusive(false);
    second->setAutoExclusive(false);
    first->setChecked(firstChecked);
    second->setChecked(secondChecked);
    first->setAutoExclusive(true);
    second->setAutoExclusive(true);
}

}

FrdoDialog::FrdoDialog(QWidget *parent)
    : AbstractEditDialog(parent)
    , form(new FrdoForm)
{
    form->setupUi(this);
    setWindowTitle(QStringLiteral("ФРДО"));
    // It becomes visible in showRecord or through the toggled slot once the duplicate state is
    // checked.
    form->widgetDuplicate->hide();
    connect(form->pushButtonSave, &QPushButton::clicked, this, &FrdoDialog::save);
    connect(form->pushButtonCancel, &QPushButton::clicked, this, &FrdoDialog::close);
    // Neither of these buttons becomes the one that Enter presses.
    for (QPushButton *button : {form->pushButtonCancel, form->pushButtonAutoFill}) {
        button->setDefault(false);
        button->setAutoDefault(false);
    }
    // Digits and a sign only, whatever the user's locale groups numbers with.
    auto *oksm = new QIntValidator(form->lineEditOksm);
    // The C locale with group separators rejected accepts "643" but not "6,43".
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    oksm->setLocale(plain);
    form->lineEditOksm->setValidator(oksm);
    // This must run before the date loop below and before rememberShownValues, both of which walk
    // these tables.
    describeFields();
    for (const DateField &date : qAsConst(dateFields))
        allowEmptyDate(date.edit);
    restoreWindowGeometry(this);
    form->tabWidget->setCurrentIndex(0);
    connect(form->lineEditSnils, &QLineEdit::editingFinished, this, &FrdoDialog::cleanUpSnils);
    // Fills shownAtLoad even when no record has been loaded.
    rememberShownValues();
}

FrdoDialog::~FrdoDialog()
{
    saveWindowGeometry(this);
    // The dialog hides as it is destroyed, and the field then loses its focus: the clean-up must
    // not run on a dialog half gone.
    disconnect(form->lineEditSnils, nullptr, this, nullptr);
    delete form;
}

void FrdoDialog::describeFields()
{
    textFields = {
        {form->lineEditYearElistment, "YearElistment", ":YearElistment", false},
        {form->lineEditYearFinish, "YearFinish", ":YearFinish", false},
        {form->lineEditDocSerial, "DocSerial", ":DocSerial", false},
        {form->lineEditDocNumber, "DocNumber", ":DocNumber", false},
        {form->lineEditRegNumber, "RegNumberFrdo", ":RegNumberFrdo", false},
        {form->lineEditProfessionCode, "ProfessionCodeFrdo", ":ProfessionCode", false},
        {form->lineEditProfessionName, "ProfessionNameFrdo", ":ProfessionName", false},
        {form->lineEditFrdo15, "Frdo15", ":Frdo15", false},
        {form->lineEditFrdo16, "Frdo16", ":Frdo16", false},
        {form->lineEditOksm, "Oksm", ":Oksm", false},
        {form->lineEditFrdo22, "Frdo22", ":Frdo22", false},
        {form->lineEditFrdo24, "Frdo24", ":Frdo24", false},
        {form->lineEditFrdo25, "Frdo25", ":Frdo25", false},
        {form->lineEditFrdo26, "Frdo26", ":Frdo26", false},
        {form->lineEditFrdo27, "Frdo27", ":Frdo27", false},
        {form->lineEditFrdo28, "Frdo28", ":Frdo28", false},
        {form->lineEditFrdo29, "Frdo29", ":Frdo29", false},
        {form->lineEditFrdo30, "Frdo30", ":Frdo30", false},
        {form->lineEditDocNameOrig, "DocNameOrig", ":DocNameOrig", false},
        {form->lineEditDocSerialOrig, "DocSerialOrig", ":DocSerialOrig", false},
        {form->lineEditDocNumberOrig, "DocNumberOrig", ":DocNumberOrig", false},
        {form->lineEditRegNumberOrig, "RegNumberOrig", ":RegNumberOrig", false},
        {form->lineEditFioOrig1, "fio1orig", ":fio1orig", true},
        {form->lineEditFioOrig2, "fio2orig", ":fio2orig", true},
        {form->lineEditFioOrig3, "fio3orig", ":fio3orig", true},
    };
    dateFields = {
        {form->dateEditBirth, "BirthDateFrdo", ":BirthDate"},
        {form->dateEditIsuue, "IssueDateFrdo", ":IssueDateFrdo"},
        {form->dateEditFrdo23, "Frdo23", ":Frdo23"},
        {form->dateEditIsuueOrig, "issueDateOrig", ":issueDateOrig"},
    };
    choiceFields = {
        {form->comboBoxDocName, "DocName"},
        {form->comboBoxDocType, "DocType"},
        {form->comboBoxEducationLevel, "EducationLevel"},
        {form->comboBoxStudyFormat, "StudyFormat"},
        {form->comboBoxStudyFormatStop, "StudyFormatStop"},
        {form->comboBoxFinanceSource, "FinanceSource"},
        {form->comboBoxFrdo21, "Frdo21"},
        {form->comboBoxFrdo18, "Frdo18"},
        {form->comboBoxFrdo19, "Frdo19"},
        {form->comboBoxFrdo20, "Frdo20"},
    };
}

bool FrdoDialog::loadSql(int id)
{
    // Set even for an invalid id, which auto-fill then refuses because of its recordId < 1 check.
    recordId = id;
    if (id < 1)
        return false;
    QSqlQuery names(QSqlDatabase::database());
    names.prepare(QStringLiteral("SELECT fio1, fio2, fio3 FROM SpoDocuments WHERE spoId=:spoId;"));
    names.bindValue(QStringLiteral(":spoId"), id);
    // With no document row, the form and stored are left untouched.
    if (!Database::exec(names) || !names.next())
        return false;
    form->lineEditFio->setText(QStringLiteral("%1 %2 %3")
                                   .arg(names.value(0).toString(), names.value(1).toString(),
                                        names.value(2).toString()));
    QSqlQuery row(QSqlDatabase::database());
    row.prepare(QStringLiteral("SELECT * FROM SpoFrdo WHERE spoId=:spoId;"));
    row.bindValue(QStringLiteral(":spoId"), id);
    // A failed read leaves the form and what it remembers of the row as they were.
    if (!Database::exec(row))
        return false;
    const bool found = row.next();
    // Without a row the record is empty, each value is invalid, and every field shows empty.
    stored = found ? row.record() : QSqlRecord();
    showRecord();
    // The snapshot is taken after the record is shown, so later comparisons are against the
    // displayed values, not the stored ones.
    rememberShownValues();
    return found;
}

// Without a row every field shows its empty state.
void FrdoDialog::showRecord()
{
    const auto value = [this](const char *column) { return stored.value(QLatin1String(column)); };
    // An invalid value reads as 0 and checks neither button, 1 or more checks male, and a negative
    // value checks female.
    const int sex = value("SexIsMale").toInt();
    checkPair(form->radioButtonMale, sex >= 1, form->radioButtonFemale, sex < 0);
    const int duplicate = value("StateDuplicate").toInt();
    // Without a row, 0 checks the original button, and any value of 1 or more checks the duplicate
    // button.
    checkPair(form->radioButtonStateOrig, duplicate == 0, form->radioButtonStateDuplicate, duplicate >= 1);
    form->widgetDuplicate->setVisible(form->radioButtonStateDuplicate->isChecked());
    const QString snils = value("snils").toString();
    // A plain SNILS is shown grouped by formatSnils, and any other text is shown as stored.
    form->lineEditSnils->setText(snilsIsPlain(snils) ? formatSnils(snils) : snils);
    for (const TextField &field : qAsConst(textFields))
        field.edit->setText(value(field.column).toString());
    for (const DateField &field : qAsConst(dateFields))
        setDateOrEmpty(field.edit, variantToDate(value(field.column)));
    for (const ChoiceField &field : qAsConst(choiceFields))
        showChoice(field.combo, value(field.column));
}

void FrdoDialog::rememberShownValues()
{
    shownAtLoad.clear();
    // SNILS is remembered by its shown text, which snilsValue compares against.
    shownAtLoad.insert(form->lineEditSnils, form->lineEditSnils->text());
    for (const TextField &field : qAsConst(textFields))
        shownAtLoad.insert(field.edit, field.edit->text());
    for (const DateField &field : qAsConst(dateFields))
        shownAtLoad.insert(field.edit, dateOrEmpty(field.edit));
    for (const ChoiceField &field : qAsConst(choiceFields))
        shownAtLoad.insert(field.combo, field.combo->currentIndex());
}

QVariant FrdoDialog::storedUnlessChanged(const QWidget *widget, const char *column, const QVariant &shown,
                                         const QVariant &changed) const
{
    // If a line edit showed "12" at load and still shows "12", the stored value is bound, whatever
    // its type or length. If it was edited to "13", "13" is bound.
    if (shownAtLoad.value(widget) == shown)
        return stored.value(QLatin1String(column));
    return changed;
}

QVariant FrdoDialog::snilsValue() const
{
    const QString text = form->lineEditSnils->text();
    // Edited text is stored through digitsOnlyVariant. An unchanged null or non-plain stored value
    // is kept as it is, and only a plain one is normalised.
    if (shownAtLoad.value(form->lineEditSnils).toString() != text)
        return digitsOnlyVariant(text);
    const QVariant snils = stored.value(QStringLiteral("snils"));
    if (snils.isNull() || !snilsIsPlain(snils.toString()))
        return snils;
    return digitsOnlyVariant(snils.toString());
}

// Only what the user typed is regrouped; a stored text with more than digits stays readable.
void FrdoDialog::cleanUpSnils()
{
    // QLineEdit::setText clears the modified flag, so text set by showRecord is not regrouped
    // here.
    if (form->lineEditSnils->isModified())
        form->lineEditSnils->setText(formatSnils(form->lineEditSnils->text()));
}

bool FrdoDialog::updateSql()
{
    // The UPDATE needs an existing row to change.
    if (!insertMissingRow())
        return false;
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(QLatin1String(updateText));
    bindFields(query);
    if (!execSql(query))
        return false;
    // 0 affected rows means the row vanished between the insert and the update.
    if (query.numRowsAffected() == 1)
        return true;
    setFailure(QStringLiteral("Данные ФРДО документа %1 не найдены в базе данных.").arg(recordId));
    return false;
}

bool FrdoDialog::insertMissingRow()
{
    QSqlQuery query(QSqlDatabase::database());
    // With OR IGNORE, a conflicting insert is not an error.
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO SpoFrdo (spoId) VALUES(:spoId);"));
    query.bindValue(QStringLiteral(":spoId"), recordId);
    return execSql(query);
}

void FrdoDialog::bindFields(QSqlQuery &query) const
{
    for (const TextField &field : textFields) {
        const QString text = field.edit->text();
        // Only changed text is trimmed, and only for the three fio fields; unchanged text returns
        // what was stored.
        query.bindValue(QLatin1String(field.parameter),
                        storedUnlessChanged(field.edit, field.column, text, field.trimmed ? text.trimmed() : text));
    }
    for (const DateField &field : dateFields) {
        const QDate date = dateOrEmpty(field.edit);
        query.bindValue(QLatin1String(field.parameter), storedUnlessChanged(field.edit, field.column, date, date));
    }
    for (const ChoiceField &field : choiceFields)
        query.bindValue(QLatin1Char(':') + QLatin1String(field.column),
                        storedUnlessChanged(field.combo, field.column, field.combo->currentIndex(),
                                            choiceValue(field.combo)));
    query.bindValue(QStringLiteral(":snils"), snilsValue());
    // The radio buttons are always written from the form: neither checked gives 0, and a stored 2
    // shown as male is written back as 1.
    query.bindValue(QStringLiteral(":SexIsMale"), form->radioButtonFemale->isChecked()  ? -1
                                                  : form->radioButtonMale->isChecked() ? 1
                                                                                       : 0);
    // Likewise, any stored value of 1 or more shown as a duplicate is saved as 1.
    query.bindValue(QStringLiteral(":StateDuplicate"), form->radioButtonStateDuplicate->isChecked() ? 1 : 0);
    query.bindValue(QStringLiteral(":spoId"), recordId);
}

// What the user typed goes into the open transaction first: the fill overwrites only its own
// columns, and the reload shows the user's other entries again.
void FrdoDialog::on_pushButtonAutoFill_clicked()
{
    if (recordId < 1)
        return;
    EditTransaction::ensureOpen();
    // A rollback returns only to this savepoint, leaving the rest of the edit transaction as it
    // was.
    SqlSavepoint savepoint(QStringLiteral("frdoAutoFill"));
    // The user's update runs first so that the fill overwrites only its own columns. Any failure
    // rolls back both and keeps the form as typed.
    if (!savepoint.isOpen() || !updateSql() || !DocumentsTable::autoFillFrdo(recordId) || !savepoint.commit()) {
        savepoint.rollback();
        EditTransaction::ensureOpen();
        QMessageBox::critical(this, QStringLiteral("Ошибка"),
                              QStringLiteral("Не удалось выполнить автоматическое заполнение ФРДО.\n"
                                             "Введённые данные остались в форме."));
        return;
    }
    // Reloading shows the filled values and resets shownAtLoad, so the next save compares against
    // them.
    loadSql(recordId);
    setEdited();
}

void FrdoDialog::on_radioButtonStateDuplicate_toggled(bool checked)
{
    // Keeps the duplicate widget's visibility in step with the radio button.
    form->widgetDuplicate->setVisible(checked);
}
