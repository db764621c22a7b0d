// The HLD infrared protocol library (Protocol.ini): whatever the file
// holds, one name per record and at least the built-in protocol.
#include "panels/hld/protocollibrary.h"
#include "platform/store/inidocument.h"

// A dozen keys per section; longer inputs only add sections.
constexpr size_t kMaxInput = 8192;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) size = kMaxInput;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const ProtocolLibrary lib = ReadProtocols(IniDocument::fromBytes(bytes));
    if (lib.protocols.isEmpty() || lib.protocols.size() != lib.names.size()) __builtin_trap();
    for (const IrProtocol& p : lib.protocols) (void)p.name();
    return 0;
}
