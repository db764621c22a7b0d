/*
 * Qt Test cases for TdxfCheckBox: clicks, keyboard and mouse handling, radio groups, style
 * clamping, automatic sizing and drawing checked pixel by pixel. Each private slot is one case,
 * and each _data slot builds the table rows that its namesake reads through QFETCH and checks with
 * QTEST. Several cases read the image strip held by dxfres, which every box shares. A case that
 * replaces the strip must restore it before it returns. VOK_TEST_MAIN at the end hands the class
 * to the grouped test executable.
 */
#include "framework/controls/basic/dxfres.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "screens.h"

#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_checkbox {

class TestCheckBox : public QObject {
    Q_OBJECT
private slots:
    void clickToggles();
    void mouseStaysWithTheBox();
    void programWritesFireNothing();
    void radioGroup_data();
    void radioGroup();
    void negativeGroupNeverUnchecks();
    void styleClamp();
    void autoSize();
    void stateFrames_data();
    void stateFrames();
    void ownGlyphsAndAlignment();
    void screenshots();
};

void TestCheckBox::clickToggles()
{
    TdxfCheckBox box;
    box.SetCaption(QStringLiteral("Tx"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QApplication::setActiveWindow(&box);   // focus needs an active window, also without a window manager
    // Counts OnClick emissions. Each user toggle below must add exactly one, so the running totals
    // 1, 2, 3 and 4 also pin the order of the steps.
    QSignalSpy clicks(&box, &TdxfCheckBox::OnClick);
    bool checkedAtClick = false;
    connect(&box, &TdxfCheckBox::OnClick, this, [&] { checkedAtClick = box.Checked(); });
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(box.Checked());
    QVERIFY(checkedAtClick);           // the state changes before OnClick
    QCOMPARE(clicks.count(), 1);
    // The click also moves keyboard focus to the box, and the Space key step further down relies
    // on that focus.
    QVERIFY(box.hasFocus());
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!box.Checked());
    QCOMPARE(clicks.count(), 2);
    // the second press of a double click toggles again
    QTest::mouseDClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 3);
    // Two single clicks left the box unchecked, so the double click leaves it checked and adds one
    // OnClick, not two.
    QVERIFY(box.Checked());
    // space, on release
    QTest::keyClick(&box, Qt::Key_Space);
    QVERIFY(!box.Checked());
    QCOMPARE(clicks.count(), 4);
    // a release outside the box is no click
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(5, 5));
    // The release lands far beyond the widget's right edge, so the press alone changes nothing and
    // the count stays at four.
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(500, 5));
    QCOMPARE(clicks.count(), 4);
}

