/*
 * Runs the update checker against a LocalHttpServer that stands in for the update server, whose
 * address initTestCase stores in the data settings. runUpdater starts an Updater, waits for it to
 * delete itself and gathers its updateIsReady and updatingError signals into an Outcome of offered
 * links and error texts. The data-driven tests cover version parsing and comparison, file
 * structure, the choice of link per CPU architecture, transfer failures and the cost of hostile
 * XML. The last three open a whole main window and use ModalAnswerer to check the boxes that the
 * start-up and interactive checks show. init shortens the transfer limits so failing rows end
 * quickly, and cleanupTestCase restores the defaults.
 */
#include "core/producttypeinfo.h"
#include "database/database.h"
#include "localhttpserver.h"
#include "mainwindowstart.h"
#include "modalanswerer.h"
#include "modules/DocumentsTableAbstract/filterdockwidget.h"
#include "modules/ZvMainWindow/mainwindow.h"
#include "modules/network/boundedtransfer.h"
#include "modules/network/serveraddresses.h"
#include "modules/updater/updater.h"
#include "modules/updater/versionfile.h"
#include "openedlinks.h"
#include "print/reportlist.h"
#include "testenvironment.h"
#include "worktime.h"

#include <QAction>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QSysInfo>
#include <QtTest>

#include <memory>

namespace {
const QString upToDate = QStringLiteral("Установлена последняя версия программы.");
const QString noServer = QStringLiteral("Не удалось подключиться к серверу обновлений");
// These three texts differ only in their number of trailing dots, one per kind of failure. The
// rows tell them apart only by exact comparison.
const QString unreadable = QStringLiteral("Что-то пошло не так.");
const QString foreign = QStringLiteral("Что-то пошло не так...");
const QString badVersion = QStringLiteral("Что-то пошло не так..");
// Neither link is fetched; the tests only compare them as strings or as opened URLs.
const QString link32 = QStringLiteral("http://127.0.0.1:9/zvedoc-setup.exe");
const QString link64 = QStringLiteral("https://127.0.0.1:9/zvedoc-setup-x64.exe");

// Builds a well-formed version file holding one version and both links. The links are HTML-escaped
// so that any character in them stays text inside the XML, and an empty link gives an empty
// element.
QByteArray versionFile(const QString &version, const QString &common = link32, const QString &wide = link64)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<zv-versions>\n  <Zvedoc>\n    <lastVersion>%1</lastVersion>\n"
                          "    <downloadLink>%2</downloadLink>\n    <downloadLink64>%3</downloadLink64>\n"
                          "  </Zvedoc>\n</zv-versions>\n")
        .arg(version, common.toHtmlEscaped(), wide.toHtmlEscaped())
        .toUtf8();
}
}

// The update check: the version file from a local server, its versions and links, every failure
// with its own text, and the two ways the main window speaks of it.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void versionComparison_data();
    void versionComparison();
    void versionFiles_data();
    void versionFiles();
    void linkForTheSystem_data();
    void linkForTheSystem();
    void transferFailures_data();
    void transferFailures();
    void malformedFilesCostNoMoreThanPlainOnes_data();
    void malformedFilesCostNoMoreThanPlainOnes();

    void interactiveCheckReportsEveryOutcome_data();
    void interactiveCheckReportsEveryOutcome();
    void startupCheckSpeaksOnlyOfANewerVersion_data();
    void startupCheckSpeaksOnlyOfANewerVersion();
    void silentServerIsGivenUpAfterFifteenSeconds();

private:
    // A run normally ends with a single entry in total: one error text or one link.
    struct Outcome
    {
        QStringList errors;
        QStringList links;
    };
    Outcome check(const QByteArray &file);
    Outcome runUpdater();
    std::unique_ptr<MainWindow> openWindow();

    LocalHttpServer server;
    std::unique_ptr<ModalAnswerer> answerer;
};

void TestUpdateCheck::initTestCase()
{
    QVERIFY(server.start());
    ReportList::init();
    QVERIFY(Database::init());
    Database::userSettings()->setValue("Zvedoc/last_started_version", ProductTypeInfo::versionString());
    // Each Updater built in runUpdater takes its URL from ServerAddresses::versionFileUrl. Storing
    // the local server's base under this key sends every check there; the "no server" row changes
    // it for one run.
    Database::dataSettings()->setValue(ServerAddresses::updateServerKey, server.base());
    Database::dataSettings()->sync();
}

