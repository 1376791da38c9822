/*
 * Implements the grid-based controls of a flyout: check lists, a parameter tree, and editors for
 * computers, an objective, lists, tables and materials. Create builds the grid, wires its handlers
 * and finishes with Control::Create. An edit passes a before-edit handler that may cancel it, then
 * an after-edit handler that updates the control and in several of them fires a signal. Some
 * controls keep containers that mirror the grid's rows, so both have to change together. Methods
 * with a numeric result commonly return 0 for success, 3 when the control is not ready and 11 for
 * a bad argument.
 */
#include "panels/flyout/grid_controls.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <initializer_list>
#include <map>
#include <sstream>

#include "common/services/help_strings.h"
#include "common/services/product_identity.h"
#include "common/services/product_settings.h"
#include "common/services/text_helpers.h"
#include "panels/flyout/flyout_menu.h"
#include "panels/flyout/flyout_pictures.h"
#include "panels/flyout/grid_paste.h"
#include "panels/flyout/objective_formula.h"
#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/font.h"
#include "platform/com/variant.h"
#include "platform/base/message_box.h"
#include "platform/com/picture.h"
#include "platform/comctl/comctl.h"
#include "platform/host/button_pictures.h"
#include "platform/flexgrid/grid_model.h"
#include "panels/flyout/flyout_tips.h"
#include "platform/flexgrid/grid.h"
#include "platform/flexgrid/members.h"
#include "study/controller/flyouts/flyout_connection.h"
#include "study/controller/study_interfaces.h"

namespace ParametricStudy::Flyout {

namespace {

constexpr int kCheckColumnPixels = 18;
constexpr int kLeastGridHeight = 50;
constexpr int kOutlineCollapsed = 2, kOutlineExpanded = 0;
constexpr int kFontBoldSetting = 7;
constexpr unsigned kAllGoalsText = 6386;

struct PictureButton {
  int id;
  const wchar_t* picture;
  unsigned tip;
};

// Each button of a control's dialog shows its picture, the colour `face` turned to the button
// face, and its tip. The pictures shown are added to `pictures`, which the control deletes.
void SetPictureButtons(HWND dialog, HWND& tips, std::vector<HBITMAP>& pictures, COLORREF face,
                       std::initializer_list<PictureButton> buttons) {
  for (const auto& b : buttons) {
    HWND button = ::GetDlgItem(dialog, b.id);
    // A picture that fails to load leaves the button without an image, but its tip is still set
    // below.
    if (HBITMAP loaded = LoadFlyoutPicture(b.picture)) {
      HDC dc = ::GetDC(dialog);
      HBITMAP faced = ReplaceBitmapColor(loaded, face, ::GetSysColor(COLOR_BTNFACE), dc);
      ::ReleaseDC(dialog, dc);
      // Once a recoloured copy exists the loaded bitmap is no longer needed; without a copy the
      // loaded one is shown as it is. Either way exactly one handle is recorded for later
      // deletion.
      if (faced) ::DeleteObject(loaded);
      HBITMAP picture = faced ? faced : loaded;
      pictures.push_back(picture);
      ::SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    }
    SetFlyoutTip(tips, dialog, button, services::LoadUIString(b.tip));
  }
}

}  // namespace

// Describes the GDI font as an OLE font and sets it as the grid's Font property. False means that
// a step failed; until the property call the grid has not been touched.
bool SetGridFont(gridkit::IGridControl* grid, HFONT font) {
  if (!grid || !font) return false;
  LOGFONTW lf{};
  // GetObjectW returns the number of bytes it stored, so any other count means the handle did not
  // yield a full LOGFONTW.
  if (::GetObjectW(font, sizeof lf, &lf) != static_cast<int>(sizeof lf)) return false;
  FONTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  // The name is borrowed from lf, which has to stay alive until the OLE font has been created.
  desc.lpstrName = lf.lfFaceName;
  // Points carried as currency: ten thousand units a point.
  desc.cySize.int64 = static_cast<LONGLONG>(services::PixelsToPoints(lf.lfHeight)) * 10000;
  desc.sWeight = static_cast<SHORT>(lf.lfWeight);
  desc.sCharset = static_cast<SHORT>(lf.lfCharSet);
  desc.fItalic = lf.lfItalic != 0;
  desc.fUnderline = lf.lfUnderline != 0;
  desc.fStrikethrough = lf.lfStrikeOut != 0;
  IDispatch* oleFont = nullptr;
  if (FAILED(OleCreateFontIndirect(&desc, IFontDisp::kIid, reinterpret_cast<void**>(&oleFont))) || !oleFont)
    return false;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = oleFont;
  const HRESULT hr = platform::com::InvokeByName(grid, L"Font", DISPATCH_PROPERTYPUTREF, &v, 1, nullptr);
  // This gives up the reference from the creation. A grid that keeps the font holds a reference of
  // its own.
  oleFont->Release();
  return SUCCEEDED(hr);
}

namespace {

boost::shared_ptr<FlexGrid::IFlexGrid> MakeGrid(Content* content) {
  auto grid = FlexGrid::CreateNew();
  // Each failure ends as a null pointer, so the Create methods have one thing to test.
  if (!grid || !content || !grid->Create(content->m_hWnd, nullptr)) return nullptr;
  return grid;
}

/// The grid window inside the control's rectangle (5 left and right, 3 top and bottom), and
/// column 0 over what the check column leaves.
void PlaceGrid(FlexGrid::IFlexGrid& grid, const RECT& r) {
  grid.Move(r.left + 5, r.top + 3, r.right - r.left - 10, r.bottom - r.top - 6);
  // Column widths are counted in twips, so the 18 pixels of the check column are converted before
  // they are subtracted. A grid too narrow for that column keeps its old width for column 0.
  const int width = grid.GetClientWidth() - FlexGrid::XPixelsToTwips(kCheckColumnPixels);
  if (width > 0) grid.SetColWidth(0, width);
}

/// Rows visible in the grid times its row height, + 6, at least 50 pixels.
int GridHeight(FlexGrid::IFlexGrid& grid, int visibleRows) {
  // The row height arrives in twips. At 15 twips a pixel, a height of 300 is 20 pixels, so 4
  // visible rows give 86, while 2 rows give 46 and are raised to 50.
  long twips = 0;
  if (gridkit::IGridControl* kit = grid.GetGrid()) kit->get_RowHeight(0, &twips);
  // At least 1, because the next line divides by it.
  const int perPixel = std::max(FlexGrid::YPixelsToTwips(1), 1);
  const int rowHeight = static_cast<int>(twips) / perPixel;
  return std::max(rowHeight * visibleRows + 6, kLeastGridHeight);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Goal selector

GoalSelector::GoalSelector() = default;

GoalSelector::~GoalSelector() { m_clicked.disconnect_all_slots(); }

// Row 0 holds the entry for all goals, so the goal with index i sits in grid row i + 1. The other
// methods rely on that shift, and on column 1 being the check column.
bool GoalSelector::Create(Content* content) {
  m_grid = MakeGrid(content);
  if (!m_grid) return false;
  m_grid->Setup(0, 2, 1, 0, false, false);
  if (!m_grid->GetGrid()) return false;
  SetGridFont(m_grid->GetGrid(), m_font);
  m_grid->SetFixedRows(0);
  m_grid->SetColWidth(1, FlexGrid::XPixelsToTwips(kCheckColumnPixels));
  m_grid->SetEditable(2);
  gridkit::PutMember(m_grid->GetGrid(), gridkit::member::kFocusRect, 0);
  // A tab separates columns in the line given to AddItem, so the text lands in column 0 and the
  // check column starts empty.
  m_grid->AddItem((services::LoadUIString(kAllGoalsText) + L"\t").c_str());
  m_grid->SetCellCheckState(0, 1, kGridUnchecked);
  m_grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnBeforeEdit(row, col, cancel); });
  m_grid->SetAfterEditHandler([this](int row, int col) { OnAfterEdit(row, col); });
  m_grid->Show(SW_SHOW);
  return Control::Create(content);
}

int GoalSelector::GetHeight() {
  if (!m_grid) return kLeastGridHeight;
  int visible = 0;
  // Hidden rows are left out, so hiding the row for all goals through ShowAllRow shortens the
  // control by one row.
  for (int row = 0; row < m_grid->GetRows(); ++row)
    if (!m_grid->GetRowHidden(row)) ++visible;
  return GridHeight(*m_grid, visible);
}

void GoalSelector::SetRect(const RECT& r) {
  if (m_grid && m_grid->GetHwnd()) PlaceGrid(*m_grid, r);
}

long GoalSelector::AddGoal(const wchar_t* text) {
  if (!HasWindow()) return 3;
  if (!text) return 11;
  const int row = m_grid->AddItem((std::wstring(text) + L"\t").c_str());
  m_grid->SetCellCheckState(row, 1, kGridUnchecked);
  RequestLayout();
  return 0;
}

long GoalSelector::ClearGoals() {
  if (!HasWindow()) return 3;
  // One row is kept, the entry for all goals, so the index shift stays valid for goals added
  // afterwards.
  m_grid->SetRows(1);
  return 0;
}

long GoalSelector::IsGoalChecked(int index, bool& checked) {
  if (!HasWindow()) return 3;
  // Row 0 is not a goal, so index -1 is refused as well as anything past the end. With 3 goals the
  // grid has 4 rows, and the indices 0 to 2 pass.
  if (index + 1 < 1 || index + 1 >= m_grid->GetRows()) return 11;
  checked = m_grid->GetCellCheckState(index + 1, 1) == kGridChecked;
  return 0;
}

// Sets a goal's check from code. The row for all goals follows, but m_clicked is not fired, as
// that belongs to the user's own edits.
long GoalSelector::SetGoalChecked(int index, bool checked) {
  if (!HasWindow()) return 3;
  if (index + 1 < 1 || index + 1 >= m_grid->GetRows()) return 11;
  m_grid->SetCellCheckState(index + 1, 1, checked ? kGridChecked : kGridUnchecked);
  UpdateAllRow();
  return 0;
}

FlyoutConnection GoalSelector::ConnectGoalClicked(const std::function<void(int)>& handler) {
  return MakeFlyoutConnection(m_clicked.connect(handler));
}

long GoalSelector::ShowAllRow(bool show) {
  if (!HasWindow() || m_grid->GetRows() < 1) return 3;
  m_grid->SetRowHidden(0, !show);
  return 0;
}

// The check column is the one part of the grid the user may edit.
void GoalSelector::OnBeforeEdit(int, int col, bool& cancel) { cancel = col != 1; }

// An edit of row 0 is spread over the goals and returns without a signal. For a goal's own edit,
// row 0 is brought up to date before the signal, so a handler finds the grid settled, and the goal
// is reported by its index without row 0.
void GoalSelector::OnAfterEdit(int row, int) {
  if (row == 0) {
    ApplyAllRow();
    return;
  }
  UpdateAllRow();
  m_clicked(row - 1);
}

void GoalSelector::UpdateAllRow() {
  const int rows = m_grid->GetRows();
  int checked = 0;
  for (int row = 1; row < rows; ++row)
    if (m_grid->GetCellCheckState(row, 1) == kGridChecked) ++checked;
  const int goals = rows - 1;
  // With 4 goals, none checked shows unchecked, 1 to 3 show greyed and 4 show checked. An empty
  // list shows unchecked.
  const int state = goals <= 0 || checked == 0 ? kGridUnchecked : checked == goals ? kGridChecked : kGridGreyed;
  m_grid->SetCellCheckState(0, 1, state);
}

void GoalSelector::ApplyAllRow() {
  const int state = m_grid->GetCellCheckState(0, 1);
  // Greyed counts as checked here, so an edit that leaves row 0 greyed checks every goal.
  const int value = state == kGridUnchecked || state == kGridTriUnchecked ? kGridUnchecked : kGridChecked;
  // The loop starts at row 0 itself, which replaces a greyed or tri-state mark there with the
  // plain one.
  for (int row = 0; row < m_grid->GetRows(); ++row) m_grid->SetCellCheckState(row, 1, value);
}

// ---------------------------------------------------------------------------------------------
// Compare-feature selector

namespace {
constexpr int kTriChecked = 3, kTriUnchecked = 4, kTriGreyed = 5;
constexpr unsigned kRootString = 10006;
// Features are filled with the plain states while UpdateParentChecks writes the tri-state ones, so
// a chosen row may carry either code.
bool ChosenState(int state) { return state == kGridChecked || state == kTriChecked; }
}  // namespace

bool CompareFeatureSelector::Create(Content* content) {
  m_grid = MakeGrid(content);
  if (!m_grid) return false;
  m_grid->Setup(0, 2, 1, 2, false, true);
  if (!m_grid->GetGrid()) return false;
  m_grid->SetColWidth(1, FlexGrid::XPixelsToTwips(kCheckColumnPixels));
  m_grid->SetFixedRows(0);
  m_grid->SetEditable(2);
  m_grid->SetBeforeEditHandler([](int, int col, bool& cancel) { cancel = col != 1; });
  m_grid->SetAfterEditHandler([this](int row, int) { OnFeatureCheckChanged(row); });
  m_grid->Show(SW_SHOW);
  return Control::Create(content);
}

int CompareFeatureSelector::GetHeight() {
  if (!m_grid || !m_grid->GetGrid()) return 0;
  if (m_grid->GetRows() < 1) return kLeastGridHeight;
  return GridHeight(*m_grid, m_grid->GetRows());
}

void CompareFeatureSelector::SetRect(const RECT& r) {
  if (m_grid && m_grid->GetHwnd()) PlaceGrid(*m_grid, r);
}

// Appends three levels: one root row at level 0, a row for each group at level 1 and its features
// at level 2. The other methods find a row's role by its outline level, so a group's features must
// directly follow it.
long CompareFeatureSelector::SetFeatures(const znq_shared_array<Features>& groups) {
  if (!m_grid || !m_grid->GetGrid()) return 3;
  auto append = [&](const CZNQString& text, int state, int level) {
    const int row = m_grid->AddItem((text.str() + L"\t").c_str());
    m_grid->SetCellCheckState(row, 1, state);
    m_grid->SetIsSubtotal(row, true);
    m_grid->SetRowOutlineLevel(row, level);
  };
  append(CZNQString(services::LoadUIString(kRootString).c_str()), kGridUnchecked, 0);
  for (const auto& group : groups) {
    append(group.name, kGridUnchecked, 1);
    for (const auto& feature : group.features) append(feature.name, feature.checked ? kGridChecked : kGridUnchecked, 2);
  }
  // Groups are collapsed once all rows are in place, since the features are appended after the row
  // of their group.
  for (int row = 1; row < m_grid->GetRows(); ++row)
    if (m_grid->GetRowOutlineLevel(row) == 1) m_grid->SetIsCollapsed(row, kOutlineCollapsed);
  UpdateParentChecks();
  RequestLayout();
  return 0;
}

long CompareFeatureSelector::IsFeatureChecked(const wchar_t* name, bool& checked) {
  if (!m_grid || !m_grid->GetGrid() || !name) return 3;
  // The first row with this text answers, and the root and group rows are searched as well. A name
  // that is not found returns 3 and leaves checked untouched.
  for (int row = 0; row < m_grid->GetRows(); ++row)
    if (m_grid->GetText(row, 0) == CZNQString(name)) {
      checked = ChosenState(m_grid->GetCellCheckState(row, 1));
      return 0;
    }
  return 3;
}

// Walks from the bottom up, so each run of features has been counted by the time the row of its
// group is reached. Features are the input; the group and root marks are derived from them and
// overwritten on every call.
void CompareFeatureSelector::UpdateParentChecks() {
  int groups = 0, full = 0;
  int row = m_grid->GetRows() - 1;
  while (row >= 1) {
    if (m_grid->GetRowOutlineLevel(row) != 2) {
      --row;
      continue;
    }
    int count = 0, chosen = 0;
    while (row >= 1 && m_grid->GetRowOutlineLevel(row) == 2) {
      ++count;
      if (ChosenState(m_grid->GetCellCheckState(row, 1))) ++chosen;
      --row;
    }
    if (row < 0) break;
    // The row above the run is the group. With 3 features, 3 chosen give checked, 1 or 2 give
    // greyed and 0 gives unchecked.
    const int state = chosen == count ? kTriChecked : chosen > 0 ? kTriGreyed : kTriUnchecked;
    m_grid->SetCellCheckState(row, 1, state);
    ++groups;
    if (chosen == count) ++full;
    --row;
  }
  // A group counts as full when all its features are chosen. Of 3 groups, 3 full show the root
  // checked, 1 or 2 full show it greyed and 0 full show it unchecked, even if some of them are
  // partly chosen.
  const int root = full > 0 && full < groups ? kTriGreyed : (groups > 0 && full == 0 ? kTriUnchecked : kTriChecked);
  if (m_grid->GetRows() > 0) m_grid->SetCellCheckState(0, 1, root);
}

// A click on the root or on a group is copied down to the rows below it, and then the parent marks
// are derived afresh, so that the levels agree. A click on a feature needs the second step alone.
void CompareFeatureSelector::OnFeatureCheckChanged(int row) {
  const int level = m_grid->GetRowOutlineLevel(row);
  if (level == 0 || level == 1) {
    int state = m_grid->GetCellCheckState(row, 1);
    // A greyed parent is taken as unchecked before it is copied down, because features themselves
    // are either chosen or not.
    if (state == kTriGreyed) {
      state = kGridUnchecked;
      m_grid->SetCellCheckState(row, 1, state);
    }
    if (level == 0) {
      for (int r = 1; r < m_grid->GetRows(); ++r) m_grid->SetCellCheckState(r, 1, state);
    } else {
      // The group ends at the first following row that is not at level 2.
      for (int r = row + 1; r < m_grid->GetRows() && m_grid->GetRowOutlineLevel(r) == 2; ++r)
        m_grid->SetCellCheckState(r, 1, state);
    }
  }
  UpdateParentChecks();
}

// ---------------------------------------------------------------------------------------------
// Parameter selector

std::map<std::wstring, bool>& ParamSelector::SavedExpansionState() {
  // All parameter selectors of the process share this map. The destructor of one fills it and
  // RestoreExpandState of a later one reads and empties it. The key is the row's text, so rows
  // with equal texts share one entry.
  static std::map<std::wstring, bool> saved;
  return saved;
}

ParamSelector::ParamSelector(bool topLevelChecks) : m_topLevelChecks(topLevelChecks) {}

ParamSelector::~ParamSelector() {
  // The expansion is read from the grid while it still exists. A selector that has no grid clears
  // the map instead, so nothing older is restored later.
  auto& saved = SavedExpansionState();
  if (m_grid && m_grid->GetGrid()) {
    for (int row = 0; row < m_grid->GetRows(); ++row)
      saved[m_grid->GetText(row, 0).str()] = m_grid->GetIsCollapsed(row) == kOutlineExpanded;
  } else {
    saved.clear();
  }
  m_checkChanged.disconnect_all_slots();
  m_selectionChanged.disconnect_all_slots();
  m_keyDown.disconnect_all_slots();
}

bool ParamSelector::Create(Content* content) {
  m_grid = MakeGrid(content);
  if (!m_grid) return false;
  m_grid->Setup(0, 2, 1, 1, false, true);
  m_grid->SetFixedRows(0);
  m_grid->SetColWidth(1, FlexGrid::XPixelsToTwips(kCheckColumnPixels));
  m_grid->SetEditable(2);
  m_grid->SetExtendLastCol(true);
  m_grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) {
    // Rows without a check mark refuse the edit: those are parents and, when top-level checks are
    // off, the top-level items.
    cancel = !(col == 1 && m_grid->GetCellCheckState(row, 1) != kNoCheck);
  });
  m_grid->SetAfterEditHandler([this](int row, int) {
    // IdOfRow answers 0 for a row it does not know, and no signal goes out for that.
    if (const std::uint32_t id = IdOfRow(row)) m_checkChanged(id);
  });
  m_grid->SetContextMenuHandler([](POINT) {});
  m_grid->SetAfterCollapseHandler([this](int, int) { RequestLayout(); });
  m_grid->SetSelChangeHandler([this] {
    znq_shared_array<int> rows;
    if (m_grid->GetSelectedRows(rows, false) > 0)
      if (const std::uint32_t id = IdOfRow(rows[0])) m_selectionChanged(id);
  });
  // The caller hears every key first; one it handles never reaches the grid's own copy.
  m_grid->SetKeyDownHandler([this](short& key, short shift, bool& handled) { m_keyDown(&key, shift, handled); });
  m_grid->Show(SW_SHOW);
  return Control::Create(content);
}

