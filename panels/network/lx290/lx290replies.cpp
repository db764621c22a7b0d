// The LX-290 panel's reply parsers and the refreshes that show the panel's
// copy of the unit's routing.
#include "panels/network/lx290/lx290.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "link/replyfields.h"
#include "panels/network/networkwords.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <utility>

namespace {
// A row for heads with this word.
DispatchRow rowFor(const char* word, DispatchRow::Parser parse)
{
    // The head is the word followed by a colon, so "DRQ" matches heads beginning "DRQ:".
    return DispatchRow::beginsWith({QLatin1String(word) + QLatin1Char(':')}, std::move(parse));
}

// Takes the reply's word: a verdict when that already settles the reply (an
// "ACK" where one may come, or a word other than `word`), none when the
// fields that follow are the parser's to read.
std::optional<Verdict> settledByWord(ReplyFields& f, const char* word, bool ackToo = true)
{
    const QString w = f.TakePrefix();
    // With ackToo false an "ACK" is not accepted: it differs from the word and falls to the reject
    // below.
    if (ackToo && w == QLatin1String("ACK")) return Verdict::Accept;
    if (w != QLatin1String(word)) return Verdict::Reject;
    return std::nullopt;
}

// Reads one bank's (or group's) routes into `bank`, storing them only when
// `take`; whether any of them differed.
bool readBank(ReplyFields& f, int mode, bool take, TLX290EFrm::Bank& bank)
{
    const QChar comma(QLatin1Char(','));
    bool changed = false;
    // With take false a differing slot is neither stored nor counted, so changed is true only for
    // a slot actually rewritten.
    auto store = [&](int& slot, int v) {
        if (slot == v) return;
        if (take) {
            slot = v;
            changed = true;
        }
    };
    // Each bank starts with its own enable field, before its routes.
    store(bank.enable, Lx290::DecodeRoute(f.TakeHexField(comma)).enabled);
    // Group mode: one field follows, and its whole byte is the group's source index, kept in
    // ch[0].source; the other channels are left as they were.
    if (mode == 0) {
        store(bank.ch[0].source, Lx290::DecodeRoute(f.TakeHexField(comma)).byte);
        return changed;
    }
    // Channel mode: one field per channel, each split into enable, group and channel; f advances,
    // so the next bank reads on from here.
    for (TLX290EFrm::Channel& c : bank.ch) {
        const Lx290::Route r = Lx290::DecodeRoute(f.TakeHexField(comma));
        store(c.enable, r.enabled);
        store(c.source, r.group);
        store(c.channel, r.channel);
    }
    return changed;
}
} // namespace

Verdict TLX290EFrm::OwnWordOrAck(const QString& line, const char* word)
{
    // Only the reply's word counts; no fields are read.
    const QString w = NetworkWords::replyWord(line);
    return w == QLatin1String(word) || w == QLatin1String("ACK") ? Verdict::Accept : Verdict::Reject;
}

