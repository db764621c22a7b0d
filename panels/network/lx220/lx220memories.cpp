// The LX-220's stored metadata configurations (firmware 2 and up): eight
// memories named by "RMN:", one of them read into a working copy by nine
// "RMM:" lines, edited on the Metadata Configs page and written back whole
// with "WMM:", renamed with "WMN:", and copied from or into the internal
// metadata with "SMM:" and "LMM:". The PC keeps nothing: every selection
// reads the unit again.
#include "panels/network/lx220/lx220.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/replyfields.h"
#include "panels/network/commandbuilder.h"
#include "panels/network/networkwords.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabBar>

using namespace AesParts;

namespace {
// The field separator of the "RMN:" and "RMM:" replies.
const QChar kSep = QLatin1Char(',');
// Both changing the selection with unsaved edits and Cancel ask this same question.
const QString kLoseChanges = QStringLiteral("Proceeding will lose any changes that have been made.\nDo you wish to continue?");
// MessageForm->Execute returns this value when the user agrees; any other answer stops the action.
constexpr int kOk = 1;

// Sets a list of the stored page without a change event; an index outside
// the list leaves it without a choice.
void showItem(QComboBox* list, int index)
{
    // With the blocker in place no change signal fires, so showing a stored value is never counted
    // as an edit and never starts a new read. Index 5 in a three-item list leaves the list blank.
    const QSignalBlocker block(list);
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}
} // namespace

