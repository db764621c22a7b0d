// The LX-220's status and metadata replies: the six status pages, the Dolby
// E common metadata (status and control values), the AC-3 metadata of one
// program (status and control values) and the stored configurations' names.
#include "panels/lx220/lx220.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "link/replyfields.h"
#include "panels/lx220/lx220tables.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>

#include <optional>

using namespace AesParts;

namespace {
const QChar kComma = QLatin1Char(',');

// Style sheets for the encoder status label: red is used only for STOPPED and lime for every other
// state.
const QString kLime = QStringLiteral("background: #00FF00; color: black;");
const QString kRed = QStringLiteral("background: #FF0000; color: black;");

// One embed record: "g" then sixteen source pairs, 33 hex digits in all.
std::optional<Lx210Replies::EmbedOutput> embedField(const QString& a)
{
    // Any length but 33 is refused before parsing, so the 32 characters after the enable digit are
    // all PairedField gets for its sixteen sources.
    if (a.size() != 33) return std::nullopt;
    // The single enable digit holds one bit per embed group; showEmbedState tests bit g for group
    // g+1, so "5" enables groups 1 and 3.
    const auto enable = ReplyFields::Hex(QStringView(a).left(1));
    const auto sources = PairedField(a.mid(1), 16);
    // Either part failing gives no record, and the caller then refuses the whole reply.
    if (!enable || !sources) return std::nullopt;
    Lx210Replies::EmbedOutput out;
    out.groupEnable = quint8(*enable);
    for (int i = 0; i < 16; ++i) out.source[i] = (*sources)[i];
    return out;
}
} // namespace

