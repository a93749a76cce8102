// The preferences: display options, the proxy with its obscured password, spelling, the data folder
// with moving or copying the data, and the restore of the default templates.
#include "core/producttypeinfo.h"
#include "core/spellchecker.h"
#include "database/database.h"
#include "database/database_compare.h"
#include "database/database_copy.h"
#include "core/worklock.h"
#include "dialogs/datafoldertransfer.h"
#include "dialogs/preferencesdialog.h"
#include "dialogs/proxysettings.h"
#include "modules/ZvMainWindow/mainwindow.h"
#include "childprocess.h"
#include "filesizelimit.h"
#include "modalanswerer.h"
#include "namedchild.h"
#include "print/reportlist.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "testfiles.h"
#include "tmpfsmount.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCodec>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace {

// fillDataFolder() appends each template's file name to this text, so every template's bytes
// differ. For example, id120.zvrpt holds the text followed by "id120.zvrpt".
const QByteArray ownTemplate = "{\"the user's own\": true}";

// One file name per ReportList entry, so ReportList::init() in initTestCase must come first.
QStringList templateFiles()
{
    QStringList names;
    for (const ReportInfo &info : ReportList::entries())
        names << info.templateId + ".zvrpt";
    return names;
}

// Every file of the data a transfer carries, with its bytes (the database as its rows).
QMap<QString, QByteArray> dataFiles(const QString &folder)
{
    // Keys are paths relative to the folder. The database is not among them; tests compare it
    // through documentsIn() and documentsInUse().
    QMap<QString, QByteArray> files;
    for (const QString &name : templateFiles())
        files["reports/" + name] = TestFiles::readFile(folder + "/reports/" + name);
    for (const char *name : {"dict/ru_RU.aff", "dict/ru_RU.dic", "settings.ini"})
        files[name] = TestFiles::readFile(folder + "/" + name);
    return files;
}

// A count followed by the names joined with commas in spoId order. Two databases give the same
// text only when both the number of documents and their names in that order agree.
const char *const documentsSql =
    "SELECT COUNT(*) || ':' || group_concat(fio1, ',') FROM (SELECT fio1 FROM SpoDocuments ORDER BY spoId)";

// The documents of a database file no connection of this process holds.
QString documentsIn(const QString &databasePath)
{
    return SqlHelpers::scalarInFile(databasePath, documentsSql);
}

QString documentsInUse()
{
    // The same query through the program's own open connection.
    return SqlHelpers::scalar(documentsSql);
}

// True when the program was told to end: the next event loop then returns at once. The request is
// used up, so the following tests run their boxes again.
bool programToldToQuit()
{
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
    // While the thread's quit request stands, the nested loop returns -1 without running its
    // timer. Otherwise the zero timer ends it with 1.
    const bool told = probe.exec() == -1;
    // The quit posted before exec() ends the application loop as soon as it starts. After this
    // run, later loops no longer return at once.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    return told;
}

QString storedDataPath()
{
    // A fresh QSettings on the user settings file, so the value read is what is on disk, not what
    // an open settings object holds.
    QSettings settings(TestEnvironment::instance()->settingsPath() + "/settings.ini", QSettings::IniFormat);
    return settings.value("Zvedoc/dataPath").toString();
}

