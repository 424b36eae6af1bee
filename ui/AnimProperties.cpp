/*
 * Implements the Animation Parameters dialog: the user picks an effect from the catalogue and
 * edits its distance, bounce or initial size in edits paired with up-downs. EditEffectParams shows
 * the dialog modally and seeds it through SetEffectId, which loads the stored parameters and then
 * shows the fitting control group and its values. The up-downs hold each value times 100, while
 * the record FParams holds the plain float. Edits copy the up-down position back into FParams, and
 * key releases check the typed text with TextToInteger to enable or disable OK and Save. Save,
 * reset and reset-to-default hand FParams to the storage routines.
 */
#include "AnimProperties.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "AboutUnit.h"
#include "OS.h"

namespace {

// Inclusive at both ends, so In(id, 1, 4) holds for 1 through 4.
bool In(EffectId id, EffectId first, EffectId last) { return id >= first && id <= last; }

// "%" stands just right of the up-down.
const std::string kInitialSizeCaption = "Initial Size:" + std::string(28, ' ') + "%";

// Returns -1 for non-digits and for digits too large for the base, so 'a' fails in base 10 while
// '9' passes in base 16.
int DigitValue(char c, int base) {
  int digit = -1;
  if (c >= '0' && c <= '9')
    digit = c - '0';
  else if (c >= 'a' && c <= 'f')
    digit = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    digit = c - 'A' + 10;
  return digit < base ? digit : -1;
}

}  // namespace

// Accepts leading spaces, an optional sign, then decimal digits or hexadecimal digits marked by
// "$", "x" or "0x". Any other character, including a trailing space, fails. On failure value is
// left untouched.
bool TextToInteger(const std::string& text, int32_t& value) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int base = 10;
  // A sign may precede the hex marker, so "-$10" gives -16.
  if (at < text.size() && (text[at] == '$' || text[at] == 'x' || text[at] == 'X')) {
    base = 16;
    ++at;
  } else if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    base = 16;
    at += 2;
  }
  // Text made only of spaces, a sign or a prefix has no digits and fails.
  if (at == text.size()) return false;
  // Decimal numbers must fit the signed range, hexadecimal ones 32 bits.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const int digit = DigitValue(text[at], base);
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    // The check runs after every digit, so magnitude never grows past 33 bits. "-2147483648"
    // passes against limit 0x80000000, while "2147483648" fails.
    if (magnitude > limit) return false;
  }
  const uint32_t bits = static_cast<uint32_t>(magnitude);
  // Negation wraps in unsigned arithmetic, so a magnitude of 0x80000000 becomes INT32_MIN and
  // "$FFFFFFFF" becomes -1.
  value = static_cast<int32_t>(negative ? 0u - bits : bits);
  return true;
}

TAnimParamsForm::TAnimParamsForm() : TForm("Animation Parameters", 497, 274) {}

