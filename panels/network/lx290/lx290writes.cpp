// The LX-290 panel's setting writes: one command line per change, counted
// (held against the status replies until the unit answered it) unless said
// otherwise, and the gain and delay controls.
#include "panels/network/lx290/lx290.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>

namespace {
// Each value goes through Lx290::Hex and the results are joined by commas, so a brace list of
// three values becomes the three comma-separated fields that follow the command word.
QString hexArgs(std::initializer_list<int> values)
{
    QStringList out;
    for (int v : values) out << Lx290::Hex(v);
    return out.join(QLatin1Char(','));
}

// Runs fn on a double click of the label.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> fn) : QObject(parent), m_fn(std::move(fn)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false lets the label still get the double click after fn has run.
        if (event->type() == QEvent::MouseButtonDblClick) m_fn();
        return false;
    }

private:
    std::function<void()> m_fn;
};
} // namespace

// Every setting change funnels through here to QueueWrite. A counted write is held against the
// status replies until the unit has answered it; an uncounted one is not.
void TLX290EFrm::write(const QString& line, bool counted) { QueueWrite(line, counted); }

// connect adds a new connection on each call, so running this twice would send every command twice
// per click.
void TLX290EFrm::wireWrites()
{
    // ticked gives 0 or 1. channels() reads CheckBoxMode when the click happens, so each handler
    // below sends only one form: the per-channel one when the box is ticked, the per-group or
    // per-bank one otherwise.
    auto ticked = [](TdxfCheckBox* b) { return int(b->Checked()); };
    auto channels = [this] { return CheckBoxMode->Checked(); };

    // Embed page.
    for (int g = 0; g < 4; ++g) {
        TdxfCheckBox* enable = EmbedGroupEnableCheck[g];
        connect(enable, &TdxfCheckBox::OnClick, this, [=, this] {
            // The embed tab goes first, so the same group box writes to whichever embedder tab is
            // showing.
            write(QStringLiteral("EMG:") + hexArgs({embedTab(), g, ticked(enable)}), true);
        });
        connect(ComboBoxEmbedGroup[g], &QComboBox::activated, this, [=, this](int item) {
            if (!channels()) write(QStringLiteral("EMR:") + hexArgs({embedTab(), g, item}), true);
        });
        TdxfCheckBox* del = CheckBoxDelGroup[g];
        connect(del, &TdxfCheckBox::OnClick, this,
                [=, this] { write(QStringLiteral("DEL:") + hexArgs({embedTab(), g, ticked(del)}), true); });
    }
    // A tag packs group and channel as tag / 4 and tag % 4, and the combo item packs its source
    // the same way. For example, tag 6 with item 9 sends the fields tab, 1, 2, 2, 1.
    for (int tag = 0; tag < 16; ++tag) {
        connect(ComboBoxEmbedChan[tag], &QComboBox::activated, this, [=, this](int item) {
            if (channels())
                write(QStringLiteral("EMR:") + hexArgs({embedTab(), tag / 4, tag % 4, item / 4, item % 4}), true);
        });
        TdxfCheckBox* box = CheckBoxGroupChan[tag];
        connect(box, &TdxfCheckBox::OnClick, this, [=, this] {
            if (channels()) write(QStringLiteral("EMC:") + hexArgs({embedTab(), tag / 4, tag % 4, ticked(box)}), true);
        });
    }
    connect(TabControlEmbed, &QTabBar::currentChanged, this, &TLX290EFrm::TabControlEmbedChange);
    connect(CheckBoxSD24Bit, &TdxfCheckBox::OnClick, this, [=, this] {
        const int t = embedTab();
        // The flag is stored per tab before the write, so switching tabs can show it again.
        m_sd24[t] = CheckBoxSD24Bit->Checked();
        write(QStringLiteral("SDB:") + hexArgs({t, ticked(CheckBoxSD24Bit)}), true);
    });
    connect(CheckBoxEmbedOpt, &TdxfCheckBox::OnClick, this, [=, this] {
        m_insertOption[embedTab()] = CheckBoxEmbedOpt->Checked();
        // Both tabs' insert options travel in one value: tab 0 in bit 0 and tab 1 in bit 1. With
        // tab 0 ticked and tab 1 clear the value is 1; with both ticked it is 3. The tab that is
        // not showing therefore resends its stored flag.
        write(QStringLiteral("OPT:0,") + Lx290::Hex(int(m_insertOption[0]) + 2 * int(m_insertOption[1])), true);
    });

    // De-Embed page.
    for (int b = 0; b < 4; ++b) {
        TdxfCheckBox* enable = DeembedBankEnableCheck[b];
        connect(enable, &TdxfCheckBox::OnClick, this,
                [=, this] { write(QStringLiteral("DMB:") + hexArgs({b, ticked(enable)}), true); });
        connect(ComboBoxDeembedBank[b], &QComboBox::activated, this, [=, this](int item) {
            if (!channels()) write(QStringLiteral("DMR:") + hexArgs({b, item}), true);
        });
    }
    for (int tag = 0; tag < 16; ++tag) {
        connect(ComboBoxDeembedChan[tag], &QComboBox::activated, this, [=, this](int item) {
            // The channel form goes in decimal.
            if (channels())
                write(QStringLiteral("DMR:%1,%2,%3,%4").arg(tag / 4).arg(tag % 4).arg(item / 4).arg(item % 4), true);
        });
        TdxfCheckBox* box = CheckBoxDeembedChan[tag];
        connect(box, &TdxfCheckBox::OnClick, this, [=, this] {
            if (channels()) write(QStringLiteral("DMC:") + hexArgs({tag / 4, tag % 4, ticked(box)}), true);
        });
    }
    connect(RadioButtonDeembedPreDly, &QRadioButton::clicked, this, [this] { write(QStringLiteral("OPT:1,0"), true); });
    connect(RadioButtonDeembedPostDly, &QRadioButton::clicked, this, [this] { write(QStringLiteral("OPT:1,1"), true); });

    // Audio Inputs and Outputs pages.
    for (int tag = 0; tag < 8; ++tag) {
        // The eight SRC boxes pair up as tag / 2 and tag % 2. Tag 5 sends 2, 1, followed by the
        // tick.
        TdxfCheckBox* box = SRCDisableCheck[tag];
        connect(box, &TdxfCheckBox::OnClick, this,
                [=, this] { write(QStringLiteral("BOP:") + hexArgs({tag / 2, tag % 2, ticked(box)}), true); });
    }
    for (int tag = 0; tag < 16; ++tag) {
        // Here the second field is tag % 4 + 2, so terminations use parameters 2 to 5 while the
        // SRC boxes use 0 and 1 in the same BOP command. Tag 7 sends 1, 5, item. m_suppressRadio
        // stops a write when the group is set from code, and an item of -1 (nothing chosen) is
        // skipped.
        connect(RadioGroupTerm[tag], &TLX290RadioGroup::clicked, this, [=, this](int item) {
            if (!m_suppressRadio && item >= 0)
                write(QStringLiteral("BOP:") + hexArgs({tag / 4, tag % 4 + 2, item}), true);
        });
    }
    for (int index = 0; index < 32; ++index) {
        // While the left button is held, moves only redraw the gain (send is false). The release
        // writes the value once for this slider and for any slider linked to it.
        TzSlideBar* s = SlideBarGain[index];
        connect(s, &TzSlideBar::OnMouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            if (button == Qt::LeftButton) m_gainDragging = true;
        });
        connect(s, &TzSlideBar::OnMouseMove, this, [=, this](Qt::KeyboardModifiers, int, int) {
            // The move event carries no button, so the held button is read from the application.
            if (QApplication::mouseButtons() & Qt::LeftButton) SetChannelGain(index, s->Value(), false, false);
        });
        connect(s, &TzSlideBar::OnMouseUpTwo, this, [=, this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            if (button != Qt::LeftButton) return;
            m_gainDragging = false;
            SetChannelGain(index, s->Value(), false, true);
        });
        connect(s, &TzSlideBar::OnKeyDown, this,
                [=, this](int key, Qt::KeyboardModifiers mods) { gainKey(index, key, mods); });
        connect(s, &TzSlideBar::OnKeyUp, this, [=, this](int key, Qt::KeyboardModifiers) {
            // Arrow presses only redraw through gainKey. Releasing the key is what writes, so
            // holding an arrow down sends a single command.
            if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right) return;
            m_gainDragging = false;
            SetChannelGain(index, s->Value(), false, true);
        });
        // Double clicking the gain text sets that channel, and any channels linked to it, to 48
        // and writes the result at once.
        StaticTextGain[index]->installEventFilter(
            new DoubleClickFilter(StaticTextGain[index], [=, this] { SetChannelGain(index, 48, false, true); }));
    }

    // General settings.
    connect(CheckBoxMode, &TdxfCheckBox::OnClick, this, &TLX290EFrm::CheckBoxModeClick);
    // Both lock boxes share a handler, which reads them from the sender.
    connect(FrontPanelLockCheck, &TdxfCheckBox::OnClick, this, &TLX290EFrm::frontPanelLockClick);
    connect(FrontPanelLockPersistCheck, &TdxfCheckBox::OnClick, this, &TLX290EFrm::frontPanelLockClick);
    connect(zSlideBarFPB, &TzSlideBar::OnMouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton) m_gainDragging = true;
    });
    connect(zSlideBarFPB, &TzSlideBar::OnMouseUpTwo, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button != Qt::LeftButton) return;
        m_gainDragging = false;
        // The front panel value is written uncounted, and only once the left button is released.
        write(QStringLiteral("FPB:") + Lx290::Hex(zSlideBarFPB->Value()), false);
    });
    connect(BtnRestoreDefaults, &TzcFancyButton::clicked, this, &TLX290EFrm::BtnRestoreDefaultsClick);
    connect(BtnChangeLogin, &TzcFancyButton::clicked, this, &TLX290EFrm::MenuItemChangeLoginClick);
    connect(DHCPCheckBox, &TdxfCheckBox::OnClick, this,
            [=, this] { write(QStringLiteral("NOP:0,") + Lx290::Hex(ticked(DHCPCheckBox)), true); });
    connect(FrontPanelTestCheck, &TdxfCheckBox::OnClick, this,
            [=, this] { write(QStringLiteral("FPT:") + Lx290::Hex(ticked(FrontPanelTestCheck)), true); });

    // Delay page.
    connect(VideoDelayTypeGroup, &TLX290RadioGroup::clicked, this, [this](int) {
        // Setting the group from code while m_suppressRadio is true triggers no write.
        if (!m_suppressRadio) VideoDelayTypeGroupClick();
    });
    connect(zSlideBarDelay, &TzSlideBar::OnMouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton) m_gainDragging = true;
    });
    connect(zSlideBarDelay, &TzSlideBar::OnMouseMove, this, [this](Qt::KeyboardModifiers, int, int) {
        // Dragging only redraws the delay. The WVD write waits for the release.
        if (QApplication::mouseButtons() & Qt::LeftButton) showDelay(zSlideBarDelay->Value());
    });
    connect(zSlideBarDelay, &TzSlideBar::OnMouseUpTwo, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button != Qt::LeftButton) return;
        m_gainDragging = false;
        // ItemIndex is -1 when no delay type is chosen, and in that case mode 0 is sent.
        const int mode = std::max(0, VideoDelayTypeGroup->ItemIndex());
        write(QStringLiteral("WVD:") + hexArgs({mode, zSlideBarDelay->Value()}), true);
    });
    connect(EditDelayVal, &QLineEdit::returnPressed, this, &TLX290EFrm::EditDelayValReturn);
}