// Every file under folder (hidden ones apart), relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // QDir::System also lists special files, such as the FIFO used below. Without QDir::Hidden,
    // hidden files are left out. The result is sorted so lists can be compared directly.
    QDirIterator it(folder, QDir::Files | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

int modeOf(const QString &path)
{
    struct stat status;
    // The permission bits, for example 0600 for a private file. -1 when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// What another program leaves beside its database, or does with it while the move runs.
enum class OtherProgram { KilledInATransaction, KilledAfterWritingItsLog, HoldsATransaction, ReadsItsLog };

// Another program's database: 2,000 rows of 300 bytes, many more pages than the moved one has.
bool writeOtherDatabase(const QString &path, bool writeAheadLog)
{
    sqlite3 *db = nullptr;
    const QByteArray sql = QByteArray(writeAheadLog ? "PRAGMA journal_mode = WAL;" : "")
                           + "CREATE TABLE other (x BLOB);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                             "INSERT INTO other SELECT randomblob(300) FROM n;";
    // Each step runs only when the one before it succeeded.
    const bool written = QDir().mkpath(QFileInfo(path).absolutePath())
                         && sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
                         && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // sqlite3_close is a no-op on a null handle, so this one call covers every way out.
    sqlite3_close(db);
    return written;
}

// A process of another program working on the database at path: killed (at once, as a power cut
// ends it) after its work, or alive and holding the database until the returned process is killed.
pid_t runOtherProgram(const QString &path, OtherProgram program)
{
    int ready[2];
    // The pipe lets a child that stays alive tell the parent when its work is done.
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        sqlite3 *db = nullptr;
        // With a five-page cache, the uncommitted update of 2,000 rows spills into the database
        // file with its rollback journal beside it. The WAL update is committed into the log.
        // BEGIN IMMEDIATE takes the write lock and keeps it. The plain read keeps a WAL connection
        // open.
        const char *work =
            program == OtherProgram::KilledInATransaction ? "PRAGMA cache_size = 5; BEGIN; UPDATE other SET x = randomblob(300);"
            : program == OtherProgram::KilledAfterWritingItsLog ? "UPDATE other SET x = randomblob(300);"
            : program == OtherProgram::HoldsATransaction        ? "BEGIN IMMEDIATE; UPDATE other SET x = x;"
                                                                : "SELECT COUNT(*) FROM other;";
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK
            || sqlite3_exec(db, work, nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(1);
        // _exit skips sqlite3_close, so the journal or log stays behind as it would after a crash.
        if (program == OtherProgram::KilledInATransaction || program == OtherProgram::KilledAfterWritingItsLog)
            _exit(0);
        // The kinds that stay alive report their work done with one byte, then sleep until a
        // signal kills them.
        if (write(ready[1], "R", 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    // The parent closes its write end, so read() returns end-of-file instead of blocking when the
    // child exits without writing.
    close(ready[1]);
    char answer = 0;
    // A byte read means the child is alive and holds the database. Its pid is returned for the
    // caller to kill.
    const bool alive = child > 0 && read(ready[0], &answer, 1) == 1;
    close(ready[0]);
    if (alive)
        return child;
    int status = 0;
    waitpid(child, &status, 0);
    // The child has ended: 0 when it exited with status 0 after its work, -1 otherwise. Callers
    // treat 0 as nothing to kill and -1 as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

}

class PreferencesDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void obscuring_data();
    void obscuring();
    void proxyAppliedOnSave_data();
    void proxyAppliedOnSave();
    void untouchedPortIsWrittenBackAsStored_data();
    void untouchedPortIsWrittenBackAsStored();
    void portBeyondSixteenBitsIsNoPort();
    void displayOptionsSavedAndCancelWritesNothing();
    void withoutDictionarySpellingIsOff();
    void wordAddedToTheUserList();
    void dataPathChecks_data();
    void dataPathChecks();
    void onlyChangingTheFolderWritesTheDefaultForAnEmptyField();
    void browseOnlyFillsTheField();
    void moveCarriesEveryFileAndLeavesNothingBehind();
    void copyKeepsTheSources();
    void failedCopyRemovesNothing_data();
    void failedCopyRemovesNothing();
    void readOnlyDiskIsNamed();
    void moveOntoAnotherProgramsDatabase_data();
    void moveOntoAnotherProgramsDatabase();
    void movedFilesStayPrivate();
    void targetThatIsNoFileIsRefused();
    void moveCarriesTheUsersOwnTemplatesAndBackups();
    void pathWithDotsIsTakenClean_data();
    void pathWithDotsIsTakenClean();
    void transferRefusedWhileATransactionStands();
    void existingFilesAreAskedAbout();
    void restoreNamesTheTemplatesWithoutADefault();
    void restoreNamesAFolderInATemplatesPlace();
    void databaseCopyComparedRowByRow();
    void sameFolderByAnotherNameIsRefused_data();
    void sameFolderByAnotherNameIsRefused();
    void nestedFoldersByAnotherName_data();
    void nestedFoldersByAnotherName();
    void fileThatIsItsOwnCopyIsNeitherCopiedNorRemoved();
    void sourceThatBecameItsCopyIsNotRemoved();
    void partialCopiesOfAKilledMoveGoAtTheNextMove();
    void partialCopyOfALiveMoveStays();
    void databaseCopyKilledMidwayIsClearedAtTheNextStart();
    void mainWindowAppliesTheProxyAndOpensOnePreferencesDialog();

private:
    PreferencesDialog *open();
    template <typename T>
    T *field(const char *name) const
    {
        // Looks in whatever dialog open() last created, so it may only be used after open().
        return child<T>(dialog, name);
    }
    void click(const char *name);
    void fillDataFolder(int documents = 3);
    void answerTransfer(const QString &target, bool move);
    bool bindMount(const QString &folder, const QString &alias);

    // Replaced in init(). At cleanup it must have seen every box the test expected, and no other
    // box.
    std::unique_ptr<ModalAnswerer> answerer;
    // Becomes null when the dialog deletes itself on Save or Cancel, which the
    // QTRY_VERIFY(dialog.isNull()) checks wait for.
    QPointer<PreferencesDialog> dialog;
    QString data;
    // Mounts made during a test. cleanup() unmounts them in reverse order, so a mount made inside
    // another comes off first.
    QStringList mountPoints;
};

void PreferencesDialogTest::initTestCase()
{
    ReportList::init();
}

void PreferencesDialogTest::init()
{
    // Each test gets a new, empty data folder, and the database is opened on it.
    data = TestEnvironment::instance()->useFreshDataFolder();
    QVERIFY(Database::init());
    answerer.reset(new ModalAnswerer);
}

void PreferencesDialogTest::cleanup()
{
    // Deleting a null QPointer does nothing, so this also covers tests whose dialog already
    // closed.
    delete dialog;
    SpellChecker::release();
    while (!mountPoints.isEmpty())
        QProcess::execute("umount", {mountPoints.takeLast()});
    // Ends a transaction a failed test may have left open, so the next test starts without one.
    QSqlDatabase::database().rollback();
    QVERIFY2(answerer->allAnswered(), "a box the test expected did not come");
    QVERIFY2(answerer->unexpected().isEmpty(), qPrintable(answerer->unexpected().join('\n')));
    answerer.reset();
    // Resets the application proxy, which several tests change.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::DefaultProxy);
}

// Shown without modality, so the answerer sees only the boxes the dialog opens.
PreferencesDialog *PreferencesDialogTest::open()
{
    // Only one dialog exists at a time: the one from an earlier open() goes first.
    delete dialog;
    dialog = new PreferencesDialog(nullptr);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    return dialog;
}

void PreferencesDialogTest::click(const char *name)
{
    QTest::mouseClick(field<QPushButton>(name), Qt::LeftButton);
}

// Templates of the user's own, a dictionary, data settings holding a proxy, and documents in the database.
void PreferencesDialogTest::fillDataFolder(int documents)
{
    for (const QString &name : templateFiles())
        QVERIFY(TestFiles::writeFile(data + "/reports/" + name, ownTemplate + name.toLatin1()));
    QVERIFY(TestFiles::writeFile(data + "/dict/ru_RU.aff", TestFiles::readFile(ZV_FIXTURES_DIR "/spell/cp1251.aff")));
    QVERIFY(TestFiles::writeFile(data + "/dict/ru_RU.dic", TestFiles::readFile(ZV_FIXTURES_DIR "/spell/cp1251.dic")));
    // A proxy host in the data settings. The transfer tests check that the carried settings.ini
    // still holds it.
    Database::dataSettings()->setValue("Proxy/hostName", "proxy.college.local");
    Database::dataSettings()->sync();
    // Each document carries a 400-character comment of zeros, from 200 zero bytes in hex. With
    // 3000 documents that is about 1.2 MB of comments, which keeps the database over the 600 KB
    // the copy-failure tests need. An empty result means the statement succeeded.
    QCOMPARE(SqlHelpers::run(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO SpoDocuments (fio1, comment) SELECT 'Иванов ' || i, "
                                     "hex(zeroblob(200)) FROM n")
                                 .arg(documents)),
             QString());
}

// The two questions before a transfer into a folder that is not empty.
void PreferencesDialogTest::answerTransfer(const QString &target, bool move)
{
    field<QLineEdit>("lineEditDataPath")->setText(target);
    answerer->expectBox("Внимание!", move ? "перенести" : "скопировать", QDialogButtonBox::Yes);
    // Hidden entries do not count here: QDir::AllEntries lists only visible ones.
    if (!QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        answerer->expectBox("Внимание!", "уже содержит файлы", QDialogButtonBox::Yes);
}

// alias becomes a second name of folder, unmounted at cleanup; false where mounting is not allowed.
bool PreferencesDialogTest::bindMount(const QString &folder, const QString &alias)
{
    // Only root may mount. A false return lets the caller skip the test.
    if (geteuid() != 0 || !QDir().mkpath(alias) || QProcess::execute("mount", {"--bind", folder, alias}) != 0)
        return false;
    mountPoints << alias;
    return true;
}

void PreferencesDialogTest::obscuring_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");

    // Worked out apart from the program: each byte XOR (i * j + key[j]) mod 256 over the key's bytes j.
    QTest::newRow("empty") << QByteArray("UTF-8") << "" << "";
    // Each password byte becomes two hex digits of stored text. "secret" is six bytes and gives
    // twelve digits.
    QTest::newRow("latin") << QByteArray("UTF-8") << "secret" << "4f3e2d2bc51b";
    QTest::newRow("latin with signs") << QByteArray("UTF-8") << "P@ss w0rd!" << "6c1b3d2a80184af710b2";
    QTest::newRow("cyrillic, local code UTF-8") << QByteArray("UTF-8") << "пароль" << "ece49ee971efaa3ba428671d";
    // The same password gives a different stored text under each local code: 24 hex digits for its
    // 12 UTF-8 bytes, 12 for its 6 Windows-1251 bytes.
    QTest::newRow("cyrillic, local code Windows-1251") << QByteArray("windows-1251") << "пароль" << "d3bbbeb74b93";
}

void PreferencesDialogTest::obscuring()
{
    QFETCH(QByteArray, codec);
    QFETCH(QString, password);
    QFETCH(QString, stored);
    QTextCodec *previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName(codec));
    const QString obscured = obscurePassword(password, proxyPasswordKey());
    const QString revealed = revealPassword(stored, proxyPasswordKey());
    // The local code is restored before any comparison, so a failing QCOMPARE does not leave the
    // changed codec for later tests.
    QTextCodec::setCodecForLocale(previous);
    QCOMPARE(proxyPasswordKey(), QString("hinterland7"));
    QCOMPARE(obscured, stored);
    QCOMPARE(revealed, password);
}

void PreferencesDialogTest::proxyAppliedOnSave_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("appliedUser");
    QTest::addColumn<QString>("appliedPassword");

    QTest::newRow("with user") << true << "kadry" << int(QNetworkProxy::Socks5Proxy) << "kadry" << "пароль 1";
    QTest::newRow("without user, password ignored") << true << "" << int(QNetworkProxy::Socks5Proxy) << ""
                                                    << "";
    // With the proxy disabled, the user and password typed must not reach the application proxy.
    QTest::newRow("disabled") << false << "kadry" << int(QNetworkProxy::NoProxy) << "" << "";
}

void PreferencesDialogTest::proxyAppliedOnSave()
{
    QFETCH(bool, enabled);
    QFETCH(QString, user);
    QFETCH(int, type);
    QFETCH(QString, appliedUser);
    QFETCH(QString, appliedPassword);
    // A stale proxy set beforehand, so the checks see the save replace it, including the disabled
    // row that must clear it to NoProxy.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "stale.example", 8080));
    open();
    field<QCheckBox>("checkBoxUseProxy")->setChecked(enabled);
    QCOMPARE(field<QWidget>("groupBoxProxy")->isEnabled(), enabled);
    field<QLineEdit>("lineEditHost")->setText("127.0.0.1");
    field<QSpinBox>("spinBoxPort")->setValue(1080);
    field<QLineEdit>("lineEditUser")->setText(user);
    field<QLineEdit>("lineEditPass")->setText("пароль 1");
    QCOMPARE(field<QLineEdit>("lineEditPass")->echoMode(), QLineEdit::PasswordEchoOnEdit);
    click("pushButtonSave");
    // Saving closes and deletes the dialog.
    QTRY_VERIFY(dialog.isNull());

    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    QCOMPARE(int(proxy.type()), type);
    // Host and port are checked only where a proxy was applied.
    if (type == QNetworkProxy::Socks5Proxy) {
        QCOMPARE(proxy.hostName(), QString("127.0.0.1"));
        QCOMPARE(proxy.port(), quint16(1080));
    }
    QCOMPARE(proxy.user(), appliedUser);
    QCOMPARE(proxy.password(), appliedPassword);

    QSettings stored(data + "/settings.ini", QSettings::IniFormat);
    QCOMPARE(stored.value("Proxy/enabled").toBool(), enabled);
    // Port and password are stored whether or not the proxy is enabled or has a user. The password
    // is stored only in its obscured form.
    QCOMPARE(stored.value("Proxy/port").toInt(), 1080);
    QCOMPARE(stored.value("Proxy/password").toString(), obscurePassword("пароль 1", "hinterland7"));
    // A new dialog reads the stored settings back: the password is shown revealed, and the user as
    // typed.
    open();
    QCOMPARE(field<QLineEdit>("lineEditPass")->text(), QString("пароль 1"));
    QCOMPARE(field<QLineEdit>("lineEditUser")->text(), user);
}

void PreferencesDialogTest::untouchedPortIsWrittenBackAsStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("typed");
    QTest::addColumn<QString>("written");

    QTest::newRow("beyond 16 bits, untouched") << "70000" << -1 << "70000";
    QTest::newRow("ordinary, untouched") << "1080" << -1 << "1080";
    QTest::newRow("beyond 16 bits, changed") << "70000" << 3128 << "3128";
}

