// The effect parameters dialog.
#pragma once

#include <cstdint>
#include <string>

#include "Forms.h"
#include "SharedUnit.h"

class TAnimParamsForm : public TForm {
 public:
  // Control identifiers; OK and Cancel are the dialog manager's IDOK and IDCANCEL.
  enum ControlId {
    idLabel1 = 101,
    idEffectsComboBox,
    idParamtersGroupBox,
    idAboutButton,
    idSaveButton,
    idResetButton,
    idDistanceLabel,
    idDistanceEdit,
    idDistanceUpDown,
    idBounceUpDown,
    idBounceLabel,
    idBounceEdit,
    idResetDefaultButton,
    idNoParamsLabel,
    idInitialSizeLabel,
    idInitialSizeEdit,
    idInitialSizeUpDown,
    idDistanceDescLabel,
    idBounceDescLabel,
    idInitialSizeDescLabel,
    idOKButton = IDOK,
    idCancelButton = IDCANCEL,
  };

  TAnimParamsForm();

  // Puts the dialog on effect `id`: selects it, loads its values and shows them.
  void SetEffectId(EffectId id);
  void GetEffectAndParams(EffectId& id, TAnimParams& params) const;

  TLabel Label1;
  TComboBox EffectsComboBox;
  TGroupBox ParamtersGroupBox;
  TButton AboutButton;
  TButton OKButton;
  TButton CancelButton;
  TButton SaveButton;
  TButton ResetButton;
  TLabel DistanceLabel;
  TEdit DistanceEdit;
  TUpDown DistanceUpDown;
  TUpDown BounceUpDown;
  TLabel BounceLabel;
  TEdit BounceEdit;
  TButton ResetDefaultButton;
  TLabel NoParamsLabel;
  TLabel InitialSizeLabel;
  TEdit InitialSizeEdit;
  TUpDown InitialSizeUpDown;
  TLabel DistanceDescLabel;
  TLabel BounceDescLabel;
  TLabel InitialSizeDescLabel;

 private:
  void CreateControls() override;
  void FormCreate() override;
  void EffectsComboBoxChange();
  void SaveButtonClick();
  void ResetButtonClick();
  void ResetDefaultButtonClick();
  void DistanceEditChange();
  void BounceEditChange();
  void DistanceEditKeyUp();
  void BounceEditKeyUp();
  void AboutButtonClick();
  void InitialSizeEditChange();
  void InitialSizeEditKeyUp();

  void SetInputValid(bool valid);
  void JudgeInput(const TEdit& edit, const TUpDown& upDown);
  void ShowDistance(bool visible);
  void ShowBounce(bool visible);
  void ShowInitialSize(bool visible);
  void UpdateControls();
  void UpdateValues();

  EffectId FEffect = 0;
  TAnimParams FParams;
};

// The whole text as a signed 32-bit integer: leading blanks, then an optional
// sign and decimal digits, or hexadecimal digits after "$", "x" or "0x".
// Anything else, or a value beyond 32 bits, does not convert.
bool TextToInteger(const std::string& text, int32_t& value);

// Shows the dialog for `id`; on OK writes the chosen effect and its record
// over both arguments and returns true, otherwise leaves them and returns false.
bool EditEffectParams(EffectId& id, TAnimParams& params);
