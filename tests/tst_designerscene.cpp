/*
 * Exercises the designer's scene and view inside a ProjectViewWidget through synthetic mouse,
 * wheel and drag events, then checks the fields' millimetre geometry, the scene items that draw
 * them and the signals the scene emits. Fields are placed on the page before showPage builds and
 * exposes the widget, so the scene creates their items when it is built. Each millimetre point
 * becomes a viewport point through the at helper, so tolerances are given in pixels turned back
 * into millimetres. Template changes are counted through fieldsEdited and selection through
 * selectedFieldChanged, which carries the AbstractField pointer.
 */
#include "ZvReport/graphics/fieldgraphicsitem.h"
#include "ZvReport/graphics/mygraphicsscene.h"
#include "ZvReport/graphics/mygraphicsview.h"
#include "ZvReport/qrfield.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/textfield.h"
#include "ZvReport/widgets/projectviewwidget.h"
#include "designermouse.h"
#include "reportfields.h"
#include "testenvironment.h"

#include <QGraphicsPixmapItem>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <cmath>
#include <memory>

using DesignerMouse::viewPoint;

// The designer's drawing surface driven by the mouse: every position is taken in millimetres
// through the page's dots per millimetre and the view's own mapping.
class DesignerSceneTest : public QObject
{
    Q_OBJECT

private slots:
    // Only the page is made here; tests add fields first and then call showPage, because the
    // widget builds its items from the page when it is constructed.
    void init();
    void cleanup();

    void sheetsFollowPagesCount();
    void backgroundsOnAlternateSheetsAtHalfOpacity();
    void itemCoversFieldInScenePixels();
    void firstDragSelectsSecondMoves();
    void moveStopsAtPageTopLeft();
    void resizeByEdges_data();
    void resizeByEdges();
    void columnWidthDraggedAtBorder();
    void nudgeMovesSelectedFieldOneMillimetre();
    void zoomLimits_data();
    void zoomLimits();
    void rightButtonPans();
    void dropsOfVariables_data();
    void dropsOfVariables();
    void splitTableItemsFollowPlaces();
    void removingFieldRemovesEveryPart();
    void hoverOverSelectedTableOnlyShowsTheCursor();

private:
    void showPage();
    MyGraphicsView *view() const;
    MyGraphicsScene *scene() const;
    double dpmm() const;
    QPoint at(double xMm, double yMm) const;
    FieldGraphicsItem *itemOf(AbstractField *field) const;
    void select(AbstractField *field);

    std::unique_ptr<ReportPage> page;
    std::unique_ptr<ProjectViewWidget> widget;
};

void DesignerSceneTest::init()
{
    // QSignalSpy can store selectedFieldChanged's AbstractField pointer argument only when that
    // type is registered as a metatype.
    qRegisterMetaType<AbstractField *>();
    page.reset(new ReportPage);
}

void DesignerSceneTest::cleanup()
{
    // The widget goes first because it was built on the page pointer.
    widget.reset();
    page.reset();
}

void DesignerSceneTest::showPage()
{
    widget.reset(new ProjectViewWidget(page.get()));
    widget->resize(1200, 900);
    widget->show();
    // Waiting for exposure makes the viewport geometry final, so the mapping behind at() matches
    // what the mouse events hit.
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    // Brings the page's top-left corner into view so the millimetre points used by the tests land
    // inside the viewport.
    view()->centerOn(0, 0);
}

MyGraphicsView *DesignerSceneTest::view() const
{
    return widget->view();
}

MyGraphicsScene *DesignerSceneTest::scene() const
{
    return widget->scene();
}

double DesignerSceneTest::dpmm() const
{
    return page->dotsPerMm();
}

// Converts a millimetre position to a viewport point using the page's dots per millimetre and the
// view's current transform and scroll.
QPoint DesignerSceneTest::at(double xMm, double yMm) const
{
    return viewPoint(view(), dpmm(), QPointF(xMm, yMm));
}

