/*
 * Polls with QTest::qWaitFor, up to 30 seconds, for an edit dialog's delayed set-up: first a
 * validator on every line edit, then an index widget in the grade column of every row of each
 * TableStruct child. closeDiscarding answers the close prompt with Discard through a
 * ModalAnswerer. It then flushes deferred deletes to learn whether the dialog is gone.
 */
#include "editdialogsetup.h"

#include "modalanswerer.h"
#include "modules/TableStruct/tablestruct.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSqlTableModel>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <functional>

namespace {

bool waitFor(const std::function<bool()> &done, const char *what)
{
    if (QTest::qWaitFor(done, 30000))
        return true;
    qWarning("%s", what);
    return false;
}

bool gradeEditorsOpen(const TableStruct *table)
{
    // A table with no grade column, view or model has nothing to open, so it counts as ready.
    if (table->rateColumn < 1 || !table->view || !table->model)
        return true;
    for (int row = 0; row < table->model->rowCount(); ++row) {
        if (!table->view->indexWidget(table->model->index(row, table->rateColumn)))
            return false;
    }
    return true;
}

}

bool waitForEditDialogSetUp(QWidget *dialog)
{
    const auto wired = [dialog]() {
        for (const QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            if (!edit->validator())
                return false;
        }
        return true;
    };
    return waitFor(wired, "the edit dialog's set-up did not run");
}

bool waitForGradeEditors(QWidget *dialog)
{
    const auto opened = [dialog]() {
        for (const TableStruct *table : dialog->findChildren<TableStruct *>()) {
            if (!gradeEditorsOpen(table))
                return false;
        }
        return true;
    };
    return waitFor(opened, "the detail tables' grade editors did not open");
}

bool closeDiscarding(QWidget *dialog)
{
    const QPointer<QWidget> closing = dialog;
    ModalAnswerer answerer;
    // Empty title and text parts match any box, so whatever the dialog asks gets Discard.
    answerer.expectBox(QString(), QString(), QDialogButtonBox::Discard);
    dialog->close();
    if (!answerer.allAnswered()) {
        qWarning("the dialog closed without asking about its changes");
        return false;
    }
    // Runs a deleteLater the close may have posted, so the QPointer shows whether the dialog was
    // destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (closing.isNull())
        return true;
    qWarning("the dialog stayed after its changes were discarded");
    return false;
}
