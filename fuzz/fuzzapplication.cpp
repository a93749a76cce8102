#include "fuzzapplication.h"

#include "print/reportlist.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

void FuzzApplication::start()
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zvedoc_fuzz_XXXXXX"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/cfg")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    ReportList::init();
    static int argc = 1;
    static char name[] = "zvedoc_fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VuDadavaza"));
    QCoreApplication::setApplicationName(QStringLiteral("Zvedoc"));
    qInstallMessageHandler(dropWarnings);
    warmUpFonts();
}

// The program warns about every file it refuses and every value it cuts short: for the fuzz inputs
// that is nearly every input, and writing it all out would cost more than the input itself.
void FuzzApplication::dropWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s:%d: %s\n", context.file ? context.file : "?", context.line, qUtf8Printable(text));
}

// The font database and its caches fill on the first text painted; they live as long as the
// process and are no leak of any input.
void FuzzApplication::warmUpFonts()
{
    QImage sheet(200, 100, QImage::Format_RGB32);
    QPainter painter(&sheet);
    QTextDocument document;
    document.setHtml(QStringLiteral("<p style=\"font-family:'Times New Roman'\">Иванов <b>Пётр</b> <i>С.</i></p>"));
    document.drawContents(&painter);
}

QString FuzzApplication::text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
}
