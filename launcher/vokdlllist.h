#pragma once
// The launcher's plug-in list: the "*.vok" libraries of the plug-in folder,
// each with the unit IDs it serves, their default descriptions and its
// product names, copied at load time.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "platform/windows/library.h"

class QObject;
class QWidget;

using TVokCreateFormFn = QWidget* (*)(QObject* owner, bool factory);
using TVokUnitIDFn = const char* (*)(uint32_t selector, int32_t* io);

// One loaded plug-in. The library is freed by the list before the record goes.
struct TVokDLLInfo {
    HMODULE Handle = nullptr;
    QString FileName;          // as the scan found it, lower-cased, without folder
    QString Path;              // the absolute path it was loaded from
    QStringList UnitIDs;       // entry i of UnitIDs and Descriptions belong together
    QStringList Descriptions;
    QStringList Products;
    TVokCreateFormFn CreateFormEntry = nullptr;
    TVokUnitIDFn UnitIDEntry = nullptr;
};

// Told about the progress of a folder scan (the splash window's gauge).
class TModuleLoadProgress {
public:
    virtual ~TModuleLoadProgress() = default;
    virtual void ScanStarted(int moduleCount) = 0;
    virtual void ModuleLoading(const QString& fileName) = 0;
    virtual void ModuleDone() = 0;
};

class TVokDLLList {
public:
    // An empty list; with loadNow it scans folder at once.
    explicit TVokDLLList(const QString& folder = QString(), bool loadNow = false);
    ~TVokDLLList();   // unloads every plug-in

    TVokDLLList(const TVokDLLList&) = delete;
    TVokDLLList& operator=(const TVokDLLList&) = delete;

    // Makes folder the current folder and loads every "*.vok" in it, in name
    // order. Runs once: a list that already holds a plug-in is left alone.
    // Nothing is reported; what cannot be used is not listed.
    void LoadModules(const QString& folder, TModuleLoadProgress* progress = nullptr);
    // Loads one library, a bare name taken from the current folder; true when
    // it was added (at the front of the list).
    bool LoadModule(const QString& fileName);

    // The earliest loaded plug-in listing the unit ID (exact comparison), or null.
    TVokDLLInfo* FindModuleByUnitID(const QString& unitID) const;
    // The description the most recently loaded plug-in listing the unit ID
    // gives it; "Not Supported" when none lists it.
    QString DefaultDescriptionOf(const QString& unitID) const;

    int Count() const { return int(FItems.size()); }
    // Null when index is negative or not below Count().
    TVokDLLInfo* Item(int index) const;

    // Unloads the first plug-in whose FileName is fileName; keeps the order
    // of the others.
    void UnloadModule(const QString& fileName);
    void UnloadAll();

private:
    QList<TVokDLLInfo*> FItems;   // most recently loaded first
};
