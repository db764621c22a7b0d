// The LX-180 panel's Status and Channel Status pages: the channel pairs, the
// unit's state, the setup controls, what the two poll replies do to them and
// the writes the user's changes queue.
#include "panels/serial2/lxq180/lxq180.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/basic/tzled.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

using namespace Lxq180;

namespace {

// Name of the dynamic property that carries a pair number, 1 to 4. It is set on each channel
// panel, on the panel's labels and lamps, and on the link captions and lamps. eventFilter reads it
// to turn a left click into ChannelPanelClick.
const char* const kPanelProperty = "lxqPanel";

// The White case and any value outside the listed cases both fall through to the white LED colour.
TzLed::LedColorType LedColour(LampColour c)
{
    switch (c) {
    case LampColour::Green: return TzLed::lctGreen;
    case LampColour::Red: return TzLed::lctRed;
    case LampColour::Yellow: return TzLed::lctyellow;
    case LampColour::White: break;
    }
    return TzLed::lctWhite;
}

// Every reply restates every lamp: only a change repaints.
void ShowLamp(TzLed* led, const Lamp& lamp)
{
    const TzLed::LedColorType colour = LedColour(lamp.colour);
    if (led->LEDColor() != colour) led->SetLEDColor(colour);
    // For a TzLed, enabled means lit. The lamp's colour and lit state are checked and updated
    // separately, so a colour change alone does not toggle the lamp.
    if (led->Enabled() != lamp.on) led->SetEnabled(lamp.on);
}

// Changes only the lit state. The colour stays as it was when the lamp was built, which is how the
// select lamps stay green for main and red for backup.
void SetLit(TzLed* led, bool on)
{
    if (led->Enabled() != on) led->SetEnabled(on);
}

// An index outside the list leaves the box untouched, and so does -1 for an undecodable value. The
// blocker suppresses currentIndexChanged until it leaves scope, so a value shown from a reply
// never runs the change handlers and never queues a write back to the unit.
void SelectSilently(QComboBox* box, int index)
{
    if (index < 0 || index >= box->count() || box->currentIndex() == index) return;
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
}

// Blocking signals keeps textChanged quiet, so text taken from a reply or normalised by a handler
// does not look like a user edit.
void SetTextSilently(QLineEdit* edit, const QString& text)
{
    if (edit->text() == text) return;
    const QSignalBlocker quiet(edit);
    edit->setText(text);
}

// A reported setting reaches its control only when it changed since it was
// last shown.
template <class T> bool Changed(T& shown, const T& value)
{
    if (shown == value) return false;
    // The stored value is updated here, so the next report of the same value is skipped. The write
    // handlers also set these shown values, so the unit echoing the user's own change is not
    // redrawn.
    shown = value;
    return true;
}

// Every caption is 14 px high with a 10 px font. The requested horizontal alignment is always
// combined with vertical centring.
QLabel* Caption(QWidget* parent, const QString& text, int x, int y, int w, Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = NewPlainLabel(text, parent);
    l->setGeometry(x, y, w, 14);
    l->setAlignment(align | Qt::AlignVCenter);
    QFont f = l->font();
    f.setPixelSize(10);
    l->setFont(f);
    return l;
}

// A 13×13 round lamp in its starting colour. ShowLamp and SetLit change colour and lit state
// later.
TzLed* Lamp13(QWidget* parent, const QString& name, int x, int y, TzLed::LedColorType colour)
{
    auto* l = new TzLed(parent);
    l->setObjectName(name);
    l->SetLedStyle(TzLed::lstSimpleRound);
    l->SetLEDColor(colour);
    l->setGeometry(x, y, 13, 13);
    return l;
}

// Every combo box starts with no selection (-1), so nothing shows until a reply arrives. The
// handlers ignore or clamp a -1 index.
QComboBox* Combo(QWidget* parent, const QString& name, const QStringList& items, const QRect& place)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setGeometry(place);
    return c;
}

// Only digits are accepted, up to `digits` of them. For example, 3 gives the pattern \d{0,3},
// which accepts "" through "999". The validator is parented to the edit, so it lives as long as
// the edit does.
QLineEdit* Edit(QWidget* parent, const QString& name, int digits, const QRect& place)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(digits);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), e));
    e->setGeometry(place);
    return e;
}

} // namespace

// ---------------------------------------------------------------- pages