void TLX220Frm::buildMetadataConfigs(QWidget* page)
{
    auto* sel = group(page, QStringLiteral("Configuration Select"), QStringLiteral("MetaCfgSelectGroupBox"), QRect(6, 6, 372, 60));
    caption(sel, QStringLiteral("Select a configuration to edit."), 8, 16, 240);
    MetaCfgComboBox = combo(sel, QStringLiteral("MetaCfgComboBox"), {}, 8, 34, 170);
    EditMetaCfgNameBtn = MakeButton(sel, "EditMetaCfgNameBtn", QStringLiteral("Rename"), QRect(184, 34, 56, 20), QStringLiteral("Edit description"));
    MetaCfgSaveBtn = MakeButton(sel, "MetaCfgSaveBtn", QStringLiteral("Save"), QRect(244, 34, 50, 20), QStringLiteral("Save"));
    MetaCfgCancelBtn = MakeButton(sel, "MetaCfgCancelBtn", QStringLiteral("Cancel"), QRect(298, 34, 64, 20), QStringLiteral("Cancel changes"));
    // Save and Cancel stay hidden until the first edit; storedEdited shows them.
    MetaCfgSaveBtn->hide();
    MetaCfgCancelBtn->hide();

    MetaCfgDescGroupBox = group(page, QStringLiteral("Configuration Description"), QStringLiteral("MetaCfgDescGroupBox"), QRect(386, 6, 372, 60));
    caption(MetaCfgDescGroupBox, QStringLiteral("New Description:"), 8, 16, 200);
    MetaCfgNameEdit = new QLineEdit(MetaCfgDescGroupBox);
    MetaCfgNameEdit->setObjectName(QStringLiteral("MetaCfgNameEdit"));
    MetaCfgNameEdit->setMaxLength(20);
    // A name is one field of the "RMN:" list: no comma, no control character.
    MetaCfgNameEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^,\\x00-\\x1f]{0,20}")), MetaCfgNameEdit));
    MetaCfgNameEdit->setGeometry(8, 34, 210, 20);
    MetaCfgNameSaveBtn = MakeButton(MetaCfgDescGroupBox, "MetaCfgNameSaveBtn", QStringLiteral("Save"), QRect(224, 34, 50, 20), QStringLiteral("Save"));
    MetaCfgNameCancelBtn =
        MakeButton(MetaCfgDescGroupBox, "MetaCfgNameCancelBtn", QStringLiteral("Cancel"), QRect(278, 34, 64, 20), QStringLiteral("Cancel changes"));
    // The description box stays hidden until Rename shows it; a successful rename or a new
    // selection hides it again.
    MetaCfgDescGroupBox->hide();

    auto* pro = group(page, QStringLiteral("Professional Metadata"), QStringLiteral("MetaCfgProGroupBox"), QRect(6, 70, 752, 48));
    caption(pro, QStringLiteral("Program Config:"), 10, 20, 100);
    Cfgprogram_configComboBox = combo(pro, QStringLiteral("Cfgprogram_configComboBox"), ComMeta.progcfg.Names(), 112, 18, 140, 0);
    caption(pro, QStringLiteral("Frame Rate:"), 268, 20, 80);
    // The first item of the frame rate list stands for code 1. Handlers store the item + 1, and
    // ShowStoredCommon shows the code − 1.
    Cfgframe_rate_codeComboBox = combo(pro, QStringLiteral("Cfgframe_rate_codeComboBox"), FrameRateNames(), 350, 18, 130, 1);
    caption(pro, QStringLiteral("Bit Depth:"), 500, 20, 80);
    Cfgbit_depthComboBox = combo(pro, QStringLiteral("Cfgbit_depthComboBox"), ComMeta.bitdepth.Names(), 580, 18, 100, 2);

    auto* consumer = group(page, QStringLiteral("Consumer Metadata"), QStringLiteral("MetaCfgConsumerGroupBox"), QRect(6, 122, 752, 318));
    MetaCfgTabControl = new QTabBar(consumer);
    MetaCfgTabControl->setObjectName(QStringLiteral("MetaCfgTabControl"));
    MetaCfgTabControl->setGeometry(8, 18, 736, 24);
    MetaCfgTabControl->setExpanding(false);
    MetaCfgAC3Panel = new QWidget(consumer);
    MetaCfgAC3Panel->setObjectName(QStringLiteral("MetaCfgAC3Panel"));
    MetaCfgAC3Panel->setGeometry(4, 44, 744, 270);
    // CfgConsumer holds one list or one check box for each of the 24 value tags; these are the
    // ones the stored page reads and edits.
    CfgConsumer = BuildConsumerParts(MetaCfgAC3Panel, QStringLiteral("Cfg"), ConsumerMeta, 22);
    Cfgprogram_textEdit = CfgConsumer.programText;
    // The selection box stays usable without write access; renaming does not.
    m_writeParts << pro << MetaCfgAC3Panel << MetaCfgDescGroupBox << EditMetaCfgNameBtn << MetaCfgSaveBtn;

    // Selection, save, cancel and rename.
    connect(MetaCfgComboBox, &QComboBox::currentIndexChanged, this, [this] { MetaCfgComboBoxChange(); });
    connect(MetaCfgSaveBtn, &TzcFancyButton::clicked, this, &TLX220Frm::MetaCfgSaveBtnClick);
    connect(MetaCfgCancelBtn, &TzcFancyButton::clicked, this, &TLX220Frm::MetaCfgCancelBtnClick);
    connect(EditMetaCfgNameBtn, &TzcFancyButton::clicked, this, [this] { MetaCfgDescGroupBox->show(); });
    connect(MetaCfgNameCancelBtn, &TzcFancyButton::clicked, this, [this] { MetaCfgDescGroupBox->hide(); });
    connect(MetaCfgNameSaveBtn, &TzcFancyButton::clicked, this, &TLX220Frm::MetaCfgNameSaveBtnClick);
    connect(MetaCfgNameEdit, &QLineEdit::returnPressed, this, &TLX220Frm::MetaCfgNameSaveBtnClick);
    // These two buttons are made on the Internal Metadata page, which must be built before this
    // page so that they exist here.
    connect(MetaCfgLoadActBtn, &TzcFancyButton::clicked, this, &TLX220Frm::MetaCfgLoadActBtnClick);
    connect(MetaCfgSaveActBtn, &TzcFancyButton::clicked, this, &TLX220Frm::MetaCfgSaveActBtnClick);

    // Edits go into the working copy only; nothing is sent until Save.
    connect(MetaCfgTabControl, &QTabBar::currentChanged, this, [this](int tab) {
        // While the tabs are rebuilt, tab changes are ignored; the code that rebuilds them then
        // shows the program it needs. A tab of -1 means the bar is empty.
        if (!m_buildingCfgTabs && tab >= 0) ShowStoredProgram(tab);
    });
    connect(Cfgprogram_configComboBox, &QComboBox::activated, this, [this](int item) {
        // A new program configuration changes how many program tabs there are. The tabs are
        // rebuilt and program 0 is shown from the working copy.
        m_stored.pgmCfg = quint8(item);
        rebuildStoredTabs();
        ShowStoredProgram(0);
        storedEdited();
    });
    connect(Cfgframe_rate_codeComboBox, &QComboBox::activated, this, [this](int item) {
        // Item 0 is stored as frame rate code 1.
        m_stored.frameRate = quint8(item + 1);
        storedEdited();
    });
    connect(Cfgbit_depthComboBox, &QComboBox::activated, this, [this](int item) {
        m_stored.bitDepth = quint8(item);
        storedEdited();
    });
    // Each tag is wired either as a list or as a box. Every edit changes only m_stored for the
    // program of the current tab.
    for (int tag = 0; tag < 24; ++tag) {
        if (QComboBox* l = CfgConsumer.lists[tag]) {
            connect(l, &QComboBox::activated, this, [this, tag](int item) {
                const int p = storedTab();
                // If there is no valid program tab, the edit is dropped.
                if (p < 0) return;
                m_stored.values[p][tag] = quint8(item);
                storedEdited();
            });
        } else if (TdxfCheckBox* b = CfgConsumer.boxes[tag]) {
            connect(b, &TdxfCheckBox::OnClick, this, [this, b, tag] {
                const int p = storedTab();
                // Checks that the panel sets itself while writes are suppressed are not edits.
                if (suppressWrites() || p < 0) return;
                m_stored.values[p][tag] = b->Checked() ? 1 : 0;
                // Tag 9 shows or hides the API group and tag 12 the XBSI group, in the same way
                // ShowStoredProgram does from the stored values.
                if (tag == 9) CfgConsumer.apiGroup->setVisible(b->Checked());
                if (tag == 12) CfgConsumer.xbsiGroup->setVisible(b->Checked());
                storedEdited();
            });
        }
    }
    // textEdited: the user's typing, never the page's own filling.
    connect(Cfgprogram_textEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The text belongs to the program of the current tab only.
        const int p = storedTab();
        if (p < 0) return;
        m_stored.text[p] = text;
        storedEdited();
    });
}