void TLX290EFrm::CheckBoxModeClick()
{
    // The page switches to the other form first, then the unit is told with CTM.
    ApplyChannelMode();
    write(QStringLiteral("CTM:") + Lx290::Hex(int(CheckBoxMode->Checked())), true);
}

void TLX290EFrm::frontPanelLockClick()
{
    auto* clicked = qobject_cast<TdxfCheckBox*>(sender());
    // With the persist box shown, the command carries both lock and persist. The persist box is
    // enabled only while the lock is ticked.
    if (!FrontPanelLockPersistCheck->isHidden()) {
        FrontPanelLockPersistCheck->setEnabled(FrontPanelLockCheck->Checked());
        write(QStringLiteral("FPL:") + hexArgs({int(FrontPanelLockCheck->Checked()), int(FrontPanelLockPersistCheck->Checked())}),
              true);
        return;
    }
    // This is the single-field form. It uses the box that sent the click, or FrontPanelLockCheck
    // when the sender is not a check box, for example on a direct call.
    write(QStringLiteral("FPL:") + Lx290::Hex(int((clicked ? clicked : FrontPanelLockCheck)->Checked())), true);
}

void TLX290EFrm::BtnRestoreDefaultsClick()
{
    // CLR is written uncounted, and only when the dialog returns 1.
    if (MessageForm->Execute(QStringLiteral("Restore defaults"),
                             QStringLiteral("This will reset all values back to their default settings.\r"
                                            "Are you sure you want to continue?"),
                             52)
        == 1)
        write(QStringLiteral("CLR:"), false);
}