// An older version let a port beyond the spin box's range be stored: saving the other fields keeps it.
void PreferencesDialogTest::untouchedPortIsWrittenBackAsStored()
{
    QFETCH(QString, stored);
    QFETCH(int, typed);
    QFETCH(QString, written);
    QVERIFY(TestFiles::writeFile(data + "/settings.ini",
                                 "[Proxy]\nenabled=true\nhostName=127.0.0.1\nport=" + stored.toLatin1() + "\n"));
    // Drops the loaded settings and rereads the paths, so the hand-written settings.ini is what
    // the dialog sees.
    Database::releaseSettings();
    Database::initPaths();
    open();
    // -1 leaves the spin box untouched.
    if (typed >= 0)
        field<QSpinBox>("spinBoxPort")->setValue(typed);
    field<QLineEdit>("lineEditHost")->setText("proxy.college.local");
    click("pushButtonSave");
    QTRY_VERIFY(dialog.isNull());
    QSettings saved(data + "/settings.ini", QSettings::IniFormat);
    QCOMPARE(saved.value("Proxy/hostName").toString(), QString("proxy.college.local"));
    // A stored 70000, left untouched, comes back as "70000" even though the spin box cannot show
    // it. A typed 3128 replaces it.
    QCOMPARE(saved.value("Proxy/port").toString(), written);
}

void PreferencesDialogTest::portBeyondSixteenBitsIsNoPort()
{
    // Written by a version that let it be typed: not cut down to another port.
    QSettings *settings = Database::dataSettings();
    settings->setValue("Proxy/enabled", true);
    settings->setValue("Proxy/hostName", "127.0.0.1");
    settings->setValue("Proxy/port", 70000);
    applyProxySettings();
    // Cutting to 16 bits would give 70000 − 65536 = 4464. The applied proxy gets port 0 instead.
    QCOMPARE(QNetworkProxy::applicationProxy().port(), quint16(0));
    settings->setValue("Proxy/port", 65535);
    applyProxySettings();
    // 65535, the highest port, is applied as stored.
    QCOMPARE(QNetworkProxy::applicationProxy().port(), quint16(65535));
}

void PreferencesDialogTest::displayOptionsSavedAndCancelWritesNothing()
{
    open();
    QCOMPARE(dialog->windowTitle(), QString("Настройки программы"));
    QCOMPARE(field<QTabWidget>("tabWidget")->currentIndex(), 0);
    // Sorting by count is the default for a new data folder.
    QVERIFY(field<QRadioButton>("radioButtonSortByCount")->isChecked());
    field<QCheckBox>("checkBoxHideZeroInDate")->setChecked(true);
    field<QRadioButton>("radioButtonSortAlphabetically")->setChecked(true);
    click("pushButtonCancel");
    QTRY_VERIFY(dialog.isNull());
    // Cancel writes neither key.
    QVERIFY(!Database::dataSettings()->contains("HideZeroInDate"));
    QVERIFY(!Database::dataSettings()->contains("orderComboAlphabetically"));

    open();
    QVERIFY(!field<QCheckBox>("checkBoxHideZeroInDate")->isChecked());
    field<QCheckBox>("checkBoxHideZeroInDate")->setChecked(true);
    field<QRadioButton>("radioButtonSortAlphabetically")->setChecked(true);
    click("pushButtonSave");
    QTRY_VERIFY(dialog.isNull());
    QSettings stored(data + "/settings.ini", QSettings::IniFormat);
    QCOMPARE(stored.value("HideZeroInDate").toBool(), true);
    QCOMPARE(stored.value("orderComboAlphabetically").toBool(), true);
    open();
    QVERIFY(field<QCheckBox>("checkBoxHideZeroInDate")->isChecked());
    QVERIFY(field<QRadioButton>("radioButtonSortAlphabetically")->isChecked());
    QVERIFY(!field<QRadioButton>("radioButtonSortByCount")->isChecked());
}

void PreferencesDialogTest::withoutDictionarySpellingIsOff()
{
    // A fresh data folder has no dictionary, so the spell checker cannot start.
    QVERIFY(!SpellChecker::init());
    open();
    QLabel *state = field<QLabel>("labelSpellCheckerState");
    QCOMPARE(state->text(), QString("Не удалось найти словари для проверки орфографии, обновите или переустановите "
                                    "программу."));
    QCOMPARE(state->styleSheet(), QString("color: red;"));
    QVERIFY(!field<QCheckBox>("checkBoxSpellChecking")->isEnabled());
    QVERIFY(!field<QWidget>("groupBoxAddWord")->isEnabled());
    // Even when reached, adding a word without a spell checker writes no word list.
    const QString userList = TestEnvironment::instance()->settingsPath() + "/dict/user.dic";
    const bool listBefore = QFileInfo::exists(userList);
    const QByteArray before = TestFiles::readFile(userList);
    field<QLineEdit>("lineEditUserWord")->setText("Зведок");
    // The slot is called directly because its group is disabled, and a click would not reach it.
    dialog->on_pushButtonAddWord_clicked();
    QCOMPARE(QFileInfo::exists(userList), listBefore);
    QCOMPARE(TestFiles::readFile(userList), before);
}

void PreferencesDialogTest::wordAddedToTheUserList()
{
    fillDataFolder();
    // Starts now, because fillDataFolder() put a dictionary in the data folder.
    QVERIFY(SpellChecker::init());
    open();
    QVERIFY(field<QLabel>("labelSpellCheckerState")->text().isEmpty());
    QCheckBox *spelling = field<QCheckBox>("checkBoxSpellChecking");
    QVERIFY(spelling->isEnabled() && spelling->isChecked());
    QVERIFY(field<QWidget>("groupBoxAddWord")->isEnabled());
    spelling->setChecked(false);
    QVERIFY(!field<QWidget>("groupBoxAddWord")->isEnabled());
    spelling->setChecked(true);

    const QString userList = TestEnvironment::instance()->settingsPath() + "/dict/user.dic";
    const QByteArray before = TestFiles::readFile(userList);
    field<QLineEdit>("lineEditUserWord")->setText("   ");
    click("pushButtonAddWord");
    // A word of blanks only adds nothing to the list.
    QCOMPARE(TestFiles::readFile(userList), before);

    QVERIFY(!SpellChecker::instance()->spell("Зведок"));
    field<QLineEdit>("lineEditUserWord")->setText(" Зведок ");
    click("pushButtonAddWord");
    QVERIFY(field<QLineEdit>("lineEditUserWord")->text().isEmpty());
    // The surrounding spaces are trimmed, the field is cleared, and the word is known at once.
    QVERIFY(SpellChecker::instance()->spell("Зведок"));
    // The list is written in Windows-1251, one word per line.
    QVERIFY(TestFiles::readFile(userList).endsWith(QTextCodec::codecForName("windows-1251")->fromUnicode("Зведок\n")));
    // The next start reads it back from the file.
    SpellChecker::release();
    QVERIFY(SpellChecker::init());
    QVERIFY(SpellChecker::instance()->spell("Зведок"));
    // A near spelling stays unknown, so only the exact word was added.
    QVERIFY(!SpellChecker::instance()->spell("Зведак"));

    spelling->setChecked(false);
    click("pushButtonSave");
    QTRY_VERIFY(dialog.isNull());
    // Whether spelling is on is kept in the user settings, not the data settings.
    QCOMPARE(Database::userSettings()->value("SpellChecker/enabled").toBool(), false);
}

void PreferencesDialogTest::dataPathChecks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("exists");

    // CURRENT, ROOT and DATANAME are placeholders replaced in the test. This path resolves back to
    // the data folder itself.
    QTest::newRow("current folder written differently") << "CURRENT/../DATANAME/." << "" << "уже хранятся" << false
                                                        << true;
    // A relative path is refused, and nothing may be created under the current directory.
    QTest::newRow("relative folder") << "relative/data" << "" << "введён некорректно" << false << false;
    QTest::newRow("missing folder, not created") << "ROOT/new/data" << "No" << "не существует" << false << false;
    QTest::newRow("missing folder, created") << "ROOT/new/data" << "Yes" << "не существует" << true << true;
    QTest::newRow("empty folder") << "ROOT/empty" << "" << "" << true << true;
}