int TLX220Frm::storedTab() const
{
    const int tab = MetaCfgTabControl->currentIndex();
    // An empty bar, or a tab past the eighth, gives -1. Callers treat -1 as no program.
    return tab >= 0 && tab < 8 ? tab : -1;
}

void TLX220Frm::storedEdited()
{
    // Only the first edit changes the page. The flag stays set until a read, a save or a cancel
    // clears it.
    if (m_stored.modified) return;
    m_stored.modified = true;
    MetaCfgSaveBtn->show();
    MetaCfgCancelBtn->show();
}

void TLX220Frm::rebuildStoredTabs()
{
    // The flag keeps the currentChanged handler from showing programs while BuildProgramTabs adds
    // the tabs and selects tab 0.
    m_buildingCfgTabs = true;
    BuildProgramTabs(Cfgprogram_configComboBox, MetaCfgTabControl);
    m_buildingCfgTabs = false;
}

// ---- names and selection

Verdict TLX220Frm::RmnReply(const QString& line)
{
    ReplyFields f(line);
    // A line with any other prefix is rejected here.
    if (f.TakePrefix() != QLatin1String("RMN")) return Verdict::Reject;
    m_memoryNames.clear();
    // Exactly eight names are taken, one per memory, in memory order.
    for (int n = 0; n < 8; ++n) m_memoryNames << f.TakeField(kSep);
    // Both the Configurations box and the selection box get the same names. The blocker stops each
    // clear or add from starting a read.
    for (QComboBox* l : {MetaCfgControlComboBox, MetaCfgComboBox}) {
        const QSignalBlocker block(l);
        l->clear();
        l->addItems(m_memoryNames);
        l->setCurrentIndex(0);
    }
    // Every "RMN:" reply then selects memory 0 and reads it. If the working copy has unsaved
    // edits, the user is asked first.
    MetaCfgComboBoxChange();
    return Verdict::Accept;
}

