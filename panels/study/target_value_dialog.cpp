/*
 * Edits a goal's target value in a modal or modeless dialog as a constant, a table over a
 * parameter or a formula of it. The dialog works on its own copy of the target and holds three
 * child pages, one on show at a time, each with a combo that switches to the others. The pages
 * turn text into numbers and back through the dialog, which passes the work to the caller's
 * callbacks. OK validates the page on show and writes into the copy only what that page accepted.
 * The caller's target changes only after the modal run ends with IDOK.
 */
#include "panels/study/target_value_dialog.h"

#include <algorithm>
#include <vector>

#include "common/services/help_strings.h"
#include "controls/flex_grid.h"
#include "panels/study/panel_strings.h"
#include "panels/study/study_clipboard.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/comctl/comctl.h"
#include "platform/expr/expression_parser.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/menu_handler.h"

namespace ParametricStudy {

namespace {

constexpr int kTvDialogTemplate = 7049, kTvConstantTemplate = 7037, kTvTableTemplate = 7038,
              kTvFormulaTemplate = 7039;
constexpr int kTvOk = 7016, kTvCancel = 7017, kTvHelp = 7019;
// 7019 is the dialog's Help button and also the formula page's insert button. The two do not clash
// because each is looked up in its own window and sends WM_COMMAND to its own parent.
constexpr int kTvKindCombo = 7020, kTvEdit = 7025, kTvVariables = 7028, kTvInsertVariable = 7019;
constexpr int kTvAddRow = 7014, kTvRemoveRow = 7015;
// String ids for TargetValueText. The kind names take 7040 to 7042, one for each kind, so
// kTvKindNames plus the kind number gives the name.
constexpr int kTvKindNames = 7040, kTvInvalidValue = 7043, kTvParameterHeader = 7045, kTvTargetHeader = 7046,
              kTvBadFormula = 7047, kTvEmptyFormula = 7048;
// Each number is both the menu command and the id of its caption string, so changing one changes
// the text that is loaded too.
constexpr UINT kTvMenuRemove = 5065, kTvMenuCopy = 5062, kTvMenuCopyAll = 5064, kTvMenuPaste = 5057;
// Gaps of the layout, in pixels.
constexpr int kTvButtonMargin = 10, kTvPageGap = 17, kTvGridBelowCombo = 30, kTvBottomMargin = 10;
constexpr int kTvCtrlState = 2;  // the grid's shift state of the Ctrl key alone

// The calculator's buttons and the text each puts into the formula.
struct TvCalculatorKey {
  int command;
  const wchar_t* text;
};
// The gaps in the numbering are other controls of the formula page: 7025 is the edit and 7028 the
// variables list. A new key needs an id that the page does not use yet.
constexpr TvCalculatorKey kTvCalculator[] = {
    {7001, L"0"},   {7002, L"1"},   {7003, L"2"},   {7004, L"3"},   {7005, L"4"}, {7006, L"5"},
    {7007, L"6"},   {7008, L"7"},   {7009, L"8"},   {7010, L"9"},   {7021, L"cos"}, {7022, L"^"},
    {7023, L"/"},   {7024, L"E"},   {7026, L"exp"}, {7027, L"("},   {7029, L"log"}, {7030, L"-"},
    {7031, L"*"},   {7032, L"+"},   {7033, L"."},   {7034, L")"},   {7035, L"sin"}, {7036, L"tan"},
};

std::wstring TvWindowText(HWND h) {
  if (!h) return {};
  const int n = ::GetWindowTextLengthW(h);
  // One character more than the length, because GetWindowTextW writes a terminating null. The
  // string is then cut to the count really copied, which can be smaller than the length announced
  // before.
  std::wstring text(static_cast<std::size_t>(std::max(n, 0)) + 1, L'\0');
  const int got = ::GetWindowTextW(h, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

// A child's rectangle in its parent's client coordinates.
RECT TvChildRect(HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ::MapWindowPoints(nullptr, ::GetParent(child), corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// The item index is the target kind: 0 constant, 1 table, 2 formula. The pages pass the selected
// index straight to ShowPage, so the order of the names must stay the order of the kinds.
void TvFillKinds(HWND combo, int count) {
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i) {
    const std::wstring name = TargetValueText(kTvKindNames + i);
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
}

void TvSelectKind(HWND combo, int item) { ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0); }

// Stretches a child to the right edge of its parent's client area.
void TvStretchRight(HWND child, int right) {
  // Layout can run on a WM_SIZE that comes before the controls exist, so a missing child is
  // skipped.
  if (!child) return;
  const RECT r = TvChildRect(child);
  ::MoveWindow(child, r.left, r.top, std::max<int>(0, right - r.left), r.bottom - r.top, TRUE);
}

// A member of the grid control by its dispatch id.
void TvPutGrid(gridkit::IGridControl* grid, DISPID id, long value) {
  if (!grid) return;
  const VARIANT v = platform::com::VariantOfI4(value);
  platform::com::InvokeByDispid(grid, id, DISPATCH_PROPERTYPUT, &v, 1, nullptr);
}
// Reads a property as a long. The fallback comes back without a grid, when the call fails, and
// when the result does not convert to VT_I4, so callers should pass a value that cannot be a real
// answer.
long TvGridLong(gridkit::IGridControl* grid, DISPID id, long fallback) {
  if (!grid) return fallback;
  VARIANT r;
  VariantInit(&r);
  if (FAILED(platform::com::InvokeByDispid(grid, id, DISPATCH_PROPERTYGET, nullptr, 0, &r))) return fallback;
  VARIANT l;
  VariantInit(&l);
  long out = fallback;
  if (SUCCEEDED(VariantChangeType(&l, &r, 0, VT_I4))) out = l.lVal;
  VariantClear(&r);
  VariantClear(&l);
  return out;
}

// Clipboard text as lines of cells: line breaks and tabs separate, and runs of separators count
// as one, so empty lines and empty cells drop out.
std::vector<std::vector<std::wstring>> TvSplitClipboard(const std::wstring& text) {
  // For example "1, tab, 2, CR, LF, 3, tab, 4" gives two lines of two cells: CR ends the first
  // line, and LF then finds nothing collected and adds no line.
  std::vector<std::vector<std::wstring>> lines;
  std::vector<std::wstring> line;
  std::wstring cell;
  const auto endCell = [&] {
    if (!cell.empty()) line.push_back(std::move(cell));
    // The cell was moved from when it was stored, so it is cleared to a known empty state before
    // the next characters are added.
    cell.clear();
  };
  const auto endLine = [&] {
    // The last cell of a line has no tab after it, so the line's end has to close it first.
    endCell();
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
  };
  for (const wchar_t c : text) {
    if (c == L'\r' || c == L'\n')
      endLine();
    else if (c == L'\t')
      endCell();
    else
      cell += c;
  }
  // Text that does not end in a line break still has its last line open here.
  endLine();
  return lines;
}

// The panel's resources in place of the module's own while a template is read.
class TvResourceScope {
 public:
  // Remembers the current resource handle before replacing it. When the library did not load, the
  // handle is left alone here and in the destructor, and Selected tells the caller to give up.
  TvResourceScope() : m_library(StudyPanelResources()), m_previous(mfc::AfxGetResourceHandle()) {
    if (m_library) mfc::AfxSetResourceHandle(m_library);
  }
  ~TvResourceScope() {
    if (m_library) mfc::AfxSetResourceHandle(m_previous);
  }
  // A copy would put the old handle back a second time, perhaps over one set in between.
  TvResourceScope(const TvResourceScope&) = delete;
  TvResourceScope& operator=(const TvResourceScope&) = delete;
  bool Selected() const { return m_library != nullptr; }

 private:
  HINSTANCE m_library;
  HINSTANCE m_previous;
};

// A page made from its template is named by its template id among the dialog's children.
bool TvNamePage(HWND page, UINT id) {
  if (!page) return false;
  ::SetWindowLongPtrW(page, GWLP_ID, static_cast<LONG_PTR>(id));
  return true;
}

}  // namespace

HINSTANCE StudyPanelResources() {
  // Loaded once, on the first call, and kept for the life of the process. A failed load is
  // remembered as well: later calls return null without trying again.
  static HMODULE library = ::LoadLibraryW(L"StudyPanel_res.dll");
  return library;
}

std::wstring TargetValueText(int id) {
  if (HINSTANCE library = StudyPanelResources()) {
    wchar_t buffer[1024];
    // LoadStringW returns 0 for an id the library does not have, and the text then comes from
    // PanelText. A string longer than the buffer is cut at 1023 characters.
    const int n = ::LoadStringW(library, static_cast<UINT>(id), buffer, 1024);
    if (n > 0) return std::wstring(buffer, static_cast<std::size_t>(n));
  }
  return PanelText(id);
}

namespace TargetValue {

// ---- the constant page ------------------------------------------------------------------------

bool Page1::Make(mfc::CWnd* parent) {
  if (!CreateChildFromTemplate(kTvConstantTemplate, parent, nullptr)) return false;
  return TvNamePage(m_hWnd, kTvConstantTemplate);
}

BOOL Page1::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  CZNQString name;
  // Without a parameter the table and the formula have nothing to run over.
  TvFillKinds(Item(kTvKindCombo), m_dialog.ArgumentName(name) ? 3 : 1);
  CZNQString text;
  m_dialog.FormatValue(m_dialog.Result().value, text);
  ::SetWindowTextW(Item(kTvEdit), text.c_str());
  // The template's sizes are fixed, so the controls are stretched once here and again on each
  // WM_SIZE.
  Layout();
  return TRUE;
}

bool Page1::ReadValue(double& out) const {
  const std::wstring text = TvWindowText(Item(kTvEdit));
  return m_dialog.ParseValue(text.c_str(), out);
}

BOOL Page1::OnCommand(WPARAM wp, LPARAM lp) {
  const int id = LOWORD(wp), code = HIWORD(wp);
  // Enter and Esc in a page arrive as IDOK and IDCANCEL at the page. They are sent on to the
  // dialog, which confirms or cancels the whole edit instead of the page alone.
  if (id == IDOK || id == IDCANCEL) return static_cast<BOOL>(::SendMessageW(m_dialog.m_hWnd, WM_COMMAND, wp, lp));
  if (id == kTvKindCombo && code == CBN_SELCHANGE) {
    const int item = static_cast<int>(::SendMessageW(Item(kTvKindCombo), CB_GETCURSEL, 0, 0));
    // Picking the page's own kind again does nothing. The other pages test for their own two
    // foreign kinds in the same way.
    if (item == 1 || item == 2) m_dialog.ShowPage(item);
    return TRUE;
  }
  if (id == kTvEdit && code == EN_KILLFOCUS) {
    // A value that reads is shown the way the goal shows its values.
    double value = 0;
    CZNQString text;
    // Text that does not read stays as typed and raises no message here; the complaint waits until
    // OK.
    if (ReadValue(value) && m_dialog.FormatValue(value, text)) ::SetWindowTextW(Item(kTvEdit), text.c_str());
    return TRUE;
  }
  return mfc::CDialog::OnCommand(wp, lp);
}

LRESULT Page1::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) Layout();
  return mfc::CDialog::WindowProc(msg, wp, lp);
}

void Page1::Layout() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  TvStretchRight(Item(kTvKindCombo), client.right);
  TvStretchRight(Item(kTvEdit), client.right);
}

// ---- the table page ---------------------------------------------------------------------------

Page2::Page2(Dialog& dialog) : m_dialog(dialog) {}
Page2::~Page2() = default;

bool Page2::Make(mfc::CWnd* parent) {
  if (!CreateChildFromTemplate(kTvTableTemplate, parent, nullptr)) return false;
  return TvNamePage(m_hWnd, kTvTableTemplate);
}

BOOL Page2::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  TvFillKinds(Item(kTvKindCombo), 3);
  SetUpGrid();
  ShowTable();
  Layout();
  return TRUE;
}

