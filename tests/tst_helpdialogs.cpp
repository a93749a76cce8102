/*
 * Tests the tips dialog, the about dialog and the main-window commands that open them, as one
 * QtTest object run from main. Each test opens a settled window through MainWindowStart or builds
 * a dialog without a parent, then checks named child widgets, the user and data settings of
 * Database, and the links recorded by OpenedLinks. The tests share the settings store:
 * initTestCase marks the running version as already started, cleanup deletes leftover dialogs and
 * switches startup tips off, and each forum test puts the forum key back afterwards. main also
 * serves as a child program that prints one first tip, which the randomness test collects.
 */
#include "core/producttypeinfo.h"
#include "database/database.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/tipsdialog.h"
#include "mainwindowstart.h"
#include "modalanswerer.h"
#include "modules/ZvMainWindow/mainwindow.h"
#include "modules/network/serveraddresses.h"
#include "openedlinks.h"
#include "print/reportlist.h"
#include "testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSysInfo>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

// "Совет дня", "О программе" and "Форум поддержки": the dialogs, their texts and the commands
// of the main window that open them.
class TestHelpDialogs : public QObject
{
    Q_OBJECT

private slots:
    // ReportList and Database must be ready before any window opens. Storing the running version
    // as the last one started keeps the new-version notice away from every test except
    // tipsWaitForTheStartUpNotice.
    void initTestCase();
    void cleanup();

    void tipsAreSplitOnTheSeparator_data();
    void tipsAreSplitOnTheSeparator();
    void tipsResourceHoldsTheProgramsTips();
    void tipsNameOnlyMenuCommandsThatExist();
    void tipsStartAtRandomAndWrapAround();
    void tipsSwitchIsStoredAndHonouredAtStartup();
    void tipsWaitForTheStartUpNotice();
    void aboutShowsTheProgramAndItsNotes();
    void aboutQtButtonOpensQtsBox();
    void menuCommandsOpenTheDialogs();
    void forumOpensTheConfiguredPage();
    void forumRefusesANonWebAddress();
    void forumWithoutABrowserShowsItsAddress();
    void aboutSiteLinkWithoutABrowserShowsItsAddress();

private:
    std::unique_ptr<MainWindow> openWindow();
    QString tipShown(TipsDialog *tips) const;
    void setTipsOnStartup(bool shown);
    bool tipsOnStartup();
    QPoint linkPosition(QLabel *label) const;
    void checkLinkBox(const QString &address);
};

void TestHelpDialogs::initTestCase()
{
    ReportList::init();
    QVERIFY(Database::init());
    Database::userSettings()->setValue("Zvedoc/last_started_version", ProductTypeInfo::versionString());
}

// Deletes every top-level tips or about dialog that a test left behind, including one left by a
// QVERIFY that returned early. It then turns startup tips off so the next window opens without a
// modal tips dialog over it.
void TestHelpDialogs::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<TipsDialog *>(widget) || qobject_cast<AboutDialog *>(widget))
            delete widget;
    // The switch must be written as false explicitly, because tipsOnStartup reads a missing key as
    // true.
    setTipsOnStartup(false);
}

std::unique_ptr<MainWindow> TestHelpDialogs::openWindow()
{
    return MainWindowStart::openSettled();
}

QString TestHelpDialogs::tipShown(TipsDialog *tips) const
{
    // The text edit named "textEdit" holds the tip on display, and its plain text serves as that
    // tip's identity whenever openings are compared.
    return tips->findChild<QTextEdit *>("textEdit")->toPlainText();
}

void TestHelpDialogs::setTipsOnStartup(bool shown)
{
    Database::userSettings()->setValue("Zvedoc/showTipsOnStartup", shown);
}

bool TestHelpDialogs::tipsOnStartup()
{
    // A missing key reads as true, so a first run shows tips.
    return Database::userSettings()->value("Zvedoc/showTipsOnStartup", true).toBool();
}

void TestHelpDialogs::tipsAreSplitOnTheSeparator_data()
{
    // Each row gives raw text and the pieces expected from it. A double star separates tips, one
    // line feed directly after it is removed, and single stars stay. For example, "А**\n\nБ" gives
    // "А" and "\nБ": only the first of the two line feeds goes.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tips");
    QTest::newRow("one tip") << "Первый." << QStringList{"Первый."};
    QTest::newRow("line feed after the separator dropped") << "Первый.\n**\nВторой.\n"
                                                            << QStringList{"Первый.\n", "Второй.\n"};
    QTest::newRow("only one line feed dropped") << "А**\n\nБ" << QStringList{"А", "\nБ"};
    QTest::newRow("starts with the separator") << "**\nА" << QStringList{"", "А"};
    // Two separators back to back leave an empty tip between them; it is kept, not dropped.
    QTest::newRow("empty between separators") << "А****Б" << QStringList{"А", "", "Б"};
    QTest::newRow("single stars stay") << "2*3 = 6**\nБ" << QStringList{"2*3 = 6", "Б"};
}

