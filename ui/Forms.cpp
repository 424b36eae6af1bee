#include "Forms.h"

#include <commctrl.h>

#include <algorithm>
#include <charconv>
#include <utility>

#include "Automation.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

namespace {

// Room for the list below a drop-down list's selection field.
constexpr int kDropDownHeight = 300;

[[noreturn]] void RaiseLastError() {
  const DWORD code = GetLastError();
  char text[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                 nullptr);
  std::string message = text;
  while (!message.empty() && static_cast<unsigned char>(message.back()) <= ' ') message.pop_back();
  if (message.empty()) message = "Windows error " + std::to_string(code);
  throw Exception(message);
}

// How the up-down reads its edit: blanks, an optional sign and decimal digits.
bool ReadWholeNumber(const std::string& text, int& value) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  const bool plus = text[at] == '+';
  if (plus) ++at;
  if (at == text.size() || (text[at] == '-' && plus)) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + at, end, value);
  return error == std::errc() && stop == end;
}

// The dialog's frame: fixed size, no minimise or maximise box.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;

std::vector<DWORD> DialogTemplate(const std::string& caption) {
  const int length = MultiByteToWideChar(CP_ACP, 0, caption.c_str(), -1, nullptr, 0);
  const size_t words = sizeof(DLGTEMPLATE) / sizeof(WORD) + 2 + std::max(length, 1);
  std::vector<DWORD> block((words + 1) / 2, 0);
  // No controls, and no place or size yet: the form sets them when it starts.
  auto* header = reinterpret_cast<DLGTEMPLATE*>(block.data());
  header->style = kDialogStyle;
  header->dwExtendedStyle = kDialogExStyle;
  // Then no menu, the dialog class and the caption.
  auto* title = reinterpret_cast<wchar_t*>(reinterpret_cast<WORD*>(header + 1) + 2);
  MultiByteToWideChar(CP_ACP, 0, caption.c_str(), -1, title, length);
  return block;
}

void RegisterControlClasses() {
  static const bool done = [] {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_UPDOWN_CLASS};
    return InitCommonControlsEx(&classes) != FALSE;
  }();
  (void)done;
}

}  // namespace

// ---- controls

bool TControl::Visible() const { return handle_ && (GetWindowLongA(handle_, GWL_STYLE) & WS_VISIBLE); }

void TControl::SetVisible(bool visible) {
  if (handle_) ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

bool TControl::Enabled() const { return handle_ && IsWindowEnabled(handle_); }

void TControl::SetEnabled(bool enabled) {
  if (handle_) EnableWindow(handle_, enabled);
}

std::string TControl::Text() const {
  if (!handle_) return {};
  std::string text(GetWindowTextLengthA(handle_) + 1, '\0');
  text.resize(GetWindowTextA(handle_, text.data(), static_cast<int>(text.size())));
  return text;
}

void TControl::SetText(const std::string& text) {
  if (handle_) SetWindowTextA(handle_, text.c_str());
}

void TControl::Destroyed() {
  handle_ = nullptr;
  Font.Release();
}

void TLabel::SetText(const std::string& text) {
  TControl::SetText(text);
  FitText();
}

void TLabel::Notify(int code) {
  if (code == STN_CLICKED && OnClick) OnClick();
}

// An automatically sized label takes the size of its text in its font.
void TLabel::FitText() {
  if (!autoSize_ || !handle_) return;
  const std::string text = Text();
  HDC dc = GetDC(handle_);
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(handle_, WM_GETFONT, 0, 0)));
  RECT extent{0, 0, 0, 0};
  const bool noPrefix = GetWindowLongA(handle_, GWL_STYLE) & SS_NOPREFIX;
  DrawTextA(dc, text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE | (noPrefix ? DT_NOPREFIX : 0));
  SelectObject(dc, previous);
  ReleaseDC(handle_, dc);
  SetWindowPos(handle_, nullptr, 0, 0, extent.right, extent.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TButton::Notify(int code) {
  // A disabled button cannot be chosen, by the mouse or by Enter.
  if (code != BN_CLICKED || !Enabled()) return;
  if (OnClick) OnClick();
  if (ModalResult && form_) form_->Close(ModalResult);
}

void TEdit::Notify(int code) {
  if (code == EN_CHANGE && OnChange) OnChange();
}

// Key releases go to the edit itself, not to the dialog.
LRESULT CALLBACK TEdit::KeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                DWORD_PTR self) {
  auto* edit = reinterpret_cast<TEdit*>(self);
  // Alt and F10 come up as system keys: they are key releases all the same.
  // A release cannot change the text, so it is judged before the edit's own
  // handling, in which a lone Alt enters the menu loop until the user leaves it.
  const bool release = message == WM_KEYUP || message == WM_SYSKEYUP;
  if (release && edit->form_ && edit->form_->live_ && edit->OnKeyUp) edit->form_->Guard(edit->OnKeyUp);
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, KeyProc, id);
  return result;
}

