// A thin layer of Win32 controls and modal forms, so that a form's logic reads
// without the messages behind it.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "OS.h"

// Design pixels at 96 dots per inch, within the form's client area.
struct TBounds {
  int left, top, width, height;
};

class TForm;

class TControl {
 public:
  TControl() = default;
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const { return handle_; }
  // Its own visibility, also while the form is not shown yet.
  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  std::string Text() const;
  virtual void SetText(const std::string& text);

  // When false the control keeps Font instead of the form's.
  bool ParentFont = true;
  TFont Font;

 protected:
  friend class TForm;
  virtual void Notify(int code) {}
  // The window is gone: drop what lived with it.
  virtual void Destroyed();

  HWND handle_ = nullptr;
  TForm* form_ = nullptr;
  bool graphic_ = false;  // drawn beneath the windowed controls
  TBounds design_{};      // where the form placed it
};

class TLabel : public TControl {
 public:
  void SetText(const std::string& text) override;
  std::function<void()> OnClick;

 private:
  friend class TForm;
  void Notify(int code) override;
  void FitText();
  bool autoSize_ = true;
  bool handPoint_ = false;
};

class TButton : public TControl {
 public:
  std::function<void()> OnClick;
  int ModalResult = 0;

 private:
  friend class TForm;
  void Notify(int code) override;
};

class TEdit : public TControl {
 public:
  std::function<void()> OnChange;
  std::function<void()> OnKeyUp;

 private:
  friend class TForm;
  void Notify(int code) override;
  static LRESULT CALLBACK KeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                  DWORD_PTR self);
};

// The comctl32 up-down with its edit as buddy: it writes each new position
// into the edit and takes its position from the edit's text.
class TUpDown : public TControl {
 public:
  int Min() const { return min_; }
  int Max() const { return max_; }
  // The edit's text when it is a whole number within Min..Max, else the last position.
  int Position() const;
  // Ignores the position it already holds.
  void SetPosition(int position);

 private:
  friend class TForm;
  int min_ = 0;
  int max_ = 100;
  mutable int held_ = 0;
  const TEdit* associate_ = nullptr;
};

class TComboBox : public TControl {
 public:
  void AddItem(const std::string& text);
  int ItemIndex() const;
  // Raises no change event; an index outside the list selects nothing.
  void SetItemIndex(int index);
  std::function<void()> OnChange;

 private:
  void Notify(int code) override;
};

class TGroupBox : public TControl {};

class TBevel : public TControl {};

class TImage : public TControl {
 private:
  friend class TForm;
  void Destroyed() override;
  HICON icon_ = nullptr;
};

// A modal dialog on an in-memory template with no controls: the form places
// its controls when the dialog starts, and the dialog manager gives Enter,
// Escape, Tab and the modal loop.
class TForm {
 public:
  TForm(std::string caption, int clientWidth, int clientHeight);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // Shows the form centred on the screen, modal over `owner`, and returns its
  // modal result. `setUp` runs once the controls exist, before the form shows.
  // A failure inside the form ends it and passes on from here.
  int ShowModal(HWND owner, const std::function<void()>& setUp = {});
  HWND Handle() const { return handle_; }
  void Close(int modalResult);

  TFont Font;

 protected:
  enum LabelOption : unsigned {
    kHidden = 1,
    kWordWrap = 2,   // fixed size, wrapped
    kCentred = 4,    // fixed size, centred across and down
    kNoPrefix = 8,   // ampersands shown as they are
    kHandPoint = 16, // hand cursor, clickable
  };
  enum ButtonRole { kPlain, kDefault, kCancel, kDefaultAndCancel };

  // The form resource: places the controls in their creation order.
  virtual void CreateControls() = 0;
  virtual void FormCreate() {}

  void Place(TLabel& label, int id, TBounds bounds, const std::string& caption, unsigned options = 0);
  void Place(TComboBox& combo, int id, TBounds bounds);
  void Place(TGroupBox& box, int id, TBounds bounds, const std::string& caption);
  void Place(TEdit& edit, int id, TBounds bounds, const std::string& text);
  void Place(TUpDown& upDown, int id, TBounds bounds, int min, int max, int position);
  // Couples an up-down and its edit once both exist.
  void Associate(TUpDown& upDown, TEdit& edit);
  void Place(TButton& button, int id, TBounds bounds, const std::string& caption, ButtonRole role = kPlain,
             int modalResult = 0);
  void Place(TBevel& bevel, int id, TBounds bounds);
  // The icon resource `name` of this module at the image's size.
  void Place(TImage& image, int id, TBounds bounds, const char* iconName);
  // Where a control inside the group box goes: the dialog is its parent, so
  // that its notifications reach the form.
  static TBounds Inside(const TGroupBox& box, TBounds bounds);
  // Tab and Shift+Tab go through `order`, whatever the stacking order.
  void SetTabOrder(std::initializer_list<const TControl*> order);

  TControl* ActiveControl = nullptr;

 private:
  friend class TControl;
  friend class TEdit;
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void Start();
  void Adopt(TControl& control, HWND window);
  HWND CreateChild(TControl& control, int id, const char* className, DWORD style, DWORD exStyle,
                   const std::string& text, TBounds bounds);
  void ApplyFonts();
  void StackOverlaps();
  HWND NextTabStop(bool backwards) const;
  void MoveToDesign(TControl& control);
  int Scale(int pixels) const;
  void Guard(const std::function<void()>& step) noexcept;
  TControl* Find(int id) const;
  void Destroyed();

  std::string caption_;
  int clientWidth_;
  int clientHeight_;
  HWND handle_ = nullptr;
  int dpi_ = 96;
  bool live_ = false;  // notifications reach the handlers
  const std::function<void()>* setUp_ = nullptr;
  std::exception_ptr failure_;
  std::vector<TControl*> controls_;  // creation order
  std::vector<const TControl*> tabOrder_;
  TButton* defaultButton_ = nullptr;
  TButton* cancelButton_ = nullptr;
};

// This module: the DLL, or the program it is linked into.
HINSTANCE ModuleInstance();