void TLX290EFrm::addRows()
{
    connect(engine(), &DeviceEngine::identityReply, this, [this](const QString& unitId) {
        // The text before the first comma is the model ID. An unknown ID leaves m_model null,
        // which stops SrqReply from ending a base board's first load.
        const QString id = unitId.section(QLatin1Char(','), 0, 0);
        lblProduct->setText(id);
        m_model = Lx290::FindModel(id);
    });
    // The login has settled the first version reply: the rest of the first
    // load follows its "RWC:".
    connect(engine(), &DeviceEngine::headAccepted, this, [this](const QString& head) {
        // Runs once: the exchange empties m_afterLogin, so later "VER:" heads queue nothing.
        if (m_afterLogin.isEmpty() || head.toUpper() != QLatin1String("VER:")) return;
        const QStringList commands = std::exchange(m_afterLogin, {});
        for (const QString& c : commands) engine()->QueueCommand(c);
    });
    // Rows for replies that carry nothing to show: the word itself or an ACK is accepted.
    auto own = [this](const char* word) {
        return rowFor(word, [word](const QString& l, const QString&) { return OwnWordOrAck(l, word); });
    };
    // Parsers that read only the reply line, in the order the rows are added.
    using LineParser = Verdict (TLX290EFrm::*)(const QString&);
    // Adapts a member parser that reads only the reply line; the head is dropped.
    auto line = [this](const char* word, LineParser parse) {
        return rowFor(word, [this, parse](const QString& l, const QString&) { return (this->*parse)(l); });
    };
    DeviceEngine* e = engine();
    // BOP alone is given the head, which its ERR branch reads for the bank.
    e->addPanelRow(rowFor("BOP", [this](const QString& l, const QString& h) { return BopReply(l, h); }));
    e->addPanelRow(line("CTM", &TLX290EFrm::CtmReply));
    for (const char* word : {"DMB", "DMC", "DMR"}) e->addPanelRow(own(word));
    e->addPanelRow(line("DRQ", &TLX290EFrm::DrqReply));
    for (const char* word : {"EMC", "EMG", "EMR"}) e->addPanelRow(own(word));
    e->addPanelRow(line("ERQ", &TLX290EFrm::ErqReply));
    e->addPanelRow(line("FPL", &TLX290EFrm::FplReply));
    // Inputs and outputs share GainReply; the flag picks the gain index range.
    e->addPanelRow(rowFor("IPG", [this](const QString& l, const QString&) { return GainReply(l, false); }));
    e->addPanelRow(rowFor("OPG", [this](const QString& l, const QString&) { return GainReply(l, true); }));
    const std::pair<const char*, LineParser> rest[] = {
        {"SDB", &TLX290EFrm::SdbReply}, {"SRQ", &TLX290EFrm::SrqReply}, {"COM", &TLX290EFrm::ComReply},
        {"GAC", &TLX290EFrm::GacReply}, {"WVD", &TLX290EFrm::WvdReply}};
    for (const auto& [word, parse] : rest) e->addPanelRow(line(word, parse));
    // Restoring the defaults is answered in any way the unit likes.
    e->addPanelRow(rowFor("CLR", [](const QString&, const QString&) { return Verdict::Accept; }));
    e->addPanelRow(line("FPB", &TLX290EFrm::FpbReply));
    e->addPanelRow(line("OPT", &TLX290EFrm::OptReply));
}

void TLX290EFrm::setRadioSilently(TLX290RadioGroup* group, int index)
{
    // The flag is true only while SetItemIndex runs and is cleared again afterwards.
    m_suppressRadio = true;
    group->SetItemIndex(index);
    m_suppressRadio = false;
}

void TLX290EFrm::endFirstLoad()
{
    // The file button is shown before the shared end of the first load runs.
    UpdateFileButton->show();
    EndFirstLoad();
}

// ---- status

Verdict TLX290EFrm::SrqReply(const QString& line)
{
    ReplyFields f(line);
    // A status query: an "ACK" here is rejected, not accepted.
    if (const auto v = settledByWord(f, "SRQ", false)) return *v;
    const QChar comma(QLatin1Char(','));
    // Fields in order: video present, rate code, standard code, group-presence bits, one delete
    // mask per output, channel mode.
    const int video = f.TakeHexField(comma);
    const int rate = f.TakeHexField(comma);
    const int standard = f.TakeHexField(comma);
    const int groups = f.TakeHexField(comma);
    const int deleted[2] = {f.TakeHexField(comma), f.TakeHexField(comma)};
    const int mode = f.TakeHexField(comma);

    const int row = Lx290::StandardRowOf(standard);
    // m_standardChanged is set only when the row moves while video is present; WvdReply reads it
    // and clears it.
    if (row != m_standardRow) {
        m_standardRow = row;
        if (video != 0) m_standardChanged = true;
    }
    if (video == 1) {
        VideoRateLabel->setText(Lx290::RateText(rate));
        VideoStdLabel->setText(Lx290::StandardText(standard, rate));
        for (int g = 0; g < 4; ++g)
            LabelAudioGrp[g]->setText(groups & (1 << g) ? QStringLiteral("Present") : QStringLiteral("Missing"));
    } else {
        VideoRateLabel->setText(QStringLiteral("No Input"));
        VideoStdLabel->clear();
        for (QLabel* l : LabelAudioGrp) l->clear();
    }
    bool changed = false;
    for (int o = 0; o < 2; ++o)
        for (int g = 0; g < 4; ++g) {
            // Bit g of output o's mask goes to m_groupDelete[o * 4 + g]; deleted[1] = 0x2 sets
            // index 5.
            const bool flag = deleted[o] & (1 << g);
            if (m_groupDelete[o * 4 + g] == flag) continue;
            m_groupDelete[o * 4 + g] = flag;
            changed = true;
        }
    if (CheckBoxMode->Checked() != (mode != 0)) changed = true;
    // The pages are redrawn only when a delete flag or the mode differs: visibility first, then
    // the embed tab.
    if (changed) {
        CheckBoxMode->SetChecked(mode == 1);
        ApplyChannelMode();
        TabControlEmbedChange();
    }
    // The base board has no banks, so no routing reply ends its first load.
    if (firstLoad() && m_model && EmbedBanks() == 0 && DeembedBanks() == 0) endFirstLoad();
    return Verdict::Accept;
}

