/*
 * Holds non-owning pointers to every editor, container and button of the dialog. setupUi() fills
 * them through the private builders, each of which creates one tab's or block's widgets and sets
 * the matching members. The pointers are valid only after setupUi() has run, and only for as long
 * as the dialog that owns the widgets lives.
 */
#ifndef FRDOFORM_H
#define FRDOFORM_H

class QComboBox;
class QDateEdit;
class QDialog;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

// The widgets of the registry data dialog on three tabs; each field is a group box titled with
// its caption. Built in code, as a designer form would be, with the slots connected by name.
class FrdoForm
{
public:
    // Must run before any member is read, since the pointers have no initializers and are
    // undefined until then.
    void setupUi(QDialog *dialog);

    QTabWidget *tabWidget;

    QLineEdit *lineEditFio;
    QRadioButton *radioButtonMale;
    QRadioButton *radioButtonFemale;
    QDateEdit *dateEditBirth;
    QLineEdit *lineEditSnils;
    QLineEdit *lineEditYearElistment;
    QLineEdit *lineEditYearFinish;
    QComboBox *comboBoxDocName;
    QComboBox *comboBoxDocType;
    QComboBox *comboBoxEducationLevel;
    QDateEdit *dateEditIsuue;
    QLineEdit *lineEditDocSerial;
    QLineEdit *lineEditDocNumber;
    QLineEdit *lineEditRegNumber;
    QLineEdit *lineEditProfessionCode;
    QLineEdit *lineEditProfessionName;
    QLineEdit *lineEditFrdo15;
    QLineEdit *lineEditFrdo16;
    QLineEdit *lineEditOksm;
    QComboBox *comboBoxStudyFormat;
    QComboBox *comboBoxStudyFormatStop;
    QComboBox *comboBoxFinanceSource;

    QLineEdit *lineEditFrdo22;
    QComboBox *comboBoxFrdo21;
    QDateEdit *dateEditFrdo23;
    QLineEdit *lineEditFrdo24;
    QLineEdit *lineEditFrdo25;
    QLineEdit *lineEditFrdo26;
    QLineEdit *lineEditFrdo27;
    QLineEdit *lineEditFrdo28;
    QLineEdit *lineEditFrdo29;
    QLineEdit *lineEditFrdo30;

    QRadioButton *radioButtonStateOrig;
    QRadioButton *radioButtonStateDuplicate;
    // The container holding all the duplicate fields declared below it.
    QWidget *widgetDuplicate;
    QDateEdit *dateEditIsuueOrig;
    QComboBox *comboBoxFrdo18;
    QComboBox *comboBoxFrdo19;
    QComboBox *comboBoxFrdo20;
    QLineEdit *lineEditDocNameOrig;
    QLineEdit *lineEditDocSerialOrig;
    QLineEdit *lineEditDocNumberOrig;
    QLineEdit *lineEditRegNumberOrig;
    QLineEdit *lineEditFioOrig1;
    QLineEdit *lineEditFioOrig2;
    QLineEdit *lineEditFioOrig3;

    QPushButton *pushButtonSave;
    QPushButton *pushButtonCancel;
    QPushButton *pushButtonAutoFill;

private:
    // Each builder sets its own members as it goes and returns a widget that its caller places in
    // a layout.
    QWidget *buildMainTab();
    QWidget *buildExtraTab();
    QWidget *buildStatusTab();
    QWidget *buildDuplicateBlock();
    QWidget *buildButtons();
};

#endif // FRDOFORM_H
