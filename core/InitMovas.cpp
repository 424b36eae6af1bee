#include "InitMovas.h"

#include <windows.h>
#include <ole2.h>

namespace {
HANDLE MutexHandle = nullptr;

// The thread whose OleInitialize took. OleUninitialize balances that count on
// that thread only: on any other thread it would take a count the library
// never gave, and could end the host's own OLE there. Ids are handed out
// again once a thread is gone, so the thread is held by a handle, which also
// keeps its id from passing to another thread while the library is loaded.
class OleThread {
 public:
  ~OleThread() { Forget(); }
  void Remember() {
    Forget();
    handle_ = OpenThread(SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentThreadId());
  }
  bool IsCurrent() const { return handle_ && GetThreadId(handle_) == GetCurrentThreadId(); }
  void Forget() {
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};
OleThread Ole;
}  // namespace

void CreateEngineMutex() { MutexHandle = CreateMutexA(nullptr, FALSE, "Movella"); }

void CloseEngineMutex() {
  if (MutexHandle) CloseHandle(MutexHandle);
  MutexHandle = nullptr;
}

void InitMovas() {
  CreateEngineMutex();
  // S_FALSE (OLE already started on this thread) adds a count as well. A
  // thread that cannot be held keeps its count: it cannot be told apart later.
  if (SUCCEEDED(OleInitialize(nullptr))) Ole.Remember();
}

void DoneMovas(bool processExit) {
  // Unloaded on another thread, the loading thread keeps its count: no thread
  // can give back another's.
  if (Ole.IsCurrent() && !processExit) OleUninitialize();
  Ole.Forget();
  CloseEngineMutex();
}
