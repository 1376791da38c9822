// A drop-down combo box whose list holds check boxes: entry 0 is a summary entry that checks or
// unchecks everything and shows whether all, none or some entries are checked; public item i
// is list entry i + 1. The owner is called back once each time the list closes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/afx.h"

/// The string id of the summary entry's text in the module's own strings. The UI resource
/// string 7054 also serves the scenario table's "uncheck all" command; the summary reads its
/// own id first so that both texts stay reachable.
inline constexpr UINT kCheckComboSummaryStringId = 27054;

class CCheckComboBox : public mfc::CComboBox {
 public:
  enum class Summary { kEmpty, kNone, kAll, kMixed };

  /// Creates the combo and attaches its list with the summary entry.
  BOOL Create(DWORD style, const RECT& rect, mfc::CWnd* parent, UINT id);
  /// Appends (index -1 or past the end) or inserts before an entry of another text; then sets
  /// the check of entry index + 1 and updates the summary.
  void SetItem(int index, const wchar_t* text, bool checked);
  /// Replaces the text of item index, keeping its check.
  void SetItemText(int index, const wchar_t* text);
  /// Deletes item index; whether it was checked.
  bool DeleteItem(int index);
  bool GetCheck(int index) const;
  /// Whether item index is checked; false for an index outside the items.
  bool IsChecked(int index) const;
  std::vector<int> GetCheckedItems() const;
  void SetCheckChangedHandler(std::function<void()> handler) { handler_ = std::move(handler); }
  /// The closed combo as a flat drop-down push button with the caption (and icon) instead of
  /// the selected entry; neither call repaints.
  void SetButtonStyle(bool on) { buttonStyle_ = on; }
  void SetCaption(const mfc::CString& caption) { caption_ = caption; }
  /// Loads icon id of the UI resource library at the height the client area leaves (client
  /// height less four edges) and attaches the list; false when no such icon is there.
  bool SetIcon(UINT id);
  /// Sets an icon already loaded (shared: the combo never destroys it) and its square size.
  void SetIconHandle(HICON icon, int size);
  HICON Icon() const { return icon_; }
  int IconSize() const { return iconSize_; }
  /// The narrowest width at which the button look shows its icon whole beside the arrow (the
  /// arrow alone without an icon); a narrower button shows the icon smaller.
  int ButtonLookWidth() const;
  /// Moves the combo to rect (in its parent) and the drop list under it, keeping the list's size.
  void MoveTo(const RECT& rect);
  /// The height of every entry, the selection field's included: a small icon and two edges.
  static int EntryHeight();
  /// Whether the flat button shows itself hot (mouse over it, or its list dropped).
  bool IsHot() const;

  /// A click on list entry e (0: the summary).
  void ToggleEntry(int entry);
  /// The list has closed: the handler runs once.
  void OnCloseUp();
  /// The drop list's window once it is attached (null before).
  HWND ListWindow() const { return list_; }
  Summary SummaryState() const;
  /// The list entries' count (the summary included), text, check (0, 1, 2) and enabled state.
  int EntryCount() const { return static_cast<int>(entries_.size()); }
  std::wstring EntryText(int entry) const;
  int EntryCheck(int entry) const;
  bool EntryEnabled(int entry) const;

 protected:
  BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  struct Entry {
    std::wstring text;
    int check = 0;
    bool enabled = true;
  };
  void AttachList();
  void SubclassList();
  void DetachList();
  /// A click (or space) on list entry e while the list is dropped: toggles it, keeps the list open.
  void ToggleFromList(int e);
  static LRESULT CALLBACK ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
  void UpdateSummary();
  /// Widens the drop list so that text shows whole beside its check box.
  void WidenFor(const std::wstring& text);
  void PaintButton(HDC dc);
  HFONT Font() const;
  bool ValidEntry(int e) const { return e >= 0 && e < static_cast<int>(entries_.size()); }
  std::vector<Entry> entries_;
  std::function<void()> handler_;
  bool buttonStyle_ = false;
  mfc::CString caption_;
  HWND list_ = nullptr;
  HICON icon_ = nullptr;
  int iconSize_ = 0;
  mfc::CFont font_;
  bool hover_ = false;
};
