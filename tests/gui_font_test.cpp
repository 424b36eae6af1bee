// The dialogs' font: the system's icon-title font, whatever its face, or the
// stock GUI font when the system does not tell it; every font the library
// makes is deleted with its dialog, the stock font never.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "AboutUnit.h"
#include "AnimProperties.h"
#include "DialogDriver.h"
#include "ImportHook.h"

using namespace movastest;

namespace {

using F = TAnimParamsForm;

// What the stand-in for the system reports as its icon-title font; no face: the query fails.
LOGFONTA reported{};
struct Asked {
  UINT action, size, flags;
};
std::vector<Asked> queries;
void* realQuery = nullptr;
void* realCreate = nullptr;
void* realDelete = nullptr;
std::vector<HGDIOBJ> created;
std::vector<HGDIOBJ> deleted;

BOOL WINAPI AskIconTitleFont(UINT action, UINT size, PVOID out, UINT flags) {
  if (action != SPI_GETICONTITLELOGFONT)
    return reinterpret_cast<BOOL(WINAPI*)(UINT, UINT, PVOID, UINT)>(realQuery)(action, size, out, flags);
  queries.push_back({action, size, flags});
  if (!reported.lfFaceName[0]) return FALSE;
  std::memcpy(out, &reported, sizeof reported);
  return TRUE;
}

HFONT WINAPI Create(const LOGFONTA* description) {
  const HFONT font = reinterpret_cast<HFONT(WINAPI*)(const LOGFONTA*)>(realCreate)(description);
  created.push_back(font);
  return font;
}

BOOL WINAPI Delete(HGDIOBJ object) {
  deleted.push_back(object);
  return reinterpret_cast<BOOL(WINAPI*)(HGDIOBJ)>(realDelete)(object);
}

class DialogFont : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(query.Installed() && create.Installed() && remove.Installed());
    realQuery = query.Original();
    realCreate = create.Original();
    realDelete = remove.Original();
    queries.clear();
    created.clear();
    deleted.clear();
    reported = {};
  }

  // Shows the About box, then the parameters dialog on effect 0 (every
  // control as designed), and hands each control that writes text to `look`.
  void ShowBoth(const std::function<void(HWND dialog, HWND control, bool product)>& seen) {
    const auto look = [&](HWND dialog, HWND control, bool product) {
      const auto font = reinterpret_cast<HGDIOBJ>(Send(control, WM_GETFONT));
      EXPECT_EQ(std::count(deleted.begin(), deleted.end(), font), 0) << "in use, yet deleted";
      seen(dialog, control, product);
    };
    {
      DialogDriver driver([&](DialogDriver& d) {
        const HWND box = d.WaitFor("About");
        if (!box) return;
        for (int id : {int(TAboutForm::idProductLabel), int(TAboutForm::idCopyrightLabel), IDOK})
          look(box, GetDlgItem(box, id), id == TAboutForm::idProductLabel);
        Click(GetDlgItem(box, IDOK));
      });
      dll.ShowAboutForm();
    }
    {
      DialogDriver driver([&](DialogDriver& d) {
        const HWND dialog = d.WaitFor("Animation Parameters");
        if (!dialog) return;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
          if (ClassName(child) != "msctls_updown32") look(dialog, child, false);
        Click(GetDlgItem(dialog, IDCANCEL));
      });
      VARIANT none;
      VariantInit(&none);
      dll.ApplyEffect(0, none, none);
    }
  }

  MovasDll dll;
  CleanSettings clean;
  ImportHook query{dll.Module(), "user32.dll", "SystemParametersInfoA", reinterpret_cast<void*>(AskIconTitleFont)};
  ImportHook create{dll.Module(), "gdi32.dll", "CreateFontIndirectA", reinterpret_cast<void*>(Create)};
  ImportHook remove{dll.Module(), "gdi32.dll", "DeleteObject", reinterpret_cast<void*>(Delete)};
};

TEST_F(DialogFont, TheIconTitleFontOfAnyFaceReachesEveryControl) {
  reported.lfHeight = -12;  // 9 points
  reported.lfWeight = FW_NORMAL;
  reported.lfCharSet = ANSI_CHARSET;
  std::strcpy(reported.lfFaceName, "Courier New");
  int seen = 0;
  ShowBoth([&](HWND, HWND control, bool product) {
    const LOGFONTA font = FontOf(control);
    EXPECT_STREQ(font.lfFaceName, "Courier New") << WindowText(control);
    EXPECT_EQ(font.lfHeight, -12) << WindowText(control);
    EXPECT_EQ(font.lfWeight, product ? FW_BOLD : FW_NORMAL) << WindowText(control);
    ++seen;
  });
  EXPECT_EQ(seen, 3 + 19);
  // Asked as the system wants it: the record's size, no profile flags.
  ASSERT_EQ(queries.size(), 3u);  // the About box twice, the parameters dialog once
  for (const Asked& q : queries) {
    EXPECT_EQ(q.size, 60u);
    EXPECT_EQ(q.flags, 0u);
  }
}

TEST_F(DialogFont, WithoutAnIconTitleFontTheStockGuiFont) {
  const HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
  LOGFONTA stockFont;
  GetObjectA(stock, sizeof stockFont, &stockFont);
  ShowBoth([&](HWND, HWND control, bool product) {
    const auto font = reinterpret_cast<HGDIOBJ>(Send(control, WM_GETFONT));
    if (product) {
      EXPECT_STREQ(FontOf(control).lfFaceName, stockFont.lfFaceName);
      EXPECT_EQ(FontOf(control).lfWeight, FW_BOLD);
    } else {
      EXPECT_EQ(font, stock) << WindowText(control);
    }
  });
  EXPECT_EQ(queries.size(), 3u);
}

TEST_F(DialogFont, EveryFontMadeGoesWithItsDialogAndTheStockFontNever) {
  for (const char* face : {"Courier New", ""}) {
    created.clear();
    deleted.clear();
    reported = {};
    reported.lfHeight = -11;
    std::strcpy(reported.lfFaceName, face);
    ShowBoth([](HWND, HWND, bool) {});
    // The icon-title case: one for each form and one for the product label
    // before and after it turns bold; the fallback: the bold one only.
    EXPECT_EQ(created.size(), *face ? 4u : 1u) << face;
    std::multiset<HGDIOBJ> made(created.begin(), created.end()), gone(deleted.begin(), deleted.end());
    EXPECT_EQ(made, gone) << face;
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), GetStockObject(DEFAULT_GUI_FONT)), 0) << face;
  }
}

}  // namespace