int ParamSelector::RowOf(std::uint32_t id) const {
  const auto found = m_rowOfItem.find(id);
  return found == m_rowOfItem.end() ? -1 : found->second;
}

std::uint32_t ParamSelector::IdOfRow(int row) const {
  // Searches the map backwards, which takes time proportional to the number of items. The result 0
  // matches AddItem, where 0 stands for no parent.
  for (const auto& [id, r] : m_rowOfItem)
    if (r == row) return id;
  return 0;
}

// Returns the greatest row among the item and all its descendants, by recursion through
// m_children. AddItem inserts one row below it. An item without children answers with its own row.
int ParamSelector::LastRowOfSubtree(std::uint32_t id) const {
  int last = RowOf(id);
  const auto children = m_children.find(id);
  if (children != m_children.end())
    for (const std::uint32_t child : children->second) last = std::max(last, LastRowOfSubtree(child));
  return last;
}

// Adds the item below everything already under its parent, so siblings keep the order in which
// they were added. With a parent in row 2 and children in rows 3 and 4, the new item takes row 5,
// and whatever was in row 5 moves to 6. Parent 0 appends at top level. A null text or an unknown
// parent returns 11 and changes nothing.
long ParamSelector::AddItem(const wchar_t* text, std::uint32_t parent, std::uint32_t& id) {
  if (!HasWindow()) return 3;
  if (!text || (parent != 0 && !m_rowOfItem.count(parent))) return 11;
  int row = m_grid->GetRows();
  int level = 0;
  if (parent != 0) {
    const int parentRow = RowOf(parent);
    level = m_grid->GetRowOutlineLevel(parentRow) + 1;
    // An item that gains a child loses its own check mark. From then on GetCheck and SetCheck
    // return 3 for it, and the user cannot edit its check cell.
    m_grid->SetCellCheckState(parentRow, 1, kNoCheck);
    m_grid->SetIsSubtotal(parentRow, true);
    if (level == 1) m_grid->SetCellProperty(kFontBoldSetting, parentRow, 0, parentRow, 0, 1);
    row = LastRowOfSubtree(parent) + 1;
  }
  id = ItemTree::NextId();
  const std::wstring line = std::wstring(text) + L"\t";
  // A row past the last one is appended; any other has to be inserted at its place.
  if (row >= m_grid->GetRows())
    m_grid->AddItem(line.c_str());
  else
    m_grid->AddItemAt(line.c_str(), row);
  m_grid->SetRowOutlineLevel(row, level);
  m_grid->SetIsSubtotal(row, true);
  if (level > 0 || m_topLevelChecks) {
    m_grid->SetCellCheckState(row, 1, kGridUnchecked);
  } else {
    m_grid->SetCellCheckState(row, 1, kNoCheck);
    m_grid->SetCellProperty(kFontBoldSetting, row, 0, row, 0, 1);
  }
  // Rows at or after the new one move down.
  for (auto& [item, r] : m_rowOfItem)
    if (r >= row) ++r;
  // The new item is entered after the shift above. Entered earlier, its own row would be moved
  // down by one as well.
  m_rowOfItem[id] = row;
  m_order.push_back(id);
  if (parent != 0) {
    m_parent[id] = parent;
    m_children[parent].push_back(id);
  }
  return 0;
}

long ParamSelector::GetCheck(std::uint32_t id, bool& checked) {
  if (!HasWindow()) return 3;
  const int row = RowOf(id);
  if (row < 0) return 3;
  const int state = m_grid->GetCellCheckState(row, 1);
  // A parent, or a top-level item without a check, has no state to report: the result is 3 and
  // checked stays as it was.
  if (state == kNoCheck) return 3;
  checked = state == kGridChecked;
  return 0;
}

// Opens the row and all its ancestors by walking up and opening each row with a lower level than
// any met so far. For the levels 0, 1, 2, 1, 2 and the last row, it opens row 3, passes rows 2 and
// 1, and opens row 0.
void ParamSelector::Expand(int row) {
  m_grid->SetIsCollapsed(row, kOutlineExpanded);
  int lowest = m_grid->GetRowOutlineLevel(row);
  for (int r = row - 1; r >= 0; --r) {
    const int level = m_grid->GetRowOutlineLevel(r);
    if (level < lowest) {
      m_grid->SetIsCollapsed(r, kOutlineExpanded);
      lowest = level;
    }
  }
}

// Sets a check from code without firing m_checkChanged. Checking an item also opens the branches
// above it so that it can be seen; unchecking leaves the outline as it is.
long ParamSelector::SetCheck(std::uint32_t id, bool checked) {
  if (!HasWindow()) return 3;
  const int row = RowOf(id);
  if (row < 0 || m_grid->GetCellCheckState(row, 1) == kNoCheck) return 3;
  m_grid->SetCellCheckState(row, 1, checked ? kGridChecked : kGridUnchecked);
  if (checked) Expand(row);
  return 0;
}

FlyoutConnection ParamSelector::ConnectCheckChanged(const std::function<void(std::uint32_t)>& handler) {
  return MakeFlyoutConnection(m_checkChanged.connect(handler));
}

FlyoutConnection ParamSelector::ConnectSelectionChanged(const std::function<void(std::uint32_t)>& handler) {
  return MakeFlyoutConnection(m_selectionChanged.connect(handler));
}

FlyoutConnection ParamSelector::ConnectKeyDown(const std::function<void(const short*, short, bool&)>& handler) {
  return MakeFlyoutConnection(m_keyDown.connect(handler));
}

// Collapses every parent first and then opens the rows whose text was saved as expanded. The saved
// map is emptied afterwards, so one save is restored once; without a save all parents stay
// collapsed.
long ParamSelector::RestoreExpandState() {
  if (!HasWindow()) return 3;
  for (const auto& [id, children] : m_children)
    if (!children.empty()) m_grid->SetIsCollapsed(RowOf(id), kOutlineCollapsed);
  auto& saved = SavedExpansionState();
  if (!saved.empty()) {
    for (int row = 0; row < m_grid->GetRows(); ++row) {
      const auto found = saved.find(m_grid->GetText(row, 0).str());
      if (found != saved.end() && found->second) m_grid->SetIsCollapsed(row, kOutlineExpanded);
    }
    saved.clear();
  }
  RequestLayout();
  return 0;
}

long ParamSelector::ResetContent() {
  if (!HasWindow()) return 3;
  // The rows and the four containers are emptied together, since each entry refers to rows or
  // items that no longer exist.
  m_grid->SetRows(0);
  m_rowOfItem.clear();
  m_children.clear();
  m_parent.clear();
  m_order.clear();
  RequestLayout();
  return 0;
}

gridkit::IGridControl* ParamSelector::GetGrid() { return m_grid ? m_grid->GetGrid() : nullptr; }

// Counts the item and the descendants that can be seen. A collapsed item counts as 1 whatever is
// below it, so the recursion stops there.
int ParamSelector::VisibleCount(std::uint32_t id) const {
  int count = 1;
  const auto children = m_children.find(id);
  if (children == m_children.end() || children->second.empty()) return count;
  if (m_grid->GetIsCollapsed(RowOf(id)) == kOutlineCollapsed) return count;
  for (const std::uint32_t child : children->second) count += VisibleCount(child);
  return count;
}

int ParamSelector::GetHeight() {
  if (!m_grid || !m_grid->GetGrid()) return 0;
  if (m_grid->GetRows() < 1) return kLeastGridHeight;
  int visible = 0;
  for (const std::uint32_t id : m_order)
    if (!m_parent.count(id)) visible += m_children.count(id) ? VisibleCount(id) : (m_topLevelChecks ? 1 : 0);
  return GridHeight(*m_grid, visible);
}

void ParamSelector::SetRect(const RECT& r) {
  if (m_grid && m_grid->GetHwnd()) PlaceGrid(*m_grid, r);
}

}  // namespace ParametricStudy::Flyout

// ---------------------------------------------------------------------------------------------
// Computer list

