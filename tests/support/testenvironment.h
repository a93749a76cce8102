#ifndef TESTENVIRONMENT_H
#define TESTENVIRONMENT_H

#include <QApplication>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Gives a test process its own settings, data, home and temp folders, never the user's.
// Construct it before QApplication (ZV_TEST_MAIN does), so Qt reads the variables.
// Time limits of tests are set for the normal build; the sanitizer build runs several times slower.
#ifdef ZV_SANITIZED_BUILD
constexpr int sanitizerSlowdown = 5;
#else
constexpr int sanitizerSlowdown = 1;
#endif

class TestEnvironment
{
public:
    TestEnvironment();
    static TestEnvironment *instance();
    // Settings, data, home, runtime and temp folders below base for this process (before QApplication).
    static void useFoldersBelow(const QString &base);

    QString root() const;
    QString settingsPath() const;   // <root>/cfg/VuDadavaza
    QString dataPath() const;       // current data folder
    QString systemPath() const;     // stands in for /etc/xdg/VuDadavaza

    // Points dataPath at a new empty folder and frees the open database, so the
    // next Database::init() starts on a fresh file.
    QString useFreshDataFolder();
    // Writes dataPath into the user settings file, as the preferences would.
    void setDataPath(const QString &path);

    // Points the update, banner and forum addresses of the data settings file in dataFolder at a
    // closed port of 127.0.0.1, so no test reaches the maker's servers. Done for the first data
    // folder; a test that shows the main window on another folder calls it for that one.
    static void keepServersLocal(const QString &dataFolder);

    // Environment for a child process run of the program, with its own folders.
    static QProcessEnvironment childEnvironment(const QString &root, const QString &dataPath);

private:
    QTemporaryDir dir;
    QString currentDataPath;
    int freshCount = 0;
};

// What ZV_TEST_MAIN runs; for a main() that has other work to do as well.
template <typename TestObject>
int runTestObject(int argc, char **argv)
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("VuDadavaza");
    QCoreApplication::setApplicationName("Zvedoc");
    TestObject tc;
    return QTest::qExec(&tc, argc, argv);
}

#define ZV_TEST_MAIN(TestObject)                         \
    int main(int argc, char **argv)                      \
    {                                                    \
        return runTestObject<TestObject>(argc, argv);    \
    }

#endif // TESTENVIRONMENT_H
