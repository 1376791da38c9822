/*
 * Runs a panel where the user edits a table of parameters beside a toolbar and an occasional
 * question about units. The frame builds the windows first; its one-time content load then creates
 * the logic and an adapter through which the logic reaches the grid, the toolbar, the clipboard
 * and the host's parameter manager. OK has the logic validate the table and hands its parameters
 * to the manager, while Close gives the manager back a snapshot taken earlier. An edit made in the
 * host locks the table until its completion arrives, possibly after the frame is gone, so the
 * adapter can be cut loose from the frame.
 */
#include "panels/results/user_params_panel/user_params_frame.h"

#include <algorithm>
#include <cwctype>
#include <set>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "common/services/product_identity.h"
#include "common/services/product_settings.h"
#include "panels/host/tabrix_app.h"
#include "platform/flexgrid/grid.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/results/toolbar_text.h"
#include "panels/results/user_params_panel/user_params_texts.h"
#include "panels/results/equation_goals/equation_goal_frame.h"
#include "panels/study/study_splitter.h"
#include "platform/base/message_box.h"
#include "platform/host/equation_goal.h"
#include "platform/host/menu_handler.h"
#include "platform/winapi/clipboard_text.h"

namespace user_params_panel {

using user_params_logic::IUserParamsClientUI;
using user_params_logic::IUserParamsLogic;

// Message boxes stay over the host application until answered.
constexpr UINT kTaskModal = 0x00002000;

namespace {

// Gives an empty string when the clipboard cannot be opened, so a caller cannot tell that case
// from an empty text.
std::wstring ReadClipboard(HWND owner) {
  std::wstring text;
  if (!OpenClipboard(owner)) return text;
  // The handle stays the clipboard's property: the text is copied out before CloseClipboard, and
  // the handle is not freed here.
  text = platform::winapi::ClipboardBlockText(GetClipboardData(CF_UNICODETEXT));
  CloseClipboard();
  return text;
}

// True only when the system has taken the new text. The old content is already gone by the time
// the allocation is tried.
bool WriteClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  bool done = false;
  // SetClipboardData wants a movable block, and CF_UNICODETEXT ends with a null character: "abc"
  // takes 4 characters, 8 bytes.
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
    if (auto* chars = static_cast<wchar_t*>(GlobalLock(block))) {
      std::copy(text.c_str(), text.c_str() + text.size() + 1, chars);
      GlobalUnlock(block);
      // A block the clipboard has accepted belongs to the system, so it must not be freed or
      // written to from here on.
      done = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    } else {
      GlobalFree(block);
    }
  }
  CloseClipboard();
  return done;
}

}  // namespace

namespace {
// The product's look for the table's marker pictures; without the product's style, the plain
// pictures at the usual size (a marker without its picture would leave its column empty).
class ProductStyle : public user_params_logic::IProductStyle {
 public:
  // The look stays -1 when there is no product style to ask.
  int GetCadType() override {
    int look = -1, a = 0, b = 0;
    if (auto style = GetProductUIStyle()) style->GetCadLook(look, a, b);
    return look;
  }
  // A missing style, or one that reports a width of zero or less, gives 16. The height is read
  // only because the call fills both.
  int GetIconSize() override {
    int width = 0, height = 0;
    if (auto style = GetProductUIStyle()) style->GetIconSize(width, height);
    return width > 0 ? width : 16;
  }
};
}  // namespace

