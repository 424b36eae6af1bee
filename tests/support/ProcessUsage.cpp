/*
 * Counts what the process holds by walking it directly, not through the process counters:
 * committed private memory region by region, kernel handles from the system-wide handle table, and
 * the calling thread's windows by enumeration. GDI and USER object counts come straight from
 * GetGuiResources. MeasureProcess gathers all five figures into one ProcessUsage snapshot, and
 * each figure is read at its own moment.
 */
#include "ProcessUsage.h"

#include <algorithm>
#include <vector>

namespace movastest {

// Walks the address space from null, one region per VirtualQuery, and adds a region only when it
// is both committed and private. The loop ends when VirtualQuery stops filling a whole record past
// the top of the space, or when the next base does not move forward, which guards against
// wraparound.
SIZE_T CommittedPrivateBytes() {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION region;
  const char* address = nullptr;
  while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return total;
}

// This process's entries in the system handle table, or the reported count
// where that is larger.
unsigned long OpenHandles() {
  DWORD reported = 0;
  GetProcessHandleCount(GetCurrentProcess(), &reported);
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  struct Entry {
    ULONG process;
    BYTE type, flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
  };
  unsigned long mine = 0;
  if (query) {
    // Starts at 1 MB and grows fourfold after each failed query, for at most four tries: 1, 4, 16
    // and then 64 MB. If every try fails, only the reported count is left.
    std::vector<BYTE> buffer(1 << 20);
    for (int attempt = 0; attempt < 4; ++attempt) {
      ULONG needed = 0;
      const LONG status = query(16 /* SystemHandleInformation */, buffer.data(), static_cast<ULONG>(buffer.size()),
                                &needed);
      if (status == 0) {
        // The table begins with the entry count, and the entries start one pointer width in. Entry
        // mirrors each record's layout, and its process field is compared with this process's id.
        const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
        const Entry* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(void*));
        for (ULONG i = 0; i < count; ++i) mine += entries[i].process == GetCurrentProcessId();
        break;
      }
      buffer.resize(buffer.size() * 4);
    }
  }
  // The larger figure wins, so a system that reports only one of the two counts still gives a
  // number.
  return std::max<unsigned long>(mine, reported);
}

namespace {
BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<size_t*>(count);
  return TRUE;
}
}  // namespace

ProcessUsage MeasureProcess() {
  ProcessUsage usage;
  usage.privateBytes = CommittedPrivateBytes();
  usage.handles = OpenHandles();
  usage.gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  usage.user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&usage.windows));
  return usage;
}

}  // namespace movastest
