/*
 * Replaces the right pane's grid by a flyout with a tree, a combo and two buttons, and brings the
 * grid back on closing. Show builds a new State with dialog, selector and button connections; the
 * methods that fill or select then work on that dialog, and without one do nothing or return -1 or
 * false. Both buttons end in Close, the OK button after handing the combo's text to the caller's
 * handler. Close retires the State instead of destroying it, because it may be running inside one
 * of that dialog's own callbacks.
 */
#include "panels/explorer/panel/db_item_frame.h"

#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "panels/explorer/panel/db_item_flyout.h"
#include "panels/host/mv_frame.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/comctl/comctl_views.h"

namespace component_explorer_panel {

using ComponentExplorer::Flyout::CMaterialSelectorDlg;
using ComponentExplorer::Flyout::MaterialSelector;

namespace {
// The right pane as the flyout sees it: always shown, as wide as the splitter made it.
class RightPaneSide : public ParametricStudy::FlyoutPaneManipulator, public ParametricStudy::EventsHandler {
 public:
  explicit RightPaneSide(mfc::CWnd* pane) : pane_(pane) {}
  void ShowFlyoutPane(bool) override {}
  int GetFlyoutPaneWidth() override {
    RECT r{};
    if (pane_) ::GetClientRect(pane_->m_hWnd, &r);
    // A client rectangle starts at 0, so its right edge is the width; without a pane the result is
    // 0.
    return r.right;
  }
  void SetFlyoutPaneWidth(int) override {}
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return nullptr; }

 private:
  mfc::CWnd* pane_;
};
}  // namespace

// Members are destroyed in reverse order: connections and selector go before the dialog, and the
// dialog before the side object it was given pointers to.
struct DbItemFlyout::State {
  explicit State(mfc::CWnd* pane) : side(pane) {}
  RightPaneSide side;
  std::unique_ptr<ParametricStudy::Flyout::Dialog> dialog;
  boost::shared_ptr<MaterialSelector> selector;
  std::vector<FlyoutConnection> connections;
  FlyoutConnection ok;
  // Null until the selector has been admitted and its window exists, so callers need just this one
  // test before sending messages.
  CMaterialSelectorDlg* Dlg() const {
    return dialog && selector && selector->Dialog().m_hWnd ? &selector->Dialog() : nullptr;
  }
};

DbItemFlyout::DbItemFlyout(mfc::CWnd* rightPane, FlexGrid::IFlexGrid* rightGrid) : pane_(rightPane), grid_(rightGrid) {}

// Defined here because State is a complete type only in this file.
DbItemFlyout::~DbItemFlyout() = default;

// A State alone is not enough: Show leaves one behind without a selector when creating the dialog
// or admitting the selector fails.
bool DbItemFlyout::IsOpen() const { return open_ && open_->dialog && open_->selector; }
ParametricStudy::Flyout::Dialog* DbItemFlyout::Dialog() const { return open_ ? open_->dialog.get() : nullptr; }
MaterialSelector* DbItemFlyout::Selector() const { return open_ ? open_->selector.get() : nullptr; }

HWND DbItemFlyout::DialogWindow() const { return Dialog() ? Dialog()->m_hWnd : nullptr; }
HWND DbItemFlyout::Button(int id) const {
  auto* button = Dialog() ? Dialog()->Button(id) : nullptr;
  return button ? button->m_hWnd : nullptr;
}
HWND DbItemFlyout::Combo() const { return open_ && open_->Dlg() ? open_->Dlg()->Combo() : nullptr; }
HWND DbItemFlyout::Tree() const { return open_ && open_->Dlg() ? open_->Dlg()->Tree() : nullptr; }

void DbItemFlyout::LayOut() {
  auto* dialog = Dialog();
  if (!dialog || !dialog->m_hWnd || !pane_) return;
  RECT pane{};
  ::GetClientRect(pane_->m_hWnd, &pane);
  dialog->MoveWindow(0, 0, pane.right, pane.bottom, TRUE);
  dialog->LayoutFlyout();
}