// Turns a menu command id back into an item index: with 5 items, 1002 gives 2, while 1005 and 0
// give -1. The subtraction is done in a wider signed type, since in UINT an id below 1000 would
// wrap to a huge number.
int MenuChoiceToIndex(UINT chosen, int count) {
  const long long index = static_cast<long long>(chosen) - 1000;
  return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

// The logic's client UI: every operation answered with the frame's grid, toolbar and manager.
class CUIMockup : public IUserParamsClientUI,
                  public CZNQAPIBaseClass<CUIMockup>,
                  public boost::enable_shared_from_this<CUIMockup> {
 public:
  // The frame is held as a plain pointer, so the frame has to call Detach before it goes.
  explicit CUIMockup(CUserParamsFrame* frame) : frame_(frame) {}
  ~CUIMockup() override { DropSession(); }
  /// The frame is going: later calls (a host edit ending late) find no frame and do nothing.
  void Detach() {
    DropSession();
    frame_ = nullptr;
  }

  long QueryInterface(boost::any& r) override { return AnswerQuery<IUserParamsClientUI, IZNQUnknown>(r); }
  FlexGrid::IFlexGrid* GetGrid() override { return frame_ ? frame_->Grid() : nullptr; }
  // The folder of the UI resource library, as the platform reports the library's path; the
  // path as it is when it names no folder.
  void GetResourceFolder(std::wstring& folder) override {
    folder = services::GetPlatformModulePath(L"ZNQ_UI_res.dll");
    const auto cut = folder.find_last_of(L"\\/");
    // Cuts the separator as well: C:\app\x.dll becomes C:\app.
    if (cut != std::wstring::npos) folder.resize(cut);
  }
  boost::shared_ptr<IUnitsSystem> GetUnitsSystem() override {
    return Manager() ? Manager()->GetUnitsSystem() : boost::shared_ptr<IUnitsSystem>();
  }
  void GetClipboardText(std::wstring& text) override { text = ReadClipboard(frame_ ? frame_->m_hWnd : nullptr); }
  // Puts an empty text on the clipboard instead of just emptying it, so the Unicode text format is
  // still offered afterwards.
  void ClearClipboard() override { WriteClipboard(frame_ ? frame_->m_hWnd : nullptr, std::wstring()); }
  // This and the other switches end in the toolbar's state table; without a frame or toolbar the
  // request is dropped.
  void EnableUndo(bool on) override { Enable(kCmdUndo, on); }
  void EnableRemove(bool on) override { Enable(kCmdRemove, on); }
  void EnableApply(bool on) override { Enable(kCmdApply, on); }
  void EnableCopy(bool on) override { Enable(kCmdCopy, on); }
  void EnableAdd(bool on) override { Enable(kCmdAdd, on); }
  void EnablePaste(bool on) override { Enable(kCmdPaste, on); }
  bool ConvertValueText(const boost::shared_ptr<IUnitsSystem>& units, const std::wstring& in, int quantity, bool toDisplay,
                        std::wstring& out) override {
    auto manager = Manager();
    // Without a manager the conversion counts as failed and the output is left as it came.
    return manager && manager->ConvertValueText(units, in, quantity, toDisplay, out);
  }
  bool IsNameTaken(const std::wstring& id, const std::wstring& name) override {
    // With no manager to ask, no name counts as taken.
    return Manager() && Manager()->IsNameTaken(id, name);
  }
  void GetItemName(std::wstring& origin, const ParamPtr& p) override {
    if (Manager()) Manager()->GetItemName(origin, p);
  }
  bool IsProtected(const ParamPtr& p) override { return Manager() && Manager()->IsParameterLocked(p); }
  int ShowContextMenu(POINT point, const znq_shared_array<MenuCommand>& items) override {
    auto menu = znq_controls::CreateMenu();
    if (!menu) return -1;
    const int count = static_cast<int>(items.size());
    // The ids start at 1000 because MenuChoiceToIndex takes the same 1000 off again; the two must
    // change together.
    for (int i = 0; i < count; ++i)
      menu->AddItem(items[static_cast<std::size_t>(i)].text.c_str(), items[static_cast<std::size_t>(i)].bitmap.c_str(),
                    static_cast<UINT>(1000 + i), false, true, false);
    HWND owner = GetGrid() ? GetGrid()->GetHwnd() : nullptr;
    return MenuChoiceToIndex(menu->Track(owner, true, point.x, point.y), count);
  }
  bool CopyToClipboard(const std::wstring& text) override {
    return WriteClipboard(frame_ ? frame_->m_hWnd : nullptr, text);
  }
  void EnableEditInHost(bool on) override { Enable(kCmdEditInHost, on); }
  void EditInHost(const ParamPtr& parameter) override;
  void CreateParameter(ParamPtr& p) override {
    if (Manager()) Manager()->CreateParameter(p);
  }
  // A returned 0 may be a real value or no value at all, so callers have to look at the flag. It
  // is cleared first to cover the case without a manager.
  int GetDerivedQuantity(const ParamPtr& p, bool& known) override {
    known = false;
    return Manager() ? Manager()->GetHostValue(p, known) : 0;
  }
  void RefreshOriginFilter() override {
    if (frame_ && frame_->Toolbar()) frame_->Toolbar()->UpdateParametersCombo();
  }
  void ShowMessage(const std::wstring& text) override {
    ::MessageBoxW(frame_ ? frame_->m_hWnd : nullptr, text.c_str(), Caption().c_str(), MB_OK | kTaskModal);
  }

 private:
  // Looked up through the frame at each call and not cached, so after Detach every caller gets
  // null.
  boost::shared_ptr<IUserParamsManager> Manager() const { return frame_ ? frame_->Manager() : nullptr; }
  void Enable(int id, bool on) {
    if (frame_ && frame_->Toolbar()) frame_->Toolbar()->SetCommandEnabled(id, on);
  }
  // The cleanup function takes the session as its argument, so whoever wants it run must do so
  // before calling this.
  void DropSession() {
    session_.reset();
    cleanup_ = nullptr;
  }
  void OnHostEditEnded(const ParamPtr& parameter, bool accepted);

  // Not owned, and null after Detach: each use needs a test.
  CUserParamsFrame* frame_;
  IUserParamsManager::Session session_;
  IUserParamsManager::Cleanup cleanup_;
};

// Hands one parameter to the host for editing. The manager first gets the whole table, then
// prepares the parameter and starts the edit; the table is locked last and stays so until
// OnHostEditEnded. Any early return leaves it unlocked.
void CUIMockup::EditInHost(const ParamPtr& parameter) {
  if (!frame_ || !frame_->Project() || !parameter) return;
  auto manager = Manager();
  auto logic = frame_->Logic();
  if (!manager || !logic) return;
  // The host edits against the table as it stands; a table it refuses is not edited there.
  std::wstring refusal;
  if (!manager->SetParameters(logic->GetParameters(), refusal)) {
    ShowMessage(refusal);
    return;
  }
  manager->PrepareParameterEdit(parameter);
  // The host may end its edit after the panel closed: the completion holds the adapter weakly.
  boost::weak_ptr<CUIMockup> self = weak_from_this();
  IUserParamsManager::Session session;
  IUserParamsManager::Cleanup cleanup;
  manager->BeginHostEdit(
      parameter,
      [self, parameter](bool accepted) {
        if (auto adapter = self.lock()) adapter->OnHostEditEnded(parameter, accepted);
      },
      session, cleanup);
  // Kept so that OnHostEditEnded can pass the session to its cleanup when the host reports the
  // end.
  session_ = session;
  cleanup_ = cleanup;
  logic->Lock();
}

// Undoes what EditInHost set up. A cancelled edit also unlocks the table and refreshes the
// external names and values; only an accepted one updates the parameter's row.
void CUIMockup::OnHostEditEnded(const ParamPtr& parameter, bool accepted) {
  if (session_) {
    // Must come before DropSession, which clears both the session and this function.
    if (cleanup_) cleanup_(session_);
    DropSession();
  }
  if (!frame_) return;
  auto logic = frame_->Logic();
  if (!logic) return;
  logic->Unlock();
  logic->SetExternals(frame_->BuildExternals());
  if (accepted) logic->UpdateParameter(parameter);
}

// ---- toolbar ----

CUserParamsToolBar::CUserParamsToolBar(CUserParamsFrame* frame) : CMVToolBarEx(15), frame_(frame) {}

// The combo's window exists only if AddSystemButtons managed to create it.
CUserParamsToolBar::~CUserParamsToolBar() {
  if (filter_.m_hWnd) filter_.DestroyWindow();
}

// Adds the base's buttons, then the panel's own, and lastly the filter button, over which a check
// combo is laid. The button's width must be set before its rectangle is read, because the combo is
// created with that rectangle.
void CUserParamsToolBar::AddSystemButtons() {
  CMVToolBarEx::AddSystemButtons();
  AddButton(kCmdAdd, 0, L"IDB_DB_USER_PARAMS", nullptr);
  AddButton(kCmdRemove, 0, L"IDB_DB_REMOVE", nullptr);
  AddButton(-1, 1, nullptr, nullptr);
  AddButton(kCmdCopy, 0, L"IDB_A_COPY", nullptr);
  AddButton(kCmdCopyAll, 0, L"IDB_A_COPY_ALL", nullptr);
  AddButton(kCmdPaste, 0, L"IDB_A_PASTE", nullptr);
  // The product's pictures are outside the system: the buttons show their short names.
  for (int id : {kCmdAdd, kCmdRemove, kCmdCopy, kCmdCopyAll, kCmdPaste})
    results_panel::ShowButtonText(*this, id, results_panel::ButtonLabel(*this, id));
  AddTextButton(kGroupFilter, BTNS_WHOLEDROPDOWN);
  // The check combo covers the button; the button still carries its caption, which the overflow
  // menu shows when the bar is narrow.
  const std::wstring caption = Text(kGroupFilter);
  // The text up to the first line break is the caption: "Filter\nShow groups" gives "Filter".
  // Without a break, find returns npos and substr keeps the whole text.
  results_panel::ShowButtonText(*this, kGroupFilter, caption.substr(0, caption.find(L'\n')));
  RECT r{};
  const int index = CommandToIndex(kGroupFilter);
  if (index >= 0) {
    // Wide enough for the caption and the drop-down arrow.
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_SIZE | TBIF_BYINDEX;
    info.cx = 110;
    SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
  }
  if (index >= 0) SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  filter_.SetButtonStyle(true);
  filter_.SetCaption(caption.substr(0, caption.find(L'\n')).c_str());
  if (filter_.Create(0x50200223, r, this, kGroupFilter)) {
    // Hands over the toolbar's own font, so that the combo's caption matches the buttons beside
    // it.
    filter_.SendMessage(WM_SETFONT, static_cast<WPARAM>(SendMessage(WM_GETFONT, 0, 0)), TRUE);
    filter_.SetCheckChangedHandler([this] { OnComboCheckChanged(); });
  }
}

// The combo is a separate window and does not move with its button. The base places the buttons
// first; only then is the button's rectangle current.
void CUserParamsToolBar::RepositionControls() {
  CMVToolBarEx::RepositionControls();
  const int index = CommandToIndex(kGroupFilter);
  if (index < 0 || !filter_.m_hWnd) return;
  RECT r{};
  SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  filter_.MoveTo(r);
  // In a narrow bar the filter's button goes behind the overflow with the others: the combo
  // then must not lie over the system buttons.
  RECT client{};
  GetClientRect(&client);
  // Counts each system button as a square as high as the bar. With a bar 400 wide and 24 high and
  // 3 such buttons the limit is 328: a filter ending at 320 is shown, one ending at 340 is hidden.
  const int limit = client.right - (client.bottom - client.top) * SystemButtonCount();
  ::ShowWindow(filter_.m_hWnd, r.right <= limit ? SW_SHOWNA : SW_HIDE);
}

void CUserParamsToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (ui) ui->Enable(IsCommandEnabled(static_cast<int>(ui->m_nID)));
}