void TestUpdateCheck::init()
{
    server.clear();
    // Short limits keep the silent and trickling rows to a few seconds each.
    // silentServerIsGivenUpAfterFifteenSeconds restores the defaults itself to measure the real
    // limit.
    BoundedTransfer::setTimeout(1500);
    BoundedTransfer::setTotalTime(2500);
    answerer.reset(new ModalAnswerer);
}

void TestUpdateCheck::cleanup()
{
    // Any box that showed up without being expected fails the test that raised it.
    QVERIFY2(answerer->unexpected().isEmpty(), qPrintable(answerer->unexpected().join('\n')));
    answerer.reset();
}

void TestUpdateCheck::cleanupTestCase()
{
    BoundedTransfer::setTimeout(BoundedTransfer::defaultTimeoutMs);
    BoundedTransfer::setTotalTime(BoundedTransfer::defaultTotalTimeMs);
    Database::release();
}

TestUpdateCheck::Outcome TestUpdateCheck::runUpdater()
{
    // The updater gets a stack parent, so it is destroyed when runUpdater returns even if it never
    // finished. The QPointer turns null once the updater deletes itself, and that is the wait
    // condition. A timeout only warns, leaving an empty Outcome that the callers' comparisons then
    // reject.
    QObject owner;
    QPointer<Updater> updater = new Updater(ServerAddresses::versionFileUrl(), &owner);
    QSignalSpy ready(updater.data(), &Updater::updateIsReady);
    QSignalSpy failed(updater.data(), &Updater::updatingError);
    updater->start();
    if (!QTest::qWaitFor([&] { return updater.isNull(); }, 10000))
        qWarning("the updater never finished");
    Outcome outcome;
    for (const QList<QVariant> &signal : failed)
        outcome.errors << signal.first().toString();
    for (const QList<QVariant> &signal : ready)
        outcome.links << signal.first().toString();
    return outcome;
}

TestUpdateCheck::Outcome TestUpdateCheck::check(const QByteArray &file)
{
    server.serve("/po/last_version.xml", file);
    return runUpdater();
}

void TestUpdateCheck::versionComparison_data()
{
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("expected");  // "newer", or the error text

    // The rows place the running version at 0.8.0: it and anything lower are up to date, and
    // anything higher is newer. "0.10.0" is newer only if parts compare as numbers; as text,
    // "0.10.0" sorts before "0.8.0".
    QTest::newRow("0.8.0") << "0.8.0" << upToDate;
    QTest::newRow("0.7.9") << "0.7.9" << upToDate;
    QTest::newRow("0.0.0") << "0.0.0" << upToDate;
    QTest::newRow("0.8.1") << "0.8.1" << "newer";
    QTest::newRow("0.9.0") << "0.9.0" << "newer";
    QTest::newRow("0.10.0") << "0.10.0" << "newer";
    QTest::newRow("1.0.0") << "1.0.0" << "newer";
    QTest::newRow("255.255.255") << "255.255.255" << "newer";
    // Whitespace around the version is tolerated. A wrong number of parts, a part above 255, a
    // sign, a letter or an empty part makes the version bad.
    QTest::newRow("blanks around") << "  0.8.1\n  " << "newer";
    QTest::newRow("0.8") << "0.8" << badVersion;
    QTest::newRow("0.8.0.1") << "0.8.0.1" << badVersion;
    QTest::newRow("256.0.0") << "256.0.0" << badVersion;
    QTest::newRow("0.264.0") << "0.264.0" << badVersion;
    QTest::newRow("a.b.c") << "a.b.c" << badVersion;
    QTest::newRow("0.9.x") << "0.9.x" << badVersion;
    QTest::newRow("1.0.-1") << "1.0.-1" << badVersion;
    QTest::newRow("+1.0.0") << "+1.0.0" << badVersion;
    QTest::newRow("0..8") << "0..8" << badVersion;
    QTest::newRow("empty") << "" << badVersion;
}

