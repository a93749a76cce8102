// How long the real window stops answering while the list works at scale: a 5 ms timer inside the
// window notes the largest gap between its ticks (the longest hold) while the list reloads after a
// save, while «ФИО» is clicked right after a reload, and while ten quick actions follow a reload.
// The records bear names as varied as a college's (almost every full name distinct) and several
// professions. The floor of each hold is the timer alone, with the window idle as long.
#include "benchdatabase.h"
#include "mainwindowstart.h"

#include "core/producttypeinfo.h"
#include "database/database.h"
#include "database/database_connection.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/ZvMainWindow/mainwindow.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const int nameColumn = 1;
const int issueDateColumn = 2;
const int numberColumn = 3;
const int professionColumn = 5;

const QStringList surnameStarts{"Бел",  "Черн", "Тих",  "Крас", "Добр", "Зел",  "Сух",  "Мал",  "Вел",  "Бог",
                                "Гол",  "Дуб",  "Кол",  "Лес",  "Мед",  "Ник",  "Ост",  "Пол",  "Рад",  "Сел",
                                "Твер", "Уш",   "Хол",  "Цвет", "Шир",  "Яр",   "Жар",  "Зор",  "Лаз",  "Мир",
                                "Бор",  "Глад", "Гром", "Дол",  "Ерш",  "Кам",  "Лук",  "Мох",  "Пес",  "Рыб",
                                "Иван", "Петр", "Сидор", "Кузнец", "Смирн", "Поп", "Васил", "Сокол", "Михайл",
                                "Новик", "Фёдор", "Мороз", "Волк", "Лебед", "Егор", "Павл", "Козл", "Степан"};
const QStringList surnameMiddles{"", "ян", "ил", "ов", "ец", "ак", "ар", "ен", "уш", "ич"};
// Masculine and feminine ends.
const QStringList surnameEndsMale{"ов", "ев", "ин", "ский", "енко", "ук"};
const QStringList surnameEndsFemale{"ова", "ева", "ина", "ская", "енко", "ук"};
const QStringList namesMale{"Александр", "Алексей", "Анатолий", "Андрей", "Антон", "Аркадий", "Артём", "Богдан",
                            "Борис", "Вадим", "Валентин", "Валерий", "Василий", "Виктор", "Виталий", "Владимир",
                            "Владислав", "Всеволод", "Вячеслав", "Геннадий", "Георгий", "Глеб", "Григорий",
                            "Данила", "Даниил", "Денис", "Дмитрий", "Евгений", "Егор", "Ефим", "Захар", "Иван",
                            "Игорь", "Илья", "Кирилл", "Константин", "Лев", "Леонид", "Максим", "Марк", "Матвей",
                            "Михаил", "Никита", "Николай", "Олег", "Павел", "Пётр", "Роман", "Руслан", "Савелий",
                            "Семён", "Сергей", "Станислав", "Степан", "Тимофей", "Тимур", "Фёдор", "Филипп",
                            "Эдуард", "Юрий", "Яков", "Ярослав"};
const QStringList namesFemale{"Алина", "Алиса", "Алла", "Анастасия", "Ангелина", "Анна", "Антонина", "Валентина",
                              "Валерия", "Варвара", "Вера", "Вероника", "Виктория", "Галина", "Дарина", "Дарья",
                              "Ева", "Евгения", "Екатерина", "Елена", "Елизавета", "Жанна", "Зинаида", "Злата",
                              "Инна", "Ирина", "Карина", "Кира", "Кристина", "Ксения", "Лариса", "Лидия",
                              "Любовь", "Людмила", "Маргарита", "Марина", "Мария", "Милана", "Надежда", "Наталья",
                              "Нина", "Оксана", "Ольга", "Полина", "Раиса", "Светлана", "София", "Стефания",
                              "Таисия", "Тамара", "Татьяна", "Ульяна", "Эвелина", "Юлия", "Яна", "Ярослава"};
const QStringList fathers{"Александр", "Алексей", "Анатоли", "Андре", "Антон", "Аркади", "Богдан", "Борис",
                          "Вадим", "Валентин", "Валери", "Васили", "Виктор", "Витали", "Владимир", "Владислав",
                          "Вячеслав", "Геннади", "Георги", "Глеб", "Григори", "Денис", "Дмитри", "Евгени",
                          "Егор", "Захар", "Иван", "Игор", "Кирилл", "Константин", "Леонид", "Максим",
                          "Матве", "Михайл", "Никит", "Никола", "Олег", "Павл", "Пётр", "Роман", "Руслан",
                          "Семён", "Серге", "Станислав", "Степан", "Тимофе", "Фёдор", "Филипп", "Эдуард",
                          "Юри", "Яковл", "Ярослав"};