void TAnimParamsForm::CreateControls() {
  // Group members are placed by Inside relative to this box.
  const TGroupBox& box = ParamtersGroupBox;
  Place(Label1, idLabel1, {8, 12, 92, 15}, "Animation effect:");
  Place(EffectsComboBox, idEffectsComboBox, {112, 8, 265, 23});
  Place(ParamtersGroupBox, idParamtersGroupBox, {8, 40, 369, 225}, "Parameters");
  // Starts hidden; UpdateControls shows it only for effects 17 and 18.
  Place(NoParamsLabel, idNoParamsLabel, Inside(box, {2, 17, 365, 206}), "No parameters for this effect.",
        kCentred | kHidden);
  Place(DistanceLabel, idDistanceLabel, Inside(box, {16, 36, 48, 15}), "Distance:");
  Place(BounceLabel, idBounceLabel, Inside(box, {16, 132, 43, 15}), "Bounce:");
  // Shares the distance group's position; a single UpdateControls call never shows both groups.
  Place(InitialSizeLabel, idInitialSizeLabel, Inside(box, {16, 36, 149, 15}), kInitialSizeCaption);
  Place(DistanceDescLabel, idDistanceDescLabel, Inside(box, {16, 56, 321, 49}), "", kWordWrap);
  Place(BounceDescLabel, idBounceDescLabel, Inside(box, {16, 152, 337, 57}), "a", kWordWrap);
  Place(InitialSizeDescLabel, idInitialSizeDescLabel, Inside(box, {16, 56, 337, 65}), "", kWordWrap);
  Place(DistanceEdit, idDistanceEdit, Inside(box, {72, 32, 57, 23}), "0");
  // Positions are values times 100: a Distance of 0.5 shows as 50, and InitialSize 4 shows as 400
  // within 100..1000.
  Place(DistanceUpDown, idDistanceUpDown, Inside(box, {129, 32, 16, 23}), 0, 100, 0);
  Place(BounceUpDown, idBounceUpDown, Inside(box, {129, 128, 16, 23}), 0, 100, 0);
  Place(BounceEdit, idBounceEdit, Inside(box, {72, 128, 57, 23}), "0");
  Place(InitialSizeEdit, idInitialSizeEdit, Inside(box, {72, 32, 57, 23}), "100");
  Place(InitialSizeUpDown, idInitialSizeUpDown, Inside(box, {129, 32, 16, 23}), 100, 1000, 100);
  Place(AboutButton, idAboutButton, {384, 240, 105, 25}, "About...");
  Place(OKButton, idOKButton, {384, 8, 105, 25}, "OK", kDefault, IDOK);
  Place(CancelButton, idCancelButton, {384, 40, 105, 25}, "Cancel", kCancel, IDCANCEL);
  Place(SaveButton, idSaveButton, {384, 80, 105, 25}, "Save parameters");
  Place(ResetButton, idResetButton, {384, 112, 105, 25}, "Reset to saved");
  Place(ResetDefaultButton, idResetDefaultButton, {384, 144, 105, 25}, "Reset to default");
  Associate(DistanceUpDown, DistanceEdit);
  Associate(BounceUpDown, BounceEdit);
  Associate(InitialSizeUpDown, InitialSizeEdit);
  SetTabOrder({&EffectsComboBox, &ParamtersGroupBox, &DistanceEdit, &DistanceUpDown, &BounceEdit, &BounceUpDown,
               &InitialSizeEdit, &InitialSizeUpDown, &OKButton, &CancelButton, &SaveButton, &ResetButton,
               &ResetDefaultButton, &AboutButton});
  ActiveControl = &ParamtersGroupBox;

  EffectsComboBox.OnChange = [this] { EffectsComboBoxChange(); };
  SaveButton.OnClick = [this] { SaveButtonClick(); };
  ResetButton.OnClick = [this] { ResetButtonClick(); };
  ResetDefaultButton.OnClick = [this] { ResetDefaultButtonClick(); };
  DistanceEdit.OnChange = [this] { DistanceEditChange(); };
  BounceEdit.OnChange = [this] { BounceEditChange(); };
  DistanceEdit.OnKeyUp = [this] { DistanceEditKeyUp(); };
  BounceEdit.OnKeyUp = [this] { BounceEditKeyUp(); };
  AboutButton.OnClick = [this] { AboutButtonClick(); };
  InitialSizeEdit.OnChange = [this] { InitialSizeEditChange(); };
  InitialSizeEdit.OnKeyUp = [this] { InitialSizeEditKeyUp(); };
}

void TAnimParamsForm::FormCreate() {
  SetIconTitleFont(Font);
  // Items go in by id starting at 1, so combo index i stands for effect i + 1. SetEffectId and
  // EffectsComboBoxChange both rely on this.
  for (EffectId id = 1; id <= kEffectCount; ++id) EffectsComboBox.AddItem(EffectCaptions[id]);
}