void TLXQ180Frm::buildStatusPage()
{
    // Four panels, each 170 px wide with a 26 px gap, start at x = 10 + (p-1)·196, giving 10, 206,
    // 402 and 598. Per-channel arrays are indexed by channel-1 (0..7); per-pair arrays are indexed
    // by p-1 (0..3).
    QWidget* pg = tsStatus;
    const int panelW = 170, gap = 26, x0 = 10;
    for (int p = 1; p <= 4; ++p) {
        auto* f = new QFrame(pg);
        f->setObjectName(QStringLiteral("ChannelPanel%1").arg(p));
        f->setGeometry(x0 + (p - 1) * (panelW + gap), 8, panelW, 226);
        // The panel's Tag holds PanelTag(p). ChannelPanelClick passes the same value as the mask
        // when it outlines panels.
        f->setProperty("Tag", PanelTag(p));
        f->setFrameShape(QFrame::NoFrame);
        QPalette outline = f->palette();
        outline.setColor(QPalette::WindowText, Qt::white);
        f->setPalette(outline);
        ChannelPanel[p - 1] = f;
        // Panel p shows channels a = 2p-1 and b = 2p. For example, p = 3 shows channels 5 and 6.
        const int a = 2 * p - 1, b = 2 * p;
        Caption(f, QStringLiteral("CHANNEL %1 & %2").arg(a).arg(b), 0, 4, panelW, Qt::AlignHCenter);
        Caption(f, QStringLiteral("CH %1").arg(a), 80, 24, 36, Qt::AlignHCenter);
        Caption(f, QStringLiteral("CH %1").arg(b), 122, 24, 36, Qt::AlignHCenter);
        Caption(f, QStringLiteral("PRESENCE M"), 8, 42, 76);
        Caption(f, QStringLiteral("PRESENCE B"), 8, 60, 76);
        Caption(f, QStringLiteral("DETECT DISABLE"), 8, 80, 82);
        for (int i = 0; i < 2; ++i) {
            // The two channel columns sit at x = 92 and x = 134. This centres each column under
            // its "CH" caption, which is 36 px wide at 80 and 122.
            const int ch = a + i, x = 92 + 42 * i;
            led_pres_main[ch - 1] = Lamp13(f, QStringLiteral("led_pres_main_%1").arg(ch), x, 42, TzLed::lctWhite);
            led_pres_back[ch - 1] = Lamp13(f, QStringLiteral("led_pres_back_%1").arg(ch), x, 60, TzLed::lctWhite);
            auto* box = new TdxfCheckBox(f);
            box->setObjectName(QStringLiteral("DECheck%1").arg(ch));
            box->SetColor(SkinArt::BodyColor());
            box->move(x - 2, 79);
            // A click on any one of the eight boxes sends the state of all eight at once, through
            // DECheckClick.
            connect(box, &TdxfCheckBox::OnClick, this, &TLXQ180Frm::DECheckClick);
            DECheck[ch - 1] = box;
        }
        Caption(f, QStringLiteral("AES"), 8, 106, 50, Qt::AlignHCenter);
        Caption(f, QStringLiteral("SEL"), 66, 106, 50, Qt::AlignHCenter);
        Caption(f, QStringLiteral("MODE"), 122, 106, 40, Qt::AlignHCenter);
        // The M/B letters sit 2 px left of the lamps they label. The first two are the AES main
        // and backup columns (14, 38); the last two are the SEL main and backup columns (72, 96).
        const struct { const char* text; int x; } marks[] = {{"M", 12}, {"B", 36}, {"M", 70}, {"B", 94}};
        for (const auto& m : marks) Caption(f, QLatin1String(m.text), m.x, 122, 17, Qt::AlignHCenter);
        led_aes_main[p - 1] = Lamp13(f, QStringLiteral("led_aes_main_%1").arg(p), 14, 140, TzLed::lctWhite);
        led_aes_back[p - 1] = Lamp13(f, QStringLiteral("led_aes_back_%1").arg(p), 38, 140, TzLed::lctWhite);
        // Main select is built green and backup select red. ShowChannelLeds lights exactly one of
        // the two.
        led_sel_main[p - 1] = Lamp13(f, QStringLiteral("led_sel_main_%1").arg(p), 72, 140, TzLed::lctGreen);
        led_sel_back[p - 1] = Lamp13(f, QStringLiteral("led_sel_back_%1").arg(p), 96, 140, TzLed::lctRed);
        led_mode[p - 1] = Lamp13(f, QStringLiteral("led_mode_%1").arg(p), 136, 140, TzLed::lctWhite);
        Caption(f, QStringLiteral("OUTPUT FORMAT"), 8, 170, 150);
        OFComboBox[p - 1] = Combo(f, QStringLiteral("OFComboBox%1").arg(p),
                                  {QStringLiteral("DIGITAL"), QStringLiteral("ANALOGUE")}, QRect(8, 188, 154, 22));
        // Changing any pair's format sends all four formats together.
        connect(OFComboBox[p - 1], &QComboBox::currentIndexChanged, this, &TLXQ180Frm::OFComboBoxChange);

        // A click on the panel or on a label or lamp of it selects the pair.
        f->setProperty(kPanelProperty, p);
        f->installEventFilter(this);
        // findChildren searches recursively, but only QLabel and TzLed children are tagged. The
        // checkboxes and the combo box therefore keep their own click handling and do not select
        // the pair.
        for (QWidget* part : f->findChildren<QWidget*>()) {
            if (!qobject_cast<QLabel*>(part) && !qobject_cast<TzLed*>(part)) continue;
            part->setProperty(kPanelProperty, p);
            part->installEventFilter(this);
        }
    }
    // The link lamps between the panels belong to the panel on their left.
    for (int i = 0; i < 3; ++i) {
        // Link lamp i sits in the gap after panel i+1: x = 10 + (i+1)·170 + i·26. For example, i =
        // 0 gives 180, the 26 px gap between panel 1 (which ends at 180) and panel 2 (which starts
        // at 206). The lamp itself is offset (26-13)/2 = 6 px into the gap.
        const int x = x0 + (i + 1) * panelW + i * gap;
        QLabel* caption = Caption(pg, QStringLiteral("LINK"), x, 96, gap, Qt::AlignHCenter);
        led_link[i] = Lamp13(pg, QStringLiteral("led_link_%1").arg(i + 1), x + (gap - 13) / 2, 112, TzLed::lctGreen);
        for (QWidget* w : {static_cast<QWidget*>(caption), static_cast<QWidget*>(led_link[i])}) {
            w->setProperty(kPanelProperty, i + 1);
            w->installEventFilter(this);
        }
    }

    // The unit.
    auto* unit = new QGroupBox(QStringLiteral("UNIT"), pg);
    unit->setGeometry(10, 242, 370, 234);
    const QStringList rates = {"32k", "44.1k", "48k", "88.2k", "96k", "176.4k", "192k"};
    // Each row holds a pointer to the member it fills, so one loop can create, place and store all
    // four unit boxes.
    const struct { QComboBox** box; const char* name; const char* caption; QStringList items; } unitCombos[] = {
        {&SRComboBox, "SRComboBox", "SAMPLE RATE", rates},
        {&SyMComboBox, "SyMComboBox", "SYNC MODE", {"MASTER", "AUTO", "SLAVE"}},
        {&SyFComboBox, "SyFComboBox", "SYNC FROM", {"MAIN INPUT 1", "EXT SYNC"}},
        {&FSComboBox, "FSComboBox", "FULL SCALE", {"24 dBFS", "18 dBFS", "12 dBFS"}},
    };
    // Rows start at y = 24 and are 32 px apart: 24, 56, 88, 120.
    int y = 24;
    for (const auto& c : unitCombos) {
        Caption(unit, QLatin1String(c.caption), 12, y + 4, 100);
        *c.box = Combo(unit, QLatin1String(c.name), c.items, QRect(116, y, 130, 22));
        y += 32;
    }
    // These three boxes, and three of the setup boxes, share SMComboBoxChange. The lambda passes
    // the box so the handler can find which Setting to write.
    for (QComboBox* box : {SRComboBox, SyMComboBox, SyFComboBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this, box] { SMComboBoxChange(box); });
    connect(FSComboBox, &QComboBox::currentIndexChanged, this, &TLXQ180Frm::FSComboBoxChange);
    const struct { TzLed** led; const char* name; const char* caption; int y; TzLed::LedColorType colour; } unitLamps[] = {
        {&EXSLed, "EXSLed", "EX SYNC", 28, TzLed::lctWhite},
        {&RELed, "RELed", "REMOTE", 60, TzLed::lctGreen},
        {&POWLed1, "POWLed1", "POWER 1", 92, TzLed::lctGreen},
        {&POWLed2, "POWLed2", "POWER 2", 124, TzLed::lctGreen},
    };
    for (const auto& l : unitLamps) {
        Caption(unit, QLatin1String(l.caption), 270, l.y, 60);
        *l.led = Lamp13(unit, QLatin1String(l.name), 336, l.y, l.colour);
    }

    // The setup.
    auto* setup = new QGroupBox(QStringLiteral("SETUP"), pg);
    setup->setGeometry(390, 242, 378, 234);
    const struct { QComboBox** box; const char* name; const char* caption; QStringList items; } setupCombos[] = {
        {&SMComboBox, "SMComboBox", "SWITCH MODE", {"AUTO", "MANUAL", "SLAVE"}},
        {&ISComboBox, "ISComboBox", "INPUT SELECTOR", {"MAIN", "BACKUP"}},
        {&LComboBox, "LComboBox", "LINK", {"NONE", "1->2", "1->3", "ALL", "1->2 & 3->4"}},
        {&RsComboBox, "RsComboBox", "REMOTE START", {"CHANNEL 1&2", "CHANNEL 3&4", "CHANNEL 5&6", "CHANNEL 7&8"}},
    };
    y = 24;
    for (const auto& c : setupCombos) {
        Caption(setup, QLatin1String(c.caption), 12, y + 4, 100);
        *c.box = Combo(setup, QLatin1String(c.name), c.items, QRect(116, y, 120, 22));
        y += 32;
    }
    for (QComboBox* box : {SMComboBox, ISComboBox, RsComboBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this, box] { SMComboBoxChange(box); });
    // The link box has its own handler because a link write must also force the next reply's link
    // byte to be redrawn.
    connect(LComboBox, &QComboBox::currentIndexChanged, this, &TLXQ180Frm::LComboBoxChange);

    // tag is the TimeField number, and TimeEditEnter reads it from the Tag property. The detection
    // level has tag -1, so it gets no Tag and no time handler; it is connected to DLEditEnter
    // instead. Times take 3 digits and the level takes 2.
    const struct { QLineEdit** edit; const char* name; const char* caption; int digits; int tag; int x, y; } edits[] = {
        {&DTEdit, "DTEdit", "DETECTION TIME", 3, 0, 12, 156},
        {&DLEdit, "DLEdit", "DETECTION LEVEL", 2, -1, 12, 188},
        {&DEFEdit, "DEFEdit", "DEFAULT TIME", 3, 1, 248, 24},
        {&OREdit, "OREdit", "OVERRIDE TIME", 3, 2, 248, 76},
        {&RETEdit, "RETEdit", "RETURN TIME", 3, 3, 248, 128},
    };
    for (const auto& e : edits) {
        // The two rows at y >= 156 (detection time and level) put the caption on the left and the
        // edit at x = 116 on the same row. The other three put the caption above the edit, which
        // sits 18 px lower in the second column.
        QLabel* caption = e.y >= 156 ? Caption(setup, QLatin1String(e.caption), e.x, e.y + 4, 100)
                                     : Caption(setup, QLatin1String(e.caption), e.x, e.y, 120);
        const QRect place = e.y >= 156 ? QRect(116, e.y, 50, 22) : QRect(e.x, e.y + 18, 50, 22);
        *e.edit = Edit(setup, QLatin1String(e.name), e.digits, place);
        QLineEdit* edit = *e.edit;
        if (e.tag >= 0) {
            edit->setProperty("Tag", e.tag);
            connect(edit, &QLineEdit::returnPressed, this, [this, edit] { TimeEditEnter(edit); });
        }
        if (edit == RETEdit) RETLabel = caption;
    }
    // The return time caption and edit are built but hidden. applySetup still writes their text
    // and the enabling code still toggles them.
    RETLabel->setObjectName(QStringLiteral("RETLabel"));
    RETLabel->hide();
    RETEdit->hide();
    connect(DLEdit, &QLineEdit::returnPressed, this, &TLXQ180Frm::DLEditEnter);
}

