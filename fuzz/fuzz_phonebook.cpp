// The HVK-31 phone book read from its file: at most 255 entries, which sort
// and swap whatever they hold. Only read: a save could follow an
// "Alternative" the input names.
#include "fuzz/fuzzfile.h"
#include "panels/hvk31/phonebook.h"

// 255 entries of a number and a name fit in some 16 kilobytes.
constexpr size_t kMaxInput = 16384;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) size = kMaxInput;
    PhoneBook book(fuzzScratchFile(data, size, QStringLiteral("hvk31_phonebook.ini")));
    book.Load();
    if (book.count() < 0 || book.count() > PhoneBook::kEntries) __builtin_trap();
    const int free = book.firstFree();
    if (free >= PhoneBook::kEntries || (free >= 0 && !book.entry(free).Number.isEmpty())) __builtin_trap();
    book.Swap(0, PhoneBook::kEntries - 1);
    book.Sort();
    return 0;
}