// Another prefix is returned as Reject. A malformed field on a known page goes to refuse(). Pages
// the switch does not know are accepted and change nothing.
Verdict TLX220Frm::SrqReply(const QString& line)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("SRQ")) return Verdict::Reject;
    // Masking keeps the page number within 0 to 255, so anything but 0 to 5 lands in the default
    // case.
    const int page = f.TakeHexField(kComma) & 0xFF;
    // Pages 1 to 4 wait for the counted writes to be answered.
    if (page >= 1 && page <= 4 && PendingWrites() > 0) return Verdict::Accept;
    switch (page) {
    case 0: {
        // Fields 1 to 6 are strict; a bad one leaves the page as it was.
        const auto video = ReplyFields::Decimal(f.TakeField(kComma));
        const auto rate = ReplyFields::Decimal(f.TakeField(kComma));
        const auto standard = ReplyFields::Hex(f.TakeField(kComma));
        const auto groups = ReplyFields::Hex(f.TakeField(kComma));
        const auto metadata = ReplyFields::Hex(f.TakeField(kComma));
        const auto encoder = ReplyFields::Hex(f.TakeField(kComma));
        if (!video || !rate || !standard || !groups || !metadata || !encoder) return refuse(line, QStringLiteral("status page 0"));
        // The lock field is not among the strict ones: it is read with TakeHexField and is not
        // checked.
        const int lock = f.TakeHexField(kComma);
        // The standard field packs the 1/1.001 flag in bit 0 and the table row in the bits above
        // it; 0x0B gives rate1001 true and row 5.
        if (*video > 0) {
            Lx210Replies::SdiStatus sdi;
            sdi.videoPresent = true;
            sdi.rate = quint8(*rate);
            sdi.rate1001 = (*standard & 1) != 0;
            sdi.standardRow = quint8((*standard & 0xFF) >> 1);
            VideoRateLabel->setText(Lx210Replies::SdiRateText(sdi.rate));
            VideoStdLabel->setText(Lx210Replies::FormatVideoStandard(sdi));
        } else {
            VideoRateLabel->setText(QStringLiteral("N/A"));
            VideoStdLabel->setText(QStringLiteral("N/A"));
        }
        // Group g's lamp is lit only while video is present and bit g of the groups field is set;
        // 0x5 lights groups 1 and 3.
        for (int g = 0; g < 4; ++g) SetLamp(ActiveGroupLabel[g], *video > 0 && ((*groups >> g) & 1));
        // The low nibble of the metadata field must be above 1 for "Valid", and any bit of the
        // high nibble gives "External"; 0x12 shows Valid and External.
        findChild<QLabel*>(QStringLiteral("Label136"))->setText((*metadata & 0xF) > 1 ? QStringLiteral("Valid") : QStringLiteral("Not Present"));
        findChild<QLabel*>(QStringLiteral("Label139"))->setText((*metadata & 0xF0) ? QStringLiteral("External") : QStringLiteral("Internal"));
        // Only the encoder field's low nibble is used: 0 is ACTIVE, 1 is STOPPED, and any other
        // value shows BYPASS. The raw nibble is kept in the label's "state" property.
        const int state = *encoder & 0xF;
        EncodeStatusLabel->setText(state == 0 ? QStringLiteral("ACTIVE") : state == 1 ? QStringLiteral("STOPPED") : QStringLiteral("BYPASS"));
        EncodeStatusLabel->setStyleSheet(state == 1 ? kRed : kLime);
        EncodeStatusLabel->setProperty("state", state);
        SetCheckSilently(FrontLockCheckBox, lock != 0);
        break;
    }
    case 1: {
        // Firmware from 2.1.8 adds the SD 24-bit field to each output; the
        // reply's field count tells which layout it is, so a later version
        // such as 3.0.9 is read as well.
        const bool withSd24 = f.rest().count(kComma) + 1 == 6;
        // Both outputs are parsed into this local copy first, so a reply refused halfway leaves
        // m_embed as it was.
        std::array<Lx210Replies::EmbedOutput, 2> read{};
        for (auto& out : read) {
            const auto a = embedField(f.TakeField(kComma));
            const auto b = ReplyFields::Hex(f.TakeField(kComma));
            if (!a || !b) return refuse(line, QStringLiteral("embed state"));
            out = *a;
            out.groupDelete = quint8(*b);
            if (withSd24) {
                const auto c = ReplyFields::Hex(f.TakeField(kComma));
                if (!c) return refuse(line, QStringLiteral("SD 24-bit"));
                out.sd24 = *c != 0;
            }
        }
        // Only an output that changed is stored, and the controls are redrawn only when that
        // output's tab is the one showing.
        for (int o = 0; o < 2; ++o) {
            if (read[o] == m_embed[o]) continue;
            m_embed[o] = read[o];
            if (EmbedTabControl->currentIndex() == o) showEmbedState();
        }
        break;
    }
    case 2: {
        const char* lists[] = {"EncModeComboBox", "PassLatComboBox", "SRCComboBox", "MetaSrcComboBox", "MetaRevComboBox"};
        // Each list takes the next hex field in the order of the names above.
        for (const char* name : lists) SetComboSilently(list(QLatin1String(name)), f.TakeHexField(kComma));
        const int ext = f.TakeHexField(kComma);
        for (int p = 0; p < 4; ++p) {
            // A pair taken from the external inputs has its bit clear.
            const bool external = ext < 0 || !((ext >> p) & 1);
            SetCheckSilently(ExtCheckBox[p], external);
            EncInComboBox[2 * p]->setEnabled(!external);
            EncInComboBox[2 * p + 1]->setEnabled(!external);
        }
        const auto sources = PairedField(f.TakeField(kComma), 8);
        if (!sources) return refuse(line, QStringLiteral("encoder inputs"));
        for (int n = 0; n < 8; ++n) SetComboSilently(EncInComboBox[n], (*sources)[n]);
        // Only firmware from major version 2 sends the video delay mode and adjustment fields. A
        // mode other than 0 or 1 leaves the list as it is.
        if (fwMajor() >= 2) {
            const int mode = f.TakeHexField(kComma);
            // The unit's 0 is "Minimum" (item 1), its 1 "Auto" (item 0).
            if (mode == 0) SetComboSilently(VideoDelayComboBox, 1);
            else if (mode == 1) SetComboSilently(VideoDelayComboBox, 0);
            const int adjust = f.TakeHexField(kComma);
            // The adjustment is the low byte read as signed, so 0xFF shows -1 and 0x80 shows -128.
            // It is skipped while the spin box's Tag property is non-zero. The blocker keeps
            // setValue from firing the box's own handlers.
            if (adjust >= 0 && VideoDlyAdjUpDown->property("Tag").toInt() == 0) {
                const QSignalBlocker block(VideoDlyAdjUpDown);
                VideoDlyAdjUpDown->setValue(qint8(adjust & 0xFF));
            }
        }
        break;
    }
    case 3: {
        const int inputs = f.TakeHexField(kComma);
        const char* boxes[] = {"SRC1CheckBox", "SRC2CheckBox", "Sync1CheckBox", "Sync2CheckBox"};
        // Bits 0 to 3 of the field check the four boxes in the order listed; an unreadable field
        // (negative) checks all four.
        for (int k = 0; k < 4; ++k) SetCheckSilently(findChild<TdxfCheckBox*>(QLatin1String(boxes[k])), inputs < 0 || ((inputs >> k) & 1));
        const auto term = ReplyFields::Hex(f.TakeField(kComma));
        if (!term) return refuse(line, QStringLiteral("termination"));
        // Bit k-1 picks item 0 or 1 of TermComboBox k; 0x05 puts lists 1 and 3 on item 1.
        for (int k = 1; k <= 5; ++k) SetComboSilently(list(QStringLiteral("TermComboBox%1").arg(k)), (*term >> (k - 1)) & 1);
        break;
    }
    case 4: {
        // While a gain is being dragged, the whole page is skipped, so the reply does not move the
        // bars under the user.
        if (gainDragging()) break;
        const auto values = PairedField(f.TakeField(kComma), 26);
        if (!values) return refuse(line, QStringLiteral("gains"));
        // The loop also stops at the number of bars built, so fewer bars than 26 values leaves the
        // rest unused.
        for (int j = 0; j < 26 && j < m_gainBars.size(); ++j) {
            m_gainBars[j]->SetValue((*values)[j]);
            m_gainTexts[j]->setText(GainText((*values)[j]));
        }
        break;
    }
    case 5: {
        const auto values = PairedField(f.TakeField(kComma), 8);
        if (!values) return refuse(line, QStringLiteral("remote outputs"));
        for (int i = 0; i < 8; ++i) {
            // Each remote value packs the polarity in bit 0, the action in bit 1 and the event in
            // the bits above; 0x0D gives polarity 1, action 0, event 3.
            const int r = (*values)[i];
            SetComboSilently(Remotes.polarity[i], r & 1);
            SetComboSilently(Remotes.action[i], (r >> 1) & 1);
            SetComboSilently(Remotes.event[i], r >> 2);
        }
        // The remotes page reply is where a running first load is ended.
        if (firstLoad()) EndFirstLoad();
        break;
    }
    default:
        break;
    }
    return Verdict::Accept;
}

