// The expression editor of the equation-goal panel: a one-cell header grid over a rich edit in
// which the user writes the goal's expression. It shows a grey hint while empty, colours every
// unresolved-reference marker red, keeps an undo history of its own, widens a double-click to a
// whole reference or call, offers an edit context menu and signals every change.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "panels/host/grid_frames.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/ctrls.h"
#include "platform/runtime/executor.h"
#include "platform/znq/znq_string.h"

namespace tabrix {
class KeyboardInputRegistration;
}

namespace equation_goal_panel {

/// What a double-click at selection start s selects in text t: [begin, end) and, for a
/// reference, the name it reports. Reads nothing past the text's end.
struct DoubleClickResult {
  bool selected = false;
  bool reference = false;
  int begin = 0, end = 0;
  std::wstring name;
};
DoubleClickResult ScanDoubleClick(const std::wstring& t, int s);

/// Control ids of the editor.
inline constexpr int kEditorTemplate = 41226, kEditorEdit = 41228;

class CExpressionEditorWnd : public mfc::CDialog {
 public:
  class CCustomEdit : public mfc::CRichEditCtrl {
   public:
    CExpressionEditorWnd* owner = nullptr;

   protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

   private:
    void OnLButtonDblClk();
    void OnContextMenu(POINT at);
  };

  CExpressionEditorWnd();
  ~CExpressionEditorWnd() override;

  using mfc::CDialog::Create;
  bool Create(mfc::CWnd* parent);
  void Relayout(bool);
  void InsertText(const std::wstring& text);
  std::wstring GetText() const;
  void ShowHint(bool show);
  bool IsHintShown() const { return hintShown_; }
  void ResetUndo();
  bool CanUndo() const { return !history_.empty(); }
  void Undo();
  boost::signals2::connection ConnectChanged(const std::function<void()>& slot);
  boost::signals2::connection ConnectReferenceActivated(const std::function<void(const CZNQString&)>& slot);
  void PlaceCaret(int pos);
  void FireReferenceActivated(const std::wstring& text);
  virtual void OnEditSetFocus() { ShowHint(false); }

  HWND EditWindow() const { return edit_.m_hWnd; }
  FlexGrid::IFlexGrid* HeaderGrid() const { return header_.grid.get(); }
  /// The colour of the character at a position (for the marker's red).
  COLORREF ColorAt(int pos);
  std::size_t HistorySize() const { return history_.size(); }
  bool CaretPending() const { return caret_.pending(); }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

 private:
  struct Snapshot {
    std::wstring text;
    int caret = 0;
  };
  void OnTextChanged();
  void SetFormatAll(COLORREF color, bool useDefault);

  CMVFlexGrid header_;
  CCustomEdit edit_;
  int headerHeight_;
  boost::signals2::signal<void()> changed_;
  boost::signals2::signal<void(const CZNQString&)> reference_;
  std::deque<Snapshot> history_;
  bool suppressed_ = false;
  std::wstring baseText_;
  std::unique_ptr<tabrix::KeyboardInputRegistration> keyboard_;
  bool hintShown_ = false;
  CHARFORMATW defaultFormat_{};
  DWORD eventMask_ = 0;
  std::wstring placeholderCaption_;
  RECT placeholder_{0, 0, 0, 0};
  bool hasPlaceholder_ = false;
  // The caret placement after an insertion: taken back when the editor goes.
  platform::runtime::ScopedDelayedCall caret_;
};

}  // namespace equation_goal_panel