void Page2::SetUpGrid() {
  m_grid = FlexGrid::CreateNew();
  // Later code takes a non-null m_grid to mean that the control exists, so a half-made grid is
  // dropped at once.
  if (!m_grid->Create(m_hWnd, nullptr) || !m_grid->GetGrid()) {
    m_grid.reset();  // the page works on without a grid; OK then refuses the table
    return;
  }
  gridkit::IGridControl* grid = m_grid->GetGrid();
  // The setup gives one row, which is the header, and two columns: parameter in 0, target in 1.
  // Data starts at row 1 everywhere in this page.
  m_grid->Setup(1, 2, 0, 1, true, false);
  // Free selection in every column (no switch to whole rows on the first column).
  m_grid->SetSelectionStyle(2);
  m_grid->SetFixedRows(1);
  m_grid->SetTextMatrix(0, 0, TargetValueText(kTvParameterHeader).c_str());
  m_grid->SetTextMatrix(0, 1, TargetValueText(kTvTargetHeader).c_str());
  TvPutGrid(grid, gridkit::member::kSelectionMode, 0);
  TvPutGrid(grid, gridkit::member::kFocusRect, 1);
  m_grid->SetExtendLastCol(true);
  m_grid->SetEditable(2);
  // The handlers capture this page, so the grid must not call them after the page is gone.
  m_grid->SetStartEditHandler([this](int row, int col, bool&) { EditStarted(row, col); });
  m_grid->SetAfterEditHandler([this](int row, int col) { EditEnded(row, col); });
  m_grid->SetContextMenuHandler([this](POINT screen) { ContextMenu(screen); });
  m_grid->SetKeyDownHandler([this](short& key, short shift, bool& handled) {
    handled = true;
    if (key == VK_DELETE && shift == 0)
      RemoveRow();
    else if (key == 'V' && shift == kTvCtrlState)
      Paste();
  });
  m_grid->Show(SW_SHOW);
}

