// Rewriting an entry of the running program's own import table: the test
// builds' way to put a seam under a system or runtime call without any hook
// in the shipped code.
#pragma once

#include <windows.h>

#include <cstring>

namespace vexatest {

// Calls visit(slot) for every import slot of function (from dll, or from any
// module when dll is null) in the running program.
template <class Visit>
void ForEachImportSlot(const char* dll, const char* function, Visit visit)
{
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return;
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
        if (dll && _stricmp(reinterpret_cast<const char*>(base + desc->Name), dll) != 0) continue;
        if (desc->OriginalFirstThunk == 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                visit(reinterpret_cast<void**>(&slots->u1.Function));
        }
    }
}

// Writes value into an import slot, which the loader leaves read-only.
inline void WriteImportSlot(void** slot, void* value)
{
    DWORD protection = 0;
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &protection);
    *slot = value;
    VirtualProtect(slot, sizeof(void*), protection, &protection);
}

// Points every import slot of function (from dll, or from any module when
// dll is null) at replacement; returns what the last slot held, or null when
// the program does not import it.
inline void* PatchImport(const char* dll, const char* function, void* replacement)
{
    void* original = nullptr;
    ForEachImportSlot(dll, function, [&](void** slot) {
        original = *slot;
        WriteImportSlot(slot, replacement);
    });
    return original;
}

}  // namespace vexatest