namespace ParametricStudy::Flyout {

namespace {

constexpr int kDeleteKey = 46;
constexpr unsigned kNamePlaceholder = 7066;

std::wstring TextOfWindow(HWND window) {
  if (!window) return {};
  const int length = ::GetWindowTextLengthW(window);
  // One character more than the text, because GetWindowTextW also writes a terminator; the resize
  // below cuts it off again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::wstring ReplaceFirst(std::wstring text, const std::wstring& value) {
  // Only the first placeholder is filled, so a text with two of them takes two nested calls, the
  // inner one filling the first. A text without a placeholder comes back unchanged.
  const auto at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

ComputerList::ComputerList() : m_dialog(*this) {
  m_dialog.onCommand = [this](int id, int code) { return OnCommand(id, code); };
  // Grey tells the placeholder from typed text, which is black. Only the text colour is set here;
  // no brush is supplied.
  m_dialog.onColor = [this](HDC dc, HWND child, UINT message) -> HBRUSH {
    if (message == WM_CTLCOLOREDIT && child == Item(kName))
      ::SetTextColor(dc, m_placeholder ? RGB(128, 128, 128) : RGB(0, 0, 0));
    return nullptr;
  };
}

ComputerList::~ComputerList() {
  // The grid is released before the dialog that contains it, and the bitmaps go last because the
  // buttons display them until the dialog is destroyed.
  m_grid.reset();
  if (m_tips) ::DestroyWindow(m_tips);
  if (m_dialog.m_hWnd) m_dialog.DestroyWindow();
  for (HBITMAP picture : m_buttonPictures) ::DeleteObject(picture);
}

bool ComputerList::Create(Content* content) {
  namespace tpl = templates;
  auto t = tpl::Child({
      tpl::Item(kBrowse, WC_BUTTONW, L"", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP),
      tpl::Item(kName, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER),
      tpl::Item(kPortLabel, WC_STATICW, L"Port:", SS_LEFT),
      tpl::Item(kPort, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER),
      tpl::Item(kAdd, WC_BUTTONW, L"", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP),
  });
  if (!m_dialog.Make(t, content)) return false;
  // The name box is sunken, its text 2 pixels in from either side.
  if (HWND name = Item(kName)) {
    ::SetWindowLongW(name, GWL_EXSTYLE, ::GetWindowLongW(name, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    ::SendMessageW(name, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(2, 2));
  }
  // The two buttons show their pictures, magenta turned to the button face, and their tips.
  SetPictureButtons(m_dialog.m_hWnd, m_tips, m_buttonPictures, RGB(255, 0, 255),
                    {{kBrowse, L"IDB_A_PS_CPU_SEARCH", 12045}, {kAdd, L"IDB_A_PS_CPU_ADD", 6333}});
  HDC dc = ::GetDC(Item(kPortLabel));
  RECT r{0, 0, 0, 0};
  ::DrawTextW(dc, L"Port:", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  ::ReleaseDC(Item(kPortLabel), dc);
  // The label gets a tenth more than its measured width: 30 pixels become 33. Layout uses this
  // width on every resize.
  m_labelWidth = static_cast<int>((r.right - r.left) * 1.1);
  m_grid = FlexGrid::CreateNew();
  if (!m_grid || !m_grid->Create(m_dialog.m_hWnd, nullptr)) return false;
  if (m_grid->GetGrid()) {
    m_grid->Setup(1, 4, 1, 1, true, false);
    SetGridFont(m_grid->GetGrid(), m_font);
    m_grid->SetFixedRows(1);
    gridkit::PutMember(m_grid->GetGrid(), gridkit::member::kFocusRect, 0);
    m_grid->SetEditable(2);
    const unsigned headers[] = {6382, 7070, 6384, 7068};
    for (int c = 0; c < 4; ++c) m_grid->SetTextMatrix(0, c, services::LoadUIString(headers[c]).c_str());
    m_grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) {
      // Column 1, the CPU limit, is the one editable column. Row 0 is the header, so grid row n
      // belongs to m_records[n - 1], and a row without a record is refused.
      cancel = !(col == 1 && row >= 1 && row - 1 < static_cast<int>(m_records.size()));
    });
    // The old text is kept when editing starts, since the after-edit handler finds the new text
    // already in the cell.
    m_grid->SetStartEditHandler([this](int row, int col, bool&) { m_savedCell = m_grid->GetText(row, col).str(); });
    m_grid->SetAfterEditHandler([this](int row, int col) {
      if (col != 1 || row < 1 || row - 1 >= static_cast<int>(m_records.size())) return;
      VaristadComputer& record = m_records[static_cast<std::size_t>(row - 1)];
      int limit = 0;
      // The new limit has to be a whole number and lie between 1 and the computer's cores. With 8
      // cores, 8 is stored, while 9 brings a message and the old text back. The record changes
      // after both tests, so a refused entry leaves it alone.
      if (!ParseFlyoutInt(m_grid->GetText(row, col).str(), limit)) {
        Message(services::LoadUIString(kLimitNotNumberText));
        m_grid->SetTextMatrix(row, col, m_savedCell.c_str());
        return;
      }
      if (limit < 1 || limit > record.cores) {
        Message(ReplaceFirst(ReplaceFirst(services::LoadUIString(kLimitRangeText), L"1"), std::to_wstring(record.cores)));
        m_grid->SetTextMatrix(row, col, m_savedCell.c_str());
        return;
      }
      record.cpuLimit = limit;
    });
    m_grid->SetKeyDownHandler([this](short& key, short, bool& handled) {
      if (key != kDeleteKey) return;
      RemoveSelected();
      // Marked as handled so that the grid does not act on the same key.
      handled = true;
    });
    m_grid->SetContextMenuHandler([this](POINT at) { ShowComputerMenu(at); });
    m_grid->EnableContextMenuKey(true);
    m_grid->Show(SW_SHOW);
  }
  ShowPlaceholder();
  return Control::Create(content);
}

// Fills an empty name box with the hint. The flag is what separates the hint from a typed name, as
// both are ordinary window text; the add button ignores the box while the flag is set.
void ComputerList::ShowPlaceholder() {
  HWND name = Item(kName);
  if (!name || !TextOfWindow(name).empty()) return;
  m_placeholder = true;
  ::SetWindowTextW(name, services::LoadUIString(kNamePlaceholder).c_str());
}

bool ComputerList::OnCommand(int id, int code) {
  switch (id) {
    case kAdd:
      if (code != BN_CLICKED) return false;
      if (!m_placeholder) AddComputer(TextOfWindow(Item(kName)));
      return true;
    case kBrowse:
      if (code != BN_CLICKED) return false;
      Browse();
      return true;
    case kName:
      // Taking the focus removes the hint so that typing starts in an empty box. Losing it calls
      // ShowPlaceholder, which acts if the box is still empty.
      if (code == EN_SETFOCUS && m_placeholder) {
        m_placeholder = false;
        ::SetWindowTextW(Item(kName), L"");
        return true;
      }
      if (code == EN_KILLFOCUS) {
        ShowPlaceholder();
        return true;
      }
      return false;
    case kPort:
      if (code == EN_SETFOCUS) {
        // The port as it was on entry is what an invalid one falls back to when the focus leaves.
        m_savedPort = TextOfWindow(Item(kPort));
        return true;
      }
      if (code == EN_KILLFOCUS) {
        int port = 0;
        if (!ReadPort(port)) ::SetWindowTextW(Item(kPort), m_savedPort.c_str());
        return true;
      }
      return false;
    default:
      return false;
  }
}

void ComputerList::Message(const std::wstring& text) {
  if (IZNQParametricStudyEventsHandler* handler = GetEventsHandler())
    handler->ShowMessage(text.c_str(), static_cast<ZNQMessageBoxOptions_e>(0));
}

bool ComputerList::ReadPort(int& port) {
  // A port beyond the TCP range would reach no dispatcher: it is refused like letters.
  if (ParseComputerPort(TextOfWindow(Item(kPort)), port)) return true;
  Message(services::LoadUIString(kPortInvalidText));
  return false;
}

// Checks in a fixed order: an empty name, the port, the presence of a tester, a duplicate of the
// typed name, and then the connection itself. The tester fills the record, and only a result other
// than its two failure codes goes on to a new row. Without a tester nothing is added.
void ComputerList::AddComputer(const std::wstring& name) {
  if (name.empty()) return;
  int port = 0;
  if (!ReadPort(port) || !m_tester) return;
  for (const auto& record : m_records)
    if (record.name == CZNQString(name.c_str())) {
      Message(services::LoadUIString(kListedText));
      return;
    }
  VaristadComputer record;
  switch (m_tester(CZNQString(name.c_str()), port, record)) {
    case ccsNotConnected:
      Message(ReplaceFirst(services::LoadUIString(7075), services::ProductNameWithYear()));
      return;
    case ccsNoDescription:
      Message(ReplaceFirst(services::LoadUIString(7076), services::ProductNameWithYear()));
      return;
    default:
      break;
  }
  // The record's name comes from the tester and can differ from the typed one, so duplicates are
  // looked for again.
  for (const auto& known : m_records)
    if (known.name == record.name) return;
  AddRow(record);
  RequestLayout();
}

void ComputerList::AddRow(const VaristadComputer& record) {
  // Tabs divide the line into the four columns: name with core count, CPU limit, memory and port.
  // The edit handler depends on the limit being in column 1.
  const std::wstring text = record.name.str() + L" (" + services::LoadUIString(7069) + L" = " +
                            std::to_wstring(record.cores) + L")\t" + std::to_wstring(record.cpuLimit) + L"\t" +
                            std::to_wstring(record.memory) + L" " + services::LoadUIString(6385) + L"\t" +
                            std::to_wstring(record.port);
  const int row = m_grid->AddItem(text.c_str());
  if (row >= 0) {
    // The computer's picture says whether it is offline.
    if (HBITMAP picture = LoadFlyoutPicture(record.blocked ? L"IDB_A_PS_CPU_OFFLINE" : L"IDB_A_PS_CPU"))
      m_grid->SetCellPicture(row, 0, picture);
    if (gridkit::IGridControl* kit = m_grid->GetGrid())
      kit->put_Cell(gridkit::kCellPictureAlignment, row, 0, row, 0, platform::com::VariantOfI4(gridkit::kAlignLeftCenter));
    // A computer with neither a limit nor a port is hidden but not left out, so rows and records
    // still match one to one.
    m_grid->SetRowHidden(row, record.cpuLimit == 0 && record.port == 0);
  }
  m_grid->AutoSize(true, false);
  // Each added row is paired with a record at the end of the list, which keeps grid row n on
  // m_records[n - 1].
  m_records.push_back(record);
}

std::wstring ComputerList::LocalComputerName() {
  std::wstring name = services::LoadUIString(14012);
  // An empty string resource falls back to a fixed name, so the menu and the duplicate test still
  // have something to compare.
  return name.empty() ? L"localhost" : name;
}

void ComputerList::ShowComputerMenu(POINT at) {
  if (!m_grid || !m_grid->GetGrid()) return;
  const std::wstring local = LocalComputerName();
  std::vector<FlyoutMenuItem> items;
  znq_shared_array<int> rows;
  // Removal is offered only while rows are selected; more than one row means there is something
  // below the header.
  if (m_grid->GetRows() > 1 && m_grid->GetSelectedRows(rows, false) > 0) items.push_back({kRemoveCommand, services::LoadUIString(6319)});
  bool listed = false;
  // The entry that adds the local machine disappears once a record carries exactly that name. With
  // nothing left to offer, no menu is shown.
  for (const auto& record : m_records) listed = listed || record.name.str() == local;
  if (!listed) items.push_back({kAddLocalCommand, services::LoadUIString(7077)});
  if (items.empty()) return;
  switch (RunFlyoutMenu(m_grid->GetHwnd(), at, items)) {
    case kRemoveCommand:
      RemoveSelected();
      break;
    case kAddLocalCommand:
      AddComputer(local);
      break;
    default:
      break;
  }
}

void ComputerList::Browse() {
  constexpr UINT kBrowseForComputer = 0x1000;
  wchar_t chosen[260] = {};
  BROWSEINFOW info;
  info.hwndOwner = m_dialog.m_hWnd;
  info.pszDisplayName = chosen;
  info.ulFlags = kBrowseForComputer;
  PIDLIST_ABSOLUTE picked = ::SHBrowseForFolderW(&info);
  if (!picked) return;
  ::CoTaskMemFree(picked);
  AddComputer(chosen);
}

// Removes row by row and asks for the selection again each time, because the rows below a removed
// one move up. The count taken at the start limits the loop, and a header row or a row without a
// record ends it.
void ComputerList::RemoveSelected() {
  znq_shared_array<int> rows;
  const int rounds = m_grid->GetSelectedRows(rows, false);
  for (int round = 0; round < rounds; ++round) {
    if (m_grid->GetSelectedRows(rows, false) == 0) break;
    const int row = rows[0];
    if (row < 1 || row - 1 >= static_cast<int>(m_records.size())) break;
    m_grid->RemoveItem(row);
    // The record at the same place goes too, otherwise each later row would point to its
    // neighbour's record.
    m_records.erase(m_records.begin() + (row - 1));
  }
  RequestLayout();
}

long ComputerList::SetConnectionTester(const ComputerTester& tester) {
  if (!m_content) return 3;
  m_tester = tester;
  return 0;
}

long ComputerList::GetComputers(znq_shared_array<VaristadComputer>& computers) {
  if (!m_content) return 3;
  // The caller gets a fresh array with copies, so what it held before is dropped.
  computers = znq_shared_array<VaristadComputer>();
  for (const auto& record : m_records) computers.push_back(record);
  return 0;
}

long ComputerList::SetComputers(const znq_shared_array<VaristadComputer>& computers) {
  if (!m_content) return 3;
  // Row 0 stays because it holds the column headers.
  if (m_grid->GetGrid()) m_grid->SetRows(1);
  m_records.clear();
  for (const auto& record : computers) {
    bool known = false;
    // Duplicates are judged by name, and the first one in the list is kept. No connection test is
    // made for computers set this way.
    for (const auto& added : m_records) known = known || added.name == record.name;
    if (!known) AddRow(record);
  }
  RequestLayout();
  return 0;
}

long ComputerList::SetPort(int port) {
  if (!m_content || !Item(kPort)) return 3;
  ::SetWindowTextW(Item(kPort), std::to_wstring(port).c_str());
  return 0;
}

int ComputerList::GetHeight() {
  // The height is the sum of the button strip, the grid and the gaps. The grid part is all rows
  // with their borders, at least 30, plus 7: 3 rows of 20 pixels with 1-pixel borders give 62 + 7
  // = 69.
  const SIZE image = FlyoutImageSize();
  int gridPart = 7;
  if (m_grid && m_grid->GetGrid()) {
    int d = 0;
    if (m_grid->GetRows() >= 1) {
      long twips = 0;
      m_grid->GetGrid()->get_RowHeight(0, &twips);
      d = static_cast<int>(twips) / std::max(FlexGrid::YPixelsToTwips(1), 1) * m_grid->GetRows() +
          2 * ::GetSystemMetrics(SM_CYBORDER);
    }
    gridPart = std::max(d, 30) + 7;
  }
  return 2 * ::GetSystemMetrics(SM_CYEDGE) + image.cy + gridPart + 10;
}

void ComputerList::SetRect(const RECT& r) {
  if (!m_dialog.m_hWnd) return;
  m_dialog.MoveWindow(r.left + 5, r.top + 5, r.right - r.left - 10, r.bottom - r.top - 10);
  Layout();
}

// Places the strip from both ends: browse at the left, then add, port and port label from the
// right. The name box takes what is left between them, and the grid gets the area below.
void ComputerList::Layout() {
  RECT c{};
  m_dialog.GetClientRect(&c);
  const SIZE image = FlyoutImageSize();
  const int bw = image.cx + 2 * ::GetSystemMetrics(SM_CXEDGE) + 4;
  const int bh = image.cy + 2 * ::GetSystemMetrics(SM_CYEDGE) + 2;
  // Scaled once, on the first layout, and kept for all later ones.
  static const int pw = services::ScaleForDpi(40);
  ::MoveWindow(Item(kBrowse), c.left, c.top, bw, bh, TRUE);
  ::MoveWindow(Item(kAdd), c.right - bw, c.top, bw, bh, TRUE);
  const int portX = c.right - bw - pw - 5;
  ::MoveWindow(Item(kPort), portX, c.top, pw, bh, TRUE);
  const int labelX = portX - m_labelWidth - 5;
  ::MoveWindow(Item(kPortLabel), labelX, c.top, m_labelWidth, bh, TRUE);
  ::MoveWindow(Item(kName), c.left + bw + 5, c.top, std::max(labelX - 10 - (c.left + bw + 5), 0), bh, TRUE);
  if (m_grid && m_grid->GetHwnd()) {
    m_grid->Move(c.left, c.top + bh + 5, c.right - c.left, std::max(c.bottom - c.top - bh - 5, 0));
    m_grid->UpdateWallPaper();
    // The computer column takes what the other three leave (in twips, as the grid counts).
    if (gridkit::IGridControl* kit = m_grid->GetGrid()) {
      long others = 0;
      for (int col = 1; col <= 3; ++col) {
        long width = 0;
        kit->get_ColWidth(col, &width);
        others += width;
      }
      // If the other three columns already fill the grid, column 0 gets width 0 and not a negative
      // one.
      kit->put_ColWidth(0, std::max<long>(m_grid->GetClientWidth() - others, 0));
    }
  }
}

}  // namespace ParametricStudy::Flyout

// ---------------------------------------------------------------------------------------------
// Objective function

namespace ParametricStudy::Flyout {

namespace {

// The table's texts are the product's strings.
std::wstring ObjectiveString(unsigned id) { return services::LoadUIString(id); }
std::wstring ObjectiveTypeText(int type) {
  static constexpr unsigned ids[] = {41721, 41722, 41715};
  // A type outside 0 to 2 is shown as type 0.
  return ObjectiveString(ids[type >= 0 && type <= 2 ? type : 0]);
}

std::wstring Number(double value) {
  wchar_t text[64];
  // Six decimals are written: 0.5 becomes 0.500000.
  std::swprintf(text, 64, L"%f", value);
  return text;
}

// The reverse of ObjectiveTypeText. The table stores the type as its visible text alone, so the
// text is compared, without regard to case, to get the number back; an unknown text counts as 0.
int TypeOfText(const std::wstring& text) {
  if (::wcscasecmp(text.c_str(), ObjectiveTypeText(1).c_str()) == 0) return 1;
  if (::wcscasecmp(text.c_str(), ObjectiveTypeText(2).c_str()) == 0) return 2;
  return 0;
}

}  // namespace

CObjectiveFunction::CObjectiveFunction(const boost::shared_ptr<objective_and_constraints>& record, int mode)
    : m_record(record), m_mode(mode), m_dialog(*this) {
  // The response count, read once here, fixes the table's shape for the control's life.
  if (m_record) m_names = m_record->names;
  m_dialog.onCommand = [this](int id, int code) {
    if (code != BN_CLICKED) return false;
    if (id == kApply) ApplyTable();
    else if (id == kAddConstraint) AddConstraint();
    else if (id == kRemoveConstraint) {
      int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      // The constraint to remove is found from the second row of the selection, and
      // RemoveConstraintAt ignores rows that belong to no constraint.
      m_grid->GetSelection(r1, c1, r2, c2);
      RemoveConstraintAt(r2);
    } else
      return false;
    return true;
  };
}

CObjectiveFunction::~CObjectiveFunction() {
  // What the table holds reaches the record also when the flyout closes.
  if (m_grid && m_grid->GetGrid() && m_record) {
    // Swapping in an empty signal takes the handlers away first, so this last ApplyTable fills the
    // record without calling anyone.
    boost::signals2::signal<void()> none;
    m_changed.swap(none);
    ApplyTable();
  }
  m_changed.disconnect_all_slots();
  // The grid goes before the arrow, because its cells show the bitmap handle that m_arrow keeps
  // alive.
  m_grid.reset();
  m_arrow.reset();
  if (m_tips) ::DestroyWindow(m_tips);
  if (m_dialog.m_hWnd) m_dialog.DestroyWindow();
  for (HBITMAP picture : m_buttonPictures) ::DeleteObject(picture);
}

bool CObjectiveFunction::Create(Content* content) {
  namespace tpl = templates;
  auto t = templates::Child({
      tpl::Item(kAddConstraint, WC_BUTTONW, L"", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP),
      tpl::Item(kRemoveConstraint, WC_BUTTONW, L"", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP),
      tpl::Item(kApply, WC_BUTTONW, L"Optimize", BS_PUSHBUTTON | WS_TABSTOP),
  });
  if (!m_dialog.Make(t, content)) return false;
  // The constraint buttons show their pictures, white turned to the button face, and say what
  // they do in their tips.
  SetPictureButtons(m_dialog.m_hWnd, m_tips, m_buttonPictures, RGB(255, 255, 255),
                    {{kAddConstraint, L"IDB_A_PS_OBJECTIVE_ADDCONSTRAINT", 46014},
                     {kRemoveConstraint, L"IDB_A_PS_OBJECTIVE_REMOVECONSTRAINT", 46015}});
  m_grid = FlexGrid::CreateNew();
  if (!m_grid || !m_grid->Create(m_dialog.m_hWnd, nullptr) || !m_grid->GetGrid()) return false;
  // Tab walks in reading order: the table (top left) before the buttons to its right and below.
  if (HWND table = m_grid->GetHwnd())
    ::SetWindowPos(table, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetGridFont(m_grid->GetGrid(), m_font);
  m_grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) {
    // Column 2 holds the values and is the editable one. In mode 5 the objective's kind in row 0
    // is closed as well.
    cancel = col != 2 || (row == 0 && m_mode == 5);
    if (cancel) return;
    const int n = ConstraintCount();
    bool boundRow = false;
    // The first row of each constraint holds its kind of bound and gets a list of two choices.
    // With b = 2 those rows are 5, 9 and 13.
    for (int k = 0; k < n; ++k) boundRow = boundRow || row == 2 * B() + 1 + k * (B() + 2);
    if (row == 0)
      m_grid->SetComboList(row, col, (std::wstring(ObjectiveTypeText(0)) + L"|" + ObjectiveTypeText(1) + L"|" + ObjectiveTypeText(2)).c_str());
    else if (boundRow)
      m_grid->SetComboList(row, col, (std::wstring(ObjectiveString(46012)) + L"|" + ObjectiveString(46011)).c_str());
    else if (row >= SummaryRow())
      cancel = true;
    else
      m_grid->SetComboList(row, col, L"");
  });
  // Checks a number before the edit may end; rows with a choice list are passed over. A text that
  // does not parse is tried once more with its decimal separator swapped, so 1,5 becomes 1.5 or
  // the other way round, and the version that parses replaces the typed one. If both fail, a
  // message appears and the edit is cancelled.
  m_grid->SetValidateEditHandler([this](int row, int col, bool& cancel) {
    if (col != 2 || row == 0 || row >= SummaryRow()) return;
    for (int k = 0; k < ConstraintCount(); ++k)
      if (row == 2 * B() + 1 + k * (B() + 2)) return;
    std::wstring text = m_grid->GetEditText().str();
    double value = 0;
    if (ParseNumber(text, value)) return;
    const bool dot = text.find(L'.') != std::wstring::npos;
    std::replace(text.begin(), text.end(), dot ? L'.' : L',', dot ? L',' : L'.');
    if (ParseNumber(text, value)) {
      m_grid->SetEditText(text.c_str());
      return;
    }
    const std::wstring product = services::ProductNameWithYear();
    platform::ShowMessageBox(
        {m_dialog.m_hWnd, services::LoadUIString(14080), product, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL});
    cancel = true;
  });
  m_grid->SetAfterEditHandler([this](int row, int col) { OnAfterEdit(row, col); });
  m_grid->SetAfterCollapseHandler([this](int, int) { UpdateTargetRows(); });
  // The choice cells carry a drop-down arrow one cell high.
  if (gridkit::IGridControl* kit = m_grid->GetGrid()) {
    VARIANT height;
    VariantInit(&height);
    long h = 0;
    // The height comes in twips and is turned into pixels for the arrow. If it cannot be read it
    // stays 0, no arrow is made, and the choice cells show their text alone.
    if (SUCCEEDED(kit->get_Cell(gridkit::kCellHeight, 0, 0, 0, 0, &height))) h = height.vt == VT_I4 ? height.lVal : 0;
    VariantClear(&height);
    const int pixels = static_cast<int>(h / std::max(FlexGrid::YPixelsToTwips(1), 1));
    if (pixels > 1)
      if (IPictureDisp* arrow = CreateComboArrowBitmap(m_dialog.m_hWnd, pixels, pixels - 1))
        m_arrow = std::shared_ptr<IPictureDisp>(arrow, [](IPictureDisp* p) { p->Release(); });
  }
  // The table is filled after the arrow has been made, because PutChoice adds the arrow only if
  // m_arrow is set.
  Fill();
  m_grid->Show(SW_SHOW);
  return Control::Create(content);
}

// The whole text must be one number: 12 passes, while 12 kg fails because characters remain after
// it. An empty text fails in the first test.
bool CObjectiveFunction::ParseNumber(const std::wstring& text, double& value) {
  std::wistringstream in(text);
  if (!(in >> value)) return false;
  return in.peek() == std::char_traits<wchar_t>::eof();
}

void CObjectiveFunction::SetRect(const RECT& r) {
  if (!m_dialog.m_hWnd) return;
  m_dialog.MoveWindow(r.left + 5, r.top + 5, r.right - r.left - 10, r.bottom - r.top - 10);
  RECT c{};
  // The buttons are 26 pixels with gaps of 5, so a strip of 36 is kept free at the right and at
  // the bottom. The table gets the rest, but no negative size.
  m_dialog.GetClientRect(&c);
  ::MoveWindow(Item(kAddConstraint), c.right - 31, c.top, 26, 26, TRUE);
  ::MoveWindow(Item(kRemoveConstraint), c.right - 31, c.top + 31, 26, 26, TRUE);
  ::MoveWindow(Item(kApply), c.left, c.bottom - 31, std::max<int>(c.right - c.left - 36, 0), 26, TRUE);
  if (m_grid) m_grid->Move(c.left, c.top, std::max<int>(c.right - c.left - 36, 0), std::max<int>(c.bottom - c.top - 36, 0));
}

FlyoutConnection CObjectiveFunction::ConnectChanged(const std::function<void()>& handler) {
  return MakeFlyoutConnection(m_changed.connect(handler));
}

void CObjectiveFunction::PutChoice(int row, const std::wstring& text) {
  // The text is written first and is the actual value; the arrow is decoration and its absence
  // changes nothing else.
  Put(row, 2, text);
  gridkit::IGridControl* kit = m_grid->GetGrid();
  if (!kit || !m_arrow) return;
  kit->put_Cell(gridkit::kCellPictureAlignment, row, 2, row, 2, platform::com::VariantOfI4(gridkit::kAlignRightCenter));
  // The grid takes a cell picture as the bitmap's handle; the control keeps the picture.
  IPicture* pic = nullptr;
  OLE_HANDLE handle = 0;
  if (SUCCEEDED(m_arrow->QueryInterface(IPicture::kIid, reinterpret_cast<void**>(&pic))) && pic) {
    pic->get_Handle(&handle);
    // This releases the reference from QueryInterface. The picture itself lives on in m_arrow,
    // which keeps the handle valid for the grid.
    pic->Release();
  }
  VARIANT picture;
  VariantInit(&picture);
  // The handle is passed as a 64-bit integer. ChoiceHasArrow accepts a 64-bit or a 32-bit value
  // when it reads the cell back.
  picture.vt = VT_I8;
  picture.llVal = static_cast<long long>(handle);
  kit->put_Cell(gridkit::kCellPicture, row, 2, row, 2, picture);
}

bool CObjectiveFunction::ChoiceHasArrow(int row) const {
  gridkit::IGridControl* kit = m_grid ? m_grid->GetGrid() : nullptr;
  if (!kit) return false;
  VARIANT picture;
  VariantInit(&picture);
  const bool has = SUCCEEDED(kit->get_Cell(gridkit::kCellPicture, row, 2, row, 2, &picture)) &&
                   ((picture.vt == VT_I8 && picture.llVal) || (picture.vt == VT_I4 && picture.lVal));
  VariantClear(&picture);
  return has;
}

int CObjectiveFunction::ConstraintCount() const {
  if (!m_grid) return 0;
  // Works the count out from the number of rows: each constraint takes b + 2 rows for its block
  // and one for its formula. With b = 2, 12 rows give (12 - 4 - 3) / 5 = 1. The result is right
  // only while all rows of each constraint are present.
  return (m_grid->GetRows() - 2 * B() - 3) / (B() + 3);
}

void CObjectiveFunction::Put(int row, int col, const std::wstring& text) { m_grid->SetTextMatrix(row, col, text.c_str()); }

// Reads the leading number of the cell; an empty cell counts as 0.
double CObjectiveFunction::Value(int row) const { return std::wcstod(m_grid->GetText(row, 2).c_str(), nullptr); }

int CObjectiveFunction::TypeOfTable() const { return TypeOfText(m_grid->GetText(0, 2).str()); }

// Builds the table from the record. With b = 2 and n = 1 there are 12 rows: 0 for the objective, 1
// to 4 for two pairs of weight and target, 5 to 8 for the constraint, 9 for the summary heading,
// 10 for the objective's formula and 11 for the constraint's. The other methods compute their rows
// from this layout, so a change here has to be made there too.
void CObjectiveFunction::Fill() {
  const int b = B();
  const int n = m_record ? static_cast<int>(m_record->constraints.size()) : 0;
  m_grid->Setup(2 * b + 3 + n * (b + 3), 3, 1, 1, true, false);
  m_grid->SetFixedRows(0);
  gridkit::IGridControl* kit = m_grid->GetGrid();
  gridkit::PutMember(kit, gridkit::member::kFocusRect, 0);
  m_grid->SetEditable(2);
  m_grid->SetOutlineCol(0);
  m_grid->SetOutlineBar(5);
  m_grid->SetMergeCells(1);
  m_grid->SetExtendLastCol(true);
  if (kit) {
    VARIANT col = platform::com::VariantOfI4(0), on;
    VariantInit(&on);
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    const VARIANT args[2] = {col, on};  // in the caller's order: the column, then the value
    platform::com::InvokeByDispid(kit, gridkit::member::kMergeCol, DISPATCH_PROPERTYPUT, args, 2, nullptr);
  }
  gridkit::PutMember(kit, gridkit::member::kAutoSizeMode, 0);
  gridkit::PutMember(kit, gridkit::member::kEllipsis, 1);
  const int type = m_record ? m_record->objective : 0;
  const std::wstring typeText = ObjectiveTypeText(type >= 0 && type <= 2 ? type : 0);
  Put(0, 0, ObjectiveString(46003));
  Put(0, 1, ObjectiveString(46003));
  // In calibration the objective's kind is fixed: a plain text without the arrow.
  if (m_mode == 5)
    Put(0, 2, typeText);
  else
    PutChoice(0, typeText);
  m_grid->SetCellProperty(kFontBoldSetting, 0, 0, 0, 1, 1);
  m_grid->SetIsSubtotal(0, true);
  m_grid->SetRowOutlineLevel(0, 0);
  m_grid->SetMergeRow(0, true);
  for (int i = 0; i < b; ++i) {
    // A record with fewer weights or targets than names is filled up with 0, so short arrays are
    // not read past their end.
    const double w = m_record && i < static_cast<int>(m_record->weights.size()) ? m_record->weights[i] : 0;
    const double t = m_record && i < static_cast<int>(m_record->targets.size()) ? m_record->targets[i] : 0;
    Put(2 * i + 1, 0, m_names[i]);
    Put(2 * i + 1, 1, ObjectiveString(46016));
    Put(2 * i + 1, 2, Number(w));
    Put(2 * i + 2, 0, m_names[i]);
    Put(2 * i + 2, 1, ObjectiveString(46017));
    Put(2 * i + 2, 2, Number(t));
  }
  // The constraints are written before the summary, because the formulas are composed from the
  // table's cells and not from the record.
  for (int k = 0; k < n; ++k) FillConstraint(k, m_record->constraints[static_cast<std::size_t>(k)]);
  FillSummary();
  UpdateTargetRows();
}

// Writes one block of b + 2 rows starting at s: the kind of bound, the bound's value, then one
// weight for each name. Missing weights are shown as 0.
void CObjectiveFunction::FillConstraint(int k, const objective_and_constraints::constraint_defenition& c) {
  const int b = B();
  const int s = 2 * b + 1 + k * (b + 2);
  Put(s, 0, ObjectiveString(46013));
  Put(s, 1, ObjectiveString(46013));
  // Type 1 shows the second choice and every other type the first, which is also how ApplyTable
  // reads the text back.
  PutChoice(s, c.type == 1 ? ObjectiveString(46011) : ObjectiveString(46012));
  m_grid->SetCellProperty(kFontBoldSetting, s, 0, s, 1, 1);
  m_grid->SetMergeRow(s, true);
  m_grid->SetIsSubtotal(s, true);
  m_grid->SetRowOutlineLevel(s, 0);
  Put(s + 1, 0, ObjectiveString(5095));
  Put(s + 1, 1, ObjectiveString(5095));
  Put(s + 1, 2, Number(c.bound));
  m_grid->SetMergeRow(s + 1, true);
  for (int l = 0; l < b; ++l) {
    Put(s + 2 + l, 0, m_names[l]);
    Put(s + 2 + l, 1, ObjectiveString(46016));
    Put(s + 2 + l, 2, Number(l < static_cast<int>(c.weights.size()) ? c.weights[l] : 0));
  }
}

void CObjectiveFunction::FillSummary() {
  const int e = SummaryRow();
  // White over the objective and constraints, the fixed cells' colour over the summary.
  if (gridkit::IGridControl* kit = m_grid->GetGrid()) {
    // Both fills include row e, so their order matters: the second one gives the summary heading
    // its final colour. Painting anew also whitens rows that belonged to the summary before
    // AddConstraint.
    kit->put_Cell(gridkit::kCellBackColor, 0, 0, e, 2, platform::com::VariantOfI4(static_cast<long>(RGB(255, 255, 255))));
    kit->put_Cell(gridkit::kCellBackColor, e, 0, m_grid->GetRows() - 1, 2,
                  platform::com::VariantOfI4(static_cast<long>(m_grid->GetBackColorFixed())));
  }
  Put(e, 0, ObjectiveString(45167));
  Put(e, 1, ObjectiveString(45167));
  Put(e, 2, ObjectiveString(45167));
  m_grid->SetMergeRow(e, true);
  m_grid->SetCellProperty(kFontBoldSetting, e, 0, e, 2, 1);
  m_grid->SetIsSubtotal(e, true);
  m_grid->SetRowOutlineLevel(e, 0);
  WriteObjectiveFormula();
  for (int k = 0; k < ConstraintCount(); ++k) WriteConstraintFormula(k);
}

void CObjectiveFunction::UpdateTargetRows() {
  // Target rows are shown for type 2 only. Hidden rows keep their values, so switching the type
  // back and forth loses nothing, and ApplyTable stores them in either case.
  const bool targets = TypeOfTable() == 2;
  for (int i = 0; i < B(); ++i) m_grid->SetRowHidden(2 * i + 2, !targets);
}

// Composes the objective's summary line from the cells, so it shows edits that have not yet been
// applied to the record.
void CObjectiveFunction::WriteObjectiveFormula() {
  const int type = TypeOfTable();
  std::vector<double> weights, targets;
  for (int i = 0; i < B(); ++i) {
    weights.push_back(Value(2 * i + 1));
    targets.push_back(Value(2 * i + 2));
  }
  const int e = SummaryRow();
  // Type 2 is labelled with the text of type 0; the other types repeat the chosen text.
  Put(e + 1, 0, type == 2 ? ObjectiveTypeText(0) : m_grid->GetText(0, 2).str());
  const std::wstring formula = ObjectiveFormula(type, weights, targets, m_names);
  Put(e + 1, 1, formula);
  // The same text goes into columns 1 and 2 because the row is merged, so the formula is shown
  // across both.
  Put(e + 1, 2, formula);
  m_grid->SetMergeRow(e + 1, true);
}

void CObjectiveFunction::WriteConstraintFormula(int k) {
  const int b = B();
  const int s = 2 * b + 1 + k * (b + 2);
  std::vector<double> weights;
  for (int l = 0; l < b; ++l) weights.push_back(Value(s + 2 + l));
  // The kind of bound is read from the cell's text: the first choice means 0, anything else means
  // 1.
  const int boundType = ::wcscasecmp(m_grid->GetText(s, 2).c_str(), ObjectiveString(46012).c_str()) == 0 ? 0 : 1;
  const std::wstring formula = ConstraintFormula(weights, m_names, boundType, m_grid->GetText(s + 1, 2).str());
  // The constraint formulas follow the heading and the objective's formula, one row for each
  // constraint.
  const int row = SummaryRow() + 2 + k;
  Put(row, 0, ObjectiveString(46018));
  Put(row, 1, formula);
  Put(row, 2, formula);
  m_grid->SetMergeRow(row, true);
}

// Rewrites just the formula that depends on the edited row. With b = 2, rows 0 to 4 belong to the
// objective; row 8 gives (8 - 5) / 4 = 0, the first constraint, and row 9 gives 1, the second.
void CObjectiveFunction::OnAfterEdit(int row, int col) {
  if (col != 2) return;
  const int b = B();
  if (row < 2 * b + 1) {
    if (row == 0) UpdateTargetRows();
    WriteObjectiveFormula();
    return;
  }
  if (row < SummaryRow()) WriteConstraintFormula((row - 2 * b - 1) / (b + 2));
}

// Adds b + 3 empty rows at the bottom, which raises ConstraintCount by one. The new block is then
// written over the old summary, and the summary is written again below it. With b = 2, going from
// 1 to 2 constraints makes 17 rows: the new block is 9 to 12 and the heading moves to 13.
void CObjectiveFunction::AddConstraint() {
  const int b = B();
  for (int i = 0; i < b + 3; ++i) m_grid->AddItem(L"");
  objective_and_constraints::constraint_defenition fresh;
  fresh.weights.assign(static_cast<std::size_t>(b), 0.0);
  FillConstraint(ConstraintCount() - 1, fresh);
  FillSummary();
}

void CObjectiveFunction::RemoveConstraintAt(int row) {
  const int b = B();
  const int n = ConstraintCount();
  // Rows of the objective and of the summary belong to no constraint, so nothing is removed for
  // them.
  if (row < 2 * b + 1 || row >= SummaryRow()) return;
  const int e = (row - 2 * b - 1) / (b + 2);
  if (e < 0 || e >= n) return;
  // The formula row goes first: it lies below the block, so the block's rows keep their numbers.
  // Taking the block out first would move this row.
  m_grid->RemoveItem(SummaryRow() + 2 + e);
  // The same index is removed each time, because the next row of the block moves up into it.
  for (int i = 0; i < b + 2; ++i) m_grid->RemoveItem(2 * b + 1 + e * (b + 2));
}

// Copies the whole table into the shared record, resizing its arrays to the table's shape. The
// signal comes last, so handlers see a complete record.
void CObjectiveFunction::ApplyTable() {
  if (!m_record || !m_grid || !m_grid->GetGrid()) return;
  const int b = B();
  m_record->objective = TypeOfTable();
  m_record->weights.resize(static_cast<std::size_t>(b));
  m_record->targets.resize(static_cast<std::size_t>(b));
  for (int i = 0; i < b; ++i) {
    m_record->weights[static_cast<std::size_t>(i)] = Value(2 * i + 1);
    m_record->targets[static_cast<std::size_t>(i)] = Value(2 * i + 2);
  }
  const int n = ConstraintCount();
  m_record->constraints.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    auto& c = m_record->constraints[static_cast<std::size_t>(k)];
    const int s = 2 * b + 1 + k * (b + 2);
    c.weights.resize(static_cast<std::size_t>(b));
    c.type = ::wcscasecmp(m_grid->GetText(s, 2).c_str(), ObjectiveString(46012).c_str()) == 0 ? 0 : 1;
    c.bound = Value(s + 1);
    for (int l = 0; l < b; ++l) c.weights[static_cast<std::size_t>(l)] = Value(s + 2 + l);
  }
  m_changed();
}

}  // namespace ParametricStudy::Flyout

// ---------------------------------------------------------------------------------------------
// List edit

namespace ParametricStudy::Flyout {

namespace {
constexpr int kGridGrey = 0xC0C0C0;
constexpr short kKeyDelete = 46, kKeyV = 0x56, kKeyC = 0x43;
}  // namespace


// The grid is released here, ahead of the other members, so its handlers are gone before the state
// they use.
ListEdit::~ListEdit() { m_grid.reset(); }

// Column 0 shows the row number and column 1 the value. The values fill rows 0 to m_count - 1, and
// one prompt row for a new value follows at m_newRow; methods that add or remove rows have to keep
// both numbers in step.
bool ListEdit::Create(Content* content) {
  m_grid = MakeGrid(content);
  if (!m_grid) return false;
  m_grid->Setup(0, 2, 1, 1, true, false);
  if (!m_grid->GetGrid()) return false;
  m_grid->SetFixedRows(0);
  m_grid->SetColWidth(0, FlexGrid::XPixelsToTwips(40));
  m_grid->SetExtendLastCol(true);
  m_grid->SetEditable(2);
  m_grid->SetBeforeEditHandler([](int, int col, bool& cancel) { cancel = col != 1; });
  m_grid->SetStartEditHandler([this](int row, int, bool&) { StartEdit(row); });
  m_grid->SetAfterEditHandler([this](int row, int) { FinishEdit(row); });
  m_grid->SetKeyDownHandler([this](short& key, short shift, bool& handled) {
    if (key == kKeyDelete) {
      RemoveSelected();
      handled = true;
    } else if (key == kKeyV && (shift & 2)) {
      int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      m_grid->GetSelection(r1, c1, r2, c2);
      // The pasted values are inserted above the first row of the selection.
      PasteText(ClipboardText(), r1);
      handled = true;
    } else if (key == kKeyC && (shift & 2)) {
      // The prompt row and the column of numbers are left out of the copied text.
      m_grid->CopySelectionExcept({m_newRow}, {0});
      handled = true;
    }
  });
  m_grid->SetContextMenuHandler([this](POINT at) { ShowListMenu(at); });
  m_grid->EnableContextMenuKey(true);
  m_grid->Show(SW_SHOW);
  AppendNewRow();
  Renumber(0);
  return Control::Create(content);
}

int ListEdit::GetHeight() {
  if (!m_grid || !m_grid->GetGrid()) return 0;
  if (m_grid->GetRows() < 1) return 30;
  long twips = 0;
  m_grid->GetGrid()->get_RowHeight(0, &twips);
  return std::max(static_cast<int>(twips) / std::max(FlexGrid::YPixelsToTwips(1), 1) * m_grid->GetRows() + 6, 30);
}

void ListEdit::SetRect(const RECT& r) {
  if (m_grid && m_grid->GetHwnd()) m_grid->Move(r.left + 7, r.top + 6, r.right - r.left - 14, r.bottom - r.top - 6);
}

// Adds the prompt row at the end and remembers it. Text state 2 marks the prompt, and StartEdit
// and PasteText use state 1 for real values.
void ListEdit::AppendNewRow() {
  const int row = m_grid->AddItem((L"\t" + services::LoadUIString(kNewValueString)).c_str());
  m_newRow = row;
  m_grid->SetCellTextState(row, 1, 2);
  m_grid->SetCellBackColor(row, 0, kGridGrey);
  RequestLayout();
}

void ListEdit::AppendValueRow(const std::wstring& text) {
  const int row = m_grid->AddItem((L"\t" + text).c_str());
  // The count is taken from the number of rows, which is right only while there is no prompt row.
  // SetValues and PasteOverSelection therefore remove it first and append it again after the
  // values.
  m_count = m_grid->GetRows();
  m_grid->SetCellTextState(row, 1, 1);
  m_grid->SetCellBackColor(row, 0, kGridGrey);
}

void ListEdit::Renumber(int from) {
  // The shown number is the row plus 1, since this grid has no header row.
  for (int row = std::max(from, 0); row < m_grid->GetRows(); ++row)
    m_grid->SetTextMatrix(row, 0, std::to_wstring(row + 1).c_str());
}

long ListEdit::SetValues(const znq_shared_array<CZNQString>& items) {
  if (!m_content || !m_grid || !m_grid->GetGrid()) return 3;
  // The old prompt row goes with the rest, so both counters are reset before values are appended.
  m_grid->SetRows(0);
  m_count = 0;
  m_newRow = -1;
  for (const auto& item : items) AppendValueRow(item.str());
  AppendNewRow();
  Renumber(0);
  return 0;
}

long ListEdit::GetValues(znq_shared_array<CZNQString>& items) {
  if (!m_content || !m_grid || !m_grid->GetGrid()) return 3;
  items = znq_shared_array<CZNQString>();
  for (int row = 0; row < m_count; ++row) {
    CZNQString text = m_grid->GetText(row, 1);
    // Only values accepted by the validator are returned, so the result can be shorter than the
    // list. Without a validator it is empty.
    if (m_validator && m_validator(true, text)) items.push_back(text);
  }
  return 0;
}

long ListEdit::SetValidator(const Validator& validator) {
  if (!m_content) return 3;
  m_validator = validator;
  return 0;
}

void ListEdit::StartEdit(int row) {
  // Saved for FinishEdit, which puts this text back when the new one is refused. For the prompt
  // row that is the prompt itself, so it has to be read before the cell is cleared.
  m_saved = m_grid->GetText(row, 1).str();
  if (row == m_newRow) {
    m_grid->SetTextMatrix(row, 1, L"");
    m_grid->SetCellTextState(row, 1, 1);
  }
}

// An accepted text in the prompt row turns that row into a value, and a new prompt row is added
// below. Only the new row needs a number, as the edited one has its own already. A refused text,
// or a missing validator, brings the old text back, and the prompt row gets its prompt look again.
void ListEdit::FinishEdit(int row) {
  CZNQString text = m_grid->GetText(row, 1);
  if (m_validator && m_validator(true, text)) {
    m_grid->SetTextMatrix(row, 1, text.c_str());
    if (row == m_newRow) {
      ++m_count;
      AppendNewRow();
      Renumber(m_newRow);
    }
    return;
  }
  m_grid->SetTextMatrix(row, 1, m_saved.c_str());
  if (row == m_newRow) m_grid->SetCellTextState(row, 1, 2);
}

// Inserts the first column of the pasted table above a row. All cells are validated before the
// first is inserted, so one refused value leaves the list unchanged. With values in rows 0 to 2
// and the prompt in row 3, two values pasted at row 1 land in rows 1 and 2, and the prompt moves
// to row 5.
void ListEdit::PasteText(const std::wstring& text, int atRow) {
  services::TextTable table;
  if (!ReadGridPaste(text, GridPaste::kListKeys, table)) return;
  std::vector<std::wstring> values;
  for (std::size_t r = 0; r < table.shape()[0]; ++r) {
    CZNQString cell = table[r][0];
    if (!m_validator || !m_validator(false, cell)) {
      if (IZNQParametricStudyEventsHandler* handler = GetEventsHandler())
        handler->ShowMessage(services::LoadUIString(kPasteRefusedString).c_str(), static_cast<ZNQMessageBoxOptions_e>(0));
      return;
    }
    values.push_back(cell.str());
  }
  // The prompt row itself is a valid place and means adding at the end; anything beyond it is
  // refused.
  if (atRow < 0 || atRow > m_newRow) return;
  int row = atRow;
  for (const auto& value : values) {
    m_grid->AddItemAt((L"\t" + value).c_str(), row);
    m_grid->SetCellTextState(row, 1, 1);
    m_grid->SetCellBackColor(row, 0, kGridGrey);
    ++m_count;
    // Each insertion pushes the prompt row down by one.
    ++m_newRow;
    ++row;
  }
  Renumber(0);
  RequestLayout();
}

void ListEdit::ShowListMenu(POINT at) {
  znq_shared_array<int> rows;
  if (!m_grid || m_grid->GetSelectedRows(rows, false) == 0) return;
  // Paste is shown greyed while the clipboard has no text. The menu as a whole needs a selection,
  // which its entries work on.
  switch (RunFlyoutMenu(m_grid->GetHwnd(), at,
                        {{kRemoveCommand, services::LoadUIString(kMenuRemoveString)}, {kCopyCommand, services::LoadUIString(kMenuCopyString)},
                         {kPasteCommand, services::LoadUIString(kMenuPasteString), !ClipboardHoldsText()}})) {
    case kRemoveCommand:
      RemoveSelected();
      break;
    case kCopyCommand:
      m_grid->CopySelectionExcept({}, {0});
      break;
    case kPasteCommand:
      PasteOverSelection(ClipboardText());
      break;
    default:
      break;
  }
}

// Replaces the selected rows with the pasted ones by rebuilding the list from the first selected
// row on. With values A to E, B and C selected and X, Y, Z pasted, D and E are set aside and the
// result is A, X, Y, Z, D, E.
void ListEdit::PasteOverSelection(const std::wstring& text) {
  services::TextTable table;
  if (!ReadGridPaste(text, GridPaste::kListMenu, table)) return;
  std::vector<std::wstring> collected;
  for (std::size_t r = 0; r < table.shape()[0]; ++r) {
    CZNQString cell = table[r][0];
    // A refused text ends the paste before anything has been removed.
    if (m_validator && !m_validator(true, cell)) return;
    collected.push_back(cell.str());
  }
  // The pasted texts go where the first selected row was.
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  m_grid->GetSelection(r1, c1, r2, c2);
  // The place is determined before RemoveSelected, which changes the selection it is read from.
  int first = std::min(r1, r2);
  znq_shared_array<int> selected;
  if (m_grid->GetSelectedRows(selected, false) > 0) first = *std::min_element(selected.begin(), selected.end());
  RemoveSelected();
  // After the removal there may be fewer rows than before, so the place is held between the top
  // and the prompt row.
  const int t = std::clamp(first, 0, m_newRow);
  for (int row = t; row < m_newRow; ++row) {
    CZNQString kept = m_grid->GetText(row, 1);
    if (m_validator) m_validator(true, kept);
    collected.push_back(kept.str());
  }
  while (m_grid->GetRows() > t) m_grid->RemoveItem(t);
  // The rows from t on are gone, the prompt row with them. AppendValueRow raises the count again
  // as the collected texts are added.
  m_count = t;
  m_newRow = -1;
  for (const auto& value : collected) AppendValueRow(value);
  AppendNewRow();
  Renumber(0);
}

// Deletes the selected values one at a time and reads the selection again after each, because the
// rows below move up. The prompt row is passed over, so selecting it alone removes nothing.
void ListEdit::RemoveSelected() {
  znq_shared_array<int> rows;
  const int rounds = m_grid->GetSelectedRows(rows, false);
  // Starts past the last row, so if nothing is removed the numbering below has no rows to do.
  int smallest = m_grid->GetRows();
  for (int round = 0; round < rounds; ++round) {
    if (m_grid->GetSelectedRows(rows, false) == 0) break;
    int victim = -1;
    for (const int row : rows)
      if (row != m_newRow) {
        victim = row;
        break;
      }
    if (victim < 0) break;
    m_grid->RemoveItem(victim);
    --m_count;
    --m_newRow;
    smallest = std::min(smallest, victim);
  }
  Renumber(smallest);
  RequestLayout();
}

}  // namespace ParametricStudy::Flyout

// ---------------------------------------------------------------------------------------------
// Table edit

namespace ParametricStudy::Flyout {


namespace {
constexpr int kTableCellButtonWidth = 16;
// The row numbers are long integers; the current cell carries the light focus rectangle.
constexpr int kTableLongType = 3, kTableFocusLight = 1;

}  // namespace

// Row 0 is the header and column 0 the row numbers. The public methods and signals count data
// cells from 0, so they differ from grid positions by one in both directions, and each crossing
// adds or subtracts 1.
bool TableEdit::Create(Content* content) {
  m_grid = MakeGrid(content);
  if (!m_grid) return false;
  // Free selection: a part of a row can be chosen, and a whole row through its number.
  m_grid->Setup(1, 1, 0, 1, true, false);
  gridkit::IGridControl* kit = m_grid->GetGrid();
  if (!kit) return false;
  SetGridFont(kit, m_font);
  m_grid->SetColDataType(0, kTableLongType);
  m_grid->SetColWidth(0, FlexGrid::XPixelsToTwips(40));
  m_grid->SetExtendLastCol(true);
  m_grid->SetEditable(2);
  gridkit::PutMember(kit, gridkit::member::kFocusRect, kTableFocusLight);
  gridkit::PutMember(kit, gridkit::member::kForeColorSel, 0xFFFFFF);
  gridkit::PutMember(kit, gridkit::member::kBackColorSel, 0x808080);
  m_grid->SetBeforeEditHandler([](int, int column, bool& cancel) { cancel = column < 1; });
  m_grid->SetStartEditHandler([this](int row, int column, bool& cancel) { OnStartEdit(row, column, cancel); });
  m_grid->SetAfterEditHandler([this](int row, int column) { CommitCell(row, column); });
  m_grid->SetBeforeRowColChangeHandler([this](int oldRow, int oldColumn, int row, int column, bool& cancel) {
    // Listeners hear of each move in data positions; a grid position in the header row or number
    // column reaches them as -1.
    m_currentCell(oldRow - 1, oldColumn - 1, row - 1, column - 1);
    if (column != 0) return;
    // A click on a row number selects the row's values; the numbers are never the current cell.
    if (m_grid->GetCols() > 1) m_grid->GetGrid()->Select(row, 1, row, m_grid->GetCols() - 1);
    cancel = true;
  });
  m_grid->SetSelChangeHandler([this] { WidenSelection(); });
  m_grid->SetContextMenuHandler([this](POINT at) { ShowTableMenu(at); });
  m_grid->EnableContextMenuKey(true);
  m_grid->SetKeyDownHandler([this](short& key, short shift, bool& handled) {
    if (OnTableKeyDown(key, shift)) handled = true;
  });
  m_grid->SetBeforeMouseDownHandler([this](short, short, float x, float y, bool&) {
    // The grid reports the mouse in twips while m_buttonRect is in pixels, so both coordinates are
    // converted first.
    OnCellButtonPress(x / static_cast<float>(FlexGrid::XPixelsToTwips(1)),
                      y / static_cast<float>(FlexGrid::YPixelsToTwips(1)));
  });
  m_grid->Show(SW_SHOW);
  return Control::Create(content);
}

int TableEdit::GetHeight() {
  // A hidden table takes no height in the flyout; a visible one takes at least 130.
  if (!m_visible || !m_grid || !m_grid->GetGrid()) return 0;
  if (m_grid->GetRows() < 1) return 130;
  long twips = 0;
  m_grid->GetGrid()->get_RowHeight(0, &twips);
  return std::max(static_cast<int>(twips) / std::max(FlexGrid::YPixelsToTwips(1), 1) * m_grid->GetRows() + 6, 130);
}

void TableEdit::SetRect(const RECT& r) {
  if (!m_grid || !m_grid->GetHwnd()) return;
  m_grid->Move(r.left + 7, r.top + 6, r.right - r.left - 14, r.bottom - r.top - 6);
  // A gradient background is redrawn at the new size.
  m_grid->UpdateWallPaper();
}

long TableEdit::Show(bool show) {
  if (m_grid) m_grid->Show(show ? SW_SHOW : SW_HIDE);
  m_visible = show;
  RequestLayout();
  return 0;
}

void TableEdit::SetRowColors(int row, COLORREF text) {
  // The header row and rows that do not exist are left alone, so callers may pass a row number
  // unchecked.
  if (row <= 0 || row >= m_grid->GetRows()) return;
  m_grid->SetCellBackColor(row, 0, kGridGrey);
  m_grid->SetCellBackColor(row, 1, RGB(255, 255, 255));
  // The colour merely selects between two text states: black gives the state of data and any other
  // colour that of the prompt.
  m_grid->SetCellTextState(row, 1, text == RGB(0, 0, 0) ? 1 : 2);
}

void TableEdit::AppendDataRow() {
  // Grows the grid by one empty row at its end. It is meant for a table without a new-row row, as
  // the added row becomes the last data row.
  m_grid->SetRows(m_grid->GetRows() + 1);
  m_lastDataRow = m_grid->GetRows() - 1;
  SetRowColors(m_lastDataRow, RGB(0, 0, 0));
  RequestLayout();
}

void TableEdit::AddNewRowRow() {
  m_grid->AddItem((L"\t" + services::LoadUIString(kNewRowString)).c_str());
  // m_newRow is a grid row and marks where new data is typed. m_prompt says whether that row still
  // shows the prompt, and OnStartEdit clears it.
  m_newRow = m_grid->GetRows() - 1;
  SetRowColors(m_newRow, kGridGrey);
  m_prompt = true;
  RequestLayout();
}

void TableEdit::RenumberRows(int start) {
  if (start < 1) return;
  // The header occupies row 0, so a row's number is simply its grid row.
  for (int row = start; row < m_grid->GetRows(); ++row) m_grid->SetTextMatrix(row, 0, std::to_wstring(row).c_str());
}

bool TableEdit::WriteCell(int row, int column, const std::wstring& text) {
  // Row -1 is the header and may be written; ReadCell, in contrast, refuses it. A position outside
  // the table is reported as false.
  if (row + 1 < 0 || row + 1 >= m_grid->GetRows() || column + 1 < 1 || column + 1 >= m_grid->GetCols()) return false;
  m_grid->SetTextMatrix(row + 1, column + 1, text.c_str());
  return true;
}

// The result says whether the cell exists, and accepted says whether the validator agrees with its
// text. Without a validator accepted is false.
bool TableEdit::ReadCell(int row, int column, CZNQString& text, bool& accepted) {
  if (!m_grid->GetGrid() || row + 1 < 1 || row + 1 >= m_grid->GetRows() || column + 1 < 1 ||
      column + 1 >= m_grid->GetCols())
    return false;
  text = m_grid->GetText(row + 1, column + 1);
  accepted = m_validator && m_validator(true, text, column);
  return true;
}

// The input is ordered by column, and the first column's length decides the number of rows. The
// grid is cut back to its header, the data rows are added one by one, and the new-row row and the
// numbers follow at the end.
long TableEdit::SetTable(const Columns& columns) {
  if (!m_content || !m_grid || !m_grid->GetGrid() || columns.size() == 0) return 0;
  m_columns = static_cast<int>(columns.size());
  m_grid->SetRows(1);
  m_grid->SetCols(m_columns + 1);
  for (int c = 0; c <= m_columns; ++c) m_grid->SetCellBackColor(0, c, kGridGrey);
  // The columns are headed <1>, <2> and so on.
  for (int c = 1; c <= m_columns; ++c) m_grid->SetTextMatrix(0, c, (L"<" + std::to_wstring(c) + L">").c_str());
  const std::size_t rows = columns[0].size();
  for (std::size_t j = 0; j < rows; ++j) {
    AppendDataRow();
    for (int k = 0; k < m_columns; ++k) {
      if (columns[static_cast<std::size_t>(k)].size() < j + 1) return 0;
      WriteCell(m_lastDataRow - 1, k, columns[static_cast<std::size_t>(k)][j].str());
    }
  }
  AddNewRowRow();
  RenumberRows(1);
  return 0;
}

long TableEdit::GetTable(Columns& columns) {
  if (!m_content) return 3;
  columns = Columns();
  if (!m_grid || !m_grid->GetGrid()) return 0;
  // The row with the prompt is not data. Once the user has begun to fill it, m_prompt is false and
  // the row counts: 5 grid rows give 3 data rows with the prompt and 4 without.
  const int rows = m_grid->GetRows() - 1 - (m_prompt ? 1 : 0);
  for (int i = 0; i < m_columns; ++i) {
    znq_shared_array<CZNQString> column;
    for (int j = 0; j < rows; ++j) {
      CZNQString text;
      bool accepted = false;
      if (!ReadCell(j, i, text, accepted) || !accepted) {
        // The first cell that is refused ends the reading with 3. The caller then holds the
        // columns read so far, the last one cut off before that cell.
        columns.push_back(column);
        return 3;
      }
      column.push_back(text);
    }
    columns.push_back(column);
  }
  return 0;
}

long TableEdit::SetValidator(const Validator& validator) {
  if (!m_content) return 3;
  m_validator = validator;
  return 0;
}

FlyoutConnection TableEdit::ConnectStartEdit(const std::function<void(int, int, bool&)>& handler) {
  return MakeFlyoutConnection(m_startEdit.connect(handler));
}

FlyoutConnection TableEdit::ConnectCurrentCellChanged(const std::function<void(int, int, int, int)>& handler) {
  return MakeFlyoutConnection(m_currentCell.connect(handler));
}

long TableEdit::SetCellText(int row, int column, const wchar_t* text) {
  if (!m_grid || !text) return 0;
  WriteCell(row, column, text);
  // The text passes through the same step as a user's edit, so it is validated and can complete
  // the new row.
  CommitCell(row + 1, column + 1);
  return 0;
}

long TableEdit::SetCellButton(int row, int column, bool show) {
  if (!m_grid || !m_grid->GetGrid()) return 0;
  gridkit::IGridControl* kit = m_grid->GetGrid();
  if (!show) {
    // The button leaves the current cell, wherever the caller thinks it is.
    long current = -1, currentColumn = -1;
    kit->get_Row(&current);
    kit->get_Col(&currentColumn);
    if (current >= 0 && currentColumn >= 0) m_grid->ClearCellPicture(static_cast<int>(current), static_cast<int>(currentColumn));
    // An empty rectangle makes OnCellButtonPress ignore every press.
    m_buttonRect = RECT{0, 0, 0, 0};
    return 0;
  }
  if (row + 1 < 1 || row + 1 >= m_grid->GetRows() || column + 1 < 1 || column + 1 >= m_grid->GetCols()) return 0;
  // The cell is made current first, because a press on the button edits whichever cell is current.
  kit->Select(row + 1, column + 1, row + 1, column + 1);
  // The grid's own drop-down picture, at the cell's right edge.
  m_grid->SetCellComboButton(row + 1, column + 1);
  RECT cell{};
  if (m_grid->GetCellRect(row + 1, column + 1, cell)) {
    // The button covers the last 16 pixels of the cell: a cell from 100 to 180 has it from 164 to
    // 180.
    cell.left = cell.right - kTableCellButtonWidth;
    m_buttonRect = cell;
  }
  return 0;
}

bool TableEdit::OnCellButtonPress(float x, float y) {
  if (m_buttonRect.right <= m_buttonRect.left) return false;
  // The edges themselves do not count as inside. A press within the rectangle starts editing the
  // current cell, as the button is drawn there.
  if (!(x > static_cast<float>(m_buttonRect.left) && x < static_cast<float>(m_buttonRect.right) &&
        y > static_cast<float>(m_buttonRect.top) && y < static_cast<float>(m_buttonRect.bottom)))
    return false;
  if (gridkit::IGridControl* kit = m_grid->GetGrid()) kit->EditCell();
  return true;
}

void TableEdit::WidenSelection() {
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  m_grid->GetSelection(r1, c1, r2, c2);
  // A selection that covers the number column and the first value column is stretched over all
  // values of its rows. The new selection begins in column 1, so it no longer meets this condition
  // and is not widened again.
  if (c1 == 0 && c2 == 1 && m_grid->GetCols() > 2) m_grid->GetGrid()->Select(r1, 1, r2, m_grid->GetCols() - 1);
}

void TableEdit::Message(const wchar_t* text) {
  if (IZNQParametricStudyEventsHandler* handler = GetEventsHandler())
    handler->ShowMessage(text, static_cast<ZNQMessageBoxOptions_e>(0));
}

void TableEdit::Selection(int& r1, int& c1, int& r2, int& c2) {
  m_grid->GetSelection(r1, c1, r2, c2);
  // The grid may report a selection dragged upwards or to the left with its ends reversed. Callers
  // loop from the first to the second, so the ends are put in order here.
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
}

bool TableEdit::OnTableKeyDown(short key, short shift) {
  if (key == kKeyDelete) {
    DeleteSelection();
    return true;
  }
  // The modifier has to be exactly this one, so a combination with a further key falls through to
  // the grid.
  if (key == kKeyV && shift == 2) {
    PasteAppend(ClipboardText());
    return true;
  }
  if (key == kKeyC && shift == 2) {
    m_grid->CopySelectionExcept({m_newRow, 0}, {0});
    return true;
  }
  return false;
}

void TableEdit::ShowTableMenu(POINT at) {
  if (!m_grid || !m_grid->GetGrid()) return;
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  Selection(r1, c1, r2, c2);
  // Deleting through the menu is offered for a selection within one row; the delete key has no
  // such limit.
  switch (RunFlyoutMenu(m_grid->GetHwnd(), at,
                        {{kDeleteCommand, services::LoadUIString(kMenuRemoveString), r1 != r2}, {kCopyCommand, services::LoadUIString(kMenuCopyString)},
                         {kPasteCommand, services::LoadUIString(kMenuPasteString), !ClipboardHoldsText()}})) {
    case kDeleteCommand:
      DeleteSelection();
      break;
    case kCopyCommand:
      m_grid->CopySelection();
      break;
    case kPasteCommand:
      PasteIntoSelection(ClipboardText());
      break;
    default:
      break;
  }
}

void TableEdit::DeleteSelection() {
  if (!m_grid || !m_grid->GetGrid() || m_newRow < 0) return;
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  Selection(r1, c1, r2, c2);
  // A selection as wide as all value columns means whole rows, which are removed. Anything
  // narrower has its cells set to 0 instead.
  if (c2 - c1 + 1 == m_grid->GetCols() - 1) {
    int n = r2 - r1 + 1;
    if (r1 == 0) --n;
    // With rows 0 to 4 selected and the new-row row at 4, n starts at 5, loses 1 for the header
    // and 1 for the new-row row, and 3 rows are removed.
    if (r2 >= m_newRow) n -= r2 - m_newRow + 1;  // the new-row row and nothing below it
    for (int k = 0; k < n; ++k) {
      // Rows move up into the place of the removed one, so the same index is used each time. A
      // failed removal stops the loop before the two counters are lowered.
      if (!m_grid->RemoveItem(std::max(r1, 1))) break;
      --m_lastDataRow;
      --m_newRow;
    }
    RenumberRows(1);
    RequestLayout();
    return;
  }
  // Part of a row: the cells become 0; the header, the row numbers and the new-row row stay.
  for (int c = std::max(c1, 1); c <= c2; ++c)
    for (int r = r1; r <= r2; ++r)
      if (r != 0 && r != m_newRow) m_grid->SetTextMatrix(r, c, L"0");
}

// Adds the pasted rows at the end of the table. The text needs at least as many columns as the
// table, and surplus columns are ignored. Every cell used is validated first, so a refused one
// leaves the table as it was.
void TableEdit::PasteAppend(const std::wstring& text) {
  if (!m_grid || !m_grid->GetGrid() || m_newRow < 0 || m_columns < 1) return;
  services::TextTable table;
  if (!ReadGridPaste(text, GridPaste::kTable, table)) return;
  const int rows = static_cast<int>(table.shape()[0]);
  long current = -1;
  m_grid->GetGrid()->get_Row(&current);
  if (rows < 1 || static_cast<int>(table.shape()[1]) < m_columns || current == -1) return;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < m_columns; ++j)
      if (!m_validator || !m_validator(false, table[i][j], j)) {
        Message(services::LoadUIString(kPasteRefusedString).c_str());
        return;
      }
  for (int i = 0; i < rows; ++i) {
    // Each pasted row is written over the current new-row row, which then counts as data, and a
    // fresh one is added below. WriteCell adds 1 to the row, hence the subtraction.
    for (int j = 0; j < m_columns; ++j) WriteCell(m_newRow - 1, j, table[i][j].str());
    SetRowColors(m_newRow, RGB(0, 0, 0));
    m_lastDataRow = m_newRow;
    AddNewRowRow();
  }
  // Numbering starts at the first pasted row. With the new-row row at 4 and 2 rows pasted, it ends
  // at 6, and 6 - 2 is 4.
  RenumberRows(m_newRow - rows);
  RequestLayout();
}

// Writes the pasted block over the selected cells. The selection is first trimmed to data cells,
// without the header, the numbers and the new-row row, and must then have exactly the size of the
// block. A mismatch or a refused cell brings a message and changes nothing.
void TableEdit::PasteIntoSelection(const std::wstring& text) {
  if (!m_grid || !m_grid->GetGrid() || m_newRow < 0) return;
  services::TextTable table;
  if (!ReadGridPaste(text, GridPaste::kTable, table)) return;
  const int rows = static_cast<int>(table.shape()[0]), columns = static_cast<int>(table.shape()[1]);
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  Selection(r1, c1, r2, c2);
  r1 = std::max(r1, 1);
  if (r2 >= m_newRow) r2 = m_newRow - 1;
  c1 = std::max(c1, 1);
  if (r2 - r1 + 1 != rows || c2 - c1 + 1 != columns || c2 >= m_grid->GetCols()) {
    Message(services::LoadUIString(kPasteRefusedString).c_str());
    return;
  }
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      // The validator gets a copy, so this trial run leaves the pasted text as it came. Its third
      // argument is the data column, one less than the grid column.
      CZNQString cell = table[i][j];
      if (!m_validator || !m_validator(false, cell, c1 + j - 1)) {
        Message(services::LoadUIString(kPasteRefusedString).c_str());
        return;
      }
    }
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) m_grid->SetTextMatrix(r1 + i, c1 + j, table[i][j].c_str());
  // All texts are in place before each cell is committed as if the user had typed it.
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) CommitCell(r, c);
}

