// TXiButton: colour schemes and their switching, the painted face, and the
// click rules (mouse, keys, dialog keys, accelerator, ModalResult).
#include "framework/controls/xibutton/xibutton.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"
#include <QTimer>
#include <cmath>

namespace tst_xibutton {

namespace {

// The expected colours in this file are written as the same quint32 values the scheme tables hold,
// and go through ColorFromRef so that they compare as QColor with what the button returns;
// anyColourMakesCustom relies on this when it compares GetColor(i) with Ref(table[i]).
QColor Ref(quint32 bgr) { return ColorFromRef(bgr); }

// The click and dialog-key tests need an active window so that key events and focus reach their
// targets. QVERIFY in a void helper returns only from the helper, so a failed wait is recorded but
// the caller goes on.
void ShowActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

// Each private slot is one test, and every slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TestXiButton : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void schemes_data();
    void schemes();
    void anyColourMakesCustom();
    void flatSchemeKeepsGradientColours();
    void paintedFace_data();
    void paintedFace();
    void clicks_data();
    void clicks();
    void dialogKeys_data();
    void dialogKeys();
    void modalResult();
};

// The button is built with no parent and no setters called, so every value checked here is a
// construction default.
void TestXiButton::defaults()
{
    TXiButton b;
    QCOMPARE(b.size(), QSize(75, 25));
    QCOMPARE(b.ColorScheme(), TXiButton::csNeoDesert);
    QVERIFY(b.Gradient());
    QVERIFY(b.Ctl3D());
    QVERIFY(b.HotTrack());
    QVERIFY(b.TransparentGlyph());
    QCOMPARE(b.Spacing(), 4);
    QCOMPARE(b.Layout(), TXiButton::blGlyphLeft);
    QCOMPARE(b.ModalResult(), 0);
    QVERIFY(!b.Default());
    QVERIFY(!b.Cancel());
    // Tested as a bit, so a StrongFocus policy, which includes TabFocus, also passes.
    QVERIFY(b.focusPolicy() & Qt::TabFocus);
    // The over, down and disabled looks fade to white.
    QCOMPARE(b.OverColorGrad(), QColor(Qt::white));
    QCOMPARE(b.DownColorGrad(), QColor(Qt::white));
    QCOMPARE(b.DisabledColorGrad(), QColor(Qt::white));
    QCOMPARE(b.ColorGrad(), Ref(0x37BEFF));
}

void TestXiButton::schemes_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("gradient");
    QTest::addColumn<uint>("face");
    QTest::addColumn<uint>("overLight");
    QTest::addColumn<uint>("downDark");
    QTest::addColumn<uint>("border");
    QTest::addColumn<uint>("disabledFace");
    QTest::addColumn<uint>("disabledBorder");
    QTest::addColumn<uint>("focus");

    // Every Neo row expects a gradient and shares the same disabled face and border values, while
    // every plain row expects no gradient and shares another pair; the remaining columns differ
    // from scheme to scheme.
    QTest::newRow("csNeoDesert") << int(TXiButton::csNeoDesert) << true << 0xC6ECFFu << 0x95DAFFu << 0x8AD9FFu << 0x005680u << 0xEEEEEEu << 0x808080u << 0x4080FFu;
    QTest::newRow("csNeoSky") << int(TXiButton::csNeoSky) << true << 0xFFEEDDu << 0xFFE4CAu << 0xFFD3A8u << 0xB35900u << 0xEEEEEEu << 0x808080u << 0xFFA953u;
    QTest::newRow("csNeoGrass") << int(TXiButton::csNeoGrass) << true << 0xDDF9E8u << 0xB5F0CBu << 0x89E7ACu << 0x156F37u << 0xEEEEEEu << 0x808080u << 0x24B95Cu;
    QTest::newRow("csNeoSilver") << int(TXiButton::csNeoSilver) << true << 0xF3F3F3u << 0xEEEEEEu << 0xE9E9E9u << 0x626262u << 0xEEEEEEu << 0x808080u << 0xADADADu;
    QTest::newRow("csNeoRose") << int(TXiButton::csNeoRose) << true << 0xE8E8FFu << 0xD7D7FFu << 0xCECEFFu << 0x00009Du << 0xEEEEEEu << 0x808080u << 0x5E5EFFu;
    QTest::newRow("csNeoSun") << int(TXiButton::csNeoSun) << true << 0xF0FFFFu << 0xCCFFFFu << 0x66F3FFu << 0x006464u << 0xEEEEEEu << 0x808080u << 0x00BBBBu;
    QTest::newRow("csDesert") << int(TXiButton::csDesert) << false << 0x95DDFFu << 0x95DAFFu << 0x8AD9FFu << 0x005680u << 0xE2E2E2u << 0xC4C4C4u << 0x4080FFu;
    QTest::newRow("csGrass") << int(TXiButton::csGrass) << false << 0x98EBB7u << 0xB5F0CBu << 0x89E7ACu << 0x156F37u << 0xE2E2E2u << 0xC4C4C4u << 0x00A421u;
    QTest::newRow("csSky") << int(TXiButton::csSky) << false << 0xFFE0C1u << 0xFFE4CAu << 0xFFD3A8u << 0xB35900u << 0xE2E2E2u << 0xC4C4C4u << 0xDC9B14u;
    QTest::newRow("csSun") << int(TXiButton::csSun) << false << 0xA8FFFFu << 0xCCFFFFu << 0x66F3FFu << 0x006464u << 0xE2E2E2u << 0xC4C4C4u << 0x008CF4u;
    QTest::newRow("csRose") << int(TXiButton::csRose) << false << 0xC6C6FFu << 0xD7D7FFu << 0x8888FFu << 0x00009Du << 0xE2E2E2u << 0xC4C4C4u << 0x5E5EFFu;
    QTest::newRow("csSilver") << int(TXiButton::csSilver) << false << 0xE0E0E0u << 0xEEEEEEu << 0xE9E9E9u << 0x626262u << 0xE2E2E2u << 0xC4C4C4u << 0x8A8A8Au;
}