void TLXQ180Frm::buildChannelStatusPage()
{
    QWidget* pg = tsChanSt;
    Caption(pg, QStringLiteral("Channel Mode"), 130, 16, 160, Qt::AlignHCenter);
    Caption(pg, QStringLiteral("Bit Depth"), 310, 16, 160, Qt::AlignHCenter);
    for (int p = 1; p <= 4; ++p) {
        // Rows start at y = 40 and are 36 px apart: 40, 76, 112, 148.
        const int y = 40 + (p - 1) * 36;
        Caption(pg, QStringLiteral("CHANNEL %1 & %2").arg(2 * p - 1).arg(2 * p), 16, y + 4, 110);
        CS_CM_CBox[p - 1] = Combo(pg, QStringLiteral("CS_CM%1_CBox").arg(p),
                                  {QStringLiteral("TWO CHANNEL"), QStringLiteral("SINGLE CHANNEL"), QStringLiteral("STEREOPHONIC")},
                                  QRect(130, y, 160, 22));
        CS_BD_CBox[p - 1] = Combo(pg, QStringLiteral("CS_BD%1_CBox").arg(p),
                                  {QStringLiteral("24 BITS"), QStringLiteral("20 BITS"), QStringLiteral("16 BITS")},
                                  QRect(310, y, 160, 22));
        // Changing any one box sends the whole word for its kind, built from all four boxes.
        connect(CS_CM_CBox[p - 1], &QComboBox::currentIndexChanged, this,
                [this] { ChannelStatusChange(ChannelStatus::ChannelModes); });
        connect(CS_BD_CBox[p - 1], &QComboBox::currentIndexChanged, this,
                [this] { ChannelStatusChange(ChannelStatus::BitDepths); });
    }
    auto* note = NewPlainLabel(QStringLiteral("NB. 'Bit Depth' settings are only applied  when using the digital inputs"), pg);
    note->setGeometry(16, 200, 600, 18);
}