void PreferencesDialogTest::dataPathChecks()
{
    QFETCH(QString, path);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(bool, accepted);
    QFETCH(bool, exists);
    // A root per row, named from the data tag with spaces made underscores, so the rows do not
    // share folders.
    const QString root = TestEnvironment::instance()->root() + "/" + QString(QTest::currentDataTag()).replace(' ', '_');
    QDir().mkpath(root + "/empty");
    // Example: with data at /t/d, the first row becomes "/t/d/../d/.", which is the data folder
    // again.
    path.replace("CURRENT", data).replace("ROOT", root).replace("DATANAME", QFileInfo(data).fileName());
    open();
    if (!message.isEmpty())
        answerer->expectBox("Внимание!", message,
                            answer == "Yes"  ? QDialogButtonBox::Yes
                            : answer == "No" ? QDialogButtonBox::No
                                             : QDialogButtonBox::Ok);
    QCOMPARE(dialog->checkDataPath(path), accepted);
    QCOMPARE(QFileInfo::exists(path), exists);
    QVERIFY(!QFileInfo::exists(QDir::currentPath() + "/relative"));
    if (accepted)
        QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // A check alone must never ask the program to quit.
    QVERIFY(!programToldToQuit());
}

void PreferencesDialogTest::onlyChangingTheFolderWritesTheDefaultForAnEmptyField()
{
    open();
    QCOMPARE(field<QLineEdit>("lineEditDataPath")->text(), data);
    // An empty field stands for the default folder.
    field<QLineEdit>("lineEditDataPath")->clear();
    answerer->expectBox("Внимание!", "место расположения", QDialogButtonBox::Yes);
    answerer->expectBox("Внимание!", "успешно изменён", QDialogButtonBox::Ok);
    click("pushButtonSetDataPath");
    QVERIFY(programToldToQuit());
    QVERIFY(!defaultDataPath().isEmpty());
    // The default path is stored, not an empty string.
    QCOMPARE(storedDataPath(), defaultDataPath());
}

void PreferencesDialogTest::browseOnlyFillsTheField()
{
    const QString chosen = TestEnvironment::instance()->root() + "/browsed";
    QVERIFY(QDir().mkpath(chosen));
    open();
    // The file dialog is answered with the chosen folder.
    answerer->expectFileDialog(chosen);
    click("pushButtonBrowse");
    QVERIFY(answerer->allAnswered());
    QCOMPARE(field<QLineEdit>("lineEditDataPath")->text(), chosen);
    // Browsing only fills the field: the stored path stays the same.
    QCOMPARE(storedDataPath(), data);
    QVERIFY(!programToldToQuit());
}

void PreferencesDialogTest::moveCarriesEveryFileAndLeavesNothingBehind()
{
    fillDataFolder();
    const QMap<QString, QByteArray> before = dataFiles(data);
    const QString documents = documentsInUse();
    const QString target = TestEnvironment::instance()->root() + "/moved";
    open();
    // The target does not exist yet, so the first question is whether to create it. When
    // answerTransfer() looks, the target is still missing, so it expects only the move question.
    answerer->expectBox("Внимание!", "не существует", QDialogButtonBox::Yes);
    answerTransfer(target, true);
    answerer->expectBox("Внимание!", "успешно изменён", QDialogButtonBox::Ok);
    click("pushButtonMoveData");
    QVERIFY(answerer->allAnswered());
    QVERIFY(programToldToQuit());

    QCOMPARE(storedDataPath(), target);
    QMap<QString, QByteArray> after = dataFiles(target);
    // settings.ini is taken out because the program writes to it again. It is checked only to
    // still hold the proxy host.
    QVERIFY(after.take("settings.ini").contains("proxy.college.local"));
    QMap<QString, QByteArray> expected = before;
    expected.remove("settings.ini");
    QCOMPARE(after, expected);
    QCOMPARE(documentsIn(target + "/Zvedoc.db"), documents);
    // The program closes after the move: what it writes then must not bring the old folder back.
    Database::release();
    // Hidden entries are listed too, so nothing at all may be left in the old folder.
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void PreferencesDialogTest::copyKeepsTheSources()
{
    fillDataFolder();
    QMap<QString, QByteArray> before = dataFiles(data);
    const QString documents = documentsInUse();
    const QString target = TestEnvironment::instance()->root() + "/copied";
    // The target exists but is empty, so there is neither a "does not exist" question nor a
    // "contains files" question.
    QVERIFY(QDir().mkpath(target));
    open();
    answerTransfer(target, false);
    answerer->expectBox("Внимание!", "успешно изменён", QDialogButtonBox::Ok);
    click("pushButtonCopyData");
    QVERIFY(programToldToQuit());
    QCOMPARE(storedDataPath(), target);
    Database::release();
    // The old folder's settings keep what they held; the clean close is stamped into them on release.
    QMap<QString, QByteArray> after = dataFiles(data);
    QVERIFY(after.take("settings.ini").contains("proxy.college.local"));
    before.remove("settings.ini");
    QCOMPARE(after, before);
    QCOMPARE(documentsIn(data + "/Zvedoc.db"), documents);
    QCOMPARE(documentsIn(target + "/Zvedoc.db"), documents);
    // The target gets the templates as well.
    QCOMPARE(dataFiles(target)["reports/id120.zvrpt"], before["reports/id120.zvrpt"]);
}

void PreferencesDialogTest::failedCopyRemovesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("failedFile");
    QTest::addColumn<QString>("cause");
    QTest::newRow("read-only dictionary folder") << "read-only" << "dict/ru_RU.aff"
                                                 << (geteuid() == 0 ? "диск доступен только для чтения"
                                                                    : "нет права записи в папку");
    // An empty cause is contained in any text, so this row requires only the common line saying no
    // file was removed.
    QTest::newRow("file size limit at the database") << "full disk" << "Zvedoc.db" << "";
    QTest::newRow("3 MB disk filled") << "tmpfs" << "Zvedoc.db" << "на диске не хватает места";
}

// The templates are copied before the failure: none of their sources may go, and none of their
// copies stays in the target.
void PreferencesDialogTest::failedCopyRemovesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, failedFile);
    QFETCH(QString, cause);
    // 3000 documents make the database larger than the 400 KB file size limit set below.
    fillDataFolder(3000);
    const QMap<QString, QByteArray> before = dataFiles(data);
    const QString documents = documentsInUse();
    const QString target = TestEnvironment::instance()->root() + "/failed-" + fault;
    std::unique_ptr<TmpfsMount> disk(fault == "tmpfs" ? new TmpfsMount(target, 3 * 1024) : nullptr);
    if (disk && !disk->isMounted())
        QSKIP(qPrintable("a full disk needs a tmpfs: " + disk->whyNot()));
    QVERIFY(QDir().mkpath(target + "/dict"));
    // A template of theirs in the target. The box about replacing it is answered Yes, yet it must
    // still hold "theirs" after the failure.
    QVERIFY(TestFiles::writeFile(target + "/reports/id121.zvrpt", "theirs"));
    if (disk)
        QVERIFY(disk->fill(300 * 1024));
    if (fault == "read-only") {
        if (geteuid() == 0) {
            if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", target + "/dict"}) != 0)
                QSKIP("a read-only tmpfs cannot be mounted here");
            mountPoints << target + "/dict";
        } else {
            // Owner read and search only (0500), so no file can be created in the folder.
            QVERIFY(QFile::setPermissions(target + "/dict", QFile::ReadOwner | QFile::ExeOwner));
        }
    }
    QVERIFY(QFileInfo(Database::databaseFilePath()).size() > 600 * 1024);
    open();
    answerTransfer(target, true);
    answerer->expectBox("Внимание!", target + "/reports/id121.zvrpt", QDialogButtonBox::Yes);
    // The failure box must name the source file whose copy failed.
    answerer->expectBox("Внимание!", "Не удалось скопировать файл " + data + "/" + failedFile, QDialogButtonBox::Ok);
    {
        // Limited only around the click, so the test's own later writes are not cut. 400 × 1024 =
        // 409,600 bytes is less than the database's 600 KB or more, so copying it fails.
        std::unique_ptr<FileSizeLimit> limit(fault == "full disk" ? new FileSizeLimit(400 * 1024) : nullptr);
        click("pushButtonMoveData");
    }
    QVERIFY(answerer->allAnswered());
    // The failure box is the last one shown.
    const QString told = answerer->seen().last().text;
    QVERIFY2(told.contains("Ни один файл не удалён"), qPrintable(told));
    QVERIFY2(told.contains(cause), qPrintable(told));
    QVERIFY(!programToldToQuit());

    QCOMPARE(storedDataPath(), data);
    QCOMPARE(dataFiles(data), before);
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM SpoDocuments"), QString("3000"));
    QCOMPARE(documentsInUse(), documents);
    // Only their file is left: the template copies made before the failure were removed.
    QCOMPARE(filesUnder(target), QStringList{"reports/id121.zvrpt"});
    QCOMPARE(TestFiles::readFile(target + "/reports/id121.zvrpt"), QByteArray("theirs"));
}

