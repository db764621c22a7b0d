// An LX-270 user sequence file (.seq) read from memory. A refused image
// leaves the block as it was and says why; a taken one is the block byte
// for byte and holds only steps the editor can hold.
#include "panels/serial1/lx270/userseq.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
    UserSequence seq;
    seq.setTotal(1234);
    const QByteArray before = seq.bytes();
    QString error;
    if (!seq.readImage(image, &error)) {
        if (error.isEmpty() || seq.bytes() != before) __builtin_trap();
        return 0;
    }
    if (seq.bytes() != image) __builtin_trap();
    for (int c = 0; c < UserSequence::kChannels; ++c) {
        if (seq.stepCount(c) > UserSequence::kSteps) __builtin_trap();
        for (const SeqStep& s : seq.steps(c)) {
            if (s.amplitude > 48 || !std::isfinite(s.frequency)) __builtin_trap();
            (void)UserSequence::stepRect(s, 420, 11);
        }
        (void)seq.checkChannel(c);
    }
    return 0;
}
