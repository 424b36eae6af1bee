// What a process holds, counted so that it also works under Wine, which
// reports neither private bytes nor the handle count through the usual calls.
#pragma once

#include <windows.h>

#include <cstddef>

namespace movastest {

struct ProcessUsage {
  SIZE_T privateBytes = 0;   // committed private pages
  unsigned long handles = 0;  // kernel handles
  DWORD gdi = 0, user = 0;    // as the system reports them
  size_t windows = 0;         // windows of the calling thread
};

SIZE_T CommittedPrivateBytes();
unsigned long OpenHandles();
ProcessUsage MeasureProcess();

}  // namespace movastest
