// The TESSEL EQ preset file (TesselEq.ini) as the EQ page reads it: the
// preset list, then the check of the first presets; a preset that passes
// gives band commands that are each "F0n:" and three coefficient words, and
// the presets are matched against the unit's texts of the last one.
#include "panels/tessel/tesselpresets.h"
#include "platform/store/inidocument.h"

// A preset is a section of twenty short keys, a few hundred bytes. The
// list takes every section; the first kPresetsChecked presets are read and
// checked, each alone as the page does. More of them would only repeat that
// work, while an input of many presets looks new to the fuzzer for their
// number alone and its corpus fills with them.
constexpr size_t kMaxInput = 2048;
constexpr int kPresetsChecked = 2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tessel;
    static const QLocale c = QLocale::c();
    if (size > kMaxInput) size = kMaxInput;
    const IniDocument ini =
        IniDocument::fromBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList list = EqPresetNames(ini);
    const QStringList checked = list.mid(0, kPresetsChecked);
    std::array<QString, kEqBands> coeff;
    for (const QString& name : checked) {
        if (name.size() > kMaxPresetName) __builtin_trap();
        if (!StoredPresetProblem(ini, name, c).isEmpty()) continue;
        const EqPreset preset = ReadEqPreset(ini, name, c);
        if (!PresetProblem(preset, c).isEmpty()) __builtin_trap();
        for (int n = 0; n < kEqBands; ++n) {
            const QString head = QStringLiteral("F0%1:").arg(n + 1);
            for (bool whole : {true, false}) {
                const QString command = BandCommand(n + 1, preset.Bands[size_t(n)], whole, c);
                if (!command.isEmpty() && (!command.startsWith(head) || !IsCoefficientText(command.mid(head.size()))))
                    __builtin_trap();
                // The whole command carries the band's sendable coefficients.
                if (whole) coeff[size_t(n)] = command.mid(head.size());
            }
        }
    }
    (void)FindMatchingPreset(ini, checked, coeff);
    (void)RecalledPreset(coeff, c);
    return 0;
}
