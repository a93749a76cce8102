// "Больше не предупреждать": the warning's switch follows the check box as the box closes.
#include "core/warnagain.h"
#include "testenvironment.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class TestWarnAgain : public QObject
{
    Q_OBJECT

private slots:
    void switchFollowsTheFinalState_data();
    void switchFollowsTheFinalState();
    void boxStartsFromTheSwitch();
};

void TestWarnAgain::switchFollowsTheFinalState_data()
{
    QTest::addColumn<QList<bool>>("clicks");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("askAgain");
    QTest::newRow("untouched") << QList<bool>{} << int(QMessageBox::Yes) << true;
    QTest::newRow("ticked, yes") << QList<bool>{true} << int(QMessageBox::Yes) << false;
    QTest::newRow("ticked, no") << QList<bool>{true} << int(QMessageBox::No) << false;
    QTest::newRow("ticked and unticked") << QList<bool>{true, false} << int(QMessageBox::Yes) << true;
    QTest::newRow("ticked, unticked, ticked, no") << QList<bool>{true, false, true} << int(QMessageBox::No) << false;
}

void TestWarnAgain::switchFollowsTheFinalState()
{
    QFETCH(QList<bool>, clicks);
    QFETCH(int, answer);
    QFETCH(bool, askAgain);
    // The switch starts true; each click must flip it at once, not only when the box closes.
    bool ask = true;
    QMessageBox box(QMessageBox::Information, QString(), QStringLiteral("Внимание!"),
                    QMessageBox::Yes | QMessageBox::No);
    // The returned check box is the one set on the message box, with the fixed label checked next.
    QCheckBox *checkBox = addWarnAgainCheckBox(&box, &ask);
    QCOMPARE(box.checkBox(), checkBox);
    QCOMPARE(checkBox->text(), QStringLiteral("Больше не предупреждать"));
    // exec blocks in its own event loop, so the clicks run from a zero timer once that loop
    // starts, and clicking the answer button ends exec.
    QTimer::singleShot(0, &box, [&]() {
        for (bool ticked : clicks) {
            checkBox->click();
            QCOMPARE(checkBox->isChecked(), ticked);
            QCOMPARE(ask, !ticked);
        }
        box.button(QMessageBox::StandardButton(answer))->click();
    });
    QCOMPARE(box.exec(), answer);
    // After closing, the switch matches the last tick state, whichever button closed the box.
    QCOMPARE(ask, askAgain);
}

void TestWarnAgain::boxStartsFromTheSwitch()
{
    bool ask = false;
    QMessageBox box;
    // With the switch already off, the box starts ticked.
    QVERIFY(addWarnAgainCheckBox(&box, &ask)->isChecked());
}

ZV_TEST_MAIN(TestWarnAgain)
#include "tst_warnagain.moc"
