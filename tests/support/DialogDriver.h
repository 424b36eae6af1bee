// Playing the user's part in the library's modal dialogs, on the dialogs' own
// thread, with every wait bounded.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "MovasTest.h"

namespace movastest {

// `script` runs on a fiber of the constructing thread, started and resumed by
// a thread timer from whatever modal loop that thread sits in; each of its
// waits goes back to that loop, so the script sees every message handled as
// the user's own input would be. (Driven from a second thread while the
// watchdog polls from a third, 32-bit Wine crashes under qemu-i386.) Message
// boxes are answered with OK and kept; a dialog left open longer than
// `limitMs` is closed and counted in TimedOut.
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

  // Runs the script to its end, handling the thread's messages meanwhile;
  // then the boxes and time-outs are final.
  void Finish();
  // For the script's waits: back to the thread's message loop until the next tick.
  void Pause();
  const std::vector<BoxSeen>& Boxes() const { return answerer_.Boxes(); }
  int TimedOut() const { return watcher_.TimedOut(); }

 private:
  static LRESULT CALLBACK BarrierProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD);
  static void CALLBACK RunScript(void* driver);
  void Resume();

  Script scriptToRun_;
  DWORD thread_;
  bool converted_ = false;    // the thread was made a fiber for the script
  void* caller_ = nullptr;    // the fiber the script goes back to
  void* fiber_ = nullptr;
  bool running_ = false, done_ = false;
  UINT_PTR timer_ = 0;
  HWND barrier_ = nullptr;  // posted to after the script's messages, to see them handled
  mutable long posted_ = 0;
  long handled_ = 0;
  BoxAnswerer answerer_;
  ModalWatcher watcher_;
};

// True once `done` holds, false when it still does not after `ms`. In a
// script it pauses between looks, elsewhere it sleeps.
bool WaitUntil(const std::function<bool()>& done, DWORD ms = 5000);
// SendMessage, bounded when the window is another thread's.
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