void TestHelpDialogs::tipsAreSplitOnTheSeparator()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tips);
    QCOMPARE(TipsDialog::splitTips(text), tips);
}

void TestHelpDialogs::tipsResourceHoldsTheProgramsTips()
{
    QFile file(":/common_tips.txt");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList tips = TipsDialog::splitTips(QString::fromUtf8(file.readAll()));
    // Each tip must be more than 40 characters once trimmed and must hold four consecutive
    // lowercase Cyrillic letters, so an empty or stray piece fails.
    QVERIFY(tips.size() >= 10);
    for (const QString &tip : tips) {
        QVERIFY2(tip.trimmed().size() > 40, qPrintable(tip));
        QVERIFY2(tip.contains(QRegularExpression("[а-яё]{4}")), qPrintable(tip));
    }
}

// A tip that names "«Меню» → «Команда»" names a command that the window really has, and a quoted
// toolbar or dialog command is one of the program's own texts.
void TestHelpDialogs::tipsNameOnlyMenuCommandsThatExist()
{
    std::unique_ptr<MainWindow> window = openWindow();
    // Maps each menu-bar title to the texts of its entries. The loop calls menu() on every
    // menu-bar action, so each of them must carry a menu.
    QHash<QString, QStringList> menus;
    for (QAction *menu : window->menuBar()->actions())
        for (QAction *entry : menu->menu()->actions())
            menus[menu->text()] << entry->text();

    QFile file(":/common_tips.txt");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString tips = QString::fromUtf8(file.readAll());
    // Capture 1 must equal a menu title and capture 2 the text of an entry in that menu, compared
    // character for character, accelerator marks included.
    QRegularExpressionMatchIterator paths = QRegularExpression("«([^»]+)» → «([^»]+)»").globalMatch(tips);
    int checked = 0;
    while (paths.hasNext()) {
        const QRegularExpressionMatch path = paths.next();
        QVERIFY2(menus.value(path.captured(1)).contains(path.captured(2)), qPrintable(path.captured(0)));
        ++checked;
    }
    // At least six paths must be found, so the test cannot pass when the file names none.
    QVERIFY(checked >= 6);
}

void TestHelpDialogs::tipsStartAtRandomAndWrapAround()
{
    QSet<QString> firstTips;
    int count = 0;
    // Twelve dialogs open in one process, and only the first is stepped through to count the tips.
    for (int i = 0; i < 12; ++i) {
        auto *tips = new TipsDialog(nullptr);
        firstTips << tipShown(tips);
        if (i == 0) {
            const QString first = tipShown(tips);
            QStringList seen{first};
            // Clicking Next until the first tip returns walks the whole cycle. A repeat before
            // that point fails the test, and the limit of 100 ends the loop if the first tip never
            // comes back.
            for (;;) {
                QTest::mouseClick(tips->findChild<QPushButton *>("pushButtonNext"), Qt::LeftButton);
                if (tipShown(tips) == first)
                    break;
                QVERIFY2(!seen.contains(tipShown(tips)), "a tip came twice before the first came back");
                seen << tipShown(tips);
                QVERIFY(seen.size() < 100);
            }
            // seen includes the first tip, so ten distinct tips give a count of 10.
            count = seen.size();
        }
        delete tips;
    }
    QVERIFY(count >= 10);
    // Twelve openings of ten or more tips almost never start at one tip.
    QVERIFY2(firstTips.size() > 1, "every opening started at the same tip");

    // Nor do six program starts: the first opening of each process draws anew.
    QSet<QString> firstOfEachStart;
    // Dialogs in one process cannot show whether a new process draws a new first tip. So the test
    // binary is started six times with ZV_FIRST_TIP_CHILD set, and each run prints its first tip
    // and exits with 0.
    for (int i = 0; i < 6; ++i) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZV_FIRST_TIP_CHILD", "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        // A child that runs longer than thirty seconds fails the test instead of blocking it.
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        firstOfEachStart << QString::fromUtf8(child.readAllStandardOutput());
    }
    QVERIFY2(firstOfEachStart.size() > 1, "every start showed the same first tip");
}

