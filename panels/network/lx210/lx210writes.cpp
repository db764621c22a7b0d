// The LX-210 panel's write side: one command line per user change, hung on
// the user-only signals, most of them counted so that the status replies
// hold back until the unit has answered; the gain sliders with their links,
// the DRC scale edits and the video delay.
#include "panels/network/lx210/lx210.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/messagedialog/messagefrm.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {
// Upper-case hex with no padding or prefix, the form the write lines use for their fields: 26
// gives "1A" and 9 gives "9".
QString hex(int v) { return QString::number(v, 16).toUpper(); }
// Reads the widget's "Tag" dynamic property as an int; a widget without that property reads as 0,
// since an invalid QVariant converts to 0.
int tagOf(const QObject* o) { return o->property("Tag").toInt(); }

// The gain indexes a link box ties together: decoder 0..9, groups of four.
std::pair<int, int> linkRange(int index)
{
    if (index < 10) return {0, 9};
    // Past the decoder range the indexes fall in blocks of four starting at 10: index 17 gives (17
    // - 10) / 4 * 4 = 4, so first is 14 and the range is 14..17.
    const int first = 10 + (index - 10) / 4 * 4;
    return {first, first + 3};
}
QString linkBoxFor(int index)
{
    if (index < 10) return QStringLiteral("DecoderLevelLinkCheckBox");
    // Names the link box for the same block that linkRange picks: index 17 gives 7 / 4 + 1 = 2, so
    // Group2LevelLinkCheckBox; all indexes below 10 share the decoder box.
    return QStringLiteral("Group%1LevelLinkCheckBox").arg((index - 10) / 4 + 1);
}
} // namespace

// Every write in this file except the remote output lists, the force boxes and the video delay
// adjust goes through here with the counted flag set; those others call QueueWrite with false
// themselves.
void TLX210Frm::queueCounted(const QString& line)
{
    QueueWrite(line, true);
}

// The selected tab is the output number put first in the DEL, EME, EMS, SDB, EMM and EMC lines, so
// those writes address whichever output's tab is showing.
int TLX210Frm::embedOut() const { return EmbedTabControl->currentIndex(); }

// Runs the same closure a control's own signal would, looked up by widget in m_handlers; false
// means bindWrites registered nothing for that control. The list closures still skip a list with
// no selection, and the check closures still honour suppressWrites().
bool TLX210Frm::RunHandler(QWidget* control)
{
    const auto it = m_handlers.constFind(control);
    if (it == m_handlers.constEnd()) return false;
    it.value()();
    return true;
}