// The target folder itself lies on a disk mounted read-only: that is what the clerk is told.
void PreferencesDialogTest::readOnlyDiskIsNamed()
{
    fillDataFolder();
    const QString target = TestEnvironment::instance()->root() + "/read-only-disk";
    if (geteuid() != 0)
        QSKIP("mounting a read-only tmpfs needs root");
    QVERIFY(QDir().mkpath(target));
    QCOMPARE(QProcess::execute("mount", {"-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", target}), 0);
    mountPoints << target;
    open();
    field<QLineEdit>("lineEditDataPath")->setText(target);
    // A single box. The confirmation questions never come because the disk is refused first.
    answerer->expectBox("Внимание!", "доступен только для чтения", QDialogButtonBox::Ok);
    click("pushButtonMoveData");
    QVERIFY(answerer->allAnswered());
    // The message names the read-only disk, not a lack of rights.
    QVERIFY2(!answerer->seen().last().text.contains("недостаточно прав"), qPrintable(answerer->seen().last().text));
    QVERIFY(!programToldToQuit());
    QCOMPARE(storedDataPath(), data);
}

void PreferencesDialogTest::moveOntoAnotherProgramsDatabase_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<bool>("writeAheadLog");
    QTest::addColumn<bool>("moved");
    // Killed writers leave a journal or log, which the move must clear before it may replace the
    // database. Live programs make the move refuse.
    QTest::newRow("hot journal of a killed writer") << int(OtherProgram::KilledInATransaction) << false << true;
    QTest::newRow("log of a killed writer") << int(OtherProgram::KilledAfterWritingItsLog) << true << true;
    QTest::newRow("writer in a transaction") << int(OtherProgram::HoldsATransaction) << false << false;
    QTest::newRow("reader with a log") << int(OtherProgram::ReadsItsLog) << true << false;
}

// The clerk agrees to overwrite another program's database. Its journal or log must not reach the
// copy: played into it at the next start, they would replace its pages with the other database's.
void PreferencesDialogTest::moveOntoAnotherProgramsDatabase()
{
    QFETCH(int, program);
    QFETCH(bool, writeAheadLog);
    QFETCH(bool, moved);
    fillDataFolder();
    const QMap<QString, QByteArray> before = dataFiles(data);
    const QString documents = documentsInUse();
    // A folder per row, named from the data tag with spaces made hyphens.
    const QString target =
        TestEnvironment::instance()->root() + "/other-database-" + QString(QTest::currentDataTag()).replace(' ', '-');
    const QString theirs = target + "/Zvedoc.db";
    QVERIFY(writeOtherDatabase(theirs, writeAheadLog));
    const pid_t other = runOtherProgram(theirs, OtherProgram(program));
    QVERIFY(other >= 0);
    // Kills and reaps a live child on any way out of the test, including a failing check. A killed
    // one (0) needs nothing.
    const auto stopOther = qScopeGuard([other] {
        if (other > 0) {
            kill(other, SIGKILL);
            waitpid(other, nullptr, 0);
        }
    });
    const QString left = writeAheadLog ? theirs + "-wal" : theirs + "-journal";
    // A killed writer must have left a non-empty journal or log. A live program need not have.
    QVERIFY2(QFileInfo(left).size() > 0 || other > 0, qPrintable(left));

    open();
    answerTransfer(target, true);
    if (moved) {
        // The box naming their database is answered Yes, agreeing to replace it.
        answerer->expectBox("Внимание!", theirs, QDialogButtonBox::Yes);
        answerer->expectBox("Внимание!", "успешно изменён", QDialogButtonBox::Ok);
    } else {
        answerer->expectBox("Внимание!", "пользуется другая программа", QDialogButtonBox::Ok);
    }
    click("pushButtonMoveData");
    QVERIFY(answerer->allAnswered());
    QCOMPARE(programToldToQuit(), moved);
    if (!moved) {
        QCOMPARE(storedDataPath(), data);
        QCOMPARE(dataFiles(data), before);
        QCOMPARE(filesUnder(target).filter(".zvrpt"), QStringList());
        // Had it begun after the move's question, the copy would still not take its place.
        DataFolderTransfer transfer(data, target);
        // The transfer takes the target's work lock itself here, as a move that had already
        // started would.
        QCOMPARE(transfer.claimDestination(), WorkLock::Result::Taken);
        QString failedFile;
        QString reason;
        // An answer callback that always says yes, with the failed file and the reason returned
        // through the pointers. The copy must still fail.
        QVERIFY(!transfer.copyAll([](const QString &) { return true; }, &failedFile, &reason));
        QVERIFY2(reason.contains("пользуется другая программа"), qPrintable(reason));
        QCOMPARE(filesUnder(target).filter(".zvrpt"), QStringList());
        return;
    }
    // After the move, no journal, log or shared-memory file remains beside the copy.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QVERIFY2(!QFileInfo::exists(theirs + suffix), suffix);
    Database::release();
    // The replaced database is whole and holds this program's documents, not theirs.
    QCOMPARE(SqlHelpers::scalarInFile(theirs, "PRAGMA integrity_check"), QString("ok"));
    QCOMPARE(documentsIn(theirs), documents);
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// A folder shared with other accounts, whose files could be read by all: the moved ones stay the clerk's.
void PreferencesDialogTest::movedFilesStayPrivate()
{
    fillDataFolder();
    const QString target = TestEnvironment::instance()->root() + "/open-to-all";
    const QStringList replaced{"reports/id120.zvrpt", "settings.ini", "Zvedoc.db"};
    for (const QString &name : replaced) {
        // Files of another account, readable and writable by all (0666), in a folder open to all
        // (0777).
        QVERIFY(TestFiles::writeFile(target + "/" + name, "theirs"));
        QCOMPARE(::chmod(QFile::encodeName(target + "/" + name).constData(), 0666), 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0777), 0);
    open();
    answerTransfer(target, true);
    for (const QString &name : replaced)
        answerer->expectBox("Внимание!", target + "/" + name, QDialogButtonBox::Yes);
    answerer->expectBox("Внимание!", "успешно изменён", QDialogButtonBox::Ok);
    click("pushButtonMoveData");
    QVERIFY(answerer->allAnswered());
    QVERIFY(programToldToQuit());

    // After the move the folder is 0700 and every file 0600, the replaced ones included.
    QCOMPARE(modeOf(target), 0700);
    for (const QString &name : filesUnder(target))
        QVERIFY2(modeOf(target + "/" + name) == 0600, qPrintable(name + QString::number(modeOf(target + "/" + name), 8)));
    QVERIFY(filesUnder(target).contains("Zvedoc.db"));
}

// A FIFO where the database would go: it is named, and stays what it is.
void PreferencesDialogTest::targetThatIsNoFileIsRefused()
{
    fillDataFolder();
    const QMap<QString, QByteArray> before = dataFiles(data);
    const QString target = TestEnvironment::instance()->root() + "/with-a-fifo";
    QVERIFY(QDir().mkpath(target));
    // A FIFO where the database would be copied to.
    QCOMPARE(mkfifo(QFile::encodeName(target + "/Zvedoc.db").constData(), 0600), 0);
    open();
    answerTransfer(target, true);
    answerer->expectBox("Внимание!", "лежит не файл", QDialogButtonBox::Ok);
    click("pushButtonMoveData");
    QVERIFY(answerer->allAnswered());
    QVERIFY(!programToldToQuit());
    // It is still a FIFO, and nothing else was written beside it.
    QVERIFY(QFileInfo(target + "/Zvedoc.db").exists() && !QFileInfo(target + "/Zvedoc.db").isFile());
    QCOMPARE(filesUnder(target), QStringList{"Zvedoc.db"});
    QCOMPARE(storedDataPath(), data);
    QCOMPARE(dataFiles(data), before);
}

// Templates the clerk made and the database's backups go with the data; a file the program does not
// keep stays, and is named.
void PreferencesDialogTest::moveCarriesTheUsersOwnTemplatesAndBackups()
{
    fillDataFolder();
    const QByteArray diploma = ownTemplate + " мой";
    // A template of the user's own, whose name is not in ReportList.
    QVERIFY(TestFiles::writeFile(data + "/reports/Мой диплом.zvrpt", diploma));
    const QString backupName = "Zvedoc_10-15_01-03-2026.bak";
    // A backup made with the program's own copy routine. An empty result means success.
    QCOMPARE(copyDatabase(QSqlDatabase::database(), data + "/" + backupName), QString());
    const QByteArray backup = TestFiles::readFile(data + "/" + backupName);
    // A file the program does not keep. It must stay behind and be named.
    QVERIFY(TestFiles::writeFile(data + "/заметки.txt", "записи секретаря"));
    const QString target = TestEnvironment::instance()->root() + "/with-own-files";
    open();
    answerer->expectBox("Внимание!", "не существует", QDialogButtonBox::Yes);
    answerTransfer(target, true);
    answerer->expectBox("Внимание!", "остались файлы", QDialogButtonBox::Ok);
    answerer->expectBox("Внимание!", "успешно изменён", QDialogButtonBox::Ok);
    click("pushButtonMoveData");
    QVERIFY(answerer->allAnswered());
    QVERIFY(programToldToQuit());

    QCOMPARE(TestFiles::readFile(target + "/reports/Мой диплом.zvrpt"), diploma);
    QCOMPARE(TestFiles::readFile(target + "/" + backupName), backup);
    // The box before last, the one just before the success box, lists what stayed. It names the
    // notes and no template.
    const QString told = answerer->seen().at(answerer->seen().size() - 2).text;
    QVERIFY2(told.contains(data + "/заметки.txt") && !told.contains(".zvrpt"), qPrintable(told));
    Database::release();
    // Only the notes file is left in the old folder.
    QCOMPARE(filesUnder(data), QStringList{"заметки.txt"});
}

void PreferencesDialogTest::pathWithDotsIsTakenClean_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // DATA and ROOT are placeholders. This path resolves to the data folder itself, and is
    // refused.
    QTest::newRow("the data folder through a missing one") << "DATA/nonexistent/.." << "";
    // This path resolves to ROOT/clean. The question quotes that clean path.
    QTest::newRow("a new folder through a missing one") << "ROOT/nonexistent/../clean/." << "ROOT/clean";
}