Verdict TLX290EFrm::DrqReply(const QString& line)
{
    ReplyFields f(line);
    if (const auto v = settledByWord(f, "DRQ", false)) return *v;
    // The mode (0 group, otherwise channel) tells readBank how many fields each bank has.
    const int mode = f.TakeHexField(QLatin1Char(','));
    // After the first load, routes are stored only when no writes are pending, so a reply cannot
    // overwrite edits still on their way to the unit.
    const bool take = firstLoad() || PendingWrites() == 0;
    bool changed = false;
    // Only the model's de-embed banks are read; any fields beyond them stay unread.
    for (int b = 0; b < DeembedBanks(); ++b) changed |= readBank(f, mode, take, m_deembed[b]);
    if (changed || firstLoad()) RefreshDeembedPage();
    // With embed banks, ERQ ends the first load instead.
    if (firstLoad() && EmbedBanks() == 0) endFirstLoad();
    return Verdict::Accept;
}

Verdict TLX290EFrm::ErqReply(const QString& line)
{
    ReplyFields f(line);
    if (const auto v = settledByWord(f, "ERQ", false)) return *v;
    const int mode = f.TakeHexField(QLatin1Char(','));
    const bool take = firstLoad() || PendingWrites() == 0;
    bool changed = false;
    // Both outputs and all four groups, whatever the model's banks.
    for (auto& output : m_embed)
        for (Bank& group : output) changed |= readBank(f, mode, take, group);
    if (changed || firstLoad()) TabControlEmbedChange();
    // ERQ ends the first load whether or not anything changed.
    if (firstLoad()) endFirstLoad();
    return Verdict::Accept;
}

Verdict TLX290EFrm::OptReply(const QString& line)
{
    ReplyFields f(line);
    // Unlike the status queries, an "ACK" is accepted here.
    if (const auto v = settledByWord(f, "OPT")) return *v;
    const int selector = f.TakeHexField(QLatin1Char(','));
    const int value = f.TakeHexField(QLatin1Char(','));
    // While writes are pending the whole reply is dropped.
    if (PendingWrites() != 0) return Verdict::Accept;
    if (selector == 0) {
        // Bit 0 is output 0's insert option and bit 1 is output 1's; with both set the pair is 3,
        // so a value of 3 changes nothing.
        const int pair = int(m_insertOption[0]) + 2 * int(m_insertOption[1]);
        if (value != pair) {
            m_insertOption[0] = value & 1;
            m_insertOption[1] = value & 2;
            TabControlEmbedChange();
        }
    } else if (selector == 1) {
        (value != 0 ? RadioButtonDeembedPostDly : RadioButtonDeembedPreDly)->setChecked(true);
    }
    return Verdict::Accept;
}

Verdict TLX290EFrm::CtmReply(const QString& line)
{
    ReplyFields f(line);
    if (const auto v = settledByWord(f, "CTM")) return *v;
    // Any value other than 1 reads as off.
    const bool on = f.TakeHexField(QLatin1Char(',')) == 1;
    if (CheckBoxMode->Checked() != on && PendingWrites() == 0) {
        CheckBoxMode->SetChecked(on);
        ApplyChannelMode();
    }
    return Verdict::Accept;
}

Verdict TLX290EFrm::FplReply(const QString& line)
{
    ReplyFields f(line);
    if (const auto v = settledByWord(f, "FPL")) return *v;
    const int lock = f.TakeHexField(QLatin1Char(','));
    const int persistent = f.TakeHexField(QLatin1Char(','));
    if (PendingWrites() != 0) return Verdict::Accept;
    FrontPanelLockCheck->SetChecked(lock != 0);
    // The persistent check is left alone while hidden; when shown, it is enabled only while the
    // lock is checked.
    if (!FrontPanelLockPersistCheck->isHidden()) {
        FrontPanelLockPersistCheck->setEnabled(FrontPanelLockCheck->Checked());
        FrontPanelLockPersistCheck->SetChecked(persistent != 0);
    }
    return Verdict::Accept;
}

Verdict TLX290EFrm::FpbReply(const QString& line)
{
    ReplyFields f(line);
    if (const auto v = settledByWord(f, "FPB")) return *v;
    const int v = f.TakeHexField(QLatin1Char(','));
    // A negative value leaves the slider where it is.
    if (v >= 0) zSlideBarFPB->SetValue(v);
    return Verdict::Accept;
}

