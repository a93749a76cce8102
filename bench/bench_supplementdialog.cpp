// Opening the supplement dialog on one record of a large file, as the clerk does: a click on the
// supplement button of the record's editor, until the dialog is shown and painted. It reads the
// record's eight detail tables and its totals. The lists of values already stored, read from every
// record, wait for the first use of their box: that first use is measured on its own. Each run
// opens another record; cold runs open it right after the program opened the file (SQLite's page
// cache empty).
#include "benchdatabase.h"
#include "dialogs/additionaleditdialog.h"
#include "dialogs/documenteditdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QPointer>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

// Notes the first paint of the supplement dialog a click opens.
class PaintWatch : public QObject
{
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    QPointer<AdditionalEditDialog> dialog;
    bool painted = false;
    QEventLoop loop;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto *shown = qobject_cast<AdditionalEditDialog *>(watched)) {
                dialog = shown;
                painted = true;
                loop.quit();
            }
        return false;
    }
};

// Second argument 1: cold.
void BM_SupplementDialogOpen(benchmark::State &state)
{
    const int records = int(state.range(0));
    const bool cold = state.range(1) != 0;
    if (!BenchDatabase::open(records)) {
        state.SkipWithError("no database");
        return;
    }
    int id = BenchDatabase::middleRecord(records);
    for (auto _ : state) {
        state.PauseTiming();
        id = id % records + 1;
        if (cold) {
            BenchDatabase::close();
            if (!BenchDatabase::open(records)) {
                state.SkipWithError("no database");
                return;
            }
        }
        auto *editor = new DocumentEditDialog(nullptr);
        editor->setDocId(id);
        editor->show();
        QApplication::processEvents();
        auto *button = editor->findChild<QPushButton *>(QStringLiteral("pushButtonAdditonal"));
        PaintWatch watch;
        state.ResumeTiming();
        QTest::mouseClick(button, Qt::LeftButton);
        // The whole window is painted within the event that paints the dialog's own background:
        // the loop ends once that event is done.
        QTimer::singleShot(60000, &watch.loop, &QEventLoop::quit);
        if (!watch.painted)
            watch.loop.exec();
        if (!watch.painted) {
            state.SkipWithError("the supplement dialog never showed");
            delete editor;
            return;
        }
        state.PauseTiming();
        delete watch.dialog;
        delete editor;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SupplementDialogOpen)
    ->Args({1000, 0})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond);

// The first use of each of the four boxes whose lists come from every record.
void BM_SupplementBoxesFirstUse(benchmark::State &state)
{
    const int records = int(state.range(0));
    if (!BenchDatabase::open(records)) {
        state.SkipWithError("no database");
        return;
    }
    const int id = BenchDatabase::middleRecord(records);
    for (auto _ : state) {
        state.PauseTiming();
        auto *dialog = new AdditionalEditDialog(nullptr);
        dialog->loadSql(id);
        state.ResumeTiming();
        for (const char *name : {"comboBoxPreviousEducation", "comboBoxTotalCount", "comboBoxExam_2", "comboBoxExam_3"}) {
            auto *box = dialog->findChild<QComboBox *>(QLatin1String(name));
            QFocusEvent focus(QEvent::FocusIn);
            QCoreApplication::sendEvent(box, &focus);
        }
        state.PauseTiming();
        delete dialog;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SupplementBoxesFirstUse)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A subject's name written at once, as the clerk leaves its cell: each write first notes what the
// dialog's transaction holds, so that a full disk in the middle of typing loses none of it.
void BM_SupplementCellWrite(benchmark::State &state)
{
    const int records = int(state.range(0));
    if (!BenchDatabase::openCopy(records)) {
        state.SkipWithError("no database");
        return;
    }
    auto *dialog = new AdditionalEditDialog(nullptr);
    dialog->loadSql(BenchDatabase::middleRecord(records));
    auto *view = dialog->findChild<QTableView *>(QStringLiteral("tableViewDisciplines"));
    auto *model = qobject_cast<QSqlTableModel *>(view->model());
    int n = 0;
    for (auto _ : state) {
        const int row = n % model->rowCount();
        if (!model->setData(model->index(row, 2), QStringLiteral("Дисциплина %1").arg(++n))) {
            state.SkipWithError("write refused");
            break;
        }
    }
    delete dialog;
}
BENCHMARK(BM_SupplementCellWrite)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}
