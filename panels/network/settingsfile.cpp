/*
 * Drives the saving and loading of a panel's settings file from its item table. The constructor
 * classifies each item's control once and indexes its section, and checkDocument validates a whole
 * file against those kinds before a load may start. Both directions queue the status requests and
 * wait for GroupReplied. A save then writes each group into the file; a load applies the differing
 * file values through the hooks and records the queue entries each replay added. After the last
 * group, finishCollecting switches a load to applying, and headAccepted and dropLeftEntries count
 * those entries down to complete().
 */
#include "panels/network/settingsfile.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/deviceengine.h"
#include "platform/store/filecheck.h"
#include "platform/store/inidocument.h"
#include "platform/windows/filedialog.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>

#include <climits>

SettingsFile::SettingsFile(DeviceEngine* engine, QList<ConfigItem> items, QStringList requests, int lastGroup,
                           Hooks hooks, QObject* parent)
    : QObject(parent), m_engine(engine), m_items(std::move(items)), m_requests(std::move(requests)),
      m_lastGroup(lastGroup), m_hooks(std::move(hooks))
{
    for (const ConfigItem& item : m_items) {
        QWidget* c = item.control;
        // A control of none of these types is Kind::None: the check counts its value without
        // testing it, and it is never saved or applied.
        m_kinds << (qobject_cast<QComboBox*>(c)        ? Kind::List
                    : qobject_cast<TdxfCheckBox*>(c) ? Kind::Box
                    : qobject_cast<QLineEdit*>(c)    ? Kind::Edit
                    : qobject_cast<QSpinBox*>(c)     ? Kind::UpDown
                    : qobject_cast<TzSlideBar*>(c)   ? Kind::Slider
                                                     : Kind::None);
        // Sections keep the order of their first item, and m_sectionOf lets checkDocument test
        // each section's presence once instead of per key.
        if (!m_sections.contains(item.section)) m_sections << item.section;
        m_sectionOf << int(m_sections.indexOf(item.section));
    }
    // headAccepted removes an answered entry of the load, and each tick lets dropLeftEntries
    // notice entries that left the queue unanswered.
    connect(engine, &DeviceEngine::headAccepted, this, &SettingsFile::headAccepted);
    connect(engine, &DeviceEngine::ticked, this, &SettingsFile::dropLeftEntries);
}

SettingsFile::~SettingsFile() = default;

QStringList SettingsFile::sections() const { return m_sections; }

int SettingsFile::ownEntriesLeft() const { return int(m_own.size()); }

void SettingsFile::setBusy(bool saving, bool loading, bool applying)
{
    m_saving = saving;
    m_loading = loading;
    m_applying = applying;
    if (m_hooks.busyChanged) m_hooks.busyChanged();
}

bool SettingsFile::BeginSave(const QString& fileName)
{
    if (busy() || fileName.isEmpty()) return false;
    // Every SaveConfigGroup of this save reloads and rewrites this file.
    m_file = fileName;
    setBusy(true, false, false);
    for (const QString& r : m_requests) m_hooks.queueRequest(r);
    return true;
}

QString SettingsFile::CheckFile(const QString& fileName, int* held, FileValues* values) const
{
    // The outputs are reset first, so a refused file leaves held at 0 and values empty.
    if (held) *held = 0;
    if (values) values->clear();
    // The file is read once; its bytes are checked as the fuzz target checks them.
    QByteArray bytes;
    QString why;
    if (!ReadFileBytes(fileName, IniDocument::kMaxFileSize, &bytes, &why)) return why;
    return CheckBytes(bytes, held, values);
}

QString SettingsFile::CheckBytes(const QByteArray& bytes, int* held, FileValues* values) const
{
    if (held) *held = 0;
    if (values) values->clear();
    QString why;
    if (!BytesAreText(bytes, &why)) return why;
    return checkDocument(IniDocument::fromBytes(bytes), held, values);
}