void TLX220Frm::showEmbedState()
{
    // While writes are pending, the controls keep what the user set, and m_embed is shown later.
    if (PendingWrites() > 0) return;
    // Any tab index but 1 shows output 0.
    const Lx210Replies::EmbedOutput& e = m_embed[EmbedTabControl->currentIndex() == 1 ? 1 : 0];
    for (int g = 0; g < 4; ++g) {
        // Channel c of group g reads source g*4+c; group 2, channel 3 is source 6. The enable and
        // delete masks give one bit per group.
        for (int c = 0; c < 4; ++c) SetComboSilently(list(QStringLiteral("EmbedGroup%1Ch%2ComboBox").arg(g + 1).arg(c + 1)), e.source[g * 4 + c]);
        SetCheckSilently(findChild<TdxfCheckBox*>(QStringLiteral("EmbedGroup%1EnableCheck").arg(g + 1)), (e.groupEnable >> g) & 1);
        SetCheckSilently(findChild<TdxfCheckBox*>(QStringLiteral("AudGrp%1DelCheckBox").arg(g + 1)), (e.groupDelete >> g) & 1);
    }
    SetCheckSilently(findChild<TdxfCheckBox*>(QStringLiteral("SD24CheckBox")), e.sd24);
}

// Fills the Dolby E common status labels from the three hex fields, using the names in the ComMeta
// tables.
Verdict TLX220Frm::CmsReply(const QString& line)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("CMS")) return Verdict::Reject;
    const int pc = f.TakeHexField(kComma);
    const int fr = f.TakeHexField(kComma);
    const int bd = f.TakeHexField(kComma);
    findChild<QLabel*>(QStringLiteral("lblprogcfg"))->setText(ComMeta.progcfg.NameOf(pc));
    // A configuration without labels (none known, unreadable) leaves them.
    if (pc != m_labelledPgmCfg) {
        const QStringList labels = Lx220Tables::ProgramChannelLabels(pc);
        if (labels.size() == 8) {
            m_labelledPgmCfg = pc;
            for (int n = 0; n < 8; ++n) EncoderChLabel[n]->setText(labels[n]);
        }
    }
    findChild<QLabel*>(QStringLiteral("lblframerate"))->setText(ComMeta.framerate.NameOf(fr));
    findChild<QLabel*>(QStringLiteral("lblbitdepth"))->setText(ComMeta.bitdepth.NameOf(bd));
    return Verdict::Accept;
}

