/*
 * Checks the editors the detail-table delegates create: grade combo boxes built from option bit
 * flags, line editors whose validator depends on a mode, a multi-line editor, and a delegate that
 * opens no editor. Some tests call createEditor directly on a parent widget and inspect the
 * widget; others put the delegate into a QTableView with persistent editors and check what reaches
 * the model. WriteCountingModel counts every setData call, so a test can prove that an editor left
 * alone writes nothing at all, even a value equal to the stored one.
 */
#include "modules/TableStruct/comboboxrateitemdelegate.h"
#include "modules/TableStruct/lineedititemdelegate.h"
#include "modules/TableStruct/noteditabledelegate.h"
#include "testenvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QValidator>
#include <QtTest>

#include <memory>

// The editors of the detail tables' columns.
class DelegatesTest : public QObject
{
    Q_OBJECT

private slots:
    void gradeLists_data();
    void gradeLists();
    void storedGradeOutsideTheListSurvivesTheEditor();
    void chosenGradeIsWrittenWhenChosen();
    void choosingTheEmptyItemStoresAnEmptyText();
    void untouchedEditorWritesNothing();
    void lineEditorModes_data();
    void lineEditorModes();
    void multiLineEditor();
    void notEditableColumn();
};

namespace {

// Counts every write, also of a value equal to the stored one: the detail tables' SQL model
// writes (and reports) those, unlike QStandardItemModel.
class WriteCountingModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;

    // The count rises before the base call, so writes the base rejects are counted as well.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        ++writes;
        return QStandardItemModel::setData(index, value, role);
    }

    // GradeTable's constructor already makes two writes, so tests reset this before the part they
    // measure.
    int writes = 0;
};

struct GradeTable
{
    // The model is declared before the view, so the view is destroyed first and never outlives its
    // model; the delegate is owned by the view.
    WriteCountingModel model{2, 1};
    QTableView view;
    ComboBoxRateItemDelegate *delegate = new ComboBoxRateItemDelegate(&view);

    GradeTable()
    {
        // Row 0 holds a word grade that the editor lists; row 1 holds "5", which the tests treat
        // as outside the editor's list.
        model.setData(model.index(0, 0), QStringLiteral("хорошо"));
        model.setData(model.index(1, 0), QStringLiteral("5"));
        view.setModel(&model);
        view.setItemDelegateForColumn(0, delegate);
        // Values are set before the editors open, so each editor starts from the stored grade;
        // show lets focus and key presses reach them.
        view.openPersistentEditor(model.index(0, 0));
        view.openPersistentEditor(model.index(1, 0));
        view.show();
    }

    QComboBox *editor(int row)
    {
        // Yields null when no editor is open in that row or it is not a combo box.
        return qobject_cast<QComboBox *>(view.indexWidget(model.index(row, 0)));
    }

    QString stored(int row) const
    {
        return model.data(model.index(row, 0), Qt::EditRole).toString();
    }
};

QStringList itemsOf(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

}

void DelegatesTest::gradeLists_data()
{
    // options is a bit set: 1 adds the fail grade, 2 swaps words for digits, 4 adds pass to the
    // digit list, 8 adds attested, 16 adds "х". The empty item always comes first.
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("items");

    const QString excellent = QStringLiteral("отлично");
    const QString good = QStringLiteral("хорошо");
    const QString fair = QStringLiteral("удовлетворительно");
    const QString pass = QStringLiteral("зачтено");
    const QString fail = QStringLiteral("неудовлетворительно");
    const QString attested = QStringLiteral("аттестован");
    const QString none = QStringLiteral("х");

    QTest::newRow("0 words") << 0 << QStringList{"", excellent, good, fair, pass};
    QTest::newRow("1 words with fail") << 1 << QStringList{"", excellent, good, fair, pass, fail};
    QTest::newRow("2 digits") << 2 << QStringList{"", "5", "4", "3"};
    QTest::newRow("3 digits with 2") << 3 << QStringList{"", "5", "4", "3", "2"};
    QTest::newRow("4 alone changes nothing") << 4 << QStringList{"", excellent, good, fair, pass};
    // 6 is 2|4, so digits with pass; with words, pass is already listed, which is why 4 alone
    // changes nothing.
    QTest::newRow("6 digits with pass") << 6 << QStringList{"", "5", "4", "3", pass};
    QTest::newRow("7 digits, 2 and pass") << 7 << QStringList{"", "5", "4", "3", "2", pass};
    QTest::newRow("8 attested") << 8 << QStringList{"", excellent, good, fair, pass, attested};
    QTest::newRow("16 not applicable") << 16 << QStringList{"", excellent, good, fair, pass, none};
    QTest::newRow("31 everything") << 31 << QStringList{"", "5", "4", "3", "2", pass, attested, none};
    // 25 is 16|8|1: words with fail, then attested, then "х".
    QTest::newRow("25 words, fail, attested, x")
        << 25 << QStringList{"", excellent, good, fair, pass, fail, attested, none};
}

