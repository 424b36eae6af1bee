#include "InitMovas.h"

#include <windows.h>
#include <ole2.h>

namespace {
HANDLE MutexHandle = nullptr;
// The thread whose OleInitialize took, 0 when none did. OleUninitialize
// balances that count on that thread only: on any other thread it would take
// a count the library never gave, and could end the host's own OLE there.
DWORD OleThread = 0;
}  // namespace

void CreateEngineMutex() { MutexHandle = CreateMutexA(nullptr, FALSE, "Movella"); }

void CloseEngineMutex() {
  if (MutexHandle) CloseHandle(MutexHandle);
  MutexHandle = nullptr;
}

void InitMovas() {
  CreateEngineMutex();
  // S_FALSE (OLE already started on this thread) adds a count as well.
  OleThread = SUCCEEDED(OleInitialize(nullptr)) ? GetCurrentThreadId() : 0;
}

void DoneMovas(bool processExit) {
  // Unloaded on another thread, the loading thread keeps its count: no thread
  // can give back another's.
  if (OleThread && OleThread == GetCurrentThreadId() && !processExit) OleUninitialize();
  OleThread = 0;
  CloseEngineMutex();
}
