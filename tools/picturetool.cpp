/*
 * Frames a picture program: it sets up the test environment and a QApplication with fixed
 * organisation and application names, creates the folder given as the first argument, runs the
 * picture callback and releases the database. The exit code is 0 when every picture was saved and
 * 1 otherwise; saveEveryTab grabs a widget once for each of its tabs.
 */
#include "picturetool.h"

#include "database/database.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

int runPictureTool(int argc, char **argv, const std::function<bool(const QString &folder)> &takePictures)
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VuDadavaza"));
    QCoreApplication::setApplicationName(QStringLiteral("Zvedoc"));
    // Exits with 2 when no folder is given.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder for the pictures>\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    const bool saved = takePictures(folder);
    Database::release();
    std::printf("%s %s\n", saved ? "Pictures in" : "Some pictures failed in", qPrintable(folder));
    return saved ? 0 : 1;
}

bool saveEveryTab(QWidget *widget, const QString &folder, const QString &prefix)
{
    auto *tabs = widget->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    if (!tabs)
        return false;
    bool saved = true;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QTest::qWait(100);
        // With prefix "frdo-tab", tab 2 is saved as <folder>/frdo-tab2.png; the save comes before
        // && so every tab is saved even after a failure.
        saved = widget->grab().save(QStringLiteral("%1/%2%3.png").arg(folder, prefix).arg(i)) && saved;
    }
    return saved;
}