void TestHelpDialogs::tipsSwitchIsStoredAndHonouredAtStartup()
{
    // In the first block, tips that are switched on appear at startup, and unticking them stores
    // false. In the second block, the stored false keeps them away at startup, and the dialog
    // opened from the menu shows the switch off and can turn it back on.
    setTipsOnStartup(true);
    {
        std::unique_ptr<MainWindow> window = openWindow();
        auto *tips = window->findChild<TipsDialog *>();
        QVERIFY(tips);
        QVERIFY(tips->isVisible());
        QCOMPARE(tips->windowTitle(), QString("Совет дня"));
        QCOMPARE(tips->windowModality(), Qt::ApplicationModal);
        QVERIFY(tips->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
        QCheckBox *onStartup = tips->findChild<QCheckBox *>("checkBox");
        QCOMPARE(onStartup->text(), QString("Показывать советы при запуске програмы"));
        QVERIFY(onStartup->isChecked());
        // The stored value is checked only after the dialog has gone, and QTRY allows for a
        // deletion that happens later.
        onStartup->click();
        QTest::mouseClick(tips->findChild<QPushButton *>("pushButtonClose"), Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<TipsDialog *>());
        QCOMPARE(tipsOnStartup(), false);
    }
    {
        std::unique_ptr<MainWindow> window = openWindow();
        QVERIFY(!window->findChild<TipsDialog *>());
        // Opened from the menu, it shows the switch as stored; ticking it back turns the tips on.
        window->findChild<QAction *>("actionTips")->trigger();
        auto *tips = window->findChild<TipsDialog *>();
        QVERIFY(tips && tips->isVisible());
        QCheckBox *onStartup = tips->findChild<QCheckBox *>("checkBox");
        QVERIFY(!onStartup->isChecked());
        onStartup->click();
        tips->close();
        QTRY_VERIFY(!window->findChild<TipsDialog *>());
        QCOMPARE(tipsOnStartup(), true);
    }
}

// The first start of a new version shows its notice; the tips come only once it is answered, and
// its OK closes it.
void TestHelpDialogs::tipsWaitForTheStartUpNotice()
{
    setTipsOnStartup(true);
    // An older last-started version makes the window show its new-version notice, which blocks
    // until it is answered. So the clicking is done by a timer that runs inside that blocking
    // loop.
    Database::userSettings()->setValue("Zvedoc/last_started_version", "0.0.1");
    QPointer<QMessageBox> notice;
    bool tipsOverTheNotice = false;
    QTimer watch;
    watch.setInterval(20);
    // Every 20 ms the timer scans the top-level widgets. It keeps the notice, found by its opening
    // text, and flags any visible tips dialog seen while the notice exists. It also notes the main
    // window.
    connect(&watch, &QTimer::timeout, [&]() {
        MainWindow *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!notice && box && box->isVisible() && box->text().startsWith("Похоже, что вы установили"))
                notice = box;
            if (qobject_cast<TipsDialog *>(widget) && widget->isVisible() && notice)
                tipsOverTheNotice = true;
            if (auto *main = qobject_cast<MainWindow *>(widget))
                window = main;
        }
        // The window's settings task, which brings the tips, has run under the box.
        if (notice && window && MainWindowStart::settingsRead(*window)) {
            // The timer is stopped before the click so it cannot fire again during the click and
            // reach the box once more. notice is a QPointer, so it becomes null when the box is
            // destroyed.
            watch.stop();
            QTest::mouseClick(notice->button(QMessageBox::Ok), Qt::LeftButton);
        }
    });
    watch.start();
    MainWindowStart::storeMarker();
    // The window is built on the stack here instead of through openWindow, so the notice comes up
    // during its start while the timer is watching.
    MainWindow window;
    QVERIFY(MainWindowStart::waitForSettings(window));
    // This passes only once the notice has been clicked and destroyed and the watcher has stopped;
    // if the notice never appeared, the timer never stops and the wait times out.
    QTRY_VERIFY_WITH_TIMEOUT(notice.isNull() && !watch.isActive(), 10000);
    QVERIFY(!tipsOverTheNotice);
    QTRY_VERIFY(window.findChild<TipsDialog *>());
    auto *tips = window.findChild<TipsDialog *>();
    QVERIFY(tips->isVisible());
    // Once the notice has gone, the tips dialog must be the active modal widget.
    QCOMPARE(QApplication::activeModalWidget(), tips);
    // Restores the current version so that later tests do not get the notice.
    Database::userSettings()->setValue("Zvedoc/last_started_version", ProductTypeInfo::versionString());
}