// The panel's own text wins; an id without one is left to the base.
BOOL CUserParamsToolBar::GetButtonText(UINT id, mfc::CString& text) {
  const std::wstring own = Text(static_cast<int>(id));
  if (own.empty()) return CMVToolBarEx::GetButtonText(id, text);
  text = own.c_str();
  return 1;
}

// The filter combo counts as part of the bar, although the base knows nothing of it.
bool CUserParamsToolBar::OwnsWindow(const HWND& window) {
  if (window && window == filter_.m_hWnd) return true;
  return CMVToolBarEx::OwnsWindow(window);
}

void CUserParamsToolBar::SetCommandEnabled(int id, bool enabled) { states_[id] = enabled; }

// A command whose state was never set counts as enabled, so buttons work before the logic has
// reported anything.
bool CUserParamsToolBar::IsCommandEnabled(int id) const {
  const auto found = states_.find(id);
  return found == states_.end() || found->second;
}

// Rebuilds the filter from the origins of the current parameters, each listed once and in sorted
// order. The groups recorded as unchecked are collected before the old list is cleared, so that
// they can be shown unchecked again.
void CUserParamsToolBar::UpdateParametersCombo() {
  std::set<std::wstring> groups;
  auto logic = frame_ ? frame_->Logic() : nullptr;
  auto manager = frame_ ? frame_->Manager() : nullptr;
  if (logic && manager)
    for (const auto& p : logic->GetParameters()) {
      std::wstring origin;
      manager->GetItemName(origin, p);
      groups.insert(origin);
    }
  std::set<std::wstring> hidden;
  for (const auto& item : items_)
    if (!item.state) hidden.insert(item.group);
  // Deletes from the last index down, since removing an item shifts those after it.
  if (filter_.m_hWnd)
    for (int i = static_cast<int>(filter_.SendMessage(CB_GETCOUNT, 0, 0)) - 1; i >= 0; --i) filter_.DeleteItem(i);
  items_.clear();
  for (const auto& group : groups) {
    // A single group leaves the combo empty, as there is nothing to choose between. The item goes
    // in at items_.size() before the push below, so combo positions and items_ indices stay equal.
    if (groups.size() != 1 && filter_.m_hWnd)
      filter_.SetItem(static_cast<int>(items_.size()), group.c_str(), !hidden.count(group));
    // Remembered as shown: a group left unchecked is reported again by the next check change.
    items_.push_back({group, true});
  }
}