void Page2::ShowTable() {
  if (!m_grid) return;
  const auto& table = m_dialog.Result().table;
  // One row more for the header: a table of 3 points gives 4 rows, and table[0] goes to row 1.
  m_grid->SetRows(static_cast<int>(table.size()) + 1);
  for (std::size_t i = 0; i < table.size(); ++i) {
    CZNQString x, y;
    m_dialog.FormatArgument(table[i].x, x);
    m_dialog.FormatValue(table[i].y, y);
    m_grid->SetTextMatrix(static_cast<int>(i) + 1, 0, x.c_str());
    m_grid->SetTextMatrix(static_cast<int>(i) + 1, 1, y.c_str());
  }
}

// Keeps the cell's text from before the edit, so that EditEnded can put it back if the new text
// does not read.
void Page2::EditStarted(int row, int col) { m_editText = m_grid->GetText(row, col).str(); }

void Page2::EditEnded(int row, int col) {
  if (!m_grid) return;
  const std::wstring text = m_grid->GetText(row, col).str();
  double value = 0;
  CZNQString shown;
  // Column 0 is read and shown with the parameter's callbacks, column 1 with the goal's, since the
  // two can have different formats.
  const bool argument = col == 0;
  const bool read = argument ? m_dialog.ParseArgument(text.c_str(), value) : m_dialog.ParseValue(text.c_str(), value);
  if (read) {
    // A value that reads but cannot be formatted keeps the text as typed.
    if (argument ? m_dialog.FormatArgument(value, shown) : m_dialog.FormatValue(value, shown))
      m_grid->SetTextMatrix(row, col, shown.c_str());
    return;
  }
  m_dialog.ShowMessage(TargetValueText(kTvInvalidValue));
  m_grid->SetTextMatrix(row, col, m_editText.c_str());
}