void TLX210Frm::bindWrites()
{
    // Hooks a list to QComboBox::activated, which Qt emits only for a user's choice, also when the
    // same item is picked again; setting the index from code sends nothing, while a repeated pick
    // sends the line again.
    auto onList = [this](const QString& name, std::function<void(QComboBox*)> handler) {
        auto* list = part<QComboBox>(name);
        if (!list) return;
        auto run = [list, handler] {
            // An index below 0 means an empty or cleared list, and no line goes out for it.
            if (list->currentIndex() >= 0) handler(list);
        };
        connect(list, &QComboBox::activated, this, run);
        m_handlers.insert(list, run);
    };
    // Unlike the lists, a check box's closure tests suppressWrites() itself and drops the click
    // while that is set.
    auto onCheck = [this](const QString& name, std::function<void(TdxfCheckBox*)> handler) {
        auto* box = part<TdxfCheckBox>(name);
        if (!box) return;
        auto run = [this, box, handler] {
            if (!suppressWrites()) handler(box);
        };
        connect(box, &TdxfCheckBox::OnClick, this, run);
        m_handlers.insert(box, run);
    };
    // Maps a box's state to the 1 or 0 that the write lines carry.
    auto box01 = [](TdxfCheckBox* b) { return b->Checked() ? 1 : 0; };

    onList(QStringLiteral("DecSrcComboBox"), [this](QComboBox* l) {
        queueCounted(QStringLiteral("WDF:%1").arg(l->currentIndex()));
        RebuildSourceLists();
    });
    for (int n = 1; n <= 10; ++n)
        onList(QStringLiteral("DeembedComboBox%1").arg(n), [this, n](QComboBox* l) {
            // The box number goes out zero-based: DeembedComboBox10 set to item 11 sends WOS:9,B.
            queueCounted(QStringLiteral("WOS:%1,%2").arg(hex(n - 1), hex(l->currentIndex())));
        });
    for (const char* name : {"AESChComboBox", "StrmSelComboBox", "ListModeComboBox", "DolbyDDRCComboBox",
                             "LatencyComboBox", "OpModeComboBox", "AUXDRCComboBox", "AUXPgmSelComboBox"})
        onList(QLatin1String(name), [this](QComboBox* l) {
            // These lists share one word and are told apart by their Tag: a list tagged 12 at item
            // 3 sends WDC:C,3.
            queueCounted(QStringLiteral("WDC:%1,%2").arg(hex(tagOf(l)), hex(l->currentIndex())));
        });
    for (const char* name : {"PgmPlayCheckBox", "PullDwnCheckBox", "DialNormCheckBox", "DolbyDProLogCheckBox",
                             "PCMProLogCheckBox", "PCMMetaEnCheckBox"})
        onCheck(QLatin1String(name), [this, box01](TdxfCheckBox* b) {
            // Same WDC word as the lists above; the Tag names the setting and the box state
            // follows as 0 or 1.
            queueCounted(QStringLiteral("WDC:%1,%2").arg(hex(tagOf(b))).arg(box01(b)));
        });
    for (const char* name : {"PCMbsmodComboBox", "PCMacmodComboBox", "PCMdsurmodComboBox", "PCMmixlevelComboBox",
                             "PCMroomtypComboBox", "PCMdmixmodComboBox", "PCMltrtcmixlevComboBox",
                             "PCMltrtsurmixlevComboBox", "PCMlorocmixlevComboBox", "PCMlorosurmixlevComboBox",
                             "PCMdsurexmodComboBox", "PCMcompr1ComboBox", "PCMdynrng1ComboBox"})
        onList(QLatin1String(name), [this](QComboBox* l) {
            queueCounted(QStringLiteral("WPM:%1,%2").arg(hex(tagOf(l)), hex(l->currentIndex())));
        });
    for (const char* name : {"PCMlfeonCheckBox", "PCMaudprodieCheckBox", "PCMxbsieCheckBox", "PCMhpfonCheckBox",
                             "PCMbwlpfonCheckBox", "PCMlfelpfonCheckBox", "PCMsur90onCheckBox", "PCMsurattonCheckBox"})
        onCheck(QLatin1String(name), [this, box01](TdxfCheckBox* b) {
            queueCounted(QStringLiteral("WPM:%1,%2").arg(hex(tagOf(b))).arg(box01(b)));
        });
    for (int n = 1; n <= 6; ++n)
        onList(QStringLiteral("TermComboBox%1").arg(n), [this](QComboBox* l) {
            queueCounted(QStringLiteral("WDT:%1,%2").arg(hex(tagOf(l)), hex(l->currentIndex())));
        });
    for (int g = 1; g <= 4; ++g) {
        onCheck(QStringLiteral("AudGrp%1DelCheckBox").arg(g), [this, box01](TdxfCheckBox* b) {
            // Output, Tag, then state: on the second output tab a checked box tagged 2 sends
            // DEL:1,2,1.
            queueCounted(QStringLiteral("DEL:%1,%2,%3").arg(hex(embedOut()), hex(tagOf(b))).arg(box01(b)));
        });
        onCheck(QStringLiteral("EmbedGroup%1EnableCheck").arg(g), [this, box01](TdxfCheckBox* b) {
            queueCounted(QStringLiteral("EME:%1,%2,%3").arg(hex(embedOut()), hex(tagOf(b))).arg(box01(b)));
        });
        for (int c = 1; c <= 4; ++c)
            onList(QStringLiteral("EmbedGroup%1Ch%2ComboBox").arg(g).arg(c), [this, g](QComboBox* l) {
                // The group goes out zero-based between output and Tag: on output 0, group 3, a
                // list tagged 5 at item 10 sends EMS:0,2,5,A.
                queueCounted(QStringLiteral("EMS:%1,%2,%3,%4")
                                 .arg(hex(embedOut()), hex(g - 1), hex(tagOf(l)), hex(l->currentIndex())));
            });
    }
    onCheck(QStringLiteral("SD24CheckBox"), [this, box01](TdxfCheckBox* b) {
        queueCounted(QStringLiteral("SDB:%1,%2").arg(hex(embedOut())).arg(box01(b)));
    });
    onCheck(QStringLiteral("EmbedMetaCheckBox"), [this, box01](TdxfCheckBox* b) {
        queueCounted(QStringLiteral("EMM:%1,%2").arg(hex(embedOut())).arg(box01(b)));
    });
    onList(QStringLiteral("EmbedMetaChassComboBox"), [this](QComboBox* l) {
        // The item is sent one higher than its index, so item 0 goes out as 1.
        queueCounted(QStringLiteral("EMC:%1,%2").arg(hex(embedOut()), hex(l->currentIndex() + 1)));
    });
    connect(EmbedTabControl, &QTabBar::currentChanged, this, [this] { EmbedTabControlChange(); });

    // Remote outputs: not counted.
    for (int o = 1; o <= 8; ++o) {
        // Each remote output has three lists; the pattern fills in the output number and the word
        // starts the line.
        const std::pair<const char*, const char*> remotes[] = {
            {"Rem%1OpPolComboBox", "WRP"}, {"Rem%1OpActionComboBox", "WRA"}, {"Rem%1OpSourceComboBox", "WRE"}};
        for (const auto& [pattern, word] : remotes) {
            const QString w = QLatin1String(word);
            onList(QString::fromLatin1(pattern).arg(o), [this, w](QComboBox* l) {
                // Uncounted, so the line goes to QueueWrite with false; with word WRP, Tag 2 and
                // item 1 it reads WRP:2,1,1.
                QueueWrite(QStringLiteral("%1:%2,1,%3").arg(w, hex(tagOf(l)), hex(l->currentIndex())), false);
            });
        }
        onCheck(QStringLiteral("RemOp%1ForceCheckBox").arg(o), [this, box01](TdxfCheckBox* b) {
            // Force lines are uncounted too; the Tag and the box state follow a fixed 0.
            QueueWrite(QStringLiteral("TST:0,%1,%2").arg(hex(tagOf(b))).arg(box01(b)), false);
        });
    }

    // Video delay.
    onList(QStringLiteral("VideoDelayComboBox"), [this](QComboBox* l) {
        // The item is inverted into the flag: item 0 sends WVD:0,1 and any other item sends
        // WVD:0,0.
        queueCounted(QStringLiteral("WVD:0,%1").arg(l->currentIndex() == 0 ? 1 : 0));
    });
    auto* updown = part<QSpinBox>(QStringLiteral("VideoDlyAdjUpDown"));
    // Filtering the spin box and each of its widget children lets eventFilter see a left press and
    // release on any part of it, since a click on a child widget is delivered to that child.
    updown->installEventFilter(this);
    for (QObject* child : updown->children())
        if (child->isWidgetType()) child->installEventFilter(this);
    // The spin box has no signal hooked; RunHandler reaches the same send as an armed left-button
    // release.
    m_handlers.insert(updown, [this] { videoDelayReleased(); });

    // DRC scale edits.
    for (const char* name : {"CustLoLvlBoostEdit", "CustHiLvlCutEdit", "LineLoLvlBoostEdit", "LineHiLvlCutEdit"}) {
        auto* edit = part<QLineEdit>(QLatin1String(name));
        // The edit is both filtered and listed in m_handlers; eventFilter treats a line edit as a
        // DRC edit only when m_handlers holds it.
        edit->installEventFilter(this);
        m_handlers.insert(edit, [this, edit] { drcCommit(edit); });
    }

    // Gains.
    for (int n = 1; n <= 26; ++n) {
        bindGain(part<TzSlideBar>(QStringLiteral("ChanGain%1Bar").arg(n)));
        auto* text = part<QLabel>(QStringLiteral("ChanGain%1Text").arg(n));
        // The label's Tag is the zero-based gain index, so a double-click on ChanGain5Text acts on
        // index 4.
        text->setProperty("Tag", n - 1);
        text->installEventFilter(this);
    }
}

