// The effect parameters dialog through ApplyEffect on the simulated host: what
// it shows for each effect, how it judges and keeps typed values, its buttons,
// and what the request does with its answer.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

#include "AnimProperties.h"
#include "ChildProcess.h"
#include "DialogDriver.h"
#include "HostTest.h"
#include "VBARegistry.h"

using namespace movastest;

namespace {

using Lines = std::vector<std::string>;
using F = TAnimParamsForm;  // for the control identifiers

// The dialog is found by this window caption, both by DialogDriver::WaitFor and by the
// ModalWatcher count of windows that carry it.
constexpr const char* kCaption = "Animation Parameters";

// Expected description texts, compared whole and exactly with the labels; the cases table pairs
// each with the effect numbers that show it, such as effects 1 to 4 for this one and its bounce
// partner.
const std::string kDistance1to4 =
    "The distance from where the shape will start coming in. A distance of 100 means edge of slide.";
const std::string kBounce1to4 =
    "The amount of bounce before the shape reaches the set position. A bounce of 100 means edge of slide.";
const std::string kDistance5to8 = "The distance to where the shape will end. A distance of 100 means edge of slide.";
const std::string kBounce5to8 =
    "The amount of bounce after which the shape flips its direction. A bounce of 100 means edge of slide.";
const std::string kDistance9to12 =
    "The distance from where the shape will start. A distance of 100 means edge of slide.";
const std::string kDistanceToEnd =
    "The distance between the current position and the end. A distance of 100 means edge of slide.";
// The size texts differ only in "stretched" and "expanded": effects 19 to 50 show the first, and
// 51 to 54 the second.
const std::string kStretched = "The fully stretched size of the shape. InitialSize of 400 means 4 times (400%).";
const std::string kExpanded = "The fully expanded size of the shape. InitialSize of 400 means 4 times (400%).";

// Set in the process that a test starts to run its own case again.
constexpr const char* kChildDpi = "MOVAS_CHILD_DPI";

// A DWORD value of the current user's hive, set for the owner's lifetime and
// then put back as it was, or removed when there was none.
class RegistryDword {
 public:
  // If the key can neither be opened nor created, the failure is recorded and key_ stays null, so
  // the destructor restores nothing and closes nothing.
  RegistryDword(HKEY root, const char* path, const char* name, DWORD value) : name_(name) {
    if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr)) {
      ADD_FAILURE() << "cannot open " << path;
      key_ = nullptr;
      return;
    }
    // The first query passes no buffer and only learns whether the value exists, its type and its
    // size; the second reads the bytes. The second resize trims old_ to the size that call
    // reports.
    DWORD size = 0;
    had_ = RegQueryValueExA(key_, name, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS;
    if (had_) {
      old_.resize(size);
      RegQueryValueExA(key_, name, nullptr, &type_, old_.data(), &size);
      old_.resize(size);
    }
    // Written as a four-byte REG_DWORD. A failed write is only an expectation failure, so the
    // object still restores the old value when it goes away.
    EXPECT_EQ(RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value), 0);
  }
  // Puts back the saved bytes under their original type, or deletes the value when none existed
  // before. Either way the key closes last.
  ~RegistryDword() {
    if (!key_) return;
    if (had_)
      RegSetValueExA(key_, name_.c_str(), 0, type_, old_.data(), static_cast<DWORD>(old_.size()));
    else
      RegDeleteValueA(key_, name_.c_str());
    RegCloseKey(key_);
  }
  // Not copyable: two owners would both restore and close the same key.
  RegistryDword(const RegistryDword&) = delete;
  RegistryDword& operator=(const RegistryDword&) = delete;

 private:
  // Owned key handle; null when the constructor could not open it.
  HKEY key_ = nullptr;
  std::string name_;
  // Whether the value existed before; this chooses between restoring and deleting it.
  bool had_ = false;
  DWORD type_ = REG_NONE;
  std::vector<BYTE> old_;
};

// The dialog as the user sees it.
struct View {
  // Every accessor looks its control up again by identifier, so a View is only a wrapped handle
  // and is cheap to pass by value.
  HWND dialog;

