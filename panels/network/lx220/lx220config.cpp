// The LX-220 panel's settings file: its item table on the shared settings
// file core, the "Configuration" menu and the replies' hooks.
//
// The five sections of an SDI output share the one set of "Embed Control"
// parts (the reply shows each output in turn), the eight program sections
// the one set of consumer metadata parts (each "AMD:" reply selects its
// program's tab first). The collecting ends at the first program the
// configuration lacks, or with program 8.
#include "panels/network/lx220/lx220.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/messagedialog/messagefrm.h"
#include "panels/network/commandbuilder.h"
#include "panels/network/settingsfile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>

namespace {
// The program sections' keys and parts, in file order.
const std::pair<const char*, const char*> kProgramItems[] = {
    {"Program Text", "program_textEdit"},
    {"Dialog Normalization", "dialnormComboBox"},
    {"Channel Mode", "acmodComboBox"},
    {"LFE Channel", "lfeonCheckBox"},
    {"Bitstream Mode", "bsmodComboBox"},
    {"Line Mode Profile", "dynrng1ComboBox"},
    {"RF Mode Profile", "compr1ComboBox"},
    {"Center Downmix Level", "cmixlevComboBox"},
    {"Surround Downmix Level", "surmixlevComboBox"},
    {"Dolby Surround Mode", "dsurmodComboBox"},
    {"DC Filter", "hpfonCheckBox"},
    {"Lowpass Filter", "bwlpfonCheckBox"},
    {"LFE Filter", "lfelpfonCheckBox"},
    {"Surround Phase Shift", "sur90onCheckBox"},
    {"Surround 3dB Atten.", "surattonCheckBox"},
    {"API Exists", "audprodieCheckBox"},
    {"Mixing Level", "mixlevelComboBox"},
    {"Room Type", "roomtypComboBox"},
    {"XBSI Exists", "xbsieCheckBox"},
    {"Preferred Downmix", "dmixmodComboBox"},
    {"LtRt Center Downmix Level", "ltrtcmixlevComboBox"},
    {"LtRt Surround Downmix Level", "ltrtsurmixlevComboBox"},
    {"LoRo Center Downmix Level", "lorocmixlevComboBox"},
    {"LoRo Surround Downmix Level", "lorosurmixlevComboBox"},
    {"Dolby Surround EX Mode", "dsurexmodComboBox"},
};

const QStringList kRequests = {QStringLiteral("CMD:"),  QStringLiteral("SRQ:1"), QStringLiteral("SRQ:2"), QStringLiteral("SRQ:3"),
                               QStringLiteral("SRQ:4"), QStringLiteral("SRQ:5"), QStringLiteral("AMD:0"), QStringLiteral("AMD:1"),
                               QStringLiteral("AMD:2"), QStringLiteral("AMD:3"), QStringLiteral("AMD:4"), QStringLiteral("AMD:5"),
                               QStringLiteral("AMD:6"), QStringLiteral("AMD:7")};
} // namespace

