/*
 * Helpers for data-driven tests of stepping a section of a date field. They add the columns and
 * rows of the cases and drive the field as a user would, by a click that selects the section and
 * then keys, the wheel or the context menu. They also build the note the field should show when a
 * step is refused. stepDateField relies on clickIntoDateField and dateFieldCharacterAt from the
 * typing helpers.
 */
#include "datefieldstepping.h"

#include "datefieldtyping.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QMap>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Chooses the item of the field's menu by its toolkit text once the menu is up, or closes the
// menu where that item is missing or disabled.
void chooseFromMenu(const char *item)
{
    // The chooser is queued before the context-menu event is sent, so it is already waiting when
    // the menu appears and runs from the event loop that keeps the menu up.
    QTimer::singleShot(0, [item] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // The item text is translated in the spin box's context, so it matches the menu's text
        // under any loaded translation.
        const QString text = QCoreApplication::translate("QAbstractSpinBox", item);
        for (QAction *action : menu->actions()) {
            if (action->text() == text && action->isEnabled()) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // Closing the menu when the item is missing or disabled lets the test go on, and its check
        // of the date reports the fault.
        menu->close();
    });
}

}

void addDateSteppingColumns()
{
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<int>("clickAt");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QString>("missing");
}

void addDateSteppingRows()
{
    // Indexes into "dd.MM.yyyy": 0 is in the day, 4 in the month and 8 in the year, so a click
    // there selects that section.
    const int day = 0;
    const int month = 4;
    const int year = 8;
    const QDate jan15(2026, 1, 15);
    const QDate jan31(2026, 1, 31);
    const QDate mar31(2026, 3, 31);
    const QDate feb29(2028, 2, 29);
    // Days the month stepped to does not have.
    QTest::newRow("month up from 31 January") << jan31 << month << "Up" << jan31 << "31.02.2026";
    QTest::newRow("month up from 30 January") << QDate(2026, 1, 30) << month << "Up" << QDate(2026, 1, 30) << "30.02.2026";
    QTest::newRow("month down from 31 March") << mar31 << month << "Down" << mar31 << "31.02.2026";
    QTest::newRow("month up from 31 May") << QDate(2026, 5, 31) << month << "Up" << QDate(2026, 5, 31) << "31.06.2026";
    // PageUp steps ten months: January plus ten gives November, which has no 31st, so the date is
    // kept.
    QTest::newRow("month PageUp from 31 January") << jan31 << month << "PageUp" << jan31 << "31.11.2026";
    QTest::newRow("month Ctrl+Down from 31 December") << QDate(2026, 12, 31) << month << "Ctrl+Down"
                                                      << QDate(2026, 12, 31) << "31.02.2026";
    QTest::newRow("month wheel up from 31 January") << jan31 << month << "wheel 120" << jan31 << "31.02.2026";
    QTest::newRow("year up from 29 February") << feb29 << year << "Up" << feb29 << "29.02.2029";
    QTest::newRow("year wheel down from 29 February") << feb29 << year << "wheel -120" << feb29 << "29.02.2027";
    // PageDown steps ten years: 2028 minus ten gives 2018, which is not a leap year, so 29
    // February does not exist there.
    QTest::newRow("year PageDown from 29 February") << feb29 << year << "PageDown" << feb29 << "29.02.2018";
    QTest::newRow("month menu step up from 31 January") << jan31 << month << "menu up" << jan31 << "31.02.2026";
    QTest::newRow("year menu step down from 29 February") << feb29 << year << "menu down" << feb29 << "29.02.2027";
    // Steps that land on real dates go as they always did.
    QTest::newRow("month up from the 15th") << jan15 << month << "Up" << QDate(2026, 2, 15) << "";
    QTest::newRow("month up from 30 March") << QDate(2026, 3, 30) << month << "Up" << QDate(2026, 4, 30) << "";
    // One event of 240 is two notches taken as a single step of two: 31 January goes straight to
    // 31 March, and the missing 31 February is never checked.
    QTest::newRow("month wheel two notches from 31 January") << jan31 << month << "wheel 240" << mar31 << "";
    QTest::newRow("month up stops at December") << QDate(2026, 12, 15) << month << "Up" << QDate(2026, 12, 15) << "";
    // From March, ten months up would pass the year's end; the month stops at December instead,
    // and 31 December exists.
    QTest::newRow("month PageUp stops at December") << mar31 << month << "PageUp" << QDate(2026, 12, 31) << "";
    QTest::newRow("month down stops at January") << jan31 << month << "Down" << jan31 << "";
    QTest::newRow("year up from 28 February") << QDate(2028, 2, 28) << year << "Up" << QDate(2029, 2, 28) << "";
    // Four notches in one event step four years, from 2024 to 2028, and both are leap years.
    QTest::newRow("year wheel four notches from 29 February") << QDate(2024, 2, 29) << year << "wheel 480" << feb29 << "";
    // Ctrl multiplies a notch by ten: 2017 becomes 2027.
    QTest::newRow("year Ctrl+wheel") << QDate(2017, 6, 15) << year << "Ctrl+wheel 120" << QDate(2027, 6, 15) << "";
    QTest::newRow("month menu step up from the 15th") << jan15 << month << "menu up" << QDate(2026, 2, 15) << "";
    QTest::newRow("month menu step down stops at January") << jan15 << month << "menu down" << jan15 << "";
    QTest::newRow("day down") << jan15 << day << "Down" << QDate(2026, 1, 14) << "";
    QTest::newRow("day up stops at the month's end") << jan31 << day << "Up" << jan31 << "";
    QTest::newRow("day PageUp stops at the month's end") << QDate(2026, 2, 25) << day << "PageUp"
                                                         << QDate(2026, 2, 28) << "";
    // Two events of 60 add up to one notch of 120, so the day moves once.
    QTest::newRow("two half notches make one step") << jan15 << day << "wheel 60 60" << QDate(2026, 1, 16) << "";
}