// Compares each check with its remembered state and passes on only the differences. With fewer
// than two groups the combo holds no items, so there is nothing to compare.
void CUserParamsToolBar::OnComboCheckChanged() {
  if (items_.size() < 2 || !frame_) return;
  auto logic = frame_->Logic();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const bool checked = filter_.GetCheck(static_cast<int>(i));
    if (checked == items_[i].state) continue;
    // ToggleOriginRows is not told the new state, so it has to be called exactly once per change;
    // recording the state here keeps the next pass from repeating it.
    items_[i].state = checked;
    if (logic) logic->ToggleOriginRows(items_[i].group);
  }
}

// ---- the units message pane ----

CUserParamPaneDialog::~CUserParamPaneDialog() = default;

CWrogUnitMessagePaneDialog::CWrogUnitMessagePaneDialog(const boost::shared_ptr<IZNQGUIProject>& project,
                                                       CUserParamsFrame* frame)
    : CUserParamPaneDialog(project), frame_(frame) {}

// Builds the question: a message, three radio buttons and two buttons. The position of a radio
// button is also the value GetChoice returns: 0 goes back to the table, 1 accepts it, and 2
// accepts it and turns the units check off. The first is checked at the start.
void CWrogUnitMessagePaneDialog::FillFlyout(ParametricStudy::Flyout::Dialog* flyout) {
  if (!flyout) return;
  flyout->SetHeaderColor(2);
  flyout->SetTitle(Text(61330).c_str());
  if (flyout->AddStaticBox(text_) == 0 && text_) {
    text_->SetBackgroundColor(2);
    text_->SetText(Text(61331).c_str());
  }
  const int texts[3] = {61029, 61332, 61333};
  for (int i = 0; i < 3; ++i) {
    // A radio button that cannot be made is skipped, which is why the other methods test each
    // pointer.
    if (flyout->AddRadioBtn(radios_[i]) != 0 || !radios_[i]) continue;
    connections_.push_back(radios_[i]->ConnectClicked([this, i] { Check(i); }));
    radios_[i]->SetBackgroundColor(2);
    radios_[i]->SetText(Text(texts[i]).c_str());
    radios_[i]->SetCheck(i == 0);
  }
  flyout->AddButton(2, L"IDB_A_CANCEL", Text(13082).c_str(), 1);
  flyout->AddButton(kUnitsPaneOk, L"IDB_DB_OK", nullptr, 1);
  connections_.push_back(flyout->ConnectButtonClicked(kUnitsPaneOk, [this] { OnOk(); }));
  connections_.push_back(flyout->ConnectButtonClicked(2, [this] { OnCancel(); }));
}

