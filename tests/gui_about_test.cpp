// The About box through ShowAboutForm: its layout, texts and icon, the ways to
// close it, and the two links, caught at the shell's door.
#include <gtest/gtest.h>

#include <mutex>

#include "AboutUnit.h"
#include "DialogDriver.h"
#include "ImportHook.h"

using namespace movastest;

namespace {

// Drives the About box that ShowAboutForm opens and checks its size, centring, styles, texts,
// fonts and icon, the four ways to close it, and its two clickable labels. The AboutBox fixture
// runs ShowAboutForm while a DialogDriver script acts on the box, then requires that the script
// ended with the box closed. For the label test, an ImportHook swaps the DLL's ShellExecuteA for
// RecordShellExecute, which records each call under shellLock instead of opening anything.
// ShellCalls hands out a copy of those records for the checks.
struct ShellCall {
  HWND owner;
  std::string verb, file;
  bool noParameters, noDirectory;
  INT show;
};

// Guards shellCalls between the hook and ShellCalls, which copies it under the same lock.
std::mutex shellLock;
std::vector<ShellCall> shellCalls;

HINSTANCE WINAPI RecordShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                    INT show) {
  std::lock_guard<std::mutex> guard(shellLock);
  // A null verb or file is stored as <null>, since a std::string cannot be built from a null
  // pointer. Parameters and directory are only checked for null.
  shellCalls.push_back({owner, verb ? verb : "<null>", file ? file : "<null>", parameters == nullptr,
                        directory == nullptr, show});
  // ShellExecuteA signals success with a value above 32, so 42 makes the caller take the call as
  // done.
  return reinterpret_cast<HINSTANCE>(42);
}

std::vector<ShellCall> ShellCalls() {
  std::lock_guard<std::mutex> guard(shellLock);
  return shellCalls;
}

// The colour bits of an icon, to compare two pictures.
std::vector<uint32_t> IconPixels(HICON icon, SIZE* size = nullptr) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  BITMAP bitmap{};
  GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
  if (size) *size = {bitmap.bmWidth, bitmap.bmHeight};
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = bitmap.bmWidth;
  format.bmiHeader.biHeight = -bitmap.bmHeight;  // top row first
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight);
  HDC dc = GetDC(nullptr);
  // GetDIBits converts whatever depth the icon has into the 32-bit rows described by format.
  GetDIBits(dc, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  // GetIconInfo hands back new bitmaps, which the caller must delete.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return pixels;
}

class AboutBox : public ::testing::Test {
 protected:
  // ShowAboutForm with the box played by `script`.
  void Show(DialogDriver::Script script) {
    // The driver starts before ShowAboutForm, which returns only once the box is closed. Finish
    // waits for the script, and a time-out means the box stayed open.
    DialogDriver driver(std::move(script));
    dll.ShowAboutForm();
    driver.Finish();
    EXPECT_EQ(driver.TimedOut(), 0) << "the box stayed open";
  }

  MovasDll dll;
};

