#include "launcher/vokdlllist.h"

#include <QDir>
#include <QFileInfo>

#include "platform/windows/files.h"

namespace {

// The contract's selectors of _VokDLLUnitID.
constexpr uint32_t kUnitCountSelector = 0;
constexpr uint32_t kUnitIDSelector = 1;
constexpr uint32_t kDescriptionSelector = 2;
constexpr uint32_t kProductCountSelector = 3;
constexpr uint32_t kProductNameSelector = 4;

// A plug-in's tables are 8-bit texts it owns; they are copied byte for byte.
QString TextOf(TVokUnitIDFn entry, uint32_t selector, int32_t index)
{
    int32_t io = index;
    const char* text = entry(selector, &io);
    return text ? QString::fromLatin1(text) : QString();
}

int32_t CountOf(TVokUnitIDFn entry, uint32_t selector)
{
    int32_t io = 0;
    entry(selector, &io);
    return io;
}

} // namespace

TVokDLLList::TVokDLLList(const QString& folder, bool loadNow)
{
    if (loadNow)
        LoadModules(folder);
}

TVokDLLList::~TVokDLLList()
{
    UnloadAll();
}

void TVokDLLList::LoadModules(const QString& folder, TModuleLoadProgress* progress)
{
    if (!FItems.isEmpty())
        return;
    // The plug-in folder stays the current folder: panels open files given by
    // a bare name from there.
    if (!SetCurrentFolder(folder))
        return;
    const QStringList names = FindFiles(GetCurrentFolder(), QStringLiteral("*.vok"));
    if (progress)
        progress->ScanStarted(int(names.size()));
    for (const QString& name : names) {
        if (progress)
            progress->ModuleLoading(name.toLower());
        LoadModule(name);
        if (progress)
            progress->ModuleDone();
    }
}

bool TVokDLLList::LoadModule(const QString& fileName)
{
    // Loaded by its absolute path so that no library search path comes into
    // play; the file keeps the case of its name on disk (the list keeps the
    // lower-cased name for comparisons only).
    const QString path = QDir::current().absoluteFilePath(fileName);
    HMODULE handle = ::LoadLibrary(path);
    if (!handle)
        return false;
    auto createForm = reinterpret_cast<TVokCreateFormFn>(::GetProcAddress(handle, "_VokDLLCreateForm"));
    auto unitID = reinterpret_cast<TVokUnitIDFn>(::GetProcAddress(handle, "_VokDLLUnitID"));
    if (!createForm || !unitID) {
        ::FreeLibrary(handle);
        return false;
    }
    const int32_t units = CountOf(unitID, kUnitCountSelector);
    if (units <= 0) {
        ::FreeLibrary(handle);
        return false;
    }
    auto* info = new TVokDLLInfo;
    info->Handle = handle;
    info->FileName = QFileInfo(fileName).fileName().toLower();
    info->Path = path;
    info->CreateFormEntry = createForm;
    info->UnitIDEntry = unitID;
    for (int32_t i = 0; i < units; ++i) {
        info->UnitIDs.append(TextOf(unitID, kUnitIDSelector, i));
        info->Descriptions.append(TextOf(unitID, kDescriptionSelector, i));
    }
    const int32_t products = CountOf(unitID, kProductCountSelector);
    for (int32_t j = 0; j < products; ++j)
        info->Products.append(TextOf(unitID, kProductNameSelector, j));
    FItems.prepend(info);
    return true;
}

TVokDLLInfo* TVokDLLList::FindModuleByUnitID(const QString& unitID) const
{
    // The list runs from the latest loaded to the first: the last match is
    // the plug-in that was loaded first.
    TVokDLLInfo* found = nullptr;
    for (TVokDLLInfo* info : FItems) {
        if (info->UnitIDs.contains(unitID, Qt::CaseSensitive))
            found = info;
    }
    return found;
}

QString TVokDLLList::DefaultDescriptionOf(const QString& unitID) const
{
    for (TVokDLLInfo* info : FItems) {
        const qsizetype i = info->UnitIDs.indexOf(unitID);
        if (i >= 0)
            return info->Descriptions.value(i);
    }
    return QStringLiteral("Not Supported");
}

TVokDLLInfo* TVokDLLList::Item(int index) const
{
    if (index < 0 || index >= FItems.size())
        return nullptr;
    return FItems.at(index);
}

void TVokDLLList::UnloadModule(const QString& fileName)
{
    for (qsizetype i = 0; i < FItems.size(); ++i) {
        if (FItems.at(i)->FileName == fileName) {
            TVokDLLInfo* info = FItems.takeAt(i);
            ::FreeLibrary(info->Handle);
            delete info;
            return;
        }
    }
}

void TVokDLLList::UnloadAll()
{
    for (TVokDLLInfo* info : std::as_const(FItems)) {
        ::FreeLibrary(info->Handle);
        delete info;
    }
    FItems.clear();
}