// A parent that reacts to clicks of its own (a selectable panel, a form
// dragged by its surface) sees none of the box's mouse events.
void TestCheckBox::mouseStaysWithTheBox()
{
    // A parent that logs the type of every mouse event it receives. An empty log shows the box
    // accepted its events rather than letting Qt pass them up to the parent.
    class Surface : public QWidget {
    public:
        QList<QEvent::Type> seen;
    protected:
        void mousePressEvent(QMouseEvent* e) override { seen << e->type(); }
        void mouseReleaseEvent(QMouseEvent* e) override { seen << e->type(); }
        void mouseDoubleClickEvent(QMouseEvent* e) override { seen << e->type(); }
    };
    Surface surface;
    surface.resize(200, 60);
    auto* box = new TdxfCheckBox(&surface);
    box->move(20, 20);
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    // A right click is swallowed too, and the state check below shows that it toggles nothing.
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!box->Checked());   // a click and a double click: two toggles
    QCOMPARE(surface.seen, QList<QEvent::Type>{});
    // Control step: a click on the surface itself, away from the box at 20,20, must be logged.
    // Without it, an empty log would prove nothing.
    QTest::mouseClick(&surface, Qt::LeftButton, {}, QPoint(150, 5));
    QCOMPARE(surface.seen, (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
}

void TestCheckBox::programWritesFireNothing()
{
    TdxfCheckBox box;
    QSignalSpy clicks(&box, &TdxfCheckBox::OnClick);
    box.SetChecked(true);
    box.SetChecked(false);
    QCOMPARE(clicks.count(), 0);
}

// Three boxes of group 1 on one parent, box 0 checked; click box `clicked`.
void TestCheckBox::radioGroup_data()
{
    QTest::addColumn<bool>("allowAllUp");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<bool>>("checked");
    // Each list holds the three group-1 boxes in order and then the group-2 box, which stays
    // checked in every row.
    QTest::newRow("another box takes over") << false << 1 << QList<bool>{false, true, false, true};
    // Clicking the box that is already checked, with AllowAllUp off, leaves it checked, yet
    // OnClick still fires for it, as the spy check in radioGroup expects.
    QTest::newRow("checked box stays without all-up") << false << 0 << QList<bool>{true, false, false, true};
    QTest::newRow("checked box unchecks with all-up") << true << 0 << QList<bool>{false, false, false, true};
}

void TestCheckBox::radioGroup()
{
    QFETCH(bool, allowAllUp);
    QFETCH(int, clicked);
    QWidget parent;
    QList<TdxfCheckBox*> boxes;
    QList<QSharedPointer<QSignalSpy>> spies;
    for (int i = 0; i < 3; ++i) {
        auto* b = new TdxfCheckBox(&parent);
        b->SetGroupIndex(1);
        b->SetAllowAllUp(allowAllUp);
        boxes << b;
        // QSignalSpy is a QObject and cannot be copied into a QList, so each spy is held by a
        // shared pointer.
        spies << QSharedPointer<QSignalSpy>::create(b, &TdxfCheckBox::OnClick);
    }
    // a box of another group on the same parent is not touched
    auto* other = new TdxfCheckBox(&parent);
    other->SetGroupIndex(2);
    other->SetChecked(true);
    boxes << other;
    // This is set only after all boxes exist, so the write applies the group rules. Being a
    // program write, it adds nothing to the spies.
    boxes[0]->SetChecked(true);
    // Click behaves like a user click: it applies the group rules and fires OnClick on the clicked
    // box only.
    boxes[clicked]->Click();
    QList<bool> state;
    for (auto* b : boxes)
        state << b->Checked();
    QTEST(state, "checked");
    for (int i = 0; i < 3; ++i)
        QCOMPARE(spies[i]->count(), i == clicked ? 1 : 0);   // only the clicked box reports
    // a program write to a group member unchecks the others too
    boxes[2]->SetChecked(true);
    QVERIFY(boxes[2]->Checked() && !boxes[0]->Checked() && !boxes[1]->Checked());
    QVERIFY(other->Checked());
}

void TestCheckBox::negativeGroupNeverUnchecks()
{
    QWidget parent;
    auto* a = new TdxfCheckBox(&parent);
    auto* b = new TdxfCheckBox(&parent);
    a->SetGroupIndex(-1);
    b->SetGroupIndex(-1);
    a->SetChecked(true);
    b->SetChecked(true);      // no exclusivity in a negative group
    QVERIFY(a->Checked() && b->Checked());
    a->SetChecked(false);
    // Click checks a while b is also checked, so the negative group index disables exclusivity for
    // clicks as well as for program writes.
    a->Click();
    QVERIFY(a->Checked());
}

void TestCheckBox::styleClamp()
{
    // The strip holds 1008 / 18 = 56 square frames of 18 pixels, four per style, which gives the
    // 14 styles checked next.
    QCOMPARE(dxfres::CBBmp().size(), QSize(1008, 18));
    QCOMPARE(dxfres::StyleCount(), 14);
    TdxfCheckBox box;
    // Out-of-range styles are clamped into 1..14: 20 becomes 14, and 0 becomes 1.
    box.SetStyle(20);
    QCOMPARE(box.Style(), 14);
    box.SetStyle(0);
    QCOMPARE(box.Style(), 1);
    box.SetStyle(7);
    QCOMPARE(box.Style(), 7);

    // without a strip every style is 1, and a box without own glyphs draws no box
    const QImage strip = dxfres::CBBmp();
    // An empty strip has no frames, so SetStyle falls back to 1 and the glyph box shrinks to zero.
    dxfres::SetCBBmp(QImage());
    box.SetStyle(5);
    QCOMPARE(box.Style(), 1);
    QCOMPARE(box.GlyphBox(), QSize(0, 0));
    box.SetColor(Qt::white);
    box.resize(30, 17);
    const QImage img = box.grab().toImage();
    // Pixel 8,8 would lie inside an 18-pixel glyph. With no glyph drawn, it shows the box colour.
    QCOMPARE(QColor(img.pixel(8, 8)), QColor(Qt::white));
    // Restores the shared strip. Without this, stateFrames and screenshots would read frames from
    // an empty image.
    dxfres::SetCBBmp(strip);
}

void TestCheckBox::autoSize()
{
    TdxfCheckBox box;
    QCOMPARE(box.size(), QSize(100, 17));    // a new box keeps its size until something changes
    box.SetCaption(QStringLiteral("Rx"));
    const QFontMetrics fm(box.font());
    // The height is the larger of 18, the glyph height, and the font height plus 2.
    QCOMPARE(box.height(), qMax(18, fm.height() + 2));
    QCOMPARE(box.width(), fm.horizontalAdvance(QStringLiteral("Rx")) + 22);
    QFont big = box.font();
    big.setPixelSize(30);
    box.setFont(big);
    // A 30-pixel font is taller than the 18-pixel glyph, so the font term decides the height.
    QCOMPARE(box.height(), QFontMetrics(big).height() + 2);
    box.SetAutoSize(false);
    box.SetCaption(QStringLiteral("A much longer caption"));
    // With AutoSize off, the width keeps the value the big font gave for "Rx", so the longer
    // caption does not widen the box.
    QCOMPARE(box.width(), QFontMetrics(big).horizontalAdvance(QStringLiteral("Rx")) + 22);
}

void TestCheckBox::stateFrames_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("frame");
    // Order of the four frames within each style's block: unchecked, checked, unchecked disabled,
    // checked disabled.
    QTest::newRow("unchecked") << false << true << 0;
    QTest::newRow("checked") << true << true << 1;
    QTest::newRow("unchecked disabled") << false << false << 2;
    QTest::newRow("checked disabled") << true << false << 3;
}