void Page2::AddRow() {
  if (m_grid) m_grid->SetRows(m_grid->GetRows() + 1);
}

void Page2::RemoveRow() {
  if (!m_grid) return;
  // The fallback of -1 fails the test below, as does row 0, so neither a failed read nor the
  // header leads to a removal.
  const long row = TvGridLong(m_grid->GetGrid(), gridkit::member::kRowSel, -1);
  if (row >= 1) m_grid->RemoveItem(static_cast<int>(row));
}

void Page2::Paste() {
  std::wstring text;
  if (!ReadClipboardText(text)) text.clear();
  // What was pasted is not offered again.
  WriteClipboardText(L"");
  if (!m_grid) return;
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  m_grid->GetSelection(row1, col1, row2, col2);
  const int rows = m_grid->GetRows(), cols = m_grid->GetCols();
  // Without a selection there is no place to insert, and nothing is added to the table.
  if (row2 == -1 || col2 == -1 || row2 >= rows) return;
  const auto lines = TvSplitClipboard(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // New rows go below the end of the selection and keep the order of the lines. With row2 at 2,
    // two pasted lines become rows 3 and 4, and what was in row 3 moves down to 5.
    const int at = row2 + 1 + static_cast<int>(i);
    // A refused row ends the paste; rows added before it stay.
    if (!m_grid->AddItemAt(L"", at)) break;
    if (col2 >= cols) continue;
    // The pasted text is checked at OK, like typed text that was never edited.
    for (std::size_t c = 0; c < lines[i].size() && c < static_cast<std::size_t>(cols); ++c)
      m_grid->SetTextMatrix(at, static_cast<int>(c), lines[i][c].c_str());
  }
}