void TestHelpDialogs::aboutShowsTheProgramAndItsNotes()
{
    auto *about = new AboutDialog(nullptr);
    QCOMPARE(about->windowTitle(), QString("О программе"));
    QCOMPARE(about->windowModality(), Qt::ApplicationModal);
    QVERIFY(about->testAttribute(Qt::WA_DeleteOnClose));
    const QString title = about->findChild<QLabel *>("progNameLabel")->text();
    // The title must be the product title with its version, the fixed build text, the architecture
    // the program was built for and the one it runs on, and a closing colon.
    QCOMPARE(title, ProductTypeInfo::titleWithVersion() + " build 1216 " + QSysInfo::buildCpuArchitecture()
                        + " running on " + QSysInfo::currentCpuArchitecture() + ":");
    QCOMPARE(about->findChild<QLabel *>("progNameLabel_4")->text(), ProductTypeInfo::description());
    const QString maker = about->findChild<QLabel *>("progNameLabel_3")->text();
    // The maker label must show the current year and must have its placeholder filled in.
    QVERIFY2(maker.contains(QString::number(QDate::currentDate().year())), qPrintable(maker));
    QVERIFY(!maker.contains("%1"));
    QCOMPARE(about->findChild<QLabel *>("progNameLabel_2")->text(), QString("Что нового:"));

    auto *notes = about->findChild<QPlainTextEdit *>("plainTextEdit");
    QVERIFY(notes->isReadOnly());
    const QString text = notes->toPlainText();
    // The notes start with the current version on a line of its own and carry no byte-order mark.
    // Every later line of the trimmed text must start with four spaces, a dash and a space, so an
    // inner blank line fails. The cursor at position 0 shows the top of the notes.
    QVERIFY2(text.startsWith(ProductTypeInfo::versionString() + "\n"), qPrintable(text.left(20)));
    QVERIFY(!text.contains(QChar(0xFEFF)));
    const QStringList lines = text.trimmed().split('\n');
    for (const QString &line : lines.mid(1))
        QVERIFY2(line.startsWith("    - "), qPrintable(line));
    QCOMPARE(notes->textCursor().position(), 0);
    QVERIFY(!about->findChild<QLabel *>("imgLabel")->pixmap(Qt::ReturnByValue).isNull());

    // The window's place is kept for the next opening.
    about->move(123, 45);
    about->close();
    // Only the key's presence is checked, not the stored position. QTRY allows the write to happen
    // after close returns.
    QTRY_VERIFY(Database::userSettings()->contains("Zvedoc/AboutDialogGeometry"));
}

void TestHelpDialogs::aboutQtButtonOpensQtsBox()
{
    auto *about = new AboutDialog(nullptr);
    about->show();
    ModalAnswerer answerer;
    // The expected box is registered before the click, and allAnswered must be true once the click
    // returns.
    answerer.expectBox("Qt", "");
    QTest::mouseClick(about->findChild<QPushButton *>("pushButtonAboutQt"), Qt::LeftButton);
    QVERIFY(answerer.allAnswered());
    QCOMPARE(about->findChild<QPushButton *>("pushButtonAboutQt")->text(), QString("Про Qt"));
}

void TestHelpDialogs::menuCommandsOpenTheDialogs()
{
    std::unique_ptr<MainWindow> window = openWindow();
    QVERIFY(!window->findChild<AboutDialog *>());
    // Two triggers must give two dialogs, not one dialog reused.
    window->findChild<QAction *>("actionAbout")->trigger();
    window->findChild<QAction *>("actionAbout")->trigger();
    // A new box on every trigger, each a child of the window.
    QCOMPARE(window->findChildren<AboutDialog *>().size(), 2);
    for (AboutDialog *about : window->findChildren<AboutDialog *>()) {
        QVERIFY(about->isVisible());
        about->close();
    }
    // A closed about dialog deletes itself, as aboutShowsTheProgramAndItsNotes confirms, and QTRY
    // waits for those deletions to happen.
    QTRY_COMPARE(window->findChildren<AboutDialog *>().size(), 0);

    window->findChild<QAction *>("actionTips")->trigger();
    auto *tips = window->findChild<TipsDialog *>();
    QVERIFY(tips && tips->isVisible());
    QVERIFY(!tipShown(tips).isEmpty());
    tips->close();
}