void TestUpdateCheck::versionComparison()
{
    QFETCH(QString, published);
    QFETCH(QString, expected);
    const Outcome outcome = check(versionFile(published));
    if (expected == "newer") {
        QCOMPARE(outcome.links.size(), 1);
        QVERIFY(outcome.errors.isEmpty());
    } else {
        QCOMPARE(outcome.errors, QStringList(expected));
        QVERIFY(outcome.links.isEmpty());
    }
}

void TestUpdateCheck::versionFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");  // empty: the link offered
    QTest::addColumn<QString>("link");

    const QByteArray head = "<zv-versions>";
    const QByteArray tail = "</zv-versions>";
    const QByteArray newer = "<Zvedoc><lastVersion>0.9.0</lastVersion><downloadLink>" + link32.toUtf8()
                             + "</downloadLink></Zvedoc>";
    // newer offers 0.9.0 with a link, while same repeats the running version and has no link,
    // which is enough because an up-to-date result offers nothing.
    const QByteArray same = "<Zvedoc><lastVersion>0.8.0</lastVersion></Zvedoc>";

    QTest::newRow("foreign root") << QByteArray("<versions>" + newer + "</versions>") << foreign << "";
    QTest::newRow("not XML") << QByteArray("Zvedoc 0.9.0") << unreadable << "";
    QTest::newRow("empty") << QByteArray() << unreadable << "";
    QTest::newRow("blank") << QByteArray(" \n") << unreadable << "";
    QTest::newRow("unclosed") << QByteArray(head + newer) << unreadable << "";
    QTest::newRow("broken after a good start") << QByteArray(head + newer + tail + "<extra>") << unreadable << "";
    QTest::newRow("no lastVersion") << QByteArray(head + "<Zvedoc/>" + tail) << badVersion << "";
    QTest::newRow("other program only")
        << QByteArray(head + "<Other><lastVersion>9.0.0</lastVersion></Other>" + tail) << badVersion << "";
    QTest::newRow("other program ignored")
        << QByteArray(head + "<Other><lastVersion>9.0.0</lastVersion></Other>" + same + tail) << upToDate << "";
    // When the program's element appears twice, the later one decides. The two rows differ only in
    // their order and give opposite results.
    QTest::newRow("later element wins, same") << QByteArray(head + newer + same + tail) << upToDate << "";
    QTest::newRow("later element wins, newer") << QByteArray(head + same + newer + tail) << "" << link32;
    QTest::newRow("unknown elements skipped")
        << QByteArray(head + "<news><item>x</item></news>" + newer + tail) << "" << link32;
    // A newer version with no usable web link is reported with the foreign-file text, as are links
    // to a local file or a program path.
    QTest::newRow("newer without link") << QByteArray(head + "<Zvedoc><lastVersion>0.9.0</lastVersion></Zvedoc>" + tail)
                                        << foreign << "";
    QTest::newRow("local file link") << versionFile("0.9.0", "file:///etc/passwd", "") << foreign << "";
    QTest::newRow("program links") << versionFile("0.9.0", "C:\\Windows\\notepad.exe", "/usr/bin/xterm") << foreign
                                   << "";
}

void TestUpdateCheck::versionFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    QFETCH(QString, link);
    const Outcome outcome = check(file);
    QCOMPARE(outcome.errors, error.isEmpty() ? QStringList() : QStringList(error));
    QCOMPARE(outcome.links, link.isEmpty() ? QStringList() : QStringList(link));
}

void TestUpdateCheck::linkForTheSystem_data()
{
    QTest::addColumn<QString>("common");
    QTest::addColumn<QString>("wide");
    QTest::addColumn<QString>("architecture");
    QTest::addColumn<QString>("expected");

    // Any architecture that takes the 64-bit row gets the wide link. An empty or non-web wide link
    // falls back to the common one. A 32-bit system with no common link gets an empty string, and
    // is never given the wide one.
    QTest::newRow("64-bit system") << link32 << link64 << "x86_64" << link64;
    QTest::newRow("arm64 system") << link32 << link64 << "arm64" << link64;
    QTest::newRow("32-bit system") << link32 << link64 << "i386" << link32;
    QTest::newRow("no 64-bit link") << link32 << "" << "x86_64" << link32;
    QTest::newRow("64-bit link not a web page") << link32 << "file:///tmp/setup.exe" << "x86_64" << link32;
    QTest::newRow("only a 64-bit link, 32-bit system") << "" << link64 << "i386" << "";
}

