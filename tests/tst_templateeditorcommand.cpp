/*
 * Drives the main window's template-editor command through its widgets. initTestCase sets up the
 * database, stores the running version as the last started one and copies each listed default
 * template into the data directory. init turns the warning back on and builds a fresh window for
 * every test. Each test first schedules answerWarningSoon, because openTemplateEditor shows a
 * modal box that only returns once a timer-driven lambda answers it, and then checks which chooser
 * or designer exists. cleanup deletes the designer and the window and runs the database setup
 * again.
 */
#include "ZvReport/reportpage.h"
#include "ZvReport/reportwindow.h"
#include "core/producttypeinfo.h"
#include "database/database.h"
#include "engine.h"
#include "modalanswerer.h"
#include "modules/ZvMainWindow/zvmainwindow.h"
#include "print/printdialog.h"
#include "print/reportlist.h"
#include "testenvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <memory>

// "Редактор форм": the warning with its warn-again box, the one blank chooser in edit mode,
// and the designer opened on the chosen blank's template or the report of a missing one.
class TemplateEditorCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void warningAnsweredNoStops();
    void warnAgainTickedHoldsAfterNo();
    void oneChooserAtATime();
    void choosingOpensDesigner();
    void missingTemplateIsReported();

private:
    PrintDialog *chooser() const;
    // Answers the next editor warning: ticks the warn-again box when asked, then presses the button.
    static void answerWarningSoon(bool tick, QMessageBox::StandardButton button, QString *seenText);
    void choose(ReportList::ReportType type);

    std::unique_ptr<ZvMainWindow> window;
    std::unique_ptr<ModalAnswerer> answerer;
};

void TemplateEditorCommandTest::initTestCase()
{
    ReportList::init();
    QVERIFY(Database::init());
    // No note about a new version comes up at the window's start.
    QSettings *settings = Database::userSettings();
    // Storing the running version as the last started one keeps the window built in init from
    // raising a new-version note, which would be one more modal window in the way.
    settings->setValue(ProductTypeInfo::appName() + QStringLiteral("/last_started_version"),
                       ProductTypeInfo::versionString());
    settings->sync();
    const QString reports = Database::dataPath() + QStringLiteral("/reports");
    QVERIFY(QDir().mkpath(reports));
    // Each template is removed first because QFile::copy fails when the destination exists, so
    // every run starts from the files in the source tree.
    for (const ReportInfo &info : ReportList::entries()) {
        QFile::remove(reports + QStringLiteral("/%1.zvrpt").arg(info.templateId));
        QVERIFY(QFile::copy(QStringLiteral(ZV_SOURCE_DIR "/default_reports/%1.zvrpt").arg(info.templateId),
                            reports + QStringLiteral("/%1.zvrpt").arg(info.templateId)));
    }
}

void TemplateEditorCommandTest::init()
{
    // This is reset before readSettings because warnAgainTickedHoldsAfterNo writes false back.
    // Without it, a later test would open the chooser at once while its scheduled answer kept
    // polling for a box that never comes.
    Database::userSettings()->setValue(ProductTypeInfo::appName() + QStringLiteral("/askBeforeEditor"), true);
    window.reset(new ZvMainWindow);
    window->readSettings();
    answerer.reset(new ModalAnswerer);
}

void TemplateEditorCommandTest::cleanup()
{
    // The designer is reached through a static instance rather than the window, so it is deleted
    // on its own here, before the window goes.
    delete ReportWindow::instance();
    answerer.reset();
    window.reset();
    QVERIFY(Database::init());
}

PrintDialog *TemplateEditorCommandTest::chooser() const
{
    // Yields null when no chooser exists, which is how the tests tell whether the command opened
    // one.
    return window->findChild<PrintDialog *>();
}

void TemplateEditorCommandTest::answerWarningSoon(bool tick, QMessageBox::StandardButton button, QString *seenText)
{
    // The lambda runs inside the modal loop of the warning. If no modal message box is active yet,
    // it re-arms itself every 20 ms until one is. seenText stays valid because every caller's
    // string lives until openTemplateEditor has returned.
    QTimer::singleShot(20, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerWarningSoon(tick, button, seenText);
            return;
        }
        *seenText = box->text();
        if (tick)
            box->checkBox()->setChecked(true);
        box->button(button)->click();
    });
}

void TemplateEditorCommandTest::choose(ReportList::ReportType type)
{
    auto *list = chooser()->findChild<QListWidget *>(QStringLiteral("listWidget"));
    // Selects the row whose UserRole data equals the report type. If several rows match, the last
    // one wins. If none matches, the current row is left as it was and the button is still
    // pressed.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toInt() == type)
            list->setCurrentRow(row);
    }
    // In edit mode this button carries the edit label checked in oneChooserAtATime, so clicking it
    // opens the designer instead of printing.
    chooser()->findChild<QPushButton *>(QStringLiteral("pushButtonPrint"))->click();
}

