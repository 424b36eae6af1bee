#include "AboutUnit.h"

#include <shellapi.h>

namespace {

constexpr const char* kHomePage = "https://pellvaris.example/movella";
constexpr const char* kSupportAddress = "support@pellvaris.example";
constexpr const char* kCopyright = "Copyright (C) Pellvaris";

}  // namespace

TAboutForm::TAboutForm() : TForm("About", 314, 209) {}

void TAboutForm::CreateControls() {
  Place(Image1, idImage1, {24, 24, 32, 32}, "MAINICON");
  Place(Bevel1, idBevel1, {8, 8, 297, 161});
  Place(Bevel2, idBevel2, {24, 24, 33, 33});
  Place(ProductLabel, idProductLabel, {72, 24, 143, 15}, "Pellvaris Movella 2.4", kNoPrefix | kHandPoint);
  ProductLabel.ParentFont = false;
  ProductLabel.OnClick = [this] { ProductLabelClick(); };
  Place(CopyrightLabel, idCopyrightLabel, {72, 56, 180, 15}, kCopyright, kNoPrefix | kHandPoint);
  CopyrightLabel.OnClick = [this] { CopyrightLabelClick(); };
  // OK is both default and cancel button, so Enter and Escape both close the box with IDOK.
  Place(OKButton, idOKButton, {232, 176, 73, 25}, "OK", kDefaultAndCancel, IDOK);
  ActiveControl = &OKButton;
}

void TAboutForm::FormCreate() {
  SetIconTitleFont(Font);
  // The product label keeps a font of its own, which the form's does not reach.
  SetIconTitleFont(ProductLabel.Font);
  ProductLabel.Font.SetBold();
}

void TAboutForm::ProductLabelClick() { ShellExecuteA(nullptr, "open", kHomePage, nullptr, nullptr, SW_SHOWNORMAL); }

void TAboutForm::CopyrightLabelClick() {
  const std::string mail = std::string("mailto:") + kSupportAddress;
  ShellExecuteA(nullptr, "open", mail.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void ShowAboutBox(HWND owner) {
  // The form lives on the stack, so it is destroyed once ShowModal returns.
  TAboutForm form;
  form.ShowModal(owner);
}

// Nothing may leave an export; a box that cannot be shown shows nothing.
extern "C" void __stdcall ShowAboutForm() noexcept {
  try {
    ShowAboutBox(GetActiveWindow());
  } catch (...) {
  }
}
