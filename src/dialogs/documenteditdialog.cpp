/*
 * Edits the issue data of one SpoDocuments row, or of a template record once template mode is on.
 * setDocId and fillFromTemplate clear the form and fill it through loadSql and readRecord, which
 * also hand each shown column value to loaded; updateSql passes every text and date through
 * loaded.toWrite before binding it. insertSql first creates an empty row to get recordId, then
 * fills it through updateSql, copies the template's supplement and details when a template was
 * chosen, and reloads the stored row. recordId decides which buttons work: the supplement and
 * registry buttons need a stored record, and printing also needs template mode off.
 */
#include "dialogs/documenteditdialog.h"
#include "ui_documenteditdialog.h"

#include "core/dateparsing.h"
#include "core/emptydate.h"
#include "core/widgethelpers.h"
#include "database/database.h"
#include "modules/DocumentsTableAbstract/documentstableabstract.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QIntValidator>
#include <QMessageBox>
#include <QSqlQuery>
#include <QVariant>

#include <memory>

namespace {

// The caller owns the returned query and must call next() to learn whether a row with this spoId
// exists; id goes into the text as an integer.
std::unique_ptr<QSqlQuery> selectDocument(int id)
{
    return std::unique_ptr<QSqlQuery>(
        Database::query(QStringLiteral("SELECT * FROM SpoDocuments WHERE spoId=%1;").arg(id)));
}

}

DocumentEditDialog::DocumentEditDialog(QWidget *parent)
    : AbstractEditDialog(parent)
    , form(new Ui::DocumentEditDialog)
{
    form->setupUi(this);
    setWindowTitle(QStringLiteral("Выдача документа"));
    connect(form->pushButtonSave, &QPushButton::clicked, this, &DocumentEditDialog::save);
    connect(form->pushButtonPrint, &QPushButton::clicked, this, &DocumentEditDialog::print);
    connect(form->pushButtonCancel, &QPushButton::clicked, this, &DocumentEditDialog::close);
    // Enter saves.
    for (QPushButton *button :
         {form->pushButtonFrdo, form->pushButtonCancel, form->pushButtonAdditonal, form->pushButtonPrint}) {
        button->setDefault(false);
        button->setAutoDefault(false);
    }
    // These start disabled because no record is stored yet; updateButtons enables them once
    // recordId is 1 or more.
    form->pushButtonAdditonal->setEnabled(false);
    form->pushButtonFrdo->setEnabled(false);
    form->pushButtonPrint->setEnabled(false);
    for (QDateEdit *edit : {form->dateEditBirth, form->dateEditIssue, form->dateEditDecision, form->dateEditDeduction})
        allowEmptyDate(edit);
    // A new document's issue and decision dates start at today; the birth and deduction dates stay
    // as allowEmptyDate left them.
    form->dateEditIssue->setDate(QDate::currentDate());
    form->dateEditDecision->setDate(QDate::currentDate());
    installValidators();
    // Every change to the surname field reaches splitFullName, which acts only when the field's
    // text matches the clipboard.
    connect(form->lineEditFio_1, &QLineEdit::textChanged, this, &DocumentEditDialog::splitFullName);
    fillCombo(QStringLiteral("SpoDocuments"), QStringLiteral("qual"), form->comboBoxQual, 0);
    restoreWindowGeometry(this);
    form->lineEditFio_1->setFocus();
}

DocumentEditDialog::~DocumentEditDialog()
{
    // The geometry is saved while the form it lays out still exists.
    saveWindowGeometry(this);
    delete form;
}

// Digits only: six for a series, seven for a number (leading zeros count).
void DocumentEditDialog::installValidators()
{
    const QList<QPair<QLineEdit *, int>> fields{{form->lineEditSerial, 6}, {form->lineEditNumber, 7},
                                                {form->lineEditAdditionSerial, 6},
                                                {form->lineEditAdditionNumber, 7}};
    for (const auto &field : fields) {
        const int digits = field.second;
        // A count of 6 allows 0..999999 and any other count 0..9999999; the max length caps typing
        // at that many characters, so a typed "0012345" is kept as seven characters.
        field.first->setValidator(new QIntValidator(0, digits == 6 ? 999999 : 9999999, this));
        field.first->setMaxLength(digits);
    }
}

// The supplement and the registry data belong to a stored record.
void DocumentEditDialog::updateButtons()
{
    form->pushButtonAdditonal->setEnabled(recordId >= 1);
    form->pushButtonFrdo->setEnabled(recordId >= 1);
    // A template record is never printed, even when it is stored.
    form->pushButtonPrint->setEnabled(recordId >= 1 && !templateMode);
}

