// The HVK-31 phone book read from a book file's content: at most 255
// entries, which sort and swap whatever they hold, each group of entries
// between free ones in order of its descriptions after a sort. Which file
// holds the book (an "Alternative" in the default file) is left out: that
// names a file of the machine, not content to parse.
#include "panels/hvk31/phonebook.h"
#include "platform/store/inidocument.h"

// 255 entries of a number and a name fit in some 16 kilobytes.
constexpr size_t kMaxInput = 16384;

namespace {
bool sorted(const PhoneBook& book)
{
    for (int i = 0; i + 1 < PhoneBook::kEntries; ++i) {
        const PhoneBookEntry& a = book.entry(i);
        const PhoneBookEntry& b = book.entry(i + 1);
        if (!a.Number.isEmpty() && !b.Number.isEmpty() && QString::compare(a.Name, b.Name, Qt::CaseSensitive) > 0)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PhoneBook book(QStringLiteral("hvk31_phonebook.ini"));
    if (size > kMaxInput) size = kMaxInput;
    book.Read(IniDocument::fromBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size))));
    if (book.count() < 0 || book.count() > PhoneBook::kEntries || !sorted(book)) __builtin_trap();
    const int free = book.firstFree();
    if (free >= PhoneBook::kEntries || (free >= 0 && !book.entry(free).Number.isEmpty())) __builtin_trap();
    book.Swap(0, PhoneBook::kEntries - 1);
    book.Sort();
    if (!sorted(book)) __builtin_trap();
    return 0;
}
