#pragma once
// An LX-210 or LX-220 settings file as Configuration > Load takes it: the
// panel (built once, offscreen, never shown) checks the file and, when it
// takes it, applies every group to its controls, whose handlers queue the
// writes. A refused file leaves the controls and the queue as they were.
#include "fuzz/fuzzfile.h"
#include "link/deviceengine.h"
#include "panels/network/settingsfile.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

// A settings file of these units is a few kilobytes.
constexpr size_t kMaxSettingsInput = 8192;

template <class Panel> int fuzzSettingsFile(const uint8_t* data, size_t size)
{
    static Panel* panel = new Panel(nullptr, false, nullptr);
    SettingsFile* file = panel->settingsFile();
    DeviceEngine* engine = panel->engine();
    if (size > kMaxSettingsInput) size = kMaxSettingsInput;
    const QString path = fuzzScratchFile(data, size, QStringLiteral("settings.ini"));
    engine->clearQueue();
    int held = -1;
    if (!file->CheckFile(path, &held).isEmpty()) {
        if (held != 0 || !engine->queue().isEmpty()) __builtin_trap();
        return 0;
    }
    if (held <= 0) __builtin_trap();
    QSet<int> groups;
    for (const ConfigItem& item : file->items()) groups.insert(item.group);
    for (int group : groups) file->LoadConfigGroup(path, group);
    engine->clearQueue();
    return 0;
}