Verdict TLX290EFrm::GacReply(const QString& line)
{
    ReplyFields f(line);
    if (const auto v = settledByWord(f, "GAC", false)) return *v;
    const QString first = f.TakeField(QLatin1Char(','));
    const QString second = f.TakeField(QLatin1Char(','));
    // "A" and "B" show as "A and B"; an empty second field shows the first alone.
    LabelAdminConn->setText(second.isEmpty() ? first : first + QStringLiteral(" and ") + second);
    return Verdict::Accept;
}

Verdict TLX290EFrm::WvdReply(const QString& line)
{
    ReplyFields f(line);
    if (const auto v = settledByWord(f, "WVD")) return *v;
    const int mode = f.TakeHexField(QLatin1Char(','));
    const int value = f.TakeHexField(QLatin1Char(','));
    // Read once, so both tests below see the same answer.
    const bool pending = PendingWrites() != 0;
    // A new standard is applied even while writes are pending.
    if (!pending || m_standardChanged) {
        // A new standard clears the choice first, so the range is worked out
        // again even when the mode stays.
        if (m_standardChanged) setRadioSilently(VideoDelayTypeGroup, -1);
        // Only modes 0 and 1 are adopted; any other value leaves the choice cleared or as it was.
        if (VideoDelayTypeGroup->ItemIndex() != mode && (mode == 0 || mode == 1)) {
            setRadioSilently(VideoDelayTypeGroup, mode);
            m_suppressRadio = true;
            // The click handler runs with m_suppressRadio true, then it is cleared.
            VideoDelayTypeGroupClick();
            m_suppressRadio = false;
        }
        // Redraws the current slider value in the (possibly new) mode.
        showDelay(zSlideBarDelay->Value());
    }
    // A delay that is no number leaves the slider and the current delay as they were.
    if (((!m_gainDragging && !pending) || m_standardChanged) && value >= 0) {
        zSlideBarDelay->SetValue(value);
        showDelay(value);
    }
    // Cleared after every WVD, so only the first WVD after a new standard overrides pending
    // writes.
    m_standardChanged = false;
    return Verdict::Accept;
}

Verdict TLX290EFrm::GainReply(const QString& line, bool outputs)
{
    ReplyFields f(line);
    if (const auto v = settledByWord(f, outputs ? "OPG" : "IPG")) return *v;
    const int bank = f.TakeIntField(QLatin1Char(','));
    int gains[4];
    for (int& g : gains) g = f.TakeIntField(QLatin1Char(','));
    // One bank outside 0 to 3, a pending write or a drag drops all four gains.
    if (PendingWrites() != 0 || m_gainDragging || bank < 0 || bank > 3) return Verdict::Accept;
    for (int c = 0; c < 4; ++c)
        if (gains[c] >= 0 && gains[c] <= 96) SetChannelGain((outputs ? 16 : 0) + bank * 4 + c, gains[c], true, false);
    return Verdict::Accept;
}

Verdict TLX290EFrm::SdbReply(const QString& line)
{
    ReplyFields f(line);
    if (const auto v = settledByWord(f, "SDB")) return *v;
    const int output = f.TakeHexField(QLatin1Char(','));
    const int on = f.TakeHexField(QLatin1Char(','));
    if (output != 0 && output != 1) {
        // Only two outputs exist: a reply naming another is no answer.
        LogDebug(QStringLiteral("SDB reply for output %1 ignored").arg(output), DeviceEngine::LogEvent);
        return Verdict::Reject;
    }
    // The flag is stored only when it differs and no writes are pending.
    if (m_sd24[output] != (on != 0) && PendingWrites() == 0) {
        m_sd24[output] = on != 0;
        TabControlEmbedChange();
    }
    return Verdict::Accept;
}