// Parsing and the program or xbsie checks are left to ParseAMS, which keeps its state in
// m_statusState and m_statusMeta. NotMine lets other handlers try the line.
Verdict TLX220Frm::AmsReply(const QString& line)
{
    Lx210Replies::AmsView view;
    const auto outcome = Lx210Replies::ParseAMS(line, m_statusState, m_statusMeta, view);
    if (outcome == Lx210Replies::Outcome::NotMine) return Verdict::Reject;
    if (outcome == Lx210Replies::Outcome::Rejected) return refuse(line, QStringLiteral("program or xbsie"));
    AesParts::ShowMetaLabels(this, view.labels);
    return Verdict::Accept;
}

Verdict TLX220Frm::CmdReply(const QString& line)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("CMD")) return Verdict::Reject;
    // While writes are pending, the reply is taken but the controls are left as set.
    if (PendingWrites() > 0) return Verdict::Accept;
    const int pc = f.TakeHexField(kComma);
    const int fr = f.TakeHexField(kComma);
    const int bd = f.TakeHexField(kComma);
    bool changed = false;
    // The program configuration changes only when it differs and its drop-down is closed. The
    // program tabs are rebuilt only when it changed.
    if (pc != program_configComboBox->currentIndex() && !program_configComboBox->view()->isVisible()) {
        SetComboSilently(program_configComboBox, pc);
        changed = true;
    }
    // The frame-rate list has no item for code 0.
    SetComboSilently(list(QStringLiteral("frame_rate_codeComboBox")), fr - 1);
    SetComboSilently(list(QStringLiteral("bit_depthComboBox")), bd);
    if (changed) RebuildProgramTabs();
    return Verdict::Accept;
}

Verdict TLX220Frm::AmdReply(const QString& line)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("AMD")) return Verdict::Reject;
    const int p = f.TakeHexField(kComma);
    // Only the program being edited is shown, and only when no write is pending.
    if (PendingWrites() > 0 || p != m_editProgram) return Verdict::Accept;
    const QString text = f.TakeField(kComma);
    std::array<int, 24> v{};   // items 0..23 by tag
    for (int& x : v) x = f.TakeHexField(kComma);
    // The text is not overwritten while the user has focus in it, unless m_reloadProgramText asks
    // for a single reload, which clears the flag.
    if (!program_textEdit->hasFocus()) program_textEdit->setText(text);
    else if (m_reloadProgramText) {
        program_textEdit->setText(text);
        m_reloadProgramText = false;
    }
    auto setList = [this](const char* name, int value) { SetComboSilently(list(QLatin1String(name)), value); };
    auto setCheck = [this](const char* name, int value) { SetCheckSilently(findChild<TdxfCheckBox*>(QLatin1String(name)), value != 0); };
    auto enable = [this](const char* name, bool on) {
        if (auto* w = findChild<QWidget*>(QLatin1String(name))) w->setEnabled(on);
    };
    setList("dialnormComboBox", v[0]);
    setList("acmodComboBox", v[1]);
    // The bsmod names depend on acmod, so the list is refilled when acmod changes. This happens
    // before v[3] is applied below, so the index lands on the new items. The blocker keeps the
    // refill from sending writes.
    if (v[1] != int(m_lastControlAcmod)) {
        m_lastControlAcmod = quint8(v[1] & 0xFF);
        ConsumerMeta.bsmod.ApplyAcmod(v[1]);
        QComboBox* bsmod = list(QStringLiteral("bsmodComboBox"));
        const int keep = bsmod->currentIndex();
        const QSignalBlocker block(bsmod);
        bsmod->clear();
        bsmod->addItems(ConsumerMeta.bsmod.Names());
        bsmod->setCurrentIndex(keep);
    }
    setCheck("lfeonCheckBox", v[2]);
    setList("bsmodComboBox", v[3]);
    setList("dynrng1ComboBox", v[4]);
    setList("compr1ComboBox", v[5]);
    setList("cmixlevComboBox", v[6]);
    setList("surmixlevComboBox", v[7]);
    // Here p is the program number: programs 0 and 1 enable the centre and surround mix levels.
    // Program 1 still has them but not the downmix mode, which the p < 1 rule below gives to
    // program 0 only.
    for (const char* n : {"cmixlevComboBox", "Label72", "surmixlevComboBox", "Label73"}) enable(n, p < 2);
    setList("dsurmodComboBox", v[8]);
    for (const char* n : {"dsurmodComboBox", "Label74"}) enable(n, p < 4);
    setCheck("audprodieCheckBox", v[9]);
    // The audio production group is shown only while its flag is set; the xbsie group below
    // follows the same rule.
    findChild<QWidget*>(QStringLiteral("audprodieGroupBox"))->setVisible(v[9] != 0);
    setList("mixlevelComboBox", v[10]);
    setList("roomtypComboBox", v[11]);
    setCheck("xbsieCheckBox", v[12]);
    findChild<QWidget*>(QStringLiteral("xbsieGroupBox"))->setVisible(v[12] != 0);
    const char* xlists[] = {"dmixmodComboBox", "ltrtcmixlevComboBox", "ltrtsurmixlevComboBox", "lorocmixlevComboBox",
                            "lorosurmixlevComboBox", "dsurexmodComboBox"};
    // Values 13 to 18 go to the six xbsie lists in the order named.
    for (int i = 0; i < 6; ++i) setList(xlists[i], v[13 + i]);
    for (const char* n : {"dmixmodComboBox", "Label86", "dsurexmodComboBox", "Label97"}) enable(n, p < 1);
    for (const char* n : {"ltrtcmixlevComboBox", "ltrtsurmixlevComboBox", "lorocmixlevComboBox", "lorosurmixlevComboBox", "Label87",
                          "Label88", "Label91", "Label92"})
        enable(n, p < 2);
    const char* boxes[] = {"hpfonCheckBox", "bwlpfonCheckBox", "lfelpfonCheckBox", "sur90onCheckBox", "surattonCheckBox"};
    // Values 19 to 23 check the five filter boxes.
    for (int i = 0; i < 5; ++i) setCheck(boxes[i], v[19 + i]);
    for (const char* n : {"lfelpfonCheckBox", "sur90onCheckBox", "surattonCheckBox"}) enable(n, p < 1);
    return Verdict::Accept;
}