void TLX220Frm::buildConfig()
{
    // Save1 and Load1 are used right after this call, so the menu must have made both actions by
    // the time it returns; Save1Click and Load1Click pass each choice on to the settings file.
    AddConfigurationMenu(Save1, Load1);
    connect(Save1, &QAction::triggered, this, &TLX220Frm::Save1Click);
    connect(Load1, &QAction::triggered, this, &TLX220Frm::Load1Click);

    // Each item ties a group number, a section, a key and a control name; the groups run 0 and 1
    // for the SDI outputs, 2 for the encoder, 3 for the professional metadata, 4 to 11 for the
    // programs, 12 for the audio inputs, 13 for the levels and 14 for the remotes.
    ConfigItemList list(this);
    auto add = [&list](int group, const QString& section, const QString& key, const QString& control) {
        list.add(group, section, key, control);
    };
    // Output 1 goes into group 0 and output 2 into group 1.
    for (int out = 1; out <= 2; ++out) list.addSdiOutput(out - 1, out);
    const std::pair<const char*, const char*> encoder[] = {{"Encoding Mode", "EncModeComboBox"},
                                                           {"Passthrough Latency", "PassLatComboBox"},
                                                           {"Sample Rate Conversion", "SRCComboBox"},
                                                           {"Metadata Source", "MetaSrcComboBox"},
                                                           {"Metadata Reversion Mode", "MetaRevComboBox"}};
    // The encoder's five settings go into group 2.
    for (const auto& [key, control] : encoder) add(2, QStringLiteral("Encoder"), QLatin1String(key), QLatin1String(control));
    const QString inputs = QStringLiteral("Encoder Inputs");
    // For each pair the "Use External" check comes before its two channels: p = 2 gives "Channel
    // 3_4 Use External" on Ext2CheckBox, then "Channel 3" on EncIn3ComboBox and "Channel 4" on
    // EncIn4ComboBox.
    for (int p = 1; p <= 4; ++p) {
        add(2, inputs, QStringLiteral("Channel %1_%2 Use External").arg(2 * p - 1).arg(2 * p), QStringLiteral("Ext%1CheckBox").arg(p));
        for (int n = 2 * p - 1; n <= 2 * p; ++n) add(2, inputs, QStringLiteral("Channel %1").arg(n), QStringLiteral("EncIn%1ComboBox").arg(n));
    }
    // The delay settings are in group 2 as well, so they are restored together with the encoder.
    add(2, QStringLiteral("Delay"), QStringLiteral("Mode"), QStringLiteral("VideoDelayComboBox"));
    add(2, QStringLiteral("Delay"), QStringLiteral("Adjustment"), QStringLiteral("VideoDlyAdjUpDown"));
    const QString pro = QStringLiteral("Professional Metadata");
    // The common professional values make up group 3.
    add(3, pro, QStringLiteral("Program Config"), QStringLiteral("program_configComboBox"));
    add(3, pro, QStringLiteral("Frame Rate"), QStringLiteral("frame_rate_codeComboBox"));
    add(3, pro, QStringLiteral("Bit Depth"), QStringLiteral("bit_depthComboBox"));
    // Program n's section is group 3 + n, so program 1 is group 4 and program 8 is group 11, which
    // matches the 4 + program used in configProgramReplied. Every section names the same control
    // names.
    for (int n = 1; n <= 8; ++n) {
        const QString section = QStringLiteral("Program %1 Metadata").arg(n);
        for (const auto& [key, control] : kProgramItems) add(3 + n, section, QLatin1String(key), QLatin1String(control));
    }
    const QString audio = QStringLiteral("Audio Inputs");
    // The source checks, the sync checks and the five terminations all go into group 12.
    add(12, audio, QStringLiteral("Channel 1_2 SRC"), QStringLiteral("SRC1CheckBox"));
    add(12, audio, QStringLiteral("Channel 3_4 SRC"), QStringLiteral("SRC2CheckBox"));
    add(12, audio, QStringLiteral("Channel 5_6 Sync"), QStringLiteral("Sync1CheckBox"));
    add(12, audio, QStringLiteral("Channel 7_8 Sync"), QStringLiteral("Sync2CheckBox"));
    const QString term = QStringLiteral("Audio Termination");
    // k = 1 to 4 gives "Channel 1_2" to "Channel 7_8" on TermComboBox1 to TermComboBox4;
    // TermComboBox5 is Dolby Out.
    for (int k = 1; k <= 4; ++k)
        add(12, term, QStringLiteral("Channel %1_%2").arg(2 * k - 1).arg(2 * k), QStringLiteral("TermComboBox%1").arg(k));
    add(12, term, QStringLiteral("Dolby Out"), QStringLiteral("TermComboBox5"));
    const QString levels = QStringLiteral("Level Control");
    // ChanGain1Bar to ChanGain8Bar are the eight channels and ChanGain9Bar and ChanGain10Bar the
    // two Dolby gains; all are in group 13.
    for (int n = 1; n <= 8; ++n) add(13, levels, QStringLiteral("Channel %1").arg(n), QStringLiteral("ChanGain%1Bar").arg(n));
    add(13, levels, QStringLiteral("Dolby Left"), QStringLiteral("ChanGain9Bar"));
    add(13, levels, QStringLiteral("Dolby Right"), QStringLiteral("ChanGain10Bar"));
    list.addDeembedGains(13, 11);
    // The remote outputs form the last group, 14.
    list.addRemoteOutputs(14);

    SettingsFile::Hooks hooks;
    // Requests go into the ordinary command queue, so they mix with the panel's own polls.
    hooks.queueRequest = [this](const QString& line) { QueueCommand(line); };
    hooks.setCheckSilently = [this](TdxfCheckBox* box, bool on) { SetCheckSilently(box, on); };
    // Each control's change goes out as the user's change of it would.
    hooks.replay = [this](QWidget* control) {
        // Emitting activated with the current index runs the same write handler that a choice by
        // the user would run.
        if (auto* l = qobject_cast<QComboBox*>(control)) {
            emit l->activated(l->currentIndex());
        } else if (auto* b = qobject_cast<TdxfCheckBox*>(control)) {
            emit b->OnClick();
        } else if (control == program_textEdit) {
            // A program text is sent as a "WPT:" for the edited program, just as pressing Enter in
            // the field would send it.
            SendProgramText();
        } else if (control == VideoDlyAdjUpDown) {
            // Position -10 goes out as "WVD:1,F6".
            QueueWrite(DelayAdjustLine(VideoDlyAdjUpDown->value()), false);
        } else if (auto* bar = qobject_cast<TzSlideBar*>(control)) {
            // The external block holds gains 0..7, each group four from 10;
            // the two Dolby gains (8, 9) belong to no block and send nothing.
            const int j = int(m_gainBars.indexOf(bar));
            // A bar that is not among the panel's gain bars sends nothing.
            if (j < 0) return;
            // Worked example: j = 15 selects m_gainBanks[1 + 5 / 4], which is bank 2, and its
            // channel 5 % 4, which is 1. For j = 8 or 9 only the bar's text is updated.
            if (j < 8) m_gainBanks[0]->SetChannelGain(j, bar->Value(), true);
            else if (j >= 10) m_gainBanks[1 + (j - 10) / 4]->SetChannelGain((j - 10) % 4, bar->Value(), true);
            else m_gainTexts[j]->setText(AesParts::GainText(bar->Value()));
        }
    };
    // A program text the unit cannot take as one field (a comma, a control
    // character) or the edit cannot hold is left out and logged.
    hooks.skipItem = [this](const ConfigItem& item, const QString& value) {
        // Only program text items can be skipped; every other item is applied.
        if (item.control != program_textEdit) return false;
        // An empty answer from textProblem means the unit can take the text. The length is checked
        // only after that passes, so just one reason is logged.
        QString problem = CommandBuilder::textProblem(value, QStringLiteral("Program text"));
        if (problem.isEmpty() && value.size() > program_textEdit->maxLength())
            problem = QStringLiteral("Program text longer than %1 characters").arg(program_textEdit->maxLength());
        if (problem.isEmpty()) return false;
        // The log names the section and the key, for example "[Program 3 Metadata] Program Text
        // skipped: ...". Returning true leaves that item out.
        LogDebug(QStringLiteral("Settings file: [%1] %2 skipped: %3").arg(item.section, item.key, problem), DeviceEngine::LogEvent);
        return true;
    };
    // Once a group has been applied, the writes still pending are forgotten.
    hooks.groupApplied = [this] { ForgetPendingWrites(); };
    hooks.busyChanged = [this] { configBusyChanged(); };
    // m_config is set only here. Until then, the null checks in the hook methods below make them
    // do nothing.
    m_config = new SettingsFile(engine(), list.items(), kRequests, -1, hooks, this);
}