void DelegatesTest::gradeLists()
{
    QFETCH(int, options);
    QFETCH(QStringList, items);
    ComboBoxRateItemDelegate delegate;
    delegate.options = options;
    QWidget parent;
    // The editor is declared after its parent, so unique_ptr deletes it first and the parent then
    // has no child left to delete twice.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), QModelIndex()));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(combo);
    QCOMPARE(itemsOf(combo), items);
    // "х" is the Cyrillic letter
    if (options & ComboBoxRateItemDelegate::NotApplicable)
        QCOMPARE(items.last().at(0).unicode(), ushort(0x0445));
}

void DelegatesTest::storedGradeOutsideTheListSurvivesTheEditor()
{
    GradeTable table;
    QComboBox *combo = table.editor(1);
    QVERIFY(combo);
    // "5" is not among the items, so the editor shows empty text.
    QCOMPARE(combo->currentText(), QString());
    // Closing the editor (and a commit as when focus leaves) keeps the stored grade.
    table.delegate->setModelData(combo, &table.model, table.model.index(1, 0));
    table.view.closePersistentEditor(table.model.index(1, 0));
    QCOMPARE(table.stored(1), QStringLiteral("5"));
    // Row 0's editor shows its stored word, so values inside the list are still selected.
    QCOMPARE(table.editor(0)->currentText(), QStringLiteral("хорошо"));
}

void DelegatesTest::chosenGradeIsWrittenWhenChosen()
{
    GradeTable table;
    QComboBox *combo = table.editor(0);
    QVERIFY(combo);
    combo->setFocus();
    // Down moves from the stored item to the next one, and the model holds it at once, without a
    // commit or closing the editor.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QStringLiteral("удовлетворительно"));
    QCOMPARE(table.stored(0), QStringLiteral("удовлетворительно"));
}

void DelegatesTest::choosingTheEmptyItemStoresAnEmptyText()
{
    GradeTable table;
    QComboBox *combo = table.editor(1);
    QVERIFY(combo);
    // Activating the empty item while a different one is current writes nothing.
    emit combo->activated(0);
    QCOMPARE(table.stored(1), QStringLiteral("5"));
    combo->setCurrentIndex(0);
    // Once the empty item is current, activating it stores an empty QString, a string-typed value
    // rather than an invalid QVariant.
    emit combo->activated(0);
    QCOMPARE(table.model.data(table.model.index(1, 0), Qt::EditRole), QVariant(QString()));
}

void DelegatesTest::untouchedEditorWritesNothing()
{
    GradeTable table;
    table.model.writes = 0;
    // Committing editors nobody touched must make no setData call, since the SQL model would write
    // and report even an equal value.
    table.delegate->setModelData(table.editor(0), &table.model, table.model.index(0, 0));
    table.delegate->setModelData(table.editor(1), &table.model, table.model.index(1, 0));
    QCOMPARE(table.model.writes, 0);
    QCOMPARE(table.stored(0), QStringLiteral("хорошо"));
    QCOMPARE(table.stored(1), QStringLiteral("5"));
}

void DelegatesTest::lineEditorModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("kept");
    // row gives an expected text differing from the input; same expects validation to keep the
    // text as typed.
    const auto row = [](const char *name, int mode, const QString &text, bool accepted, const QString &kept) {
        QTest::newRow(name) << mode << text << accepted << kept;
    };
    const auto same = [&row](const char *name, int mode, const QString &text, bool accepted) {
        row(name, mode, text, accepted, text);
    };

    // Mode 1 takes digits only, including an empty text.
    same("digits: 120", 1, "120", true);
    same("digits: empty", 1, "", true);
    same("digits: 12,5", 1, "12,5", false);
    same("digits: x", 1, "x", false);
    // Mode 2 takes digits or one x, Latin or Cyrillic, in either case.
    same("digits or x: 36", 2, "36", true);
    same("digits or x: latin x", 2, "x", true);
    same("digits or x: latin X", 2, "X", true);
    same("digits or x: cyrillic х", 2, "х", true);
    same("digits or x: cyrillic Х", 2, "Х", true);
    same("digits or x: xx", 2, "xx", false);
    same("digits or x: x1", 2, "x1", false);
    same("digits or x: word", 2, "зачёт", false);
    // Mode 0 takes any text.
    same("plain: anything", 0, "Иностранный язык, 2-я часть", true);
    // Noncharacters, control characters and lone surrogates are dropped, leaving "Язык 2".
    row("plain: no U+FFFE, U+FFFF, controls or lone surrogates", 0,
        QString("Язык") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0x0007) + QChar(0xDC01) + " 2" + QChar(0xD801), true,
        "Язык 2");
    same("plain: a surrogate pair stays", 0, QString::fromUtf8("Язык \xF0\x9F\x98\x80"), true);
    // Mode 8 takes non-negative numbers with at most two decimals, after a comma or a point; empty
    // is allowed, exponents and a run of 400 digits are not.
    same("hours: 72", 8, "72", true);
    same("hours: decimal comma", 8, "36,5", true);
    same("hours: decimal point", 8, "36.25", true);
    same("hours: empty", 8, "", true);
    same("hours: negative", 8, "-5", false);
    same("hours: letters", 8, "abc", false);
    same("hours: exponent", 8, "1e308", false);
    same("hours: too many digits", 8, QString(400, QChar('9')), false);
    same("hours: three decimals", 8, "1,125", false);
}