void DocumentEditDialog::setDocId(int id)
{
    // recordId is set before updateButtons so the buttons follow the new id; an id of 0 or below
    // leaves a blank form for a new document. templateDocId is not reset here.
    recordId = id;
    loaded.clear();
    updateButtons();
    clearForms();
    if (id >= 1)
        loadSql(id);
}

void DocumentEditDialog::fillFromTemplate(int templateDocId)
{
    this->templateDocId = templateDocId;
    loaded.clear();
    clearForms();
    // recordId is not changed here, so a new document still has no stored record to attach a
    // supplement to.
    form->pushButtonAdditonal->setEnabled(false);
    // A templateDocId of 0 or below, or a template row that no longer exists, leaves the cleared
    // form.
    if (templateDocId <= 0 || !selectDocument(templateDocId)->next())
        return;
    loadSql(templateDocId);
    // Only the template's document data is kept: the name fields, which in template mode hold the
    // template's title, are emptied for the new person.
    form->lineEditFio_1->clear();
    form->lineEditFio_2->clear();
    form->lineEditFio_3->clear();
}

void DocumentEditDialog::setTemplateMode(bool on)
{
    templateMode = on;
    form->groupBoxFio_2->setVisible(!on);
    form->groupBoxFio_3->setVisible(!on);
    form->groupBoxFio_1->setTitle(on ? QStringLiteral("Название шаблона") : QStringLiteral("Фамилия"));
    setWindowTitle(on ? QStringLiteral("Реактирование шаблона") : QStringLiteral("Выдача документа"));
    // Only turning template mode on hides print and disables the number fields; turning it off
    // again does not restore them.
    if (!on)
        return;
    form->pushButtonPrint->hide();
    form->lineEditAdditionNumber->setEnabled(false);
    form->lineEditNumber->setEnabled(false);
    form->groupBoxRegNumber->setEnabled(false);
}

bool DocumentEditDialog::loadSql(int id)
{
    const std::unique_ptr<QSqlQuery> query = selectDocument(id);
    // A missing row leaves the form as it was and returns false; setDocId and insertSql have
    // cleared it beforehand.
    if (!query->next())
        return false;
    readRecord(*query);
    return true;
}

void DocumentEditDialog::readRecord(const QSqlQuery &record)
{
    // Cleared again so loaded holds only this row's values, even when readRecord is called without
    // setDocId.
    loaded.clear();
    const auto value = [&record](const char *column) { return record.value(QLatin1String(column)); };
    const auto showText = [this, &value](QLineEdit *edit, const char *column) {
        edit->setText(value(column).toString());
        // The raw column value is remembered beside the widget, so updateSql can give
        // loaded.toWrite both the stored value and the current text.
        loaded.remember(edit, value(column));
    };
    const auto showDate = [this, &value](QDateEdit *edit, const char *column) {
        setDateOrEmpty(edit, variantToDate(value(column)));
        loaded.remember(edit, value(column));
    };
    // Any positive integer counts as set; null, 0 or a negative value leave the box unchecked.
    const auto flag = [&value](const char *column) { return value(column).toInt() > 0; };
    showText(form->lineEditFio_1, "fio1");
    showText(form->lineEditFio_2, "fio2");
    showText(form->lineEditFio_3, "fio3");
    showText(form->comboBoxQual->lineEdit(), "qual");
    showDate(form->dateEditBirth, "birthDate");
    // programType is stored as the combo's index, and updateSql writes the index back, so the
    // combo's item order must match the stored numbers.
    form->comboBoxType->setCurrentIndex(value("programType").toInt());
    showText(form->lineEditProfessionCode, "professionCode");
    showText(form->lineEditProfessionName, "professionName");
    form->checkBoxDuplicate->setChecked(flag("isDuplicate"));
    form->checkBoxIsEcsellent->setChecked(flag("isExcellent"));
    showText(form->lineEditRegNumber, "regNumber");
    showDate(form->dateEditIssue, "issueDate");
    showDate(form->dateEditDecision, "decisionDate");
    showText(form->lineEditProtocolNumber, "protocolNumber");
    showText(form->lineEditDeductionNumber, "deductionNumber");
    showDate(form->dateEditDeduction, "deductionDate");
    // editDate is only shown and not remembered; every save replaces it with the current time.
    form->lineEditDate->setText(storedDateTimeText(value("editDate")));
    showText(form->lineEditSerial, "serial");
    showText(form->lineEditNumber, "number");
    showText(form->lineEditAdditionSerial, "additionSerial");
    showText(form->lineEditAdditionNumber, "additionNumber");
}