FieldGraphicsItem *DesignerSceneTest::itemOf(AbstractField *field) const
{
    // The main item of a field; a split table also has items for its other parts, reached through
    // itemOf with an index.
    return scene()->mainItemOf(field);
}

void DesignerSceneTest::select(AbstractField *field)
{
    // Clicks the centre of the field so the click lands inside the item whatever its size.
    const QRectF r(field->x, field->y, field->width, field->height);
    DesignerMouse::click(view(), at(r.center().x(), r.center().y()));
    // A failed check here only ends this helper; callers go on with an unselected field.
    QVERIFY(itemOf(field)->isSelected());
}

void DesignerSceneTest::sheetsFollowPagesCount()
{
    showPage();
    const QRectF sheet = page->sheetRect();
    QCOMPARE(scene()->sheets().size(), 1);
    page->setPagesCount(3);
    // The scene does not follow page changes by itself; onPageUpdated rebuilds the sheets.
    scene()->onPageUpdated();
    QCOMPARE(scene()->sheets().size(), 3);
    // Sheets are stacked downward, sheet i at i times the sheet height, e.g. the third at 2 ×
    // height.
    QCOMPARE(scene()->sheets().at(2)->pos(), QPointF(0, 2 * sheet.height()));
    // The scene grows to hold every sheet: three sheets give three sheet heights.
    QCOMPARE(scene()->sceneRect().height(), 3 * sheet.height());
    page->setPagesCount(2);
    scene()->onPageUpdated();
    QCOMPARE(scene()->sheets().size(), 2);
    QCOMPARE(scene()->sceneRect().height(), 2 * sheet.height());
}

void DesignerSceneTest::backgroundsOnAlternateSheetsAtHalfOpacity()
{
    QTemporaryDir dir;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(red.save(dir.filePath("red.png")) && blue.save(dir.filePath("blue.png")));
    QVERIFY(page->loadBackgroundImage(dir.filePath("red.png")));
    QVERIFY(page->loadBackgroundImage2(dir.filePath("blue.png")));
    showPage();
    // One sheet: the second background has no sheet to go on.
    QCOMPARE(scene()->backgrounds().size(), 1);
    QCOMPARE(scene()->backgrounds().at(0)->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));

    page->setPagesCount(3);
    scene()->onPageUpdated();
    const QVector<QGraphicsPixmapItem *> &backgrounds = scene()->backgrounds();
    // Backgrounds alternate per sheet: first, second, first.
    const QList<QColor> expected = {Qt::red, Qt::blue, Qt::red};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(backgrounds.at(i)->pixmap().toImage().pixelColor(5, 5), expected.at(i));
        QCOMPARE(backgrounds.at(i)->opacity(), 0.5);
        // Each background is scaled to the sheet size, whatever the 40 by 30 source image.
        QCOMPARE(backgrounds.at(i)->pixmap().size(), scene()->sheets().first()->rect().size().toSize());
    }
    // Clearing the first background empties only the sheets that use it.
    scene()->setBackground1(nullptr);
    QVERIFY(backgrounds.at(0)->pixmap().isNull());
    QVERIFY(!backgrounds.at(1)->pixmap().isNull());
}

void DesignerSceneTest::itemCoversFieldInScenePixels()
{
    TextField *text = ReportFields::addText(*page, 30.0, 40.0, 60.0, 10.0, QStringLiteral("$V{name}"));
    auto *qr = ReportFields::addField<QrField>(*page, 100.0, 50.0, 20.0, 20.0, QStringLiteral("qr"));
    showPage();
    QCOMPARE(scene()->fieldItems().size(), 2);
    // The text item's bounding rect reaches half a scene pixel beyond the field on each side, so
    // it is trimmed before comparing.
    QCOMPARE(itemOf(text)->sceneBoundingRect().adjusted(0.5, 0.5, -0.5, -0.5),
             QRectF(30.0 * dpmm(), 40.0 * dpmm(), 60.0 * dpmm(), 10.0 * dpmm()));
    // Scene pixels are millimetres times dots per millimetre.
    QCOMPARE(itemOf(qr)->rect(), QRectF(100.0 * dpmm(), 50.0 * dpmm(), 20.0 * dpmm(), 20.0 * dpmm()));
}