void TestXiButton::schemes()
{
    QFETCH(int, scheme);
    QFETCH(bool, gradient);
    QFETCH(uint, face);
    QFETCH(uint, overLight);
    QFETCH(uint, downDark);
    QFETCH(uint, border);
    QFETCH(uint, disabledFace);
    QFETCH(uint, disabledBorder);
    QFETCH(uint, focus);

    TXiButton b;
    // Gradient is first set to the opposite of the expected value, so the check on Gradient()
    // shows that SetColorScheme sets the flag itself rather than leaving the earlier value.
    b.SetGradient(!gradient);
    b.SetColorScheme(TXiButton::TColorScheme(scheme));
    QCOMPARE(int(b.ColorScheme()), scheme);
    QCOMPARE(b.Gradient(), gradient);
    QCOMPARE(b.ColorFace(), Ref(face));
    QCOMPARE(b.OverColorLight(), Ref(overLight));
    QCOMPARE(b.DownColorDark(), Ref(downDark));
    QCOMPARE(b.ColorBorder(), Ref(border));
    QCOMPARE(b.DisabledColorFace(), Ref(disabledFace));
    QCOMPARE(b.DisabledColorBorder(), Ref(disabledBorder));
    QCOMPARE(b.ColorFocusRect(), Ref(focus));
    // Captions are black in every look but the disabled one.
    QCOMPARE(b.ColorText(), QColor(Qt::black));
    QCOMPARE(b.OverColorText(), QColor(Qt::black));
    QCOMPARE(b.DownColorText(), QColor(Qt::black));
    QCOMPARE(b.DisabledColorText(), Ref(0x808080));
}

void TestXiButton::anyColourMakesCustom()
{
    TXiButton b;
    // The scheme is set again on each pass, so every colour index is tried from a named scheme;
    // setting any single index must switch the scheme to csCustom and store exactly that colour.
    for (int i = 0; i < TXiButton::ColorCount; ++i) {
        b.SetColorScheme(TXiButton::csNeoGrass);
        QCOMPARE(b.ColorScheme(), TXiButton::csNeoGrass);
        b.SetColor(i, QColor(1, 2, 3));
        QCOMPARE(b.ColorScheme(), TXiButton::csCustom);
        QCOMPARE(b.GetColor(i), QColor(1, 2, 3));
    }
    // Back to the scheme restores all of its colours.
    b.SetColorFace(QColor(9, 9, 9));
    b.SetColorScheme(TXiButton::csNeoGrass);
    QCOMPARE(b.ColorFace(), Ref(0xDDF9E8));
    // The table is read with the same indices as GetColor, 0 to ColorCount - 1.
    const quint32* table = TXiButton::SchemeTable(TXiButton::csNeoGrass);
    for (int i = 0; i < TXiButton::ColorCount; ++i)
        QCOMPARE(b.GetColor(i), Ref(table[i]));
    // csCustom changes no colour.
    b.SetColorScheme(TXiButton::csCustom);
    QCOMPARE(b.ColorFace(), Ref(0xDDF9E8));
    QCOMPARE(b.ColorScheme(), TXiButton::csCustom);
}