bool DocumentEditDialog::updateSql()
{
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(QStringLiteral(
        "UPDATE SpoDocuments SET fio1=:fio1, fio2=:fio2, fio3=:fio3, decisionDate=:decisionDate, number=:number, "
        "regNumber=:regNumber, professionCode=:professionCode, professionName=:professionName, qual=:qual, "
        "programType=:programType, issueDate=:issueDate, birthDate=:birthDate, editDate=:editDate, "
        "isDuplicate=:isDuplicate, isExcellent=:isExcellent, isTemplate=:isTemplate, deductionDate=:deductionDate, "
        "deductionNumber=:deductionNumber, additionNumber=:additionNumber, serial=:serial, "
        "additionSerial=:additionSerial, protocolNumber=:protocolNumber WHERE spoId=:spoId"));
    const auto text = [this](QLineEdit *edit, const QString &shown) { return loaded.toWrite(edit, shown); };
    const auto date = [this](QDateEdit *edit) { return loaded.toWrite(edit, dateOrEmpty(edit)); };
    // Only the three name parts are trimmed before binding; the other texts are bound as typed.
    query.bindValue(QStringLiteral(":fio1"), text(form->lineEditFio_1, form->lineEditFio_1->text().trimmed()));
    query.bindValue(QStringLiteral(":fio2"), text(form->lineEditFio_2, form->lineEditFio_2->text().trimmed()));
    query.bindValue(QStringLiteral(":fio3"), text(form->lineEditFio_3, form->lineEditFio_3->text().trimmed()));
    query.bindValue(QStringLiteral(":decisionDate"), date(form->dateEditDecision));
    query.bindValue(QStringLiteral(":number"), text(form->lineEditNumber, form->lineEditNumber->text()));
    query.bindValue(QStringLiteral(":regNumber"), text(form->lineEditRegNumber, form->lineEditRegNumber->text()));
    query.bindValue(QStringLiteral(":professionCode"),
                    text(form->lineEditProfessionCode, form->lineEditProfessionCode->text()));
    query.bindValue(QStringLiteral(":professionName"),
                    text(form->lineEditProfessionName, form->lineEditProfessionName->text()));
    QLineEdit *qual = form->comboBoxQual->lineEdit();
    query.bindValue(QStringLiteral(":qual"), text(qual, qual->text()));
    query.bindValue(QStringLiteral(":programType"), form->comboBoxType->currentIndex());
    query.bindValue(QStringLiteral(":issueDate"), date(form->dateEditIssue));
    query.bindValue(QStringLiteral(":birthDate"), date(form->dateEditBirth));
    query.bindValue(QStringLiteral(":editDate"), QDateTime::currentDateTime());
    query.bindValue(QStringLiteral(":isDuplicate"), form->checkBoxDuplicate->isChecked() ? 1 : 0);
    query.bindValue(QStringLiteral(":isExcellent"), form->checkBoxIsEcsellent->isChecked() ? 1 : 0);
    // Saving in template mode marks the row as a template; saving outside it marks the row as a
    // document.
    query.bindValue(QStringLiteral(":isTemplate"), templateMode ? 1 : 0);
    query.bindValue(QStringLiteral(":deductionDate"), date(form->dateEditDeduction));
    query.bindValue(QStringLiteral(":deductionNumber"),
                    text(form->lineEditDeductionNumber, form->lineEditDeductionNumber->text()));
    query.bindValue(QStringLiteral(":additionNumber"),
                    text(form->lineEditAdditionNumber, form->lineEditAdditionNumber->text()));
    query.bindValue(QStringLiteral(":serial"), text(form->lineEditSerial, form->lineEditSerial->text()));
    query.bindValue(QStringLiteral(":additionSerial"),
                    text(form->lineEditAdditionSerial, form->lineEditAdditionSerial->text()));
    query.bindValue(QStringLiteral(":protocolNumber"),
                    text(form->lineEditProtocolNumber, form->lineEditProtocolNumber->text()));
    query.bindValue(QStringLiteral(":spoId"), recordId);
    if (!execSql(query))
        return false;
    // A successful UPDATE that touches no row means no row with this spoId exists any more, which
    // is reported instead of claiming success.
    if (query.numRowsAffected() == 1)
        return true;
    setFailure(QStringLiteral("Документ %1 не найден в базе данных.").arg(recordId));
    return false;
}

