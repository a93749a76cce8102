// The single-instance lock across processes and accounts of one computer: only a live copy
// refuses a start; what a killed copy of any account leaves behind never does.
#include "testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char refusalText[] = "Приложение уже запущено на этом компьютере!\n"
                           "Одновременный запуск нескольких копий приложения запрещён.";

bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    const bool ran = tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (output)
        *output = tool.readAll();
    return ran;
}

// Still running: a process that ended answers kill(pid, 0) as long as it waits, a zombie, for a
// parent to reap it.
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int state = line.lastIndexOf(") ") + 2;
    return state > 1 && state < line.size() && line.at(state) != 'Z';
}

// One start of the lock holder; "root" runs it as the test's own account.
struct Start
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;
    qint64 pid = 0;       // of the holder itself, not of runuser
    qint64 forked = 0;    // the child it forked, with --fork

    bool locked() const { return pid > 0; }
};

}

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void leftoverOfAKilledCopyOfAnyAccountNeverRefuses();
    void childForkedByAKilledCopyDoesNotHoldTheLock();
    void lockFileOnlyReadableTellsOfItsHolder_data();
    void lockFileOnlyReadableTellsOfItsHolder();

private:
    QString folderOf(const QString &account) const;
    Start &start(const QString &account, const QStringList &extra = QStringList());
    void waitForLockOrEnd(Start &start);
    void end(Start &start);
    void kill(Start &start);
    void removeSegmentsOf(const QString &account);
    QString lockFile() const;

    // Below /tmp, not the test's own temporary folder: the other accounts must reach it.
    QTemporaryDir base{QStringLiteral("/tmp/zv-lock-XXXXXX")};
    QString accountA;
    QString accountB;
    QStringList madeAccounts;
    std::vector<std::unique_ptr<Start>> starts;
};

void TestSingleInstance::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("making the test accounts needs root");
    QVERIFY(base.isValid());
    const QString suffix = QString::number(::getpid());
    accountA = "zvlk" + suffix + "a";
    accountB = "zvlk" + suffix + "b";
    QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
    QVERIFY(QDir().mkpath(base.path() + "/tmp"));
    QVERIFY(::chmod(QFile::encodeName(base.path() + "/tmp").constData(), 01777) == 0);
    for (const QString &account : {accountA, accountB}) {
        QByteArray output;
        QVERIFY2(runTool("useradd", {"--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                                     "/usr/sbin/nologin", account}, &output),
                 output.constData());
        madeAccounts << account;
    }
    for (const QString &account : {QString("root"), accountA, accountB}) {
        for (const char *sub : {"/data", "/runtime"})
            QVERIFY(QDir().mkpath(folderOf(account) + sub));
        QVERIFY(::chmod(QFile::encodeName(folderOf(account) + "/runtime").constData(), 0700) == 0);
        QVERIFY(runTool("chown", {"-R", account + ":", folderOf(account)}));
    }
}

// The accounts go even when a test failed half way; so do the segments an earlier build of the
// lock left for them.
void TestSingleInstance::cleanupTestCase()
{
    cleanup();
    for (const QString &account : madeAccounts) {
        removeSegmentsOf(account);
        runTool("userdel", {account});
    }
}

void TestSingleInstance::cleanup()
{
    for (const std::unique_ptr<Start> &start : starts)
        kill(*start);
    starts.clear();
    QFile::remove(lockFile());
}

QString TestSingleInstance::folderOf(const QString &account) const
{
    return base.path() + "/" + account;
}

QString TestSingleInstance::lockFile() const
{
    return base.path() + "/tmp/80DC931E-8738-886b-8227-Zvedoc.lock";
}

// Every account has a data folder of its own, so only the lock for the whole computer stands
// between them; the temporary folder is one for all, as /tmp is.
Start &TestSingleInstance::start(const QString &account, const QStringList &extra)
{
    const QString folder = folderOf(account);
    QStringList command = {"TMPDIR=" + base.path() + "/tmp", "HOME=" + folder,
                           "XDG_RUNTIME_DIR=" + folder + "/runtime", "QT_QPA_PLATFORM=offscreen",
                           ZV_LOCKHOLDER_PATH, folder + "/data"};
    command << extra;
    if (account != "root")
        command = QStringList{"-u", account, "--", "env"} + command;
    starts.push_back(std::make_unique<Start>());
    Start &started = *starts.back();
    started.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    started.process->start(account == "root" ? "env" : "runuser", command);
    if (started.process->waitForStarted(5000))
        waitForLockOrEnd(started);
    return started;
}

void TestSingleInstance::waitForLockOrEnd(Start &start)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000 * sanitizerSlowdown) {
        start.process->waitForReadyRead(100);
        start.output += start.process->readAllStandardOutput();
        const QRegularExpressionMatch child = QRegularExpression("child (\\d+)\n").match(start.output);
        if (child.hasMatch())
            start.forked = child.captured(1).toLongLong();
        const QRegularExpressionMatch locked = QRegularExpression("locked (\\d+)\n").match(start.output);
        if (locked.hasMatch()) {
            start.pid = locked.captured(1).toLongLong();
            return;
        }
        if (start.process->state() == QProcess::NotRunning) {
            start.output += start.process->readAllStandardOutput();
            return;
        }
    }
}