void TestUpdateCheck::linkForTheSystem()
{
    QFETCH(QString, common);
    QFETCH(QString, wide);
    QFETCH(QString, architecture);
    QFETCH(QString, expected);
    VersionFile file;
    // Only the result and the two links are set, so the choice is tested apart from fetching and
    // parsing.
    file.result = VersionFile::Read;
    file.downloadLink = common;
    file.downloadLink64 = wide;
    QCOMPARE(chooseDownloadLink(file, architecture), expected);
}

void TestUpdateCheck::transferFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing") << "missing" << noServer;
    QTest::newRow("no server") << "no server" << noServer;
    QTest::newRow("cut short") << "cut short" << noServer;
    QTest::newRow("oversized") << "oversized" << noServer;
    QTest::newRow("endless") << "endless" << noServer;
    QTest::newRow("silent") << "silent" << noServer;
    QTest::newRow("trickling") << "trickling" << noServer;
    QTest::newRow("redirect to a local file") << "redirect to a local file" << noServer;
    QTest::newRow("redirected") << "redirected" << upToDate;
    QTest::newRow("just under the limit") << "just under the limit" << upToDate;
}

void TestUpdateCheck::transferFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString path = "/po/last_version.xml";
    const QByteArray good = versionFile("0.8.0");
    QByteArray padded = good;
    // Spaces go before the root element so that the file stays valid while its size becomes
    // exactly Updater::maximumFileSize. For example, with good at N bytes, maximumFileSize − N
    // spaces are added. "oversized" is one byte more and fails, so the limit is inclusive.
    padded.insert(padded.indexOf("<zv-versions>"), QByteArray(int(Updater::maximumFileSize) - good.size(), ' '));
    if (kind == "cut short")
        server.serve(path, good, LocalHttpServer::Truncated);
    else if (kind == "oversized")
        server.serve(path, padded + ' ');
    else if (kind == "just under the limit")
        server.serve(path, padded);
    else if (kind == "endless")
        server.serve(path, QByteArray(), LocalHttpServer::Endless);
    else if (kind == "silent")
        server.serve(path, QByteArray(), LocalHttpServer::Silent);
    else if (kind == "trickling")
        server.serve(path, good, LocalHttpServer::Trickle);
    else if (kind == "redirect to a local file")
        server.redirect(path, "file:///etc/hostname");
    else if (kind == "redirected")
        server.redirect(path, "/mirror/last_version.xml");
    // The mirror is served on every row so that "redirected" has a target; the other rows never
    // ask for it.
    server.serve("/mirror/last_version.xml", good);
    // The address points where no server answers, so the request fails to connect.
    if (kind == "no server")
        Database::dataSettings()->setValue(ServerAddresses::updateServerKey, "http://127.0.0.1:9");

    const Outcome outcome = runUpdater();
    // The address is restored before the comparisons, so a failing row cannot leave later tests
    // pointed away from the local server.
    Database::dataSettings()->setValue(ServerAddresses::updateServerKey, server.base());
    QCOMPARE(outcome.errors, QStringList(error));
    QVERIFY(outcome.links.isEmpty());
    // The server must see the client drop the endless body, which shows the updater aborted at its
    // limit instead of reading on.
    if (kind == "endless")
        QTRY_VERIFY(server.clientAbortedEndless());
}

void TestUpdateCheck::malformedFilesCostNoMoreThanPlainOnes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");

    // The 30000 nested elements sit in an element the parser does not know. They must be skipped
    // at no great cost, and the program's element after them must still be read as up to date.
    const int depth = 30000;
    QByteArray nested = "<zv-versions><deep>";
    for (int i = 0; i < depth; ++i)
        nested += "<a>";
    for (int i = 0; i < depth; ++i)
        nested += "</a>";
    nested += "</deep><Zvedoc><lastVersion>0.8.0</lastVersion></Zvedoc></zv-versions>";
    QTest::newRow("30000 levels deep") << nested << upToDate;

    // l0 is two characters and each later entity is ten copies of the one before. Fully expanded,
    // l11 would be 2 × 10^11 characters, so the file must be refused as unreadable instead.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE zv-versions [\n<!ENTITY l0 \"ha\">\n";
    for (int i = 1; i < 12; ++i)
        laughs += QStringLiteral("<!ENTITY l%1 \"&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;\">\n")
                      .arg(i)
                      .arg(i - 1)
                      .toUtf8();
    laughs += "]>\n<zv-versions><Zvedoc><lastVersion>&l11;</lastVersion></Zvedoc></zv-versions>";
    QTest::newRow("entities expanding without end") << laughs << unreadable;
}