bool DocumentEditDialog::insertSql()
{
    // insertEmptyRecord must run first: it sets recordId, which updateSql binds as the row to
    // fill.
    if (!insertEmptyRecord() || !updateSql())
        return false;
    // Template data is copied only after the new row holds the form's fields, and only when the
    // form was filled from a template.
    if (templateDocId > 0 && (!copyTemplateSupplement() || !copyTemplateDetails()))
        return false;
    updateButtons();
    clearForms();
    // Reloading from the stored row refills loaded with what the database now holds.
    loadSql(recordId);
    return true;
}

// A trigger or constraint may swallow the row while the statement succeeds; then lastInsertId
// would still name an older record, which must never be overwritten.
bool DocumentEditDialog::insertEmptyRecord()
{
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(QStringLiteral("INSERT INTO SpoDocuments (number) VALUES ('');"));
    if (!execSql(query))
        return false;
    const QVariant newId = query.lastInsertId();
    if (query.numRowsAffected() != 1 || !newId.isValid() || newId.toInt() < 1) {
        setFailure(QStringLiteral("Новая запись не создана."));
        return false;
    }
    // recordId changes only once the new row is confirmed.
    recordId = newId.toInt();
    return true;
}

// The supplement's own fields of the template record; a template gone meanwhile gives none.
bool DocumentEditDialog::copyTemplateSupplement()
{
    // The template is read again at save time, so the values it holds then are copied, not those
    // seen when the form was filled.
    const std::unique_ptr<QSqlQuery> source = selectDocument(templateDocId);
    if (!source->next())
        return true;
    const QStringList columns{"previousEducation", "totalCount", "attestationTotalCount", "practiceTotalCount",
                              "comment", "customTotals", "customTotalCount", "customAuditCount",
                              "exam1", "exam2", "exam3", "exam4"};
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(QStringLiteral(
        "UPDATE SpoDocuments SET previousEducation=:previousEducation, totalCount=:totalCount, "
        "attestationTotalCount=:attestationTotalCount, practiceTotalCount=:practiceTotalCount, comment=:comment, "
        "customTotals=:customTotals, customTotalCount=:customTotalCount, customAuditCount=:customAuditCount, "
        "exam1=:exam1, exam2=:exam2, exam3=:exam3, exam4=:exam4 WHERE spoId=:spoId"));
    // Each column binds the placeholder ':' plus its name ("exam1" binds ":exam1"), so the list
    // and the SQL must name the same columns.
    for (const QString &column : columns)
        query.bindValue(QLatin1Char(':') + column, source->value(column));
    query.bindValue(QStringLiteral(":spoId"), recordId);
    return execSql(query);
}

bool DocumentEditDialog::copyTemplateDetails()
{
    DocumentsTableAbstract *list = DocumentsTableAbstract::instance();
    // A missing documents list fails the same way as a failed copy.
    if (list && list->copyDetails(templateDocId, recordId))
        return true;
    setFailure(QStringLiteral("Не удалось скопировать данные приложения из шаблона."));
    return false;
}

bool DocumentEditDialog::validate()
{
    // A document marked as a duplicate skips every uniqueness check.
    if (form->checkBoxDuplicate->isChecked())
        return true;
    const QStringList problems = uniquenessProblems();
    if (problems.isEmpty())
        return true;
    // Each problem already ends in a line break, so joining them with an empty separator puts one
    // problem on each line.
    QMessageBox::warning(this, QStringLiteral("Внимание!"),
                         QStringLiteral("Невозможно сохранить документ:\n") + problems.join(QString()));
    return false;
}

void DocumentEditDialog::splitFullName(const QString &text)
{
    const QString fullName = text.simplified();
    // Acts only on a pasted name: the simplified text must equal the simplified clipboard text and
    // the name and patronymic fields must both be empty, so ordinary typing changes nothing.
    if (fullName != QGuiApplication::clipboard()->text().simplified() || !form->lineEditFio_2->text().isEmpty()
        || !form->lineEditFio_3->text().isEmpty())
        return;
    // With words "A B C" the count is 3: C goes to the patronymic, B to the name and A stays as
    // the surname; with four words "A B C D" the surname gets "A B"; with two words only the name
    // is filled.
    QStringList words = fullName.split(QLatin1Char(' '));
    const int count = words.size();
    if (count > 2)
        form->lineEditFio_3->setText(words.takeLast());
    if (count >= 2)
        form->lineEditFio_2->setText(words.takeLast());
    // For two or more words the name field is filled before this setText, so the textChanged it
    // raises returns at once.
    form->lineEditFio_1->setText(words.join(QLatin1Char(' ')));
}
