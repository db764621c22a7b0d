// The LX-220's status and metadata replies: the six status pages, the Dolby
// E common metadata (status and control values), the AC-3 metadata of one
// program (status and control values) and the stored configurations' names.
#include "panels/network/lx220/lx220.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "link/replyfields.h"
#include "panels/network/lx220/lx220tables.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>

#include <optional>

using namespace AesParts;

namespace {
const QChar kComma = QLatin1Char(',');

// Style sheets for the encoder state label: kRed marks STOPPED, kLime every other state.
const QString kLime = QStringLiteral("background: #00FF00; color: black;");
const QString kRed = QStringLiteral("background: #FF0000; color: black;");

// One embed record: "g" then sixteen source pairs, 33 hex digits in all.
std::optional<Lx210Replies::EmbedOutput> embedField(const QString& a)
{
    // Any other length, an empty field included, gives no record, and the caller then refuses the
    // whole status line.
    if (a.size() != 33) return std::nullopt;
    // The single leading digit holds the group enable bits; bit g enables group g+1 when
    // showEmbedState paints it.
    const auto enable = ReplyFields::Hex(QStringView(a).left(1));
    // The remaining 32 digits are read as sixteen values; if either part fails to parse, no record
    // is returned.
    const auto sources = PairedField(a.mid(1), 16);
    if (!enable || !sources) return std::nullopt;
    Lx210Replies::EmbedOutput out;
    out.groupEnable = quint8(*enable);
    // Sources stay in group-major order, so group g channel c is index g*4+c, the index
    // showEmbedState reads.
    for (int i = 0; i < 16; ++i) out.source[i] = (*sources)[i];
    return out;
}
} // namespace