bool TLXQ180Frm::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left press counts. Objects without the property give an invalid QVariant and are left
    // alone. The event still reaches the base filter, so it is not consumed.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QVariant panel = watched->property(kPanelProperty);
        if (panel.isValid()) ChannelPanelClick(panel.toInt());
    }
    return TSerialPanel::eventFilter(watched, event);
}

// ---------------------------------------------------------------- replies

Verdict TLXQ180Frm::ParseSRQ(const QString& line)
{
    // The reply is decoded with the field layout chosen for the unit's firmware. A Rejected
    // outcome rejects the line. An Ignored outcome accepts it but changes nothing.
    const SrqReply reply = DecodeSrq(line, LayoutFor(m_firmware));
    if (reply.outcome == Outcome::Rejected) return Verdict::Reject;
    if (reply.outcome == Outcome::Ignored) return Verdict::Accept;
    const Status& s = reply.status;
    // While any of the panel's writes are pending, the setup values in a reply are not shown. This
    // keeps a reply that predates the user's change from undoing it on screen. The lamps below
    // still update.
    if (m_pendingWrites == 0) applySetup(s);

    if (s.externalSync) ShowLamp(EXSLed, *s.externalSync);
    if (s.remote) {
        SetLit(RELed, *s.remote);
        // Control enabling is redone only when the remote state changes. m_shown.remote holds it
        // as an int so that Changed can compare it.
        if (Changed(m_shown.remote, int(*s.remote))) EnableSetupControls(*s.remote);
    }
    // The power lamps are shown only when the reply yields both of them.
    if (const auto power = s.powerLamps()) {
        ShowLamp(POWLed1, (*power)[0]);
        ShowLamp(POWLed2, (*power)[1]);
    }
    return Verdict::Accept;
}