void TemplateEditorCommandTest::warningAnsweredNoStops()
{
    QString text;
    answerWarningSoon(false, QMessageBox::No, &text);
    window->openTemplateEditor();
    QCOMPARE(text, QStringLiteral("<p align='justify'>Внимание!<br><br>Вы переходите в раздел \"Редактор шаблонов\"."
                                  "<br><br>Данный ресурс не предназначен для ввода данных учащихся и данных об "
                                  "образовательной организации.<br><br>Редактор шаблонов предназначен для небольшой "
                                  "корректировки расположения полей.<br><br>Продолжить?<br></p>"));
    // With the answer No, the command must stop before creating any chooser.
    QVERIFY(!chooser());
}

void TemplateEditorCommandTest::warnAgainTickedHoldsAfterNo()
{
    QString text;
    answerWarningSoon(true, QMessageBox::No, &text);
    window->openTemplateEditor();
    QVERIFY(!text.isEmpty());
    QVERIFY(!chooser());
    // No question this time: the chooser opens at once.
    window->openTemplateEditor();
    QVERIFY(chooser());
    // writeSettings is what persists the ticked box. The check proves that askBeforeEditor was
    // stored as false even though the answer was No.
    window->writeSettings();
    QVERIFY(!Database::userSettings()->value(ProductTypeInfo::appName() + QStringLiteral("/askBeforeEditor")).toBool());
}

void TemplateEditorCommandTest::oneChooserAtATime()
{
    QString text;
    answerWarningSoon(false, QMessageBox::Yes, &text);
    window->openTemplateEditor();
    QPointer<PrintDialog> first = chooser();
    QVERIFY(first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Редактировать шаблон"));
    QCOMPARE(first->findChild<QPushButton *>(QStringLiteral("pushButtonPrint"))->text(),
             QStringLiteral("Редактировать"));
    // No answer is scheduled here, so this call must neither ask again, which would block, nor add
    // a second dialog.
    window->openTemplateEditor();
    QCOMPARE(window->findChildren<PrintDialog *>().size(), 1);
    first->close();
    // Posted deferred deletions are run so that, if closing scheduled the dialog's deletion, the
    // QPointer becomes null; the next line requires that it did.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    // Closed: the next trigger asks again and opens a new one.
    text.clear();
    answerWarningSoon(false, QMessageBox::Yes, &text);
    window->openTemplateEditor();
    QVERIFY(!text.isEmpty());
    QVERIFY(chooser());
}

void TemplateEditorCommandTest::choosingOpensDesigner()
{
    QString text;
    answerWarningSoon(false, QMessageBox::Yes, &text);
    window->openTemplateEditor();
    choose(ReportList::SupplementTwoSheets);
    QPointer<ReportWindow> designer = ReportWindow::instance();
    QVERIFY(designer);
    QVERIFY(designer->isVisible());
    // The designer must open the chosen type's file in the data directory and build both of its
    // pages. It must also be the page the main window's print engine now treats as active.
    QCOMPARE(designer->fileName(), Engine::reportFilePath(ReportList::SupplementTwoSheets));
    QCOMPARE(designer->reportPage()->pagesCount(), 2);
    QCOMPARE(window->printEngine()->activePage(), designer->reportPage());
    // The chooser stays for the next template.
    QVERIFY(chooser());
    QVERIFY(chooser()->isEnabled());
}

void TemplateEditorCommandTest::missingTemplateIsReported()
{
    const QString path = Engine::reportFilePath(ReportList::Diploma);
    const QString aside = path + QStringLiteral(".aside");
    QVERIFY(QFile::rename(path, aside));
    QString text;
    answerWarningSoon(false, QMessageBox::Yes, &text);
    window->openTemplateEditor();
    // The error box is expected before the click, because it appears modally while choose is still
    // pressing the button.
    answerer->expectBox(QStringLiteral("Ошибка"), QStringLiteral("Шаблон отчёта %1 не найден.").arg(path));
    choose(ReportList::Diploma);
    // The template is put back before the remaining checks, so a failing check cannot leave it
    // missing for later tests.
    QVERIFY(QFile::rename(aside, path));
    QVERIFY2(answerer->allAnswered(), qPrintable(answerer->unexpected().join(QLatin1Char('\n'))));
    QVERIFY(!ReportWindow::instance() || !ReportWindow::instance()->isVisible());
}

ZV_TEST_MAIN(TemplateEditorCommandTest)
#include "tst_templateeditorcommand.moc"