// Keeps the three radio buttons exclusive by hand: a click on the second sets it and clears the
// first and third.
void CWrogUnitMessagePaneDialog::Check(int index) {
  for (int i = 0; i < 3; ++i)
    if (radios_[i]) radios_[i]->SetCheck(i == index);
}

// Anything but a confirmed question counts as 0, whatever is checked. When confirmed, the lowest
// checked button wins, and none checked gives 1.
int CWrogUnitMessagePaneDialog::GetChoice() {
  if (!confirmed_) return 0;
  bool checked[3] = {false, false, false};
  for (int i = 0; i < 3; ++i)
    if (radios_[i]) radios_[i]->GetCheck(&checked[i]);
  if (checked[0]) return 0;
  if (checked[1]) return 1;
  if (checked[2]) return 2;
  return 1;
}

void CWrogUnitMessagePaneDialog::OnOk() {
  // Set before GetChoice is asked, which would otherwise answer 0 and leave the setting unchanged.
  confirmed_ = true;
  if (GetChoice() == 2) services::SetCheckUnitsConsistency(false);
  // Comes last, because the frame may accept the table and close the panel from within this call.
  if (close_) close_();
}

void CWrogUnitMessagePaneDialog::OnCancel() {
  // The pane is reused for later questions, so an earlier confirmation has to be taken back.
  confirmed_ = false;
  if (close_) close_();
}

// ---- the frame ----

namespace {
// What the question keeps at the least: its message and choices whole.
constexpr int kLeastFlyoutWidth = 260;

// A sixth-or-so of the panel, but never so narrow that the message and choices are cut off;
// in a pane too narrow for both the question and the table's first column, the question
// takes the whole pane (the table comes back when it is answered).
int FlyoutWidth(int panelWidth, int leastTableWidth) {
  // With 200 needed for the table, a panel of 2000 gives the question 300; one of 1000 gives 260,
  // as 15% would be only 150; one of 400 would leave the table 140, so the question gets all 400.
  const int share = std::max(static_cast<int>(panelWidth * 0.15), kLeastFlyoutWidth);
  if (panelWidth - share < leastTableWidth) return std::max(0, panelWidth);
  return share;
}
}  // namespace

// The table's fixed columns, its first column and its scroll bar: less than that shows a person
// no parameter at all.
int CUserParamsFrame::LeastTableWidth() const {
  gridkit::GridColumnsView view;
  // Without a grid, or when its columns cannot be read, 60 stands in for the measured width.
  if (!grid_.grid || !gridkit::ViewGridColumns(grid_.grid->GetHwnd(), view)) return 60;
  // The font handle comes along with the view and is released here, as only the widths are used.
  if (view.font) DeleteObject(view.font);
  int least = 0;
  std::size_t c = 0;
  // Adds up the fixed columns, skips hidden ones of zero width, then adds the first visible one.
  // Widths of 30, 0, 120 and 80 with one fixed column give 30 + 120 = 150, before the scroll bar
  // and the margin of 4.
  for (; c < view.widths.size() && static_cast<long>(c) < view.fixed_cols; ++c) least += view.widths[c];
  while (c < view.widths.size() && view.widths[c] <= 0) ++c;
  if (c < view.widths.size()) least += view.widths[c];
  return least + GetSystemMetrics(SM_CXVSCROLL) + 4;
}

