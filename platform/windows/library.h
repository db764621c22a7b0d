#pragma once
// Loading of shared libraries (the plug-ins) by path, and lookup of their
// exported functions by name. Each library is loaded with its symbols kept
// to itself and bound at once, so a plug-in with a missing dependency fails
// to load instead of failing later in a call.
#include <QString>

using HMODULE = void*;

// Loads the library. A relative path (also a bare file name) is taken from
// the process's current folder, never from the system's library search path.
// Returns null on failure; LastLibraryError() then says why.
HMODULE LoadLibrary(const QString& path);
// The address of the exported symbol, or null.
void* GetProcAddress(HMODULE module, const char* name);
// Unloads the library; false for a null handle or when unloading failed.
bool FreeLibrary(HMODULE module);
// The text of the last failure of the three functions above (empty when none yet).
QString LastLibraryError();
