#pragma once
// The plug-in side of the launcher/plug-in contract. A plug-in exports exactly
// two C functions:
//
//   const char* _VokDLLUnitID(uint32_t selector, int32_t* io);
//       the plug-in's unit-ID, description and product tables (selectors below);
//   QWidget* _VokDLLCreateForm(QObject* owner, bool factory);
//       a new, hidden panel; owner is the launcher's application object.
//
// A plug-in declares its tables and its panel class and lets VOK_PLUGIN write
// both exports:
//
//   static const VokUnit kUnits[] = {{"LX-190", "Sample Rate Converter"}};
//   static const char* const kProducts[] = {"LX-190"};
//   VOK_PLUGIN(TLX190Frm, kUnits, kProducts)
//
// The panel class is constructed as new Panel(nullptr, factory): it is a
// top-level window, parented to no widget. It lives until it frees itself on
// close or until the application quits (see AdoptPanel); code that unloads a
// plug-in without quitting first must delete that plug-in's panels itself.
#include "platform/windows/modalguard.h"

#include <QCoreApplication>
#include <QObject>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <iterator>

// Selectors of _VokDLLUnitID.
enum VokUnitSelector : uint32_t {
    uiUnitCount = 0,    // writes the number of unit IDs into *io, returns null
    uiUnitID = 1,       // unit ID at index *io, null when out of range
    uiDescription = 2,  // default description at index *io, null when out of range
    uiProductCount = 3, // writes the number of product names into *io, returns null
    uiProductName = 4,  // product name at index *io, null when out of range
};

// Names and types the launcher binds the exports by.
inline constexpr char kVokUnitIDExport[] = "_VokDLLUnitID";
inline constexpr char kVokCreateFormExport[] = "_VokDLLCreateForm";
using VokDLLUnitIDProc = const char* (*)(uint32_t selector, int32_t* io);
using VokDLLCreateFormProc = QWidget* (*)(QObject* owner, bool factory);

// One row of a plug-in's unit-ID table.
struct VokUnit {
    const char* id;          // what the unit answers to "UID:"
    const char* description; // what the launcher calls a new device of that model
};

namespace vok_plugin {

// _VokDLLUnitID over a plug-in's two tables. The index is compared unsigned,
// so a negative one is out of range. A null io is survived: counts are not
// written and indexed selectors answer null.
inline const char* UnitID(const VokUnit* units, std::size_t unitCount,
                          const char* const* products, std::size_t productCount,
                          uint32_t selector, int32_t* io)
{
    switch (selector) {
    case uiUnitCount:
        if (io)
            *io = static_cast<int32_t>(unitCount);
        return nullptr;
    case uiProductCount:
        if (io)
            *io = static_cast<int32_t>(productCount);
        return nullptr;
    case uiUnitID:
    case uiDescription:
    case uiProductName: {
        if (!io)
            return nullptr;
        const auto index = static_cast<uint32_t>(*io);
        if (selector == uiProductName)
            return index < productCount ? products[index] : nullptr;
        if (index >= unitCount)
            return nullptr;
        return selector == uiUnitID ? units[index].id : units[index].description;
    }
    default:
        return nullptr;
    }
}

// Ties the panel's life to its owner. An application owner closes and frees
// it (ModalGuard::Release) when it is about to quit: before the launcher's main window, which unloads the
// plug-ins, goes, and while the widget machinery still stands (the
// application's own destruction would come too late for both). Any other
// owner deletes it when it is destroyed. A panel that closes and frees itself
// first takes the connection with it.
inline void AdoptPanel(QObject* owner, QWidget* panel)
{
    if (!owner || !panel)
        return;
    if (auto* app = qobject_cast<QCoreApplication*>(owner))
        QObject::connect(app, &QCoreApplication::aboutToQuit, panel, [panel] { ModalGuard::Release(panel); });
    else
        QObject::connect(owner, &QObject::destroyed, panel, [panel] { ModalGuard::Release(panel); });
}

template <class Panel>
QWidget* CreatePanel(QObject* owner, bool factory)
{
    auto* panel = new Panel(nullptr, factory);
    AdoptPanel(owner, panel);
    return panel; // hidden: the launcher shows it
}

} // namespace vok_plugin

extern "C" {
__attribute__((visibility("default"))) const char* _VokDLLUnitID(uint32_t selector, int32_t* io);
__attribute__((visibility("default"))) QWidget* _VokDLLCreateForm(QObject* owner, bool factory);
}

// Writes the two exports of a plug-in: PanelClass(QWidget* owner, bool factory)
// is its panel, unitTable an array of VokUnit, productTable an array of
// const char* (both non-empty).
#define VOK_PLUGIN(PanelClass, unitTable, productTable)                                        \
    extern "C" __attribute__((visibility("default"))) const char* _VokDLLUnitID(               \
        uint32_t selector, int32_t* io)                                                        \
    {                                                                                          \
        return vok_plugin::UnitID(unitTable, std::size(unitTable), productTable,               \
                                  std::size(productTable), selector, io);                      \
    }                                                                                          \
    extern "C" __attribute__((visibility("default"))) QWidget* _VokDLLCreateForm(              \
        QObject* owner, bool factory)                                                          \
    {                                                                                          \
        return vok_plugin::CreatePanel<PanelClass>(owner, factory);                            \
    }