void DesignerSceneTest::firstDragSelectsSecondMoves()
{
    TextField *text = ReportFields::addText(*page, 30.0, 40.0, 60.0, 10.0, QStringLiteral("поле"));
    showPage();
    QSignalSpy edited(scene(), &MyGraphicsScene::fieldsEdited);
    QSignalSpy selected(scene(), &MyGraphicsScene::selectedFieldChanged);

    // The field is not selected yet, so this first drag only selects it without moving it or
    // emitting fieldsEdited.
    DesignerMouse::drag(view(), at(60.0, 45.0), at(80.0, 60.0));
    QCOMPARE(text->x, 30.0);
    QCOMPARE(text->y, 40.0);
    QVERIFY(itemOf(text)->isSelected());
    QCOMPARE(edited.count(), 0);
    QVERIFY(!selected.isEmpty());
    QCOMPARE(selected.last().first().value<AbstractField *>(), text);

    const QPoint from = at(60.0, 45.0);
    const QPoint to = at(80.0, 60.0);
    DesignerMouse::drag(view(), from, to);
    // The expected shift is the scene distance between the two view points, turned back into
    // millimetres.
    const QPointF movedMm = (view()->mapToScene(to) - view()->mapToScene(from)) / dpmm();
    // Positions may round to whole scene pixels, so half a pixel in millimetres is allowed.
    QVERIFY(std::abs(text->x - (30.0 + movedMm.x())) < 0.5 / dpmm() + 1e-9);
    QVERIFY(std::abs(text->y - (40.0 + movedMm.y())) < 0.5 / dpmm() + 1e-9);
    QCOMPARE(text->width, 60.0);
    QCOMPARE(edited.count(), 1);
    // After the move the item's rect follows the field's new position.
    QCOMPARE(itemOf(text)->rect().topLeft() / dpmm(), QPointF(text->x, text->y));
}

void DesignerSceneTest::moveStopsAtPageTopLeft()
{
    TextField *text = ReportFields::addText(*page, 10.0, 10.0, 40.0, 10.0, QStringLiteral("поле"));
    showPage();
    select(text);
    // A drag 300 pixels up and left would take the field past the page corner; it stops at (0, 0).
    DesignerMouse::drag(view(), at(30.0, 15.0), at(30.0, 15.0) - QPoint(300, 300));
    QCOMPARE(text->x, 0.0);
    QCOMPARE(text->y, 0.0);
}

void DesignerSceneTest::resizeByEdges_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPointF>("grabMm");
    QTest::addColumn<QPointF>("deltaMm");
    QTest::addColumn<QRectF>("expectedMm");

    // A text field at (40, 40) mm, 40 by 20; a QR field at (40, 40), 20 by 20.
    QTest::newRow("text right") << 1 << QPointF(80.0, 50.0) << QPointF(10.0, 0.0) << QRectF(40, 40, 50, 20);
    QTest::newRow("text left") << 1 << QPointF(40.0, 50.0) << QPointF(-10.0, 0.0) << QRectF(30, 40, 50, 20);
    QTest::newRow("text top") << 1 << QPointF(60.0, 40.0) << QPointF(0.0, 5.0) << QRectF(40, 45, 40, 15);
    QTest::newRow("text bottom") << 1 << QPointF(60.0, 60.0) << QPointF(0.0, 10.0) << QRectF(40, 40, 40, 30);
    // A QR field stays square, so 10 mm to the right gives 30 by 30; the top grab moved 5 mm down
    // gives 15 by 15 at y 45.
    QTest::newRow("qr right stays square") << 3 << QPointF(60.0, 50.0) << QPointF(10.0, 0.0) << QRectF(40, 40, 30, 30);
    QTest::newRow("qr top stays square") << 3 << QPointF(50.0, 40.0) << QPointF(0.0, 5.0) << QRectF(40, 45, 15, 15);
    QTest::newRow("qr left stays square") << 3 << QPointF(40.0, 50.0) << QPointF(-10.0, 0.0) << QRectF(30, 40, 30, 30);
}

