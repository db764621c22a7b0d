#pragma once
// A panel's settings file, driven by a table: each item ties one INI key to
// one setting control and to the status reply (the item's group) that brings
// the control up to the unit's state.
//
// Neither direction trusts what the controls show. A save queues the panel's
// status requests again and writes each group as its reply arrives; a load
// reads and checks the file once, queues them too and, as each reply has
// been shown, compares the group's file values with the controls and
// replays every difference through the control's own change handler, so
// that it goes out as the very write a user's change would make. After the
// last group the load counts down its own queue entries (a linked gain or a
// rebuilt list may queue several lines for one item) as the unit answers
// them, and the load box, up modally the whole time, then reads "Completed."
// and offers OK; an entry that leaves the queue unanswered (dropped after
// its time-out) is not waited for. Cancel in the box ends the load at once.
// A save and a load never run at the same time.
//
// The panel owns the controls, the dialogs and the handlers; it tells this
// core when a group's reply was shown (GroupReplied) and gives the hooks.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class DeviceEngine;
class IniDocument;
class QLineEdit;
class QWidget;
class TMessageFrm;
class TdxfCheckBox;

// One saved control. The value written depends on the control's kind:
// QComboBox the item index (-1 for none), TdxfCheckBox 1 or 0, QLineEdit its
// text, QSpinBox (an up-down with its edit) its text, TzSlideBar its value.
struct ConfigItem {
    int group = 0;
    QString section;
    QString key;
    QWidget* control = nullptr;   // not owned
};

// A panel's item list, built by control name under root (a name that is
// not there is a fault of the table), with the sections the embedder units
// share.
class ConfigItemList {
public:
    explicit ConfigItemList(QWidget* root) : m_root(root) {}

    void add(int group, const QString& section, const QString& key, const QString& control);
    // "SDI Output <output> Misc" ("Group Delete 1".."4", "SD 24-Bit", then
    // miscExtras as key and control) and "SDI Output <output> Embed Group
    // 1".."4" ("Enabled", "Channel 1 Source".."Channel 4 Source"), on the
    // one set of embed parts.
    void addSdiOutput(int group, int output, const QList<std::pair<QString, QString>>& miscExtras = {});
    // "Level Control": "De-embed Group g Channel c" on ChanGain<n>Bar, n
    // counting from firstBar.
    void addDeembedGains(int group, int firstBar);
    // "Remote Outputs": "Output n Polarity", "Action", "Event" for n = 1..8.
    void addRemoteOutputs(int group);

    const QList<ConfigItem>& items() const { return m_items; }

private:
    QWidget* m_root;
    QList<ConfigItem> m_items;
};