// Gives the question its column and shows the table only where it keeps its least width.
void CUserParamsFrame::PlaceFlyout(int panelWidth) {
  const int width = FlyoutWidth(panelWidth, LeastTableWidth());
  if (GetFlyoutPaneWidth() != width) SetFlyoutPaneWidth(width);
  // The width reaches the panel's only when FlyoutWidth gave the question the whole pane, so the
  // table hides in just that case and returns once there is room.
  if (grid_.grid) grid_.grid->Show(width >= panelWidth ? SW_HIDE : SW_SHOW);
}

CUserParamsFrame::CUserParamsFrame()
    : splitter_(std::make_unique<ParametricStudy::Splitter>()),
      flyout_(std::make_unique<ParametricStudy::Flyout::Dialog>(this, this)) {}

// Takes things down from the users to the used: the question pane before the flyout whose controls
// it holds, the flyout's window before its object, and the logic and manager only after the
// adapter can no longer reach them through the frame.
CUserParamsFrame::~CUserParamsFrame() {
  pane_.reset();
  snapshot_.clear();
  if (flyout_ && flyout_->m_hWnd) flyout_->DestroyWindow();
  flyout_.reset();
  // The host may still end an edit it started: the adapter forgets this frame first.
  if (adapter_) adapter_->Detach();
  logic_.reset();
  manager_.reset();
  adapter_.reset();
}

boost::shared_ptr<IZNQGUIProject> CUserParamsFrame::Project() const {
  return Owner() ? Owner()->GetGUIProject() : boost::shared_ptr<IZNQGUIProject>();
}

// Creates the splitter, the grid in its left pane and the flyout in its right one. Any failure
// returns FALSE, which makes the window's creation fail. The grid must exist before UpdateContent,
// where the logic sets it up.
BOOL CUserParamsFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL base = CMVFrame::OnCreateClient(cs, context);
  if (!splitter_->CreatePanes(this, true, false)) return FALSE;
  CMVFrameEx* left = splitter_->GetLeftPane();
  if (!left) return FALSE;
  RECT client{};
  GetClientRect(&client);
  if (!grid_.Create(left) || !grid_.grid) return FALSE;
  grid_.grid->Show(SW_SHOW);
  grid_.grid->Move(0, 0, client.right, client.bottom);
  // The logic is made later, in UpdateContent; a resize before that only moves the grid.
  left->SetResizeCallback([this, left](bool) {
    if (!grid_.grid) return;
    RECT r{};
    left->GetClientRect(&r);
    grid_.grid->Move(0, 0, r.right, r.bottom);
    grid_.grid->UpdateWallPaper();
    // A wider pane gives the columns their shares, a narrower one takes them back.
    if (logic_) logic_->FitColumns();
  });
  CMVFrameEx* right = splitter_->GetRightPane();
  if (!right || !flyout_->Create(right)) return FALSE;
  right->SetResizeCallback([this, right](bool) {
    if (!flyout_ || !flyout_->m_hWnd) return;
    RECT r{};
    right->GetClientRect(&r);
    flyout_->MoveWindow(0, 0, r.right, r.bottom, TRUE);
    flyout_->LayoutFlyout(true);
  });
  // The right pane stays hidden until UnitsCheck has a question to ask.
  splitter_->ShowRightPane(false);
  // Borrowed from the owner's panel record, and null if that holds another kind of toolbar.
  if (Owner()) toolbar_ = dynamic_cast<CUserParamsToolBar*>(Owner()->GetPanels().toolbar.get());
  splitter_->RecalcLayout();
  return base;
}

// Loads the panel once. The flag is set before the manager is looked up, so a host object without
// the interface is not asked again. The logic gets its grid setup and quantity types before the
// parameters.
void CUserParamsFrame::UpdateContent() {
  if (loaded_) return;
  loaded_ = true;
  if (Owner()) manager_ = boost::dynamic_pointer_cast<IUserParamsManager>(
                   QueryZNQInterface<IZNQUIUserParamsMgr>(Owner()->GetInitializeData().hostObject));
  if (!manager_) return;
  // Has to live in a shared_ptr, because EditInHost takes a weak pointer to the adapter from
  // itself.
  adapter_ = boost::shared_ptr<CUIMockup>(new CUIMockup(this));
  logic_ = user_params_logic::CreateUserParamsLogic(adapter_, boost::make_shared<ProductStyle>());
  if (!logic_) return;
  logic_->InitializeGrid();
  znq_shared_array<IUserParamsLogic::QuantityType> types;
  // Quantity 42 is placed first, outside the sort; the loop below skips it so that it is not
  // listed twice.
  types.push_back({Text(41324), 42});
  auto project = Project();
  std::vector<IUserParamsLogic::QuantityType> named;
  if (project)
    if (auto converter = project->GetUnitsConverter())
      for (int q = 1; q <= 156; ++q) {
        if (q == 42 || !equation_goal_panel::IsSelectableUnitsType(q) || !project->IsQuantityAvailable(q)) continue;
        const std::wstring name = converter->GetUnitsName(q).str();
        if (!name.empty()) named.push_back({name, q});
      }
  // Sorts by name without regard to case; quantities with equal names keep the order of their
  // numbers.
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
    return CZNQString(a.name.c_str()).CompareNoCase(b.name.c_str()) < 0;
  });
  for (auto& t : named) types.push_back(t);
  logic_->SetQuantityTypes(types);
  logic_->SetParameters(manager_->GetParameters(), BuildExternals());
  bool check = true;
  services::ReadCheckUnitsConsistency(check);
  logic_->EnableQuantityCheck(check);
  TakeSnapshot();
  if (toolbar_) toolbar_->UpdateParametersCombo();
}