void PreferencesDialogTest::pathWithDotsIsTakenClean()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const QString root = TestEnvironment::instance()->root();
    typed.replace("DATA", data).replace("ROOT", root);
    stored.replace("ROOT", root);
    const QString documents = documentsInUse();
    open();
    field<QLineEdit>("lineEditDataPath")->setText(typed);
    if (stored.isEmpty()) {
        answerer->expectBox("Внимание!", "уже хранятся", QDialogButtonBox::Ok);
    } else {
        answerer->expectBox("Внимание!", "не существует", QDialogButtonBox::Yes);
        answerer->expectBox("Внимание!", "перенести файлы базы данных, настроек и шаблонов бланков в каталог '" + stored + "?'",
                            QDialogButtonBox::Yes);
        answerer->expectBox("Внимание!", "успешно изменён", QDialogButtonBox::Ok);
    }
    click("pushButtonMoveData");
    QVERIFY(answerer->allAnswered());
    QCOMPARE(programToldToQuit(), !stored.isEmpty());
    QCOMPARE(storedDataPath(), stored.isEmpty() ? data : stored);
    QVERIFY(!QFileInfo::exists(data + "/nonexistent"));
    // Neither "nonexistent" folder was created: the path was cleaned before any folder was made.
    QVERIFY(!QFileInfo::exists(root + "/nonexistent"));
    if (stored.isEmpty())
        return;
    Database::release();
    QCOMPARE(documentsIn(stored + "/Zvedoc.db"), documents);
}

void PreferencesDialogTest::transferRefusedWhileATransactionStands()
{
    fillDataFolder();
    const QString target = TestEnvironment::instance()->root() + "/during-edit";
    // An open transaction, as an edit window would hold one.
    QVERIFY(QSqlDatabase::database().transaction());
    open();
    field<QLineEdit>("lineEditDataPath")->setText(target);
    answerer->expectBox("Внимание!", "окна редактирования", QDialogButtonBox::Ok);
    click("pushButtonMoveData");
    QVERIFY(answerer->allAnswered());
    // The target is not even created.
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(storedDataPath(), data);
    QVERIFY(QFile::exists(data + "/reports/id120.zvrpt"));
    // The rollback succeeds, so the transaction was still open and nothing ended it.
    QVERIFY(QSqlDatabase::database().rollback());
}

void PreferencesDialogTest::existingFilesAreAskedAbout()
{
    fillDataFolder();
    const QString target = TestEnvironment::instance()->root() + "/occupied";
    QVERIFY(TestFiles::writeFile(target + "/reports/id120.zvrpt", "theirs 120"));
    QVERIFY(TestFiles::writeFile(target + "/reports/id121.zvrpt", "theirs 121"));
    const QByteArray own121 = TestFiles::readFile(data + "/reports/id121.zvrpt");
    open();
    answerTransfer(target, true);
    // id120 is replaced and id121 kept, so each file gets its own question.
    answerer->expectBox("Внимание!", target + "/reports/id120.zvrpt", QDialogButtonBox::Yes);
    answerer->expectBox("Внимание!", target + "/reports/id121.zvrpt", QDialogButtonBox::No);
    answerer->expectBox("Внимание!", "успешно изменён", QDialogButtonBox::Ok);
    click("pushButtonMoveData");
    QVERIFY(answerer->allAnswered());
    QVERIFY(programToldToQuit());
    QCOMPARE(TestFiles::readFile(target + "/reports/id120.zvrpt"), ownTemplate + "id120.zvrpt");
    QCOMPARE(TestFiles::readFile(target + "/reports/id121.zvrpt"), QByteArray("theirs 121"));
    // The carried template leaves the source.
    QVERIFY(!QFile::exists(data + "/reports/id120.zvrpt"));
    // Not carried over, so not taken away either.
    QCOMPARE(TestFiles::readFile(data + "/reports/id121.zvrpt"), own121);
}

// The test program has no default templates installed beside it: every template stays and is named.
void PreferencesDialogTest::restoreNamesTheTemplatesWithoutADefault()
{
    fillDataFolder();
    const QMap<QString, QByteArray> before = dataFiles(data);
    open();
    // Answered No, the first click changes nothing and shows no report.
    answerer->expectBox("Внимание!", "безвозвратно заменить", QDialogButtonBox::No);
    click("pushButtonRestoreReports");
    answerer->expectBox("Внимание!", "безвозвратно заменить", QDialogButtonBox::Yes);
    answerer->expectBox("Внимание!", "Не восстановлены", QDialogButtonBox::Ok);
    click("pushButtonRestoreReports");
    QVERIFY(answerer->allAnswered());
    const QString told = answerer->seen().last().text;
    for (const ReportInfo &info : ReportList::entries())
        QVERIFY2(told.contains(QString("«%1» (%2.zvrpt)").arg(info.shortTitle, info.templateId)), qPrintable(told));
    QVERIFY(!told.contains("Шаблоны восстановлены"));
    QCOMPARE(dataFiles(data), before);
}

void PreferencesDialogTest::restoreNamesAFolderInATemplatesPlace()
{
    fillDataFolder();
    const QString occupied = data + "/reports/id121.zvrpt";
    QVERIFY(QFile::remove(occupied));
    // A folder with a file inside now stands where the template file was.
    QVERIFY(TestFiles::writeFile(occupied + "/inside.txt", ownTemplate));
    const QMap<QString, QByteArray> before = dataFiles(data);
    open();
    answerer->expectBox("Внимание!", "безвозвратно заменить", QDialogButtonBox::Yes);
    answerer->expectBox("Внимание!", "Не восстановлены", QDialogButtonBox::Ok);
    click("pushButtonRestoreReports");
    QVERIFY(answerer->allAnswered());
    const QString told = answerer->seen().last().text;
    // The report names the path and says it is a folder, not a regular file.
    QVERIFY2(told.contains("«" + occupied + "» — не обычный файл (папка)"), qPrintable(told));
    QVERIFY(QFileInfo(occupied).isDir());
    QCOMPARE(TestFiles::readFile(occupied + "/inside.txt"), ownTemplate);
    QCOMPARE(dataFiles(data), before);
}

void PreferencesDialogTest::databaseCopyComparedRowByRow()
{
    fillDataFolder();
    const QString copy = TestEnvironment::instance()->root() + "/compared.db";
    QCOMPARE(copyDatabase(QSqlDatabase::database(), copy), QString());
    QVERIFY(sameDatabaseContents(QSqlDatabase::database(), copy));
    // The main connection lists only its main database, so copying left nothing attached to it.
    QCOMPARE(SqlHelpers::column("PRAGMA database_list").size(), 1);

    const QStringList changes{"UPDATE SpoDocuments SET fio1 = 'Петров 2' WHERE fio1 = 'Иванов 2'",
                              "DELETE FROM SpoDocuments WHERE fio1 = 'Петров 2'",
                              "INSERT INTO SpoDocuments (fio1) VALUES ('Иванов 2')"};
    for (const QString &change : changes) {
        {
            // Scoped, so this connection to the copy is closed before the comparison.
            SqlHelpers::SideConnection side(copy);
            QCOMPARE(side.run(change), QString());
        }
        QVERIFY2(!sameDatabaseContents(QSqlDatabase::database(), copy), qPrintable(change));
    }
    // Comparing left nothing attached to the main connection either.
    QCOMPARE(SqlHelpers::column("PRAGMA database_list").size(), 1);
}

