// The TESSEL EQ preset file (TesselEq.ini) as the EQ page reads it: the
// preset list, then the check of the first presets; a preset that passes
// gives band commands that are each "F0n:" and three coefficient words, and
// the presets are matched against the unit's texts of the last one.
#include "fuzz/fuzzfile.h"
#include "panels/tessel/tesselpresets.h"
#include "platform/store/inifile.h"

// The reader reads the file again for every key, so a few presets of twenty
// keys each are all an input may hold and stay quick.
constexpr size_t kMaxInput = 1024;
constexpr int kPresetsChecked = 2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tessel;
    static const QLocale c = QLocale::c();
    if (size > kMaxInput) size = kMaxInput;
    TIniFile ini(fuzzScratchFile(data, size, EqPresetFileName()));
    const QStringList list = LoadEqPresets(ini, c);
    std::array<QString, kEqBands> coeff;
    for (const QString& name : list.mid(0, kPresetsChecked)) {
        if (name.size() > kMaxPresetName) __builtin_trap();
        if (!StoredPresetProblem(ini, name, c).isEmpty()) continue;
        const EqPreset preset = ReadEqPreset(ini, name, c);
        if (!PresetProblem(preset, c).isEmpty()) __builtin_trap();
        for (int n = 0; n < kEqBands; ++n) {
            for (bool whole : {true, false}) {
                const QString command = BandCommand(n + 1, preset.Bands[size_t(n)], whole, c);
                const QString head = QStringLiteral("F0%1:").arg(n + 1);
                if (!command.isEmpty() && (!command.startsWith(head) || !IsCoefficientText(command.mid(head.size()))))
                    __builtin_trap();
            }
            coeff[size_t(n)] = SendableCoefficients(preset.Bands[size_t(n)], c);
        }
    }
    (void)FindMatchingPreset(ini, list.mid(0, kPresetsChecked), coeff, c);
    (void)RecalledPreset(coeff, c);
    return 0;
}
