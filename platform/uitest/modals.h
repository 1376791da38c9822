// Scripted answers for everything modal: tests say in order which message boxes, menus,
// dialogs and choosers they expect and how to answer them. Anything unscripted fails the test
// at once and is answered with cancel, so no test ever blocks.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/winapi/modal.h"

namespace ui::test {

/// The live dialog handed to an ExpectDialog script.
class DialogDriver {
 public:
  explicit DialogDriver(HWND dlg) : dlg_(dlg) {}
  HWND hwnd() const { return dlg_; }
  HWND Item(int id) const { return GetDlgItem(dlg_, id); }
  void SetText(int id, const std::wstring& text) const { SetDlgItemTextW(dlg_, id, text.c_str()); }
  std::wstring Text(int id) const;
  /// A click on the control: WM_COMMAND(id, BN_CLICKED) to the dialog.
  void Click(int id) const;
  bool Ended(INT_PTR* result = nullptr) const { return platform::winapi::DialogEnded(dlg_, result); }

 private:
  HWND dlg_;
};

/// What a modal showed, in order.
struct ModalRecord {
  enum Kind { kMessageBox, kMenu, kDialog, kFile, kColor, kFolder } kind;
  std::wstring text;     ///< message-box text, dialog caption, file title
  std::wstring caption;  ///< message-box caption; the folder a folder chooser opens at
  UINT flags = 0;
  std::vector<platform::winapi::MenuItem> items;  ///< menus
  std::vector<platform::winapi::FileCheckBox> checks{};  ///< file choosers: the check boxes shown
};

class Modals;
class StrictDriver;

/// One expectation; the builder methods say how to answer.
class Expectation {
 public:
  Expectation& Answer(int id) { answer_ = id; return *this; }                   ///< message box
  Expectation& Choose(UINT id) { answer_ = static_cast<int>(id); return *this; }  ///< menu
  Expectation& ChooseText(std::wstring text) { choose_text_ = std::move(text); return *this; }
  Expectation& Dismiss() { answer_ = 0; return *this; }
  /// Menus: runs inside the loop, after WM_ENTERIDLE.
  Expectation& During(std::function<void()> fn) { during_ = std::move(fn); return *this; }
  /// Dialogs: runs with the live dialog after WM_INITDIALOG; it must end the dialog.
  Expectation& Do(std::function<void(DialogDriver&)> fn) { script_ = std::move(fn); return *this; }
  /// File and folder choosers: the chosen path (and 1-based filter index); Cancel() for none.
  Expectation& Answer(std::wstring path, int filter_index = 1) {
    path_ = std::move(path);
    filter_index_ = filter_index;
    cancel_ = false;
    return *this;
  }
  /// File choosers: the user sets the chooser's check box id to checked before OK.
  Expectation& Check(int id, bool checked) {
    checks_.push_back({id, {}, checked});
    return *this;
  }
  Expectation& AnswerColor(COLORREF c) { color_ = c; cancel_ = false; return *this; }
  Expectation& Cancel() { cancel_ = true; return *this; }

 private:
  friend class Modals;
  friend class StrictDriver;
  ModalRecord::Kind kind_;
  std::wstring match_;      // substring of the text / caption (dialogs and boxes); empty: any
  UINT template_id_ = 0;    // dialogs by template id
  int answer_ = IDCANCEL;
  std::wstring choose_text_;
  std::function<void()> during_;
  std::function<void(DialogDriver&)> script_;
  std::wstring path_;
  int filter_index_ = 1;
  std::vector<platform::winapi::FileCheckBox> checks_;
  COLORREF color_ = 0;
  bool cancel_ = true;
};

/// The strict driver of the test harness (installed by InitHarness).
class Modals {
 public:
  static Modals& Get();
  Expectation& ExpectMessageBox(std::wstring substring = {});
  Expectation& ExpectMenu();
  Expectation& ExpectDialog(UINT template_id);
  Expectation& ExpectDialog(std::wstring caption);
  Expectation& ExpectOpenFile();
  Expectation& ExpectSaveFile();
  Expectation& ExpectColor();
  Expectation& ExpectFolder();
  /// Everything shown since the last Reset().
  const std::vector<ModalRecord>& Records() const { return records_; }
  /// Fails the test for every expectation left, then forgets them and the records.
  void VerifyAndReset();
  std::shared_ptr<platform::winapi::IModalDriver> driver();

 private:
  friend class StrictDriver;
  Expectation& Add(ModalRecord::Kind kind);
  std::unique_ptr<Expectation> Take(ModalRecord::Kind kind, const std::wstring& describe);
  std::deque<std::unique_ptr<Expectation>> queue_;
  std::vector<ModalRecord> records_;
  std::shared_ptr<platform::winapi::IModalDriver> driver_;
};

inline Modals& Modal() { return Modals::Get(); }

}  // namespace ui::test