void TAnimParamsForm::SetEffectId(EffectId id) {
  FEffect = id;
  // An id outside the catalogue clears the selection, but it is still kept and its parameters are
  // loaded.
  EffectsComboBox.SetItemIndex(IsEffectId(id) ? id - 1 : -1);
  LoadParams(FEffect, FParams);
  UpdateControls();
  // UpdateValues must follow LoadParams so that the up-downs show the loaded record.
  UpdateValues();
}

void TAnimParamsForm::GetEffectAndParams(EffectId& id, TAnimParams& params) const {
  id = FEffect;
  params = FParams;
}

void TAnimParamsForm::UpdateControls() {
  const char* distance = nullptr;
  const char* bounce = nullptr;
  const char* initialSize = nullptr;
  bool noParams = false;
  if (In(FEffect, 1, 4)) {
    distance = "The distance from where the shape will start coming in. A distance of 100 means edge of slide.";
    bounce = "The amount of bounce before the shape reaches the set position. A bounce of 100 means edge of slide.";
  } else if (In(FEffect, 5, 8)) {
    distance = "The distance to where the shape will end. A distance of 100 means edge of slide.";
    bounce =
        "The amount of bounce after which the shape flips its direction. A bounce of 100 means edge of slide.";
  } else if (In(FEffect, 9, 12)) {
    distance = "The distance from where the shape will start. A distance of 100 means edge of slide.";
  } else if (In(FEffect, 13, 16) || In(FEffect, 35, 42)) {
    distance = "The distance between the current position and the end. A distance of 100 means edge of slide.";
  } else if (In(FEffect, 17, 18)) {
    noParams = true;
  } else if (In(FEffect, 19, 34) || In(FEffect, 43, 50)) {
    initialSize = "The fully stretched size of the shape. InitialSize of 400 means 4 times (400%).";
  } else if (In(FEffect, 51, 54)) {
    initialSize = "The fully expanded size of the shape. InitialSize of 400 means 4 times (400%).";
  } else {
    return;  // 55-58 and numbers outside the catalogue leave the controls as they are
  }
  if (distance) DistanceDescLabel.SetText(distance);
  // Every Show call runs even when its text is null, which hides the groups the effect does not
  // use.
  ShowDistance(distance != nullptr);
  if (bounce) BounceDescLabel.SetText(bounce);
  ShowBounce(bounce != nullptr);
  if (initialSize) InitialSizeDescLabel.SetText(initialSize);
  ShowInitialSize(initialSize != nullptr);
  NoParamsLabel.SetVisible(noParams);
}

namespace {

void ShowAll(bool visible, std::initializer_list<TControl*> controls) {
  for (TControl* control : controls) control->SetVisible(visible);
}

}  // namespace

// Each group in the order caption, description, edit, up-down.
void TAnimParamsForm::ShowDistance(bool visible) {
  ShowAll(visible, {&DistanceLabel, &DistanceDescLabel, &DistanceEdit, &DistanceUpDown});
}

void TAnimParamsForm::ShowBounce(bool visible) {
  ShowAll(visible, {&BounceLabel, &BounceDescLabel, &BounceEdit, &BounceUpDown});
}

void TAnimParamsForm::ShowInitialSize(bool visible) {
  ShowAll(visible, {&InitialSizeLabel, &InitialSizeDescLabel, &InitialSizeEdit, &InitialSizeUpDown});
}

namespace {

// The field times 100 in extended precision, halves to the even neighbour.
// A stored value beyond the up-down's range shows at its nearest end, and the
// field then holds what is shown.
void ShowValue(TUpDown& upDown, float& field) {
  // Field 0.125 scales to 12.5 and rounds to 12. A Distance of 1.5 scales to 150, is clamped to
  // 100, and the field becomes 1.0.
  const long double scaled = std::nearbyint(static_cast<long double>(field) * 100.0L);
  const long double shown = std::clamp<long double>(scaled, upDown.Min(), upDown.Max());
  // The field is rewritten only when clamping changed it, so an in-range 0.123 shows as 12 but
  // keeps 0.123.
  if (shown != scaled) field = static_cast<int>(shown) / 100.0f;
  upDown.SetPosition(static_cast<int>(shown));
}

}  // namespace

