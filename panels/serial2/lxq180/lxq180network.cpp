// The LX-180 panel's Network panel: the unit's MAC address, its address,
// mask and gateway, DHCP and AutoIP, and the static address.
#include "panels/serial2/lxq180/lxq180.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

// The digits of the n-th (from 0) "."-separated part of text; empty when it has none.
QString AddressOctet(int n, const QString& text)
{
    const QString part = text.section(QLatin1Char('.'), n, n);
    QString digits;
    for (QChar c : part)
        if (c.isDigit() && c.unicode() < 128) digits += c;
    return digits;
}

// An octet as typed: a number 0 to 255, or none.
std::optional<int> OctetValue(const QString& text)
{
    // Leading zeros are allowed: "007" gives 7. Both "256" and "" give nullopt, so callers must
    // decide for themselves whether an empty edit is acceptable.
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || text.isEmpty() || v < 0 || v > 255) return std::nullopt;
    return v;
}

// With a null box no message appears; the caller still keeps the focus on the bad edit.
void ShowInvalidEntry(TMessageFrm* box)
{
    if (box)
        box->Execute(QStringLiteral("Invalid Entry"), QStringLiteral("Please specify a value must be between 0 and 255."), 20);
}

// Tells an edit's row and place, and checks what was typed in it: past the
// third digit, or at the keypad's decimal point, a number above 255 is
// reported and the edit keeps the focus; otherwise the focus moves on.
class OctetEntry : public QObject {
public:
    // The row must hold four non-null edits. The entry is a child of the form, so it lives as long
    // as the edits do. Three characters with the cursor at the end count as a finished octet and
    // trigger the check, so typing "192" moves on by itself.
    OctetEntry(const std::array<QLineEdit*, 4>& row, TMessageFrm* box, QObject* parent)
        : QObject(parent), m_row(row), m_box(box)
    {
        for (QLineEdit* e : m_row) {
            e->installEventFilter(this);
            QObject::connect(e, &QLineEdit::textEdited, this, [this, e] {
                // textEdited fires only for the user's typing, not for setText. This means filling
                // the edits from a "NET:" reply never moves the focus.
                if (e->text().size() == 3 && e->cursorPosition() == 3) check(e);
            });
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every event except a key press passes through untouched.
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the keypad's point is caught. It is consumed, so it never reaches the digits-only
        // validator. The main keyboard's point is simply refused by that validator.
        if (key->key() == Qt::Key_Period && (key->modifiers() & Qt::KeypadModifier)) {
            // An empty edit holds no number: the point only moves on.
            check(static_cast<QLineEdit*>(watched));
            return true;
        }
        return false;
    }

private:
    void check(QLineEdit* e)
    {
        // An empty edit passes and the focus moves on. "300" shows the dialog and the focus stays
        // in the same edit.
        if (!e->text().isEmpty() && !OctetValue(e->text())) {
            ShowInvalidEntry(m_box);
            e->setFocus();
            return;
        }
        // The edit's place in the row. The fourth edit (index 3) has no next edit, so its focus
        // stays where it is.
        const int i = int(std::find(m_row.begin(), m_row.end(), e) - m_row.begin());
        if (i < 3) m_row[i + 1]->setFocus();
    }

    std::array<QLineEdit*, 4> m_row;
    TMessageFrm* m_box;
};

} // namespace