// The floor is a sound file of the same size, fetched and read the same way in the same run; the
// entities expanded would take minutes, hundreds of times the floor.
void TestUpdateCheck::malformedFilesCostNoMoreThanPlainOnes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    QVERIFY(file.size() < Updater::maximumFileSize);
    QByteArray plain = versionFile("0.8.0");
    // The comment markers add 8 bytes ("<!--" and "-->\n"), so file.size() − plain.size() − 8
    // spaces make both files the same length. This assumes file is at least that much longer than
    // plain, which holds for both rows.
    const QByteArray padding = "<!--" + QByteArray(file.size() - plain.size() - 8, ' ') + "-->\n";
    plain.insert(plain.indexOf("<zv-versions>"), padding);
    QCOMPARE(plain.size(), file.size());
    QStringList plainErrors;
    // The floor is the least of three timed runs, in nanoseconds, as the message below divides it
    // by a million to print milliseconds.
    const qint64 floor = WorkTime::least([&] { plainErrors = check(plain).errors; }, 3);
    QCOMPARE(plainErrors, QStringList(upToDate));

    QStringList errors;
    qint64 seen = 0;
    // seen receives the measured time of the hostile file's check in the same units. bounded tells
    // whether that time kept within the bound set from floor.
    const bool bounded = WorkTime::withinFloor([&] { errors = check(file).errors; }, floor, 20, 3, &seen);
    QCOMPARE(errors, QStringList(error));
    QVERIFY2(bounded, qPrintable(QString("%1 ms, a plain file %2 ms").arg(seen / 1000000).arg(floor / 1000000)));
}

std::unique_ptr<MainWindow> TestUpdateCheck::openWindow()
{
    return MainWindowStart::openSettled();
}

void TestUpdateCheck::interactiveCheckReportsEveryOutcome_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("opened");

    // The expected link follows the same architecture rule that linkForTheSystem checks.
    QTest::newRow("newer") << versionFile("0.8.1") << "Доступна новая версия. \nСсылка для скачивания будет открыта в вашем браузере."
                           << (QSysInfo::currentCpuArchitecture().contains("64") ? link64 : link32);
    QTest::newRow("same") << versionFile("0.8.0") << upToDate << "";
    QTest::newRow("unreadable") << QByteArray("<zv-versions>") << unreadable << "";
    QTest::newRow("foreign") << QByteArray("<html><body>Not found</body></html>") << foreign << "";
    QTest::newRow("bad version") << versionFile("256.0.0") << badVersion << "";
    QTest::newRow("no file") << QByteArray() << noServer << "";
    // The server answers, with nothing: a file that cannot be read.
    QTest::newRow("empty file") << QByteArray("empty") << unreadable << "";
}

void TestUpdateCheck::interactiveCheckReportsEveryOutcome()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QString, opened);
    // The start-up check gets an up-to-date file, so it shows no box of its own.
    server.serve("/po/last_version.xml", versionFile("0.8.0"));
    std::unique_ptr<MainWindow> window = openWindow();
    // The silent check of the start-up must have had its answer before the file changes under it.
    QTRY_VERIFY(server.requests().contains("/po/last_version.xml"));
    // "empty" is a marker that makes the server answer with an empty body. A truly empty row
    // clears the server instead, so the file is missing.
    if (file == "empty")
        server.serve("/po/last_version.xml", QByteArray());
    else if (!file.isEmpty())
        server.serve("/po/last_version.xml", file);
    else
        server.clear();
    OpenedLinks links;
    answerer->expectBox("Проверка обновлений", text);
    window->findChild<QAction *>("actionCheckUpdates")->trigger();
    QTRY_VERIFY(answerer->allAnswered());
    QCOMPARE(answerer->seen().last().text, text);
    QTRY_COMPARE(links.links.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(links.links.first(), QUrl(opened));
    // The link count is checked again after the updater has gone, so a second link opened late
    // would also fail the row.
    QTRY_VERIFY(!window->findChild<Updater *>());
    QCOMPARE(links.links.size(), opened.isEmpty() ? 0 : 1);
}