void DbItemFlyout::Show(const std::wstring& title, const std::function<void(const wchar_t*)>& okHandler,
                        const std::wstring& okTip, const std::wstring& cancelTip) {
  if (!pane_ || !grid_) return;
  RECT gridRect{};
  ::GetClientRect(grid_->GetHwnd(), &gridRect);
  grid_->Show(SW_HIDE);
  // The previous dialog (and its connections) goes with the new state.
  open_ = std::make_unique<State>(pane_);
  auto& state = *open_;
  state.dialog = std::make_unique<ParametricStudy::Flyout::Dialog>(&state.side, &state.side);
  if (!state.dialog->Create(pane_)) return;
  state.dialog->SetHeaderColor(1);
  state.dialog->SetBorder(false);
  state.dialog->MoveWindow(0, 0, gridRect.right, gridRect.bottom, TRUE);
  // A pane of another class has no resize callback, and the flyout then keeps the size that Show
  // gave it.
  if (auto* pane = dynamic_cast<CMVFrameEx*>(pane_)) pane->SetResizeCallback([this](bool) { LayOut(); });
  state.dialog->SetTitle(title.c_str());
  boost::shared_ptr<MaterialSelector> admitted;
  // Admit reports success as 0. Otherwise the selector stays empty, the OK button gets no handler
  // and only Cancel closes the flyout.
  if (state.dialog->Admit(boost::make_shared<MaterialSelector>(), admitted) == 0) state.selector = admitted;
  state.dialog->AddButton(2, L"IDB_A_CANCEL", cancelTip.c_str(), 1);
  state.dialog->AddButton(1, L"IDB_DB_OK", okTip.c_str(), 1);
  state.connections.push_back(state.dialog->ConnectButtonClicked(2, [this] { Close(); }));
  if (state.selector)
    state.ok = state.dialog->ConnectButtonClicked(1, [this, okHandler] {
      // Looked up at the click rather than captured, so a flyout without a live selector window is
      // simply ignored.
      auto* dlg = open_ ? open_->Dlg() : nullptr;
      if (!dlg) return;
      const auto index = ::SendMessageW(dlg->Combo(), CB_GETCURSEL, 0, 0);
      std::wstring text;
      // With nothing selected the index is -1, and the handler receives an empty text.
      if (index >= 0) {
        const auto length = ::SendMessageW(dlg->Combo(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        if (length > 0) {
          // The length leaves out the terminator: for five characters the combo writes six, the
          // last onto the string's own terminating null.
          text.assign(static_cast<std::size_t>(length), L'\0');
          ::SendMessageW(dlg->Combo(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        }
      }
      // The flyout closes even when the handler fails. A missing handler only closes it: an
      // exception here would cross the window layer's message dispatch.
      struct Closer {
        DbItemFlyout* flyout;
        // Runs after the handler on both a normal return and an exception. The text was copied
        // before, since Close destroys the combo.
        ~Closer() { flyout->Close(); }
      } closer{this};
      if (okHandler) okHandler(text.c_str());
    });
  LayOut();
}

// A second call finds open_ empty and returns, so the closed callback is not repeated.
void DbItemFlyout::Close() {
  if (!open_ || !open_->dialog) return;
  RECT was{};
  if (open_->dialog->m_hWnd) {
    // Measured before the window goes, because the grid takes over the flyout's size below.
    open_->dialog->GetWindowRect(&was);
    open_->dialog->DestroyWindow();
  }
  // The click that led here may still be executing a lambda stored in this dialog, so the State
  // must survive the call. It is released when the next Close replaces it or this object goes.
  retired_ = std::move(open_);
  // Replaces the callback from Show; from now on a resize only refreshes the grid's wallpaper.
  if (auto* pane = dynamic_cast<CMVFrameEx*>(pane_))
    pane->SetResizeCallback([this](bool) {
      if (grid_) grid_->UpdateWallPaper();
    });
  if (grid_) {
    grid_->Show(SW_SHOW);
    grid_->Move(0, 0, was.right - was.left, was.bottom - was.top);
  }
  // Comes last: the grid is visible again and IsOpen is false, so the callback can call Show at
  // once.
  if (closed) closed();
}

// A parent of 0 means the root, and the returned handle can serve as the parent of later items.
// The result is -1 without an open flyout, but 0 when the tree refuses the item.
std::intptr_t DbItemFlyout::InsertTreeItem(const std::wstring& text, std::intptr_t parent) {
  auto* dlg = IsOpen() ? open_->Dlg() : nullptr;
  if (!dlg) return -1;
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? reinterpret_cast<HTREEITEM>(parent) : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  // The image fields were zeroed above, so both states of the item use image 0.
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<wchar_t*>(text.c_str());
  return static_cast<std::intptr_t>(::SendMessageW(dlg->Tree(), TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Also gives -1 when the combo reports CB_ERR, so the two cases can't be told apart.
int DbItemFlyout::AddComboItem(const std::wstring& text) {
  auto* dlg = IsOpen() ? open_->Dlg() : nullptr;
  return dlg ? static_cast<int>(::SendMessageW(dlg->Combo(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())))
             : -1;
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so the combo handler does not run; -1 clears the selection.
void DbItemFlyout::SetComboSelection(int index) {
  if (auto* dlg = IsOpen() ? open_->Dlg() : nullptr)
    ::SendMessageW(dlg->Combo(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Unlike the combo, the tree does notify: a changed selection calls the tree handler before this
// method returns.
void DbItemFlyout::SelectTreeItem(std::intptr_t item) {
  if (auto* dlg = IsOpen() ? open_->Dlg() : nullptr)
    ::SendMessageW(dlg->Tree(), TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item));
}

// The handler lives in the current dialog and is dropped silently when there is none. It has to be
// set again after each Show, as does the tree handler.
void DbItemFlyout::SetComboSelectionHandler(const std::function<void(int)>& handler) {
  if (auto* dlg = IsOpen() ? open_->Dlg() : nullptr) dlg->comboSelection = handler;
}

void DbItemFlyout::SetTreeSelectionHandler(const std::function<void(std::intptr_t)>& handler) {
  if (auto* dlg = IsOpen() ? open_->Dlg() : nullptr) dlg->treeSelection = handler;
}

// Deleting TVI_ROOT removes all items at once; false can also mean that no flyout is open.
bool DbItemFlyout::ClearTree() {
  auto* dlg = IsOpen() ? open_->Dlg() : nullptr;
  return dlg && ::SendMessageW(dlg->Tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)) != 0;
}

bool DbItemFlyout::ClearCombo() {
  auto* dlg = IsOpen() ? open_->Dlg() : nullptr;
  if (!dlg) return false;
  ::SendMessageW(dlg->Combo(), CB_RESETCONTENT, 0, 0);
  // CB_RESETCONTENT returns no failure, so success is judged by the remaining count.
  return ::SendMessageW(dlg->Combo(), CB_GETCOUNT, 0, 0) == 0;
}

}  // namespace component_explorer_panel