void TLX210Frm::bindGain(TzSlideBar* bar)
{
    bar->SetStepPerTick(1);
    connect(bar, &TzSlideBar::OnMouseDown, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        // Only the left button starts a drag; while m_gainDragging is set, moves update the shown
        // values without sending.
        if (b == Qt::LeftButton) m_gainDragging = true;
    });
    connect(bar, &TzSlideBar::OnMouseMove, this, [this, bar](Qt::KeyboardModifiers, int, int) {
        if (m_gainDragging) SetChannelGain(tagOf(bar), bar->Value(), false);
    });
    connect(bar, &TzSlideBar::OnMouseUpTwo, this, [this, bar](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b != Qt::LeftButton) return;
        m_gainDragging = false;
        // Release clears the drag flag and then sends the bar's final value, so one drag queues
        // one WCG line per affected index rather than one per move.
        SetChannelGain(tagOf(bar), bar->Value(), true);
    });
    // Presses and releases both go to gainKey; its bool result is dropped here.
    connect(bar, &TzSlideBar::OnKeyDown, this, [this, bar](int key, Qt::KeyboardModifiers mods) { gainKey(bar, key, mods, true); });
    connect(bar, &TzSlideBar::OnKeyUp, this, [this, bar](int key, Qt::KeyboardModifiers mods) { gainKey(bar, key, mods, false); });
    m_handlers.insert(bar, [this, bar] { SetChannelGainFromBar(bar); });
}