void Page2::ContextMenu(POINT screen) {
  if (!m_grid) return;
  const auto menu = znq_controls::CreateMenu();
  znq_shared_array<int> selected;
  // Remove is offered only when the grid reports selected rows; the other three items are there
  // each time.
  if (m_grid->GetSelectedRows(selected, false) > 0)
    menu->AddItem(TargetValueText(kTvMenuRemove).c_str(), L"IDB_DB_REMOVE", kTvMenuRemove, false, true, false);
  menu->AddItem(TargetValueText(kTvMenuCopy).c_str(), L"IDB_A_COPY", kTvMenuCopy, false, true, false);
  menu->AddItem(TargetValueText(kTvMenuCopyAll).c_str(), L"IDB_A_COPY_ALL", kTvMenuCopyAll, false, true, false);
  menu->AddItem(TargetValueText(kTvMenuPaste).c_str(), L"IDB_A_PASTE", kTvMenuPaste, false, true, false);
  // Track gives back the id of the chosen item. Any other result, such as a menu closed without a
  // choice, falls to the default and does nothing.
  switch (menu->Track(m_grid->GetHwnd(), true, screen.x, screen.y)) {
    case kTvMenuPaste: Paste(); break;
    case kTvMenuCopy: m_grid->CopySelection(); break;
    case kTvMenuCopyAll: m_grid->CopyAll(); break;
    case kTvMenuRemove: RemoveRow(); break;
    default: break;
  }
}

// Reads every cell again from its text, because pasted cells and added rows never went through
// EditEnded. The output table is assigned only on success, so a refused table leaves the caller's
// array as it was.
bool Page2::Validate(znq_shared_array<ZNQ2DPoint>& table) {
  if (!m_grid) return false;
  std::vector<ZNQ2DPoint> points;
  gridkit::IGridControl* grid = m_grid->GetGrid();
  const int rows = m_grid->GetRows();
  for (int r = 1; r < rows; ++r) {
    ZNQ2DPoint p;
    for (int c = 0; c < 2; ++c) {
      const std::wstring text = m_grid->GetText(r, c).str();
      const bool read = c == 0 ? m_dialog.ParseArgument(text.c_str(), p.x) : m_dialog.ParseValue(text.c_str(), p.y);
      if (!read) {
        m_dialog.ShowMessage(TargetValueText(kTvInvalidValue));
        // Moves the grid's current cell to the one that did not read, so the user is taken to the
        // text to correct. Checking stops at this first bad cell.
        TvPutGrid(grid, gridkit::member::kRow, r);
        TvPutGrid(grid, gridkit::member::kCol, c);
        return false;
      }
    }
    // Points are inserted in rising order of x, whatever the order of the rows. Rows (3, 10), (1,
    // 5), (3, 7) give (1, 5), (3, 10): the second 3 is found by the search and dropped.
    const auto at = std::lower_bound(points.begin(), points.end(), p,
                                     [](const ZNQ2DPoint& a, const ZNQ2DPoint& b) { return a.x < b.x; });
    if (at != points.end() && at->x == p.x) continue;  // the first row of a parameter value holds
    points.insert(at, p);
  }
  // Counted after duplicates are dropped, so two rows with the same parameter value are one point
  // and are not enough.
  if (points.size() < 2) return false;
  table = znq_shared_array<ZNQ2DPoint>(points.begin(), points.end());
  return true;
}

BOOL Page2::OnCommand(WPARAM wp, LPARAM lp) {
  const int id = LOWORD(wp), code = HIWORD(wp);
  if (id == IDOK || id == IDCANCEL) return static_cast<BOOL>(::SendMessageW(m_dialog.m_hWnd, WM_COMMAND, wp, lp));
  if (id == kTvKindCombo && code == CBN_SELCHANGE) {
    const int item = static_cast<int>(::SendMessageW(Item(kTvKindCombo), CB_GETCURSEL, 0, 0));
    if (item == 0 || item == 2) m_dialog.ShowPage(item);
    return TRUE;
  }
  if (code == BN_CLICKED && id == kTvAddRow) {
    AddRow();
    return TRUE;
  }
  if (code == BN_CLICKED && id == kTvRemoveRow) {
    RemoveRow();
    return TRUE;
  }
  return mfc::CDialog::OnCommand(wp, lp);
}

LRESULT Page2::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) Layout();
  return mfc::CDialog::WindowProc(msg, wp, lp);
}