void TLX220Frm::SelectMemory(int n)
{
    // A number outside the selection box's items is ignored.
    if (n < 0 || n >= MetaCfgComboBox->count()) return;
    // Setting the index a box already has does not emit currentIndexChanged, so the current memory
    // is read again by calling this directly.
    if (MetaCfgComboBox->currentIndex() == n) MetaCfgComboBoxChange();
    else MetaCfgComboBox->setCurrentIndex(n);
}

void TLX220Frm::MetaCfgComboBoxChange()
{
    const int n = MetaCfgComboBox->currentIndex();
    // An empty box (index -1), or an index past memory 7, starts no read.
    if (n < 0 || n > 7) return;
    // If the user refuses, the previous memory is shown again without a signal, and the working
    // copy and its edits are kept.
    if (m_stored.modified && MessageForm->Execute(QStringLiteral("Loading Config."), kLoseChanges, 50) != kOk) {
        const QSignalBlocker block(MetaCfgComboBox);
        MetaCfgComboBox->setCurrentIndex(m_selectedMemory);
        return;
    }
    m_selectedMemory = n;
    MetaCfgNameEdit->setText(MetaCfgComboBox->itemText(n));
    // Nine reads are queued, the common values first: memory 3 gives "RMM:3,0" and then
    // "RMM:3,1,0" to "RMM:3,1,7".
    QueueCommand(QStringLiteral("RMM:%1,0").arg(n, 0, 16).toUpper());
    for (int p = 0; p < 8; ++p) QueueCommand(QStringLiteral("RMM:%1,1,%2").arg(n, 0, 16).arg(p, 0, 16).toUpper());
    // The edit flag is cleared now. The replies then refill the working copy without counting as
    // edits.
    m_stored.modified = false;
    MetaCfgSaveBtn->hide();
    MetaCfgCancelBtn->hide();
    MetaCfgDescGroupBox->hide();
}

// ---- the working copy

Verdict TLX220Frm::RmmReply(const QString& line)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("RMM")) return Verdict::Reject;
    // The memory number in the reply is not checked; the values are taken as those of the selected
    // memory.
    f.TakeField(kSep);   // the memory number: the reply is the selected memory's
    const int kind = f.TakeHexField(kSep);
    // Kind 0 carries the three common values and kind 1 a program's text and its 24 values. Any
    // other kind is accepted and changes nothing.
    if (kind == 0) {
        m_stored.pgmCfg = quint8(f.TakeHexField(kSep));
        m_stored.frameRate = quint8(f.TakeHexField(kSep));
        m_stored.bitDepth = quint8(f.TakeHexField(kSep));
        // Showing the common values also rebuilds the program tabs, which selects tab 0 before the
        // program replies arrive.
        ShowStoredCommon();
    } else if (kind == 1) {
        const int p = f.TakeHexField(kSep);
        const QString text = f.TakeField(kSep);
        // A program or text the working copy cannot hold is refused, not cut.
        if (p < 0 || p > 7) {
            LogDebug(QStringLiteral("Stored configuration reply refused (program %1): %2").arg(p).arg(line), DeviceEngine::LogEvent);
            // The reply is still accepted as this command's answer; only its values are dropped.
            return Verdict::Accept;
        }
        // A text longer than 32 characters is dropped and logged.
        if (text.size() > 32) {
            LogDebug(QStringLiteral("Stored configuration reply refused (text over 32 characters): %1").arg(line), DeviceEngine::LogEvent);
            return Verdict::Accept;
        }
        m_stored.text[p] = text;
        // The 24 values are read in tag order, the same order in which StoredConfigLines writes
        // them.
        for (quint8& v : m_stored.values[p]) v = quint8(f.TakeHexField(kSep));
        // Only program 0 is shown as it arrives, because tab 0 is the one selected; the other
        // programs are shown when their tab is chosen.
        if (p == 0) ShowStoredProgram(0);
    }
    return Verdict::Accept;
}

