#include "InitMovas.h"

#include <windows.h>
#include <ole2.h>

namespace {
HANDLE MutexHandle = nullptr;
// OleUninitialize only balances an OleInitialize that took.
bool OleStarted = false;
}  // namespace

void CreateEngineMutex() { MutexHandle = CreateMutexA(nullptr, FALSE, "Movella"); }

void CloseEngineMutex() {
  if (MutexHandle) CloseHandle(MutexHandle);
  MutexHandle = nullptr;
}

void InitMovas() {
  CreateEngineMutex();
  OleStarted = SUCCEEDED(OleInitialize(nullptr));
}

void DoneMovas(bool processExit) {
  if (OleStarted && !processExit) OleUninitialize();
  OleStarted = false;
  CloseEngineMutex();
}