void TLX290EFrm::SetChannelGain(int index, int value, bool single, bool send)
{
    // Only indices 0 to 31 are valid, one for each of the 32 sliders; anything else is ignored.
    if (index < 0 || index > 31) return;
    int first = index, count = 1;
    // A ticked link box widens the change to its group of four, unless single is set. For example,
    // index 6 with group 1 linked sets sliders 4 to 7.
    if (!single && CheckBoxLinkGain[index / 4]->Checked()) {
        first = (index / 4) * 4;
        count = 4;
    }
    for (int j = first; j < first + count; ++j) {
        SlideBarGain[j]->SetValue(value);
        StaticTextGain[j]->setText(Lx290::GainText(value));
        // With send false only the slider and text change, which is how drags and key presses
        // redraw without writing.
        if (send) write(Lx290::GainCommand(j, value), true);
    }
}

void TLX290EFrm::gainKey(int index, int key, Qt::KeyboardModifiers mods)
{
    int direction = 0;
    if (key == Qt::Key_Up || key == Qt::Key_Right) direction = 1;
    if (key == Qt::Key_Down || key == Qt::Key_Left) direction = -1;
    if (direction == 0) return;
    // The flag stays set until the key is released, which clears it and writes.
    m_gainDragging = true;
    // The slider took one step itself; Ctrl makes it 1 dB, Shift 6 dB.
    int v = SlideBarGain[index]->Value();
    // Shift adds 11 to the slider's own step, 12 in all. At 90, Shift with Up gives 101, which is
    // clamped to 96.
    if (mods & Qt::ControlModifier) v += direction;
    else if (mods & Qt::ShiftModifier) v += 11 * direction;
    SetChannelGain(index, std::clamp(v, 0, 96), false, false);
}