void TableEdit::OnStartEdit(int row, int column, bool& cancel) {
  cancel = false;
  // Kept for CommitCell, which restores it after a refusal. It is read before the prompt is
  // cleared below.
  m_saved = m_grid->GetText(row, column).str();
  if (row == m_newRow && m_prompt) {
    m_grid->SetTextMatrix(row, 1, L"");
    SetRowColors(row, RGB(0, 0, 0));
    // From here on the row counts as data for GetTable, even if the edit is not completed.
    m_prompt = false;
  }
  // Handlers come last and get data positions; they can still cancel the edit.
  m_startEdit(row - 1, column - 1, cancel);
}

// Finishes an edit given in grid positions. A refused text gives way to the saved one, and an
// accepted text is written back. If that fills the last empty cell of the new-row row, the row
// becomes data and a fresh one is added below it.
void TableEdit::CommitCell(int row, int column) {
  CZNQString text;
  bool accepted = false;
  if (!ReadCell(row - 1, column - 1, text, accepted)) return;
  if (!accepted) {
    m_grid->SetTextMatrix(row, column, m_saved.c_str());
    return;
  }
  WriteCell(row - 1, column - 1, text.str());
  // An edit above the new-row row cannot complete it, so nothing further is needed.
  if (m_newRow < 0 || row < m_newRow) return;
  for (int c = 1; c <= m_columns; ++c)
    if (m_grid->GetText(row, c).IsEmpty()) return;  // the row waits for its other cells
  m_newRow = -1;
  ++m_lastDataRow;
  AddNewRowRow();
  // AddNewRowRow has set m_newRow to the added row, which is the one that still lacks a number.
  RenumberRows(m_newRow);
}

}  // namespace ParametricStudy::Flyout

