// The calculation control options window.
#include "options/stabivo/ui/options_dlg.h"

#include <utility>

#include "options/stabivo/core_data.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/guard.h"
#include "platform/base/message_box.h"
#include "platform/comctl/comctl.h"
#include "platform/core/product_functions.h"
#include "platform/host/button_pictures.h"
#include "platform/mfc/olectl.h"

namespace stabivo {
namespace {

// Control ids of the four grids, indexed by page id; the same index selects the entry in m_grids
// and kHelp and the grid number given to the controller. The last two are out of numeric order:
// page 2 is control 1007 and page 3 is 1006. The event map below pairs 1007 with the OnGrid2
// handlers and 1006 with OnGrid3, so both places must change together.
constexpr int kGridIds[4] = {1004, 1005, 1007, 1006};
// Gap in pixels between the window edge, the tab control, the grids and the buttons.
constexpr int kMargin = 7;

struct PageHelp {
  unsigned topic;
  const char* name;
};
constexpr PageHelp kHelp[4] = {
    {8014, "hlp_cco_finishing"}, {8015, "hlp_cco_refine"}, {8024, "hlp_cco_solving"}, {8023, "hlp_cco_saving"}};

// Reads event argument i as a long. A missing argument or one that cannot be converted gives -1,
// so callers must expect -1 as a row, column or coordinate. The conversion also reads through
// by-reference variants.
long DlgArgLong(const std::vector<_variant_t>& args, std::size_t i) {
  if (i >= args.size()) return -1;
  VARIANT v;
  VariantInit(&v);
  if (FAILED(VariantChangeType(&v, const_cast<VARIANT*>(static_cast<const VARIANT*>(&args[i])), 0, VT_I4))) return -1;
  return v.lVal;
}
// Writes an event's by-reference flag so that the grid sees the handler's answer. True is stored
// as -1, the automation value for true. An argument that is missing, has another type or holds a
// null pointer is left untouched.
void DlgSetRefBool(const std::vector<_variant_t>& args, std::size_t i, bool value) {
  if (i >= args.size()) return;
  const VARIANT& a = args[i];
  if (a.vt == (VT_I2 | VT_BYREF) && a.piVal) *a.piVal = value ? -1 : 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(Dlg, mfc::CDialog)
  ON_NOTIFY(TCN_SELCHANGING, 1000, &Dlg::OnTabChanging)
  ON_NOTIFY(TCN_SELCHANGE, 1000, &Dlg::OnTabChange)
  ON_COMMAND(9, &Dlg::ShowPageHelp)
  ON_MESSAGE(WM_HELP, &Dlg::OnHelpMessage)
  ON_COMMAND(1011, &Dlg::OnReset)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_EVENT(1004, gridkit::event::kBeforeEdit, &Dlg::OnGrid0BeforeEdit)
  ON_EVENT(1004, gridkit::event::kValidateEdit, &Dlg::OnGrid0ValidateEdit)
  ON_EVENT(1004, gridkit::event::kAfterEdit, &Dlg::OnGrid0AfterEdit)
  ON_EVENT(1004, gridkit::event::kChangeEdit, &Dlg::OnGrid0ChangeEdit)
  ON_EVENT(1004, gridkit::event::kKeyDown, &Dlg::OnGrid0KeyDown)
  ON_EVENT(1004, gridkit::event::kAfterCollapse, &Dlg::OnGrid0AfterCollapse)
  ON_EVENT(1004, gridkit::event::kClick, &Dlg::OnGrid0Click)
  ON_EVENT(1004, gridkit::event::kCellButtonClick, &Dlg::OnGrid0CellButtonClick)
  ON_EVENT(1004, gridkit::event::kBeforeMouseDown, &Dlg::OnGrid0BeforeMouseDown)
  ON_EVENT(1005, gridkit::event::kBeforeEdit, &Dlg::OnGrid1BeforeEdit)
  ON_EVENT(1005, gridkit::event::kValidateEdit, &Dlg::OnGrid1ValidateEdit)
  ON_EVENT(1005, gridkit::event::kAfterEdit, &Dlg::OnGrid1AfterEdit)
  ON_EVENT(1005, gridkit::event::kChangeEdit, &Dlg::OnGrid1ChangeEdit)
  ON_EVENT(1005, gridkit::event::kKeyDown, &Dlg::OnGrid1KeyDown)
  ON_EVENT(1005, gridkit::event::kAfterCollapse, &Dlg::OnGrid1AfterCollapse)
  ON_EVENT(1005, gridkit::event::kClick, &Dlg::OnGrid1Click)
  ON_EVENT(1005, gridkit::event::kCellButtonClick, &Dlg::OnGrid1CellButtonClick)
  ON_EVENT(1005, gridkit::event::kBeforeMouseDown, &Dlg::OnGrid1BeforeMouseDown)
  ON_EVENT(1007, gridkit::event::kBeforeEdit, &Dlg::OnGrid2BeforeEdit)
  ON_EVENT(1007, gridkit::event::kValidateEdit, &Dlg::OnGrid2ValidateEdit)
  ON_EVENT(1007, gridkit::event::kAfterEdit, &Dlg::OnGrid2AfterEdit)
  ON_EVENT(1007, gridkit::event::kChangeEdit, &Dlg::OnGrid2ChangeEdit)
  ON_EVENT(1007, gridkit::event::kKeyDown, &Dlg::OnGrid2KeyDown)
  ON_EVENT(1007, gridkit::event::kAfterCollapse, &Dlg::OnGrid2AfterCollapse)
  ON_EVENT(1007, gridkit::event::kClick, &Dlg::OnGrid2Click)
  ON_EVENT(1007, gridkit::event::kCellButtonClick, &Dlg::OnGrid2CellButtonClick)
  ON_EVENT(1007, gridkit::event::kBeforeMouseDown, &Dlg::OnGrid2BeforeMouseDown)
  ON_EVENT(1006, gridkit::event::kBeforeEdit, &Dlg::OnGrid3BeforeEdit)
  ON_EVENT(1006, gridkit::event::kValidateEdit, &Dlg::OnGrid3ValidateEdit)
  ON_EVENT(1006, gridkit::event::kAfterEdit, &Dlg::OnGrid3AfterEdit)
  ON_EVENT(1006, gridkit::event::kChangeEdit, &Dlg::OnGrid3ChangeEdit)
  ON_EVENT(1006, gridkit::event::kKeyDown, &Dlg::OnGrid3KeyDown)
  ON_EVENT(1006, gridkit::event::kAfterCollapse, &Dlg::OnGrid3AfterCollapse)
  ON_EVENT(1006, gridkit::event::kClick, &Dlg::OnGrid3Click)
  ON_EVENT(1006, gridkit::event::kCellButtonClick, &Dlg::OnGrid3CellButtonClick)
  ON_EVENT(1006, gridkit::event::kBeforeMouseDown, &Dlg::OnGrid3BeforeMouseDown)
END_MESSAGE_MAP()

Dlg::Dlg(const CADWindowIntegrationSpecifics& specifics, mfc::CWnd* parent)
    : COXUDialog(kTemplate, parent), tabrix::KeystrokeWindowBase(specifics.Keystrokes()), m_specifics(specifics) {}

void Dlg::DoDataExchange(mfc::CDataExchange* dx) {
  mfc::DDX_Control(dx, 1000, m_tab);
  mfc::DDX_Control(dx, 1011, m_resetButton);
  mfc::DDX_Control(dx, IDOK, m_okButton);
  mfc::DDX_Control(dx, IDCANCEL, m_cancelButton);
  mfc::DDX_Control(dx, 9, m_helpButton);
}

// The page is left out when the product configuration says that refinement is unavailable; a
// missing project, settings service or configuration counts as available.
bool Dlg::IsRefinementPageAvailable() const {
  const SCoreData& core = *SCoreData::Instance();
  if (!core.project) return true;
  auto settings = core.project->GetSettingsService();
  auto config = settings ? settings->GetProductConfiguration() : nullptr;
  return config ? config->IsRefinementAvailable() : true;  // nothing to ask: the page stays
}

BOOL Dlg::OnInitDialog() {
  COXUDialog::OnInitDialog();
  for (int i = 0; i < 4; ++i) {
    // A control that is not found leaves its entry empty, and LayoutControls then moves nothing at
    // all.
    HWND site = ::GetDlgItem(m_hWnd, kGridIds[i]);
    if (site) m_grids[i] = IVSFlexGrid(mfc::AfxEnableControlContainer()->ControlOf(site));
  }
  ::SetWindowPos(::GetDlgItem(m_hWnd, 1004), HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
  for (int id : {1005, 1007, 1006}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  RECT w{};
  ::GetWindowRect(m_hWnd, &w);
  // The layout below moves the child windows and not the dialog, so this opening size becomes the
  // smallest size the user can drag to.
  m_minTrackSize = {w.right - w.left, w.bottom - w.top};
  if (CreateSystemUIFont(m_font)) m_tab.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), TRUE);
  AddPage(0, 16);
  if (IsRefinementPageAvailable()) AddPage(1, 17);
  AddPage(2, 1032);
  AddPage(3, 45);
  // Runs after the font is set and the tabs exist, because the layout measures the height of the
  // first tab.
  LayoutControls();
  if (m_controller) {
    std::vector<IVSFlexGrid> grids(std::begin(m_grids), std::end(m_grids));
    GuardedVoid(L"Options", [&] { m_controller->Attach(m_hWnd, this, grids); });
  }
  // Selecting a tab by message sends no TCN_SELCHANGE, so OnTabChange does not run here. That is
  // why the first grid is shown and the others hidden by hand above; another starting tab would
  // need the same change there.
  m_tab.SetCurSel(0);
  m_minSizeKnown = true;
  return TRUE;
}

// Translates the tab position into a page id. Without the refinement page m_pageIds is {0, 2, 3},
// so the second tab (position 1) gives page 2, whose grid is control 1007.
int Dlg::GetCurrentPage() const {
  const int sel = m_tab.GetCurSel();
  return sel < 0 || sel >= static_cast<int>(m_pageIds.size()) ? 0 : m_pageIds[static_cast<std::size_t>(sel)];
}

void Dlg::AddPage(int pageId, int stringId) {
  // The page id serves as the insert position. When page 1 is skipped, position 2 lies past the
  // end and the tab control appends the tab, so the tabs stay in step with m_pageIds as long as
  // pages are added in ascending order.
  m_tab.InsertItem(pageId, ModuleString(stringId).c_str());
  m_pageIds.push_back(pageId);
}

void Dlg::LayoutControls() {
  // Size messages can arrive while the dialog is still being created, before the buttons and grids
  // are connected; nothing is moved until all of them exist.
  if (!m_okButton.m_hWnd || !m_cancelButton.m_hWnd || !m_helpButton.m_hWnd || !m_resetButton.m_hWnd) return;
  for (const auto& g : m_grids)
    if (!g) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int W = client.right, H = client.bottom;
  RECT item{};
  // Height of a tab label, or 0 while there are no tabs; it pushes both the page area and the OK
  // button down.
  const int h = m_tab.GetItemCount() > 0 && m_tab.SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item))
                    ? item.bottom - item.top
                    : 0;
  auto size_of = [](HWND wnd) {
    RECT r{};
    ::GetWindowRect(wnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  };
  const SIZE ok = size_of(m_okButton.m_hWnd);
  // Example with a 600 by 400 client area, a 75 wide OK button and 20 high tabs: okLeft is 518 and
  // okTop 27, the tab control spans 7 to 511 across and 7 to 393 down, and the page area runs from
  // (14, 34) to (504, 386).
  const int okLeft = W - kMargin - ok.cx, okTop = h + kMargin;
  ::MoveWindow(m_okButton.m_hWnd, okLeft, okTop, ok.cx, ok.cy, TRUE);
  ::MoveWindow(m_tab.m_hWnd, kMargin, kMargin, okLeft - 2 * kMargin, H - 2 * kMargin, TRUE);
  const RECT page{2 * kMargin, 2 * kMargin + h, okLeft - 2 * kMargin, H - 2 * kMargin};
  for (const auto& g : m_grids) {
    HWND site = ::GetParent(g.hWnd());
    // When a grid's window sits inside a site window of its own, the site is moved; a grid that is
    // a direct child of the dialog is moved itself.
    HWND target = site && site != m_hWnd ? site : g.hWnd();
    ::MoveWindow(target, page.left, page.top, page.right - page.left, page.bottom - page.top, TRUE);
  }
  const SIZE cancel = size_of(m_cancelButton.m_hWnd), help = size_of(m_helpButton.m_hWnd), reset = size_of(m_resetButton.m_hWnd);
  ::MoveWindow(m_cancelButton.m_hWnd, okLeft, okTop + ok.cy + kMargin, cancel.cx, cancel.cy, TRUE);
  ::MoveWindow(m_helpButton.m_hWnd, okLeft, okTop + ok.cy + cancel.cy + 2 * kMargin, help.cx, help.cy, TRUE);
  ::MoveWindow(m_resetButton.m_hWnd, okLeft, H - kMargin - reset.cy, reset.cx, reset.cy, TRUE);
}

void Dlg::OnSize(UINT type, int cx, int cy) {
  mfc::CDialog::OnSize(type, cx, cy);
  LayoutControls();
}

// Until OnInitDialog has finished, this records the current window size and sets no limit;
// afterwards it reports the recorded size as the minimum.
void Dlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (!info) return;
  if (m_minSizeKnown) {
    info->ptMinTrackSize = {m_minTrackSize.cx, m_minTrackSize.cy};
  } else if (m_hWnd) {
    RECT w{};
    ::GetWindowRect(m_hWnd, &w);
    m_minTrackSize = {w.right - w.left, w.bottom - w.top};
  }
}

// Comes before the selection changes, so GetCurrentPage still names the page being left and its
// grid can be handled while visible. A result of 0 lets the change go ahead.
void Dlg::OnTabChanging(NMHDR*, LRESULT* result) {
  const int page = GetCurrentPage();
  if (m_controller && page >= 0 && page < 4 && m_grids[page])
    GuardedVoid(L"Options", [&] { m_controller->cellEditor().ReselectCurrentCell(m_grids[page]); });
  if (result) *result = 0;
}

// The new tab is already selected here, so GetCurrentPage gives the page to show.
void Dlg::OnTabChange(NMHDR*, LRESULT* result) {
  const int page = GetCurrentPage();
  for (int i = 0; i < 4; ++i) {
    HWND grid = ::GetDlgItem(m_hWnd, kGridIds[i]);
    if (i == page) ::SetWindowPos(grid, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);  // above the tabs
    else ::ShowWindow(grid, SW_HIDE);
  }
  if (result) *result = 0;
}

void Dlg::OnReset() {
  CDlgReset reset(m_specifics, nullptr);
  reset.level = 0;
  // The dialog's level counts from 1 and the controller's index from 0, so level 1 is passed as 0.
  // Cancelling, or confirming without resetToLevel, changes nothing.
  if (reset.DoModal() == IDOK && reset.resetToLevel && m_controller) m_controller->Reset(reset.level - 1, 0);
}

void Dlg::ShowPageHelp() {
  const int page = GetCurrentPage();
  const PageHelp& h = kHelp[page >= 0 && page < 4 ? page : 0];
  ShowHelpTopic(h.topic, h.name);
}

LRESULT Dlg::OnHelpMessage(WPARAM, LPARAM) {
  ShowPageHelp();
  return TRUE;
}

// Closes the window with IDOK if the controller's check agrees; without a controller, OK leaves it
// open. The message shown first when analysisByte is 0 does not affect that decision.
void Dlg::OnOK() {
  if (SCoreData::Instance()->analysisByte == 0) {
    std::wstring text = ModuleString(34);
    if (auto* f = platform::core::GetProductDependentFunctionsInterface()) {
      const std::wstring name = f->ProductName(), branded = f->ProductNameBranded();
      // Without the product interface the placeholders stay in the text. The search resumes behind
      // each inserted name: a 5 character name put in at position 4 continues at 9, so a name that
      // contained its own placeholder could not loop for ever.
      for (const auto& [key, by] : {std::pair<const wchar_t*, const std::wstring*>{L"__PRODUCT_NAME_BRANDED__", &branded},
                                    {L"__PRODUCT_NAME_SHORT__", &name},
                                    {L"__PRODUCT_NAME__", &name}})
        for (std::size_t at = 0; (at = text.find(key, at)) != std::wstring::npos; at += by->size())
          text.replace(at, std::wcslen(key), *by);
    }
    platform::MessageBoxRequest r;
    r.owner = m_hWnd;
    r.text = text;
    r.caption = BuildProductCaption();
    platform::ShowMessageBox(r);
    // The note does not stand in for the check: closing on it alone would write options that
    // were never checked.
  }
  if (m_controller && m_controller->CheckClose()) EndDialog(IDOK);
}

// Unpacks the event arguments by position. The controller answers true when an edit may go on,
// while the grid expects a cancel flag, so the answer is negated before it is written back to
// argument 2.
void Dlg::OnGridEvent(int index, DISPID event, const std::vector<_variant_t>& args) {
  if (!m_controller) return;
  switch (event) {
    case gridkit::event::kBeforeEdit:
      DlgSetRefBool(args, 2, !m_controller->OnBeforeEdit(index, DlgArgLong(args, 0), DlgArgLong(args, 1)));
      break;
    case gridkit::event::kValidateEdit:
      DlgSetRefBool(args, 2, !m_controller->OnValidateEdit(index, DlgArgLong(args, 0), DlgArgLong(args, 1)));
      break;
    case gridkit::event::kAfterEdit: m_controller->OnAfterEdit(index, DlgArgLong(args, 0), DlgArgLong(args, 1)); break;
    case gridkit::event::kChangeEdit: m_controller->OnChangeEdit(index); break;
    case gridkit::event::kKeyDown: {
      short key = static_cast<short>(DlgArgLong(args, 0));
      m_controller->OnKeyDown(index, &key, static_cast<int>(DlgArgLong(args, 1)));
      break;
    }
    case gridkit::event::kClick: m_controller->OnClick(index); break;
    case gridkit::event::kAfterCollapse:
      // State 2 is passed on as collapsed; other values, including the -1 of a missing argument,
      // count as expanded.
      m_controller->OnAfterCollapse(index, DlgArgLong(args, 0), DlgArgLong(args, 1) == 2);
      break;
    case gridkit::event::kCellButtonClick:
      m_controller->OnCellButtonClick(index, DlgArgLong(args, 0), DlgArgLong(args, 1));
      break;
    case gridkit::event::kBeforeMouseDown: {
      // Arguments 2 and 3 are the mouse position. The controller's answer is not used: the cancel
      // flag in argument 4 is set to false, so the press goes on to the grid.
      m_controller->OnBeforeMouseDown(index, static_cast<int>(DlgArgLong(args, 2)), static_cast<int>(DlgArgLong(args, 3)));
      DlgSetRefBool(args, 4, false);
      break;
    }
    default: break;
  }
}

}  // namespace stabivo