void TestCheckBox::stateFrames()
{
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(int, frame);
    const int style = 3;
    TdxfCheckBox box;
    box.SetStyle(style);
    box.SetColor(QColor(0x12, 0x34, 0x56));
    box.SetChecked(checked);
    box.setEnabled(enabled);
    // Exactly one 18 x 18 frame, so each pixel of the grab maps onto one pixel of the strip.
    box.resize(18, 18);
    const QImage img = box.grab().toImage();
    const QImage& strip = dxfres::CBBmp();
    // The strip's lower-left pixel is its transparent key. Wherever a frame pixel equals it, the
    // box colour shows through.
    const QRgb key = strip.pixel(0, 17);
    // Style s starts at 18 * 4 * (s - 1). For style 3 checked this gives 18 * (1 + 12 - 4) = 162.
    const int x0 = 18 * (frame + 4 * style - 4);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) {
            const QRgb want = strip.pixel(x0 + x, y) == key ? box.Color().rgb() : strip.pixel(x0 + x, y);
            QCOMPARE(QColor(img.pixel(x, y)), QColor(want));
        }
}

void TestCheckBox::ownGlyphsAndAlignment()
{
    QImage on(10, 10, QImage::Format_RGB32), off(10, 10, QImage::Format_RGB32);
    on.fill(Qt::green);
    off.fill(Qt::red);
    on.setPixel(0, 9, qRgb(0, 0, 255));    // the lower-left pixel names the transparent colour
    off.setPixel(0, 9, qRgb(0, 0, 255));
    TdxfCheckBox box;
    box.SetCheckedBmp(on);
    box.SetUnCheckedBmp(off);
    on.fill(Qt::black);                    // the box keeps its own copy
    QCOMPARE(box.GlyphBox(), QSize(10, 10));
    box.SetColor(Qt::white);
    box.SetChecked(true);
    box.setEnabled(false);                 // no disabled variant of own glyphs
    box.resize(40, 10);
    QImage img = box.grab().toImage();
    // The centre pixel comes from the checked glyph even though the box is disabled.
    QCOMPARE(QColor(img.pixel(5, 5)), QColor(Qt::green));
    // The key pixel at the glyph's lower-left shows the white box colour instead of blue.
    QCOMPARE(QColor(img.pixel(0, 9)), QColor(Qt::white));
    box.SetAlignment(TdxfCheckBox::taLeftJustify);   // box at the right edge
    img = box.grab().toImage();
    // In the 40 x 10 box the glyph now covers x 30..39, so x 35 is green and x 5 shows only the
    // background.
    QCOMPARE(QColor(img.pixel(35, 5)), QColor(Qt::green));
    QCOMPARE(QColor(img.pixel(5, 5)), QColor(Qt::white));
}

void TestCheckBox::screenshots()
{
    if (qEnvironmentVariableIsEmpty("VOK_SCREENS_DIR"))
        QSKIP("VOK_SCREENS_DIR not set");
    QWidget host;
    host.resize(560, 250);
    const QStringList names{"Tx", "Rx", "Other", "SRQ", "LCK", "Bypass", "Dump", "Cough", "Link", "Mute",
                            "Lock", "Remote", "Sync", "Loop"};
    // A grid of 14 style rows by four state columns. Odd columns are checked and the first two are
    // enabled. Rows 17 pixels apart put the last row at 227..243, inside the 250-pixel host.
    for (int s = 1; s <= 14; ++s) {
        for (int state = 0; state < 4; ++state) {
            auto* b = new TdxfCheckBox(&host);
            b->SetStyle(s);
            b->SetCaption(names[s - 1]);
            b->SetChecked(state % 2 == 1);
            b->setEnabled(state < 2);
            b->move(10 + state * 135, 6 + (s - 1) * 17);
        }
    }
    saveScreen(&host, QStringLiteral("checkbox"));
}

VOK_TEST_MAIN(TestCheckBox)
} // namespace tst_checkbox

#include "tst_checkbox.moc"