void TLXQ180Frm::applySetup(const Status& s)
{
    // Switch mode 2 is SLAVE, the third item of SMComboBox. The switch-mode group is re-enabled or
    // locked only while the remote lamp is lit; otherwise EnableSetupControls has already decided.
    if (s.switchMode && Changed(m_shown.switchMode, *s.switchMode)) {
        SelectSilently(SMComboBox, *s.switchMode);
        if (RELed->Enabled()) EnableSwitchModeControls(*s.switchMode != 2);
    }
    if (s.remoteStartPair && Changed(m_shown.remoteStartPair, *s.remoteStartPair))
        SelectSilently(RsComboBox, *s.remoteStartPair);
    if (s.inputSelector && Changed(m_shown.inputSelector, *s.inputSelector))
        SelectSilently(ISComboBox, *s.inputSelector);
    // The link byte is compared before it is decoded. A write that sets m_shown.linkByte to -1
    // therefore guarantees that the next byte is drawn.
    if (s.linkByte && Changed(m_shown.linkByte, *s.linkByte)) applyLinkByte(*s.linkByte);

    const struct { const QString& value; QString& shown; QLineEdit* edit; } texts[] = {
        {s.detectionTime, m_shown.detectionTime, DTEdit},   {s.detectionLevel, m_shown.detectionLevel, DLEdit},
        {s.defaultTime, m_shown.defaultTime, DEFEdit},      {s.overrideTime, m_shown.overrideTime, OREdit},
        {s.returnTime, m_shown.returnTime, RETEdit},
    };
    for (const auto& t : texts) {
        // A field the reply lacks leaves its edit as it is.
        if (!t.value.isEmpty() && Changed(t.shown, t.value)) SetTextSilently(t.edit, t.value);
    }

    // Bit depths and channel modes each arrive as one word covering all four pairs.
    // ChannelStatusIndices splits a word into per-pair indices, and a pair without an index keeps
    // its box as it is.
    const struct { const std::optional<int>& value; int& shown; const std::array<QComboBox*, 4>& boxes; } words[] = {
        {s.bitDepths, m_shown.bitDepths, CS_BD_CBox},
        {s.channelModes, m_shown.channelModes, CS_CM_CBox},
    };
    for (const auto& w : words) {
        if (!w.value || !Changed(w.shown, *w.value)) continue;
        const auto indices = ChannelStatusIndices(*w.value);
        for (int p = 0; p < 4; ++p)
            if (indices[p]) SelectSilently(w.boxes[p], *indices[p]);
    }

    // These values are used directly as combo indices. A value past the end of the list is dropped
    // by SelectSilently, but it is still recorded as shown.
    const struct { const std::optional<int>& value; int& shown; QComboBox* box; } combos[] = {
        {s.sampleRate, m_shown.sampleRate, SRComboBox}, {s.syncMode, m_shown.syncMode, SyMComboBox},
        {s.syncFrom, m_shown.syncFrom, SyFComboBox},    {s.fullScale, m_shown.fullScale, FSComboBox},
    };
    for (const auto& c : combos)
        if (c.value && Changed(c.shown, *c.value)) SelectSilently(c.box, *c.value);

    const struct { const std::optional<bool>& value; int& shown; TdxfCheckBox* box; } options[] = {
        {s.multichannel, m_shown.multichannel, STCheckBox},
        {s.remoteStartLatched, m_shown.latched, RSCheckBox},
        {s.lossOfLockCritical, m_shown.lossOfLock, LLCheckBox},
    };
    for (const auto& o : options)
        if (o.value && Changed(o.shown, int(*o.value)) && o.box->Checked() != *o.value) o.box->SetChecked(*o.value);
}