TEST_F(AboutBox, LayoutTextsAndFonts) {
  Show([](DialogDriver& d) {
    const HWND box = d.WaitFor("About");
    ASSERT_TRUE(box);
    RECT client;
    GetClientRect(box, &client);
    EXPECT_EQ(client.right, Scaled(314));
    EXPECT_EQ(client.bottom, Scaled(209));
    RECT frame;
    GetWindowRect(box, &frame);
    // Centred on the screen, within one pixel to allow for halving odd sizes.
    EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    const LONG style = GetWindowLongA(box, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    // A fixed-size box whose only frame control is the close box.
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));

    const HWND product = GetDlgItem(box, TAboutForm::idProductLabel);
    const HWND copyright = GetDlgItem(box, TAboutForm::idCopyrightLabel);
    const HWND ok = GetDlgItem(box, IDOK);
    EXPECT_EQ(WindowText(product), "Pellvaris Movella 2.4");
    EXPECT_EQ(WindowText(copyright), "Copyright (C) Pellvaris");
    EXPECT_EQ(WindowText(ok), "OK");
    // Ampersands stay as they are; the labels answer clicks.
    for (HWND label : {product, copyright}) {
      EXPECT_TRUE(GetWindowLongA(label, GWL_STYLE) & SS_NOPREFIX);
      EXPECT_TRUE(GetWindowLongA(label, GWL_STYLE) & SS_NOTIFY);
    }
    const struct {
      int id, left, top, width, height;
    } places[] = {
        {TAboutForm::idImage1, 24, 24, 32, 32},
        {TAboutForm::idBevel1, 8, 8, 297, 161},
        {TAboutForm::idBevel2, 24, 24, 33, 33},
        {IDOK, 232, 176, 73, 25},
    };
    // Left, top, width and height of each control, all passed through Scaled.
    for (const auto& p : places) {
      const RECT r = PlaceOf(GetDlgItem(box, p.id));
      EXPECT_EQ(r.left, Scaled(p.left)) << p.id;
      EXPECT_EQ(r.top, Scaled(p.top)) << p.id;
      EXPECT_EQ(r.right - r.left, Scaled(p.width)) << p.id;
      EXPECT_EQ(r.bottom - r.top, Scaled(p.height)) << p.id;
    }
    for (HWND bevel : {GetDlgItem(box, TAboutForm::idBevel1), GetDlgItem(box, TAboutForm::idBevel2)})
      EXPECT_EQ(GetWindowLongA(bevel, GWL_STYLE) & SS_TYPEMASK, SS_ETCHEDFRAME);
    // Sized to their texts, at their places.
    EXPECT_EQ(PlaceOf(product).left, Scaled(72));
    // The labels are sized to their texts, so only their left and top are fixed.
    EXPECT_EQ(PlaceOf(product).top, Scaled(24));
    EXPECT_EQ(PlaceOf(copyright).left, Scaled(72));
    EXPECT_EQ(PlaceOf(copyright).top, Scaled(56));

    // OK has the focus and is the default button.
    EXPECT_EQ(d.Focus(), ok);
    // DM_GETDEFID returns the default button's id in its low word.
    EXPECT_EQ(LOWORD(Send(box, DM_GETDEFID)), IDOK);

    // The system's icon-title font everywhere; the product name in it, bold.
    LOGFONTA iconTitle;
    // The expected font comes from the same system query the box relies on.
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof iconTitle, &iconTitle, 0));
    for (HWND control : {product, copyright, ok}) {
      const LOGFONTA font = FontOf(control);
      EXPECT_STREQ(font.lfFaceName, iconTitle.lfFaceName);
      EXPECT_EQ(font.lfHeight, iconTitle.lfHeight);
      EXPECT_EQ(font.lfItalic, iconTitle.lfItalic);
    }
    EXPECT_EQ(FontOf(product).lfWeight, FW_BOLD);
    EXPECT_EQ(FontOf(copyright).lfWeight, iconTitle.lfWeight);
    Click(ok);
  });
}

// Stores the first group's resource handle through found, then returns FALSE to stop the
// enumeration there.
BOOL CALLBACK TakeFirstIconGroup(HMODULE module, LPCSTR, LPSTR name, LONG_PTR found) {
  *reinterpret_cast<HRSRC*>(found) = FindResourceA(module, name, RT_GROUP_ICON);
  return FALSE;
}

TEST_F(AboutBox, ShowsTheDllsMainIcon) {
  // The first icon resource: a 32 x 32 picture of 16 colours.
  HRSRC group = nullptr;
  EnumResourceNamesA(dll.Module(), RT_GROUP_ICON, TakeFirstIconGroup, reinterpret_cast<LONG_PTR>(&group));
  ASSERT_TRUE(group);
  const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(dll.Module(), group)));
  // The group directory has a 6-byte header with the entry count at offset 4, then 14-byte entries
  // with the bit count at offset 6.
  const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
  bool large = false;
  for (WORD i = 0; i < count; ++i) {
    const BYTE* entry = directory + 6 + 14 * i;  // width, height, colours, reserved, planes, bits, ...
    const WORD bits = *reinterpret_cast<const WORD*>(entry + 6);
    if (entry[0] == 32 && entry[1] == 32 && entry[2] == 16 && bits == 4) large = true;
  }
  EXPECT_TRUE(large);

  // The reference picture: MAINICON loaded at 32 x 32, turned into pixels and then freed.
  const HICON main = static_cast<HICON>(LoadImageA(dll.Module(), "MAINICON", IMAGE_ICON, 32, 32, 0));
  ASSERT_TRUE(main);
  const std::vector<uint32_t> expected = IconPixels(main);
  DestroyIcon(main);
  Show([&](DialogDriver& d) {
    const HWND box = d.WaitFor("About");
    ASSERT_TRUE(box);
    const auto shown = reinterpret_cast<HICON>(Send(GetDlgItem(box, TAboutForm::idImage1), STM_GETICON));
    ASSERT_TRUE(shown);
    SIZE size{};
    // The icon shown must have the reference's pixels, and its width must be 32 after scaling.
    EXPECT_EQ(IconPixels(shown, &size), expected);
    EXPECT_EQ(size.cx, Scaled(32));
    Click(GetDlgItem(box, IDOK));
  });
}