// ---------------------------------------------------------------------------------------------
// Material selector

namespace ParametricStudy::Flyout {

namespace {
int& MaterialLastId() {
  // One counter serves all material selectors, so their ids do not overlap. It is raised before
  // use, which makes 1 the first id and leaves 0 free to mean no parent.
  static int last = 0;
  return last;
}
}  // namespace

MaterialSelector::MaterialSelector(bool chosenList) : m_chosenList(chosenList), m_dialog(*this) {
  m_dialog.onCommand = [this](int id, int code) {
    if (id == kAdd && code == BN_CLICKED) {
      AddChosen();
      return true;
    }
    if (id == kCombo && code == CBN_SELCHANGE) {
      OnComboChosen();
      return true;
    }
    return false;
  };
}

MaterialSelector::~MaterialSelector() {
  m_added.disconnect_all_slots();
  // Both grids are released before the dialog that contains them. The picture goes after the
  // dialog, as its button displays it.
  m_tree.reset();
  m_list.reset();
  if (m_tips) ::DestroyWindow(m_tips);
  if (m_dialog.m_hWnd) m_dialog.DestroyWindow();
  if (m_addPicture) ::DeleteObject(m_addPicture);
}

bool MaterialSelector::Create(Content* content) {
  namespace tpl = templates;
  auto t = templates::Child({
      tpl::Item(kCombo, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP),
      tpl::Item(kAdd, WC_BUTTONW, L"", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP),
  });
  if (!m_dialog.Make(t, content)) return false;
  // The bitmap is loaded if none is held yet and stays with the control, which deletes it in its
  // destructor.
  if (!m_addPicture) m_addPicture = LoadFlyoutPicture(L"IDB_A_PS_MATERIAL_ADD");
  if (m_addPicture) ::SendMessageW(Item(kAdd), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_addPicture));
  SetFlyoutTip(m_tips, m_dialog.m_hWnd, Item(kAdd), services::LoadUIString(252));
  m_tree = FlexGrid::CreateNew();
  if (!m_tree || !m_tree->Create(m_dialog.m_hWnd, nullptr) || !m_tree->GetGrid()) return false;
  m_tree->Setup(0, 1, 1, 1, false, true);
  SetGridFont(m_tree->GetGrid(), m_font);
  m_tree->SetFixedRows(0);
  gridkit::PutMember(m_tree->GetGrid(), gridkit::member::kFocusRect, 0);
  m_tree->SetExtendLastCol(true);
  gridkit::PutMember(m_tree->GetGrid(), gridkit::member::kForeColorSel, 0xFFFFFF);
  gridkit::PutMember(m_tree->GetGrid(), gridkit::member::kBackColorSel, 0x808080);
  m_tree->SetContextMenuHandler([](POINT) {});
  // The tree's one selected material is the combo box's entry too.
  m_tree->SetSelChangeHandler([this] {
    // The tree following the combo box's choice tells the combo box nothing back.
    if (m_followingCombo) return;
    znq_shared_array<int> rows;
    m_tree->GetSelectedRows(rows, false);
    std::vector<int> ids;
    // The grid knows rows and the control knows ids, so each selected row is looked up in m_row.
    for (const int row : rows)
      for (const auto& [id, at] : m_row)
        if (at == row) ids.push_back(id);
    // No selection clears the combo box and one selected row moves it there. With several rows it
    // keeps its entry.
    if (ids.empty())
      ::SendMessageW(Item(kCombo), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    else if (ids.size() == 1)
      SelectItem(ids[0]);
  });
  // AddChosen reads the combo box and not the tree, so it depends on the selection handler above
  // having set the entry.
  m_tree->SetDblClickHandler([this] { AddChosen(); });
  m_tree->Show(SW_SHOW);
  if (m_chosenList) {
    m_list = FlexGrid::CreateNew();
    if (!m_list || !m_list->Create(m_dialog.m_hWnd, nullptr) || !m_list->GetGrid()) return false;
    m_list->Setup(0, 2, 1, 1, true, false);
    m_list->SetFixedRows(0);
    m_list->SetColDataType(0, 3);
    m_list->SetColWidth(0, FlexGrid::XPixelsToTwips(40));
    m_list->SetExtendLastCol(true);
    gridkit::PutMember(m_list->GetGrid(), gridkit::member::kFocusRect, 0);
    gridkit::PutMember(m_list->GetGrid(), gridkit::member::kForeColorSel, 0xFFFFFF);
    gridkit::PutMember(m_list->GetGrid(), gridkit::member::kBackColorSel, 0x808080);
    // The list's menu, offered while rows are selected, removes them.
    m_list->SetContextMenuHandler([this](POINT at) {
      znq_shared_array<int> rows;
      if (m_list->GetSelectedRows(rows, false) == 0) return;
      if (RunFlyoutMenu(m_list->GetHwnd(), at, {{kRemoveChosenCommand, services::LoadUIString(6319)}}) ==
          kRemoveChosenCommand)
        RemoveChosen();
    });
    m_list->EnableContextMenuKey(true);
    m_list->SetKeyDownHandler([this](short& key, short, bool& handled) {
      if (key != 46) return;
      RemoveChosen();
      handled = true;
    });
    m_list->Show(SW_SHOW);
  }
  return Control::Create(content);
}

void MaterialSelector::SetRect(const RECT& r) {
  if (!m_dialog.m_hWnd) return;
  m_dialog.MoveWindow(r.left + 7, r.top + 6, r.right - r.left - 14, r.bottom - r.top - 12);
  RECT c{};
  m_dialog.GetClientRect(&c);
  const int w = c.right - c.left, h = c.bottom - c.top;
  const int buttonWidth = 2 * ::GetSystemMetrics(SM_CXEDGE) + 24;
  const int buttonHeight = 2 * ::GetSystemMetrics(SM_CYEDGE) + 19;
  HWND combo = Item(kCombo);
  ::SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(w), 0);
  RECT box{};
  ::GetWindowRect(combo, &box);
  // The strip is as high as the taller of the closed combo box and the button, and both are
  // centred in it.
  const int strip = std::max<int>(box.bottom - box.top, buttonHeight);
  // The grids share what the strip leaves: the tree two thirds (at most 200), the list the rest.
  const int space = h - strip - 10;
  // A space of 366 would give the tree 244, which is cut to 200, and leaves 166 for the list.
  // Without a list the tree takes the space alone, again up to 200.
  const int treeHeight = m_list ? std::min(2 * space / 3, 200) : std::min(space, 200);
  const int listHeight = m_list ? space - treeHeight : 0;
  int y = c.top;
  // The parts are stacked downwards: the list of chosen materials, the tree, then the strip with
  // combo box and button.
  if (m_list && m_list->GetHwnd()) {
    m_list->Move(c.left, y, w, std::max(listHeight, 0));
    m_list->UpdateWallPaper();
    y += listHeight + 5;
  }
  m_tree->Move(c.left, y, w, std::max(treeHeight, 0));
  m_tree->UpdateWallPaper();
  const int stripTop = y + treeHeight + 5;
  ::MoveWindow(Item(kAdd), c.right - buttonWidth, stripTop + (strip - buttonHeight) / 2, buttonWidth, buttonHeight,
               TRUE);
  // The combo box's height counts its list: the closed box keeps its own.
  ::MoveWindow(combo, c.left, stripTop + (strip - (box.bottom - box.top)) / 2,
               std::max<int>(c.right - buttonWidth - 5 - c.left, 0), 300, TRUE);
}

