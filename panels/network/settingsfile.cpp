#include "panels/network/settingsfile.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/deviceengine.h"
#include "platform/store/inidocument.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>

SettingsFile::SettingsFile(DeviceEngine* engine, QList<ConfigItem> items, QStringList requests, int lastGroup,
                           Hooks hooks, QObject* parent)
    : QObject(parent), m_engine(engine), m_items(std::move(items)), m_requests(std::move(requests)),
      m_lastGroup(lastGroup), m_hooks(std::move(hooks))
{
    connect(engine, &DeviceEngine::headAccepted, this, &SettingsFile::headAccepted);
}

SettingsFile::~SettingsFile() = default;

QStringList SettingsFile::sections() const
{
    QStringList out;
    for (const ConfigItem& item : m_items)
        if (!out.contains(item.section)) out << item.section;
    return out;
}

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
    m_file = fileName;
    setBusy(true, false, false);
    for (const QString& r : m_requests) m_hooks.queueRequest(r);
    return true;
}

bool SettingsFile::RunLoad(const QString& fileName, TMessageFrm* box)
{
    if (busy() || fileName.isEmpty()) return false;
    m_file = fileName;
    m_changes = 0;
    m_own.clear();
    m_ownTotal = 0;
    m_box = box;
    setBusy(false, true, false);
    for (const QString& r : m_requests) m_hooks.queueRequest(r);
    if (!box) return true;
    if (box->ProgressBar1) {
        box->ProgressBar1->setValue(0);
        box->ProgressBar1->hide();
    }
    const int result = box->Execute(QStringLiteral("Loading Configuration"),
                                    QStringLiteral("Please wait while configuration is loaded..."),
                                    TMessageFrm::mfInformation | TMessageFrm::mfCancel);
    if (result == 2 && busy()) CancelLoad();
    if (box->ProgressBar1) box->ProgressBar1->hide();
    m_box.clear();
    return true;
}

void SettingsFile::CancelLoad()
{
    if (!m_loading && !m_applying) return;
    // The outstanding head stays so that its answer still finds it; every
    // entry behind it goes, the load's and the polls'.
    const bool outstanding = m_engine->replyOutstanding();
    m_engine->removeQueued([outstanding](int index, const QString&) { return !(outstanding && index == 0); });
    m_own.clear();
    m_changes = 0;
    setBusy(false, false, false);
}

void SettingsFile::GroupReplied(int group)
{
    if (m_saving) SaveConfigGroup(m_file, group);
    else if (m_loading) LoadConfigGroup(m_file, group);
    else return;
    if (group == m_lastGroup) finishCollecting();
}

void SettingsFile::finishCollecting()
{
    if (m_saving) {
        setBusy(false, false, false);
        emit saveFinished();
        return;
    }
    m_ownTotal = int(m_own.size());
    setBusy(false, false, true);
    if (m_box && m_box->ProgressBar1) {
        m_box->ProgressBar1->setValue(0);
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
    const qsizetype at = m_own.indexOf(head);
    if (at < 0) return;
    m_own.removeAt(at);
    if (!m_applying) return;
    if (m_box && m_box->ProgressBar1) m_box->ProgressBar1->setValue(m_ownTotal - int(m_own.size()));
    if (m_own.isEmpty()) complete();
}

void SettingsFile::complete()
{
    setBusy(false, false, false);
    if (m_box) {
        m_box->Label2->setText(QStringLiteral("Completed."));
        m_box->OKBtn->show();
    }
    emit loadCompleted();
}

void SettingsFile::SaveConfigGroup(const QString& fileName, int group)
{
    IniDocument ini;
    if (!ini.load(fileName)) return;
    for (const ConfigItem& item : m_items) {
        if (item.group != group) continue;
        const QString& s = item.section;
        const QString& k = item.key;
        if (auto* list = qobject_cast<QComboBox*>(item.control)) ini.WriteInteger(s, k, list->currentIndex());
        else if (auto* box = qobject_cast<TdxfCheckBox*>(item.control)) ini.WriteInteger(s, k, box->Checked() ? 1 : 0);
        else if (auto* edit = qobject_cast<QLineEdit*>(item.control)) ini.WriteString(s, k, edit->text());
        else if (auto* updown = qobject_cast<QSpinBox*>(item.control)) ini.WriteString(s, k, updown->text());
        else if (auto* slider = qobject_cast<TzSlideBar*>(item.control)) ini.WriteInteger(s, k, slider->Value());
    }
    if (ini.isModified()) ini.save(fileName);
}

void SettingsFile::LoadConfigGroup(const QString& fileName, int group)
{
    IniDocument ini;
    if (!ini.load(fileName)) return;
    for (const ConfigItem& item : m_items) {
        if (item.group != group) continue;
        const qsizetype before = m_engine->queue().size();
        if (!applyItem(ini, item)) continue;
        ++m_changes;
        // What the replay queued is the load's own, to be answered.
        m_own += m_engine->queue().mid(before);
    }
    if (m_hooks.groupApplied) m_hooks.groupApplied();
}

bool SettingsFile::applyItem(const IniDocument& ini, const ConfigItem& item)
{
    const QString& s = item.section;
    const QString& k = item.key;
    if (auto* list = qobject_cast<QComboBox*>(item.control)) {
        const int value = ini.ReadInteger(s, k, list->currentIndex());
        if (value == list->currentIndex()) return false;
        list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
    } else if (auto* box = qobject_cast<TdxfCheckBox*>(item.control)) {
        const bool value = ini.ReadInteger(s, k, box->Checked() ? 1 : 0) != 0;
        if (value == box->Checked()) return false;
        m_hooks.setCheckSilently(box, value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(item.control)) {
        const QString value = ini.ReadString(s, k, edit->text());
        if (value == edit->text()) return false;
        if (m_hooks.editEntered) m_hooks.editEntered(edit);
        edit->setText(value);
    } else if (auto* updown = qobject_cast<QSpinBox*>(item.control)) {
        const QString value = ini.ReadString(s, k, updown->text());
        if (value == updown->text()) return false;
        bool ok = false;
        const int position = value.toInt(&ok);
        if (!ok) return false;
        updown->setValue(position);
    } else if (auto* slider = qobject_cast<TzSlideBar*>(item.control)) {
        const int value = ini.ReadInteger(s, k, slider->Value());
        if (value == slider->Value()) return false;
        slider->SetValue(value);
    } else {
        return false;
    }
    m_hooks.replay(item.control);
    return true;
}