// Parses one SRQ status line and paints the page its first field names; a bad strict field is
// refused through refuse(), and an unknown page number is accepted and ignored. The page number is
// masked to its low byte, so a negative value such as -1 becomes 255 and falls to the default
// case.
Verdict TLX220Frm::SrqReply(const QString& line)
{
    ReplyFields f(line);
    // A line with another prefix is rejected, not refused, and nothing more is read from it.
    if (f.TakePrefix() != QLatin1String("SRQ")) return Verdict::Reject;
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
        // All six values are checked before any label is touched, which is what keeps the page as
        // it was on a bad field.
        if (!video || !rate || !standard || !groups || !metadata || !encoder) return refuse(line, QStringLiteral("status page 0"));
        // The lock field is read leniently: any nonzero value, a negative one included, ticks the
        // front lock box.
        const int lock = f.TakeHexField(kComma);
        // A video value of zero or less shows both video labels as N/A and turns off every group
        // lamp below.
        if (*video > 0) {
            Lx210Replies::SdiStatus sdi;
            sdi.videoPresent = true;
            sdi.rate = quint8(*rate);
            // Bit 0 of the standard field goes to rate1001 and bits 1 to 7 to the standard row:
            // 0x0B gives rate1001 true and row 5.
            sdi.rate1001 = (*standard & 1) != 0;
            sdi.standardRow = quint8((*standard & 0xFF) >> 1);
            VideoRateLabel->setText(Lx210Replies::SdiRateText(sdi.rate));
            VideoStdLabel->setText(Lx210Replies::FormatVideoStandard(sdi));
        } else {
            VideoRateLabel->setText(QStringLiteral("N/A"));
            VideoStdLabel->setText(QStringLiteral("N/A"));
        }
        // Lamp g follows bit g of the groups field: 0x5 lights groups 1 and 3 when video is
        // present.
        for (int g = 0; g < 4; ++g) SetLamp(ActiveGroupLabel[g], *video > 0 && ((*groups >> g) & 1));
        // The low nibble alone decides validity: 0 or 1 shows Not Present, 2 to 15 Valid; any bit
        // of the high nibble shows External.
        part<QLabel>(QStringLiteral("Label136"))->setText((*metadata & 0xF) > 1 ? QStringLiteral("Valid") : QStringLiteral("Not Present"));
        part<QLabel>(QStringLiteral("Label139"))->setText((*metadata & 0xF0) ? QStringLiteral("External") : QStringLiteral("Internal"));
        // Encoder state 0 is ACTIVE, 1 STOPPED and every other low-nibble value BYPASS.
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
        // Both outputs are parsed into this zeroed local array first, so a refusal part-way
        // through leaves m_embed and the controls as they were.
        std::array<Lx210Replies::EmbedOutput, 2> read{};
        // With six comma fields each output reads an embed record, its delete bits and the SD
        // 24-bit flag; with any other count it reads two fields and sd24 stays false.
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
        for (int o = 0; o < 2; ++o) {
            // Only an output whose values changed is stored, and it is repainted at once only when
            // the embed tab shows it.
            if (read[o] == m_embed[o]) continue;
            m_embed[o] = read[o];
            if (EmbedTabControl->currentIndex() == o) showEmbedState();
        }
        // A settings file takes each output as the page shows it.
        if (configCollecting()) {
            // Each output is selected in turn so showEmbedState paints it before it is reported as
            // group 0 or 1; the tab is left on the second output.
            for (int o = 0; o < 2; ++o) {
                EmbedTabControl->setCurrentIndex(o);
                showEmbedState();
                configGroupReplied(o);
            }
        }
        break;
    }
    case 2: {
        // These five lists take the next five hex fields in this order, one each.
        const char* lists[] = {"EncModeComboBox", "PassLatComboBox", "SRCComboBox", "MetaSrcComboBox", "MetaRevComboBox"};
        for (const char* name : lists) SetComboSilently(list(QLatin1String(name)), f.TakeHexField(kComma));
        const int ext = f.TakeHexField(kComma);
        for (int p = 0; p < 4; ++p) {
            // A pair taken from the external inputs has its bit clear.
            const bool external = ext < 0 || !((ext >> p) & 1);
            SetCheckSilently(ExtCheckBox[p], external);
            EncInComboBox[2 * p]->setEnabled(!external);
            EncInComboBox[2 * p + 1]->setEnabled(!external);
        }
        // Eight paired values, one for each encoder input list.
        const auto sources = PairedField(f.TakeField(kComma), 8);
        if (!sources) return refuse(line, QStringLiteral("encoder inputs"));
        for (int n = 0; n < 8; ++n) SetComboSilently(EncInComboBox[n], (*sources)[n]);
        // Firmware below major 2 sends no video delay fields.
        if (fwMajor() >= 2) {
            const int mode = f.TakeHexField(kComma);
            // The unit's 0 is "Minimum" (item 1), its 1 "Auto" (item 0).
            if (mode == 0) SetComboSilently(VideoDelayComboBox, 1);
            else if (mode == 1) SetComboSilently(VideoDelayComboBox, 0);
            const int adjust = f.TakeHexField(kComma);
            // Tag is 1 from a press on the spin box until its release sends the value (see
            // wireWrites), so a reply does not move it mid-change. The low byte is read as signed:
            // 0xFE shows as -2.
            if (adjust >= 0 && VideoDlyAdjUpDown->property("Tag").toInt() == 0) {
                const QSignalBlocker block(VideoDlyAdjUpDown);
                VideoDlyAdjUpDown->setValue(qint8(adjust & 0xFF));
            }
        }
        configGroupReplied(2);
        break;
    }
    case 3: {
        const int inputs = f.TakeHexField(kComma);
        const char* boxes[] = {"SRC1CheckBox", "SRC2CheckBox", "Sync1CheckBox", "Sync2CheckBox"};
        // Bit k ticks box k; a negative field value ticks all four.
        for (int k = 0; k < 4; ++k) SetCheckSilently(part<TdxfCheckBox>(QLatin1String(boxes[k])), inputs < 0 || ((inputs >> k) & 1));
        const auto term = ReplyFields::Hex(f.TakeField(kComma));
        if (!term) return refuse(line, QStringLiteral("termination"));
        // Bit k-1 picks item 0 or 1 of TermComboBox k: 0x05 sets boxes 1 and 3 to item 1 and the
        // others to item 0.
        for (int k = 1; k <= 5; ++k) SetComboSilently(list(QStringLiteral("TermComboBox%1").arg(k)), (*term >> (k - 1)) & 1);
        configGroupReplied(12);
        break;
    }
    case 4: {
        // While any gain bank is being dragged the whole page is skipped and accepted, and group
        // 13 is not reported.
        if (gainDragging()) break;
        const auto values = PairedField(f.TakeField(kComma), 26);
        if (!values) return refuse(line, QStringLiteral("gains"));
        // The loop stops at the smaller of 26 and the number of gain bars built.
        for (int j = 0; j < 26 && j < m_gainBars.size(); ++j) {
            m_gainBars[j]->SetValue((*values)[j]);
            m_gainTexts[j]->setText(GainText((*values)[j]));
        }
        configGroupReplied(13);
        break;
    }
    case 5: {
        // A failure to show the remote outputs refuses the line and skips the report of group 14.
        if (!ShowRemotesReply(this, Remotes, f.TakeField(kComma))) return refuse(line, QStringLiteral("remote outputs"));
        configGroupReplied(14);
        break;
    }
    default:
        break;
    }
    return Verdict::Accept;
}

