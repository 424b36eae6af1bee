/*
 * Tracks whether a font handle was made here: Adopt marks it owned, UseStock leaves it the
 * system's, and Release deletes only owned handles, so each replacement frees the one before it.
 */
#include "OS.h"

void TFont::Adopt(HFONT handle) {
  Release();
  handle_ = handle;
  owned_ = handle != nullptr;
}

void TFont::UseStock(HFONT handle) {
  Release();
  handle_ = handle;
}

void TFont::SetBold() {
  LOGFONTA description;
  if (!handle_ || !GetObjectA(handle_, sizeof description, &description)) return;
  description.lfWeight = FW_BOLD;
  // The old handle's description has already been copied, so Adopt can release that handle before
  // taking the bold one.
  Adopt(CreateFontIndirectA(&description));
}

void TFont::Release() {
  if (owned_) DeleteObject(handle_);
  handle_ = nullptr;
  owned_ = false;
}

void SetIconTitleFont(TFont& font) {
  LOGFONTA description;
  if (SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof description, &description, 0))
    font.Adopt(CreateFontIndirectA(&description));
  else
    SetDefaultGUIFont(font);
}

void SetDefaultGUIFont(TFont& font) { font.UseStock(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))); }