void TAnimParamsForm::UpdateValues() {
  // Effects 17, 18, 55 to 58 and ids outside the catalogue change no value.
  if (In(FEffect, 1, 8)) {
    ShowValue(DistanceUpDown, FParams.Distance);
    ShowValue(BounceUpDown, FParams.Bounce);
  } else if (In(FEffect, 9, 16) || In(FEffect, 35, 42)) {
    ShowValue(DistanceUpDown, FParams.Distance);
  } else if (In(FEffect, 19, 34) || In(FEffect, 43, 54)) {
    ShowValue(InitialSizeUpDown, FParams.InitialSize);
  }
}

// The record is reused: fields the new effect does not load keep their values.
void TAnimParamsForm::EffectsComboBoxChange() {
  // UpdateControls reads only FEffect, so running it before LoadParams shows the same controls
  // that SetEffectId's order would.
  FEffect = EffectsComboBox.ItemIndex() + 1;
  UpdateControls();
  LoadParams(FEffect, FParams);
  UpdateValues();
}

void TAnimParamsForm::SaveButtonClick() { SaveParams(FEffect, FParams); }

void TAnimParamsForm::ResetButtonClick() {
  // Reloads the stored values, which discards unsaved edits.
  LoadParams(FEffect, FParams);
  UpdateValues();
}

void TAnimParamsForm::ResetDefaultButtonClick() {
  SetDefaultParams(FEffect, FParams);
  UpdateValues();
}

void TAnimParamsForm::AboutButtonClick() { ShowAboutBox(Handle()); }

// The fields always come from the up-downs, never from the edits' texts.
void TAnimParamsForm::DistanceEditChange() { FParams.Distance = DistanceUpDown.Position() / 100.0f; }
// Dividing by 100.0f undoes the times-100 scaling, so position 35 gives 0.35.
void TAnimParamsForm::BounceEditChange() { FParams.Bounce = BounceUpDown.Position() / 100.0f; }
void TAnimParamsForm::InitialSizeEditChange() { FParams.InitialSize = InitialSizeUpDown.Position() / 100.0f; }

void TAnimParamsForm::DistanceEditKeyUp() { JudgeInput(DistanceEdit, DistanceUpDown); }
void TAnimParamsForm::BounceEditKeyUp() { JudgeInput(BounceEdit, BounceUpDown); }
void TAnimParamsForm::InitialSizeEditKeyUp() { JudgeInput(InitialSizeEdit, InitialSizeUpDown); }

// Judges only the edit a key was released in; an empty edit is valid.
void TAnimParamsForm::JudgeInput(const TEdit& edit, const TUpDown& upDown) {
  bool valid = false;
  const std::string text = edit.Text();
  int32_t value;
  if (text.empty())
    valid = true;
  else if (TextToInteger(text, value))
    valid = upDown.Min() <= value && value <= upDown.Max();
  SetInputValid(valid);
}

void TAnimParamsForm::SetInputValid(bool valid) {
  OKButton.SetEnabled(valid);
  SaveButton.SetEnabled(valid);
}

bool EditEffectParams(EffectId& id, TAnimParams& params) {
  TAnimParamsForm form;
  const EffectId requested = id;
  // SetEffectId runs through the callback given to ShowModal, so seeding happens inside the modal
  // call. Any result other than IDOK leaves id and params untouched.
  if (form.ShowModal(GetActiveWindow(), [&] { form.SetEffectId(requested); }) != IDOK) return false;
  form.GetEffectAndParams(id, params);
  return true;
}
