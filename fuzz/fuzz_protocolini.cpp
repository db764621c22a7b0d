// The HLD infrared protocol library (Protocol.ini): whatever the file
// holds, one name per record and at least the built-in protocol.
#include "panels/hld/protocollibrary.h"
#include "platform/store/inidocument.h"

// A record is a section of a dozen keys, a few hundred bytes. Each record
// is read alone the same way: more of them only repeat that work, while an
// input of many records looks new to the fuzzer for their number alone.
constexpr size_t kMaxInput = 2048;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) size = kMaxInput;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const ProtocolLibrary lib = ReadProtocols(IniDocument::fromBytes(bytes));
    if (lib.protocols.isEmpty() || lib.protocols.size() != lib.names.size()) __builtin_trap();
    for (const IrProtocol& p : lib.protocols) (void)p.name();
    return 0;
}