void TestHelpDialogs::forumOpensTheConfiguredPage()
{
    // OpenedLinks records every address that is opened. The configured page must be opened
    // unchanged, and no modal box may appear.
    Database::dataSettings()->setValue(ServerAddresses::forumPageKey, "http://127.0.0.1:9/forum/viewforum.php?f=3");
    std::unique_ptr<MainWindow> window = openWindow();
    OpenedLinks links;
    window->findChild<QAction *>("actionForumUrl")->trigger();
    QCOMPARE(links.links, QList<QUrl>{QUrl("http://127.0.0.1:9/forum/viewforum.php?f=3")});
    QVERIFY(!QApplication::activeModalWidget());
    // Puts back the forum address that the other tests expect.
    Database::dataSettings()->setValue(ServerAddresses::forumPageKey, "http://127.0.0.1:9/forum");
}

void TestHelpDialogs::forumRefusesANonWebAddress()
{
    // An address with the file scheme must not be opened at all.
    Database::dataSettings()->setValue(ServerAddresses::forumPageKey, "file:///etc/passwd");
    std::unique_ptr<MainWindow> window = openWindow();
    OpenedLinks links;
    window->findChild<QAction *>("actionForumUrl")->trigger();
    QVERIFY(links.links.isEmpty());
    Database::dataSettings()->setValue(ServerAddresses::forumPageKey, "http://127.0.0.1:9/forum");
}

// The box that says a link did not open, over everything; its address can be selected and copied.
void TestHelpDialogs::checkLinkBox(const QString &address)
{
    // Waits for the box, because it may come up after the trigger returns.
    QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    QCOMPARE(box->windowTitle(), QString("Ссылка не открылась"));
    QVERIFY2(box->text().startsWith("Не удалось открыть страницу в браузере."), qPrintable(box->text()));
    QVERIFY2(box->text().endsWith("\n" + address), qPrintable(box->text()));
    auto *label = box->findChild<QLabel *>("qt_msgbox_label");
    QVERIFY(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // Selecting the whole label and reading the selection back shows that the address can be
    // selected and copied.
    label->setSelection(0, label->text().size());
    QVERIFY2(label->selectedText().endsWith(address), qPrintable(label->selectedText()));
    // Accepting closes the modal box so that the test can go on.
    box->accept();
}

void TestHelpDialogs::forumWithoutABrowserShowsItsAddress()
{
    const QString forum = "http://127.0.0.1:9/forum/viewforum.php?f=3";
    Database::dataSettings()->setValue(ServerAddresses::forumPageKey, forum);
    std::unique_ptr<MainWindow> window = openWindow();
    // No modal widget may exist before the trigger, so the box found afterwards is the one the
    // trigger raised.
    QVERIFY(!QApplication::activeModalWidget());
    window->findChild<QAction *>("actionForumUrl")->trigger();
    checkLinkBox(forum);
    Database::dataSettings()->setValue(ServerAddresses::forumPageKey, "http://127.0.0.1:9/forum");
}

// Where a hovered label shows the hand: over its link.
QPoint TestHelpDialogs::linkPosition(QLabel *label) const
{
    // Sends mouse moves to every second row and every third column until the label switches to the
    // pointing-hand cursor. It returns (-1, -1) when no point does.
    for (int y = 1; y < label->height(); y += 2)
        for (int x = 1; x < label->width(); x += 3) {
            QMouseEvent move(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(label, &move);
            if (label->cursor().shape() == Qt::PointingHandCursor)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

void TestHelpDialogs::aboutSiteLinkWithoutABrowserShowsItsAddress()
{
    // The QPointer becomes null when the dialog deletes itself on close, and the last QTRY waits
    // for that.
    QPointer<AboutDialog> about = new AboutDialog(nullptr);
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    auto *maker = about->findChild<QLabel *>("progNameLabel_3");
    const QPoint link = linkPosition(maker);
    QVERIFY2(link.x() >= 0, "no link in the maker's label");
    // Clicking the point where the hand appeared activates the maker's link, and the box that
    // follows must name the site's address.
    QTest::mouseClick(maker, Qt::LeftButton, Qt::NoModifier, link);
    checkLinkBox("https://vudadavaza.ru/");
    about->close();
    QTRY_VERIFY(!about);
}

// As a child: the first tip a fresh process shows, on standard output.
int main(int argc, char **argv)
{
    // Without the variable, the binary runs the tests. With it, it creates only an application and
    // one tips dialog and writes that dialog's first tip to standard output as UTF-8, which the
    // parent reads.
    if (!qEnvironmentVariableIsSet("ZV_FIRST_TIP_CHILD"))
        return runTestObject<TestHelpDialogs>(argc, argv);
    TestEnvironment environment;
    QApplication app(argc, argv);
    TipsDialog tips(nullptr);
    fputs(tips.findChild<QTextEdit *>("textEdit")->toPlainText().toUtf8().constData(), stdout);
    return 0;
}
#include "tst_helpdialogs.moc"
