// Closing the program after a clerk's day at scale: the real main window over the file, a filter
// that hides many rows, "Выделить всё", a sort by name and an editor opened and closed; then the
// window is destroyed and the database released, until the clean-close stamp is written. And the
// real program in a fresh process on a display of its own, closed through "Файл" - "Выход"
// (the program has no handler of its own for SIGTERM), with the banner strip off: it comes in when
// its pictures have loaded and moves the list down under the clicks, which then land on a banner
// and open its link.
#include "benchdatabase.h"
#include "programrun.h"
#include "virtualdisplay.h"

#include "core/producttypeinfo.h"
#include "database/database.h"
#include "dialogs/documenteditdialog.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/ZvMainWindow/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QHeaderView>
#include <QSettings>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

FilterListType nameFilter(const QString &name)
{
    return {{QStringLiteral("fio"), name}, {QStringLiteral("prof"), QString()}};
}

// No notice of a new version and no tip: nothing modal stands in the way.
void quietStart()
{
    QSettings *settings = Database::userSettings();
    settings->setValue(QStringLiteral("Zvedoc/last_started_version"), ProductTypeInfo::versionString());
    settings->setValue(QStringLiteral("Zvedoc/showTipsOnStartup"), false);
    settings->sync();
}

void clerksDay(MainWindow &window, int records, const QString &filter)
{
    // The start-up task and the settings run from timers.
    QTest::qWait(300);
    DocumentsTable *list = window.documentsTable();
    window.onDocumentEdit(BenchDatabase::middleRecord(records));
    QApplication::processEvents();
    for (auto *editor : window.findChildren<DocumentEditDialog *>())
        editor->close();
    QApplication::processEvents();
    list->onFiltersChanged(nameFilter(filter));
    list->onSelectAllAction();
    list->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    QApplication::processEvents();
}

// Argument 2: the name filter's text, 0 none, 1 "и" (few rows hidden), 2 "ова" (four in five hidden).
void BM_MainWindowClose(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString filters[] = {QString(), QStringLiteral("и"), QStringLiteral("ова")};
    const QString filter = filters[state.range(1)];
    int hidden = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!BenchDatabase::open(records)) {
            state.SkipWithError("no database");
            return;
        }
        quietStart();
        auto *window = new MainWindow();
        clerksDay(*window, records, filter);
        hidden = records - window->documentsTable()->visibleIds().size();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        delete window;
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (Database::instance()) {
            state.SkipWithError("the database stayed open");
            return;
        }
    }
    state.counters["hidden"] = hidden;
}

struct WindowPlace
{
    QString id;
    int x = 0;
    int y = 0;
};

// The main window once the splash has gone; an empty id when it never showed.
WindowPlace mainWindowOf(VirtualDisplay &display, QProcess &program, const QString &root)
{
    WindowPlace place;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && !ProgramRun::readLog(root).contains("SpellChecker::init()")) {
        if (program.state() == QProcess::NotRunning)
            return place;
        QThread::msleep(50);
    }
    QThread::msleep(3300);
    place.id = display.xdotool({"search", "--onlyvisible", "--name", "Велакс для документов"})
                   .split('\n', Qt::SkipEmptyParts)
                   .value(0);
    if (place.id.isEmpty())
        return place;
    for (const QString &line : display.xdotool({"getwindowgeometry", "--shell", place.id}).split('\n')) {
        if (line.startsWith("X="))
            place.x = line.mid(2).toInt();
        else if (line.startsWith("Y="))
            place.y = line.mid(2).toInt();
    }
    return place;
}

void clickAt(VirtualDisplay &display, const WindowPlace &window, int x, int y)
{
    display.xdotool({"mousemove", QString::number(window.x + x), QString::number(window.y + y), "click", "1"});
    QThread::msleep(300);
}

// The settings of that run say the banner strip is off.
void hideBanner(const QString &root)
{
    QSettings ini(root + QStringLiteral("/cfg/VuDadavaza/settings.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Zvedoc/showBanner"), false);
    ini.sync();
}

// True when the program shows no window but its main one: no box stands before the menu.
bool onlyTheMainWindow(VirtualDisplay &display, const QProcess &program)
{
    return display.xdotool({"search", "--onlyvisible", "--pid", QString::number(program.processId())})
               .split('\n', Qt::SkipEmptyParts)
               .size()
           == 1;
}

// The clerk's day through the window at its default size: the list selected whole and sorted by
// name. (xdotool cannot type Cyrillic into Xvfb; the filter is in the in-process case.)
void clerksDayThroughTheWindow(VirtualDisplay &display, const WindowPlace &window)
{
    clickAt(display, window, 150, 150);
    display.xdotool({"key", "ctrl+a"});
    QThread::msleep(300);
    clickAt(display, window, 150, 92);
}

// Argument 2: 0 closed right after the start, 1 after the clerk's day.
void BM_ProgramClose(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString folder = BenchDatabase::ensure(records);
    VirtualDisplay display;
    if (folder.isEmpty() || !ProgramRun::provideDictionary(folder) || !VirtualDisplay::toolsAvailable()
        || !display.start()) {
        state.SkipWithError("no database, dictionary or display");
        return;
    }
    BenchDatabase::close();
    const QString root = QDir::tempPath() + QStringLiteral("/program-close");
    QProcessEnvironment environment = ProgramRun::prepare(root, folder);
    hideBanner(root);
    environment.insert(QStringLiteral("DISPLAY"), display.display());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (auto _ : state) {
        state.PauseTiming();
        ProgramRun::removeLog(root);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZV_PROGRAM_PATH), QStringList());
        const WindowPlace window = mainWindowOf(display, program, root);
        if (window.id.isEmpty()) {
            program.kill();
            program.waitForFinished(5000);
            state.SkipWithError("the window never showed");
            return;
        }
        if (state.range(1) != 0)
            clerksDayThroughTheWindow(display, window);
        if (!onlyTheMainWindow(display, program)) {
            program.kill();
            program.waitForFinished(5000);
            state.SkipWithError("a window stood before the menu");
            return;
        }
        clickAt(display, window, 20, 8);
        display.xdotool({"key", "Up"});
        QThread::msleep(300);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        display.xdotool({"key", "Return"});
        const bool ended = program.waitForFinished(20000);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!ended || program.exitCode() != 0
            || !ProgramRun::readLog(root).contains("Main window shown with")) {
            program.kill();
            program.waitForFinished(5000);
            state.SkipWithError("the program did not close through its menu");
            return;
        }
    }
}

}

BENCHMARK(BM_ProgramClose)->Args({50000, 0})->Args({50000, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MainWindowClose)
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Args({50000, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