// Collects the names and values that come from outside the table: the project's goals first, then
// the manager's two lists. Without a project the goals are left out; without a manager the result
// is empty.
znq_shared_array<IUserParamsLogic::External> CUserParamsFrame::BuildExternals() {
  znq_shared_array<IUserParamsLogic::External> externals;
  if (!manager_) return externals;
  const auto a = manager_->GetExternalItemsA();
  const auto b = manager_->GetExternalItemsB();
  externals.reserve(a.size() + b.size());
  auto project = Project();
  if (project)
    if (auto goals = project->GetGoalManager()) {
      znq_shared_array<boost::shared_ptr<IZNQUIGoal>> list;
      goals->GetGoals(list);
      for (const auto& goal : list)
        if (goal) externals.push_back({goal->GetId().str(), goal->GetName().str()});
    }
  for (const auto* items : {&a, &b})
    for (const auto& item : *items)
      if (item) externals.push_back({item->GetName(), item->GetValueText(project)});
  return externals;
}

// Holds clones, not the manager's own objects, for Close to give back. A parameter that yields no
// clone is left out.
void CUserParamsFrame::TakeSnapshot() {
  snapshot_.clear();
  if (!manager_) return;
  const auto parameters = manager_->GetParameters();
  snapshot_.reserve(parameters.size());
  for (const auto& p : parameters)
    if (auto copy = manager_->Clone(p)) snapshot_.push_back(copy);
}

bool CUserParamsFrame::ShowHelp() {
  services::HelpTopic{18002, "hlp_parameters"}.Show();
  return true;
}

// Returns true even when validation stops the panel from closing.
bool CUserParamsFrame::OnOk() {
  OnCommand(kCmdOk);
  return true;
}

// Most commands go to the logic and then on to the base class. OK is the exception: it returns
// from its own branch, and the panel closes only by way of Accept.
void CUserParamsFrame::OnCommand(int id) {
  switch (id) {
    case kCmdRemove:
      if (logic_) logic_->RemoveSelected();
      break;
    case kCmdUndo:
      if (logic_) logic_->Undo();
      break;
    case kCmdAdd:
      if (logic_) logic_->AddParameter();
      break;
    case kCmdCopy:
      if (logic_) logic_->CopySelection();
      break;
    case kCmdCopyAll:
      if (logic_) logic_->CopyAll();
      break;
    case kCmdPaste:
      if (logic_) logic_->Paste();
      break;
    case kCmdEditInHost:
      if (logic_) logic_->EditSelectedInHost();
      break;
    case kCmdClose:
      if (manager_) {
        // The set taken at opening goes back whatever the host makes of it: the panel closes.
        std::wstring refusal;
        manager_->SetParameters(snapshot_, refusal);
      }
      break;
    case kCmdApply:
      if (logic_) logic_->MarkApplied();
      // Taken anew from the manager, so a later Close returns to this state and not to the one at
      // opening.
      TakeSnapshot();
      break;
    case kCmdOk: {
      if (!logic_) return;
      int row = 0, second = 0;
      std::wstring name;
      // Codes 1 to 5 name an error and keep the panel open, 6 leads to the units question, and any
      // other accepts. Rows count from 0 here and from 1 in the messages, so row 0 is reported as
      // 1; code 3 reports two rows.
      const int code = logic_->Validate(row, second, name);
      std::wstring text;
      switch (code) {
        case 1: text = FormatText(47908, row + 1, 0); break;
        case 2: text = FormatText(47909, row + 1, 0); break;
        case 3: text = FormatText(47903, row + 1, second + 1); break;
        case 4: text = FormatText(47907, row + 1, 0); break;
        case 5: text = FormatText(47910, name); break;
        case 6: UnitsCheck(); return;
        default: Accept(); return;
      }
      ::MessageBoxW(m_hWnd, text.c_str(), Caption().c_str(), kTaskModal);
      return;
    }
    default:
      break;
  }
  CMVFrame::OnCommand(id);
}