  HWND operator[](int id) const { return GetDlgItem(dialog, id); }
  std::string Text(int id) const { return WindowText((*this)[id]); }
  // Tests the control's own WS_VISIBLE bit, so a hidden group is seen as hidden while the dialog
  // itself is showing.
  bool Shown(int id) const { return GetWindowLongA((*this)[id], GWL_STYLE) & WS_VISIBLE; }
  // CB_GETCURSEL answers -1 when nothing is selected; otherwise it is the zero-based index, so
  // effect n sits at n - 1.
  int Selected() const { return static_cast<int>(Send((*this)[F::idEffectsComboBox], CB_GETCURSEL)); }
  void Type(int edit, const std::string& text) const { movastest::Type((*this)[edit], text); }
  // The whole text at once, as a paste puts it.
  void Paste(int edit, const std::string& text) const {
    // WM_SETTEXT changes the text without any keystroke, and the one release of 'V' then has the
    // dialog judge the finished text. Unlike Type, no partial text on the way reaches the up-down.
    Send((*this)[edit], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ReleaseKey((*this)[edit], 'V');
  }
  void Click(int button) const { movastest::Click((*this)[button]); }
  // A click on the upper or lower arrow of an up-down; both halves are queued
  // at once, so that no auto-repeat comes between them.
  void ClickArrow(int upDown, bool up) const {
    // Clicks halfway across, and a quarter or three quarters down the client area. For a height of
    // 23 that is y 5 for the upper arrow and y 17 for the lower one.
    RECT area;
    GetClientRect((*this)[upDown], &area);
    const LPARAM at = MAKELPARAM(area.right / 2, up ? area.bottom / 4 : area.bottom * 3 / 4);
    // Posted rather than sent, so both messages are in the queue before the up-down's thread
    // handles either of them.
    PostMessageA((*this)[upDown], WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA((*this)[upDown], WM_LBUTTONUP, 0, at);
  }
  // The list is zero-based and effect numbers start at 1.
  void Pick(EffectId id) const { movastest::Pick((*this)[F::idEffectsComboBox], id - 1); }

  // "on" when OK and "Save parameters" are enabled, "off" when both are not.
  std::string Input() const {
    // "mixed" marks the two buttons disagreeing, which no test accepts.
    const bool ok = IsWindowEnabled((*this)[IDOK]);
    const bool save = IsWindowEnabled((*this)[F::idSaveButton]);
    return ok && save ? "on" : !ok && !save ? "off" : "mixed";
  }

  // The groups that show, each with all four of its controls ("?" when only some
  // show), and "no-params" for the middle text.
  std::string Groups() const {
    // Each row lists a group's label, description, edit and up-down, the four controls counted
    // below.
    const struct {
      const char* name;
      int ids[4];
    } groups[] = {
        {"distance", {F::idDistanceLabel, F::idDistanceDescLabel, F::idDistanceEdit, F::idDistanceUpDown}},
        {"bounce", {F::idBounceLabel, F::idBounceDescLabel, F::idBounceEdit, F::idBounceUpDown}},
        {"size", {F::idInitialSizeLabel, F::idInitialSizeDescLabel, F::idInitialSizeEdit, F::idInitialSizeUpDown}},
    };
    std::string shown;
    for (const auto& group : groups) {
      int count = 0;
      // A group with one to three of its controls showing is written with "?". For example,
      // distance fully shown and bounce not at all gives "distance", and the size group with only
      // its edit would add "size?".
      for (int id : group.ids) count += Shown(id);
      if (count) shown += std::string(shown.empty() ? "" : " ") + group.name + (count == 4 ? "" : "?");
    }
    // Always last, after any groups, so that effects 17 and 18 give exactly "no-params".
    if (Shown(F::idNoParamsLabel)) shown += std::string(shown.empty() ? "" : " ") + "no-params";
    return shown;
  }
};

using Play = std::function<void(DialogDriver&, const View&)>;

// HostTest supplies host, dll and the boxes member that Apply fills. Every test here goes through
// ApplyEffect and the dialog it opens.
class ParamsDialog : public HostTest {
 protected:
  // Shared by the screen-resolution test and the 144 dots-per-inch child run, so one table checks
  // both.
  void CheckLayout();

  // ApplyEffect with the dialog played by `play` once it shows.
  int32_t Apply(EffectId id, const simhost::Variant& shapes, Play play) {
    // The host's outside reference count before the request. It is compared once the driver has
    // gone, so every reference the request and the dialog took must be back by then.
    const long long before = host.ExternalRefs();
    int32_t result;
    {
      // The play runs while ApplyEffect holds the dialog open. It gets a View only when a window
      // with the caption turns up; otherwise it records a failure.
      DialogDriver driver([&](DialogDriver& d) {
        const HWND dialog = d.WaitFor(kCaption);
        if (!dialog) {
          ADD_FAILURE() << "no dialog for " << id;
          return;
        }
        play(d, View{dialog});
      });
      // The tests expect -1 when the effect went out and 0 when the dialog was cancelled or an
      // error box ended the request.
      result = dll.ApplyEffect(id, host.Timeline().get(), shapes.get());
      // Finish comes before Boxes is read, so the list holds every message box seen during the
      // request.
      driver.Finish();
      boxes = driver.Boxes();
      EXPECT_EQ(driver.TimedOut(), 0) << "the dialog stayed open";
    }
    // Checked after the inner block, so the driver has already finished and been destroyed.
    EXPECT_EQ(host.ExternalRefs(), before) << host.LeakReport();
    return result;
  }

  // Looks at the dialog and cancels it: nothing may be applied.
  void Look(EffectId id, const Play& look) {
    // One shape is offered and the dialog always ends with Cancel after the look, so a result of 0
    // and no effects are required each time.
    EXPECT_EQ(Apply(id, host.ShapeArray(1),
                    [&](DialogDriver& d, const View& v) {
                      look(d, v);
                      v.Click(IDCANCEL);
                    }),
              0);
    EXPECT_EQ(host.EffectCount(), 0u);
  }

  // One line per effect, shape then trigger, for example "var&:obj:Shape1 1".
  Lines Shapes() const {
    Lines lines;
    for (const auto& effect : host.Effects()) lines.push_back(Brief(effect.shape) + " " + Brief(effect.trigger));
    return lines;
  }

  // The formula of the first point of each property behaviour of effect `index`.
  Lines Formulas(size_t index = 0) const {
    // Gives an empty list when there is no effect at `index`, so a missing effect fails the
    // comparison instead of indexing past the end. Behaviours without points are skipped.
    Lines lines;
    const auto effects = host.Effects();
    if (index >= effects.size()) return lines;
    for (const auto& behaviour : effects[index].behaviours)
      if (!behaviour.points.empty()) lines.push_back(Brief(behaviour.points[0].value));
    return lines;
  }

  // NAN when the value is missing or is not eight bytes long. NAN equals nothing, so such a value
  // fails every EXPECT_EQ against it.
  static double Stored(const char* name) {
    const auto bytes = StoredBytes(name);
    double value = NAN;
    if (bytes && bytes->size() == sizeof value) std::memcpy(&value, bytes->data(), sizeof value);
    return value;
  }
};

// The dialog on effect 0, which leaves every parameter control as designed,
// at the resolution of the screen: places, texts, list, up-downs, focus, tab
// order and font.
void ParamsDialog::CheckLayout() {
  // Effect 0 lies outside the catalogue, so the dialog keeps every control as designed and no
  // group is hidden.
  Look(0, [&](DialogDriver& d, const View& v) {
    RECT client;
    GetClientRect(v.dialog, &client);
    // Scaled turns design pixels into pixels at the current resolution; the child run asserts that
    // 96 becomes 144 there, a factor of 1.5.
    EXPECT_EQ(client.right, Scaled(497));
    EXPECT_EQ(client.bottom, Scaled(274));
    RECT frame;
    GetWindowRect(v.dialog, &frame);
    // The tolerance of 1 covers halving odd sizes when the frame is centred on the screen.
    EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    // A fixed dialog: no minimize or maximize box and no sizing frame.
    EXPECT_FALSE(GetWindowLongA(v.dialog, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));

    // Places within the dialog; those in the group box are offset by its own.
    const struct {
      int id;
      const char* text;
      // A width of 0 skips both size checks, since such labels take their size from their text and
      // only their place is fixed.
      int left, top, width, height;  // width 0: sized to its text
    } controls[] = {
        {F::idLabel1, "Animation effect:", 8, 12, 0, 0},
        {F::idParamtersGroupBox, "Parameters", 8, 40, 369, 225},
        {F::idNoParamsLabel, "No parameters for this effect.", 8 + 2, 40 + 17, 365, 206},
        {F::idDistanceLabel, "Distance:", 8 + 16, 40 + 36, 0, 0},
        {F::idBounceLabel, "Bounce:", 8 + 16, 40 + 132, 0, 0},
        {F::idInitialSizeLabel, "Initial Size:                            %", 8 + 16, 40 + 36, 0, 0},
        {F::idDistanceDescLabel, "", 8 + 16, 40 + 56, 321, 49},
        {F::idBounceDescLabel, "a", 8 + 16, 40 + 152, 337, 57},
        {F::idInitialSizeDescLabel, "", 8 + 16, 40 + 56, 337, 65},
        {F::idDistanceEdit, "0", 8 + 72, 40 + 32, 57, 23},
        {F::idDistanceUpDown, "", 8 + 129, 40 + 32, 16, 23},
        {F::idBounceUpDown, "", 8 + 129, 40 + 128, 16, 23},
        {F::idBounceEdit, "0", 8 + 72, 40 + 128, 57, 23},
        {F::idInitialSizeEdit, "100", 8 + 72, 40 + 32, 57, 23},
        {F::idInitialSizeUpDown, "", 8 + 129, 40 + 32, 16, 23},
        {F::idAboutButton, "About...", 384, 240, 105, 25},
        {IDOK, "OK", 384, 8, 105, 25},
        {IDCANCEL, "Cancel", 384, 40, 105, 25},
        {F::idSaveButton, "Save parameters", 384, 80, 105, 25},
        {F::idResetButton, "Reset to saved", 384, 112, 105, 25},
        {F::idResetDefaultButton, "Reset to default", 384, 144, 105, 25},
    };
    // A failed ASSERT here returns from this lambda only; Look still clicks Cancel afterwards, so
    // the dialog closes.
    for (const auto& c : controls) {
      ASSERT_TRUE(v[c.id]) << c.text;
      EXPECT_EQ(v.Text(c.id), c.text) << c.id;
      const RECT r = PlaceOf(v[c.id]);
      EXPECT_EQ(r.left, Scaled(c.left)) << c.text;
      EXPECT_EQ(r.top, Scaled(c.top)) << c.text;
      if (c.width) {
        EXPECT_EQ(r.right - r.left, Scaled(c.width)) << c.text;
        EXPECT_EQ(r.bottom - r.top, Scaled(c.height)) << c.text;
      }
    }
    // All three groups at once, because effect 0 hides nothing.
    EXPECT_EQ(v.Groups(), "distance bounce size");

    // The list: the 58 captions in effect order, pick only, nothing selected.
    const HWND list = v[F::idEffectsComboBox];
    EXPECT_EQ(PlaceOf(list).left, Scaled(112));
    EXPECT_EQ(PlaceOf(list).right - PlaceOf(list).left, Scaled(265));
    // The low two style bits hold the combo box type: 1 simple, 2 drop-down, 3 drop-down list, so
    // the mask must equal CBS_DROPDOWNLIST exactly.
    EXPECT_EQ(GetWindowLongA(list, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
    ASSERT_EQ(Send(list, CB_GETCOUNT), 58);
    // Each caption comes from the library's own GetEffectCaption, so the list is checked against
    // the catalogue rather than a copy of it.
    for (int n = 1; n <= 58; ++n) {
      char expected[64], item[64] = "";
      dll.GetEffectCaption(n, expected);
      Send(list, CB_GETLBTEXT, n - 1, reinterpret_cast<LPARAM>(item));
      EXPECT_STREQ(item, expected) << n;
    }
    EXPECT_EQ(v.Selected(), -1);

    // Each up-down with its edit, its range, no thousands separators.
    const struct {
      int upDown, edit, min, max;
    } upDowns[] = {{F::idDistanceUpDown, F::idDistanceEdit, 0, 100},
                   {F::idBounceUpDown, F::idBounceEdit, 0, 100},
                   {F::idInitialSizeUpDown, F::idInitialSizeEdit, 100, 1000}};
    for (const auto& u : upDowns) {
      EXPECT_EQ(reinterpret_cast<HWND>(Send(v[u.upDown], UDM_GETBUDDY)), v[u.edit]);
      // Preset to -1, so that a range message that writes nothing shows up as a mismatch.
      int min = -1, max = -1;
      Send(v[u.upDown], UDM_GETRANGE32, reinterpret_cast<WPARAM>(&min), reinterpret_cast<LPARAM>(&max));
      EXPECT_EQ(min, u.min);
      EXPECT_EQ(max, u.max);
      const LONG style = GetWindowLongA(v[u.upDown], GWL_STYLE);
      // UDS_NOTHOUSANDS is why a stored 10.0 shows as "1000" rather than "1,000", which the judge
      // would refuse.
      for (LONG flag : {UDS_SETBUDDYINT, UDS_ARROWKEYS, UDS_ALIGNRIGHT, UDS_NOTHOUSANDS}) EXPECT_TRUE(style & flag) << flag;
      // Without UDS_WRAP the arrows stop at the ends; the arrow-key test counts on 100 staying
      // 100.
      EXPECT_FALSE(style & UDS_WRAP);
    }

    // The group box has the focus, OK is the default button, and Tab goes
    // through the table's order.
    EXPECT_EQ(d.Focus(), v[F::idParamtersGroupBox]);
    // DM_GETDEFID puts DC_HASDEFID in the high word, so only the low word is the identifier.
    EXPECT_EQ(LOWORD(Send(v.dialog, DM_GETDEFID)), IDOK);
    // The list ends with the distance edit again, so the step from the combo box back to the first
    // stop is checked too.
    const int order[] = {F::idDistanceEdit, F::idBounceEdit,        F::idInitialSizeEdit,   IDOK,
                         IDCANCEL,          F::idSaveButton,        F::idResetButton,       F::idResetDefaultButton,
                         F::idAboutButton,  F::idEffectsComboBox,   F::idDistanceEdit};
    // Pressed, not asked of the dialog manager: here the initial-size edit
    // lies above the distance edit, yet comes after it.
    for (int id : order) {
      // Sync waits until the dialog thread has handled the Tab before the focus is read.
      PressKey(d.Focus(), VK_TAB);
      EXPECT_TRUE(d.Sync());
      EXPECT_EQ(GetDlgCtrlID(d.Focus()), id);
    }

    // Every control in the system's icon-title font.
    LOGFONTA iconTitle;
    // The reference font; each control must match its face and height.
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof iconTitle, &iconTitle, 0));
    for (const auto& c : controls) {
      // Description labels with empty text are still checked because their widths are not 16; only
      // the up-downs match both conditions.
      if (!*c.text && c.width == 16) continue;  // the up-downs write no text
      EXPECT_STREQ(FontOf(v[c.id]).lfFaceName, iconTitle.lfFaceName) << c.text;
      EXPECT_EQ(FontOf(v[c.id]).lfHeight, iconTitle.lfHeight) << c.text;
    }
    // The combo box is not in the table, so its face is checked separately, without its height.
    EXPECT_STREQ(FontOf(list).lfFaceName, iconTitle.lfFaceName);
  });
}

// Runs at whatever resolution the test process started with.
TEST_F(ParamsDialog, LayoutListAndTabOrderAsDesigned) { CheckLayout(); }

TEST_F(ParamsDialog, LayoutAt144DotsPerInch) {
  // In the child the registry value is already in place; if Scaled does not give 144 for 96, the
  // setting never reached the process and the layout check would prove nothing.
  if (IsChild(kChildDpi)) {
    ASSERT_EQ(Scaled(96), 144) << "the prefix's resolution did not reach this process";
    CheckLayout();
    return;
  }
  // A process reads the resolution when it starts: the check runs in one of
  // its own, with the prefix at 144 dots per inch until it has ended.
  const RegistryDword logPixels(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", 144);
  ExpectPassesInAChild("ParamsDialog.LayoutAt144DotsPerInch", kChildDpi);
}

// Each case opens the dialog on `id` and cancels it, so only the opening state is checked.
TEST_F(ParamsDialog, OpensOnTheEffectWithItsGroupsTextsAndDefaults) {
  const struct {
    EffectId id;
    std::string groups, distanceDesc, bounceDesc, sizeDesc;
    std::string distance, bounce, size;  // the edits' texts
  } cases[] = {
      {1, "distance bounce", kDistance1to4, kBounce1to4, "", "100", "3", "100"},
      {4, "distance bounce", kDistance1to4, kBounce1to4, "", "100", "3", "100"},
      {5, "distance bounce", kDistance5to8, kBounce5to8, "", "100", "2", "100"},
      {8, "distance bounce", kDistance5to8, kBounce5to8, "", "100", "2", "100"},
      {9, "distance", kDistance9to12, "a", "", "10", "0", "100"},
      {12, "distance", kDistance9to12, "a", "", "10", "0", "100"},
      {13, "distance", kDistanceToEnd, "a", "", "10", "0", "100"},
      {16, "distance", kDistanceToEnd, "a", "", "10", "0", "100"},
      {35, "distance", kDistanceToEnd, "a", "", "20", "0", "100"},
      {42, "distance", kDistanceToEnd, "a", "", "20", "0", "100"},
      {19, "size", "", "a", kStretched, "0", "0", "400"},
      {34, "size", "", "a", kStretched, "0", "0", "400"},
      {43, "size", "", "a", kStretched, "0", "0", "400"},
      {50, "size", "", "a", kStretched, "0", "0", "400"},
      {51, "size", "", "a", kExpanded, "0", "0", "400"},
      {54, "size", "", "a", kExpanded, "0", "0", "400"},
      // Outside the catalogue: no entry, nothing loaded, the controls as designed.
      {0, "distance bounce size", "", "a", "", "0", "0", "100"},
      {-1, "distance bounce size", "", "a", "", "0", "0", "100"},
      {59, "distance bounce size", "", "a", "", "0", "0", "100"},
  };
  // Entries 1 to 58 are selected at n - 1 and other numbers select nothing; every case opens with
  // OK and Save enabled.
  for (const auto& c : cases) {
    Look(c.id, [&](DialogDriver& d, const View& v) {
      EXPECT_EQ(v.Selected(), c.id >= 1 && c.id <= 58 ? c.id - 1 : -1) << c.id;
      EXPECT_EQ(v.Groups(), c.groups) << c.id;
      EXPECT_EQ(v.Text(F::idDistanceDescLabel), c.distanceDesc) << c.id;
      EXPECT_EQ(v.Text(F::idBounceDescLabel), c.bounceDesc) << c.id;
      EXPECT_EQ(v.Text(F::idInitialSizeDescLabel), c.sizeDesc) << c.id;
      EXPECT_EQ(v.Text(F::idDistanceEdit), c.distance) << c.id;
      EXPECT_EQ(v.Text(F::idBounceEdit), c.bounce) << c.id;
      EXPECT_EQ(v.Text(F::idInitialSizeEdit), c.size) << c.id;
      EXPECT_EQ(v.Input(), "on") << c.id;
    });
  }
  // Opening and cancelling writes nothing, so not even the settings key is made.
  EXPECT_FALSE(SettingsKeyExists());
}

// The edit shows the stored real times 100, rounded with halves to even: 0.125 gives 12.5 and then
// 12, while 0.375 gives 37.5 and then 38. Out of range the nearest end is used: 2.0 gives 200 and
// then 100, and 0.5 for a size gives 50 and then 100, the lower end of 100 to 1000.
TEST_F(ParamsDialog, StoredValuesShowTimesAHundredHalvesToEvenAndOutOfRangeAtTheNearestEnd) {
  const struct {
    const char* name;
    EffectId id;
    double stored;
    int edit;
    const char* shown;
    float field;  // what the dialog then holds, seen through "Save parameters"
  } cases[] = {
      {"FadeInSwipeLeftDistance", 1, 0.125, F::idDistanceEdit, "12", 0.12f},
      {"FadeInSwipeLeftDistance", 1, 0.375, F::idDistanceEdit, "38", 0.38f},
      // Held as a 32-bit real slightly above 0.305.
      {"FadeInSwipeLeftDistance", 1, 0.305, F::idDistanceEdit, "31", 0.31f},
      {"FadeOutSwipeDownBounce", 8, 0.5, F::idBounceEdit, "50", 0.5f},
      {"GlideOutUpDistance", 41, 0.07, F::idDistanceEdit, "7", 0.07f},
      // The top of the range, without a thousands separator.
      {"PullInLeftInitialSize", 19, 10.0, F::idInitialSizeEdit, "1000", 10.0f},
      {"Explode", 52, 2.5, F::idInitialSizeEdit, "250", 2.5f},
      // Beyond the range, also beyond 16 bits: the nearest end, and the field with it.
      {"FadeInSwipeLeftDistance", 1, 2.0, F::idDistanceEdit, "100", 1.0f},
      {"FadeInArriveLeftDistance", 9, 400.0, F::idDistanceEdit, "100", 1.0f},
      {"FadeInSwipeLeftBounce", 1, -0.5, F::idBounceEdit, "0", 0.0f},
      {"PullInLeftInitialSize", 19, 0.5, F::idInitialSizeEdit, "100", 1.0f},
      {"Materialize", 53, 1e30, F::idInitialSizeEdit, "1000", 10.0f},
  };
  // Settings are cleared for each case, so only the value under test is stored when the dialog
  // opens.
  for (const auto& c : cases) {
    ClearSettings();
    StoreReal(c.name, c.stored);
    Look(c.id, [&](DialogDriver& d, const View& v) {
      EXPECT_EQ(v.Text(c.edit), c.shown) << c.name << " " << c.stored;
      v.Click(F::idSaveButton);
    });
    // Save writes the held 32-bit field widened to double, so the expectation widens the float the
    // same way; 12 becomes 0.12f, not 0.12.
    EXPECT_EQ(Stored(c.name), static_cast<double>(c.field)) << c.name << " " << c.stored;
  }
}

// Each text is typed into the distance edit and judged at the key release. Leading blanks are
// taken, trailing ones are not, and $, x, X, 0x and 0X give hexadecimal: $64 is 100 and inside the
// range, $65 is 101 and outside it.
TEST_F(ParamsDialog, AKeyReleaseJudgesTheWholeTextOfItsEdit) {
  Look(1, [](DialogDriver& d, const View& v) {
    const struct {
      const char* text;
      const char* input;
    } distance[] = {
        {"50", "on"},   {"0", "on"},    {"100", "on"},   {"", "on"},       {"150", "off"},        {"101", "off"},
        {"-1", "off"},  {"-0", "on"},   {"+50", "on"},   {"   50", "on"},  {"50 ", "off"},        {"5 0", "off"},
        {"abc", "off"}, {"1.5", "off"}, {"1,0", "off"},  {"5e1", "off"},   {"$32", "on"},         {"x32", "on"},
        {"X32", "on"},  {"0x32", "on"}, {"0X32", "on"},  {"$64", "on"},    {"$65", "off"},        {"$", "off"},
        {"0x", "off"},  {"-", "off"},   {"+", "off"},    {"$3G", "off"},   {"4294967296", "off"}, {"99999999999", "off"},
        {"00000000000000000050", "on"},
    };
    // The expectation after each text shows that the judgement rests on the edit's whole text, not
    // on the last key.
    for (const auto& c : distance) {
      v.Type(F::idDistanceEdit, c.text);
      EXPECT_EQ(v.Input(), c.input) << '"' << c.text << '"';
    }
    // Each edit is judged on its own text only.
    v.Type(F::idDistanceEdit, "150");
    // The bounce edit still holds valid text, so a release there enables input again although the
    // distance edit still says "150".
    ReleaseKey(v[F::idBounceEdit]);
    EXPECT_EQ(v.Input(), "on");
    v.Type(F::idBounceEdit, "101");
    EXPECT_EQ(v.Input(), "off");
    // A release in the distance edit judges "150" again, so the last judged edit sets the state.
    ReleaseKey(v[F::idDistanceEdit]);
    EXPECT_EQ(v.Input(), "off");
    v.Type(F::idBounceEdit, "100");
    EXPECT_EQ(v.Input(), "on");
  });
  StoreReal("PullInLeftInitialSize", 10.0);
  Look(19, [](DialogDriver& d, const View& v) {
    // A stored 10.0 shows as 1000, which a key release finds valid.
    EXPECT_EQ(v.Text(F::idInitialSizeEdit), "1000");
    // Without a key release the loaded "1000" is never judged; this one shows that the top of the
    // range counts as valid.
    ReleaseKey(v[F::idInitialSizeEdit]);
    EXPECT_EQ(v.Input(), "on");
    // The size range is 100 to 1000, so "99", "1001" and "0" fail and the separator form fails as
    // well.
    for (const auto& [text, input] : {std::pair{"99", "off"}, std::pair{"100", "on"}, std::pair{"1001", "off"},
                                      std::pair{"1000", "on"}, std::pair{"1,000", "off"}, std::pair{"0", "off"}}) {
      v.Type(F::idInitialSizeEdit, text);
      EXPECT_EQ(v.Input(), input) << text;
    }
  });
}

// Each step below changes the edit's text without judging it, so the "off" from "150" holds
// throughout.
TEST_F(ParamsDialog, InvalidInputHoldsUntilAKeyFindsValidTextAndOkCannotBeChosen) {
  EXPECT_EQ(Apply(1, host.ShapeArray(1),
                  [](DialogDriver& d, const View& v) {
                    v.Type(F::idDistanceEdit, "150");
                    EXPECT_EQ(v.Input(), "off");
                    v.Pick(9);
                    // Picking effect 9 loads its default 10, yet input stays off: loading is no
                    // key release.
                    EXPECT_EQ(v.Text(F::idDistanceEdit), "10");
                    EXPECT_EQ(v.Input(), "off");
                    v.Click(F::idResetButton);
                    EXPECT_EQ(v.Input(), "off");
                    v.Click(F::idResetDefaultButton);
                    EXPECT_EQ(v.Input(), "off");
                    // Neither its button nor Enter chooses a disabled OK, and a
                    // disabled "Save parameters" stores nothing.
                    v.Click(F::idSaveButton);
                    v.Click(IDOK);
                    PressKey(d.Focus(), VK_RETURN);
                    EXPECT_TRUE(d.Sync());
                    EXPECT_TRUE(IsWindowVisible(v.dialog));
                    // The bounce edit holds valid text, so releasing a key in it turns input back
                    // on.
                    ReleaseKey(v[F::idBounceEdit]);
                    EXPECT_EQ(v.Input(), "on");
                    v.Type(F::idBounceEdit, "abc");
                    // Cancel always closes.
                    PressKey(d.Focus(), VK_ESCAPE);
                    // The dialog closes even with invalid text in an edit; the request returns 0
                    // and leaves no box, effect or settings key.
                    EXPECT_TRUE(d.WaitGone(v.dialog));
                  }),
            0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(host.EffectCount(), 0u);
  EXPECT_FALSE(SettingsKeyExists());
}

// Whether the dialog's thread is in a menu loop, as a lone Alt puts it.
bool InMenuLoop(HWND dialog) {
  // GetGUIThreadInfo needs cbSize set. GUI_INMENUMODE is set while the dialog's thread is in a
  // menu loop.
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) && (info.flags & GUI_INMENUMODE);
}

TEST_F(ParamsDialog, TheReleaseOfAltInAnEditIsAKeyReleaseToo) {
  Look(1, [](DialogDriver& d, const View& v) {
    // Typed key by key, so the up-down took 15 before "150" was refused.
    v.Type(F::idDistanceEdit, "150");
    EXPECT_EQ(v.Input(), "off");
    // The arrow steps the up-down from 15, the last text it could take, and
    // writes a text that no key has judged.
    v.ClickArrow(F::idDistanceUpDown, false);
    EXPECT_TRUE(d.Sync());
    // The arrow writes "14", which is in range, but no key release has judged it, so input stays
    // off.
    EXPECT_EQ(v.Text(F::idDistanceEdit), "14");
    EXPECT_EQ(v.Input(), "off");
    // Alt pressed and released on its own: the release takes the dialog into
    // the menu loop, and the edit is judged as the key comes up, not only
    // once the user has left that loop.
    PostMessageA(v[F::idDistanceEdit], WM_SYSKEYDOWN, VK_MENU, 0x20000001);
    PostMessageA(v[F::idDistanceEdit], WM_SYSKEYUP, VK_MENU, 0xC0000001);
    EXPECT_TRUE(WaitUntil([&] { return InMenuLoop(v.dialog); })) << "Alt alone enters the menu loop";
    // Read while the menu loop is still running, so the judgement came with the release, not on
    // leaving the loop.
    EXPECT_EQ(v.Input(), "on");
    EndMenu();
    EXPECT_TRUE(WaitUntil([&] { return !InMenuLoop(v.dialog); }));
    EXPECT_EQ(v.Input(), "on");
    v.Type(F::idBounceEdit, "101");
    EXPECT_EQ(v.Input(), "off");
    // Sent, not posted, so no Sync is needed. Any system-key release is judged, here 'X' with bit
    // 29 set for Alt, and finds the new text "7" valid.
    Send(v[F::idBounceEdit], WM_SETTEXT, 0, reinterpret_cast<LPARAM>("7"));
    Send(v[F::idBounceEdit], WM_SYSKEYUP, 'X', 0xE0000001);
    EXPECT_EQ(v.Input(), "on");
  });
}

TEST_F(ParamsDialog, WhereTwoGroupsLieOnEachOtherTheEditShownIsTheOneClicked) {
  // Effect 0 shows the distance and the initial-size groups in one place; the
  // initial-size controls, made later, lie on top.
  Look(0, [](DialogDriver& d, const View& v) {
    // For each overlapping pair, the upper control's clip box must cover its whole client area and
    // the lower one's must be empty.
    for (const auto& [upper, lower] : {std::pair{F::idInitialSizeEdit, F::idDistanceEdit},
                                       std::pair{F::idInitialSizeUpDown, F::idDistanceUpDown}}) {
      RECT clip, client;
      const HDC upperDc = GetDC(v[upper]);
      EXPECT_EQ(GetClipBox(upperDc, &clip), SIMPLEREGION) << upper;
      GetClientRect(v[upper], &client);
      EXPECT_TRUE(EqualRect(&clip, &client)) << upper;
      ReleaseDC(v[upper], upperDc);
      // Nothing of the one beneath can paint over it.
      const HDC lowerDc = GetDC(v[lower]);
      EXPECT_EQ(GetClipBox(lowerDc, &clip), NULLREGION) << lower;
      ReleaseDC(v[lower], lowerDc);
    }
    // The user clicks into the "100" shown.
    RECT place;
    GetWindowRect(v[F::idInitialSizeEdit], &place);
    // A real click through SendInput at the centre of the size edit, so the system, not a message
    // to a chosen control, decides which control gets it.
    ASSERT_TRUE(SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2));
    INPUT click[2]{};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(2, click, sizeof(INPUT)), 2u);
    const HWND edits[] = {v[F::idInitialSizeEdit], v[F::idDistanceEdit]};
    // The wait accepts either edit, so a click that lands on the wrong one fails on the next line
    // rather than as a timeout.
    EXPECT_TRUE(WaitUntil([&] { return d.Focus() == edits[0] || d.Focus() == edits[1]; }, 20000));
    EXPECT_EQ(d.Focus(), v[F::idInitialSizeEdit]);
    EXPECT_EQ(v.Text(F::idInitialSizeEdit), "100");
  });
}

// The dialog reads the up-down positions, not the edit texts, when it builds its fields.
TEST_F(ParamsDialog, FieldsComeFromTheUpDownsNotFromTheTexts) {
  // Text that the up-down cannot take, or none, leaves its last position;
  // typed key by key, each text on the way counts.
  EXPECT_EQ(Apply(1, host.ShapeArray(1),
                  [](DialogDriver&, const View& v) {
                    // "50" typed key by key sets the position to 50.
                    v.Type(F::idDistanceEdit, "50");
                    // Each pasted text leaves 50 in place, even "$10" and "0x10", which the judge
                    // accepts but the up-down does not take.
                    for (const char* bad : {"abc", "1,0", "5.5", "50 ", "150", "-5", "$10", "0x10"})
                      v.Paste(F::idDistanceEdit, bad);
                    v.Type(F::idBounceEdit, "75");
                    // Typing nothing leaves the bounce position at 75, and the empty text still
                    // counts as valid input.
                    v.Type(F::idBounceEdit, "");
                    EXPECT_EQ(v.Input(), "on");
                    v.Click(IDOK);
                  }),
            -1);
  // Distance 0.5 and bounce 0.75 reach the formulas, as the positions held them.
  EXPECT_EQ(Formulas(), (Lines{"\"#ppt_y\"", "\"#ppt_x+0.5\"", "\"#ppt_x-0.75\""}));

  // "150" typed passes through 15, which the up-down takes.
  host.ClearModel();
  EXPECT_EQ(Apply(1, host.ShapeArray(1),
                  [](DialogDriver&, const View& v) {
                    // The text passes through 1, 15 and 150; the up-down takes 15 and refuses 150.
                    v.Type(F::idDistanceEdit, "150");
                    v.Type(F::idBounceEdit, "25");
                    v.Click(IDOK);
                  }),
            -1);
  // 15 / 100 as a 32-bit real prints as 0.150000005960464; 0.25 is exact.
  EXPECT_EQ(Formulas(), (Lines{"\"#ppt_y\"", "\"#ppt_x+0.150000005960464\"", "\"#ppt_x-0.25\""}));
}

TEST_F(ParamsDialog, ArrowKeysStepTheUpDownWithinItsRange) {
  Look(1, [](DialogDriver& d, const View& v) {
    // Distance starts at 100, the top of its range, and does not wrap, so up keeps 100 and down
    // gives 99. Bounce goes from 3 to 4 to 5.
    PressKey(v[F::idDistanceEdit], VK_UP);
    PressKey(v[F::idBounceEdit], VK_UP);
    PressKey(v[F::idBounceEdit], VK_UP);
    PressKey(v[F::idDistanceEdit], VK_DOWN);
    const auto settled = [&] { return v.Text(F::idDistanceEdit) == "99" && v.Text(F::idBounceEdit) == "5"; };
    // The key presses may not have been handled yet, so the texts are polled until they settle,
    // then checked.
    WaitUntil(settled);
    EXPECT_EQ(v.Text(F::idDistanceEdit), "99");
    EXPECT_EQ(v.Text(F::idBounceEdit), "5");
    v.Click(F::idSaveButton);
  });
  // Stored as the 32-bit quotient widened, so 0.99f and 0.05f, not 0.99 and 0.05.
  EXPECT_EQ(Stored("FadeInSwipeLeftDistance"), static_cast<double>(99 / 100.0f));
  EXPECT_EQ(Stored("FadeInSwipeLeftBounce"), static_cast<double>(5 / 100.0f));
}

TEST_F(ParamsDialog, SaveStoresAndStaysOpenResetsReloadOrDefault) {
  // Effect 1 opens on its defaults, distance 100 and bounce 3.
  Look(1, [&](DialogDriver& d, const View& v) {
    v.Type(F::idDistanceEdit, "50");
    v.Click(F::idSaveButton);
    EXPECT_TRUE(IsWindowVisible(v.dialog));
    // Save writes both values at once, so the untouched bounce is stored too, as the float 0.03.
    EXPECT_EQ(Stored("FadeInSwipeLeftDistance"), 0.5);
    EXPECT_EQ(Stored("FadeInSwipeLeftBounce"), static_cast<double>(0.03f));
    v.Type(F::idDistanceEdit, "80");
    // Reset reloads the stored 50 over the typed 80.
    v.Click(F::idResetButton);
    EXPECT_EQ(v.Text(F::idDistanceEdit), "50");
    v.Click(F::idResetDefaultButton);
    EXPECT_EQ(v.Text(F::idDistanceEdit), "100");
    EXPECT_EQ(v.Text(F::idBounceEdit), "3");
    // Reset to default changes only the controls; the stored 0.5 stays.
    EXPECT_EQ(Stored("FadeInSwipeLeftDistance"), 0.5);
  });
  // The later Cancel undid nothing.
  EXPECT_EQ(Stored("FadeInSwipeLeftDistance"), 0.5);

  // The defaults go out for this one request and stay unstored.
  EXPECT_EQ(Apply(1, host.ShapeArray(1),
                  [](DialogDriver&, const View& v) {
                    EXPECT_EQ(v.Text(F::idDistanceEdit), "50");
                    v.Click(F::idResetDefaultButton);
                    v.Click(IDOK);
                  }),
            -1);
  // Distance 1 and the float 0.03 reach the formulas, while storage still holds 0.5.
  EXPECT_EQ(Formulas(), (Lines{"\"#ppt_y\"", "\"#ppt_x+1\"", "\"#ppt_x-0.0299999993294477\""}));
  EXPECT_EQ(Stored("FadeInSwipeLeftDistance"), 0.5);
}

TEST_F(ParamsDialog, PickingAnEffectShowsItsGroupsAndLoadsItsValues) {
  Look(1, [](DialogDriver& d, const View& v) {
    // Effect 19 shows only the size group, loaded with its default 400.
    v.Pick(19);
    EXPECT_EQ(v.Groups(), "size");
    EXPECT_EQ(v.Text(F::idInitialSizeDescLabel), kStretched);
    EXPECT_EQ(v.Text(F::idInitialSizeEdit), "400");
    v.Pick(9);
    EXPECT_EQ(v.Groups(), "distance");
    EXPECT_EQ(v.Text(F::idDistanceDescLabel), kDistance9to12);
    EXPECT_EQ(v.Text(F::idDistanceEdit), "10");
    // A hidden group keeps its text.
    EXPECT_EQ(v.Text(F::idBounceDescLabel), kBounce1to4);
    // Neither effect has parameters, so only the middle text shows.
    for (EffectId none : {17, 18}) {
      v.Pick(none);
      EXPECT_EQ(v.Groups(), "no-params") << none;
      EXPECT_EQ(v.Text(F::idNoParamsLabel), "No parameters for this effect.");
    }
    v.Pick(51);
    EXPECT_EQ(v.Groups(), "size");
    EXPECT_EQ(v.Text(F::idInitialSizeDescLabel), kExpanded);
    // Back to a two-group effect, with the bounce default of 2 that effects 5 to 8 use.
    v.Pick(6);
    EXPECT_EQ(v.Groups(), "distance bounce");
    EXPECT_EQ(v.Text(F::idDistanceDescLabel), kDistance5to8);
    EXPECT_EQ(v.Text(F::idBounceDescLabel), kBounce5to8);
    EXPECT_EQ(v.Text(F::idBounceEdit), "2");
  });
}

TEST_F(ParamsDialog, PickingAMultiShapeEffectChangesNothingOnScreenAndStoresNothing) {
  // Each effect from 55 to 58 is picked over effect 1.
  for (EffectId multi : {55, 56, 57, 58}) {
    Look(1, [&](DialogDriver& d, const View& v) {
      // The entry is selected, but groups, texts and values stay those of effect 1.
      v.Pick(multi);
      EXPECT_EQ(v.Selected(), multi - 1);
      EXPECT_EQ(v.Groups(), "distance bounce");
      EXPECT_EQ(v.Text(F::idDistanceDescLabel), kDistance1to4);
      EXPECT_EQ(v.Text(F::idDistanceEdit), "100");
      v.Type(F::idDistanceEdit, "40");
      v.Click(F::idSaveButton);
      v.Click(F::idResetButton);
      v.Click(F::idResetDefaultButton);
      // Save, Reset and Reset to default did nothing here: the typed 40 remains, and no settings
      // key was made.
      EXPECT_EQ(v.Text(F::idDistanceEdit), "40");
      EXPECT_EQ(v.Text(F::idBounceEdit), "3");
    });
    EXPECT_FALSE(SettingsKeyExists()) << multi;
  }
}

TEST_F(ParamsDialog, CancelEscapeAndTheCloseBoxApplyAndStoreNothing) {
  const struct {
    const char* way;
    std::function<void(DialogDriver&, const View&)> close;
  } ways[] = {
      {"Cancel", [](DialogDriver&, const View& v) { v.Click(IDCANCEL); }},
      {"Escape", [](DialogDriver& d, const View&) { PressKey(d.Focus(), VK_ESCAPE); }},
      {"close box", [](DialogDriver&, const View& v) { Send(v.dialog, WM_SYSCOMMAND, SC_CLOSE); }},
  };
  // Each way of closing comes after typed text and with two shapes on offer, and must return 0
  // with no box, no effect and nothing stored.
  for (const auto& way : ways) {
    EXPECT_EQ(Apply(3, host.ShapeArray(2),
                    [&](DialogDriver& d, const View& v) {
                      v.Type(F::idDistanceEdit, "50");
                      way.close(d, v);
                      EXPECT_TRUE(d.WaitGone(v.dialog)) << way.way;
                    }),
              0)
        << way.way;
    EXPECT_TRUE(boxes.empty()) << way.way;
    EXPECT_EQ(host.EffectCount(), 0u) << way.way;
    EXPECT_FALSE(SettingsKeyExists()) << way.way;
  }
}

TEST_F(ParamsDialog, OkAndEnterApplyTheEffectWithTheDialogsValues) {
  // OK clicked and Enter pressed must give the same result on a fresh model.
  for (const bool enter : {false, true}) {
    host.ClearModel();
    EXPECT_EQ(Apply(3, host.ShapeArray(2),
                    [&](DialogDriver& d, const View& v) {
                      v.Type(F::idDistanceEdit, "50");
                      v.Type(F::idBounceEdit, "25");
                      if (enter)
                        PressKey(d.Focus(), VK_RETURN);
                      else
                        v.Click(IDOK);
                      EXPECT_TRUE(d.WaitGone(v.dialog));
                    }),
              -1)
        << enter;
    EXPECT_TRUE(boxes.empty());
    // One dispatch per shape: the second shape's trigger is 2 where the first's is 1.
    EXPECT_EQ(Shapes(), (Lines{"var&:obj:Shape1 1", "var&:obj:Shape2 2"})) << enter;
    for (size_t i = 0; i < 2; ++i)
      EXPECT_EQ(Formulas(i), (Lines{"\"#ppt_x\"", "\"#ppt_y+0.5\"", "\"#ppt_y-0.25\""})) << enter;
    EXPECT_FALSE(SettingsKeyExists());
  }
}

TEST_F(ParamsDialog, TheEffectPickedDecidesHowTheShapesGo) {
  // A multi-shape effect gets the whole array once; its routine walks it.
  EXPECT_EQ(Apply(3, host.ShapeArray(3),
                  [](DialogDriver&, const View& v) {
                    v.Pick(56);
                    v.Click(IDOK);
                  }),
            -1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Shapes(), (Lines{"obj:Shape1 1", "obj:Shape2 2", "obj:Shape3 2"}));
  // So an empty array is no failure there, where the walk would fail on it.
  host.ClearModel();
  // An empty array goes to the routine without being walked, so no error box appears and nothing
  // is made.
  EXPECT_EQ(Apply(3, host.ShapeArray(0),
                  [](DialogDriver&, const View& v) {
                    v.Pick(56);
                    v.Click(IDOK);
                  }),
            -1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(host.EffectCount(), 0u);

  // Effect 17 is walked: one dispatch per shape.
  EXPECT_EQ(Apply(3, host.ShapeArray(3),
                  [](DialogDriver&, const View& v) {
                    v.Pick(17);
                    v.Click(IDOK);
                  }),
            -1);
  EXPECT_EQ(Shapes(), (Lines{"var&:obj:Shape1 1", "var&:obj:Shape2 2", "var&:obj:Shape3 2"}));
  host.ClearModel();
  // The walk fetches element 0 of an empty array, so the request ends in the error box and returns
  // 0.
  EXPECT_EQ(Apply(3, host.ShapeArray(0),
                  [](DialogDriver&, const View& v) {
                    v.Pick(17);
                    v.Click(IDOK);
                  }),
            0);
  EXPECT_EQ(BoxTexts(), Lines{"Error: Variant array index out of bounds"});
}

TEST_F(ParamsDialog, NumbersOutsideTheCatalogueSelectNothingAndDispatchNothing) {
  // Numbers around the catalogue edges and at both ends of the 32-bit range.
  for (EffectId id : {0, -1, 59, INT32_MIN, INT32_MAX}) {
    // OK returns -1 with nothing dispatched, yet the array is still walked.
    EXPECT_EQ(Apply(id, host.ShapeArray(2),
                    [](DialogDriver&, const View& v) {
                      EXPECT_EQ(v.Selected(), -1);
                      v.Click(IDOK);
                    }),
              -1)
        << id;
    EXPECT_TRUE(boxes.empty()) << id;
    EXPECT_EQ(host.EffectCount(), 0u) << id;
    // Every element is still fetched, so an empty array fails.
    EXPECT_EQ(Apply(id, host.ShapeArray(0), [](DialogDriver&, const View& v) { v.Click(IDOK); }), 0) << id;
    EXPECT_EQ(BoxTexts(), Lines{"Error: Variant array index out of bounds"}) << id;
  }
}

TEST_F(ParamsDialog, EffectsWithoutParametersGoWithoutTheDialog) {
  // Effects without parameters, both single-shape (17, 18) and multi-shape (55 to 58).
  for (EffectId id : {17, 18, 55, 56, 57, 58}) {
    host.ClearModel();
    int dialogs = 0;
    int32_t result;
    {
      // Counts each modal window that carries the dialog's caption; 3000 bounds each wait.
      ModalWatcher watcher([&](HWND window) { dialogs += WindowText(window) == kCaption; }, 3000);
      result = dll.ApplyEffect(id, host.Timeline().get(), host.ShapeArray(2).get());
      EXPECT_EQ(watcher.TimedOut(), 0) << id;
    }
    EXPECT_EQ(result, -1) << id;
    EXPECT_EQ(dialogs, 0) << id;
    // The request still goes out once per shape, giving two effects for two shapes.
    EXPECT_EQ(host.EffectCount(), 2u) << id;
  }
}

TEST_F(ParamsDialog, TheAboutBoxOpensOverTheDialogWhichKeepsItsState) {
  EXPECT_EQ(Apply(1, host.ShapeArray(1),
                  [](DialogDriver& d, const View& v) {
                    // Effect 2, valid distance text and invalid bounce text, so input is off
                    // before the About box opens.
                    v.Pick(2);
                    v.Type(F::idDistanceEdit, "50");
                    v.Type(F::idBounceEdit, "abc");
                    for (int round = 0; round < 2; ++round) {
                      PostClick(v[F::idAboutButton]);
                      const HWND about = d.WaitFor("About");
                      ASSERT_TRUE(about);
                      // The About box is owned by the dialog, which stays disabled while the box
                      // is up.
                      EXPECT_EQ(GetWindow(about, GW_OWNER), v.dialog);
                      EXPECT_FALSE(IsWindowEnabled(v.dialog));
                      Click(GetDlgItem(about, IDOK));
                      EXPECT_TRUE(d.WaitGone(about));
                      EXPECT_TRUE(d.Sync());
                      EXPECT_TRUE(IsWindowEnabled(v.dialog));
                      // After each round, selection, groups, both texts and the off state are as
                      // they were before.
                      EXPECT_EQ(v.Selected(), 1);
                      EXPECT_EQ(v.Groups(), "distance bounce");
                      EXPECT_EQ(v.Text(F::idDistanceEdit), "50");
                      EXPECT_EQ(v.Text(F::idBounceEdit), "abc");
                      EXPECT_EQ(v.Input(), "off");
                    }
                    v.Click(IDCANCEL);
                  }),
            0);
}

// The record the dialog hands back, read straight from EditEffectParams as
// linked into this program.
class DialogRecord : public ::testing::Test {
 protected:
  // EditEffectParams reads and writes settings through this global, so each test installs one on
  // the current user's hive and drops it afterwards.
  void SetUp() override { SettingsRegistry = std::make_unique<TVBARegistry>(HKEY_CURRENT_USER); }
  void TearDown() override { SettingsRegistry.reset(); }

  // What the caller passes in, none of it a value the dialog would make.
  static constexpr TAnimParams kCallers{true, 9.0f, 8.0f, 7.0f};

  // Leaves the settings clean around each test, so only what the test stores is there.
  CleanSettings clean;
};

// The stored 0.25 is what the case starting on effect 2 loads.
TEST_F(DialogRecord, OkHandsBackTheEffectAndTheWholeRecordCancelNothing) {
  StoreReal("FadeInSwipeRightDistance", 0.25);
  const struct {
    const char* what;
    EffectId start;
    std::function<void(const View&)> play;
    bool ok;
    EffectId id;
    TAnimParams record;
  } cases[] = {
      {"OK", 1, [](const View& v) { v.Click(IDOK); }, true, 1, {false, 1.0f, 0.03f, 0.0f}},
      {"Cancel", 3, [](const View& v) { v.Type(F::idDistanceEdit, "50"); v.Click(IDCANCEL); }, false, 3, kCallers},
      {"close box", 3, [](const View& v) { Send(v.dialog, WM_SYSCOMMAND, SC_CLOSE); }, false, 3, kCallers},
      // The record is reused from effect to effect.
      {"19 after 1", 1, [](const View& v) { v.Pick(19); v.Click(IDOK); }, true, 19, {false, 1.0f, 0.03f, 4.0f}},
      {"9 after 1", 1, [](const View& v) { v.Pick(9); v.Click(IDOK); }, true, 9, {false, 0.1f, 0.03f, 0.0f}},
      {"17 after an edit", 1, [](const View& v) { v.Type(F::idDistanceEdit, "50"); v.Pick(17); v.Click(IDOK); },
       true, 17, {false, 0.5f, 0.03f, 0.0f}},
      {"56, then an edit", 1, [](const View& v) { v.Pick(56); v.Type(F::idDistanceEdit, "40"); v.Click(IDOK); },
       true, 56, {false, 0.4f, 0.03f, 0.0f}},
      {"defaults over stored", 2, [](const View& v) { v.Click(F::idResetDefaultButton); v.Click(IDOK); }, true, 2,
       {false, 1.0f, 0.03f, 0.0f}},
      {"stored", 2, [](const View& v) { v.Click(IDOK); }, true, 2, {false, 0.25f, 0.03f, 0.0f}},
      {"outside", 59, [](const View& v) { v.Click(IDOK); }, true, 59, {false, 0.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    // EditEffectParams takes the effect and the record by reference and may change both.
    EffectId id = c.start;
    TAnimParams record = kCallers;
    bool ok;
    {
      DialogDriver driver([&](DialogDriver& d) {
        if (const HWND dialog = d.WaitFor(kCaption)) c.play(View{dialog});
      });
      // The cases' expectations: OK writes the picked effect and the dialog's values, and
      // WithPrevious becomes false; Cancel and the close box leave the caller's record and effect
      // as given. Values carry across picks, so 19 after 1 keeps distance 1.0 and bounce 0.03 and
      // adds size 4.0, and 59 yields all zeros.
      ok = EditEffectParams(id, record);
      driver.Finish();
      EXPECT_EQ(driver.TimedOut(), 0) << c.what;
    }
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(id, c.id) << c.what;
    EXPECT_EQ(record.WithPrevious, c.record.WithPrevious) << c.what;
    EXPECT_EQ(record.Distance, c.record.Distance) << c.what;
    EXPECT_EQ(record.Bounce, c.record.Bounce) << c.what;
    EXPECT_EQ(record.InitialSize, c.record.InitialSize) << c.what;
  }
  // No case saved anything: the value stored at the start is the only one left.
  EXPECT_EQ(StoredValueNames(), std::vector<std::string>{"FadeInSwipeRightDistance"});
}

TEST_F(DialogRecord, AMultiShapeEffectSelectsItsEntryAndLeavesTheControlsAsDesigned) {
  // Multi-shape effects as the starting number, at both ends of their range.
  for (EffectId id : {55, 58}) {
    EffectId chosen = id;
    TAnimParams record = kCallers;
    DialogDriver driver([&](DialogDriver& d) {
      const HWND dialog = d.WaitFor(kCaption);
      ASSERT_TRUE(dialog);
      const View v{dialog};
      // The entry is selected, but nothing is loaded: every group shows, and the edits hold their
      // designed "0" and "100".
      EXPECT_EQ(v.Selected(), id - 1);
      EXPECT_EQ(v.Groups(), "distance bounce size");
      EXPECT_EQ(v.Text(F::idBounceDescLabel), "a");
      EXPECT_EQ(v.Text(F::idDistanceEdit), "0");
      EXPECT_EQ(v.Text(F::idInitialSizeEdit), "100");
      v.Click(IDOK);
    });
    EXPECT_TRUE(EditEffectParams(chosen, record));
    driver.Finish();
    EXPECT_EQ(chosen, id);
    // OK then hands back the designed values, 0 for distance and for size, not the caller's 9 and
    // 7.
    EXPECT_EQ(record.Distance, 0.0f);
    EXPECT_EQ(record.InitialSize, 0.0f);
  }
}

}  // namespace
