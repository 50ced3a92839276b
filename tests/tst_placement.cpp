// Where the program puts its windows, on whatever screen it runs: CTest runs
// this suite on the default screen, again at 1.5 times the scale, and again on
// a small screen. Each window keeps the place its layout gives it wherever that
// place lies on the screen, and is moved left and up only as far as needed
// where it does not.
#include "support/Fixture.h"
#include "support/Wine.h"
#include "ui/about/Splash.h"
#include "ui/editing/frmAddCmd.h"
#include "ui/editing/frmDispType.h"
#include "ui/framework/Forms.h"
#include "ui/framework/Twips.h"
#include "ui/framework/mdlMain.h"
#include "ui/lookup/frmMain.h"
#include "ui/lookup/frmSeek.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <cmath>

namespace {

QRect area(const QWidget *w)
{
    return w->screen()->availableGeometry();
}

// Where a window whose outer frame would stand at `wanted` belongs: there, or
// moved left and up until its frame fits the area; a frame larger than the
// area starts at the area's top-left corner.
QPoint onScreen(QPoint wanted, QSize outer, const QRect &a)
{
    return {std::max(a.left(), std::min(wanted.x(), a.right() + 1 - outer.width())),
            std::max(a.top(), std::min(wanted.y(), a.bottom() + 1 - outer.height()))};
}

// The frame lies within the area; along a side where it is larger than the
// area, it starts where the area starts.
bool within(const QWidget *w)
{
    const QRect outer = w->frameGeometry(), a = area(w);
    auto fits = [](int start, int length, int areaStart, int areaLength) {
        return length > areaLength ? start == areaStart
                                   : start >= areaStart && start + length <= areaStart + areaLength;
    };
    return fits(outer.x(), outer.width(), a.x(), a.width()) &&
           fits(outer.y(), outer.height(), a.y(), a.height());
}

QString describe(const QWidget *w)
{
    const QRect r = w->frameGeometry(), a = area(w);
    return QStringLiteral("%1 at %2,%3 %4x%5 on %6,%7 %8x%9")
        .arg(w->objectName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(a.x())
        .arg(a.y())
        .arg(a.width())
        .arg(a.height());
}

QRect onScreenRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The list stands where its layout puts it (10 twips right of the add window,
// 345 twips below its top) wherever that fits the screen; where it does not,
// as far to the window's left; where neither fits, beside the field it
// serves. Always on the screen, and never over that field.
void checkListPlace(const QWidget *list, const QWidget *add, const QWidget *field)
{
    const QRect beside = add->frameGeometry(), outer = list->frameGeometry(), a = area(list);
    const int top = Twips::toPx(Twips::fromPx(beside.y()) + 345);
    const QPoint right(Twips::toPx(Twips::fromPx(beside.x()) + Twips::fromPx(beside.width()) + 10),
                       top);
    const QPoint left(Twips::toPx(Twips::fromPx(beside.x()) - 10) - outer.width(), top);
    auto fits = [&](QPoint at) { return a.contains(QRect(at, outer.size())); };
    QVERIFY2(within(list), qPrintable(describe(list)));
    QVERIFY2(!outer.intersects(onScreenRect(field)),
             qPrintable(describe(list) + " over " + field->objectName()));
    // At a fractional scale the system keeps a window's place in device pixels:
    // the logical place read back may be one pixel off the one asked for.
    const qreal ratio = list->devicePixelRatioF();
    const int slack = ratio == std::floor(ratio) ? 0 : 1;
    auto at = [&](QPoint expected) {
        const QPoint d = outer.topLeft() - expected;
        return qAbs(d.x()) <= slack && qAbs(d.y()) <= slack;
    };
    const QString where = describe(list) + " asked at %1,%2";
    if (fits(right))
        QVERIFY2(at(right), qPrintable(where.arg(right.x()).arg(right.y())));
    else if (fits(left) && !QRect(left, outer.size()).intersects(onScreenRect(field)))
        QVERIFY2(at(left), qPrintable(where.arg(left.x()).arg(left.y())));
}

enum Corner { Centre, TopLeft, BottomRight, OffRight };

void placeMain(frmMain *main, Corner corner)
{
    const QRect a = area(main);
    const QSize outer = main->frameGeometry().size();
    switch (corner) {
    case Centre:
        return;
    case TopLeft:
        main->move(a.topLeft());
        break;
    case BottomRight:
        main->move(a.right() + 1 - outer.width(), a.bottom() + 1 - outer.height());
        break;
    case OffRight: // dragged partly off the screen by the user
        main->move(a.right() + 1 - outer.width() / 2, a.top() + a.height() / 3);
        break;
    }
    QTRY_COMPARE(main->frameGeometry().size(), outer);
}

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { resetProgram(); }

    void centredWindowsStayOnTheScreen();
    void windowsBesideMainStayOnTheScreen_data();
    void windowsBesideMainStayOnTheScreen();
    void listForTheResultsWindowStaysOnTheScreen();
};

void TestPlacement::centredWindowsStayOnTheScreen()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    const QRect a = area(main);
    QRect centred(QPoint(), main->frameGeometry().size());
    centred.moveCenter(a.center());
    QCOMPARE(main->frameGeometry().topLeft(),
             QPoint(std::max(centred.left(), a.left()), std::max(centred.top(), a.top())));
    QVERIFY2(within(main), qPrintable(describe(main)));

    QTest::mouseClick(main->Label1(0), Qt::LeftButton);
    Splash *about = Forms::Splash();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QRect aboutCentred(QPoint(), about->frameGeometry().size());
    aboutCentred.moveCenter(area(about).center());
    QCOMPARE(about->frameGeometry().topLeft(), QPoint(std::max(aboutCentred.left(), a.left()),
                                                      std::max(aboutCentred.top(), a.top())));
    QVERIFY2(within(about), qPrintable(describe(about)));
}

void TestPlacement::windowsBesideMainStayOnTheScreen_data()
{
    QTest::addColumn<int>("corner");
    QTest::newRow("main window centred") << int(Centre);
    QTest::newRow("main window top left") << int(TopLeft);
    QTest::newRow("main window bottom right") << int(BottomRight);
    QTest::newRow("main window half off the right edge") << int(OffRight);
}

// The results and add-instruction windows 345 twips right of and below the
// main window, the list 10 twips right of the add-instruction window's outer
// edge and 345 twips lower: wherever that fits the screen, exactly there.
void TestPlacement::windowsBesideMainStayOnTheScreen()
{
    SKIP_UNDER_WINE(
        "the frame that the X window manager draws is not the one the program reads back");
    QFETCH(int, corner);
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    placeMain(main, Corner(corner));
    const QPoint mainAt = main->frameGeometry().topLeft();
    const QPoint offset(Twips::toPx(345), Twips::toPx(345));

    QTest::mouseClick(main->optByte(0), Qt::LeftButton);
    frmSeek *seek = Forms::frmSeek();
    VERIFY_ACTIVATED(seek);
    QCOMPARE(seek->frameGeometry().topLeft(),
             onScreen(mainAt + offset, seek->frameGeometry().size(), area(seek)));
    QVERIFY2(within(seek), qPrintable(describe(seek)));
    seek->unload();

    QTest::mouseClick(main->Command1(0), Qt::LeftButton);
    frmAddCmd *add = Forms::frmAddCmd();
    VERIFY_ACTIVATED(add);
    QCOMPARE(add->frameGeometry().topLeft(),
             onScreen(mainAt + offset, add->frameGeometry().size(), area(add)));
    QVERIFY2(within(add), qPrintable(describe(add)));

    add->categoryField()->setFocus();
    QTRY_VERIFY(Forms::isLoaded<frmDispType>() && Forms::frmDispType()->isVisible());
    frmDispType *list = Forms::frmDispType();
    QTRY_VERIFY(add->isActiveWindow());
    checkListPlace(list, add, add->categoryField());
}

// Opened for the results window's edit mode, the list stands beside the spot
// where the hidden add-instruction window will appear, clear of the results
// window's category field; both stay on the screen.
void TestPlacement::listForTheResultsWindowStaysOnTheScreen()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    placeMain(main, BottomRight);
    QTest::mouseClick(main->optByte(1), Qt::LeftButton);
    frmSeek *seek = Forms::frmSeek();
    VERIFY_ACTIVATED(seek);
    const QPoint background = Twips::point(60, 3000);
    QVERIFY(!seek->childAt(background));
    QTest::mouseDClick(seek->windowHandle(), Qt::LeftButton, {}, background);
    QVERIFY(seek->isEditMode());
    seek->txtOperator(1)->setFocus();
    QTRY_VERIFY(Forms::isLoaded<frmDispType>() && Forms::frmDispType()->isVisible());
    frmDispType *list = Forms::frmDispType();
    frmAddCmd *add = Forms::frmAddCmd();
    checkListPlace(list, add, seek->txtOperator(1));
    QVERIFY(!add->isVisible());
    QTRY_VERIFY(seek->isActiveWindow());
    list->unload();
    seek->unload();
    QTest::mouseClick(main->Command1(0), Qt::LeftButton);
    VERIFY_ACTIVATED(add);
    QVERIFY2(within(add), qPrintable(describe(add)));
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