void TLX220Frm::ShowStoredCommon()
{
    showItem(Cfgprogram_configComboBox, m_stored.pgmCfg);
    // A frame rate code of 0 gives index -1, which leaves the list blank.
    showItem(Cfgframe_rate_codeComboBox, m_stored.frameRate - 1);
    showItem(Cfgbit_depthComboBox, m_stored.bitDepth);
    // The tabs follow the program configuration shown, with tab 0 selected.
    rebuildStoredTabs();
}

void TLX220Frm::ShowStoredProgram(int p)
{
    if (p < 0 || p > 7) return;
    // setText does not emit textEdited, so filling the field is not an edit.
    Cfgprogram_textEdit->setText(m_stored.text[p]);
    for (int tag = 0; tag < 24; ++tag) {
        const int v = m_stored.values[p][tag];
        // Lists are set with their signals blocked and boxes silently, so nothing here marks the
        // working copy as modified.
        if (QComboBox* l = CfgConsumer.lists[tag]) showItem(l, v);
        else SetCheckSilently(CfgConsumer.boxes[tag], v != 0);
    }
    CfgConsumer.apiGroup->setVisible(m_stored.values[p][9] != 0);
    CfgConsumer.xbsiGroup->setVisible(m_stored.values[p][12] != 0);
}

QStringList TLX220Frm::StoredConfigLines(int memory) const
{
    const StoredConfig& s = m_stored;
    CommandBuilder common(QStringLiteral("WMM"));
    // The common line carries the memory, kind 0 and the program configuration, frame rate and bit
    // depth.
    common.hex(memory).hex(0).hex(s.pgmCfg).hex(s.frameRate).hex(s.bitDepth);
    QStringList lines{common.line()};
    // One line is built per program tab, up to eight. Programs past the current configuration's
    // tabs are not written.
    for (int p = 0; p < MetaCfgTabControl->count() && p < 8; ++p) {
        CommandBuilder program(QStringLiteral("WMM"));
        program.hex(memory).hex(1).hex(p).text(s.text[p], QStringLiteral("Program text"));
        for (quint8 v : s.values[p]) program.hex(v);
        // If any program text cannot be sent, the list comes back empty, so no part of the memory
        // is written.
        if (!program.ok()) return {};
        lines << program.line();
    }
    return lines;
}

void TLX220Frm::MetaCfgSaveBtnClick()
{
    // Nothing is built or sent unless the user confirms the overwrite.
    if (MessageForm->Execute(QStringLiteral("Saving Configuration."),
                             QStringLiteral("This will overwrite existing configuration data.\nAre you sure?"), 50)
        != kOk)
        return;
    const QStringList lines = StoredConfigLines(m_selectedMemory);
    if (lines.isEmpty()) {
        // A text the unit's line cannot carry: nothing of the memory is written.
        MessageForm->Execute(QStringLiteral("Saving Configuration."),
                             QStringLiteral("A program text holds a comma or a control character; the configuration was not saved."), 24);
        return;
    }
    // The lines are queued in order, the common values first, and the Save and Cancel buttons are
    // hidden before they go.
    m_stored.modified = false;
    MetaCfgSaveBtn->hide();
    MetaCfgCancelBtn->hide();
    for (const QString& l : lines) QueueCommand(l);
}

void TLX220Frm::MetaCfgCancelBtnClick()
{
    if (MessageForm->Execute(QStringLiteral("Cancel changes."), kLoseChanges, 50) != kOk) return;
    // Clearing the flag first keeps MetaCfgComboBoxChange from asking again; it then reads the
    // selected memory back from the unit.
    m_stored.modified = false;
    MetaCfgComboBoxChange();
}

