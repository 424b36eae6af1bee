/*
 * Patches one entry of a module's import address table, found by walking the PE import directory,
 * and puts the previous address back when the hook is destroyed.
 */
#include "ImportHook.h"

#include <cstring>

namespace movastest {

namespace {

void* Swap(void** slot, void* value) {
  DWORD protection = 0;
  // Import tables may be read-only after loading, so the slot is made writable just for the store,
  // then given its old protection back.
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
  void* previous = *slot;
  *slot = value;
  VirtualProtect(slot, sizeof *slot, protection, &protection);
  return previous;
}

}  // namespace

ImportHook::ImportHook(HMODULE module, const char* dll, const char* function, void* standIn) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // A module with no import directory leaves the hook uninstalled.
  if (!directory.VirtualAddress) return;
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); entry->Name;
       ++entry) {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    // OriginalFirstThunk holds the names and FirstThunk the bound addresses in the same order, so
    // both advance together; imports by ordinal have no name to compare.
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      slot_ = reinterpret_cast<void**>(&slots->u1.Function);
      original_ = Swap(slot_, standIn);
      return;
    }
  }
}

ImportHook::~ImportHook() {
  if (slot_) Swap(slot_, original_);
}

}  // namespace movastest