Verdict TLX290EFrm::BopReply(const QString& line, const QString& head)
{
    ReplyFields f(line);
    const QString word = f.TakePrefix();
    if (word == QLatin1String("ACK")) return Verdict::Accept;
    if (word == QLatin1String("ERR")) {
        // A bank whose terminations the unit cannot report has none to set.
        if (firstLoad()) {
            // The bank comes from the sent head, after its word; all four termination groups of
            // that bank are disabled, and only during the first load.
            ReplyFields h(head);
            h.TakePrefix();
            const int bank = h.TakeHexField(QLatin1Char(','));
            for (int n = 0; n < 4 && bank >= 0 && bank < 4; ++n) RadioGroupTerm[4 * bank + n]->setEnabled(false);
        }
        return Verdict::Accept;
    }
    if (word != QLatin1String("BOP")) return Verdict::Reject;
    const int bank = f.TakeHexField(QLatin1Char(','));
    const int item = f.TakeHexField(QLatin1Char(','));
    const int value = f.TakeHexField(QLatin1Char(','));
    // A bank outside 0 to 3 is accepted but shows nothing.
    if (bank < 0 || bank > 3) return Verdict::Accept;
    // Items 2 to 5 are terminations: bank 1, item 3 sets RadioGroupTerm[5], even while writes are
    // pending. Items 0 and 1 set SRCDisableCheck[2 * bank + item] only when none are pending.
    // Other items are ignored.
    if (item >= 2 && item <= 5) {
        if (firstLoad())
            for (int n = 0; n < 4; ++n) RadioGroupTerm[4 * bank + n]->setEnabled(true);
        setRadioSilently(RadioGroupTerm[4 * bank + item - 2], value);
    } else if ((item == 0 || item == 1) && PendingWrites() == 0) {
        SRCDisableCheck[2 * bank + item]->SetChecked(value != 0);
    }
    return Verdict::Accept;
}

Verdict TLX290EFrm::ComReply(const QString& line)
{
    return OwnWordOrAck(line, "COM");
}

// ---- refreshes

void TLX290EFrm::RefreshDeembedPage()
{
    // Only the model's de-embed banks are shown; the others keep their controls as they were.
    for (int b = 0; b < DeembedBanks(); ++b)
        showBank(m_deembed[b], ComboBoxDeembedBank[b], &ComboBoxDeembedChan[b * 4], &CheckBoxDeembedChan[b * 4],
                 DeembedBankEnableCheck[b]);
}

void TLX290EFrm::showBank(const Bank& bank, QComboBox* groupCombo, QComboBox* const* chanCombos,
                          TdxfCheckBox* const* chanChecks, TdxfCheckBox* enableCheck)
{
    // Channel mode shows each channel as source * 4 + channel, so group 2, channel 1 is entry 9;
    // group mode shows ch[0].source in the group combo.
    if (CheckBoxMode->Checked()) {
        for (int c = 0; c < 4; ++c) {
            SetComboSilently(chanCombos[c], bank.ch[c].source * 4 + bank.ch[c].channel);
            chanChecks[c]->SetChecked(bank.ch[c].enable);
        }
    } else {
        SetComboSilently(groupCombo, bank.ch[0].source);
    }
    enableCheck->SetChecked(bank.enable);
}

void TLX290EFrm::TabControlEmbedChange()
{
    // Only the selected output's flags and banks are shown; the status labels cover both outputs.
    const int t = embedTab();
    for (int g = 0; g < 4; ++g) CheckBoxDelGroup[g]->SetChecked(m_groupDelete[t * 4 + g]);
    CheckBoxSD24Bit->SetChecked(m_sd24[t]);
    // The insert option is left unset while its box is hidden.
    if (!GroupBoxEmbedOpt->isHidden()) CheckBoxEmbedOpt->SetChecked(m_insertOption[t]);
    for (int g = 0; g < 4; ++g)
        showBank(m_embed[t][g], ComboBoxEmbedGroup[g], &ComboBoxEmbedChan[g * 4], &CheckBoxGroupChan[g * 4],
                 EmbedGroupEnableCheck[g]);
    showOutputStatus();
}

void TLX290EFrm::showOutputStatus()
{
    // A label keeps the sheet it has: setting the same one again would only
    // have it styled anew.
    const auto style = [](QLabel* l, const QString& sheet) {
        if (l->styleSheet() != sheet) l->setStyleSheet(sheet);
    };
    for (int o = 0; o < 2; ++o)
        for (int g = 0; g < 4; ++g) {
            QLabel* l = LabelOutGroup[o * 4 + g];
            // Embed wins over Delete, and Delete wins over Pass.
            if (m_embed[o][g].enable) {
                l->setText(QStringLiteral("Embed"));
                style(l, QStringLiteral("color: #3CE03C;"));
            } else if (m_groupDelete[o * 4 + g]) {
                l->setText(QStringLiteral("Delete"));
                style(l, QStringLiteral("color: #FF5050;"));
            } else {
                l->setText(QStringLiteral("Pass"));
                style(l, QString());
            }
        }
}

void TLX290EFrm::ApplyChannelMode()
{
    const bool on = CheckBoxMode->Checked();
    // The per-channel panels show only in channel mode.
    for (QWidget* p : PanelDeembedBank) p->setVisible(on);
    for (QWidget* p : PanelEmbedGroup) p->setVisible(on);
}