void TLX220Frm::configBusyChanged()
{
    if (!m_config) return;
    // Save and Load are enabled only with write access and while the settings file is idle, so a
    // second save or load cannot start during one already running.
    const bool free = writeAccess() && !m_config->busy();
    Save1->setEnabled(free);
    Load1->setEnabled(free);
}

// With no settings file, nothing is being collected.
bool TLX220Frm::configCollecting() const { return m_config && m_config->collecting(); }

void TLX220Frm::configGroupReplied(int group)
{
    if (m_config) m_config->GroupReplied(group);
}

void TLX220Frm::configProgramReplied(int program)
{
    // "AMD:" replies that arrive outside a collection are ignored here.
    if (!configCollecting()) return;
    // The tab count is the number of programs the current program configuration has. With "5.1 +
    // 2" there are two tabs: program 0 reports group 4, program 1 reports group 5, and the reply
    // for program 2 ends the collection even though requests run to "AMD:7".
    const int tabs = MetaTabControl->count();
    if (program >= 0 && program < tabs) m_config->GroupReplied(4 + program);
    // The first program the configuration lacks, or the last one, ends it.
    if (program >= tabs || program == 7) m_config->EndCollecting();
}

void TLX220Frm::Save1Click() { m_config->SaveAsked(this); }

void TLX220Frm::Load1Click() { m_config->LoadAsked(this, MessageForm); }
