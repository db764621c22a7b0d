// The LX-210 panel's settings file (its item table on the shared settings
// file core) and its metadata report.
#include "panels/network/lx210/lx210.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/messagedialog/messagefrm.h"
#include "panels/network/dolby/aesparts.h"
#include "panels/network/settingsfile.h"
#include "panels/shell/reportprinter.h"
#include "platform/store/filecheck.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>

// Builds the item table, grouped as the reply handlers report their groups: 0 and 1 are the SDI
// outputs, 2 the decoder and delay, 3 PCM metadata, 4 output sources and termination, 5 levels, 6
// remotes.
void TLX210Frm::buildConfigItems()
{
    ConfigItemList list(this);
    auto add = [&list](int group, const QString& section, const QString& key, const QString& control) {
        list.add(group, section, key, control);
    };
    // Output 1 goes to group 0 and output 2 to group 1, matching the order in which the embed
    // reply reports them.
    for (int out = 1; out <= 2; ++out)
        list.addSdiOutput(out - 1, out, {{QStringLiteral("Metadata Embed"), QStringLiteral("EmbedMetaCheckBox")},
                                         {QStringLiteral("Metadata Channel"), QStringLiteral("EmbedMetaChassComboBox")}});
    const std::pair<const char*, const char*> decoder[] = {
        {"Decoder Source", "DecSrcComboBox"},
        {"Dolby E Dialnorm", "DialNormCheckBox"},
        {"PCM Latency", "LatencyComboBox"},
        {"PCM Metadata", "PCMMetaEnCheckBox"},
        {"Dolby D AES Channel", "AESChComboBox"},
        {"Dolby D Stream", "StrmSelComboBox"},
        {"Dolby D Listening Mode", "ListModeComboBox"},
        {"Dolby D Pro-Logic Decode", "DolbyDProLogCheckBox"},
        {"DRC", "DolbyDDRCComboBox"},
        {"DRC Cust Low Level Boost", "CustLoLvlBoostEdit"},
        {"DRC Cust High Level Cut", "CustHiLvlCutEdit"},
        {"DRC Line Low Level Boost", "LineLoLvlBoostEdit"},
        {"DRC Line High Level Cut", "LineHiLvlCutEdit"},
        {"AUX Output Mode", "OpModeComboBox"},
        {"AUX DRC", "AUXDRCComboBox"},
        {"AUX Dolby E Program", "AUXPgmSelComboBox"},
    };
    for (const auto& [key, control] : decoder) add(2, QStringLiteral("Decoder"), QLatin1String(key), QLatin1String(control));
    add(2, QStringLiteral("Delay"), QStringLiteral("Mode"), QStringLiteral("VideoDelayComboBox"));
    add(2, QStringLiteral("Delay"), QStringLiteral("Adjustment"), QStringLiteral("VideoDlyAdjUpDown"));
    const std::pair<const char*, const char*> pcm[] = {
        {"Channel Mode", "PCMacmodComboBox"},       {"Bitstream Mode", "PCMbsmodComboBox"},
        {"Line Mode Profile", "PCMdynrng1ComboBox"}, {"RF Mode Profile", "PCMcompr1ComboBox"},
        {"Dolby Surround Mode", "PCMdsurmodComboBox"}, {"DC Filter", "PCMhpfonCheckBox"},
        {"Lowpass Filter", "PCMbwlpfonCheckBox"},   {"API Exists", "PCMaudprodieCheckBox"},
        {"Mixing Level", "PCMmixlevelComboBox"},    {"Room Type", "PCMroomtypComboBox"},
    };
    for (const auto& [key, control] : pcm) add(3, QStringLiteral("PCM Metadata"), QLatin1String(key), QLatin1String(control));
    const QString sources = QStringLiteral("Audio Output Sources");
    for (int k = 1; k <= 8; ++k) add(4, sources, QStringLiteral("Channel %1").arg(k), QStringLiteral("DeembedComboBox%1").arg(k));
    add(4, sources, QStringLiteral("AUX Channel 1"), QStringLiteral("DeembedComboBox9"));
    add(4, sources, QStringLiteral("AUX Channel 2"), QStringLiteral("DeembedComboBox10"));
    const QString term = QStringLiteral("Audio Output Termination");
    // Each termination key names a channel pair: k = 1 gives "Channel 1_2" on TermComboBox1, k = 4
    // gives "Channel 7_8" on TermComboBox4.
    for (int k = 1; k <= 4; ++k)
        add(4, term, QStringLiteral("Channel %1_%2").arg(2 * k - 1).arg(2 * k), QStringLiteral("TermComboBox%1").arg(k));
    // The numbering is crossed here: TermComboBox6 is the AUX pair and TermComboBox5 is Dolby Out.
    add(4, term, QStringLiteral("AUX Channel 1_2"), QStringLiteral("TermComboBox6"));
    add(4, term, QStringLiteral("Dolby Out"), QStringLiteral("TermComboBox5"));
    const QString levels = QStringLiteral("Level Control");
    for (int n = 1; n <= 8; ++n) add(5, levels, QStringLiteral("Decoder %1").arg(n), QStringLiteral("ChanGain%1Bar").arg(n));
    add(5, levels, QStringLiteral("Decoder AUX Left"), QStringLiteral("ChanGain9Bar"));
    add(5, levels, QStringLiteral("Decoder AUX Right"), QStringLiteral("ChanGain10Bar"));
    // The remaining gains go in group 5, starting at 11, the number after the ten bars above.
    list.addDeembedGains(5, 11);
    list.addRemoteOutputs(6);

    SettingsFile::Hooks hooks;
    // Requests from the settings file go through the panel's own command queue.
    hooks.queueRequest = [this](const QString& line) { QueueCommand(line); };
    hooks.setCheckSilently = [this](TdxfCheckBox* box, bool on) { SetCheckSilently(box, on); };
    // A file's DRC text is committed whole (rounded to tenths), not cut to
    // the three characters a user may type.
    hooks.replay = [this](QWidget* control) {
        RunHandler(control);
        // After the handler runs, the edit is limited to three characters again.
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setMaxLength(3);
    };
    // On entering an edit, its text is remembered and the limit is widened to 32767 characters, so
    // a file's longer value fits whole.
    hooks.editEntered = [this](QLineEdit* edit) {
        m_drcRemembered = edit->text();
        edit->setMaxLength(32767);
    };
    // The DRC scales run from 0.0 to 1.0.
    hooks.checkEdit = [](const ConfigItem&, const QString& value) {
        // An empty result accepts the value: "0.25" passes, while "1.5" or text that is not a
        // number returns the message.
        const std::optional<double> v = StrictNumber(value);
        return v && *v >= 0.0 && *v <= 1.0 ? QString() : QStringLiteral("it must be a number from 0.0 to 1.0");
    };
    // Once a group is applied, its pending writes are forgotten, so they no longer count against
    // the next replies.
    hooks.groupApplied = [this] { ForgetPendingWrites(); };
    hooks.busyChanged = [this] { configBusyChanged(); };
    m_config = new SettingsFile(engine(), list.items(), ConfigRequests(), 6, hooks, this);
}

void TLX210Frm::configBusyChanged()
{
    // The hook can fire before m_config is assigned, hence the check.
    if (!m_config) return;
    // Save and Load are offered only with write access and while the settings file is not busy.
    const bool free = writeAccess() && !m_config->busy();
    Save1->setEnabled(free);
    Load1->setEnabled(free);
}

void TLX210Frm::SaveCfgButtonClick() { m_config->SaveAsked(this); }

void TLX210Frm::LoadCfgButtonClick() { m_config->LoadAsked(this, MessageForm); }

QStringList TLX210Frm::MetadataReport() const
{
    // The report's header comes from the product and serial labels; its rows follow the current
    // bitstream type.
    return AesParts::ReportLines(this, lblProduct->text(), lblSerial->text(),
                                 AesParts::DecoderReportRows(m_state.bitstreamType));
}

void TLX210Frm::PrintBtnClick()
{
    const QStringList lines = MetadataReport();
    // A report of fewer than five lines is not printed.
    if (lines.size() < 5) return;
    ReportPrinter::Print(this, lines, QString());
}
