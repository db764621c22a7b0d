// The desk monitor's code-set (.irc) and setup (.cfg) files read from
// memory: the code-set file's slot, then each of the ten slots of a setup
// file. A slot the reader refuses stays as it was and the refusal says why;
// one it takes holds texts no longer than their fields.
#include "panels/hld/hldfiles.h"
#include "panels/hld/protocollibrary.h"
#include "platform/store/inidocument.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Only the first kMaxInput bytes are read: every path of the reader lies
// within a few sections, and longer inputs only repeat what shorter ones do
// while they slow the search down.
constexpr size_t kMaxInput = 1024;

namespace {

void readSlot(const IniDocument& doc, const CodeSetSections& sections, const QList<IrProtocol>& library)
{
    CodeSetSlot slot = zeroSlot();
    const CodeSetSlot before = slot;
    QString error;
    if (!ReadCodeSet(doc, slot, sections, library, &error)) {
        if (error.isEmpty() || std::memcmp(&slot, &before, sizeof slot) != 0) __builtin_trap();
        return;
    }
    if (slot.description().size() > 20 || slot.version().size() > 4) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) size = kMaxInput;
    const IniDocument doc =
        IniDocument::fromBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    static const QList<IrProtocol> library = [] {
        QList<IrProtocol> list;
        for (quint16 id = 1; id <= 3; ++id) {
            IrProtocol p = zeroProtocol();
            p.ProtocolID = id;
            list << p;
        }
        return list;
    }();
    readSlot(doc, CodeSetFileSections(), library);
    for (int n = 0; n < 10; ++n) readSlot(doc, SetupSlotSections(n), library);
    return 0;
}
