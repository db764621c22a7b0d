// The main of every grouped test executable: runs the test named by the
// first argument and hands it the remaining ones.

#include "common/vokqtest.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, vok::test::Entry>& entries()
{
    static std::map<std::string, vok::test::Entry> map;
    return map;
}

std::string& currentName()
{
    static std::string name;
    return name;
}

std::vector<int (*)()>& endChecks()
{
    static std::vector<int (*)()> checks;
    return checks;
}

std::string stemOf(const char* path)
{
    std::string name(path);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

int usage(const char* program, FILE* out)
{
    std::fprintf(out, "Usage: %s <test> [Qt Test options]\nTests:\n", program);
    for (const auto& [name, entry] : entries())
        std::fprintf(out, "  %s\n", name.c_str());
    return out == stdout ? 0 : 2;
}

} // namespace

vok::test::Registrar::Registrar(const char* sourceFile, Entry entry)
{
    const auto [it, added] = entries().emplace(stemOf(sourceFile), entry);
    if (!added) {
        std::fprintf(stderr, "Two tests named %s in one executable\n", it->first.c_str());
        std::abort();
    }
}

void vok::test::atTestEnd(int (*check)())
{
    endChecks().push_back(check);
}

QStringList vok::test::childArguments(const QStringList& args)
{
    return QStringList{QString::fromStdString(currentName())} + args;
}

#ifdef __SANITIZE_ADDRESS__
// The font configuration library loses a few blocks while it parses its
// configuration now and then (seen when several test processes start fonts
// at once); the leak is the library's, not the code under test.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

QString vok::test::testPart()
{
    return qEnvironmentVariable("VOK_TEST_PART");
}

QStringList vok::test::testParts()
{
    return qEnvironmentVariable("VOK_TEST_PARTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
}

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--list") == 0 || std::strcmp(argv[1], "-h") == 0
        || std::strcmp(argv[1], "--help") == 0)
        return usage(argv[0], argc < 2 ? stderr : stdout);
    const auto it = entries().find(argv[1]);
    if (it == entries().end()) {
        std::fprintf(stderr, "No test named %s here.\n", argv[1]);
        return usage(argv[0], stderr);
    }
    currentName() = it->first;
    std::vector<char*> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    int count = argc - 1;
    int result = it->second(count, args.data());
    for (const auto check : endChecks()) {
        if (const int r = check(); r != 0 && result == 0)
            result = r;
    }
    return result;
}