void Page2::Layout() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HWND combo = Item(kTvKindCombo);
  TvStretchRight(combo, client.right);
  // Starts at the client's bottom, so that the grid still gets a sensible height when a button is
  // missing.
  int buttonsTop = client.bottom;
  for (int id : {kTvAddRow, kTvRemoveRow}) {
    HWND button = Item(id);
    if (!button) continue;
    const RECT r = TvChildRect(button);
    const int height = r.bottom - r.top;
    const int top = client.bottom - kTvBottomMargin - height;
    ::MoveWindow(button, r.left, top, r.right - r.left, height, TRUE);
    buttonsTop = std::min(buttonsTop, top);
  }
  // Before SetUpGrid there is no grid to place, which is why OnInitDialog calls Layout after
  // making it.
  if (!m_grid || !combo) return;
  const RECT c = TvChildRect(combo);
  // With a client 300 high and buttons 23 high, the buttons start at 300 - 10 - 23 = 267. If the
  // combo ends at 40, the grid starts at 70 and is 267 - 10 - 70 = 187 high.
  const int top = c.bottom + kTvGridBelowCombo;
  m_grid->Move(c.left, top, std::max<int>(0, client.right - c.left),
               std::max(0, buttonsTop - kTvBottomMargin - top));
  m_grid->UpdateWallPaper();
}

// ---- the formula page -------------------------------------------------------------------------

Page3::Page3(Dialog& dialog) : m_dialog(dialog) {}
Page3::~Page3() = default;

bool Page3::Make(mfc::CWnd* parent) {
  if (!CreateChildFromTemplate(kTvFormulaTemplate, parent, nullptr)) return false;
  return TvNamePage(m_hWnd, kTvFormulaTemplate);
}

BOOL Page3::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  TvFillKinds(Item(kTvKindCombo), 3);
  HWND list = Item(kTvVariables);
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  CZNQString name;
  // Without a parameter name the variables list stays empty, and InsertVariable then finds no
  // selected item.
  if (m_dialog.ArgumentName(name)) {
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
  }
  ::SetWindowTextW(Item(kTvEdit), m_dialog.Result().text.c_str());
  Layout();
  return TRUE;
}

// Replaces the selected text, or inserts at the caret when nothing is selected; TRUE lets the user
// undo it. The focus goes back to the edit so that typing can go on after a button click.
void Page3::Insert(const std::wstring& text) {
  HWND edit = Item(kTvEdit);
  ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  ::SetFocus(edit);
}

void Page3::InsertVariable() {
  HWND list = Item(kTvVariables);
  const auto item = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL answers LB_ERR, which is -1, when no item is selected.
  if (item < 0) return;
  const auto length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(item), 0);
  if (length < 0) return;
  std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
  const auto got = ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(name.data()));
  name.resize(static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
  // The braces must match the form that Validate declares to the parser: a parameter named Width
  // is inserted and declared as {Width}.
  Insert(L"{" + name + L"}");
}

bool Page3::Validate(std::wstring& formula) {
  CZNQString name;
  if (!m_dialog.ArgumentName(name)) return false;
  // The parser is made on the first check and kept. Each check resets it and declares the
  // parameter's current name before testing the text.
  if (!m_parser) m_parser = CreateExpressionParser();
  m_parser->Reset();
  m_parser->Declare((L"{" + name.str() + L"}").c_str());
  const std::wstring text = TvWindowText(Item(kTvEdit));
  if (text.empty()) {
    m_dialog.ShowMessage(TargetValueText(kTvEmptyFormula));
    return false;
  }
  if (!m_parser->Check(text.c_str())) {
    std::wstring message = TargetValueText(kTvBadFormula);
    // The formula replaces %s by a plain text search, not by a format call, so percent signs
    // inside the formula have no special meaning.
    const auto at = message.find(L"%s");
    if (at != std::wstring::npos) message.replace(at, 2, text);
    m_dialog.ShowMessage(message);
    return false;
  }
  formula = text;
  return true;
}

BOOL Page3::OnCommand(WPARAM wp, LPARAM lp) {
  const int id = LOWORD(wp), code = HIWORD(wp);
  if (id == IDOK || id == IDCANCEL) return static_cast<BOOL>(::SendMessageW(m_dialog.m_hWnd, WM_COMMAND, wp, lp));
  if (id == kTvKindCombo && code == CBN_SELCHANGE) {
    const int item = static_cast<int>(::SendMessageW(Item(kTvKindCombo), CB_GETCURSEL, 0, 0));
    if (item == 0 || item == 1) m_dialog.ShowPage(item);
    return TRUE;
  }
  if (id == kTvVariables && code == LBN_DBLCLK) {
    InsertVariable();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    if (id == kTvInsertVariable) {
      InsertVariable();
      return TRUE;
    }
    // An id that is not in the key table goes on to the base class.
    for (const TvCalculatorKey& key : kTvCalculator)
      if (key.command == id) {
        Insert(key.text);
        return TRUE;
      }
  }
  return mfc::CDialog::OnCommand(wp, lp);
}