void TestUpdateCheck::startupCheckSpeaksOnlyOfANewerVersion_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("answer");  // empty: no box at all

    // Only a newer version raises the Yes/No question at start-up, and a link opens only on Yes.
    QTest::newRow("newer, yes") << versionFile("1.0.0") << "yes";
    QTest::newRow("newer, no") << versionFile("1.0.0") << "no";
    QTest::newRow("same") << versionFile("0.8.0") << "";
    QTest::newRow("older") << versionFile("0.7.9") << "";
    QTest::newRow("bad version") << versionFile("0.8") << "";
    QTest::newRow("unreadable") << QByteArray("<<<") << "";
    QTest::newRow("no file") << QByteArray() << "";
}

void TestUpdateCheck::startupCheckSpeaksOnlyOfANewerVersion()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, answer);
    if (!file.isEmpty())
        server.serve("/po/last_version.xml", file);
    OpenedLinks links;
    if (!answer.isEmpty())
        answerer->expectBox("Проверка обновлений", "Доступна новая версия. Загрузить?",
                            answer == "yes" ? QDialogButtonBox::Yes : QDialogButtonBox::No);
    // The start-up check logs this line. Expecting it keeps it out of the output, and QtTest fails
    // the test if it is never logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("\tUpdates checked$"));
    std::unique_ptr<MainWindow> window = openWindow();
    QTRY_VERIFY(server.requests().contains("/po/last_version.xml"));
    // The check is over once its updater has gone, after any question it asked.
    QTRY_VERIFY(!window->findChild<Updater *>());
    QVERIFY(answerer->allAnswered());
    QCOMPARE(answerer->seen().size(), answer.isEmpty() ? 0 : 1);
    QCOMPARE(links.links.size(), answer == "yes" ? 1 : 0);
}

// The real limit: a server that takes the request and never answers is given up after 15 s, never
// sooner, and the window goes on working: the command returns with the request unanswered.
void TestUpdateCheck::silentServerIsGivenUpAfterFifteenSeconds()
{
    server.serve("/po/last_version.xml", versionFile("0.8.0"));
    std::unique_ptr<MainWindow> window = openWindow();
    // The start-up check finishes first under the short limits. Only then are the defaults
    // restored for the check being timed.
    QTRY_VERIFY(!window->findChild<Updater *>());
    BoundedTransfer::setTimeout(BoundedTransfer::defaultTimeoutMs);
    BoundedTransfer::setTotalTime(BoundedTransfer::defaultTotalTimeMs);
    server.clear();
    server.serve("/po/last_version.xml", QByteArray(), LocalHttpServer::Silent);
    answerer->expectBox("Проверка обновлений", noServer);
    QElapsedTimer clock;
    clock.start();
    window->findChild<QAction *>("actionCheckUpdates")->trigger();
    // trigger returns while the request is still waiting, so the box cannot have been answered
    // yet.
    QVERIFY2(!answerer->allAnswered(), "the check waited for the server");
    QTRY_COMPARE_WITH_TIMEOUT(server.requests(), QStringList("/po/last_version.xml"), 30000);
    QAction *filter = window->findChild<QAction *>("actionFilter");
    // Each toggle must show or hide the filter panel while the request is pending, which needs the
    // event loop to keep running.
    for (int toggle = 0; toggle < 4; ++toggle) {
        filter->trigger();
        QTRY_COMPARE(window->findChild<FilterDockWidget *>()->isVisible(), filter->isChecked());
    }
    // The wait allows the default limit and a wide margin for a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(answerer->allAnswered(), 60000);
    // Never before the limit: a coarse timer fires at most 5% early, however busy the machine.
    QVERIFY2(clock.elapsed() >= BoundedTransfer::defaultTimeoutMs * 95 / 100, qPrintable(QString::number(clock.elapsed())));
}

ZV_TEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