void TLXQ180Frm::applyLinkByte(int linkByte)
{
    // The link byte is decoded against the current link selection. When a setting comes back, the
    // box and the three link lamps follow it. The panel outlines are redrawn separately, when the
    // byte names a panel.
    const LinkView view = DecodeLink(linkByte, LComboBox->currentIndex());
    if (view.setting) {
        SelectSilently(LComboBox, *view.setting);
        for (int i = 0; i < 3; ++i) SetLit(led_link[i], view.lamps[i]);
    }
    if (view.panel) ShowLinkedPanels(*view.panel, view.mask);
}

void TLXQ180Frm::ShowLinkedPanels(int panel, int mask)
{
    // LinkedPanels decides which of the four panels get a box outline, drawn white because of the
    // palette set at build time. No answer leaves every frame as it is.
    const auto outlined = LinkedPanels(LComboBox->currentIndex(), panel, mask);
    if (!outlined) return;
    for (int p = 0; p < 4; ++p) {
        const QFrame::Shape shape = (*outlined)[p] ? QFrame::Box : QFrame::NoFrame;
        if (ChannelPanel[p]->frameShape() != shape) ChannelPanel[p]->setFrameShape(shape);
    }
}

Verdict TLXQ180Frm::ParseCHS(const QString& line)
{
    // The presence lamps light with the first answer and keep their colour
    // when a pair reports no code.
    if (!led_pres_main[0]->Enabled()) {
        // Whether the first main presence lamp is lit serves as the flag for all sixteen. This
        // lighting happens before decoding, so the first line received lights them even if it is
        // later rejected.
        for (int ch = 0; ch < 8; ++ch) {
            led_pres_main[ch]->SetEnabled(true);
            led_pres_back[ch]->SetEnabled(true);
        }
    }
    const ChsReply reply = DecodeChs(line, LayoutFor(m_firmware));
    if (!reply.accepted) return Verdict::Reject;
    for (const ChannelGroup& g : reply.groups) {
        // Each pair's last decoded group is kept, so ShowChannelLeds redraws from stored state
        // rather than from the line.
        m_pairs[g.pair - 1] = g;
        ShowChannelLeds(g.pair);
    }
    return Verdict::Accept;
}

void TLXQ180Frm::ShowChannelLeds(int pair)
{
    if (pair < 1 || pair > 4) return;
    const ChannelGroup& g = m_pairs[pair - 1];
    // first is the index of the pair's odd channel; for example, pair 2 gives 2, which is channel
    // 3. The presence lamps are ordered main and backup of the odd channel, then main and backup
    // of the even one.
    const int first = 2 * pair - 2;
    const auto presence = g.presenceLamps();
    TzLed* const presenceLeds[4] = {led_pres_main[first], led_pres_back[first], led_pres_main[first + 1],
                                    led_pres_back[first + 1]};
    for (int i = 0; i < 4; ++i) {
        // A presence lamp without a code keeps its colour and lit state.
        if (!presence[i]) continue;
        const TzLed::LedColorType colour = LedColour(presence[i]->colour);
        if (presenceLeds[i]->LEDColor() != colour) presenceLeds[i]->SetLEDColor(colour);
    }
    ShowLamp(led_mode[pair - 1], g.modeLamp());
    ShowLamp(led_aes_main[pair - 1], g.aesMainLamp());
    ShowLamp(led_aes_back[pair - 1], g.aesBackupLamp());
    // Exactly one select lamp is lit: backup when the group reports the backup selected, otherwise
    // main.
    SetLit(led_sel_main[pair - 1], !g.backupSelected());
    SetLit(led_sel_back[pair - 1], g.backupSelected());
    // The lamps above always follow the reply. The checkboxes and output format wait until no
    // write is pending, just like the setup in ParseSRQ.
    if (m_pendingWrites != 0) return;
    for (const auto& [box, on] : {std::pair{DECheck[first], g.disabledFirst()}, std::pair{DECheck[first + 1], g.disabledSecond()}})
        if (box->Checked() != on) box->SetChecked(on);
    if (g.outputFormat && Changed(m_shown.outputFormat[pair - 1], *g.outputFormat))
        SelectSilently(OFComboBox[pair - 1], *g.outputFormat);
}

// ---------------------------------------------------------------- enabling

