// Both dialogs shown and closed 200 times leave no window, GDI or USER object
// and no memory behind.
#include <gtest/gtest.h>

#include <windows.h>

#include "DialogDriver.h"
#include "ImportHook.h"
#include "ProcessUsage.h"

using namespace movastest;

namespace {

// Made and released by the library, counted at its imports.
long fontsMade = 0, objectsDeleted = 0, iconsLoaded = 0, iconsDestroyed = 0;
void *realCreateFont, *realDeleteObject, *realLoadImage, *realDestroyIcon;

HFONT WINAPI CountCreateFont(const LOGFONTA* description) {
  ++fontsMade;
  return reinterpret_cast<HFONT(WINAPI*)(const LOGFONTA*)>(realCreateFont)(description);
}
BOOL WINAPI CountDeleteObject(HGDIOBJ object) {
  ++objectsDeleted;
  return reinterpret_cast<BOOL(WINAPI*)(HGDIOBJ)>(realDeleteObject)(object);
}
HANDLE WINAPI CountLoadImage(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  ++iconsLoaded;
  return reinterpret_cast<HANDLE(WINAPI*)(HINSTANCE, LPCSTR, UINT, int, int, UINT)>(realLoadImage)(module, name, type,
                                                                                                  cx, cy, flags);
}
BOOL WINAPI CountDestroyIcon(HICON icon) {
  ++iconsDestroyed;
  return reinterpret_cast<BOOL(WINAPI*)(HICON)>(realDestroyIcon)(icon);
}

struct Usage {
  size_t windows = 0;
  DWORD gdi = 0, user = 0;
  SIZE_T memory = 0;
};

Usage Measure() {
  const ProcessUsage process = MeasureProcess();
  return {process.windows, process.gdi, process.user, process.privateBytes};
}

TEST(DialogResources, TwoHundredOfEachLeaveNothingBehind) {
  MovasDll dll;
  CleanSettings clean;
  ImportHook create(dll.Module(), "gdi32.dll", "CreateFontIndirectA", reinterpret_cast<void*>(CountCreateFont));
  ImportHook remove(dll.Module(), "gdi32.dll", "DeleteObject", reinterpret_cast<void*>(CountDeleteObject));
  ImportHook load(dll.Module(), "user32.dll", "LoadImageA", reinterpret_cast<void*>(CountLoadImage));
  ImportHook destroy(dll.Module(), "user32.dll", "DestroyIcon", reinterpret_cast<void*>(CountDestroyIcon));
  ASSERT_TRUE(create.Installed() && remove.Installed() && load.Installed() && destroy.Installed());
  realCreateFont = create.Original();
  realDeleteObject = remove.Original();
  realLoadImage = load.Original();
  realDestroyIcon = destroy.Original();

  // Each dialog is closed as soon as it is activated, in turn by OK, Escape
  // (IDCANCEL) and the close box.
  int shown = 0;
  ModalWatcher closer(
      [&](HWND window) {
        switch (shown++ % 3) {
          case 0: PostMessageA(window, WM_COMMAND, IDOK, 0); break;
          case 1: PostMessageA(window, WM_COMMAND, IDCANCEL, 0); break;
          default: PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        }
      },
      5000);
  VARIANT none;
  VariantInit(&none);
  const auto round = [&] {
    dll.ShowAboutForm();
    // No shapes: OK ends in the error box, which the closer answers too.
    dll.ApplyEffect(1, none, none);
  };
  // The first rounds fill the system's and the allocator's caches.
  for (int i = 0; i < 50; ++i) round();
  const Usage before = Measure();
  const long made = fontsMade, loaded = iconsLoaded;
  for (int i = 0; i < 200; ++i) round();
  const Usage after = Measure();

  EXPECT_EQ(closer.TimedOut(), 0);
  EXPECT_GE(shown, 2 * 250);
  EXPECT_EQ(after.windows, before.windows);
  EXPECT_LE(after.gdi, before.gdi);
  EXPECT_LE(after.user, before.user);
  EXPECT_EQ(fontsMade - made, 200 * 4);
  EXPECT_EQ(objectsDeleted, fontsMade);
  EXPECT_EQ(iconsLoaded - loaded, 200);
  EXPECT_EQ(iconsDestroyed, iconsLoaded);
  // Room for the test's own threads and the allocator, well below what 400
  // dialogs kept in memory would hold.
  EXPECT_LT(after.memory, before.memory + 128 * 1024)
      << "before " << before.memory << ", after " << after.memory;
}

}  // namespace
