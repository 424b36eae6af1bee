// Playing the user's part in the library's modal dialogs, from a second
// thread, with every wait bounded.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "MovasTest.h"

namespace movastest {

// `script` runs on a thread of its own while the constructing thread sits in
// a modal loop. Message boxes are answered with OK and kept; a dialog left
// open longer than `limitMs` is closed and counted in TimedOut.
class DialogDriver {
 public:
  using Script = std::function<void(DialogDriver&)>;
  explicit DialogDriver(Script script, DWORD limitMs = 10000);
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  // For the script: a shown dialog of the dialog thread with this caption, or null after `ms`.
  HWND WaitFor(const char* caption, DWORD ms = 5000) const;
  // For the script: true once `window` is gone, false after `ms`.
  bool WaitGone(HWND window, DWORD ms = 5000) const;
  // For the script: true once every message posted to the dialog thread before it has been handled.
  bool Sync() const;
  // The window of the dialog thread that has the keyboard focus.
  HWND Focus() const;

  // Waits for the script to end; then the boxes and time-outs are final.
  void Finish();
  const std::vector<BoxSeen>& Boxes() const { return answerer_.Boxes(); }
  int TimedOut() const { return watcher_.TimedOut(); }

 private:
  static LRESULT CALLBACK BarrierProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  DWORD thread_;
  HWND barrier_ = nullptr;  // posted to after the script's messages, to see them handled
  mutable std::atomic<long> posted_{0};
  std::atomic<long> handled_{0};
  BoxAnswerer answerer_;
  ModalWatcher watcher_;
  std::thread script_;
};

// True once `done` holds, false when it still does not after `ms`.
bool WaitUntil(const std::function<bool()>& done, DWORD ms = 5000);
// Bounded SendMessage to a window of another thread.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// A click that returns once it has been handled.
void Click(HWND button);
// A click on a button that opens a modal window: it returns at once.
void PostClick(HWND button);
// Picks list entry `index` as the user does: the selection, then its notification.
void Pick(HWND combo, int index);
// Replaces the edit's text key by key ("" deletes it), then releases the key.
void Type(HWND edit, const std::string& text);
void ReleaseKey(HWND window, WPARAM key = 'A');
// Posts a key press into the modal loop, where the dialog manager sees it.
void PressKey(HWND window, WPARAM key);
// The description of the font a control draws with.
LOGFONTA FontOf(HWND control);
// A control's place in its parent's client area.
RECT PlaceOf(HWND control);
// Design pixels at the screen's resolution.
int Scaled(int pixels);

}  // namespace movastest