QString SettingsFile::checkDocument(const IniDocument& ini, int* held, FileValues* values) const
{
    // No value holds a line break (the lines are cut at them): a default of
    // one tells a missing key from every value with one lookup.
    static const QString missing = QStringLiteral("\n");
    // The keys of a section the file lacks are not looked up one by one.
    QList<bool> sectionHeld;
    for (const QString& section : m_sections) sectionHeld << ini.SectionExists(section);
    FileValues read;
    read.reserve(m_items.size());
    int count = 0;
    for (int index = 0; index < m_items.size(); ++index) {
        const ConfigItem& item = m_items.at(index);
        const QString value =
            sectionHeld.at(m_sectionOf.at(index)) ? ini.ReadString(item.section, item.key, missing) : missing;
        if (value == missing) {
            read << std::nullopt;
            continue;
        }
        read << value;
        ++count;
        // number is empty for a value that is no integer, which makes outside() true for every
        // range, so each numeric kind refuses it.
        const std::optional<qint64> number = StrictInteger(value);
        const auto outside = [&number](qint64 low, qint64 high) { return !number || *number < low || *number > high; };
        QString problem;
        switch (m_kinds.at(index)) {
        case Kind::List:
            // A list takes any position from -1 up: one past its items is not refused here but
            // turned into -1 by ChangeFor.
            if (outside(-1, INT_MAX)) problem = QStringLiteral("it must be a list position");
            break;
        case Kind::Box:
            // Any int passes for a check box; ChangeFor later treats every nonzero value as
            // checked.
            if (outside(INT_MIN, INT_MAX)) problem = QStringLiteral("it must be 0 or 1");
            break;
        case Kind::UpDown: {
            const auto* updown = static_cast<const QSpinBox*>(item.control);
            // The range is the spin box's own at check time: with 0 to 100, "101" is refused as "a
            // whole number from 0 to 100".
            if (outside(updown->minimum(), updown->maximum()))
                problem = QStringLiteral("it must be a whole number from %1 to %2").arg(updown->minimum()).arg(updown->maximum());
            break;
        }
        case Kind::Slider: {
            const auto* slider = static_cast<const TzSlideBar*>(item.control);
            if (outside(slider->Min(), slider->Max()))
                problem = QStringLiteral("it must be a whole number from %1 to %2").arg(slider->Min()).arg(slider->Max());
            break;
        }
        case Kind::Edit:
            if (m_hooks.checkEdit) problem = m_hooks.checkEdit(item, value);
            break;
        case Kind::None:
            break;
        }
        // The first bad value refuses the whole file, and the message quotes at most 40 characters
        // of it.
        if (!problem.isEmpty())
            return QStringLiteral("[%1] %2 is \"%3\"; %4").arg(item.section, item.key, value.left(40), problem);
    }
    // A file holding none of the keys is refused though no value was wrong; held and values are
    // written only for a file that is taken.
    if (count == 0) return QStringLiteral("it holds none of the settings of this unit");
    if (held) *held = count;
    if (values) *values = std::move(read);
    return QString();
}

bool SettingsFile::RunLoad(const QString& fileName, TMessageFrm* box)
{
    if (busy() || fileName.isEmpty()) return false;
    // A file that is not one of this unit's settings is refused before a
    // request goes out: nothing of it reaches the unit or the controls.
    FileValues values;
    // m_held is filled here so that complete() can later report how many of the keys the file
    // held.
    const QString problem = CheckFile(fileName, &m_held, &values);
    if (!problem.isEmpty()) {
        if (box)
            box->Execute(QStringLiteral("Loading Configuration"), FileRefusalText(fileName, problem),
                         TMessageFrm::mfExclamation | TMessageFrm::mfOK);
        return false;
    }
    m_file = fileName;
    m_loaded = std::move(values);
    // Everything an earlier load counted is reset before the requests are queued, so none of it
    // mixes with this load's replies.
    m_changes = 0;
    m_skipped = 0;
    m_own.clear();
    m_ownTotal = 0;
    m_box = box;
    setBusy(false, true, false);
    for (const QString& r : m_requests) m_hooks.queueRequest(r);
    // Without a box the load goes on unseen and ends only with loadCompleted.
    if (!box) return true;
    if (box->ProgressBar1) {
        box->ProgressBar1->setValue(0);
        box->ProgressBar1->hide();
    }
    // Execute runs until the user closes the box, and the group replies and the countdown are
    // handled while it is up.
    const int result = box->Execute(QStringLiteral("Loading Configuration"),
                                    QStringLiteral("Please wait while configuration is loaded..."),
                                    TMessageFrm::mfInformation | TMessageFrm::mfCancel);
    // A result of 2 while the load is still busy ends it through CancelLoad; after complete()
    // busy() is false and nothing is dropped.
    if (result == 2 && busy()) CancelLoad();
    if (box->ProgressBar1) box->ProgressBar1->hide();
    // Cleared so that nothing later writes to a box that is no longer running.
    m_box.clear();
    return true;
}