class SettingsFile : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Queues one of the status requests (the panel's QueueCommand).
        std::function<void(const QString& line)> queueRequest;
        // Sets a check box without a write.
        std::function<void(TdxfCheckBox* box, bool checked)> setCheckSilently;
        // Runs the control's change handler, after the file's value was set
        // in it (for an edit: its commit; for a slider: the gain spread).
        std::function<void(QWidget* control)> replay;
        // An edit's enter handler, before its text is set (optional).
        std::function<void(QLineEdit* edit)> editEntered;
        // A group was applied: the writes it queued must not hold back the
        // replies of the groups still to come (optional).
        std::function<void()> groupApplied;
        // A save or load started or ended: the menu items follow busy().
        std::function<void()> busyChanged;
        // A file value that differs from the control, before it is set
        // (its text as the file holds it): true skips the item, which then
        // sets, sends and counts nothing; the panel reports why (optional).
        std::function<bool(const ConfigItem& item, const QString& value)> skipItem;
        // Why an edit's value from a file cannot be taken; empty when it
        // can (optional: any text is taken).
        std::function<QString(const ConfigItem& item, const QString& value)> checkEdit;
    };

    // requests: the status requests a save or load queues, in order.
    // lastGroup: the group whose reply ends the collecting; -1 when the
    // panel ends it itself (EndCollecting).
    SettingsFile(DeviceEngine* engine, QList<ConfigItem> items, QStringList requests, int lastGroup, Hooks hooks,
                 QObject* parent = nullptr);
    ~SettingsFile() override;

    const QList<ConfigItem>& items() const { return m_items; }
    QStringList sections() const;

    bool SavingConfig() const { return m_saving; }
    bool LoadingConfig() const { return m_loading; }
    bool ApplyingConfig() const { return m_applying; }
    // Items whose file value differed from the control during the load.
    int ConfigChanges() const { return m_changes; }
    // Items of the load that the panel skipped (Hooks::skipItem).
    int skippedItems() const { return m_skipped; }
    // The load's own queue entries the unit has not answered yet.
    int ownEntriesLeft() const;
    bool busy() const { return m_saving || m_loading || m_applying; }
    // Collecting replies (a save or a load before its last group).
    bool collecting() const { return m_saving || m_loading; }
    QString fileName() const { return m_file; }

    // Starts a save into fileName: queues the requests. False (nothing
    // done) while a save or load runs.
    bool BeginSave(const QString& fileName);
    // The file's values by item, as the check read them (trimmed, one pair
    // of quotes taken off): none where the file lacks the item's key.
    using FileValues = QList<std::optional<QString>>;
    // Why a file cannot be loaded, empty when it can: it is no text, cannot
    // be read, holds none of the panel's keys, or a value is not one its
    // control takes (a list: a whole number from -1; a check box: a whole
    // number; an up-down or a slider: a whole number in its range; an edit:
    // what Hooks::checkEdit allows). *held: the panel's keys the file holds;
    // *values, when given, the values of a file the check takes.
    QString CheckFile(const QString& fileName, int* held = nullptr, FileValues* values = nullptr) const;
    // CheckFile on a file's content, read from memory: the same answer for
    // a file holding these bytes (one too large to read aside).
    QString CheckBytes(const QByteArray& bytes, int* held = nullptr, FileValues* values = nullptr) const;

    // What a load compares a file's value with: a list's item index (-1
    // for none) and item count, a check box 1 or 0, a slider's position, an
    // edit's or an up-down's text (an up-down's position in number too).
    struct ControlValue {
        int number = 0;
        int count = 0;
        QString text;
    };
    // Item index's control as it is now.
    ControlValue ControlValueOf(int index) const;
    // What a load sets item index's control to for the file's value when
    // the control holds current: number is a list's item index (-1 for a
    // value beyond its items), 1 or 0 for a check box, a slider's or
    // up-down's position; text is the value as Hooks::skipItem is given it
    // (an edit's new text). None when the control holds that value already
    // or (an up-down) the value is no number. Touches no control: the load
    // then sets the control and replays its handler.
    struct Change {
        int number = 0;
        QString text;
    };
    std::optional<Change> ChangeFor(int index, const QString& value, const ControlValue& current) const;
    // Starts a load from fileName, queues the requests and runs box
    // modally with the box's progress bar until the user closes it. False
    // (nothing done) while a save or load runs, or when CheckFile refuses
    // the file: box then says why, naming the file, and nothing is queued.
    // Cancel ends the load. A file that lacks some keys is loaded; the box
    // then says how many it held.
    bool RunLoad(const QString& fileName, TMessageFrm* box);
    // The "Configuration" menu's items: the save or open dialog (INI files
    // offered, "ini" added to a bare name), then BeginSave or RunLoad with
    // the file chosen. Nothing while a save or load runs or when the user
    // cancels the dialog.
    void SaveAsked(QWidget* parent);
    void LoadAsked(QWidget* parent, TMessageFrm* box);
    // Ends a load as Cancel does: drops the queued entries behind an
    // outstanding head, clears the flags and the count.
    void CancelLoad();

    // The reply of a group has been shown in the controls: saves or loads it
    // while a save or load collects; the last group ends the collecting.
    void GroupReplied(int group);
    // Ends the collecting of a save or load as the last group's reply does
    // (for a panel whose end depends on the unit's state); nothing when no
    // save or load collects.
    void EndCollecting();
    // Writes one group into the file / applies one group of the loaded
    // file (used by GroupReplied).
    void SaveConfigGroup(const QString& fileName, int group);
    void LoadConfigGroup(const FileValues& values, int group);

signals:
    void saveFinished();
    void loadCompleted();

private:
    void headAccepted(const QString& head);
    void dropLeftEntries(bool linkOpen);
    void countDown();
    void finishCollecting();
    void complete();
    enum class Kind { List, Box, Edit, UpDown, Slider, None };
    QString checkDocument(const IniDocument& ini, int* held, FileValues* values) const;
    bool applyItem(const QString& value, int index);
    void setBusy(bool saving, bool loading, bool applying);

    DeviceEngine* m_engine;
    QList<ConfigItem> m_items;
    QList<Kind> m_kinds;   // by item: its control's kind
    QStringList m_sections;   // the items' sections, each once
    QList<int> m_sectionOf;   // by item: its section in m_sections
    QStringList m_requests;
    int m_lastGroup;
    Hooks m_hooks;
    QPointer<TMessageFrm> m_box;
    QString m_file;
    FileValues m_loaded;   // the values a load applies, as checked
    bool m_saving = false;
    bool m_loading = false;
    bool m_applying = false;
    int m_changes = 0;
    int m_skipped = 0;
    int m_held = 0;         // the panel's keys the loaded file holds
    QStringList m_own;      // the load's queued entries still unanswered
    int m_ownTotal = 0;
};
