// The font that the system writes icon titles in, for the dialogs.
#pragma once

#include <windows.h>

// A font handle with its owner: a handle made for it is deleted with it or
// when it changes again; the stock font is the system's and never deleted.
class TFont {
 public:
  TFont() = default;
  ~TFont() { Release(); }
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  HFONT Handle() const { return handle_; }
  // Takes over a handle made for this font.
  void Adopt(HFONT handle);
  // Uses a system font that stays the system's.
  void UseStock(HFONT handle);
  // The same face and size, bold.
  void SetBold();
  void Release();

 private:
  HFONT handle_ = nullptr;
  bool owned_ = false;
};

// The icon-title font, or the stock default GUI font when the system does not tell it.
void SetIconTitleFont(TFont& font);
void SetDefaultGUIFont(TFont& font);