void stepDateField(QDateEdit *edit, int clickAt, const QString &action)
{
    clickIntoDateField(edit, clickAt);
    QString done = action;
    // "Ctrl+" is removed before splitting, so "Ctrl+wheel 120" becomes ["wheel", "120"] with Ctrl
    // held.
    const Qt::KeyboardModifiers modifiers = done.startsWith("Ctrl+") ? Qt::ControlModifier : Qt::NoModifier;
    done.remove(QStringLiteral("Ctrl+"));
    const QStringList words = done.split(QLatin1Char(' '));
    const QPoint at = dateFieldCharacterAt(edit, clickAt);
    if (words.first() == QLatin1String("menu")) {
        chooseFromMenu(words.last() == QLatin1String("up") ? "&Step up" : "Step &down");
        // The menu event is placed at the clicked character, so the menu opens over the section
        // that is selected.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &menu);
        return;
    }
    if (words.first() == QLatin1String("wheel")) {
        for (const QString &turn : words.mid(1)) {
            // Each number after "wheel" becomes one event with that vertical angle delta, in
            // eighths of a degree.
            QWheelEvent wheel(at, edit->mapToGlobal(at), QPoint(), QPoint(0, turn.toInt()), Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(edit, &wheel);
        }
        return;
    }
    const QMap<QString, Qt::Key> keys{{"Up", Qt::Key_Up}, {"Down", Qt::Key_Down}, {"PageUp", Qt::Key_PageUp},
                                      {"PageDown", Qt::Key_PageDown}};
    // An unknown action fails the test. QVERIFY2 returns only from this function, so callers see
    // the failure through the test's state.
    QVERIFY2(keys.contains(done), qPrintable(action));
    QTest::keyClick(edit, keys.value(done), modifiers);
}

// With missing "31.02.2026" and kept 31 January, the note names both dates, each as dd.MM.yyyy.
QString refusedStepNote(const QString &missing, const QDate &kept)
{
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("Такой даты нет: %1. Оставлена прежняя дата %2.").arg(missing, kept.toString("dd.MM.yyyy"));
}