void SettingsFile::CancelLoad()
{
    // A save is never cancelled here; only a load, whether still collecting or already applying.
    if (!m_loading && !m_applying) return;
    // The outstanding head stays so that its answer still finds it; every
    // entry behind it goes, the load's and the polls'.
    const bool outstanding = m_engine->replyOutstanding();
    // Example: with a reply outstanding and the queue A, B, C, only A at index 0 stays; with none
    // outstanding the whole queue is emptied.
    m_engine->removeQueued([outstanding](int index, const QString&) { return !(outstanding && index == 0); });
    m_own.clear();
    m_changes = 0;
    m_loaded.clear();
    setBusy(false, false, false);
}

void SettingsFile::GroupReplied(int group)
{
    // Outside a save or load a group reply is ignored, and the last-group test is skipped with it.
    if (m_saving) SaveConfigGroup(m_file, group);
    else if (m_loading) LoadConfigGroup(m_loaded, group);
    else return;
    // With lastGroup -1 no group matches, so only EndCollecting finishes.
    if (group == m_lastGroup) finishCollecting();
}

void ConfigItemList::add(int group, const QString& section, const QString& key, const QString& control)
{
    // Found by object name anywhere under root; a missing name asserts in a debug build and is
    // left out of the table otherwise.
    QWidget* w = m_root->findChild<QWidget*>(control);
    Q_ASSERT_X(w, "settings file", qPrintable(control));
    if (w) m_items.append({group, section, key, w});
}

void ConfigItemList::addSdiOutput(int group, int output, const QList<std::pair<QString, QString>>& miscExtras)
{
    const QString misc = QStringLiteral("SDI Output %1 Misc").arg(output);
    for (int g = 1; g <= 4; ++g) add(group, misc, QStringLiteral("Group Delete %1").arg(g), QStringLiteral("AudGrp%1DelCheckBox").arg(g));
    add(group, misc, QStringLiteral("SD 24-Bit"), QStringLiteral("SD24CheckBox"));
    for (const auto& [key, control] : miscExtras) add(group, misc, key, control);
    for (int g = 1; g <= 4; ++g) {
        const QString section = QStringLiteral("SDI Output %1 Embed Group %2").arg(output).arg(g);
        add(group, section, QStringLiteral("Enabled"), QStringLiteral("EmbedGroup%1EnableCheck").arg(g));
        for (int c = 1; c <= 4; ++c)
            add(group, section, QStringLiteral("Channel %1 Source").arg(c), QStringLiteral("EmbedGroup%1Ch%2ComboBox").arg(g).arg(c));
    }
}

void ConfigItemList::addDeembedGains(int group, int firstBar)
{
    // Bars are numbered four per group: with firstBar 5, Group 1 Channel 1 is ChanGain5Bar and
    // Group 2 Channel 3 is ChanGain11Bar (5 + 4 + 2).
    for (int g = 1; g <= 4; ++g)
        for (int c = 1; c <= 4; ++c)
            add(group, QStringLiteral("Level Control"), QStringLiteral("De-embed Group %1 Channel %2").arg(g).arg(c),
                QStringLiteral("ChanGain%1Bar").arg(firstBar + (g - 1) * 4 + c - 1));
}

void ConfigItemList::addRemoteOutputs(int group)
{
    const QString section = QStringLiteral("Remote Outputs");
    for (int o = 1; o <= 8; ++o) {
        add(group, section, QStringLiteral("Output %1 Polarity").arg(o), QStringLiteral("Rem%1OpPolComboBox").arg(o));
        add(group, section, QStringLiteral("Output %1 Action").arg(o), QStringLiteral("Rem%1OpActionComboBox").arg(o));
        add(group, section, QStringLiteral("Output %1 Event").arg(o), QStringLiteral("Rem%1OpSourceComboBox").arg(o));
    }
}

namespace {
const QString kFilter = QStringLiteral("All Files (*.*)|*.*|INI Files (*.ini)|*.INI");
} // namespace

void SettingsFile::SaveAsked(QWidget* parent)
{
    if (busy()) return;
    TSaveDialog dialog;
    dialog.Filter = kFilter;
    dialog.FilterIndex = 2;
    dialog.DefaultExt = QStringLiteral("ini");
    dialog.OverwritePrompt = true;
    if (dialog.Execute(parent)) BeginSave(dialog.FileName);
}

void SettingsFile::LoadAsked(QWidget* parent, TMessageFrm* box)
{
    if (busy()) return;
    TOpenDialog dialog;
    dialog.Title = QStringLiteral("Open File");
    dialog.Filter = kFilter;
    dialog.FilterIndex = 2;
    dialog.DefaultExt = QStringLiteral("ini");
    if (dialog.Execute(parent)) RunLoad(dialog.FileName, box);
}