// Handles only the four arrow keys and returns false for any other. A press shows the value with
// the modifier's extra step and sends nothing; the release sends the bar's value.
bool TLX210Frm::gainKey(TzSlideBar* bar, int key, Qt::KeyboardModifiers mods, bool down)
{
    int direction = 0;
    if (key == Qt::Key_Up || key == Qt::Key_Right) direction = 1;
    else if (key == Qt::Key_Down || key == Qt::Key_Left) direction = -1;
    if (direction == 0) return false;
    if (!down) {
        m_gainDragging = false;
        // The release, not the press, is what queues the WCG lines.
        SetChannelGain(tagOf(bar), bar->Value(), true);
        return true;
    }
    m_gainDragging = true;
    // The slider has already taken its own step.
    int value = bar->Value();
    // Ctrl adds one more step and Shift eleven more: a bar at 40 after its own step shows 41 with
    // Ctrl or 51 with Shift on Up, and a bar at 39 shows 28 with Shift on Down.
    if (mods & Qt::ControlModifier) value += direction;
    else if (mods & Qt::ShiftModifier) value += 11 * direction;
    // Clamped to the bar's own limits, so a Shift step near an end stops at Min or Max.
    value = std::clamp(value, bar->Min(), bar->Max());
    SetChannelGain(tagOf(bar), value, false);
    return true;
}

void TLX210Frm::SetChannelGain(int index, int value, bool send)
{
    // Indexes outside 0..25, the 26 bars, are ignored.
    if (index < 0 || index > 25) return;
    auto [first, last] = std::pair{index, index};
    // With this index's link box checked the whole block is set: index 12 gives 10..13, so four
    // bars, four labels and, when sending, four WCG lines. With no box or an unchecked one only
    // this index changes.
    if (auto* link = part<TdxfCheckBox>(linkBoxFor(index)); link && link->Checked()) std::tie(first, last) = linkRange(index);
    for (int i = first; i <= last; ++i) {
        part<TzSlideBar>(QStringLiteral("ChanGain%1Bar").arg(i + 1))->SetValue(value);
        part<QLabel>(QStringLiteral("ChanGain%1Text").arg(i + 1))->setText(GainText(value));
        // Each index gets its own line, index and value in hex: index 11 at value 48 sends
        // WCG:B,30.
        if (send) queueCounted(QStringLiteral("WCG:%1,%2").arg(hex(i), hex(value)));
    }
}