long MaterialSelector::Show(bool show) {
  if (m_dialog.m_hWnd) m_dialog.ShowWindow(show ? SW_SHOW : SW_HIDE);
  m_visible = show;
  RequestLayout();
  return 0;
}

// Finds the lowest row below an item by searching m_parent for its children and following each of
// them. The id has to be known, because at() throws for a missing one; AddItem checks the parent
// before it calls this.
int MaterialSelector::LastRowOfSubtree(int id) const {
  int last = m_row.at(id);
  for (const auto& [child, parent] : m_parent)
    if (parent == id) last = std::max(last, LastRowOfSubtree(child));
  return last;
}

std::wstring MaterialSelector::TreeText(int id) const { return m_tree->GetText(m_row.at(id), 0).str(); }

// Adds a material or a group below everything already under its parent, so siblings keep the order
// in which they were added. A parent in row 0 with children in rows 1 and 2 puts the new item in
// row 3. Parent 0 adds at top level, and an unknown parent or a null text returns 11.
long MaterialSelector::AddItem(const wchar_t* text, int parent, int& index) {
  if (!m_content || !m_tree || !m_tree->GetGrid()) return 3;
  if (!text || (parent != 0 && !m_row.count(parent))) return 11;
  int row = m_tree->GetRows();
  int level = 0;
  if (parent != 0) {
    row = LastRowOfSubtree(parent) + 1;
    level = m_tree->GetRowOutlineLevel(m_row[parent]) + 1;
  }
  index = ++MaterialLastId();
  m_parent[index] = parent;
  if (row >= m_tree->GetRows())
    m_tree->AddItem(text);
  else
    m_tree->AddItemAt(text, row);
  m_tree->SetIsSubtotal(row, true);
  m_tree->SetRowOutlineLevel(row, level);
  for (auto& [id, r] : m_row)
    if (r >= row) ++r;
  // Entered after the shift, so the new item's own row is not moved.
  m_row[index] = row;
  // A new item can turn its parent from an entry into a group, so the filled combo box is out of
  // date. It is emptied here, and FillCombo builds it again when asked.
  if (m_comboFilled) {
    ::SendMessageW(Item(kCombo), CB_RESETCONTENT, 0, 0);
    m_comboFilled = false;
  }
  return 0;
}