// Builds the Network group box and stores every control in the form's members. The network methods
// below dereference those members without checks, so this must run before any of them. The options
// start hidden and the address edits start disabled; showNetworkOptions and ShowNetworkState
// change them later.
void TLXQ180Frm::buildNetworkPanel(QWidget* parent)
{
    auto* net = new QGroupBox(QStringLiteral("Network"), parent);
    net->setObjectName(QStringLiteral("Panel10"));
    net->setGeometry(400, 6, 368, 418);
    Panel10 = net;

    // Each option is a checkbox with a label beside it, both hidden until showNetworkOptions finds
    // the unit can offer that option.
    auto option = [this, net](const char* name, const char* labelName, const QString& text, int y) {
        auto* b = new TdxfCheckBox(net);
        b->setObjectName(QLatin1String(name));
        b->SetColor(SkinArt::BodyColor());
        b->move(12, y + 1);
        b->hide();
        auto* l = NewPlainLabel(text, net);
        l->setObjectName(QLatin1String(labelName));
        l->setGeometry(34, y, 200, 18);
        l->hide();
        return std::pair{b, l};
    };
    std::tie(DHCPCheck, lbl_EDHCP) = option("DHCPCheck", "lbl_EDHCP", QStringLiteral("Enable DHCP"), 24);
    std::tie(AutoipCheck, lbl_ai) = option("AutoipCheck", "lbl_ai", QStringLiteral("Enable AutoIP"), 48);
    connect(DHCPCheck, &TdxfCheckBox::OnClick, this, &TLXQ180Frm::DHCPCheckClick);
    connect(AutoipCheck, &TdxfCheckBox::OnClick, this, &TLXQ180Frm::AutoipCheckClick);

    // Each row points at the members it fills, so one loop builds all three rows. The "%1" in an
    // edit name becomes 1 to 4.
    const struct { QFrame** panel; const char* name; const char* caption; std::array<QLineEdit*, 4>* edits; const char* editName; int y; } rows[] = {
        {&IPAddressPanel, "IPAddressPanel", "IP Address", &IPAddressEdit, "IPAddress%1Edit", 84},
        {&SubnetPanel, "SubnetPanel", "Subnet Mask", &SubnetEdit, "Subnet%1Edit", 144},
        {&GatewayPanel, "GatewayPanel", "Default Gateway", &GatewayEdit, "Gateway%1Edit", 204},
    };
    for (const auto& r : rows) {
        auto* caption = NewPlainLabel(QLatin1String(r.caption), net);
        caption->setGeometry(12, r.y, 200, 18);
        auto* panel = new QFrame(net);
        panel->setObjectName(QLatin1String(r.name));
        panel->setGeometry(12, r.y + 20, 240, 28);
        panel->setFrameShape(QFrame::StyledPanel);
        // The panel's own caption, shown while the unit acquires an address.
        auto* acquiring = NewPlainLabel(panel);
        // ShowNetworkState tells this label from the edits and dots by the "Caption" ending of its
        // name. Renaming the label would break the acquiring display.
        acquiring->setObjectName(QLatin1String(r.name) + QStringLiteral("Caption"));
        acquiring->setGeometry(0, 0, 240, 28);
        acquiring->setAlignment(Qt::AlignCenter);
        *r.panel = panel;
        for (int i = 0; i < 4; ++i) {
            auto* e = new QLineEdit(QStringLiteral("0"), panel);
            e->setObjectName(QString::fromLatin1(r.editName).arg(i + 1));
            e->setMaxLength(3);
            // Typing is limited to at most three digits, so "999" still gets in. OctetEntry and
            // StaticApplyBtnClick catch values above 255.
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), e));
            e->setAlignment(Qt::AlignCenter);
            // The edits sit 59 pixels apart, at x 4, 63, 122 and 181. Each dot sits between two
            // edits, at 52 plus 59 per step.
            e->setGeometry(4 + i * 59, 3, 46, 22);
            e->setEnabled(false);
            (*r.edits)[i] = e;
            if (i < 3) {
                auto* dot = NewPlainLabel(QStringLiteral("."), panel);
                dot->setObjectName(QLatin1String(r.name) + QStringLiteral("Dot%1").arg(i + 1));
                dot->setGeometry(52 + i * 59, 3, 8, 22);
                dot->setAlignment(Qt::AlignCenter);
            }
        }
        new OctetEntry(*r.edits, MessageForm, this);
    }

    auto button = [net](const char* name, const QString& text, const QRect& place, SkinArt::Glyph glyph) {
        auto* b = new TzcFancyButton(net);
        b->setObjectName(QLatin1String(name));
        b->setFont(SkinFont(11, true));
        b->setGeometry(place);
        SkinArt::Dress(b, glyph);
        b->SetCaption(text);
        b->setToolTip(text);
        return b;
    };
    // Apply and Cancel are created visible, but ShowNetworkState shows them only in mode 7.
    ChangeStaticBtn = button("ChangeStaticBtn", QStringLiteral("Change Static Address"), QRect(12, 270, 180, 24),
                             SkinArt::Glyph::None);
    StaticApplyBtn = button("StaticApplyBtn", QString(), QRect(12, 306, 24, 24), SkinArt::Glyph::Ok);
    StaticCancelBtn = button("StaticCancelBtn", QString(), QRect(110, 306, 24, 24), SkinArt::Glyph::Cancel);
    lblApply = NewPlainLabel(QStringLiteral("Apply"), net);
    lblApply->setObjectName(QStringLiteral("lblApply"));
    lblApply->setGeometry(40, 309, 60, 18);
    lblCancel = NewPlainLabel(QStringLiteral("Cancel"), net);
    lblCancel->setObjectName(QStringLiteral("lblCancel"));
    lblCancel->setGeometry(138, 309, 60, 18);
    connect(ChangeStaticBtn, &TzcFancyButton::clicked, this, &TLXQ180Frm::ChangeStaticBtnClick);
    connect(StaticApplyBtn, &TzcFancyButton::clicked, this, &TLXQ180Frm::StaticApplyBtnClick);
    connect(StaticCancelBtn, &TzcFancyButton::clicked, this, &TLXQ180Frm::StaticCancelBtnClick);
}