void TLX210Frm::SetChannelGainFromBar(TzSlideBar* bar)
{
    // The RunHandler entry for a bar: sends its current value, together with any linked block.
    SetChannelGain(tagOf(bar), bar->Value(), true);
}

void TLX210Frm::drcCommit(QLineEdit* edit)
{
    const QString text = edit->text();
    // Empty text, or text equal to what was there on focus or last committed, sends nothing; this
    // keeps Enter followed by leaving the edit from sending twice.
    if (text.isEmpty() || text == m_drcRemembered) return;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) {
        MessageForm->Execute(QStringLiteral("Error"), QStringLiteral("'%1' is not a valid floating point value").arg(text), 20);
        return;
    }
    // The scale runs from 0.0 to 1.0: the value is clamped before it is
    // turned into tenths, so that no number converts past the int range.
    const int tenths = std::isfinite(v) ? int(std::floor(std::clamp(v, 0.0, 1.0) * 10.0 + 0.5)) : 10;
    // The edit is rewritten to the value actually sent, with one decimal: 4 shows as "0.4".
    const QString shownText = QString::number(tenths / 10.0, 'f', 1);
    edit->setText(shownText);
    // Remembering the shown text makes a repeated commit of the same value send nothing.
    m_drcRemembered = shownText;
    queueCounted(QStringLiteral("WDC:%1,%2").arg(hex(tagOf(edit)), hex(tenths)));
}

void TLX210Frm::videoDelayReleased()
{
    auto* updown = part<QSpinBox>(QStringLiteral("VideoDlyAdjUpDown"));
    const int position = updown->value();
    // The position is cast to a signed byte and read back unsigned, then written as two upper-case
    // hex digits: 5 sends WVD:1,05 and -3 sends WVD:1,FD. The line is uncounted.
    QueueWrite(QStringLiteral("WVD:1,%1").arg(quint8(qint8(position)), 2, 16, QLatin1Char('0')).toUpper(), false);
    // The Tag goes back to 0, so a later release with no press on the spin box sends nothing.
    updown->setProperty("Tag", 0);
}

bool TLX210Frm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && m_handlers.contains(edit)) {
        // FocusIn stores the text, so drcCommit on FocusOut sends only when the user changed it.
        if (t == QEvent::FocusIn) m_drcRemembered = edit->text();
        else if (t == QEvent::FocusOut) drcCommit(edit);
        else if (t == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            const QString ch = k->text();
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                drcCommit(edit);
                // Returning false lets the edit still receive Enter after the commit.
                return false;
            }
            // Keys that type nothing (moving, Tab, Delete) are no characters
            // to filter; of the typed ones digits pass, and one ".".
            if (ch.isEmpty() || !ch[0].isPrint()) return false;
            if (ch.size() == 1 && ch[0].isDigit()) return false;
            if (ch == QLatin1String(".") && !edit->text().contains(QLatin1Char('.'))) return false;
            // Any other printable character, such as a letter, a minus sign or a second point, is
            // eaten before the edit sees it.
            return true;
        }
    }
    if (auto* text = qobject_cast<QLabel*>(watched); text && t == QEvent::MouseButtonDblClick
                                                      && text->objectName().startsWith(QLatin1String("ChanGain"))) {
        // A double-click on a gain label sets that index, and its linked block, to 48 and sends
        // it; the event is consumed.
        SetChannelGain(tagOf(text), 48, true);
        return true;
    }
    auto* updown = part<QSpinBox>(QStringLiteral("VideoDlyAdjUpDown"));
    // Events on the spin box itself or on any of its direct children count.
    if (updown && (watched == updown || watched->parent() == updown)) {
        // A left press arms the release through the Tag property, and the release sends only when
        // armed. This branch returns nothing itself, so the event goes on to the base filter.
        if (t == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            updown->setProperty("Tag", 1);
        else if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
                 && updown->property("Tag").toInt() != 0)
            videoDelayReleased();
    }
    return TNetworkPanel::eventFilter(watched, event);
}