void PreferencesDialogTest::mainWindowAppliesTheProxyAndOpensOnePreferencesDialog()
{
    QSettings *dataSettings = Database::dataSettings();
    dataSettings->setValue("Proxy/enabled", true);
    dataSettings->setValue("Proxy/hostName", "127.0.0.1");
    dataSettings->setValue("Proxy/port", 1080);
    // The current version and no tips, so the window shows no start-up boxes.
    Database::userSettings()->setValue("Zvedoc/last_started_version", ProductTypeInfo::versionString());
    Database::userSettings()->setValue("Zvedoc/showTipsOnStartup", false);
    TestEnvironment::keepServersLocal(data);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "stale.example", 8080));

    MainWindow window;
    // Retried, because the window may apply the proxy only once events run.
    QTRY_COMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::Socks5Proxy);
    QCOMPARE(QNetworkProxy::applicationProxy().port(), quint16(1080));

    QAction *preferences = window.findChild<QAction *>("actionPreferences");
    QVERIFY(preferences);
    preferences->trigger();
    QList<PreferencesDialog *> opened = window.findChildren<PreferencesDialog *>();
    QCOMPARE(opened.size(), 1);
    dialog = opened.first();
    // From the menu the dialog is application-modal.
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog->isVisible());
    dialog->hide();
    // Made non-modal, as open() does, so the test can go on while it is shown.
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    preferences->trigger();
    // A second trigger while the dialog is open creates no second one.
    QCOMPARE(window.findChildren<PreferencesDialog *>().size(), 1);

    click("pushButtonCancel");
    QTRY_VERIFY(dialog.isNull());
    // Once the first is closed, a trigger opens a new one.
    preferences->trigger();
    opened = window.findChildren<PreferencesDialog *>();
    QCOMPARE(opened.size(), 1);
    // Deleted by hand: the dialog pointer was not set to this one, so cleanup() would not delete
    // it.
    delete opened.first();
}

void PreferencesDialogTest::sameFolderByAnotherNameIsRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("move") << "pushButtonMoveData";
    QTest::newRow("copy") << "pushButtonCopyData";
    QTest::newRow("only change") << "pushButtonSetDataPath";
}

// A bind mount gives the data folder a second name that no path comparison sees through: nothing
// may be copied onto itself, removed as a source, or pointed at.
void PreferencesDialogTest::sameFolderByAnotherNameIsRefused()
{
    QFETCH(QString, button);
    fillDataFolder();
    const QMap<QString, QByteArray> before = dataFiles(data);
    const QString documents = documentsInUse();
    const QString alias = TestEnvironment::instance()->root() + "/alias-" + button;
    if (!bindMount(data, alias))
        QSKIP("a bind mount needs root");
    open();
    field<QLineEdit>("lineEditDataPath")->setText(alias);
    // "Only change" first asks whether to change the location; the others go straight to the
    // refusal.
    if (button == "pushButtonSetDataPath")
        answerer->expectBox("Внимание!", "место расположения", QDialogButtonBox::Yes);
    // The refusal names both the alias and the data folder it stands for.
    answerer->expectBox("Внимание!",
                        "Настройки уже хранятся в указанном каталоге:\n" + alias + " — другое имя каталога " + data,
                        QDialogButtonBox::Ok);
    click(button.toLatin1().constData());
    QVERIFY(answerer->allAnswered());
    QVERIFY(!programToldToQuit());

    QCOMPARE(storedDataPath(), data);
    QCOMPARE(dataFiles(data), before);
    QCOMPARE(documentsInUse(), documents);
    // The database file itself still holds the documents once closed.
    Database::release();
    QCOMPARE(documentsIn(data + "/Zvedoc.db"), documents);
}

void PreferencesDialogTest::nestedFoldersByAnotherName_data()
{
    QTest::addColumn<bool>("targetInside");
    QTest::newRow("target inside the source") << true;
    QTest::newRow("source inside the target") << false;
}

// One folder below the other, reached by another name: the move carries every file and loses none.
void PreferencesDialogTest::nestedFoldersByAnotherName()
{
    QFETCH(bool, targetInside);
    const QString outer = TestEnvironment::instance()->root() + "/outer-" + QString::number(targetInside);
    // For the source-inside-target row, the data folder is moved under outer first.
    if (!targetInside) {
        Database::release();
        TestEnvironment::instance()->setDataPath(outer + "/data");
        data = outer + "/data";
        QVERIFY(Database::init());
    }
    fillDataFolder();
    const QMap<QString, QByteArray> before = dataFiles(data);
    const QString documents = documentsInUse();
    const QString alias = TestEnvironment::instance()->root() + "/alias-nested-" + QString::number(targetInside);
    if (!bindMount(targetInside ? data : outer, alias))
        QSKIP("a bind mount needs root");
    // Example: with targetInside, the target is alias/inner, which is data/inner by its own name.
    // Without it, the target is alias, which is outer, and data is outer/data inside it.
    const QString target = targetInside ? alias + "/inner" : alias;
    const QString targetByItsOwnName = targetInside ? data + "/inner" : outer;

    open();
    if (targetInside)
        answerer->expectBox("Внимание!", "не существует", QDialogButtonBox::Yes);
    answerTransfer(target, true);
    answerer->expectBox("Внимание!", "успешно изменён", QDialogButtonBox::Ok);
    click("pushButtonMoveData");
    QVERIFY(answerer->allAnswered());
    QVERIFY(programToldToQuit());
    Database::release();

    QCOMPARE(storedDataPath(), target);
    QMap<QString, QByteArray> after = dataFiles(targetByItsOwnName);
    QVERIFY(after.take("settings.ini").contains("proxy.college.local"));
    QMap<QString, QByteArray> expected = before;
    expected.remove("settings.ini");
    QCOMPARE(after, expected);
    QCOMPARE(documentsIn(targetByItsOwnName + "/Zvedoc.db"), documents);
    QVERIFY(!QFileInfo::exists(data + "/Zvedoc.db"));
    // The old data files are gone, under any name.
    QVERIFY(!QFileInfo::exists(data + "/reports/id120.zvrpt"));
}

// The target's template folder is the data folder's own under another name: those files are
// already there; they are neither asked about nor copied onto themselves, and never removed.
void PreferencesDialogTest::fileThatIsItsOwnCopyIsNeitherCopiedNorRemoved()
{
    fillDataFolder();
    const QMap<QString, QByteArray> before = dataFiles(data);
    const QString documents = documentsInUse();
    const QString target = TestEnvironment::instance()->root() + "/shares-reports";
    // target/reports becomes a second name of data/reports.
    if (!bindMount(data + "/reports", target + "/reports"))
        QSKIP("a bind mount needs root");
    open();
    answerTransfer(target, true);
    answerer->expectBox("Внимание!", "успешно изменён", QDialogButtonBox::Ok);
    click("pushButtonMoveData");
    QVERIFY(answerer->allAnswered());
    QVERIFY(programToldToQuit());
    Database::release();

    QCOMPARE(storedDataPath(), target);
    // Both names still read each template with its original bytes.
    for (const QString &name : templateFiles()) {
        QCOMPARE(TestFiles::readFile(data + "/reports/" + name), before["reports/" + name]);
        QCOMPARE(TestFiles::readFile(target + "/reports/" + name), before["reports/" + name]);
    }
    QCOMPARE(TestFiles::readFile(target + "/dict/ru_RU.dic"), before["dict/ru_RU.dic"]);
    // The dictionary, in no shared folder, was moved as usual.
    QVERIFY(!QFileInfo::exists(data + "/dict/ru_RU.dic"));
    QCOMPARE(documentsIn(target + "/Zvedoc.db"), documents);
    QVERIFY(!QFileInfo::exists(data + "/Zvedoc.db"));
}

// Copied, and only then does the destination's folder become the source's under another name:
// removing "the source" would take the only copy.
void PreferencesDialogTest::sourceThatBecameItsCopyIsNotRemoved()
{
    fillDataFolder();
    const QMap<QString, QByteArray> before = dataFiles(data);
    const QString target = TestEnvironment::instance()->root() + "/became-the-source";
    QVERIFY(QDir().mkpath(target + "/reports") && QDir().mkpath(target + "/dict"));
    // The transfer is driven by hand, so the mount can come between the copy and the removal.
    DataFolderTransfer transfer(data, target);
    QCOMPARE(transfer.claimDestination(), WorkLock::Result::Taken);
    QString failed;
    QString reason;
    QVERIFY(transfer.copyAll([](const QString &) { return true; }, &failed, &reason));
    // After the copy, data/reports is mounted on target/reports. Its files are now reachable by
    // both names, and removing them as sources would lose them.
    if (!bindMount(data + "/reports", target + "/reports"))
        QSKIP("a bind mount needs root");
    // The database connection is closed before the sources are removed.
    Database::close();
    // The removal runs and returns an empty list here.
    QCOMPARE(transfer.removeCopiedSources(), QStringList());
    for (const QString &name : templateFiles())
        QCOMPARE(TestFiles::readFile(data + "/reports/" + name), before["reports/" + name]);
    // The other sources, in no shared folder, were removed.
    QVERIFY(!QFileInfo::exists(data + "/dict/ru_RU.aff"));
    QVERIFY(!QFileInfo::exists(data + "/Zvedoc.db"));
    QVERIFY(QFileInfo::exists(target + "/Zvedoc.db"));
}