void TLXQ180Frm::showNetworkOptions()
{
    // Firmware 2 offers both options on either link; older firmware offers
    // DHCP over RS-232 only.
    const bool v2 = m_firmwareKnown && firmware2();
    // Both options need an identified unit outside bootstrap. Firmware that is not yet known
    // counts as older. For example, firmware 1 over TCP shows neither option, firmware 1 over
    // RS-232 shows only DHCP, and firmware 2 shows both.
    const bool dhcp = engine()->identified() && !engine()->bootstrap() && (v2 || !m_tcpMode);
    const bool autoip = engine()->identified() && !engine()->bootstrap() && v2;
    // Visibility is set only when it differs from what the control already shows.
    for (QWidget* w : {static_cast<QWidget*>(DHCPCheck), static_cast<QWidget*>(lbl_EDHCP)})
        if (w->isVisibleTo(Panel10) != dhcp) w->setVisible(dhcp);
    for (QWidget* w : {static_cast<QWidget*>(AutoipCheck), static_cast<QWidget*>(lbl_ai)})
        if (w->isVisibleTo(Panel10) != autoip) w->setVisible(autoip);
}

void TLXQ180Frm::ShowNetworkState(int mode)
{
    // Mode 7 is editing the static address. Mode 3, and on firmware 2 also mode 6, means the unit
    // is acquiring an address. Every other mode shows the edits disabled and without the caption.
    const bool editing = mode == 7;
    const bool acquire = mode == 3 || (firmware2() && mode == 6);
    DHCPCheck->setEnabled(!editing);
    // On older firmware the AutoIP box's enabled state is left as it was.
    if (firmware2()) AutoipCheck->setEnabled(!editing);
    for (QWidget* w : {static_cast<QWidget*>(StaticApplyBtn), static_cast<QWidget*>(StaticCancelBtn),
                       static_cast<QWidget*>(lblApply), static_cast<QWidget*>(lblCancel)})
        w->setVisible(editing);
    ChangeStaticBtn->setEnabled(!editing);
    for (QFrame* panel : {IPAddressPanel, SubnetPanel, GatewayPanel}) {
        // This search is recursive, so it reaches each panel's caption, edits and dots. While
        // acquiring, the caption replaces everything else.
        for (QWidget* part : panel->findChildren<QWidget*>()) {
            if (part->objectName().endsWith(QLatin1String("Caption"))) {
                static_cast<QLabel*>(part)->setText(acquire ? QStringLiteral("Acquiring...") : QString());
                part->setVisible(acquire);
            } else {
                part->setVisible(!acquire);
            }
        }
    }
    for (const auto* row : {&IPAddressEdit, &SubnetEdit, &GatewayEdit})
        for (QLineEdit* e : *row) e->setEnabled(editing);
    // The mode is stored last. acquiring() and ParseNET read this stored value, while this method
    // goes by the mode passed in.
    m_networkMode = mode;
}

void TLXQ180Frm::ClearAddressEdits()
{
    for (const auto* row : {&IPAddressEdit, &SubnetEdit, &GatewayEdit})
        for (QLineEdit* e : *row) e->clear();
}

// ---------------------------------------------------------------- replies

Verdict TLXQ180Frm::ParseMAC(const QString& line)
{
    // Groups the hex characters in twos, so "MAC:0011223344AA" shows as "00-11-22-33-44-AA".
    if (line.startsWith(QLatin1String("MAC:"))) {
        const QString hex = line.mid(4);
        QStringList groups;
        for (int i = 0; i < 12; i += 2) groups << hex.mid(i, 2);
        MACLabel->setText(groups.join(QLatin1Char('-')));
        return Verdict::Accept;
    }
    if (line.startsWith(QLatin1String("ERR:"))) {
        // An error reply puts the network display back to mode 0.
        ShowNetworkState(0);
        return Verdict::Accept;
    }
    return Verdict::Reject;
}