int TUpDown::Position() const {
  int value;
  if (associate_ && ReadWholeNumber(associate_->Text(), value) && value >= min_ && value <= max_ && value != held_) {
    held_ = value;
    SendMessageA(handle_, UDM_GETPOS32, 0, 0);  // the control reads the same text
  }
  return held_;
}

void TUpDown::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position == Position()) return;
  held_ = position;
  if (handle_) SendMessageA(handle_, UDM_SETPOS32, 0, position);
}

void TComboBox::AddItem(const std::string& text) {
  if (handle_) SendMessageA(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int TComboBox::ItemIndex() const { return handle_ ? static_cast<int>(SendMessageA(handle_, CB_GETCURSEL, 0, 0)) : -1; }

void TComboBox::SetItemIndex(int index) {
  if (handle_) SendMessageA(handle_, CB_SETCURSEL, index, 0);
}

void TComboBox::Notify(int code) {
  if (code == CBN_SELCHANGE && OnChange) OnChange();
}

void TImage::Destroyed() {
  TControl::Destroyed();
  if (icon_) DestroyIcon(icon_);
  icon_ = nullptr;
}

// ---- the form

TForm::TForm(std::string caption, int clientWidth, int clientHeight)
    : caption_(std::move(caption)), clientWidth_(clientWidth), clientHeight_(clientHeight) {}

// The window and its controls are gone by now: the dialog manager destroys
// them before ShowModal returns.
TForm::~TForm() = default;

int TForm::ShowModal(HWND owner, const std::function<void()>& setUp) {
  RegisterControlClasses();
  const std::vector<DWORD> dialog = DialogTemplate(caption_);
  setUp_ = &setUp;
  failure_ = nullptr;
  SetLastError(0);
  const INT_PTR result = DialogBoxIndirectParamA(ModuleInstance(), reinterpret_cast<LPCDLGTEMPLATEA>(dialog.data()),
                                                 owner, DialogProc, reinterpret_cast<LPARAM>(this));
  setUp_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (result == -1) RaiseLastError();
  return static_cast<int>(result);
}

void TForm::Close(int modalResult) {
  if (handle_) EndDialog(handle_, modalResult);
}

namespace {

// Keeps a form's first failure for ShowModal to pass on, and ends the dialog.
// Allocates nothing: the failure may be that memory ran out.
void KeepFailure(std::exception_ptr& failure, HWND dialog) noexcept {
  if (!failure) failure = std::current_exception();
  if (dialog) EndDialog(dialog, 0);
}

}  // namespace

INT_PTR CALLBACK TForm::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    reinterpret_cast<TForm*>(lParam)->handle_ = window;
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, DWLP_USER));
  if (!form || form->handle_ != window) return FALSE;
  // The guard is a plain try, not a std::function, which could throw while
  // being built, before any guard, out through the system's frames.
  INT_PTR result = FALSE;
  try {
    result = form->Dispatch(message, wParam, lParam);
  } catch (...) {
    KeepFailure(form->failure_, form->handle_);
  }
  return result;
}

