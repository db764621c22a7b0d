#pragma once
// The LX-180's setup writes: the command line each setup control queues, with
// its packing, and the ranges the entered numbers are brought into. Nothing
// here touches a control or the queue.
#include "lxq180status.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Lxq180 {

// "DIS:%02X": bit n-1 set when the detection of channel n is disabled.
QString DisableCommand(const std::array<bool, 8>& disabled);
// "OPF:%01X": bit p-1 set when pair p's output is ANALOGUE (index 1).
QString OutputFormatCommand(const std::array<int, 4>& formats);

// The combos that send their own index.
enum class Setting { SwitchMode, InputSelector, SampleRate, SyncMode, SyncFrom, RemoteStartPair, Link };
// "SMD:", "ISL:", "SAR:", "SYM:", "SYF:", "RSC:" or "LNK:" + the index.
QString SettingCommand(Setting setting, int index);

// The General check boxes.
enum class Option { Multichannel, RemoteStartLatched, LossOfLockCritical };
// "STE:", "RES:" or "LLK:" + 1 ticked or 0.
QString OptionCommand(Option option, bool ticked);

// "LKS:" + the Tag of channel-pair panel 1 to 4; nothing while the unit is
// in SLAVE switch mode under remote control.
std::optional<QString> SelectPanelCommand(int panel, bool slaveSwitchMode, bool remote);

// "CSB:" (bit depths) or "CSC:" (channel modes) + the four pairs' combo
// indices packed two bits each, pair 1 in bits 0-1, as a decimal 0 to 255.
enum class ChannelStatus { BitDepths, ChannelModes };
QString ChannelStatusCommand(ChannelStatus kind, const std::array<int, 4>& indices);

// The detection level's range for a full-scale index (0 24 dBFS, 1 18 dBFS,
// 2 12 dBFS); without a full scale that of 24 dBFS.
struct Range {
    int lower = 0;
    int upper = 0;
};
Range LevelRange(std::optional<int> fullScale);

// An edit's text brought into range as a number: empty text is the lower
// bound, a number outside the range the nearer bound. Text that is not
// wholly decimal digits gives nullopt (nothing is sent).
std::optional<int> ClampedValue(const QString& text, Range range);

// "DTL:" + the level in range, two digits; nullopt for text that is no number.
std::optional<QString> LevelCommand(const QString& levelText, std::optional<int> fullScale);

// A full-scale change: "FSC:" + index, then "DTL:" + the level brought into
// the new range (a level that is no number takes the lower bound), and the
// level text to remember.
struct FullScaleWrite {
    QStringList commands;
    QString level;
};
FullScaleWrite FullScaleCommands(int fullScale, const QString& levelText);

// The four time edits by their Tag.
enum class TimeField { Detection = 0, Default = 1, Override = 2, Return = 3 };
// 2 to 252; the default time 0 to 252 with firmware 1.114 and above or 2.x.
Range TimeRange(TimeField field, const Firmware& fw);
// The time in range as three digits with leading zeros ("7" is "007").
std::optional<QString> TimeText(const QString& text, TimeField field, const Firmware& fw);
// "DTT:", "DFT:", "ORT:" or "RET:" + TimeText.
std::optional<QString> TimeCommand(const QString& text, TimeField field, const Firmware& fw);

// The unit's baud word for an index of the serial dialog's five rates (9600,
// 19200, 38400, 57600, 115200): "B96:", "B19:", "B38:", "B57:", "B11:"; any
// other index "B19:".
QString BaudWord(int index);

} // namespace Lxq180