// Lists the items that have no children, in the order of the tree's rows, and stores each item's
// id as item data, through which the other methods find it again. It does nothing while the list
// is current.
void MaterialSelector::FillCombo() {
  if (m_comboFilled) return;
  std::vector<std::pair<int, int>> leaves;  // row, id
  for (const auto& [id, row] : m_row) {
    bool leaf = true;
    // An item is a leaf when no other item names it as parent.
    for (const auto& [child, parent] : m_parent) leaf = leaf && parent != id;
    if (leaf) leaves.push_back({row, id});
  }
  std::sort(leaves.begin(), leaves.end());
  for (const auto& [row, id] : leaves) {
    std::vector<std::wstring> path;
    // Climbs from the item to the top and puts each ancestor in front, so the path reads from the
    // top down. Steel below Metals below Solids becomes Steel [Solids\Metals].
    for (int up = m_parent[id]; up != 0; up = m_parent[up]) path.insert(path.begin(), TreeText(up));
    std::wstring text = TreeText(id) + L" [";
    for (std::size_t i = 0; i < path.size(); ++i) text += (i ? L"\\" : L"") + path[i];
    text += L"]";
    // The id is attached at the index the combo box returns, not at the loop's position.
    const auto at = ::SendMessageW(Item(kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(Item(kCombo), CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(id));
  }
  // The list scrolls sideways to its widest path.
  HWND combo = Item(kCombo);
  if (HDC dc = ::GetDC(combo)) {
    // The texts are measured in the combo box's own font, as the DC starts out with a different
    // one.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(combo, WM_GETFONT, 0, 0)));
    int widest = 0;
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0), 0)),
                        L'\0');
      ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
      SIZE size{};
      ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      widest = std::max<int>(widest, size.cx);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(combo, dc);
    ::SendMessageW(combo, CB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 2 * ::GetSystemMetrics(SM_CXBORDER)),
                   0);
  }
  m_comboFilled = true;
}

