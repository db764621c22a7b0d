#pragma once
// The TESSEL user EQ presets, without any widget: the preset file
// ("TesselEq.ini", one section of twenty keys per preset), the built-in
// presets, the names the user may not save over or delete, the match of the
// unit's five coefficient texts against the stored presets, and the band
// command that loads one band into the unit.
//
// The file is text anybody may edit, so a stored coefficient text is only
// put on the wire when it is exactly three coefficient words; anything else
// is worked out again from the band's frequency, bandwidth and gain.
//
// A reader given the file (a TIniFile) reads it once and passes its content
// on to the same reader taking an IniDocument.
#include "panels/tessel/tesseleq.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>

class IniDocument;
class TIniFile;

namespace tessel {

inline constexpr int kEqBands = 5;
// The longest section name the preset list takes as a preset's name.
inline constexpr int kMaxPresetName = 64;

struct EqPreset {
    QString Name;
    bool Deletable = true;
    std::array<EqBand, kEqBands> Bands;
};

// The preset file's name in the per-user data folder.
QString EqPresetFileName();   // "TesselEq.ini"

// The panel's own name for an EQ read back from the unit.
QString RecalledPresetName();   // "Recalled Preset"

// The four built-in presets: the user can neither save over nor delete them
// (compared without regard to case).
bool IsBuiltInName(const QString& name);
// A built-in name or the recalled preset's: the preset cannot be deleted.
bool IsProtectedName(const QString& name);

// The built-in presets in the order they are written: "Bass Boost",
// "Enhanced Mid", "Flat Response", "Treble Boost"; bandwidths "1.0" with the
// locale's separator, coefficient texts worked out from the three values.
QList<EqPreset> BuiltInPresets(const QLocale& locale = QLocale());

// The section names of the file in file order. A file without any section
// gains the built-in presets; the list returned is still the one read (it
// shows them from the next time the file is read). A section whose name is
// not plain text (control characters, undecodable bytes, longer than
// kMaxPresetName) is no preset: it is left out and, when unreadable
// is given, counted there.
QStringList LoadEqPresets(TIniFile& ini, const QLocale& locale = QLocale(), int* unreadable = nullptr);
// The preset list of the file's content, parsed already: its plain section
// names, as above, without writing anything.
QStringList EqPresetNames(const IniDocument& doc, int* unreadable = nullptr);

// Why a preset read from the file cannot be put on the page or sent to the
// unit, empty when it can: each band's frequency a number from 20 to 20000
// Hz, its bandwidth from 0.1 to 2.0 octaves and its gain from -24 to +12 dB.
QString PresetProblem(const EqPreset& preset, const QLocale& locale = QLocale());
// The same for the preset stored under name, which must also hold each of
// its bands' "Freq", "Band" and "Gain" keys: a preset cut short is not
// made up with flat default bands.
QString StoredPresetProblem(const TIniFile& ini, const QString& name, const QLocale& locale = QLocale());
QString StoredPresetProblem(const IniDocument& doc, const QString& name, const QLocale& locale = QLocale());

// The preset of that section: each number passed through FilterNumber, a
// missing key as its default ("1000", "1", "0", empty coefficients); a band
// is enabled when its gain reads as a number other than 0.
EqPreset ReadEqPreset(const TIniFile& ini, const QString& name, const QLocale& locale = QLocale());
EqPreset ReadEqPreset(const IniDocument& doc, const QString& name, const QLocale& locale = QLocale());

// Writes Freq1..5, Band1..5, Gain1..5, Coeff1..5 into the preset's section.
bool SaveEqPreset(TIniFile& ini, const EqPreset& preset);

// Whether each band's stored coefficient text equals the unit's text of that
// band exactly.
bool MatchesDevice(const EqPreset& preset, const std::array<QString, kEqBands>& deviceCoeff);

// The first preset of list, read from ini, that matches the unit's texts
// (MatchesDevice); -1 when none does. The texts are compared as stored, so
// the locale plays no part.
int FindMatchingPreset(const TIniFile& ini, const QStringList& list, const std::array<QString, kEqBands>& deviceCoeff,
                       const QLocale& locale = QLocale());
int FindMatchingPreset(const IniDocument& doc, const QStringList& list, const std::array<QString, kEqBands>& deviceCoeff);

// The unit's EQ as a preset: "Recalled Preset", not deletable, each band's
// parameters worked out from the unit's text, enabled when its gain is not 0.
EqPreset RecalledPreset(const std::array<QString, kEqBands>& deviceCoeff, const QLocale& locale = QLocale());

// Whether text is three coefficient words: "000" and 7 upper-case
// hexadecimal digits, three times, nothing else.
bool IsCoefficientText(const QString& text);

// The coefficient text of a band that may go to the unit: its own when it is
// one, else the one worked out from Freq, Bandwidth and Gain; empty when
// neither gives one (a gain that is no number).
QString SendableCoefficients(const EqBand& band, const QLocale& locale = QLocale());

// "F0" + n + ":" + the band's sendable coefficient text; when whole is false
// and the band is disabled its first word goes as zeros, which leaves the
// band flat. Empty when the band has no sendable text.
QString BandCommand(int n, const EqBand& band, bool whole, const QLocale& locale = QLocale());

// What saving under a typed name has to ask first.
enum class SaveName { Refused, AskOverwrite, Free };
SaveName CheckSaveName(const QString& typed, const QStringList& list);

} // namespace tessel