TEST_F(AboutBox, EnterEscapeOkAndTheCloseBoxCloseIt) {
  const struct {
    const char* way;
    std::function<void(DialogDriver&, HWND)> close;
  } ways[] = {
      {"OK", [](DialogDriver&, HWND box) { Click(GetDlgItem(box, IDOK)); }},
      {"Enter", [](DialogDriver& d, HWND) { PressKey(d.Focus(), VK_RETURN); }},
      {"Escape", [](DialogDriver& d, HWND) { PressKey(d.Focus(), VK_ESCAPE); }},
      {"close box", [](DialogDriver&, HWND box) { Send(box, WM_SYSCOMMAND, SC_CLOSE); }},
  };
  for (const auto& way : ways) {
    bool closed = false;
    Show([&](DialogDriver& d) {
      const HWND box = d.WaitFor("About");
      ASSERT_TRUE(box);
      way.close(d, box);
      // WaitGone reports whether the box disappeared; each way gets its own box.
      closed = d.WaitGone(box);
    });
    EXPECT_TRUE(closed) << way.way;
  }
}

TEST_F(AboutBox, LabelClicksOpenTheAddressesAndLeaveTheBoxOpen) {
  // Calls the DLL makes to ShellExecuteA now land in RecordShellExecute.
  ImportHook shell(dll.Module(), "shell32.dll", "ShellExecuteA", reinterpret_cast<void*>(RecordShellExecute));
  ASSERT_TRUE(shell.Installed());
  shellCalls.clear();
  Show([](DialogDriver& d) {
    const HWND box = d.WaitFor("About");
    ASSERT_TRUE(box);
    const auto clickLabel = [](HWND label) {
      // Press and release at (2, 2), inside the label, sent straight to it.
      Send(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
      Send(label, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    };
    const HWND product = GetDlgItem(box, TAboutForm::idProductLabel);
    const HWND copyright = GetDlgItem(box, TAboutForm::idCopyrightLabel);
    // The hand over both labels, not elsewhere.
    const auto cursorOver = [&](HWND control) {
      // The box answers WM_SETCURSOR for the control named in wParam, and the cursor it sets is
      // read back.
      Send(box, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      CURSORINFO cursor{};
      cursor.cbSize = sizeof cursor;
      GetCursorInfo(&cursor);
      return cursor.hCursor;
    };
    const HCURSOR hand = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND));
    EXPECT_EQ(cursorOver(product), hand);
    EXPECT_NE(cursorOver(GetDlgItem(box, IDOK)), hand);
    EXPECT_EQ(cursorOver(copyright), hand);

    clickLabel(product);
    // Each click makes one call and leaves the box shown, so a second click on the same label
    // makes a second call.
    EXPECT_EQ(ShellCalls().size(), 1u);
    EXPECT_TRUE(IsWindowVisible(box));
    clickLabel(product);
    EXPECT_EQ(ShellCalls().size(), 2u);
    clickLabel(copyright);
    EXPECT_TRUE(IsWindowVisible(box));
    Click(GetDlgItem(box, IDOK));
  });
  const std::vector<ShellCall> calls = ShellCalls();
  ASSERT_EQ(calls.size(), 3u);
  const char* const files[] = {"https://pellvaris.example/movella", "https://pellvaris.example/movella",
                               "mailto:support@pellvaris.example"};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].owner, nullptr) << i;
    EXPECT_EQ(calls[i].verb, "open") << i;
    EXPECT_EQ(calls[i].file, files[i]) << i;
    EXPECT_TRUE(calls[i].noParameters) << i;
    EXPECT_TRUE(calls[i].noDirectory) << i;
    EXPECT_EQ(calls[i].show, SW_SHOWNORMAL) << i;
  }
}

}  // namespace