namespace {

// When this variable is set, main() runs holdLock() instead of the tests.
const char *const holderVariable = "ZV_PREFERENCES_HOLD_LOCK";

// A second process holding a lock file as a running copy of the program does, until killed.
class LockHolder
{
public:
    explicit LockHolder(const QString &lockPath)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(holderVariable, lockPath);
        process.setProcessEnvironment(env);
        // Starts this same test program, which sees the variable and holds the lock.
        process.start(QCoreApplication::applicationFilePath(), QStringList());
        QByteArray output;
        // Reads until a full line arrives, waiting up to 30 s at a time. A child that fails writes
        // no "HELD" line.
        while (!output.contains('\n') && process.waitForReadyRead(30000))
            output += process.readAllStandardOutput();
        // Holding only when the line starts with "HELD".
        held = output.startsWith("HELD");
    }
    // No holder outlives its scope.
    ~LockHolder() { kill(); }
    bool isHolding() const { return held; }
    void kill()
    {
        process.kill();
        // Reaps the killed process, waiting up to 10 s.
        process.waitForFinished(10000);
    }

private:
    QProcess process;
    bool held = false;
};

int holdLock(const QString &lockPath)
{
    WorkLock lock(lockPath);
    // Exit status 1 when the lock cannot be taken. "HELD" is printed only after it is taken.
    if (lock.take() != WorkLock::Result::Taken)
        return 1;
    std::fputs("HELD\n", stdout);
    // Output to a pipe is buffered, so it is flushed for the parent to read at once.
    std::fflush(stdout);
    for (;;)
        pause();
}

// What a move killed during its copies leaves: a whole copy of the database, a template copy
// begun, beside files that are no copy of a move's.
void writeLeftovers(const QString &target)
{
    QVERIFY(QDir().mkpath(target + "/reports"));
    // Files ending .part1 or .part2 are treated as a transfer's copies in the making.
    QCOMPARE(copyDatabase(QSqlDatabase::database(), target + "/Zvedoc.db.part1"), QString());
    QVERIFY(TestFiles::writeFile(target + "/reports/id120.zvrpt.part2", "{\"begun"));
    // These two names only look similar, and must be left alone.
    QVERIFY(TestFiles::writeFile(target + "/notes.part1", "the user's own"));
    QVERIFY(TestFiles::writeFile(target + "/Zvedoc.db.partial", "the user's own"));
}

}

void PreferencesDialogTest::partialCopiesOfAKilledMoveGoAtTheNextMove()
{
    fillDataFolder();
    const QString documents = documentsInUse();
    const QString target = TestEnvironment::instance()->root() + "/after-a-kill";
    writeLeftovers(target);
    {
        // The lock is taken and the holder killed. The lock file stays, but no process holds it.
        LockHolder killedMove(target + "/Zvedoc.lock");
        QVERIFY(killedMove.isHolding());
        killedMove.kill();
    }
    QVERIFY(QFileInfo::exists(target + "/Zvedoc.lock"));
    open();
    // The target already holds files, so both questions are expected.
    answerTransfer(target, false);
    answerer->expectBox("Внимание!", "успешно изменён", QDialogButtonBox::Ok);
    click("pushButtonCopyData");
    QVERIFY(answerer->allAnswered());
    QVERIFY(programToldToQuit());
    Database::release();

    // Only the two look-alike files remain: the earlier move's copies were cleared.
    QCOMPARE(QDir(target).entryList({"*.part*"}, QDir::Files), QStringList({"notes.part1", "Zvedoc.db.partial"}));
    // The begun template copy is gone as well.
    QCOMPARE(QDir(target + "/reports").entryList({"*.part*"}, QDir::Files), QStringList());
    QCOMPARE(documentsIn(target + "/Zvedoc.db"), documents);
    QCOMPARE(documentsIn(data + "/Zvedoc.db"), documents);
}

// Another running copy works on the folder, or moves its data into it: its copies in the making
// stay, and nothing is carried there.
void PreferencesDialogTest::partialCopyOfALiveMoveStays()
{
    fillDataFolder();
    const QMap<QString, QByteArray> before = dataFiles(data);
    const QString target = TestEnvironment::instance()->root() + "/being-written";
    writeLeftovers(target);
    const QByteArray partial = TestFiles::readFile(target + "/Zvedoc.db.part1");
    LockHolder liveMove(target + "/Zvedoc.lock");
    QVERIFY(liveMove.isHolding());
    open();
    answerTransfer(target, true);
    // Refused because the lock is held by a live process.
    answerer->expectBox("Внимание!", "работает другая запущенная копия программы", QDialogButtonBox::Ok);
    click("pushButtonMoveData");
    QVERIFY(answerer->allAnswered());
    QVERIFY(!programToldToQuit());

    QCOMPARE(storedDataPath(), data);
    QCOMPARE(dataFiles(data), before);
    QCOMPARE(TestFiles::readFile(target + "/Zvedoc.db.part1"), partial);
    QVERIFY(QFileInfo::exists(target + "/reports/id120.zvrpt.part2"));
    // Nothing was carried into the target, not even the dictionary folder.
    QVERIFY(!QFileInfo::exists(target + "/Zvedoc.db"));
    QVERIFY(!QFileInfo::exists(target + "/dict"));
}

// A move killed in the middle of the database copy (by the file size limit's signal, as a kill
// comes at any moment): the next start finds the copy by the note the move left, and removes it
// once no running copy holds that folder.
void PreferencesDialogTest::databaseCopyKilledMidwayIsClearedAtTheNextStart()
{
    fillDataFolder(3000);
    const QMap<QString, QByteArray> before = dataFiles(data);
    const QString documents = documentsInUse();
    const QString target = TestEnvironment::instance()->root() + "/killed-midway";
    QVERIFY(QDir().mkpath(target + "/reports") && QDir().mkpath(target + "/dict"));
    QVERIFY(QFileInfo(Database::databaseFilePath()).size() > 600 * 1024);
    const ChildProcess::Result killed = ChildProcess::run(
        [&] {
            // No core file is left by the signal that ends the child.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            DataFolderTransfer transfer(data, target);
            // Claiming comes before the size limit, so the lock's own writes are not limited.
            if (transfer.claimDestination() != WorkLock::Result::Taken)
                return QByteArray("not claimed");
            const rlimit limit{400 * 1024, 400 * 1024};
            // Limits any file to 409,600 bytes. Copying the database, over 600 KB, then raises
            // SIGXFSZ, whose default action ends the process.
            setrlimit(RLIMIT_FSIZE, &limit);
            QString failed;
            QString reason;
            transfer.copyAll([](const QString &) { return true; }, &failed, &reason);
            return QByteArray("not killed");
        },
        60000);
    // Neither marker string came back: the child died in copyAll().
    QCOMPARE(killed.output, QByteArray());
    QCOMPARE(killed.signal, SIGXFSZ);
    // The templates copied before the database are whole. The database copy exists only under its
    // .part1 name.
    QVERIFY(QFileInfo(target + "/Zvedoc.db.part1").size() > 0);
    QVERIFY(QFileInfo::exists(target + "/reports/id120.zvrpt"));
    QVERIFY(!QFileInfo::exists(target + "/Zvedoc.db"));

    // Stands for a start of the program: the settings are reloaded, the leftovers of killed
    // transfers are handled, and the note about an unfinished transfer is returned.
    const auto nextStart = [&] {
        Database::releaseSettings();
        DataFolderTransfer::removeWhatKilledTransfersLeft(false);
        return Database::userSettings()->value("Zvedoc/unfinishedDataTransfer").toString();
    };
    {
        LockHolder otherCopy(target + "/Zvedoc.lock");
        QVERIFY(otherCopy.isHolding());
        // While another copy holds the target's lock, the note stays and the partial database is
        // kept.
        QCOMPARE(nextStart(), target);
        QVERIFY(QFileInfo::exists(target + "/Zvedoc.db.part1"));
    }
    // With the holder killed at the end of its scope, the note is cleared and the partial copy
    // removed.
    QCOMPARE(nextStart(), QString());
    QVERIFY(!QFileInfo::exists(target + "/Zvedoc.db.part1"));
    // The finished template copy in the target is left as it is.
    QCOMPARE(TestFiles::readFile(target + "/reports/id120.zvrpt"), before["reports/id120.zvrpt"]);
    QCOMPARE(storedDataPath(), data);
    QCOMPARE(dataFiles(data), before);
    QCOMPARE(documentsInUse(), documents);
    Database::release();
    QCOMPARE(documentsIn(data + "/Zvedoc.db"), documents);
}

int main(int argc, char **argv)
{
    // The child started by LockHolder runs only holdLock() and never the tests.
    if (qEnvironmentVariableIsSet(holderVariable))
        return holdLock(qEnvironmentVariable(holderVariable));
    return runTestObject<PreferencesDialogTest>(argc, argv);
}
#include "tst_preferencesdialog.moc"