LRESULT Page3::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) Layout();
  return mfc::CDialog::WindowProc(msg, wp, lp);
}

void Page3::Layout() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HWND insert = Item(kTvInsertVariable);
  int insertLeft = client.right;
  // The button keeps its width and moves to the right edge; the list is then stretched to end 10
  // pixels before it. Without the button the list ends 10 pixels before the client's edge.
  if (insert) {
    const RECT r = TvChildRect(insert);
    insertLeft = client.right - (r.right - r.left);
    ::MoveWindow(insert, insertLeft, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  TvStretchRight(Item(kTvEdit), client.right);
  TvStretchRight(Item(kTvKindCombo), client.right);
  TvStretchRight(Item(kTvVariables), insertLeft - kTvButtonMargin);
}

// ---- the dialog -------------------------------------------------------------------------------

Dialog::Dialog(const VaristadTargetValueCallbacks& callbacks, const VaristadTargetValue& target, mfc::CWnd* parent)
    : mfc::CDialog(kTvDialogTemplate, parent),
      m_callbacks(callbacks),
      m_target(target),
      m_page1(*this),
      m_page2(*this),
      m_page3(*this) {
  // The copy keeps its own table: the caller's stays as it was whatever happens here.
  m_target.table = znq_shared_array<ZNQ2DPoint>(target.table.begin(), target.table.end());
  // m_kind follows the page on show while the user switches; m_target.type takes it over only in
  // Confirm.
  m_kind = m_target.type;
}

Dialog::~Dialog() = default;

INT_PTR Dialog::DoModal() {
  // Must live through the base call: the dialog's template is read there, and OnInitDialog makes
  // the three pages from theirs during it.
  TvResourceScope resources;
  if (!resources.Selected()) return -1;
  m_modeless = false;
  return mfc::CDialog::DoModal();
}

bool Dialog::CreateModeless(mfc::CWnd* parent) {
  TvResourceScope resources;
  if (!resources.Selected()) return false;
  m_modeless = true;
  return Create(kTvDialogTemplate, parent) && m_hWnd;
}

BOOL Dialog::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  // All pages are made at once, so text typed in one is kept while another is shown. A page that
  // could not be made has no window, and ShowPage and Layout pass over it.
  m_page1.Make(this);
  m_page2.Make(this);
  m_page3.Make(this);
  Layout();
  ShowPage(m_target.type);
  return TRUE;
}

void Dialog::ShowPage(int kind) {
  CZNQString name;
  // Table and formula need a parameter to run over. Without one, a target of type 1 opens on the
  // constant page, and so does any kind other than 1 or 2.
  if ((kind == 1 || kind == 2) && !ArgumentName(name)) kind = 0;
  if (kind != 1 && kind != 2) kind = 0;
  m_kind = kind;
  mfc::CDialog* pages[3] = {&m_page1, &m_page2, &m_page3};
  for (int k = 0; k < 3; ++k)
    if (pages[k]->m_hWnd) ::ShowWindow(pages[k]->m_hWnd, k == kind ? SW_SHOW : SW_HIDE);
  // Each page has its own combo, and the user's pick left the old page's combo on the other kind.
  // Setting it on each showing keeps it right when a page comes back; CB_SETCURSEL sends no
  // CBN_SELCHANGE, so this does not call ShowPage again.
  if (pages[kind]->m_hWnd) TvSelectKind(::GetDlgItem(pages[kind]->m_hWnd, kTvKindCombo), kind);
}