// Paints the stored values of the output the embed tab shows; any index other than 1, none
// included, shows the first output. While counted writes are pending it paints nothing, so stored
// values do not overwrite controls just changed.
void TLX220Frm::showEmbedState()
{
    if (PendingWrites() > 0) return;
    const Lx210Replies::EmbedOutput& e = m_embed[EmbedTabControl->currentIndex() == 1 ? 1 : 0];
    for (int g = 0; g < 4; ++g) {
        // Channel c of group g takes source g*4+c, and bit g of the enable and delete bytes ticks
        // that group's boxes.
        for (int c = 0; c < 4; ++c) SetComboSilently(list(QStringLiteral("EmbedGroup%1Ch%2ComboBox").arg(g + 1).arg(c + 1)), e.source[g * 4 + c]);
        SetCheckSilently(part<TdxfCheckBox>(QStringLiteral("EmbedGroup%1EnableCheck").arg(g + 1)), (e.groupEnable >> g) & 1);
        SetCheckSilently(part<TdxfCheckBox>(QStringLiteral("AudGrp%1DelCheckBox").arg(g + 1)), (e.groupDelete >> g) & 1);
    }
    SetCheckSilently(part<TdxfCheckBox>(QStringLiteral("SD24CheckBox")), e.sd24);
}

// Shows the three common metadata values by name; this reply is never refused, whatever its fields
// hold. Encoder channel labels are rewritten only when the program configuration differs from the
// one last labelled.
Verdict TLX220Frm::CmsReply(const QString& line)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("CMS")) return Verdict::Reject;
    const int pc = f.TakeHexField(kComma);
    const int fr = f.TakeHexField(kComma);
    const int bd = f.TakeHexField(kComma);
    part<QLabel>(QStringLiteral("lblprogcfg"))->setText(ComMeta.progcfg.NameOf(pc));
    // A configuration without labels (none known, unreadable) leaves them.
    if (pc != m_labelledPgmCfg) {
        const QStringList labels = Lx220Tables::ProgramChannelLabels(pc);
        // Only a list of eight labels is applied; otherwise the labels and m_labelledPgmCfg stay
        // as they were, so the same code is looked up again on the next reply.
        if (labels.size() == 8) {
            m_labelledPgmCfg = pc;
            for (int n = 0; n < 8; ++n) EncoderChLabel[n]->setText(labels[n]);
        }
    }
    part<QLabel>(QStringLiteral("lblframerate"))->setText(ComMeta.framerate.NameOf(fr));
    part<QLabel>(QStringLiteral("lblbitdepth"))->setText(ComMeta.bitdepth.NameOf(bd));
    return Verdict::Accept;
}

// The shared status reader decides: Rejected is refused with a reason, Accepted is accepted, and
// any other outcome is rejected without one.
Verdict TLX220Frm::AmsReply(const QString& line)
{
    const auto outcome = AesParts::ShowStatusReply(this, line, m_statusState, m_statusMeta);
    if (outcome == Lx210Replies::Outcome::Rejected) return refuse(line, QStringLiteral("program or xbsie"));
    return outcome == Lx210Replies::Outcome::Accepted ? Verdict::Accept : Verdict::Reject;
}

// A CMD line that cannot be read is rejected; one that arrives while counted writes are pending is
// accepted but not shown, and group 3 is not reported. When ShowCommonValues returns true the
// program tabs are rebuilt.
Verdict TLX220Frm::CmdReply(const QString& line)
{
    const auto v = ReadCommonReply(line, QStringLiteral("CMD"));
    if (!v) return Verdict::Reject;
    if (PendingWrites() > 0) return Verdict::Accept;
    if (ShowCommonValues(this, program_configComboBox, list(QStringLiteral("frame_rate_codeComboBox")),
                         list(QStringLiteral("bit_depthComboBox")), *v))
        RebuildProgramTabs();
    configGroupReplied(3);
    return Verdict::Accept;
}

// Only the program being edited is painted, yet every readable reply reports its program, even one
// beyond the tab count. While a settings file collects, the tab first switches to that program
// when such a tab exists.
Verdict TLX220Frm::AmdReply(const QString& line)
{
    const auto r = ReadProgramReply(line);
    if (!r) return Verdict::Reject;
    if (PendingWrites() > 0) return Verdict::Accept;
    // A settings file takes each program of the tabs on its own tab.
    const int p = r->program;
    if (configCollecting() && p >= 0 && p < MetaTabControl->count()) MetaTabControl->setCurrentIndex(p);
    if (p == m_editProgram) ShowProgramReply(this, Consumer, ConsumerMeta.bsmod, m_programView, *r);
    configProgramReplied(p);
    return Verdict::Accept;
}