void DelegatesTest::lineEditorModes()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, kept);
    LineEditItemDelegate delegate;
    delegate.mode = mode;
    QWidget parent;
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), QModelIndex()));
    auto *lineEdit = qobject_cast<QLineEdit *>(editor.get());
    QVERIFY(lineEdit);
    QCOMPARE(lineEdit->parentWidget(), &parent);
    const QValidator *validator = lineEdit->validator();
    QVERIFY(validator);
    // The cursor sits at the end; validate takes text by reference and may change it, so kept is
    // compared with the text after validation.
    int position = text.size();
    QCOMPARE(validator->validate(text, position) == QValidator::Acceptable, accepted);
    if (accepted)
        QCOMPARE(text, kept);
}

void DelegatesTest::multiLineEditor()
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Сборка узлов\nи деталей"));
    QTableView view;
    view.setModel(&model);
    auto *delegate = new LineEditItemDelegate(&view);
    // The multi-line editor is a QPlainTextEdit sized to its contents, holding the stored text
    // with its line break and covering the cell.
    delegate->mode = LineEditItemDelegate::MultiLine;
    view.setItemDelegateForColumn(0, delegate);
    view.show();
    view.edit(model.index(0, 0));
    auto *textEdit = qobject_cast<QPlainTextEdit *>(view.indexWidget(model.index(0, 0)));
    QVERIFY(textEdit);
    QCOMPARE(textEdit->sizeAdjustPolicy(), QAbstractScrollArea::AdjustToContents);
    QCOMPARE(textEdit->toPlainText(), QStringLiteral("Сборка узлов\nи деталей"));
    QCOMPARE(textEdit->geometry(), view.visualRect(model.index(0, 0)));

    delegate->mode = LineEditItemDelegate::MultiLine | LineEditItemDelegate::DigitsOnly;
    // Adding DigitsOnly still gives the plain text editor; ignoreMessage also fails the test if
    // that debug message is not printed.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("no validators for QTextEdit!"));
    QWidget parent;
    std::unique_ptr<QWidget> plain(delegate->createEditor(&parent, QStyleOptionViewItem(), QModelIndex()));
    QVERIFY(qobject_cast<QPlainTextEdit *>(plain.get()));
}

void DelegatesTest::notEditableColumn()
{
    QStandardItemModel model(1, 2);
    auto *item = new QStandardItem(QStringLiteral("86,5"));
    // The cell is checkable, so the test can also check that its check state can't be changed.
    item->setCheckable(true);
    model.setItem(0, 0, item);
    QTableView view;
    view.setModel(&model);
    view.setItemDelegateForColumn(0, new NotEditableDelegate(&view));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // edit opens no editor on this column.
    view.edit(model.index(0, 0));
    QVERIFY(!view.indexWidget(model.index(0, 0)));
    const QRect cell = view.visualRect(model.index(0, 0));
    // A click near the cell's left edge, aimed at the check indicator, and a Space key press must
    // both leave it unchecked and keep the text.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 8, cell.center().y()));
    QTest::keyClick(&view, Qt::Key_Space);
    QCOMPARE(item->checkState(), Qt::Unchecked);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("86,5"));
    // The column beside it keeps the standard editor.
    view.edit(model.index(0, 1));
    QVERIFY(qobject_cast<QLineEdit *>(view.indexWidget(model.index(0, 1))));
}

ZV_TEST_MAIN(DelegatesTest)
#include "tst_delegates.moc"