void SettingsFile::EndCollecting()
{
    if (collecting()) finishCollecting();
}

void SettingsFile::finishCollecting()
{
    // A save ends at once, while a load moves from collecting to applying and waits for its own
    // entries.
    if (m_saving) {
        setBusy(false, false, false);
        emit saveFinished();
        return;
    }
    m_loaded.clear();
    // Entries answered during collecting are already gone from m_own, so the total counts only
    // those still outstanding.
    m_ownTotal = int(m_own.size());
    setBusy(false, false, true);
    if (m_box && m_box->ProgressBar1) {
        m_box->ProgressBar1->setValue(0);
        // The bar is shown only when something is left to wait for; with no entries, complete()
        // follows right away.
        if (m_ownTotal > 0) {
            m_box->ProgressBar1->setMaximum(m_ownTotal);
            m_box->ProgressBar1->show();
        }
    }
    if (m_own.isEmpty()) complete();
}

void SettingsFile::headAccepted(const QString& head)
{
    if (!m_loading && !m_applying) return;
    // Only the first equal entry is removed, so two identical queued lines are counted down one
    // per answer.
    const qsizetype at = m_own.indexOf(head);
    if (at < 0) return;
    m_own.removeAt(at);
    countDown();
}

void SettingsFile::dropLeftEntries(bool linkOpen)
{
    // An own entry no longer in the queue while the link is up was dropped
    // unanswered (its time-out): it will never be answered.
    if ((!m_loading && !m_applying) || !linkOpen || m_own.isEmpty()) return;
    QHash<QString, int> queued;
    // Queued lines are counted, not just looked up: with m_own holding X twice and one X still
    // queued, the first X stays and the second is dropped.
    for (const QString& line : m_engine->queue()) ++queued[line];
    QStringList kept;
    for (const QString& line : std::as_const(m_own))
        if (queued[line]-- > 0) kept << line;
    // Nothing left the queue unanswered, so there is no countdown and no progress change.
    if (kept.size() == m_own.size()) return;
    m_own = kept;
    countDown();
}

void SettingsFile::countDown()
{
    // While still collecting, answered entries shrink m_own without progress or completion, which
    // wait for finishCollecting.
    if (!m_applying) return;
    // Progress counts the entries answered since applying began: a total of 10 with 3 left shows
    // 7.
    if (m_box && m_box->ProgressBar1) m_box->ProgressBar1->setValue(m_ownTotal - int(m_own.size()));
    if (m_own.isEmpty()) complete();
}

void SettingsFile::complete()
{
    setBusy(false, false, false);
    if (m_box) {
        const int items = int(m_items.size());
        // Fewer held keys than items means some were missing: 40 of 48 reads "held 40 of the 48
        // settings".
        m_box->Label2->setText(m_held < items ? QStringLiteral("Completed. The file held %1 of the %2 settings; the others "
                                                              "were left as they were.")
                                                    .arg(m_held)
                                                    .arg(items)
                                              : QStringLiteral("Completed."));
        m_box->OKBtn->show();
    }
    emit loadCompleted();
}

void SettingsFile::SaveConfigGroup(const QString& fileName, int group)
{
    IniDocument ini;
    // Reloading the file for each group keeps what earlier groups wrote; a file that fails to load
    // gets nothing from this group.
    if (!ini.load(fileName)) return;
    for (const ConfigItem& item : m_items) {
        if (item.group != group) continue;
        const QString& s = item.section;
        const QString& k = item.key;
        // The kind is found again by cast rather than from m_kinds, and an up-down is written as
        // its text, the form ChangeFor compares.
        if (auto* list = qobject_cast<QComboBox*>(item.control)) ini.WriteInteger(s, k, list->currentIndex());
        else if (auto* box = qobject_cast<TdxfCheckBox*>(item.control)) ini.WriteInteger(s, k, box->Checked() ? 1 : 0);
        else if (auto* edit = qobject_cast<QLineEdit*>(item.control)) ini.WriteString(s, k, edit->text());
        else if (auto* updown = qobject_cast<QSpinBox*>(item.control)) ini.WriteString(s, k, updown->text());
        else if (auto* slider = qobject_cast<TzSlideBar*>(item.control)) ini.WriteInteger(s, k, slider->Value());
    }
    if (ini.isModified()) ini.save(fileName);
}