const QStringList professions{"Информационные системы и программирование", "Сетевое и системное администрирование",
                              "Технология машиностроения", "Сварочное производство", "Экономика и бухгалтерский учёт",
                              "Поварское и кондитерское дело", "Электроснабжение", "Право и организация социального обеспечения",
                              "Техническое обслуживание и ремонт автомобильного транспорта", "Дошкольное образование",
                              "Сестринское дело", "Строительство и эксплуатация зданий и сооружений"};

QString pick(QRandomGenerator &random, const QStringList &list)
{
    return list.at(int(random.bounded(list.size())));
}

// Patronymics as they are formed: -ович/-евич, -овна/-евна.
QString patronymic(QRandomGenerator &random, bool male)
{
    const QString father = pick(random, fathers);
    const bool soft = father.endsWith(QChar(0x438)) || father.endsWith(QChar(0x435));
    const QString stem = soft ? father.left(father.size() - 1) + QStringLiteral("е") : father + QStringLiteral("о");
    return stem + (male ? QStringLiteral("вич") : QStringLiteral("вна"));
}

QString randomDate(QRandomGenerator &random)
{
    return QDate(2000, 1, 1).addDays(random.bounded(9000)).toString(Qt::ISODate);
}

bool generate(const QString &path, int records)
{
    if (!Database::createDb(path).isEmpty())
        return false;
    NamedConnection connection(QStringLiteral("bench_varied"), path);
    if (!connection.open())
        return false;
    QSqlDatabase &db = connection.db();
    QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    if (!db.transaction())
        return false;
    QSqlQuery insert(db);
    bool ok = insert.prepare(QStringLiteral(
        "INSERT INTO SpoDocuments (spoId, isTemplate, isDuplicate, isExcellent, qual, programType, professionName, "
        "fio1, fio2, fio3, number, regNumber, issueDate, editDate) VALUES (?,0,0,0,'Техник',1,?,?,?,?,?,?,?,?)"));
    QRandomGenerator random(2026);
    QSet<QString> distinct;
    for (int spoId = 1; ok && spoId <= records; ++spoId) {
        const bool male = random.bounded(2) == 0;
        const QString surname = pick(random, surnameStarts) + pick(random, surnameMiddles)
                                + pick(random, male ? surnameEndsMale : surnameEndsFemale);
        const QString name = pick(random, male ? namesMale : namesFemale);
        const QString middle = patronymic(random, male);
        distinct.insert(surname + name + middle);
        const QVariantList values{spoId, pick(random, professions), surname, name, middle,
                                  QStringLiteral("%1").arg(random.bounded(1000000), 6, 10, QLatin1Char('0')),
                                  QString::number(random.bounded(100000)), randomDate(random),
                                  randomDate(random) + QStringLiteral(" 12:00:00")};
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values.at(i));
        ok = insert.exec();
    }
    std::fprintf(stderr, "%d records, %d distinct names\n", records, distinct.size());
    return ok && db.commit();
}

// The folder of a database of `records` varied records, made on first use; empty when it could not be.
QString variedFolder(int records)
{
    const QString folder = BenchDatabase::folderFor(records) + QStringLiteral("-varied");
    const QString path = folder + QStringLiteral("/Zvedoc.db");
    if (QFile::exists(path))
        return folder;
    QDir().mkpath(folder);
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    if (!generate(part, records) || !QFile::rename(part, path)) {
        QFile::remove(part);
        return QString();
    }
    return folder;
}

// One window for every run of a size.
MainWindow *windowFor(benchmark::State &state)
{
    static std::unique_ptr<MainWindow> window;
    static int windowRecords = 0;
    const int records = int(state.range(0));
    if (window && windowRecords == records)
        return window.get();
    window.reset();
    const QString folder = variedFolder(records);
    if (folder.isEmpty() || !BenchDatabase::openFolder(folder)) {
        state.SkipWithError("no database");
        return nullptr;
    }
    static bool releaseRegistered = false;
    if (!releaseRegistered) {
        qAddPostRoutine([] { window.reset(); });
        releaseRegistered = true;
    }
    // Not a first start of this version: no notice stands in the way.
    QSettings *settings = Database::userSettings();
    settings->setValue(QStringLiteral("%1/last_started_version").arg(ProductTypeInfo::appName()),
                       ProductTypeInfo::versionString());
    settings->setValue(QStringLiteral("%1/showTipsOnStartup").arg(ProductTypeInfo::appName()), false);
    settings->sync();
    window = MainWindowStart::openSettled();
    window->resize(1400, 900);
    window->show();
    QTest::qWait(200);
    windowRecords = records;
    return window.get();
}

// The largest gap between the ticks of a 5 ms timer, in milliseconds.
class HoldMeter
{
public:
    HoldMeter()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        largest = 0;
        clock.start();
        last = 0;
        timer.start();
    }

    double stop()
    {
        tick();
        timer.stop();
        return double(largest) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = clock.nsecsElapsed();
        largest = qMax(largest, now - last);
        last = now;
    }

    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 largest = 0;
};