// ---- rename

void TLX220Frm::MetaCfgNameSaveBtnClick()
{
    if (MessageForm->Execute(QStringLiteral("Saving Description"),
                             QStringLiteral("Do you wish to save the description for the selected configuration?"), 50)
        != kOk)
        return;
    CommandBuilder wmn(QStringLiteral("WMN"));
    // The line carries the selected memory as hex and then the description as one text field.
    wmn.hex(m_selectedMemory).text(MetaCfgNameEdit->text(), QStringLiteral("Description"));
    // The builder's own error message is shown, and nothing is sent.
    if (!wmn.ok()) {
        MessageForm->Execute(QStringLiteral("Saving Description"), wmn.error(), 24);
        return;
    }
    // The name is kept so that the acknowledgement can apply it; if the unit refuses, the shown
    // names are not changed.
    m_renameTo = MetaCfgNameEdit->text();
    QueueCommand(wmn.line());
}

Verdict TLX220Frm::WmnReply(const QString& line, const QString& head)
{
    const QString word = NetworkWords::replyWord(line);
    // A refusal ("NAK:" as well as "ERR:") ends the rename; the names stay.
    if (word == QLatin1String("ERR") || word == QLatin1String("NAK")) return Verdict::Accept;
    if (word != QLatin1String("ACK")) return Verdict::Reject;
    // The memory the acknowledged line named, and the name it carried.
    const QString fields = head.mid(head.indexOf(QLatin1Char(':')) + 1);
    const int comma = fields.indexOf(kSep);
    const auto n = ReplyFields::Hex(fields.left(comma));
    // An acknowledgement with no comma, or with a memory outside 0 to 7, is accepted but changes
    // nothing.
    if (comma < 0 || !n || *n < 0 || *n > 7) return Verdict::Accept;
    const QString name = m_renameTo;
    MetaCfgDescGroupBox->hide();
    while (m_memoryNames.size() < 8) m_memoryNames << QString();
    m_memoryNames[int(*n)] = name;
    for (QComboBox* l : {MetaCfgControlComboBox, MetaCfgComboBox}) {
        // A box with fewer items than the memory number is left as it is.
        if (int(*n) >= l->count()) continue;
        const QSignalBlocker block(l);
        l->setItemText(int(*n), name);
        // The renamed memory is selected without a signal, so no new read starts.
        l->setCurrentIndex(int(*n));
    }
    return Verdict::Accept;
}

// ---- copies between the internal metadata and a memory

void TLX220Frm::MetaCfgSaveActBtnClick()
{
    // "SMM:" copies the internal metadata into the memory chosen in the Configurations box.
    copyMemory(QStringLiteral("SMM"), QStringLiteral("Saving Active Configuration"),
               QStringLiteral("Saving current configuration to memory. Are you sure?"));
}

void TLX220Frm::MetaCfgLoadActBtnClick()
{
    // "LMM:" loads the memory chosen in the Configurations box into the internal metadata.
    copyMemory(QStringLiteral("LMM"), QStringLiteral("Loading Active Configuration"),
               QStringLiteral("Loading a configuration to the internal metadata settings.\nAre you sure?"));
}

void TLX220Frm::copyMemory(const QString& word, const QString& category, const QString& question)
{
    // The memory is taken from the Configurations box, not from the selection box on the Metadata
    // Configs page.
    const int n = MetaCfgControlComboBox->currentIndex();
    // The index is -1 while the box is empty, for example before any "RMN:" reply has come.
    if (n < 0) {
        MessageForm->Execute(QString(), QStringLiteral("Please select a configuration memory."), 24);
        return;
    }
    // The command is sent only after the user confirms; memory 5 gives "SMM:5" or "LMM:5".
    if (MessageForm->Execute(category, question, 56) == kOk) QueueCommand(word + QStringLiteral(":%1").arg(n, 0, 16).toUpper());
}