void Dialog::Layout() {
  if (!m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  int okLeft = client.right;
  for (int id : {kTvOk, kTvCancel, kTvHelp}) {
    HWND button = Item(id);
    if (!button) continue;
    const RECT r = TvChildRect(button);
    const int width = r.right - r.left;
    const int left = client.right - kTvButtonMargin - width;
    ::MoveWindow(button, left, r.top, width, r.bottom - r.top, TRUE);
    // Only the OK button sets the pages' right limit. With a client 500 wide and a button 75 wide,
    // OK starts at 500 - 10 - 75 = 415 and the pages are 415 - 17 = 398 wide.
    if (id == kTvOk) okLeft = left;
  }
  const int pageWidth = std::max(0, okLeft - kTvPageGap);
  for (mfc::CDialog* page : {static_cast<mfc::CDialog*>(&m_page1), static_cast<mfc::CDialog*>(&m_page2),
                             static_cast<mfc::CDialog*>(&m_page3)})
    if (page->m_hWnd) ::MoveWindow(page->m_hWnd, 0, 0, pageWidth, client.bottom, TRUE);
}

void Dialog::Confirm() {
  bool done = false;
  switch (m_kind) {
    case 1: {
      znq_shared_array<ZNQ2DPoint> table;
      done = m_page2.Validate(table);
      // Only the part that belongs to the chosen kind is replaced. A table entered earlier stays
      // in the target when the user confirms a constant.
      if (done) m_target.table = table;
      break;
    }
    case 2: {
      std::wstring formula;
      done = m_page3.Validate(formula);
      if (done) m_target.text = CZNQString(formula);
      break;
    }
    default: {
      double value = 0;
      done = m_page1.ReadValue(value);
      if (done) {
        m_target.value = value;
      } else {
        ShowMessage(TargetValueText(kTvInvalidValue));
        ::SetFocus(m_page1.Item(kTvEdit));
      }
      break;
    }
  }
  // A refused page leaves the dialog open with type and data unchanged, so the type never gets
  // ahead of the data it describes.
  if (!done) return;
  m_target.type = m_kind;
  EndDialog(IDOK);
}

void Dialog::Help() { services::HelpTopic{9023, "hlp_parametric_study"}.Show(); }

BOOL Dialog::OnCommand(WPARAM wp, LPARAM lp) {
  switch (LOWORD(wp)) {
    // IDOK and IDCANCEL come from the keyboard or are sent on by a page; the 70xx ids come from
    // the dialog's own buttons. Both ways end in the same step.
    case IDOK:
    case kTvOk: Confirm(); return TRUE;
    case IDCANCEL:
    case kTvCancel: EndDialog(IDCANCEL); return TRUE;
    case kTvHelp: Help(); return TRUE;
    default: return mfc::CDialog::OnCommand(wp, lp);
  }
}

LRESULT Dialog::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) Layout();
  // Default handling passes WM_HELP from a control up through its parents, so a key press inside a
  // page arrives here too. Returning TRUE ends it here.
  if (msg == WM_HELP) {
    // F1 anywhere in the wizard.
    Help();
    return TRUE;
  }
  return mfc::CDialog::WindowProc(msg, wp, lp);
}

void Dialog::ShowMessage(const std::wstring& text) const {
  if (m_callbacks.messageBox) m_callbacks.messageBox(text.c_str());
}
bool Dialog::FormatValue(double v, CZNQString& out) const {
  // A callback that is not set counts as a failure, here and in the wrappers below. Without
  // parseGoalValue, for example, no constant reads and OK refuses each one.
  return m_callbacks.formatGoalValue && m_callbacks.formatGoalValue(v, out);
}
bool Dialog::ParseValue(const wchar_t* text, double& out) const {
  return m_callbacks.parseGoalValue && m_callbacks.parseGoalValue(text, out);
}
bool Dialog::FormatArgument(double v, CZNQString& out) const {
  return m_callbacks.formatParameterValue && m_callbacks.formatParameterValue(v, out);
}
bool Dialog::ParseArgument(const wchar_t* text, double& out) const {
  return m_callbacks.parseParameterValue && m_callbacks.parseParameterValue(text, out);
}
bool Dialog::ArgumentName(CZNQString& out) const { return m_callbacks.parameterName && m_callbacks.parameterName(out); }

}  // namespace TargetValue

void RunTargetValueDialog(HWND parent, const VaristadTargetValueCallbacks& callbacks, VaristadTargetValue& target,
                          int& outcome) {
  // Set before anything can fail: 3 stands both for a cancelled dialog and for one that could not
  // open because its resources did not load. Only the IDOK path changes it to 0.
  outcome = 3;
  // The dialog is owned by the panel's top-level window, which it disables while it runs.
  HWND owner = parent ? ::GetAncestor(parent, GA_ROOT) : nullptr;
  TargetValue::Dialog dialog(callbacks, target, owner ? mfc::CWnd::FromHandle(owner) : nullptr);
  if (dialog.DoModal() != IDOK) return;
  // The result belongs to the dialog, so its fields are copied to the target while the dialog is
  // still in scope.
  const VaristadTargetValue& result = dialog.Result();
  target.type = result.type;
  target.value = result.value;
  target.table = result.table;
  target.text = result.text;
  outcome = 0;
}

}  // namespace ParametricStudy
