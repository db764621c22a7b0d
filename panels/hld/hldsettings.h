#pragma once
// The desk monitor's everyday settings as the panel mirrors them, and the
// texts of the commands and replies that carry them.
#include <QString>

#include <array>

struct HldOptions {
    int SourceSelectMode = 0;   // 0 interlock, 1 mix in monitor only, 2 mix in monitor + record
    int MicRouting = 0;         // 0 record only, 1 mon+rec option 1, 2 mon+rec option 2
    bool SourcePostFader = false;
    bool MicPostFader = false;
    bool MicAutoMute = false;
};

struct HldSettings {
    QString UnitIdent;
    bool OneTvModel = false;
    bool HasOptions = false;
    int PowerOnDelay = 0;
    std::array<int, 5> SlotMapping{};   // TV1..TV4, STB
    int ControlSelect = 0;
    int MonitorMask = 0;
    bool Interlock = false;
    bool Muted = false;
    bool MuteIsLocked = false;
    HldOptions Options;
};

// "MON:=" + mask characters + "_0" + lock/mute digit.
QString MonitorCommand(int monitorMask, bool muteLocked, bool muted);
// "CTL:=01" .. "CTL:=10"; any other selection counts as TV1.
QString ControlCommand(int controlSelect);
// "POD:=" + two decimal digits (the unit reads the delay back in hex).
QString PowerOnDelayCommand(int delay);
// The options byte and "OPT:=" + byte + "_" + mute.
int OptionsByte(const HldOptions& o, bool muteLocked);
QString OptionsCommand(const HldOptions& o, bool muteLocked, bool muted);
// Applies an options byte; false bit patterns (source mode 1, routing 3)
// leave those fields as they were.
void ApplyOptionsByte(int byte, HldOptions& o, bool& muteLocked);
// The monitor mask after a click on the source with that bit.
int ToggleMonitorSource(int mask, int bit, bool interlock);

// The text of a unit error number (5 is also the panel's own refusal).
QString DeviceErrorText(int number);
// The number in at most the first three characters after "ERR:" (spaces
// skipped, digits add up); -1 when another character comes first.
int ReplyErrorNumber(const QString& text);