Verdict TLXQ180Frm::ParseNOP(const QString& line)
{
    Verdict verdict = Verdict::Reject;
    // The digit after "NOP:0," carries the flags. On firmware 2, bit 2 is DHCP and bit 1 is
    // AutoIP. For example, "NOP:0,3" checks both boxes and shows mode 5, "NOP:0,1" shows mode 6
    // and "NOP:0,0" shows mode 7. Older firmware takes "1" as DHCP on, showing mode 1, and
    // anything else as off, showing mode 2.
    if (line.startsWith(QLatin1String("NOP:0"))) {
        // "NOP:0," and the flags in the seventh character.
        const QChar digit = line.size() > 6 ? line.at(6) : QChar();
        const int flags = digit.isDigit() ? digit.digitValue() : 0;
        if (firmware2()) {
            m_networkFlags = flags;
            DHCPCheck->SetChecked(flags & 2);
            AutoipCheck->SetChecked(flags & 1);
            ShowNetworkState((flags & 2) ? 5 : (flags & 1) ? 6 : 7);
        } else {
            m_networkFlags = digit == QLatin1Char('1') ? 1 : 0;
            DHCPCheck->SetChecked(m_networkFlags == 1);
            ShowNetworkState(m_networkFlags == 1 ? 1 : 2);
        }
        // Reads the addresses so the edits match the reported mode.
        QueueCommand(QStringLiteral("NET:1"));
        verdict = Verdict::Accept;
    } else if (line.startsWith(QLatin1String("ACK:"))) {
        verdict = Verdict::Accept;
        const int was = m_reportedNetworkFlags, now = m_networkFlags;
        // Older firmware always reconnects. Firmware 2 reconnects only when the DHCP bit changed,
        // or when the flags moved between zero and non-zero. For example, 1 to 3 reconnects, but 3
        // to 2 does not.
        const bool reconnect = !firmware2() || ((was & 2) != (now & 2)) || ((was == 0) != (now == 0));
        if (m_tcpMode && reconnect) {
            // The unit takes its new address now: this connection is over and
            // the unit is found again through the launcher.
            m_reportedNetworkFlags = m_networkFlags;
            engine()->acceptHead();
            Disconnect1Click();
            // Closing is posted so it happens after this reply has been handled, not inside the
            // parser.
            QTimer::singleShot(0, this, [this] { close(); });
            return Verdict::Keep;
        }
        // Over RS-232 the link survives, so the new addresses are read back.
        if (!m_tcpMode) QueueCommand(QStringLiteral("NET:1"));
    }
    // On firmware 2 the flags count as reported after every line that reaches this point. They are
    // the baseline for the next ACK's reconnect test.
    if (firmware2()) m_reportedNetworkFlags = m_networkFlags;
    return verdict;
}

Verdict TLXQ180Frm::ParseNET(const QString& line)
{
    if (acquiring()) {
        const bool noAddress = firmware2() ? line.contains(QLatin1String("0.0.0.0,0.0.0.0,0.0.0.0"))
                                           : line.contains(QLatin1String("0.0.0.0"));
        if (noAddress) {
            QueueCommand(QStringLiteral("NET:1"));
            return Verdict::Accept;
        }
    }
    if (line.startsWith(QLatin1String("NET:"))) {
        applyAddressReply(line);
        // Once addresses arrive, acquisition ends: mode 3 becomes mode 1, and on firmware 2 mode 6
        // becomes mode 4.
        if (m_networkMode == 3) ShowNetworkState(1);
        else if (firmware2() && m_networkMode == 6) ShowNetworkState(4);
        return Verdict::Accept;
    }
    return line.startsWith(QLatin1String("ACK:")) ? Verdict::Accept : Verdict::Reject;
}

void TLXQ180Frm::applyAddressReply(const QString& line)
{
    // "NET:" first field "," address "," mask "," gateway.
    const QStringList parts = line.section(QLatin1Char(','), 1).split(QLatin1Char(','));
    const std::array<QLineEdit*, 4>* rows[] = {&IPAddressEdit, &SubnetEdit, &GatewayEdit};
    for (int r = 0; r < 3; ++r) {
        // The gateway takes whatever follows the mask.
        const QString text = r < 2 ? parts.value(r) : parts.mid(2).join(QLatin1Char(','));
        for (int i = 0; i < 4; ++i) (*rows[r])[i]->setText(AddressOctet(i, text));
    }
}