// Moves the tree to the material chosen in the combo box. Its ancestors are opened first, because
// a row within a collapsed branch could not be brought into view, and then the row is shown and
// selected.
void MaterialSelector::OnComboChosen() {
  HWND combo = Item(kCombo);
  const auto at = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  gridkit::IGridControl* kit = m_tree ? m_tree->GetGrid() : nullptr;
  if (!kit) return;
  if (at < 0) {
    // Row -1 leaves the tree without a current row when the combo box has no choice.
    kit->put_Row(-1);
    return;
  }
  const int id = static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  if (!m_row.count(id)) return;
  for (int up = m_parent[id]; up != 0 && m_row.count(up); up = m_parent[up]) m_tree->SetIsCollapsed(m_row[up], 0);
  const int row = m_row[id];
  VARIANT args[2] = {platform::com::VariantOfI4(row), platform::com::VariantOfI4(0)};
  platform::com::InvokeByDispid(kit, gridkit::member::kShowCell, DISPATCH_METHOD, args, 2, nullptr);
  // Raised around the selection alone: the tree's handler would otherwise answer by setting the
  // combo box again.
  m_followingCombo = true;
  kit->Select(row, 0, row, 0);
  m_followingCombo = false;
}

void MaterialSelector::Renumber(int from) {
  for (int row = from; row < m_list->GetRows(); ++row)
    m_list->SetTextMatrix(row, 0, std::to_wstring(row + 1).c_str());
}

// Adds a material to the list of chosen ones, if the control has that list, and reports its text
// in either case. A control without the list therefore works through the signal alone.
void MaterialSelector::Append(const std::wstring& text, int id) {
  if (m_list && m_list->GetGrid()) {
    const int row = m_list->GetRows();
    m_list->SetRows(row + 1);
    m_list->SetTextMatrix(row, 1, text.c_str());
    if (gridkit::IGridControl* kit = m_list->GetGrid()) {
      VARIANT args[2] = {platform::com::VariantOfI4(row), platform::com::VariantOfI4(1)};
      platform::com::InvokeByDispid(kit, gridkit::member::kShowCell, DISPATCH_METHOD, args, 2, nullptr);
      // The number on silver, the material on white, both in black.
      kit->put_Cell(gridkit::kCellBackColor, row, 0, row, 0, platform::com::VariantOfI4(0xC0C0C0));
      kit->put_Cell(gridkit::kCellForeColor, row, 0, row, 0, platform::com::VariantOfI4(0x000000));
      kit->put_Cell(gridkit::kCellBackColor, row, 1, row, 1, platform::com::VariantOfI4(0xFFFFFF));
      kit->put_Cell(gridkit::kCellForeColor, row, 1, row, 1, platform::com::VariantOfI4(0x000000));
    }
    // List row and position in m_chosen are the same number, so both grow together. The same
    // material may be added more than once.
    m_chosen.push_back(id);
    Renumber(row);
  }
  m_added(text.c_str());
}

long MaterialSelector::GetChosenMaterials(znq_shared_array<int>& items) {
  // A control made without the list of chosen materials returns 3 and leaves the caller's array
  // untouched.
  if (!m_content || !m_list) return 3;
  items = znq_shared_array<int>();
  for (const int id : m_chosen) items.push_back(id);
  return 0;
}

long MaterialSelector::SetChosenMaterials(const znq_shared_array<int>& items) {
  if (!m_content || !m_tree) return 3;
  // The combo box is filled here, once the tree's items are in place; until then it has no entries
  // to choose from.
  FillCombo();
  for (const auto& [id, row] : m_row) {
    bool parent = false;
    for (const auto& [child, up] : m_parent) parent = parent || up == id;
    // Groups start collapsed, so the tree opens with its top level showing.
    if (parent) m_tree->SetIsCollapsed(row, 2);
  }
  m_tree->Show(SW_SHOW);
  for (const int id : items) {
    // An unknown id stops with 11, and the materials before it stay added. Each one added is also
    // reported through m_added.
    if (!m_row.count(id)) return 11;
    Append(TreeText(id), id);
  }
  return 0;
}

long MaterialSelector::ResetContent() {
  // The chosen list first: without it nothing is cleared.
  if (!m_list || !m_list->GetGrid() || !m_tree || !m_tree->GetGrid()) return 3;
  // The grids, the maps and the combo box refer to the same ids, so all are emptied together. The
  // id counter runs on, so an id from before the reset is not given out again.
  m_list->SetRows(0);
  m_tree->SetRows(0);
  m_parent.clear();
  m_row.clear();
  m_chosen.clear();
  if (HWND combo = Item(kCombo)) ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  m_comboFilled = false;
  return 0;
}

FlyoutConnection MaterialSelector::ConnectMaterialAdded(const std::function<void(const wchar_t*)>& handler) {
  return MakeFlyoutConnection(m_added.connect(handler));
}

// Selects the combo box entry that carries this id. A group has no entry, so choosing one in the
// tree clears the combo box. CB_SETCURSEL sends no CBN_SELCHANGE, so OnComboChosen is not called
// in return.
long MaterialSelector::SelectItem(int index) {
  HWND combo = Item(kCombo);
  if (!combo) return 0;
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == index) {
      ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return 0;
    }
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  return 0;
}

void MaterialSelector::AddChosen() {
  HWND combo = Item(kCombo);
  const auto at = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (at < 0) {
    // A null text tells the handlers that nothing was chosen, so they have to expect it.
    m_added(nullptr);
    return;
  }
  const int id = static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  if (m_row.count(id)) Append(TreeText(id), id);
}

void MaterialSelector::RemoveChosen() {
  if (!m_list) return;
  znq_shared_array<int> rows;
  const int selected = m_list->GetSelectedRows(rows, false);
  if (selected == 0) return;
  // Every selected row goes, the last first so that the others keep their places; then the
  // numbers follow from the smallest.
  std::vector<int> doomed(rows.begin(), rows.begin() + selected);
  // Reverse iterators sort from the highest row to the lowest, which also brings equal rows
  // together for unique. Rows 4, 1 and 2 are removed as 4, 2, 1, and numbering restarts at 1.
  std::sort(doomed.rbegin(), doomed.rend());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  int smallest = -1;
  for (const int row : doomed) {
    if (row < 0 || row >= static_cast<int>(m_chosen.size())) continue;
    m_list->RemoveItem(row);
    // The id at the same position goes with the row, which keeps the two lists parallel.
    m_chosen.erase(m_chosen.begin() + row);
    // The rows come in falling order, so the last one stored here is the smallest.
    smallest = row;
  }
  if (smallest >= 0) Renumber(smallest);
}

}  // namespace ParametricStudy::Flyout

// ---------------------------------------------------------------------------------------------
// List box and tree list box

namespace ParametricStudy::Flyout {

// Serves both the plain list and the tree form; m_outline decides which. Editing is off in both,
// so the user can only select, double-click and, in the tree, open and close branches.
bool GridListBox::Create(Content* content) {
  m_grid = MakeGrid(content);
  if (!m_grid) return false;
  m_grid->Setup(0, 1, 1, 1, false, m_outline);
  gridkit::IGridControl* kit = m_grid->GetGrid();
  if (!kit) return false;
  SetGridFont(kit, m_font);
  m_grid->SetFixedRows(0);
  m_grid->SetExtendLastCol(true);
  m_grid->SetEditable(0);
  gridkit::PutMember(kit, gridkit::member::kFocusRect, 1);
  gridkit::PutMember(kit, gridkit::member::kGridLines, 0);
  m_grid->SetDblClickHandler([this] { m_doubleClicked(); });
  // Selection changes are reported in the tree form; a plain list has its double-click signal
  // alone.
  if (m_outline) m_grid->SetSelChangeHandler([this] { m_selection(); });
  m_grid->EnableContextMenuKey(false);
  m_grid->Show(SW_SHOW);
  return Control::Create(content);
}

int GridListBox::GetHeight() {
  if (!m_grid || !m_grid->GetGrid()) return 0;
  if (m_grid->GetRows() < 1) return 30;
  long twips = 0;
  m_grid->GetGrid()->get_RowHeight(0, &twips);
  // All rows are counted, including those in collapsed branches: 5 rows of 20 pixels give 106, and
  // the least height is 30.
  return std::max(static_cast<int>(twips) / std::max(FlexGrid::YPixelsToTwips(1), 1) * m_grid->GetRows() + 6, 30);
}

void GridListBox::SetRect(const RECT& r) {
  if (!m_grid || !m_grid->GetHwnd()) return;
  m_grid->Move(r.left + 7, r.top + 6, r.right - r.left - 14, r.bottom - r.top - 6);
  m_grid->UpdateWallPaper();
}

long GridListBox::AddItem(const wchar_t* text) {
  if (!m_content || !m_grid || !m_grid->GetGrid()) return 3;
  if (!text) return 11;
  m_grid->AddItem(text);
  return 0;
}

void GridListBox::SetGridLines(int style) {
  if (m_grid && m_grid->GetGrid()) gridkit::PutMember(m_grid->GetGrid(), gridkit::member::kGridLines, style);
}

// Adds a row at a given outline level. The caller supplies the rows in tree order, each child
// after its parent, because the level alone decides where a row belongs. Rows at level 0 are set
// in bold.
long GridListBox::AddItem(const wchar_t* text, int level, bool) {
  if (!m_content || !m_grid || !m_grid->GetGrid()) return 3;
  if (!text) return 11;
  const int row = m_grid->AddItem((std::wstring(text) + L"\t").c_str());
  m_grid->SetRowOutlineLevel(row, static_cast<std::int16_t>(level));
  m_grid->SetIsSubtotal(row, true);
  if (level == 0) m_grid->SetCellProperty(kFontBoldSetting, row, 0, row, 0, 1);
  return 0;
}

long GridListBox::IsSelected(int row, bool& selected) {
  if (!m_grid || !m_grid->GetGrid()) return 3;
  znq_shared_array<int> rows;
  m_grid->GetSelectedRows(rows, false);
  // A row number outside the grid is not an error; it is simply not among the selected ones.
  selected = std::find(rows.begin(), rows.end(), row) != rows.end();
  return 0;
}

long GridListBox::GetSelectedRow(int& row) {
  // Set before any test, so the caller has a defined value both on failure and when nothing is
  // selected.
  row = -1;
  if (!m_grid || !m_grid->GetGrid()) return 3;
  znq_shared_array<int> rows;
  if (m_grid->GetSelectedRows(rows, false) > 0) row = rows[0];
  return 0;
}

// Opens a row and its ancestors, found as the nearest rows above with ever lower levels. For the
// levels 0, 1, 1, 2 and row 3, it opens rows 3, 2 and 0 and leaves row 1 as it was. A row outside
// the grid is ignored with the result 0.
long GridListBox::ExpandToRow(int row) {
  if (!m_grid || row < 0 || row >= m_grid->GetRows()) return 0;
  m_grid->SetIsCollapsed(row, kOutlineExpanded);
  int lowest = m_grid->GetRowOutlineLevel(row);
  for (int r = row - 1; r >= 0; --r) {
    const int level = m_grid->GetRowOutlineLevel(r);
    if (level < lowest) {
      m_grid->SetIsCollapsed(r, kOutlineExpanded);
      lowest = level;
    }
  }
  return 0;
}

long GridListBox::CollapseAll() {
  if (!m_grid) return 0;
  for (int row = 0; row < m_grid->GetRows(); ++row) m_grid->SetIsCollapsed(row, kOutlineCollapsed);
  return 0;
}

FlyoutConnection GridListBox::ConnectDoubleClicked(const std::function<void()>& handler) {
  return MakeFlyoutConnection(m_doubleClicked.connect(handler));
}

FlyoutConnection GridListBox::ConnectSelectionChanged(const std::function<void()>& handler) {
  // Before Create there is no content, and the caller gets an empty connection, so the handler is
  // not registered. It has to connect after Create; double-clicks can be connected at any time.
  if (!m_content) return FlyoutConnection();
  return MakeFlyoutConnection(m_selection.connect(handler));
}

}  // namespace ParametricStudy::Flyout