void TLXQ180Frm::EnableSetupControls(bool on)
{
    // Controls are enabled only when the caller asks for it and setupAllowed also agrees. Either
    // one alone disables all of them: the eight detect-disable boxes, the four output-format boxes
    // and the listed setup and unit controls.
    on = on && setupAllowed();
    QList<QWidget*> controls = {SMComboBox, ISComboBox, LComboBox, SRComboBox, SyMComboBox, SyFComboBox, FSComboBox,
                                RsComboBox, DTEdit, DLEdit, DEFEdit, OREdit, RETEdit, STCheckBox, RSCheckBox, LLCheckBox};
    for (QWidget* w : DECheck) controls << w;
    for (QWidget* w : OFComboBox) controls << w;
    for (QWidget* w : controls)
        if (w->isEnabled() != on) w->setEnabled(on);
    // A unit in SLAVE switch mode keeps its locked group locked.
    if (on && SMComboBox->currentIndex() == 2) EnableSwitchModeControls(false);
}

void TLXQ180Frm::EnableSwitchModeControls(bool on)
{
    on = on && setupAllowed();
    // This is the subset that SLAVE switch mode locks. It leaves out the switch mode box, the unit
    // boxes, remote start and output format, so those stay as EnableSetupControls set them.
    QList<QWidget*> controls = {ISComboBox, LComboBox, DTEdit, DLEdit, DEFEdit, OREdit, RETEdit,
                                STCheckBox, RSCheckBox, LLCheckBox};
    for (QWidget* w : DECheck) controls << w;
    for (QWidget* w : controls)
        if (w->isEnabled() != on) w->setEnabled(on);
}

// Setup is allowed only when m_ownModel is set, the engine has identified a unit and the engine is
// not in bootstrap. Enabling and every write depend on this.
bool TLXQ180Frm::setupAllowed() const { return m_ownModel && engine()->identified() && !engine()->bootstrap(); }

// ---------------------------------------------------------------- writes

bool TLXQ180Frm::queueWrite(const QString& command)
{
    // A refused write is only logged. It returns false, so callers leave their shown values
    // untouched.
    if (!setupAllowed()) {
        LogDebug(QStringLiteral("Not sent (no LX-180 connected): ") + command, DeviceEngine::LogEvent);
        return false;
    }
    // Every queued write holds back reply-driven control updates until it settles. Its exact text
    // is kept so that writeSettled can match an answer's head against it.
    ++m_pendingWrites;
    m_ownWrites.append(command);
    QueueCommand(command);
    return true;
}

void TLXQ180Frm::writeSettled(const QString& head)
{
    // However it went (answered, echoed, refused and timed out), a write
    // that has left the queue holds the controls one more second, not for ever.
    if (!m_ownWrites.removeOne(head)) return;
    ++m_ackedWrites;
    // A running timer is not restarted, so writes that settle in the same window share one expiry.
    if (!m_clearControl->isActive()) m_clearControl->start();
}

Verdict TLXQ180Frm::ParseSettingAck(const QString& line, const QString& head)
{
    // Only lines starting with "ACK:" or "OPF:" settle a write. Any other line is rejected and its
    // write stays pending.
    if (!line.startsWith(QLatin1String("ACK:")) && !line.startsWith(QLatin1String("OPF:"))) return Verdict::Reject;
    writeSettled(head);
    return Verdict::Accept;
}

void TLXQ180Frm::clearcontrolTimer()
{
    // Settled writes are subtracted, clamped at zero. For example, 3 pending and 2 acked leaves 1
    // pending, so replies stay held back until that last write settles and the timer fires again.
    m_pendingWrites = std::max(0, m_pendingWrites - m_ackedWrites);
    m_ackedWrites = 0;
    m_clearControl->stop();
}

void TLXQ180Frm::DECheckClick()
{
    std::array<bool, 8> disabled{};
    // All eight checkbox states are read and sent together in one command.
    for (int i = 0; i < 8; ++i) disabled[i] = DECheck[i]->Checked();
    queueWrite(DisableCommand(disabled));
}

void TLXQ180Frm::OFComboBoxChange()
{
    std::array<int, 4> formats{};
    // A pair with no selection is sent as index 0, the first item (DIGITAL).
    for (int p = 0; p < 4; ++p) formats[p] = std::max(0, OFComboBox[p]->currentIndex());
    // What was sent is what the controls show: a unit that refuses it is
    // seen to differ when its next reply comes.
    if (queueWrite(OutputFormatCommand(formats))) m_shown.outputFormat = formats;
}

void TLXQ180Frm::SMComboBoxChange(QComboBox* box)
{
    const int index = box->currentIndex();
    if (index < 0) return;
    const struct { QComboBox* box; Setting setting; int& shown; } settings[] = {
        {SMComboBox, Setting::SwitchMode, m_shown.switchMode},   {ISComboBox, Setting::InputSelector, m_shown.inputSelector},
        {SRComboBox, Setting::SampleRate, m_shown.sampleRate},   {SyMComboBox, Setting::SyncMode, m_shown.syncMode},
        {SyFComboBox, Setting::SyncFrom, m_shown.syncFrom},      {RsComboBox, Setting::RemoteStartPair, m_shown.remoteStartPair},
    };
    for (const auto& s : settings) {
        // Only the row for the changed box writes. If the write is refused, its shown value stays
        // as it was, so the next reply can restore the box.
        if (s.box != box || !queueWrite(SettingCommand(s.setting, index))) continue;
        s.shown = index;
        // Picking SLAVE (index 2) locks the switch-mode group at once, without waiting for the
        // unit's reply.
        if (box == SMComboBox) EnableSwitchModeControls(index != 2);
    }
}

