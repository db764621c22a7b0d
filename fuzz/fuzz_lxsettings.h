#pragma once
// An LX-210 or LX-220 settings file as Configuration > Load reads it, parsed
// from memory by the panel's own settings file core. The panel is built
// once (offscreen, never shown) for its item table and its controls' state;
// each input is checked as a load checks a file, and a file the check takes
// is compared item by item with the controls as the panel was built, as the
// load does before it sets a control and runs its handler. No control is
// set and nothing is queued or sent per input.
//
// A breach of these ends the run (a trap):
// - a refused file counts none of the panel's keys;
// - a taken file holds at least one, and the count is the keys it holds;
// - what a load would set is what the check accepted: a list position the
//   file gives (-1 when it lies beyond the list's items), a check box's 0 or
//   1, a slider's or up-down's position in its range, an edit's text as the
//   file holds it; and nothing when the control holds that already.
#include "panels/network/settingsfile.h"
#include "platform/store/filecheck.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>

// Only the first kMaxSettingsInput bytes are used. Every key of either
// panel fits a file of that size in some arrangement (the LX-220's whole
// file is nearly twice that, its seeds are its parts), and parsing longer
// inputs would only repeat the same lookups more slowly.
constexpr size_t kMaxSettingsInput = 4096;

// One item of the panel's table with its control as built.
struct SettingsFuzzItem {
    enum Kind { List, Box, Edit, UpDown, Slider, Other } kind = Other;
    qint64 low = 0, high = 0;   // the numbers the check takes
    SettingsFile::ControlValue current;
};

inline QList<SettingsFuzzItem> settingsFuzzItems(const SettingsFile& file)
{
    QList<SettingsFuzzItem> out;
    for (int i = 0; i < file.items().size(); ++i) {
        QWidget* control = file.items().at(i).control;
        SettingsFuzzItem item;
        item.current = file.ControlValueOf(i);
        if (qobject_cast<QComboBox*>(control)) item = {SettingsFuzzItem::List, -1, INT_MAX, item.current};
        else if (qobject_cast<TdxfCheckBox*>(control)) item = {SettingsFuzzItem::Box, INT_MIN, INT_MAX, item.current};
        else if (qobject_cast<QLineEdit*>(control)) item.kind = SettingsFuzzItem::Edit;
        else if (auto* updown = qobject_cast<QSpinBox*>(control))
            item = {SettingsFuzzItem::UpDown, updown->minimum(), updown->maximum(), item.current};
        else if (auto* slider = qobject_cast<TzSlideBar*>(control))
            item = {SettingsFuzzItem::Slider, slider->Min(), slider->Max(), item.current};
        out << item;
    }
    return out;
}

// What a load must do with item's value text (the check took it).
inline std::optional<SettingsFile::Change> expectedSettingsChange(const SettingsFuzzItem& item, const QString& text)
{
    using Change = SettingsFile::Change;
    const SettingsFile::ControlValue& now = item.current;
    if (item.kind == SettingsFuzzItem::Edit) {
        if (text == now.text) return std::nullopt;
        return Change{0, text};
    }
    const std::optional<qint64> n = StrictInteger(text);
    if (!n || *n < item.low || *n > item.high) __builtin_trap();   // the check should have refused it
    const int v = int(*n);
    switch (item.kind) {
    case SettingsFuzzItem::List:
        if (v == now.number) return std::nullopt;
        return Change{v < now.count ? v : -1, QString::number(v)};
    case SettingsFuzzItem::Box:
        if ((v != 0 ? 1 : 0) == now.number) return std::nullopt;
        return Change{v != 0 ? 1 : 0, QString::number(v != 0 ? 1 : 0)};
    case SettingsFuzzItem::UpDown:
        if (text == now.text) return std::nullopt;
        return Change{v, text};
    case SettingsFuzzItem::Slider:
        if (v == now.number) return std::nullopt;
        return Change{v, QString::number(v)};
    default:
        return std::nullopt;
    }
}

template <class Panel> int fuzzSettingsFile(const uint8_t* data, size_t size)
{
    static Panel* panel = new Panel(nullptr, false, nullptr);
    static const SettingsFile& file = *panel->settingsFile();
    static const QList<SettingsFuzzItem> items = settingsFuzzItems(file);
    if (size > kMaxSettingsInput) size = kMaxSettingsInput;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    SettingsFile::FileValues values;
    int held = -1;
    if (!file.CheckBytes(bytes, &held, &values).isEmpty()) {
        if (held != 0 || !values.isEmpty()) __builtin_trap();
        return 0;
    }
    if (held <= 0 || values.size() != items.size()) __builtin_trap();
    int present = 0;
    for (int i = 0; i < items.size(); ++i) {
        const std::optional<QString>& value = values.at(i);
        if (!value) continue;
        ++present;
        const std::optional<SettingsFile::Change> change = file.ChangeFor(i, *value, items.at(i).current);
        const std::optional<SettingsFile::Change> expected = expectedSettingsChange(items.at(i), *value);
        if (change.has_value() != expected.has_value()) __builtin_trap();
        if (change && (change->number != expected->number || change->text != expected->text)) __builtin_trap();
    }
    if (present != held) __builtin_trap();
    return 0;
}