void TestXiButton::flatSchemeKeepsGradientColours()
{
    TXiButton b;
    b.SetColorScheme(TXiButton::csNeoDesert);
    const QColor grad = b.ColorGrad();
    const QColor disabledGrad = b.DisabledColorGrad();
    // Switching from the Neo look to its plain counterpart must leave both gradient colours equal
    // to the values the Neo scheme set, while Gradient() turns off.
    b.SetColorScheme(TXiButton::csDesert);
    QCOMPARE(b.ColorGrad(), grad);
    QCOMPARE(b.DisabledColorGrad(), disabledGrad);
    QVERIFY(!b.Gradient());
    QCOMPARE(b.ColorScheme(), TXiButton::csDesert);
}

void TestXiButton::paintedFace_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<uint>("face");
    QTest::addColumn<uint>("grad");
    QTest::addColumn<uint>("border");
    // The disabled row's face and border match the disabled columns of the csNeoSky row in
    // schemes_data, and its white gradient matches the DisabledColorGrad default.
    QTest::newRow("csNeoSky normal") << true << 0xFFEEDDu << 0xFFB66Cu << 0xB35900u;
    QTest::newRow("csNeoSky disabled") << false << 0xEEEEEEu << 0xFFFFFFu << 0x808080u;
}

void TestXiButton::paintedFace()
{
    QFETCH(bool, enabled);
    QFETCH(uint, face);
    QFETCH(uint, grad);
    QFETCH(uint, border);

    TXiButton b;
    b.SetColorScheme(TXiButton::csNeoSky);
    b.setEnabled(enabled);
    // grab() renders the widget without showing it; at the default 75 x 25 size, (0, 0) and (74,
    // 24) are the opposite corners, and both must carry the border colour.
    const QImage img = b.grab().toImage();
    const int h = b.height();
    QCOMPARE(QColor(img.pixel(0, 0)), Ref(border));
    QCOMPARE(QColor(img.pixel(74, 24)), Ref(border));
    // Between the bevel lines the face blends from the face colour to the
    // gradient colour by y / height, rounded to nearest.
    const QColor f = Ref(face), g = Ref(grad);
    for (int y : { 2, 12, 22 }) {
        // With h = 25, for example, a channel going from 200 to 100 at y = 12 gives 200 - 100 * 12
        // / 25 = 152; std::nearbyint follows the current rounding mode, which by default sends
        // halves to the even neighbour.
        auto mix = [&](int a, int c) { return int(std::nearbyint(a + double(c - a) * y / h)); };
        QCOMPARE(QColor(img.pixel(4, y)), QColor(mix(f.red(), g.red()), mix(f.green(), g.green()), mix(f.blue(), g.blue())));
    }
    // The inner highlight: light on the left, dark on the right.
    QCOMPARE(QColor(img.pixel(1, 12)), enabled ? b.ColorLight() : b.DisabledColorLight());
    QCOMPARE(QColor(img.pixel(73, 12)), enabled ? b.ColorDark() : b.DisabledColorDark());
}

namespace {
// The actions travel through the data rows as int and are cast back in the switch in clicks(); the
// anonymous namespace keeps the enum local to this file.
enum Action { MouseClick, ReleaseOutside, RightClick, Space, EnterFocused, AltS, AltSDisabled };
}

void TestXiButton::clicks_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left press and release") << int(MouseClick) << 1;
    QTest::newRow("release outside") << int(ReleaseOutside) << 0;
    QTest::newRow("right click") << int(RightClick) << 0;
    QTest::newRow("space") << int(Space) << 1;
    QTest::newRow("enter focused") << int(EnterFocused) << 1;
    QTest::newRow("alt+S") << int(AltS) << 1;
    QTest::newRow("alt+S disabled") << int(AltSDisabled) << 0;
}