// Hands the table to the manager and closes the panel, but only if the manager takes it.
void CUserParamsFrame::Accept() {
  if (!logic_ || !manager_) return;
  std::wstring refusal;
  if (!manager_->SetParameters(logic_->GetParameters(), refusal)) {
    // The host keeps its parameters: the panel stays open with the edits and says why.
    ::MessageBoxW(m_hWnd, refusal.c_str(), Caption().c_str(), MB_OK | kTaskModal);
    return;
  }
  logic_->MarkApplied();
  // Calls the base directly: this class's own handling of Close would put the snapshot back over
  // the parameters just accepted.
  CMVFrame::OnCommand(kCmdClose);
}

// Reads the setting anew each time, as the question itself may have turned it off. With the check
// off, the table is accepted without asking.
void CUserParamsFrame::UnitsCheck() {
  bool check = true;
  services::ReadCheckUnitsConsistency(check);
  if (!check) {
    Accept();
    return;
  }
  // Built on first use and kept, so a repeated question shows the radio buttons as they were left.
  if (!dynamic_cast<CWrogUnitMessagePaneDialog*>(pane_.get())) {
    ShowFlyoutPane(false);
    pane_ = boost::make_shared<CWrogUnitMessagePaneDialog>(Project(), this);
    pane_->FillFlyout(flyout_.get());
    pane_->SetCloseCallback([this] { OnWrongUnitsPaneClosed(); });
  }
  // Shown before the layout, because OnLayout places the question's column only while the right
  // pane is visible.
  ShowFlyoutPane(true);
  RECT client{};
  GetClientRect(&client);
  OnLayout(false);
  PlaceFlyout(client.right);
  if (splitter_->GetRightPane() && flyout_->m_hWnd) {
    RECT r{};
    splitter_->GetRightPane()->GetClientRect(&r);
    // The column has its final width by now, so the flyout can be stretched to fill it.
    flyout_->MoveWindow(0, 0, r.right, r.bottom, TRUE);
    flyout_->LayoutFlyout(true);
  }
}

// Runs for both buttons. The table is shown again first, as a narrow panel may have hidden it.
void CUserParamsFrame::OnWrongUnitsPaneClosed() {
  ShowFlyoutPane(false);
  if (grid_.grid) grid_.grid->Show(SW_SHOW);
  auto* pane = dynamic_cast<CWrogUnitMessagePaneDialog*>(pane_.get());
  // Choice 0, which includes Cancel, leaves the panel open with its edits.
  if (!pane || pane->GetChoice() == 0) return;
  Accept();
}

void CUserParamsFrame::OnLayout(bool) {
  // The grid and the flyout column follow the panel's size; the column keeps its width.
  if (!splitter_ || !splitter_->m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  // Moves the splitter with the old column width first; PlaceFlyout then fits that width to the
  // new size. A panel of zero width is left alone, since PlaceFlyout would hide the table.
  splitter_->MoveKeepingRightPaneWidth(0, 0, r.right, r.bottom);
  // The question takes its column beside the table at every size: the frame has already given
  // the splitter its new width, whose last column took all of the change (none of it when the
  // panel narrowed below the table's width).
  if (splitter_->IsRightPaneShown() && r.right > 0) PlaceFlyout(r.right);
}

void CUserParamsFrame::ShowFlyoutPane(bool show) {
  if (splitter_) splitter_->ShowRightPane(show);
}
int CUserParamsFrame::GetFlyoutPaneWidth() { return splitter_ ? splitter_->GetRightPaneWidth() : 0; }
void CUserParamsFrame::SetFlyoutPaneWidth(int width) {
  if (splitter_) splitter_->SetRightPaneWidth(width);
}

void RegisterUserParamsTabrixEntry() {
  tabrix::RegisterPanelEntry(kUserParamsTabrixEntry, [](tabrix::PanelBuild& b) {
    // Asks for the same interface as UpdateContent. A host object without it gets no toolbar or
    // frame from this entry.
    if (!boost::dynamic_pointer_cast<IUserParamsManager>(QueryZNQInterface<IZNQUIUserParamsMgr>(b.data.hostObject)))
      return;
    auto* frame = new CUserParamsFrame();
    // The toolbar is given the frame here; the frame finds the toolbar later through its owner, in
    // OnCreateClient.
    b.record.toolbar.reset(new CUserParamsToolBar(frame));
    b.record.frames.push_back(frame);
    b.fraction = 0.25;
  });
}

// Puts an empty builder under the same key.
void UnregisterUserParamsTabrixEntry() { tabrix::RegisterPanelEntry(kUserParamsTabrixEntry, {}); }

}  // namespace user_params_panel
