/*
 * Holds what the LX-140 and LX-150 share. statusLocks and settingsHead build the reply heads that
 * the subclasses extend, each ending with "," so the next field follows directly. applySetting
 * checks the range of each Unit Setup word and stores it; it returns false for an out-of-range
 * value and for a word it does not handle.
 */
#include "sim/models/lx14xunit.h"

namespace lx14xsim {
using namespace lxfamilysim;
const QList<QByteArray> kSetupWords = {"SS1:", "SS2:", "MOD:", "FRQ:", "SYS:", "MON:", "MOS:", "MAT:"};
} // namespace lx14xsim

Lx14xUnit::Lx14xUnit(const Identity& identity, const SimModelOptions& options, QObject* parent)
    : LxFamilyUnit(identity, options, parent)
{
    forEachOption(options, [this](const QString& key, const QByteArray& value) {
        // The value is not range-checked; text that is not a number sets controlMode to 0.
        if (key == QLatin1String("serial-mode")) controlMode = value.toInt();
    });
}

QByteArray Lx14xUnit::statusLocks() const
{
    using namespace lx14xsim;
    return statusWord + hex(mainLock, 2) + ',' + hex(auxLock, 2) + ',' + hex(syncLock, 2) + ',';
}

QByteArray Lx14xUnit::settingsHead() const
{
    using namespace lx14xsim;
    return "FPS:" + dec(source1, 2) + ',' + dec(source2, 2) + ',' + dec(syncMode, 2) + ',' + dec(controlMode, 2)
           + ',' + dec(sampleRate, 2) + ',' + dec(monitor, 2) + ',' + dec(syncSource, 2) + ',' + hex(options, 2)
           + ',';
}

bool Lx14xUnit::isSettingWord(const QByteArray& word) const
{
    // Subclasses fall back to this list for words they do not claim themselves.
    return lx14xsim::kSetupWords.contains(word);
}

bool Lx14xUnit::applySetting(const QByteArray& word, const QByteArray& value)
{
    using namespace lx14xsim;
    int v = 0;
    if (word == "SS1:" || word == "SS2:") {
        if (!number(value, 0, 2, v)) return false;
        (word == "SS1:" ? source1 : source2) = v;
    } else if (word == "MOD:") {
        if (!number(value, 0, 3, v)) return false;
        syncMode = v;
    } else if (word == "FRQ:") {
        if (!number(value, 0, 6, v)) return false;
        sampleRate = v;
    } else if (word == "SYS:") {
        if (!number(value, 0, 4, v)) return false;
        syncSource = v;
    } else if (word == "MON:") {
        if (!number(value, 0, 3, v)) return false;
        monitor = v;
    } else if (word == "MOS:" || word == "MAT:") {
        if (!number(value, 0, 1, v)) return false;
        // MOS: drives option bit 0 and MAT: bit 1; the same value range applies to both.
        setBit(options, word == "MOS:" ? 0x01 : 0x02, v);
    } else {
        // An unknown word gives false, like a bad value.
        return false;
    }
    return true;
}