INT_PTR TForm::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Start();
      return FALSE;  // the focus is set
    case WM_COMMAND: {
      if (!live_) return FALSE;
      const int id = LOWORD(wParam);
      if (TControl* control = Find(id)) {
        control->Notify(HIWORD(wParam));
        return TRUE;
      }
      // Escape, for a form whose cancel button is not IDCANCEL.
      if (id == IDCANCEL && cancelButton_) {
        cancelButton_->Notify(BN_CLICKED);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      Close(IDCANCEL);
      return TRUE;
    case WM_NEXTDLGCTL:
      // Tab and Shift+Tab ask for the next control; one named by its window
      // goes to the dialog manager as it is.
      if (LOWORD(lParam) || tabOrder_.empty()) return FALSE;
      if (const HWND next = NextTabStop(wParam != 0))
        SendMessageA(handle_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
      return TRUE;
    case WM_SETCURSOR:
      for (TControl* control : controls_) {
        auto* label = dynamic_cast<TLabel*>(control);
        if (label && label->handPoint_ && label->handle_ == reinterpret_cast<HWND>(wParam) &&
            LOWORD(lParam) == HTCLIENT) {
          SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
          SetWindowLongPtrA(handle_, DWLP_MSGRESULT, TRUE);
          return TRUE;
        }
      }
      return FALSE;
    case WM_NCDESTROY:
      Destroyed();
      return FALSE;
    default:
      return FALSE;
  }
}

void TForm::Start() {
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi_ <= 0) dpi_ = 96;

  RECT frame{0, 0, Scale(clientWidth_), Scale(clientHeight_)};
  AdjustWindowRectEx(&frame, GetWindowLongA(handle_, GWL_STYLE), FALSE, GetWindowLongA(handle_, GWL_EXSTYLE));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  SetWindowPos(handle_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  CreateControls();
  // Labels, bevels and images lie beneath the windowed controls and leave
  // them unpainted, each over the ones made before it, as a form's graphic
  // controls do.
  for (auto control = controls_.rbegin(); control != controls_.rend(); ++control)
    if ((*control)->graphic_)
      SetWindowPos((*control)->handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  StackOverlaps();
  live_ = true;
  FormCreate();
  ApplyFonts();
  if (setUp_ && *setUp_) (*setUp_)();
  if (defaultButton_) SendMessageA(handle_, DM_SETDEFID, GetDlgCtrlID(defaultButton_->handle_), 0);
  if (ActiveControl && ActiveControl->handle_) SetFocus(ActiveControl->handle_);
}

void TForm::ApplyFonts() {
  for (TControl* control : controls_) {
    const HFONT font = control->ParentFont ? Font.Handle() : control->Font.Handle();
    SendMessageA(control->handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (auto* label = dynamic_cast<TLabel*>(control)) label->FitText();
  }
}

// Windowed controls made later lie above the earlier ones they overlap, as a
// form stacks its controls; a group box stays beneath what it frames. With
// siblings clipping each other, the control painted on top takes the click.
void TForm::StackOverlaps() {
  const auto stacked = [](const TControl* control) {
    return !control->graphic_ && !dynamic_cast<const TGroupBox*>(control);
  };
  const auto above = [](HWND upper, HWND lower) {
    for (HWND below = GetWindow(upper, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT))
      if (below == lower) return true;
    return false;
  };
  for (size_t later = 0; later < controls_.size(); ++later) {
    TControl* upper = controls_[later];
    if (!stacked(upper)) continue;
    for (size_t earlier = 0; earlier < later; ++earlier) {
      const TControl* lower = controls_[earlier];
      RECT a, b, common;
      GetWindowRect(upper->handle_, &a);
      GetWindowRect(lower->handle_, &b);
      if (!stacked(lower) || !IntersectRect(&common, &a, &b) || !above(lower->handle_, upper->handle_)) continue;
      const HWND over = GetWindow(lower->handle_, GW_HWNDPREV);
      SetWindowPos(upper->handle_, over ? over : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
}

// The next control of the tab order after the one with the focus that is
// shown, enabled and a tab stop.
HWND TForm::NextTabStop(bool backwards) const {
  const size_t count = tabOrder_.size();
  const HWND focus = GetFocus();
  size_t at = backwards ? 0 : count - 1;  // without a focus in the order: the first or the last
  for (size_t i = 0; i < count; ++i)
    if (focus && (tabOrder_[i]->handle_ == focus || IsChild(tabOrder_[i]->handle_, focus))) at = i;
  for (size_t step = 1; step <= count; ++step) {
    const HWND window = tabOrder_[(at + (backwards ? count - step : step)) % count]->handle_;
    if (IsWindowVisible(window) && IsWindowEnabled(window) && (GetWindowLongA(window, GWL_STYLE) & WS_TABSTOP))
      return window;
  }
  return nullptr;
}

void TForm::Destroyed() {
  live_ = false;
  for (TControl* control : controls_) control->Destroyed();
  controls_.clear();
  tabOrder_.clear();
  defaultButton_ = cancelButton_ = nullptr;
  Font.Release();
  handle_ = nullptr;
}

void TForm::Guard(const std::function<void()>& step) noexcept {
  try {
    step();
  } catch (...) {
    KeepFailure(failure_, handle_);
  }
}

TControl* TForm::Find(int id) const {
  for (TControl* control : controls_)
    if (GetDlgCtrlID(control->handle_) == id) return control;
  return nullptr;
}

int TForm::Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

TBounds TForm::Inside(const TGroupBox& box, TBounds bounds) {
  return {box.design_.left + bounds.left, box.design_.top + bounds.top, bounds.width, bounds.height};
}

void TForm::SetTabOrder(std::initializer_list<const TControl*> order) {
  tabOrder_.assign(order);
  // Stacked in the same order, so that the dialog manager's own walks agree
  // with it wherever no overlap reorders the stack.
  HWND previous = nullptr;
  for (const TControl* control : order) {
    if (previous)
      SetWindowPos(control->handle_, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control->handle_;
  }
}

HWND TForm::CreateChild(TControl& control, int id, const char* className, DWORD style, DWORD exStyle,
                        const std::string& text, TBounds bounds) {
  // Siblings clip each other, so that painting follows the stacking order.
  const HWND window = CreateWindowExA(exStyle, className, text.c_str(), WS_CHILD | WS_CLIPSIBLINGS | style,
                                      Scale(bounds.left), Scale(bounds.top), Scale(bounds.width), Scale(bounds.height),
                                      handle_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(),
                                      nullptr);
  if (!window) RaiseLastError();
  control.handle_ = window;
  control.form_ = this;
  control.design_ = bounds;
  controls_.push_back(&control);
  return window;
}

void TForm::MoveToDesign(TControl& control) {
  const TBounds& b = control.design_;
  SetWindowPos(control.handle_, nullptr, Scale(b.left), Scale(b.top), Scale(b.width), Scale(b.height),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Place(TLabel& label, int id, TBounds bounds, const std::string& caption, unsigned options) {
  DWORD style = (options & kHidden) ? 0 : WS_VISIBLE;
  if (options & kWordWrap)
    style |= SS_LEFT;
  else if (options & kCentred)
    style |= SS_CENTER | SS_CENTERIMAGE;
  else
    style |= SS_LEFTNOWORDWRAP;
  if (options & kNoPrefix) style |= SS_NOPREFIX;
  if (options & kHandPoint) style |= SS_NOTIFY;
  label.autoSize_ = !(options & (kWordWrap | kCentred));
  label.handPoint_ = options & kHandPoint;
  label.graphic_ = true;
  CreateChild(label, id, "STATIC", style | WS_CLIPSIBLINGS, 0, caption, bounds);
}

void TForm::Place(TComboBox& combo, int id, TBounds bounds) {
  bounds.height += kDropDownHeight;
  CreateChild(combo, id, "COMBOBOX", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, "", bounds);
}

void TForm::Place(TGroupBox& box, int id, TBounds bounds, const std::string& caption) {
  // A frame that clips nothing placed over it.
  CreateChild(box, id, "BUTTON", WS_VISIBLE | BS_GROUPBOX, WS_EX_TRANSPARENT, caption, bounds);
}

void TForm::Place(TEdit& edit, int id, TBounds bounds, const std::string& text) {
  const HWND window =
      CreateChild(edit, id, "EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, text, bounds);
  SetWindowSubclass(window, TEdit::KeyProc, 1, reinterpret_cast<DWORD_PTR>(&edit));
}

void TForm::Place(TUpDown& upDown, int id, TBounds bounds, int min, int max, int position) {
  // No thousands separators: a key released in the edit must find a number it can read.
  const HWND window = CreateChild(upDown, id, UPDOWN_CLASSA,
                                  WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
                                  "", bounds);
  upDown.min_ = min;
  upDown.max_ = max;
  upDown.held_ = position;
  SendMessageA(window, UDM_SETRANGE32, min, max);
}

void TForm::Associate(TUpDown& upDown, TEdit& edit) {
  upDown.associate_ = &edit;
  SendMessageA(upDown.handle_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit.handle_), 0);
  // Setting the buddy aligns the two, and an up-down may have given itself a
  // width of its own by then: the form keeps its places for both.
  MoveToDesign(edit);
  MoveToDesign(upDown);
  SendMessageA(upDown.handle_, UDM_SETPOS32, 0, upDown.held_);
}

void TForm::Place(TButton& button, int id, TBounds bounds, const std::string& caption, ButtonRole role,
                  int modalResult) {
  const bool isDefault = role == kDefault || role == kDefaultAndCancel;
  CreateChild(button, id, "BUTTON", WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0,
              caption, bounds);
  button.ModalResult = modalResult;
  if (isDefault) defaultButton_ = &button;
  if (role == kCancel || role == kDefaultAndCancel) cancelButton_ = &button;
}

void TForm::Place(TBevel& bevel, int id, TBounds bounds) {
  bevel.graphic_ = true;
  CreateChild(bevel, id, "STATIC", WS_VISIBLE | WS_CLIPSIBLINGS | SS_ETCHEDFRAME, WS_EX_TRANSPARENT, "", bounds);
}

void TForm::Place(TImage& image, int id, TBounds bounds, const char* iconName) {
  image.graphic_ = true;
  const HWND window =
      CreateChild(image, id, "STATIC", WS_VISIBLE | WS_CLIPSIBLINGS | SS_ICON | SS_REALSIZECONTROL, 0, "", bounds);
  image.icon_ = static_cast<HICON>(
      LoadImageA(ModuleInstance(), iconName, IMAGE_ICON, Scale(bounds.width), Scale(bounds.height), 0));
  if (image.icon_) SendMessageA(window, STM_SETICON, reinterpret_cast<WPARAM>(image.icon_), 0);
  SetWindowPos(window, nullptr, 0, 0, Scale(bounds.width), Scale(bounds.height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
