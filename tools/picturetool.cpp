#include "picturetool.h"

#include "database/database.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int runPictureTool(int argc, char **argv, const std::function<bool(const QString &folder)> &takePictures)
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VuDadavaza"));
    QCoreApplication::setApplicationName(QStringLiteral("Zvedoc"));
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
