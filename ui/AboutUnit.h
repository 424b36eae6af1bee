// The About box.
#pragma once

#include "Forms.h"

class TAboutForm : public TForm {
 public:
  // Control identifiers; OK is the dialog manager's IDOK.
  enum ControlId { idBevel1 = 101, idBevel2, idImage1, idProductLabel, idCopyrightLabel, idOKButton = IDOK };

  TAboutForm();

  TBevel Bevel1;
  TBevel Bevel2;
  TImage Image1;
  TLabel ProductLabel;
  TLabel CopyrightLabel;
  TButton OKButton;

 private:
  void CreateControls() override;
  void FormCreate() override;
  void ProductLabelClick();
  void CopyrightLabelClick();
};

// Shows the About box modally over `owner` and frees it when it closes.
void ShowAboutBox(HWND owner);

extern "C" void __stdcall ShowAboutForm() noexcept;