void SettingsFile::LoadConfigGroup(const FileValues& values, int group)
{
    // values may be shorter than the item list, and the second bound stops there.
    for (int index = 0; index < m_items.size() && index < values.size(); ++index) {
        if (m_items.at(index).group != group || !values.at(index)) continue;
        // The queue length before the replay marks where this item's writes begin, since one item
        // may queue several lines.
        const qsizetype before = m_engine->queue().size();
        if (!applyItem(*values.at(index), index)) continue;
        ++m_changes;
        // What the replay queued is the load's own, to be answered.
        m_own += m_engine->queue().mid(before);
    }
    if (m_hooks.groupApplied) m_hooks.groupApplied();
}

SettingsFile::ControlValue SettingsFile::ControlValueOf(int index) const
{
    QWidget* control = m_items.at(index).control;
    ControlValue value;
    switch (m_kinds.at(index)) {
    case Kind::List:
        value.number = static_cast<QComboBox*>(control)->currentIndex();
        // count lets ChangeFor turn a position past the last item into -1.
        value.count = static_cast<QComboBox*>(control)->count();
        break;
    case Kind::Box:
        value.number = static_cast<TdxfCheckBox*>(control)->Checked() ? 1 : 0;
        break;
    case Kind::Edit:
        value.text = static_cast<QLineEdit*>(control)->text();
        break;
    case Kind::UpDown:
        value.number = static_cast<QSpinBox*>(control)->value();
        value.text = static_cast<QSpinBox*>(control)->text();
        break;
    case Kind::Slider:
        value.number = static_cast<TzSlideBar*>(control)->Value();
        break;
    case Kind::None:
        break;
    }
    return value;
}

std::optional<SettingsFile::Change> SettingsFile::ChangeFor(int index, const QString& value,
                                                            const ControlValue& current) const
{
    switch (m_kinds.at(index)) {
    case Kind::List: {
        const int position = IniIntegerOf(value, current.number);
        if (position == current.number) return std::nullopt;
        // Example: a list of 4 items given "6" selects -1, while the text stays "6" for skipItem.
        return Change{position >= 0 && position < current.count ? position : -1, QString::number(position)};
    }
    case Kind::Box: {
        const int on = IniIntegerOf(value, current.number) != 0 ? 1 : 0;
        if (on == current.number) return std::nullopt;
        return Change{on, QString::number(on)};
    }
    case Kind::Edit:
        if (value == current.text) return std::nullopt;
        return Change{0, value};
    case Kind::UpDown: {
        // Texts are compared first, so "05" differs from a control showing "5" and is set; a value
        // toInt cannot read gives no change.
        if (value == current.text) return std::nullopt;
        bool ok = false;
        const int position = value.toInt(&ok);
        if (!ok) return std::nullopt;
        return Change{position, value};
    }
    case Kind::Slider: {
        const int position = IniIntegerOf(value, current.number);
        if (position == current.number) return std::nullopt;
        return Change{position, QString::number(position)};
    }
    case Kind::None:
        break;
    }
    return std::nullopt;
}

bool SettingsFile::applyItem(const QString& value, int index)
{
    const std::optional<Change> change = ChangeFor(index, value, ControlValueOf(index));
    if (!change) return false;
    const ConfigItem& item = m_items.at(index);
    // A skipped item sets and replays nothing, so LoadConfigGroup counts no change and adds no
    // entries for it.
    if (m_hooks.skipItem && m_hooks.skipItem(item, change->text)) {
        ++m_skipped;
        return false;
    }
    QWidget* control = item.control;
    switch (m_kinds.at(index)) {
    case Kind::List:
        static_cast<QComboBox*>(control)->setCurrentIndex(change->number);
        break;
    case Kind::Box:
        // The box is set without a write so that the replay below sends the value exactly once.
        m_hooks.setCheckSilently(static_cast<TdxfCheckBox*>(control), change->number != 0);
        break;
    case Kind::Edit:
        // The enter handler runs before the text changes, so it still sees the old text.
        if (m_hooks.editEntered) m_hooks.editEntered(static_cast<QLineEdit*>(control));
        static_cast<QLineEdit*>(control)->setText(change->text);
        break;
    case Kind::UpDown:
        static_cast<QSpinBox*>(control)->setValue(change->number);
        break;
    case Kind::Slider:
        static_cast<TzSlideBar*>(control)->SetValue(change->number);
        break;
    case Kind::None:
        // ChangeFor gives no change for this kind, so the early return above already left.
        return false;
    }
    // The replay is what queues the write to the unit; LoadConfigGroup takes the lines it added as
    // the load's own.
    m_hooks.replay(control);
    return true;
}