struct Action
{
    int atMs;
    std::function<void()> run;
};

// Runs the actions at their times inside the window's event loop, then the loop alone until
// `totalMs`; the longest hold meanwhile.
double holdDuring(const std::vector<Action> &actions, int totalMs)
{
    HoldMeter meter;
    QEventLoop loop;
    meter.start();
    for (const Action &action : actions)
        QTimer::singleShot(action.atMs, Qt::PreciseTimer, &loop, action.run);
    QTimer::singleShot(totalMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return meter.stop();
}

void clickHeader(DocumentsTable *list, int column)
{
    QHeaderView *header = list->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QLineEdit *nameField(MainWindow *window)
{
    return window->findChild<QLineEdit *>(QStringLiteral("lineEditFio1"));
}

// Record order, no filter, nothing pending: the state a clerk's session starts from.
void settle(MainWindow *window)
{
    DocumentsTable *list = window->documentsTable();
    QLineEdit *field = nameField(window);
    if (field && !field->text().isEmpty()) {
        field->clear();
        emit field->textEdited(QString());
    }
    list->horizontalHeader()->setSortIndicatorShown(false);
    list->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    QTest::qWait(1500);
}

void reportHolds(benchmark::State &state, const std::vector<double> &holds)
{
    double largest = 0;
    double smallest = holds.empty() ? 0 : holds.front();
    for (double hold : holds) {
        largest = qMax(largest, hold);
        smallest = qMin(smallest, hold);
    }
    state.counters["hold_max_ms"] = largest;
    state.counters["hold_min_ms"] = smallest;
    state.counters["rows"] = state.range(0);
}

// Second argument: 0 the timer alone (the floor), 1 a reload as after a save.
void BM_WindowHoldReload(benchmark::State &state)
{
    MainWindow *window = windowFor(state);
    if (!window)
        return;
    DocumentsTable *list = window->documentsTable();
    const bool reload = state.range(1) != 0;
    std::vector<double> holds;
    for (auto _ : state) {
        state.PauseTiming();
        settle(window);
        state.ResumeTiming();
        std::vector<Action> actions;
        if (reload)
            actions.push_back({20, [list] { list->updateData(); }});
        holds.push_back(holdDuring(actions, 1500));
    }
    reportHolds(state, holds);
}

// «ФИО» clicked 50 ms after a reload; the list must end sorted by the names.
void BM_WindowHoldClickAfterReload(benchmark::State &state)
{
    MainWindow *window = windowFor(state);
    if (!window)
        return;
    DocumentsTable *list = window->documentsTable();
    std::vector<double> holds;
    for (auto _ : state) {
        state.PauseTiming();
        settle(window);
        state.ResumeTiming();
        holds.push_back(holdDuring({{20, [list] { list->updateData(); }},
                                    {70, [list] { clickHeader(list, nameColumn); }}},
                                   2500));
        if (list->proxy()->sortColumn() != nameColumn) {
            state.SkipWithError("the list was not sorted by the names");
            return;
        }
    }
    reportHolds(state, holds);
}

// Within a second of a reload: letters typed into the name filter and clicks on headers, ten
// in all; the list must end as the last of them leaves it.
void BM_WindowHoldQuickActions(benchmark::State &state)
{
    MainWindow *window = windowFor(state);
    if (!window)
        return;
    DocumentsTable *list = window->documentsTable();
    QLineEdit *field = nameField(window);
    if (!field) {
        state.SkipWithError("no name field");
        return;
    }
    const auto type = [field](const QString &text) {
        return [field, text] {
            field->setText(text);
            emit field->textEdited(text);
        };
    };
    const auto click = [list](int column) { return [list, column] { clickHeader(list, column); }; };
    std::vector<double> holds;
    for (auto _ : state) {
        state.PauseTiming();
        settle(window);
        state.ResumeTiming();
        holds.push_back(holdDuring({{20, [list] { list->updateData(); }},
                                    {100, type(QStringLiteral("б"))},
                                    {200, click(nameColumn)},
                                    {300, type(QStringLiteral("бе"))},
                                    {400, click(professionColumn)},
                                    {500, click(issueDateColumn)},
                                    {600, type(QStringLiteral("бел"))},
                                    {700, click(numberColumn)},
                                    {800, type(QStringLiteral("бе"))},
                                    {900, click(nameColumn)},
                                    {1000, click(nameColumn)}},
                                   3000));
        if (list->proxy()->sortColumn() != nameColumn || list->proxy()->sortOrder() != Qt::DescendingOrder) {
            state.SkipWithError("the list was not sorted by the names, descending");
            return;
        }
    }
    reportHolds(state, holds);
}

}

BENCHMARK(BM_WindowHoldReload)->Args({200000, 0})->Args({200000, 1})->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowHoldClickAfterReload)->Arg(200000)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowHoldQuickActions)->Arg(200000)->Iterations(6)->Unit(benchmark::kMillisecond);
