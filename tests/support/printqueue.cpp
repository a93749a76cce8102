/*
 * Runs a private CUPS daemon whose configuration, spool, logs, socket and PDF output live in one
 * temporary folder. start() checks for root and the needed binaries, writes the configuration,
 * launches cupsd in the foreground, waits for its socket, points this process's CUPS clients at it
 * through the environment, and adds a cups-pdf queue with lpadmin. Tests then print and call
 * waitForFiles, which polls the output folder. The destructor stops the daemon and deletes the
 * backend file written under the system configuration folder.
 */
#include "printqueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {

// The printer model lpadmin -m gives the new queue.
const char ppd[] = "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd";
// cups-pdf reads the configuration of queue "cups-pdf:/<name>" from here; the folder is fixed at its build.
const char backendConfigurationFolder[] = "/etc/cups";

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0 && file.flush();
}

// A PDF counts as finished when its last 16 bytes contain the end-of-file marker; a file shorter
// than that never counts.
bool complete(const QString &pdfPath)
{
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    file.seek(file.size() - 16);
    return file.readAll().contains("%%EOF");
}

int jobNumber(const QString &fileName)
{
    // The digits after "job_" in the file name; a name without them gives 0 and sorts first.
    return QRegularExpression(QStringLiteral("job_(\\d+)")).match(fileName).captured(1).toInt();
}

}

// The folder is reached by the filters, which cupsd runs as its own unprivileged user: not below the
// test's private temporary folder.
PrintQueue::PrintQueue()
    : folder(QStringLiteral("/tmp/zvedoc-cups-XXXXXX"))
    , queueName(QStringLiteral("ZvedocTest%1").arg(QCoreApplication::applicationPid()))
{
}

PrintQueue::~PrintQueue()
{
    // SIGTERM first with ten seconds of grace, then kill. This runs in the body, before the folder
    // member is destroyed and removed.
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(10000)) {
            server.kill();
            server.waitForFinished();
        }
    }
    // Removed even if start() failed before writing it; removing a missing file does nothing.
    QFile::remove(backendConfigurationPath());
}

QString PrintQueue::name() const
{
    return queueName;
}

QString PrintQueue::serverSocket() const
{
    return path(QStringLiteral("cups.sock"));
}

QString PrintQueue::path(const QString &name) const
{
    return folder.filePath(name);
}

QString PrintQueue::backendConfigurationPath() const
{
    return QStringLiteral("%1/cups-pdf-%2.conf").arg(QLatin1String(backendConfigurationFolder), queueName);
}

bool PrintQueue::start(QString *whyNot)
{
    // Checked first, so no folder content or environment change happens for a non-root run.
    if (geteuid() != 0) {
        *whyNot = QStringLiteral("cupsd needs root to run its own server and queue");
        return false;
    }
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
    if (cupsd.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {"/usr/sbin"}).isEmpty()
        || !QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf"))) {
        *whyNot = QStringLiteral("cupsd, lpadmin or the cups-pdf backend is not installed");
        return false;
    }
    if (!folder.isValid() || !writeConfiguration(whyNot))
        return false;

    server.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground so QProcess can track and stop it; -c and -s point it at
    // the two files writeConfiguration produced.
    server.start(cupsd, {"-f", "-c", path("cupsd.conf"), "-s", path("cups-files.conf")});
    if (!server.waitForStarted() || !waitForSocket()) {
        *whyNot = QStringLiteral("cupsd did not start: ") + QString::fromLocal8Bit(server.readAll()) + errorLog();
        return false;
    }
    // Set before lpadmin runs, because the child inherits this environment and so administers the
    // private server instead of the system one.
    qputenv("CUPS_SERVER", QFile::encodeName(serverSocket()));
    // The queue is nobody's default on the server: the program reaches it by its name only.
    qputenv("PRINTER", queueName.toUtf8());
    // LPDEST, which CUPS clients consult before PRINTER, is removed so it cannot send jobs
    // elsewhere.
    qunsetenv("LPDEST");

    QProcess lpadmin;
    lpadmin.setProcessChannelMode(QProcess::MergedChannels);
    // The device URI "cups-pdf:/<name>" matches the backend file cups-pdf-<name>.conf; -E enables
    // the queue and lets it accept jobs.
    lpadmin.start(QStringLiteral("lpadmin"),
                  {"-p", queueName, "-v", "cups-pdf:/" + queueName, "-m", QLatin1String(ppd), "-E"});
    // A timeout is checked first because a process still running has no meaningful exit code.
    if (!lpadmin.waitForFinished(30000) || lpadmin.exitCode() != 0) {
        *whyNot = QStringLiteral("lpadmin failed: ") + QString::fromLocal8Bit(lpadmin.readAll()) + errorLog();
        return false;
    }
    return true;
}

bool PrintQueue::writeConfiguration(QString *whyNot) const
{
    for (const char *sub : {"spool/tmp", "cache", "state", "log", "ppd", "out"})
        QDir().mkpath(path(QLatin1String(sub)));
    // QTemporaryDir creates the folder for its owner only; opening read and traverse rights lets
    // cupsd's filters reach the subfolders.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                             | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString daemon = QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                               .arg(serverSocket());
    // Every daemon path lives under the folder; only binaries and shared data come from the system
    // installation.
    const QString files = QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                         "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                         "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nSystemGroup root\n")
                              .arg(folder.path());
    // Tells cups-pdf to write its PDFs into the folder's out subdirectory, which waitForFiles
    // watches.
    const QString backend = QStringLiteral("Out %1\nGrp root\n").arg(path("out"));
    if (writeFile(path("cupsd.conf"), daemon) && writeFile(path("cups-files.conf"), files)
        && writeFile(backendConfigurationPath(), backend))
        return true;
    *whyNot = QStringLiteral("the server's configuration could not be written");
    return false;
}

bool PrintQueue::waitForSocket() const
{
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms for up to 15 seconds, giving up early if cupsd exits, since its socket
    // will never appear.
    while (clock.elapsed() < 15000 && server.state() == QProcess::Running) {
        if (QFileInfo::exists(serverSocket()))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QStringList PrintQueue::waitForFiles(int count, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    QStringList files;
    // The loop runs at least once even with a zero timeout. The list is rebuilt on every pass, and
    // it can end with fewer than count files, or with more.
    do {
        files.clear();
        // cups-pdf writes the PDF in place: a file counts once it is whole.
        const QFileInfoList found = QDir(path("out")).entryInfoList({"*.pdf"}, QDir::Files);
        for (const QFileInfo &file : found)
            if (complete(file.filePath()))
                files << file.filePath();
        if (files.size() >= count)
            break;
        // Lets the program's own event-driven print submission advance while the test waits.
        QCoreApplication::processEvents();
        QThread::msleep(100);
    } while (clock.elapsed() < timeoutMs);
    // Sorted by the CUPS job number so the list follows submission order, not directory order.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return jobNumber(QFileInfo(a).fileName()) < jobNumber(QFileInfo(b).fileName());
    });
    return files;
}

QString PrintQueue::errorLog() const
{
    QFile log(path("log/error_log"));
    // Empty when the log was never created, as when cupsd did not get far enough to write it.
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}