void TLXQ180Frm::LComboBoxChange()
{
    // The next reply's link byte is drawn whatever it is.
    if (LComboBox->currentIndex() >= 0 && queueWrite(SettingCommand(Setting::Link, LComboBox->currentIndex())))
        m_shown.linkByte = -1;
}

void TLXQ180Frm::FSComboBoxChange()
{
    const int index = FSComboBox->currentIndex();
    if (index < 0) return;
    // FullScaleCommands works out the matching level text and the commands from the chosen scale
    // and the current level. Each command is queued on its own, so each one counts as a pending
    // write.
    const FullScaleWrite w = FullScaleCommands(index, DLEdit->text());
    if (!setupAllowed()) return;
    SetTextSilently(DLEdit, w.level);
    // Both shown values are set at once, so the unit's echo of the new level and scale does not
    // redraw the controls.
    m_shown.detectionLevel = w.level;
    m_shown.fullScale = index;
    for (const QString& c : w.commands) queueWrite(c);
}

void TLXQ180Frm::DLEditEnter()
{
    // With no scale chosen, LevelCommand gets no full scale. An input it cannot turn into a
    // command sends nothing and leaves the edit as typed.
    const std::optional<int> fullScale =
        FSComboBox->currentIndex() >= 0 ? std::optional<int>(FSComboBox->currentIndex()) : std::nullopt;
    const std::optional<QString> command = LevelCommand(DLEdit->text(), fullScale);
    if (!command || !setupAllowed()) return;
    // The level shown is the command's text from its fifth character on. Putting it in the edit
    // replaces what was typed with the form that was sent.
    const QString level = command->mid(4);
    SetTextSilently(DLEdit, level);
    m_shown.detectionLevel = level;
    queueWrite(*command);
}

void TLXQ180Frm::TimeEditEnter(QLineEdit* edit)
{
    // The Tag holds 0 to 3 in the order detection, default, override and return time. The shown
    // array below must keep that same order.
    const auto field = TimeField(edit->property("Tag").toInt());
    const std::optional<QString> text = TimeText(edit->text(), field, m_firmware);
    if (!text || !setupAllowed()) return;
    SetTextSilently(edit, *text);
    QString* const shown[] = {&m_shown.detectionTime, &m_shown.defaultTime, &m_shown.overrideTime, &m_shown.returnTime};
    *shown[int(field)] = *text;
    queueWrite(*TimeCommand(*text, field, m_firmware));
}

void TLXQ180Frm::OptionCheckClick(TdxfCheckBox* box)
{
    // Any box other than the first two is treated as the loss-of-lock box.
    const Option option = box == STCheckBox ? Option::Multichannel
                          : box == RSCheckBox ? Option::RemoteStartLatched
                                              : Option::LossOfLockCritical;
    int& shown = box == STCheckBox ? m_shown.multichannel : box == RSCheckBox ? m_shown.latched : m_shown.lossOfLock;
    if (queueWrite(OptionCommand(option, box->Checked()))) shown = box->Checked();
}

void TLXQ180Frm::ChannelPanelClick(int panel)
{
    // SelectPanelCommand is told whether the unit is in SLAVE switch mode and whether remote is
    // lit. If it gives no command, nothing is drawn or sent.
    if (panel < 1 || panel > 4) return;
    const std::optional<QString> command =
        SelectPanelCommand(panel, SMComboBox->currentIndex() == 2, RELed->Enabled());
    if (!command || !setupAllowed()) return;
    // The outlines are drawn before the unit answers, using the panel's own tag as the mask.
    ShowLinkedPanels(panel, PanelTag(panel));
    queueWrite(*command);
}

void TLXQ180Frm::ChannelStatusChange(ChannelStatus kind)
{
    const auto& boxes = kind == ChannelStatus::BitDepths ? CS_BD_CBox : CS_CM_CBox;
    std::array<int, 4> indices{};
    // A pair with no selection is sent as index 0.
    for (int p = 0; p < 4; ++p) indices[p] = std::max(0, boxes[p]->currentIndex());
    const QString command = ChannelStatusCommand(kind, indices);
    if (queueWrite(command))
        (kind == ChannelStatus::BitDepths ? m_shown.bitDepths : m_shown.channelModes) = command.mid(4).toInt();
}