void DesignerSceneTest::resizeByEdges()
{
    QFETCH(int, type);
    QFETCH(QPointF, grabMm);
    QFETCH(QPointF, deltaMm);
    QFETCH(QRectF, expectedMm);
    // Type 1 makes the 40 by 20 text field, any other type the 20 by 20 QR field, both at (40,
    // 40).
    AbstractField *field = type == 1 ? static_cast<AbstractField *>(
                                           ReportFields::addText(*page, 40, 40, 40, 20, QStringLiteral("поле")))
                                     : ReportFields::addField<QrField>(*page, 40, 40, 20, 20, QStringLiteral("qr"));
    showPage();
    select(field);
    QSignalSpy edited(scene(), &MyGraphicsScene::fieldsEdited);
    // One pixel inside the edge, where the grip is.
    const QPointF inward = QPointF(40, 40) + QPointF(field->width, field->height) / 2 - grabMm;
    const QPoint grip = at(grabMm.x(), grabMm.y())
                        + QPoint(inward.x() > 0 ? 1 : inward.x() < 0 ? -1 : 0, inward.y() > 0 ? 1 : inward.y() < 0 ? -1 : 0);
    const QPoint target = at(grabMm.x() + deltaMm.x(), grabMm.y() + deltaMm.y())
                          + (grip - at(grabMm.x(), grabMm.y()));
    DesignerMouse::drag(view(), grip, target);
    const double pixelMm = 1.0 / dpmm();
    const QRectF got(field->x, field->y, field->width, field->height);
    // Up to two pixels of error are allowed on each edge, given in millimetres.
    QVERIFY2(std::abs(got.left() - expectedMm.left()) <= 2 * pixelMm && std::abs(got.top() - expectedMm.top()) <= 2 * pixelMm
                 && std::abs(got.width() - expectedMm.width()) <= 2 * pixelMm
                 && std::abs(got.height() - expectedMm.height()) <= 2 * pixelMm,
             qPrintable(QStringLiteral("got %1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    if (type == 3)
        QCOMPARE(field->width, field->height);
    // The whole resize is reported once, on release.
    QCOMPARE(edited.count(), 1);
}

void DesignerSceneTest::columnWidthDraggedAtBorder()
{
    TableField *table = ReportFields::addTable(*page, QStringLiteral("rows"), {QStringLiteral("a"), QStringLiteral("b")},
                                               {30.0, 40.0});
    showPage();
    select(table);
    QSignalSpy edited(scene(), &MyGraphicsScene::fieldsEdited);
    // The border between the columns lies at 20 + 30 mm.
    DesignerMouse::drag(view(), at(50.0, 35.0), at(60.0, 35.0));
    // Only the first column widens, to about 40 mm; the second keeps its 40 and the table does not
    // move.
    QVERIFY(std::abs(table->columnsWidth.at(0) - 40.0) <= 1.0 / dpmm());
    QCOMPARE(table->columnsWidth.at(1), 40.0);
    QCOMPARE(table->x, 20.0);
    // The release of the drag marks the template edited, once.
    QCOMPARE(edited.count(), 1);

    const double border = 20.0 + table->columnsWidth.at(0);
    // Dragging 80 mm left would make the first column negative; it stops at the minimum of 1 mm.
    DesignerMouse::drag(view(), at(border, 35.0), at(border - 80.0, 35.0));
    QCOMPARE(table->columnsWidth.at(0), 1.0);
}

void DesignerSceneTest::nudgeMovesSelectedFieldOneMillimetre()
{
    TextField *text = ReportFields::addText(*page, 40.0, 40.0, 40.0, 10.0, QStringLiteral("поле"));
    showPage();
    // With nothing selected the arrow keys move nothing.
    scene()->onMoveField(Qt::RightArrow);
    QCOMPARE(text->x, 40.0);
    select(text);
    scene()->onMoveField(Qt::RightArrow);
    scene()->onMoveField(Qt::DownArrow);
    scene()->onMoveField(Qt::DownArrow);
    scene()->onMoveField(Qt::UpArrow);
    // Each arrow moves one millimetre: right +1 on x, down twice and up once give +1 on y.
    QCOMPARE(QPointF(text->x, text->y), QPointF(41.0, 41.0));
    QCOMPARE(itemOf(text)->rect().topLeft(), QPointF(41.0, 41.0) * dpmm());
}

void DesignerSceneTest::zoomLimits_data()
{
    // Each step is one 120-unit wheel notch with Control held, which the view takes as zoom.
    QTest::addColumn<int>("wheelSteps");  // positive: in, negative: out
    QTest::addColumn<double>("expectedScale");
    QTest::newRow("one in") << 1 << 1.125;
    // Each step in multiplies by 1.125; 1.125^7 ≈ 2.28 still allows another step and 1.125^8 ≈
    // 2.57 passes 2.5, so the rest are refused.
    QTest::newRow("in stops past 2.5") << 20 << std::pow(1.125, 8);
    QTest::newRow("one out") << -1 << 8.0 / 9.0;
    // Each step out multiplies by 8/9; (8/9)^3 ≈ 0.70 is not yet below 0.7 while (8/9)^4 ≈ 0.62
    // is, so zooming out stops there.
    QTest::newRow("out stops below 0.7") << -20 << std::pow(8.0 / 9.0, 4);
}

void DesignerSceneTest::zoomLimits()
{
    QFETCH(int, wheelSteps);
    QFETCH(double, expectedScale);
    showPage();
    const QPoint centre = view()->viewport()->rect().center();
    for (int step = 0; step < std::abs(wheelSteps); ++step) {
        QWheelEvent wheel(centre, view()->viewport()->mapToGlobal(centre), QPoint(),
                          QPoint(0, wheelSteps > 0 ? 120 : -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(view()->viewport(), &wheel);
    }
    // The horizontal scale factor m11 is the zoom; its value is printed when the comparison fails.
    QVERIFY2(qFuzzyCompare(view()->transform().m11(), expectedScale), qPrintable(QString::number(view()->transform().m11())));
    // Back from a limit the other way still works.
    const double before = view()->transform().m11();
    if (wheelSteps > 0)
        widget->on_zoomOut();
    else
        widget->on_zoomIn();
    // The opposite zoom must still change the scale, so reaching a limit does not lock the view.
    QVERIFY(!qFuzzyCompare(view()->transform().m11(), before));
}

void DesignerSceneTest::rightButtonPans()
{
    showPage();
    // Zooming in first gives the scroll bars room so the pan is not clamped at their ends.
    for (int i = 0; i < 6; ++i)
        widget->on_zoomIn();
    QScrollBar *horizontal = view()->horizontalScrollBar();
    QScrollBar *vertical = view()->verticalScrollBar();
    horizontal->setValue(horizontal->maximum() / 2);
    vertical->setValue(vertical->maximum() / 2);
    const int h0 = horizontal->value();
    const int v0 = vertical->value();
    const QPoint start = view()->viewport()->rect().center();
    DesignerMouse::press(view(), start, Qt::RightButton);
    DesignerMouse::moveHeld(view(), start + QPoint(-100, -50), Qt::RightButton);
    DesignerMouse::release(view(), start + QPoint(-100, -50), Qt::RightButton);
    const double s = view()->transform().m11();
    // Moving the mouse left and up scrolls right and down; the expected value derives from the
    // pixel distance, the scale and the divisor the view uses, truncated to an int.
    QCOMPARE(horizontal->value(), int(h0 + 100 * s / 13.0));
    QCOMPARE(vertical->value(), int(v0 + 50 * s / 13.0));
    // Released: moves no longer scroll.
    DesignerMouse::moveFree(view(), start);
    // After the release a free move must leave the scroll position where it was.
    QCOMPARE(horizontal->value(), int(h0 + 100 * s / 13.0));
}

void DesignerSceneTest::dropsOfVariables_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<bool>("accepted");
    // Variables may be dropped on text fields and model columns on tables; QR fields and empty
    // page areas refuse every drop.
    QTest::newRow("variable on text") << "text" << "$V{fio}" << true;
    QTest::newRow("model column on text") << "text" << "$D{model.col}" << false;
    QTest::newRow("model column on table") << "table" << "$D{model.col}" << true;
    QTest::newRow("variable on table") << "table" << "$V{fio}" << false;
    QTest::newRow("variable on qr") << "qr" << "$V{fio}" << false;
    QTest::newRow("beside every field") << "none" << "$V{fio}" << false;
}

void DesignerSceneTest::dropsOfVariables()
{
    QFETCH(QString, target);
    QFETCH(QString, dragged);
    QFETCH(bool, accepted);
    TextField *text = ReportFields::addText(*page, 20.0, 100.0, 60.0, 10.0, QStringLiteral("старый"));
    auto *qr = ReportFields::addField<QrField>(*page, 100.0, 100.0, 20.0, 20.0, QStringLiteral("qr"));
    TableField *table = ReportFields::addTable(*page, QStringLiteral("model"), {QStringLiteral("a"), QStringLiteral("b")},
                                               {30.0, 40.0});
    showPage();
    QSignalSpy edited(scene(), &MyGraphicsScene::fieldsEdited);
    // The drag source is a one-cell model holding the reference text, like a row dragged from the
    // variable list.
    QStandardItemModel source(1, 1);
    source.setItem(0, 0, new QStandardItem(dragged));
    const QMap<QString, QPoint> points = {{"text", at(40.0, 105.0)},
                                          {"qr", at(110.0, 110.0)},
                                          {"table", at(20.0 + 30.0 + 20.0, 35.0)},
                                          {"none", at(200.0, 180.0)}};
    const DesignerMouse::DropResult result = DesignerMouse::dropItem(view(), &source, source.index(0, 0), points.value(target));
    // Entering is accepted for every case; only moving over and dropping depend on the target.
    QVERIFY(result.enterAccepted);
    QCOMPARE(view()->dragText(), dragged);
    QCOMPARE(result.moveAccepted, accepted);
    QCOMPARE(result.dropAccepted, accepted);
    QCOMPARE(text->id, accepted && target == "text" ? dragged : QStringLiteral("старый"));
    // A column drop replaces the column under the pointer, giving {"a", dragged}.
    QCOMPARE(table->columnIds, accepted && target == "table" ? QStringList({"a", dragged}) : QStringList({"a", "b"}));
    QCOMPARE(qr->id, QStringLiteral("qr"));
    // Only an accepted drop marks the template edited.
    QCOMPARE(edited.count(), accepted ? 1 : 0);
}

void DesignerSceneTest::splitTableItemsFollowPlaces()
{
    TableField *table = ReportFields::addTable(*page, QStringLiteral("rows"), {QStringLiteral("a")}, {40.0});
    table->splitsCount = 3;
    // Split i beyond the first is drawn at (splitX[i], splitY[i]) with height maxSplitHeight[i],
    // in millimetres.
    table->maxSplitHeight = {50.0, 60.0, 70.0};
    table->splitX = {150.0, 200.0, 0.0};
    table->splitY = {20.0, 30.0, 0.0};
    showPage();
    QCOMPARE(scene()->fieldItems().size(), 3);
    // The second part: at (150, 20) mm, as wide as the table and 60 mm high.
    QCOMPARE(scene()->itemOf(table, 1)->rect(), QRectF(150.0 * dpmm(), 20.0 * dpmm(), table->width * dpmm(), 60.0 * dpmm()));
    QCOMPARE(scene()->itemOf(table, 2)->rect(), QRectF(200.0 * dpmm(), 30.0 * dpmm(), table->width * dpmm(), 70.0 * dpmm()));

    // QPointer turns null when the item is deleted, which the check after the deferred delete
    // relies on.
    QPointer<FieldGraphicsItem> third = scene()->itemOf(table, 2);
    table->splitsCount = 2;
    // Lowering the split count drops the third item from the scene.
    scene()->updateAllItems();
    QCOMPARE(scene()->fieldItems().size(), 2);
    QVERIFY(!static_cast<QGraphicsScene *>(scene())->items().contains(third.data()));
    // The item is freed through a deferred delete, so posted deletions are processed before
    // checking the pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(third.isNull());
    // The scene's lists hold no freed item: refreshing and painting again is safe.
    scene()->updateAllItems();
    // Painting the whole widget after the deletion must not touch the freed item.
    widget->grab();

    table->splitsCount = 3;
    // Raising the count again and refreshing the table alone brings the third item back.
    scene()->refreshField(table);
    QCOMPARE(scene()->fieldItems().size(), 3);
}

void DesignerSceneTest::removingFieldRemovesEveryPart()
{
    TableField *table = ReportFields::addTable(*page, QStringLiteral("rows"), {QStringLiteral("a")}, {40.0});
    table->splitsCount = 2;
    table->maxSplitHeight = {50.0, 60.0};
    table->splitX = {150.0, 0.0};
    table->splitY = {20.0, 0.0};
    TextField *text = ReportFields::addText(*page, 20.0, 150.0, 60.0, 10.0, QStringLiteral("поле"));
    showPage();
    select(table);
    QSignalSpy selected(scene(), &MyGraphicsScene::selectedFieldChanged);
    QCOMPARE(scene()->fieldItems().size(), 3);
    // Removing the table takes away its main item and its split item, leaving the text field's
    // item alone.
    scene()->removeField(table);
    QCOMPARE(scene()->fieldItems().size(), 1);
    QCOMPARE(scene()->fieldItems().first()->field(), text);
    QVERIFY(!scene()->selectedFieldItem());
    QVERIFY(!selected.isEmpty());
    // Removing the selected field clears the selection and reports it with a null field.
    QCOMPARE(selected.last().first().value<AbstractField *>(), nullptr);
    widget->grab();
}

// Hovering once marked the template edited, so closing asked to save when nothing had changed.
void DesignerSceneTest::hoverOverSelectedTableOnlyShowsTheCursor()
{
    TableField *table = ReportFields::addTable(*page, QStringLiteral("rows"), {QStringLiteral("a"), QStringLiteral("b")},
                                               {30.0, 40.0});
    showPage();
    select(table);
    QSignalSpy edited(scene(), &MyGraphicsScene::fieldsEdited);
    // The border between the columns lies at 20 + 30 mm.
    DesignerMouse::moveFree(view(), at(50.0, 35.0));
    QCOMPARE(itemOf(table)->cursor().shape(), Qt::SizeHorCursor);
    DesignerMouse::moveFree(view(), at(35.0, 35.0));
    // Inside a column the cursor is the open hand used for moving.
    QCOMPARE(itemOf(table)->cursor().shape(), Qt::OpenHandCursor);
    QCOMPARE(edited.count(), 0);
    // Hovering leaves the column widths and the edited count untouched.
    QCOMPARE(table->columnsWidth, QList<double>({30.0, 40.0}));
}

ZV_TEST_MAIN(DesignerSceneTest)
#include "tst_designerscene.moc"