Verdict TLX220Frm::RmnReply(const QString& line)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("RMN")) return Verdict::Reject;
    // The reply carries eight memory names; both memory lists are refilled from them with signals
    // blocked, and memory 0 is then requested.
    m_memoryNames.clear();
    for (int n = 0; n < 8; ++n) m_memoryNames << f.TakeField(kComma);
    for (QComboBox* l : {MetaCfgControlComboBox, MetaCfgComboBox}) {
        const QSignalBlocker block(l);
        l->clear();
        l->addItems(m_memoryNames);
        l->setCurrentIndex(0);
    }
    SelectMemory(0);
    return Verdict::Accept;
}

void TLX220Frm::SelectMemory(int n)
{
    // Numbers outside 0 to 7 are ignored and leave the selection and m_stored unchanged.
    if (n < 0 || n > 7) return;
    m_selectedMemory = n;
    QueueCommand(QStringLiteral("RMM:%1,0").arg(n, 0, 16).toUpper());
    // One header request and then one request per program; memory 3 queues "RMM:3,0", then
    // "RMM:3,1,0" to "RMM:3,1,7". The numbers are upper-case hex.
    for (int p = 0; p < 8; ++p) QueueCommand(QStringLiteral("RMM:%1,1,%2").arg(n, 0, 16).arg(p, 0, 16).toUpper());
    m_stored.modified = false;
}

Verdict TLX220Frm::RmmReply(const QString& line)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("RMM")) return Verdict::Reject;
    f.TakeField(kComma);   // the memory number: the reply is the selected memory's
    const int kind = f.TakeHexField(kComma);
    // Kind 0 is the header with configuration, frame rate and bit depth; kind 1 is one program's
    // text and values. Any other kind is accepted and changes nothing.
    if (kind == 0) {
        m_stored.pgmCfg = quint8(f.TakeHexField(kComma));
        m_stored.frameRate = quint8(f.TakeHexField(kComma));
        m_stored.bitDepth = quint8(f.TakeHexField(kComma));
    } else if (kind == 1) {
        const int p = f.TakeHexField(kComma);
        const QString text = f.TakeField(kComma);
        // A program or text the working copy cannot hold is refused, not cut.
        if (p < 0 || p > 7) {
            LogDebug(QStringLiteral("Stored configuration reply refused (program %1): %2").arg(p).arg(line), DeviceEngine::LogEvent);
            return Verdict::Accept;
        }
        if (text.size() > 32) {
            LogDebug(QStringLiteral("Stored configuration reply refused (text over 32 characters): %1").arg(line), DeviceEngine::LogEvent);
            return Verdict::Accept;
        }
        m_stored.text[p] = text;
        // The number of values read is the size of that program's row in m_stored.values.
        for (quint8& v : m_stored.values[p]) v = quint8(f.TakeHexField(kComma));
    }
    return Verdict::Accept;
}