// Standard input closes: the holder ends on its own.
void TestSingleInstance::end(Start &start)
{
    start.process->closeWriteChannel();
    QVERIFY(start.process->waitForFinished(10000));
    QCOMPARE(start.process->exitCode(), 0);
}

void TestSingleInstance::kill(Start &start)
{
    for (qint64 pid : {start.forked, start.pid})
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    start.forked = start.pid = 0;
    if (start.process->state() != QProcess::NotRunning && !start.process->waitForFinished(5000)) {
        start.process->kill();
        start.process->waitForFinished(5000);
    }
}

void TestSingleInstance::removeSegmentsOf(const QString &account)
{
    QByteArray listing;
    if (!runTool("ipcs", {"-m"}, &listing))
        return;
    for (const QByteArray &line : listing.split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        if (columns.size() > 2 && columns.at(2) == account.toUtf8())
            runTool("ipcrm", {"-m", QString::fromLatin1(columns.at(1))});
    }
}

void TestSingleInstance::leftoverOfAKilledCopyOfAnyAccountNeverRefuses()
{
    Start &a = start(accountA);
    QVERIFY2(a.locked(), a.output.constData());

    Start &refused = start(accountB);
    QVERIFY(!refused.locked());
    QCOMPARE(refused.process->exitCode(), 1);
    QCOMPARE(QString::fromUtf8(refused.output).trimmed(), QString("refused: ") + refusalText);
    // A refused copy keeps no hold on its own data folder either.
    QVERIFY(!QFile::exists(folderOf(accountB) + "/data/Zvedoc.lock"));

    kill(a);
    Start &b = start(accountB);
    QVERIFY2(b.locked(), b.output.constData());

    Start &refusedToo = start(accountA);
    QVERIFY2(!refusedToo.locked(), "a live copy of another account holds the lock");
    QCOMPARE(refusedToo.process->exitCode(), 1);

    end(b);
    for (const QString &account : {QString("root"), accountA}) {
        Start &next = start(account);
        QVERIFY2(next.locked(), qPrintable(account + ": " + next.output));
        end(next);
    }
}

// A copy that starts another program forks first; killed in that moment, its child lives on for a
// while without being a copy of the program.
void TestSingleInstance::childForkedByAKilledCopyDoesNotHoldTheLock()
{
    Start &killed = start(accountA, {"--fork"});
    QVERIFY2(killed.locked() && killed.forked > 0, killed.output.constData());
    const qint64 child = killed.forked;
    killed.forked = 0;
    kill(killed);
    QVERIFY(running(child));

    Start &next = start("root");
    // The child still lives (it sleeps a minute, longer than a start is waited for): the lock was
    // taken beside it, not after it.
    const bool childLived = running(child);
    ::kill(pid_t(child), SIGKILL);
    QVERIFY2(next.locked(), next.output.constData());
    QVERIFY(childLived);
    end(next);
}

// A lock file this program did not make, owned by another account and not writable for this one:
// it refuses only while its owner's copy holds it.
void TestSingleInstance::lockFileOnlyReadableTellsOfItsHolder_data()
{
    QTest::addColumn<bool>("ownerRuns");
    QTest::newRow("owner's copy runs") << true;
    QTest::newRow("owner's copy ended") << false;
}

void TestSingleInstance::lockFileOnlyReadableTellsOfItsHolder()
{
    QFETCH(bool, ownerRuns);
    QFile file(lockFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(::chmod(QFile::encodeName(lockFile()).constData(), 0644) == 0);
    QVERIFY(runTool("chown", {accountA + ":", lockFile()}));

    if (ownerRuns) {
        const Start &owner = start(accountA);
        QVERIFY2(owner.locked(), owner.output.constData());
    }
    Start &other = start(accountB);
    QCOMPARE(other.locked(), !ownerRuns);
    if (ownerRuns)
        QCOMPARE(QString::fromUtf8(other.output).trimmed(), QString("refused: ") + refusalText);
}

ZV_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