// ---------------------------------------------------------------- the user's changes

bool TLXQ180Frm::confirmNetworkChange(const QString& category)
{
    // Over RS-232, or without a message form, the change goes ahead without asking. Over TCP only
    // the answer 1 counts as yes.
    if (!m_tcpMode || !MessageForm) return true;
    return MessageForm->Execute(category,
                                QStringLiteral("Doing this will force a disconnect and will require you to rediscover "
                                               "devices.\rDo you wish to continue?"),
                                50) == 1;
}

void TLXQ180Frm::DHCPCheckClick()
{
    // The box already shows the new state when this runs, so a refusal sets it back.
    const bool ticked = DHCPCheck->Checked();
    if (!setupAllowed() || !confirmNetworkChange(QStringLiteral("Changing DHCP"))) {
        DHCPCheck->SetChecked(!ticked);
        return;
    }
    ClearAddressEdits();
    // DHCP is bit 2 on firmware 2, matching ParseNOP, and bit 1 on older firmware. For example,
    // firmware 2 with flags 1 sends "NOP:0,3" when DHCP is ticked and shows mode 3.
    const int bit = firmware2() ? 2 : 1;
    m_networkFlags = ticked ? (m_networkFlags | bit) : (m_networkFlags & ~bit);
    QueueCommand(QStringLiteral("NOP:0,%1").arg(m_networkFlags));
    if (ticked) ShowNetworkState(3);
    else ShowNetworkState(firmware2() && (m_networkFlags & 1) ? 6 : 2);
}

void TLXQ180Frm::AutoipCheckClick()
{
    const bool ticked = AutoipCheck->Checked();
    // With DHCP on, a change such as flags 3 to 2 keeps the DHCP bit and non-zero flags.
    // ParseNOP's reconnect test then sees no reason to disconnect, so the user is asked only while
    // DHCP is off.
    const bool dhcpOff = (m_networkFlags & 2) == 0;
    if (!setupAllowed() || (dhcpOff && !confirmNetworkChange(QStringLiteral("Changing AutoIP")))) {
        AutoipCheck->SetChecked(!ticked);
        return;
    }
    m_networkFlags = ticked ? (m_networkFlags | 1) : (m_networkFlags & ~1);
    QueueCommand(QStringLiteral("NOP:0,%1").arg(m_networkFlags));
    // While DHCP is on, the address display stays as it is.
    if (!dhcpOff) return;
    ClearAddressEdits();
    ShowNetworkState(ticked ? 6 : 5);
}

void TLXQ180Frm::ChangeStaticBtnClick()
{
    if (!setupAllowed()) return;
    ClearAddressEdits();
    // Apply and Cancel both return to the mode saved here.
    m_savedNetworkMode = m_networkMode;
    ShowNetworkState(7);
    QueueCommand(QStringLiteral("NET:0"));
}

void TLXQ180Frm::StaticApplyBtnClick()
{
    // Every octet a number 0 to 255: a unit must not take a broken address.
    QStringList joined;
    for (const auto* row : {&IPAddressEdit, &SubnetEdit, &GatewayEdit}) {
        QStringList octets;
        for (QLineEdit* e : *row) {
            // Octets are rebuilt from their values, so "010" is sent as "10". The first bad or
            // empty edit stops the write and takes the focus.
            const std::optional<int> v = OctetValue(e->text());
            if (!v) {
                ShowInvalidEntry(MessageForm);
                e->setFocus();
                return;
            }
            octets << QString::number(*v);
        }
        joined << octets.join(QLatin1Char('.'));
    }
    QueueCommand(QStringLiteral("NET:") + joined.join(QLatin1Char(',')));
    ClearAddressEdits();
    ShowNetworkState(m_savedNetworkMode);
    QueueCommand(QStringLiteral("NET:1"));
}

void TLXQ180Frm::StaticCancelBtnClick()
{
    // Nothing is written to the unit. The edits are cleared, and the unit's current addresses are
    // read back into them.
    ClearAddressEdits();
    ShowNetworkState(m_savedNetworkMode);
    QueueCommand(QStringLiteral("NET:1"));
}