void TestXiButton::clicks()
{
    QFETCH(int, action);
    QFETCH(int, clicks);

    QWidget form;
    form.resize(250, 120);
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(10, 10, 100, 22);
    auto* b = new TXiButton(&form);
    b->move(20, 50);
    b->SetCaption(QStringLiteral("&Save"));
    // The spy listens to the clicked signal declared by SkinButtonBase, so what is counted is what
    // any connection to the base signal would receive.
    QSignalSpy spy(b, &SkinButtonBase::clicked);
    ShowActive(&form);
    // Focus starts in the line edit, so Alt+S must reach the button through its accelerator, and
    // the mouse case can show that pressing moves focus to the button.
    edit->setFocus();
    const QPoint in(30, 12);

    switch (Action(action)) {
    case MouseClick:
        QTest::mousePress(b, Qt::LeftButton, {}, in);
        QCOMPARE(b->DrawState(), int(TXiButton::dsDown));
        QVERIFY(b->IsMousePressed());
        QVERIFY(b->HasFocus());
        QTest::mouseRelease(b, Qt::LeftButton, {}, in);
        QCOMPARE(b->DrawState(), int(TXiButton::dsOver)); // hot tracking, pointer still over it
        break;
    case ReleaseOutside:
        QTest::mousePress(b, Qt::LeftButton, {}, in);
        // x = 150 lies beyond the button's 75-pixel width, so the release happens outside it and
        // must not count as a click.
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(150, 12));
        break;
    case RightClick:
        QTest::mousePress(b, Qt::RightButton, {}, in);
        QCOMPARE(b->DrawState(), int(TXiButton::dsNormal));
        QTest::mouseRelease(b, Qt::RightButton, {}, in);
        break;
    case Space:
        b->setFocus();
        // A Space press shows the pressed look but emits nothing; only the release clicks, which
        // the final count checks.
        QTest::keyPress(b, Qt::Key_Space);
        QCOMPARE(b->DrawState(), int(TXiButton::dsDown));
        QCOMPARE(spy.count(), 0);
        QTest::keyRelease(b, Qt::Key_Space);
        QCOMPARE(b->DrawState(), int(TXiButton::dsNormal));
        break;
    case EnterFocused:
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
        break;
    case AltS:
        // The key goes to the line edit, not to the button: "&Save" makes S the button's mnemonic.
        QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
        break;
    case AltSDisabled:
        b->setEnabled(false);
        QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
        break;
    }
    // Every action, including a release outside and a right click, must leave the mouse-pressed
    // state cleared.
    QCOMPARE(spy.count(), clicks);
    QVERIFY(!b->IsMousePressed());
}

void TestXiButton::dialogKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("clicked");
    // Return clicks the default button and Escape clicks the cancel button, both while focus is in
    // the line edit; Shift+Escape clicks neither.
    QTest::newRow("enter: default") << int(Qt::Key_Return) << 0 << "SaveBtn";
    QTest::newRow("esc: cancel") << int(Qt::Key_Escape) << 0 << "ReturnBtn";
    QTest::newRow("shift+esc: nothing") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << "";
}

void TestXiButton::dialogKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, clicked);

    QDialog dlg;
    dlg.resize(250, 120);
    auto* edit = new QLineEdit(&dlg);
    edit->setGeometry(10, 10, 100, 22);
    auto* save = new TXiButton(&dlg);
    save->setObjectName(QStringLiteral("SaveBtn"));
    save->move(10, 60);
    save->SetDefault(true);
    auto* ret = new TXiButton(&dlg);
    ret->setObjectName(QStringLiteral("ReturnBtn"));
    ret->move(100, 60);
    ret->SetCancel(true);
    QStringList seen;
    for (auto* b : { save, ret })
        connect(b, &SkinButtonBase::clicked, this, [&seen, b] { seen << b->objectName(); });
    ShowActive(&dlg);
    edit->setFocus();
    // The key is sent to the line edit, so only the dialog's handling of default and cancel
    // buttons can reach a button.
    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(seen, clicked.isEmpty() ? QStringList() : QStringList { clicked });
}

void TestXiButton::modalResult()
{
    QDialog dlg;
    auto* b = new TXiButton(&dlg);
    b->SetModalResult(2);
    int seen = -1;
    // The slot reads the dialog's result while clicked is being handled; getting 2 shows that the
    // button has already set the dialog's result by the time it emits clicked.
    connect(b, &SkinButtonBase::clicked, this, [&] { seen = dlg.result(); });
    // The zero-delay timer runs once exec() has started its event loop; the Space click must then
    // end the dialog with the button's ModalResult as its return value.
    QTimer::singleShot(0, &dlg, [&] {
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    });
    QCOMPARE(dlg.exec(), 2);
    QCOMPARE(seen, 2);
}

VOK_TEST_MAIN(TestXiButton)
} // namespace tst_xibutton

#include "tst_xibutton.moc"
