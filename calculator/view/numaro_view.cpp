/*
 * Keeps a grid control and a sheet document in step. Grid events and menu commands become changes
 * to the document's formulas, modules, free cells and relations, and those objects then draw
 * themselves back through the view's Put functions. A block is known by its header row and holds
 * its values one row below, so code handling an edit looks for a block at `row` and then at `row -
 * 1`. Row positions live in the grid, in the objects and in the relation records with their label
 * text. After rows move, ShiftObjects corrects the objects and ReanchorRelations then corrects
 * records and labels, in that order.
 */
#include "calculator/view/numaro_view.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "calculator/catalogue.h"
#include "calculator/discharge.h"
#include "calculator/relation_eval.h"
#include "identity/pathora.h"
#include "platform/base/text.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "platform/winapi/module.h"
#include "platform/winapi/winapi.h"

namespace numaro {

// An unlisted id gives an empty text. Message replaces "%1" where a text has it and otherwise
// appends its extra text, which is why 61664 ends in a space: with the label "p" it reads "Not
// defined: p".
std::string ViewText(int id) {
  switch (id) {
    case 57344: return "Numaro";
    case 61448: return "The relation would make the value depend on itself; it is not made.";
    case 61449: return "Formula";
    case 61450: return "Unknown";
    case 61452: return "Delete the formula and its relations?";
    case 61626: return "This value follows %1. Replace the relation by the typed value?";
    case 61628: return "Calculation report";
    case 61630: return "Block";
    case 61631: return "Unknown";
    case 61632: return "The text is not a value in the current unit.";
    case 61660: return "Delete the module, its results and its relations?";
    case 61663: return "Results";
    case 61664: return "Not defined: ";
    case 61665: return "The discharge does not reach the ambient pressure within the step limit; nothing is written.";
    default: return {};
  }
}

namespace {
// Counts column 0 with the row numbers, so the last column is 24.
constexpr long grid_cols = 25;
// Counts the two fixed rows, so a new sheet has grid rows 2 to 299, shown as 1 to 298.
constexpr long grid_rows = 300;
// A twip is 1/1440 inch, so an unwrapped row is 1/6 inch high.
constexpr long twips_row = 240;

// Column 2 is A (2 + 63 = 65) and column 24 is W. Column 1 comes out as "@", the mark a reference
// to a title cell starts with, so ReanchorRelations can rewrite both kinds of reference through
// this function. One character is produced, so the letters end with Z at column 27.
std::string Letter(std::int32_t col) { return std::string(1, static_cast<char>(col + 63)); }

// A label's relation part: from its first "=" to its end; empty without one.
std::string RelationPart(const std::string& label) {
  const auto eq = label.find('=');
  return eq == std::string::npos ? std::string() : label.substr(eq);
}
}  // namespace

CNumaroView::CNumaroView(CNumaroDoc& doc, CUnitMain& units, gridkit::IGridControl* grid)
    : doc_(doc), units_(units), grid_(grid) {
  // The view holds its own reference to the grid and gives it back in the destructor. The grid may
  // be null; the accessors below then do nothing or return 0, false or an empty text.
  if (grid_ != nullptr) grid_->AddRef();
  // Until another handler is set, each question counts as answered with yes, so deletions go ahead
  // without a prompt.
  ask_ = [](const std::string&, const std::string&, bool) { return true; };
  // The document reaches the title cells and the unit conversion through these two callbacks. Both
  // capture `this`, so they must not outlive the view.
  doc_.title_number = [this](std::int32_t row) { return ReadTitleCellNumber(CellText(row, 1)); };
  doc_.constant_to_base = [this](std::int32_t kind, double typed) { return units_.ToBaseUnits(kind, typed); };
}

// The callbacks are cleared because they point into this view. The document must still be alive
// here, so it has to be destroyed after the view.
CNumaroView::~CNumaroView() {
  doc_.title_number = nullptr;
  doc_.constant_to_base = nullptr;
  if (grid_ != nullptr) grid_->Release();
}

// ---- grid access: failed calls read as 0 or empty, as everywhere in the view ----

void CNumaroView::PutProperty(const wchar_t* name, long value) {
  if (grid_ == nullptr) return;
  _variant_t v(value);
  platform::com::InvokeByName(grid_, name, DISPATCH_PROPERTYPUT, &v, 1, nullptr);
}

long CNumaroView::GetProperty(const wchar_t* name) const {
  if (grid_ == nullptr) return 0;
  VARIANT out;
  VariantInit(&out);
  if (FAILED(platform::com::InvokeByName(grid_, name, DISPATCH_PROPERTYGET, nullptr, 0, &out))) return 0;
  long value = 0;
  // A VT_BOOL shares its storage with iVal and holds -1 for true, so a flag that is set reads as
  // -1 and not as 1; OnGridMouseDown depends on that difference. Types other than these three read
  // as 0.
  if (out.vt == VT_I4) value = out.lVal;
  else if (out.vt == VT_I2 || out.vt == VT_BOOL) value = out.iVal;
  VariantClear(&out);
  return value;
}

// The control takes a range of cells; giving the same cell as both corners limits the setting to
// that one.
void CNumaroView::PutCell(int setting, long row, long col, long value) {
  if (grid_ == nullptr) return;
  _variant_t v(value);
  grid_->put_Cell(setting, row, col, row, col, v);
}

std::string CNumaroView::CellText(long row, long col) const {
  if (grid_ == nullptr) return {};
  BSTR text = nullptr;
  if (FAILED(grid_->get_TextMatrix(row, col, &text))) return {};
  // With false the wrapper takes over the string the grid allocated instead of copying it, and
  // frees it on leaving.
  _bstr_t owned(text, false);
  return platform::ToUtf8(owned.str());
}

void CNumaroView::PutCellText(long row, long col, const std::string& text) {
  if (grid_ == nullptr) return;
  _bstr_t b(text.c_str());
  grid_->put_TextMatrix(row, col, b.GetBSTR());
}

// A failed call, or a colour that does not come as VT_I4, gives 0, which cannot be told apart from
// black.
std::uint32_t CNumaroView::CellBackColor(long row, long col) const {
  if (grid_ == nullptr) return 0;
  VARIANT v;
  VariantInit(&v);
  if (FAILED(grid_->get_Cell(gridkit::kCellBackColor, row, col, row, col, &v))) return 0;
  const auto colour = static_cast<std::uint32_t>(v.vt == VT_I4 ? v.lVal : 0);
  VariantClear(&v);
  return colour;
}

bool CNumaroView::CellBold(long row, long col) const {
  if (grid_ == nullptr) return false;
  VARIANT v;
  VariantInit(&v);
  if (FAILED(grid_->get_Cell(gridkit::kCellFontBold, row, col, row, col, &v))) return false;
  // The flag may arrive as a VARIANT_BOOL or as a long, so both forms are tested against zero
  // rather than against 1.
  const bool bold = (v.vt == VT_BOOL && v.boolVal != 0) || (v.vt == VT_I4 && v.lVal != 0);
  VariantClear(&v);
  return bold;
}

// The count includes the two fixed rows, so the last valid row index is Rows() - 1.
long CNumaroView::Rows() const {
  long v = 0;
  if (grid_ != nullptr) grid_->get_Rows(&v);
  return v;
}
long CNumaroView::Row() const {
  long v = 0;
  if (grid_ != nullptr) grid_->get_Row(&v);
  return v;
}
long CNumaroView::Col() const {
  long v = 0;
  if (grid_ != nullptr) grid_->get_Col(&v);
  return v;
}
void CNumaroView::SetCurrent(long row, long col) {
  if (grid_ == nullptr) return;
  grid_->put_Row(row);
  grid_->put_Col(col);
}

// Returns the answer of `ask_`. With 61626 and "B5" the text becomes "This value follows B5.
// Replace the relation by the typed value?". A caption id of 0 puts the product's name in the
// caption.
bool CNumaroView::Message(int id, const std::string& extra, bool ok_cancel, int caption_id) {
  std::string text = ViewText(id);
  if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, extra);
  else text += extra;
  const wchar_t* product = ::PrjNameEx();
  const std::string caption = caption_id != 0 ? ViewText(caption_id) : platform::ToUtf8(product != nullptr ? product : L"");
  return ask_(text, caption, ok_cancel);
}

// ---- layout and drawing ----

void CNumaroView::InitGrid() {
  if (grid_ == nullptr) return;
  grid_->Clear(gridkit::kClearEverywhere, gridkit::kClearEverything);
  // Drawing stays off until the whole sheet is laid out; the last statement of this method turns
  // it on again.
  PutProperty(L"Redraw", gridkit::kRedrawNone);
  grid_->put_Cols(grid_cols);
  grid_->put_Rows(grid_rows);
  // Row 0 carries the headings of columns 1 and 2 and row 1 the column letters, so the first row a
  // user can fill is grid row 2. Tests against 2 throughout the view rest on this.
  grid_->put_FixedRows(2);
  grid_->put_FixedCols(1);
  PutProperty(L"Editable", gridkit::kEditKeyboardMouse);
  PutProperty(L"AllowSelection", 1);
  PutProperty(L"AllowUserResizing", 3);
  PutProperty(L"WordWrap", 1);
  PutProperty(L"AutoSizeMode", 1);
  PutProperty(L"AllowBigSelection", 0);
  PutCellText(0, 1, ViewText(61449));
  PutCellText(0, 2, ViewText(61450));
  for (long c : {1L, 2L}) {
    PutCell(gridkit::kCellAlignment, 0, c, gridkit::kAlignCenterCenter);
    PutCell(gridkit::kCellFontBold, 0, c, 1);
  }
  // Column 1 holds titles and gets no letter; lettering starts with A at column 2.
  for (long c = 2; c < grid_cols; ++c) {
    PutCellText(1, c, Letter(static_cast<std::int32_t>(c)));
    PutCell(gridkit::kCellAlignment, 1, c, gridkit::kAlignCenterCenter);
    PutCell(gridkit::kCellFontBold, 1, c, 1);
  }
  grid_->put_ColWidth(0, 400);
  grid_->put_ColWidth(1, 3000);
  for (long c = 2; c < grid_cols; ++c) grid_->put_ColWidth(c, 1500);
  // Needs the row count set above, since Renumber asks the grid how many rows there are.
  Renumber();
  for (long r = 2; r < grid_rows; ++r) {
    PaintRowColours(r);
    grid_->put_RowHeight(r, twips_row);
  }
  PutProperty(L"Redraw", gridkit::kRedrawDirect);
}

// Rows that AddItem or put_Rows adds come without the bold number and the two column tints, so
// this has to be called for each new row.
void CNumaroView::PaintRowColours(long row) {
  PutCell(gridkit::kCellFontBold, row, 0, 1);
  PutCell(gridkit::kCellBackColor, row, 1, static_cast<long>(colour::title_column));
  PutCell(gridkit::kCellBackColor, row, 2, static_cast<long>(colour::unknown_column));
}

// The shown number is the grid row less 1: grid row 2 reads "1". The numbers are plain cell texts
// that travel with their rows, so they must be rewritten after rows are added or removed.
void CNumaroView::Renumber() {
  const long rows = Rows();
  for (long r = 2; r < rows; ++r) PutCellText(r, 0, std::to_string(r - 1));
}

void CNumaroView::OnInitialUpdate() {
  // A link begun in the sheet shown before would point at a row and column that now belong to
  // something else.
  link_mode_ = false;
  // A document read anew comes without the grid's title cells.
  doc_.title_number = [this](std::int32_t row) { return ReadTitleCellNumber(CellText(row, 1)); };
  doc_.constant_to_base = [this](std::int32_t kind, double typed) { return units_.ToBaseUnits(kind, typed); };
  // InitGrid empties the grid, so it has to run before the objects draw themselves. The current
  // cell is set after them because drawing a module moves the selection.
  InitGrid();
  RefreshAllBlocks();
  RefreshAllFreeCells();
  SetCurrent(2, 1);
  LoadCursors();
}

void CNumaroView::LoadCursors() {
  // The drag and link pictures are the resource library's, where the view's texts come from.
  static HMODULE library = LoadLibraryExW(resource_library, nullptr, 0);
  // Without the library the view's own pictures are null, and ShowCursor then keeps the pointer as
  // it is. The library handle is static and is not freed here, so the cursors taken from it stay
  // valid.
  auto own = [](int id) { return library != nullptr ? LoadCursorW(library, MAKEINTRESOURCEW(id)) : nullptr; };
  cursors_.move = own(cursor::move);
  cursors_.copy = own(cursor::copy);
  cursors_.no_drop = own(cursor::no_drop);
  cursors_.link = own(cursor::link);
  cursors_.arrow = LoadCursorW(nullptr, IDC_ARROW);
  cursors_.wait = LoadCursorW(nullptr, IDC_WAIT);
}

void CNumaroView::ShowCursor(HCURSOR c) const {
  // SetCursor with null would hide the pointer, so a cursor that could not be loaded is skipped.
  if (c != nullptr) SetCursor(c);
}

void CNumaroView::FitRows() {
  // A label that wraps in its column makes its row taller, so the whole label shows.
  if (grid_ == nullptr || fitting_held_) return;
  long columns = 0;
  grid_->get_Cols(&columns);
  // Column 0 is left out, so the row numbers have no say in the heights.
  if (columns > 1) grid_->AutoSize(1, columns - 1, VARIANT_FALSE, 0);
}

// The objects write themselves into the grid through these.
void CNumaroView::PutText(std::int32_t row, std::int32_t col, const std::string& text) { PutCellText(row, col, text); }
void CNumaroView::PutBold(std::int32_t row, std::int32_t col, bool bold) { PutCell(gridkit::kCellFontBold, row, col, bold ? 1 : 0); }
void CNumaroView::PutBackColor(std::int32_t row, std::int32_t col, std::uint32_t c) {
  PutCell(gridkit::kCellBackColor, row, col, static_cast<long>(c));
}
void CNumaroView::PutValueAlignment(std::int32_t row, std::int32_t col) {
  PutCell(gridkit::kCellAlignment, row, col, gridkit::kAlignRightCenter);
}
// Objects that ask for a fit while they draw go through FitRows and so respect the hold
// RefreshAllBlocks sets.
void CNumaroView::AutoSize() { FitRows(); }
void CNumaroView::Select(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  if (grid_ != nullptr) grid_->Select(r1, c1, r2, c2);
}
void CNumaroView::CellBorder(std::uint32_t colour, int left, int top, int right, int bottom, int vertical,
                             int horizontal) {
  if (grid_ == nullptr) return;
  // The arguments are plain integers that own no memory, so the array needs no VariantClear.
  const VARIANT args[7] = {platform::com::VariantOfI4(static_cast<long>(colour)), platform::com::VariantOfI4(left),
                           platform::com::VariantOfI4(top),   platform::com::VariantOfI4(right),
                           platform::com::VariantOfI4(bottom), platform::com::VariantOfI4(vertical),
                           platform::com::VariantOfI4(horizontal)};
  platform::com::InvokeByName(grid_, L"CellBorder", DISPATCH_METHOD, args, 7, nullptr);
}
std::string CNumaroView::FormatValue(std::int32_t unit_kind, double value) const { return units_.FormatValue(unit_kind, value); }
std::string CNumaroView::ResourceText(int id) const { return ViewText(id); }

void CNumaroView::RefreshAllBlocks() {
  // The rows are fitted once, after every block is shown.
  const bool held = fitting_held_;
  // The earlier state is saved and put back rather than set to false, so a call made while an
  // outer one holds the fitting does not release it; FitRows below then does nothing and leaves
  // the work to the outer call.
  fitting_held_ = true;
  RefreshBlocks();
  fitting_held_ = held;
  FitRows();
}

void CNumaroView::RefreshBlocks() {
  for (const auto& f : doc_.formulas) f->ShowInGrid(*this);
  // A module selects its block to frame it; the user's cell and selection come back after.
  const long row = Row(), col = Col(), row_sel = GetProperty(L"RowSel"), col_sel = GetProperty(L"ColSel");
  for (const auto& m : doc_.modules) {
    // Keeps spare rows below a module's frame. With 300 grid rows, a module at row 290 that takes
    // 10 rows gives 303, so the grid grows to 303 rows before the module draws.
    if (m->m_nRow + ModuleRows(*m) + 3 >= Rows() && grid_ != nullptr) {
      const long old_rows = Rows();
      grid_->put_Rows(m->m_nRow + ModuleRows(*m) + 3);
      // `r` starts at the old count because only the rows just added lack their colours.
      for (long r = old_rows; r < Rows(); ++r) PaintRowColours(r);
      Renumber();
    }
    m->ShowInGrid(*this);
  }
  // Formulas need no such repair here, so without modules the selection is left alone.
  if (!doc_.modules.empty() && grid_ != nullptr) grid_->Select(row, col, row_sel, col_sel);
}

void CNumaroView::RefreshAllFreeCells() {
  for (const auto& c : doc_.cells) c->ShowInGrid(*this);
  FitRows();
}

// Redraws module inputs and formula parameters, but not module outputs, titles or free cells. All
// blocks are covered because one changed value can reach others through relations.
void CNumaroView::ShowAllValues() {
  for (const auto& m : doc_.modules)
    for (int i = 0; i < m->m_nInputCount; ++i) m->m_pInputs[static_cast<std::size_t>(i)]->ShowInGrid(*this, m->m_nRow);
  for (const auto& f : doc_.formulas)
    for (int i = 0; i < f->m_nCount; ++i) f->m_pParams[static_cast<std::size_t>(i)]->ShowInGrid(*this, f->m_nRow);
}

// Values are stored in base units, so a change of unit system alters their display and not the
// document's numbers.
void CNumaroView::RefreshValuesAfterUnitChange() {
  ShowAllValues();
  RefreshAllFreeCells();
}

// ---- editing ----

void CNumaroView::OnGridBeforeEdit() { edit_text_ = CellText(Row(), Col()); }

// Goes through the same steps as an edit by hand. The cell must be current first, since
// OnGridBeforeEdit saves the text of the current cell, which is what a refused value is replaced
// with.
void CNumaroView::Type(long row, long col, const std::string& text) {
  SetCurrent(row, col);
  OnGridBeforeEdit();
  PutCellText(row, col, text);
  OnGridAfterEdit(row, col);
}

// A comma counts as the decimal point, so "3,5" reads as 3.5, while "1,234.5" reads as 1.234. Only
// the start has to be a number: "12 mm" gives 12. On failure `value` keeps what it had.
bool CNumaroView::ReadNumber(const std::string& text, double& value) const {
  std::string t = text;
  std::replace(t.begin(), t.end(), ',', '.');
  return std::sscanf(t.c_str(), "%lf", &value) == 1;
}

// A target with a sum in its label can have several records; this returns the first. Records name
// a target by its block's header row, not by the row of its value cell. The pointer is good only
// until that record is removed.
const CRelCells* CNumaroView::FindRelationToFormula(const CFormula* formula, long col) const {
  if (formula == nullptr) return nullptr;
  for (const auto& r : doc_.relations)
    if (r->m_nDstRow == formula->m_nRow && r->m_nDstCol == col) return r.get();
  return nullptr;
}

const CRelCells* CNumaroView::FindRelationToModule(const CModule* module, long col) const {
  if (module == nullptr) return nullptr;
  for (const auto& r : doc_.relations)
    if (r->m_nDstRow == module->m_nRow && r->m_nDstCol == col) return r.get();
  return nullptr;
}

// Sorts the edited cell into a block's header, a block's value row or free text, and hands it to
// SetLabel, to the value setters or to SetCellText. The value setters take the value row and
// subtract 1 themselves.
void CNumaroView::OnGridAfterEdit(long row, long col) {
  SetModifiedFlag(true);
  SetCurrent(row, col);
  PutCell(gridkit::kCellFontBold, row, col, 0);
  const std::string text = CellText(row, col);
  enum { free_cell, header, value } what = free_cell;
  bool module = false;
  if (CModule* m = doc_.FindModule(row)) {
    // A module's inputs start at column 3, so with 2 inputs columns 3 and 4 are taken and column 5
    // is the first free one.
    what = col >= m->m_nInputCount + 3 ? free_cell : header;
    module = true;
  } else if (CModule* mv = doc_.FindModule(row - 1)) {
    // Column 1 beside the values belongs to no parameter and takes free text.
    what = (col >= mv->m_nInputCount + 3 || col == 1) ? free_cell : value;
    module = true;
  } else if (CFormula* f = doc_.FindFormula(row)) {
    // A formula's parameters start at column 2, so with 3 of them columns 2 to 4 are taken and
    // column 5 is the first free one.
    what = col >= f->m_nCount + 2 ? free_cell : header;
  } else if (CFormula* fv = doc_.FindFormula(row - 1)) {
    what = (col >= fv->m_nCount + 2 || col == 1) ? free_cell : value;
  }
  if (what == header) return SetLabel(row, col, text);
  if (what == free_cell) return SetCellText(row, col, text);

  CParameter* p = doc_.BlockParameter(static_cast<std::int32_t>(row - 1), static_cast<std::int32_t>(col));
  if (p == nullptr) return;
  double number = 0.0;
  const bool read = ReadNumber(text, number);
  short ok = 0;
  // The text is read twice: ReadNumber tells whether it starts with a number, ParseValue turns it
  // into base units and reports through `ok`. Empty text passes the first test and is left to
  // ParseValue to judge.
  const double base = units_.ParseValue(p->m_nUnitKind, text, ok);
  if ((read || text.empty()) && ok) {
    if (module) return SetModuleValue(row, col, base);
    const CRelCells* record = FindRelationToFormula(doc_.FindFormula(static_cast<std::int32_t>(row - 1)), col);
    if (record == nullptr) return SetFormulaValue(row, col, base);
    const std::string source = Letter(record->m_nSrcCol) + std::to_string(record->m_nSrcRow);
    if (!Message(61626, source, true)) {
      // If the user keeps the relation, the typed text is already in the cell, so the relation's
      // own value is written over it.
      return SetFormulaValue(row, col, doc_.RelationValue(static_cast<std::int32_t>(row - 1),
                                                          static_cast<std::int32_t>(col)));
    }
    // The order matters: dropping the label's relation part runs SetLabel, which writes a value of
    // its own. The typed value has to come last or it would be overwritten.
    DropRelationText(row - 1, col);
    doc_.RemoveRelationsTo(static_cast<std::int32_t>(row - 1), static_cast<std::int32_t>(col));
    return SetFormulaValue(row, col, base);
  }
  Message(61632, {}, false);
  // Puts back the text saved before the edit; the document was not touched. The flag below keeps
  // the drag pointer away until the mouse button is next released.
  PutCellText(row, col, edit_text_);
  edit_error_ = true;
}

// Compares cell objects, not positions, so the answer holds even while a record's row lags behind
// a cell that has moved.
bool CNumaroView::IsRelationSource(const CCellText* cell) const {
  for (const auto& r : doc_.relations)
    if (r->m_pSrcCell == cell) return true;
  return false;
}

void CNumaroView::SetCellText(long row, long col, const std::string& text) {
  CCellText* cell = doc_.FindCell(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col));
  // Found out before the document changes. Clearing such a cell is refused too, because empty text
  // is no number.
  const bool source = cell != nullptr && IsRelationSource(cell);
  double number = 0.0;
  if (source && !ReadNumber(text, number)) {
    // A cell that feeds a relation keeps a number; the typed text is refused.
    Message(61632, {}, false);
    SetCurrent(row, col);
    // The old text comes from the document, as this path can also be reached without an edit that
    // filled `edit_text_`.
    PutCellText(row, col, cell->m_strText);
    return;
  }
  doc_.SetCellText(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col), text);
  // The blocks that follow this cell may have new values now.
  if (source) ShowAllValues();
  // A typed text that wraps in its column makes its row taller, as a label's does.
  FitRows();
}

// Takes the header row. The old records go first and LinkRelation then builds new ones from the
// typed text, so records and label agree. It also returns the value the parameter now gets, which
// is written one row below.
void CNumaroView::SetLabel(long row, long col, const std::string& text) {
  CParameter* p = doc_.BlockParameter(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col));
  if (p == nullptr) return;
  // A parameter was found at this row, so if no formula starts here the block is a module.
  const bool module = doc_.FindFormula(static_cast<std::int32_t>(row)) == nullptr;
  doc_.RemoveRelationsTo(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col));
  p->m_strLabel = text;
  bool accepted = true;
  const double value = doc_.LinkRelation(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col), &accepted);
  p->ShowInGrid(*this, row);
  if (!accepted) Message(61448, {}, false, 57344);
  if (module) SetModuleValue(row + 1, col, value);
  else SetFormulaValue(row + 1, col, value);
}

// Takes the value row, one below the header, and does nothing when the formula has no parameter in
// that column.
void CNumaroView::SetFormulaValue(long row, long col, double value) {
  CFormula* f = doc_.FindFormula(static_cast<std::int32_t>(row - 1));
  if (f == nullptr || f->FindParameter(static_cast<std::int32_t>(col)) == nullptr) return;
  doc_.SetBlockValue(f->m_nRow, static_cast<std::int32_t>(col), value);
  // A value typed into the unknown's column is replaced by the solved one.
  if (col == 2 && f->CanSolve(2)) {
    f->Solve(2);
    // The solved value goes through the document a second time, just as the typed one did, instead
    // of staying in the parameter alone.
    doc_.SetBlockValue(f->m_nRow, 2, f->FindParameter(2)->m_dValue);
  }
  ShowAllValues();
  SetCurrent(row, col);
}

// Stores the input without running the module; its results wait for OnCalculateModules.
void CNumaroView::SetModuleValue(long row, long col, double value) {
  CModule* m = doc_.FindModule(static_cast<std::int32_t>(row - 1));
  if (m == nullptr || m->FindInput(static_cast<std::int32_t>(col)) == nullptr) return;
  doc_.SetBlockValue(m->m_nRow, static_cast<std::int32_t>(col), value);
  ShowAllValues();
  SetCurrent(row, col);
}

// Takes the header row and a value in base units. Column 2 is refused because a formula's unknown
// would be replaced by the solved value. A false result means nothing was changed, the modified
// flag included.
bool CNumaroView::ApplyMaterialValue(long row, long col, double base_value) {
  if (col == 2) return false;
  CParameter* p = doc_.BlockParameter(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col));
  if (p == nullptr || p->m_nMaterialProperty == 0) return false;
  SetModifiedFlag(true);
  if (doc_.FindFormula(static_cast<std::int32_t>(row)) != nullptr) SetFormulaValue(row + 1, col, base_value);
  else SetModuleValue(row + 1, col, base_value);
  return true;
}

// With "p=A3" and "T" the labels become "p" and "T=A3". Relation records name their target by
// column, so leaving the relation text with the column keeps both in agreement without linking
// anew.
void CNumaroView::SwapRelationParts(CParameter& h, CParameter& l) {
  // Names move with the parameters; relation parts stay with the columns.
  const std::string h_rel = RelationPart(h.m_strLabel), l_rel = RelationPart(l.m_strLabel);
  h.m_strLabel = h.m_strLabel.substr(0, h.m_strLabel.size() - h_rel.size()) + l_rel;
  l.m_strLabel = l.m_strLabel.substr(0, l.m_strLabel.size() - l_rel.size()) + h_rel;
}

void CNumaroView::SwapColumns(long row, long down, long up) {
  CFormula* f = doc_.FindFormula(static_cast<std::int32_t>(row));
  if (f == nullptr || down == up) return;
  CParameter* h = f->FindParameter(static_cast<std::int32_t>(down));
  CParameter* l = f->FindParameter(static_cast<std::int32_t>(up));
  if (h == nullptr || l == nullptr) return;
  SetModifiedFlag(true);
  h->m_nCol = static_cast<std::int32_t>(up);
  l->m_nCol = static_cast<std::int32_t>(down);
  // Read before SwapRelationParts rewrites the labels; the tests further down need to know whether
  // either column had a relation.
  const std::string h_rel = RelationPart(h->m_strLabel), l_rel = RelationPart(l->m_strLabel);
  SwapRelationParts(*h, *l);
  doc_.Modified();
  // Without relations the value travels with its parameter. If either column has one, both values
  // are asked for again by the new columns, because the relation stayed behind while the parameter
  // moved.
  const double hv = h_rel.empty() && l_rel.empty() ? h->m_dValue : doc_.RelationValue(f->m_nRow, h->m_nCol);
  const double lv = h_rel.empty() && l_rel.empty() ? l->m_dValue : doc_.RelationValue(f->m_nRow, l->m_nCol);
  // Taken now because the first SetFormulaValue below can change the state of the other parameter.
  const bool h_defined = h->m_bDefined, l_defined = l->m_bDefined;
  h->ShowInGrid(*this, row);
  l->ShowInGrid(*this, row);
  // The new unknown is left to be solved; the other keeps its value.
  if (h_defined || !h_rel.empty() || !l_rel.empty()) SetFormulaValue(row + 1, up, hv);
  if (l_defined || !h_rel.empty() || !l_rel.empty()) SetFormulaValue(row + 1, down, lv);
  f->ShowInGrid(*this);
}

// ---- dragging ----

void CNumaroView::OnGridMouseDown(short button, short shift, long row, long col) {
  // Shift alone held over a sheet row: the grid's own press then spans the selection from its
  // current cell to the mouse cell.
  if (shift == 1 && row >= 2) {
    // Set here as well as in the key handler, so the selection works even if Shift went down while
    // the grid did not see the key.
    PutProperty(L"AllowSelection", 1);
    return;
  }
  // The grid kit reads a set flag back as true (-1), so with it the grid's own press moves the
  // current cell; moving it here as well would make every press a press on the current cell.
  if (GetProperty(L"AllowSelection") == 1) SetCurrent(row, col);
  // In link mode a press must not begin a drag; OnGridClick completes the link.
  if (link_mode_) return;
  if (button == 1) {
    // Ctrl is the one the grid's key events reported held.
    down_row_ = row;
    down_col_ = col;
    // The fixed rows cannot be dragged. Column 0 can: that is how a block is picked up by its row
    // number.
    dragging_ = col >= 0 && row >= 2;
    if (dragging_) ShowCursor(ctrl_ ? cursors_.copy : cursors_.move);
  } else if (button == 2) {
    // The popup commands work on the current cell, so a right press first moves it under the
    // mouse.
    SetCurrent(row, col);
  }
}

void CNumaroView::OnGridMouseMove(long row, long col) {
  if (link_mode_) return ShowCursor(cursors_.link);
  // After a refused value the pointer is left alone until the button is released.
  if (!dragging_ || edit_error_) return;
  // A drag from the row headers ends on the row headers; one from a parameter's cell along its row.
  const bool droppable = (col < 2 && down_col_ < 2) || (col >= 2 && row == down_row_);
  ShowCursor(droppable ? cursors_.move : cursors_.no_drop);
}

// The keys are Windows virtual key codes: 16 is Shift, 17 is Ctrl and 46 is Delete.
void CNumaroView::OnGridKeyDown(int key) {
  if (key == 16) {
    PutProperty(L"AllowSelection", 1);
    return;
  }
  if (key == 17) {
    // Remembered because mouse presses and releases look here to tell a copy from a move.
    ctrl_ = true;
    if (dragging_) ShowCursor(cursors_.copy);
  } else if (key == 46) {
    // Delete: the free cell goes; a block value shown there keeps its value in the document.
    RemoveCell(Row(), Col());
    PutCellText(Row(), Col(), {});
  }
}

void CNumaroView::OnGridKeyUp(int key) {
  if (key == 16) {
    // Selecting by Shift ends with the key; plain presses move the current cell again and can
    // start drags.
    PutProperty(L"AllowSelection", 0);
    return;
  }
  if (key == 17) ctrl_ = false;
  if (dragging_) ShowCursor(cursors_.move);
}

void CNumaroView::OnGridMouseUp(long row, long col) {
  if (!link_mode_) ShowCursor(cursors_.arrow);
  // Cleared on each release, even when no drag was running, so a refused edit does not disturb the
  // next drag.
  edit_error_ = false;
  if (!dragging_) return;
  dragging_ = false;
  // From title or number column to the same columns of another row, a block moves or is copied;
  // Ctrl counts as it stands at the release. Along one row, from column 3 to column 5 for example,
  // two parameters change places. Other drops do nothing.
  if (down_col_ < 2 && col < 2 && row != down_row_) {
    SetModifiedFlag(true);
    if (ctrl_) CopyBlock(down_row_, row);
    else MoveBlock(down_row_, row);
  } else if (row == down_row_ && col != down_col_) {
    // SwapColumns itself ignores rows without a formula header and columns without a parameter.
    SwapColumns(row, down_col_, col);
  }
}

bool CNumaroView::IsFormulaCell(long row, long col) const {
  // `row` is the display row of the cell: a formula's header cell, or its unknown's value cell.
  const auto r = static_cast<std::int32_t>(row + 1);
  // `r` is the grid row again. For 3 parameters the header counts up to column 4, with the number
  // and title columns included; on the value row only the unknown's cell counts.
  const CFormula* header = doc_.FindFormula(r);
  return (header != nullptr && col <= header->m_nCount + 1) || (doc_.FindFormula(r - 1) != nullptr && col == 2);
}

void CNumaroView::OnGridDblClick(long prev_row, long prev_col, long row, long col) {
  SetCurrent(row, col);
  // The test is about the cell that was current before the double click, and IsFormulaCell wants
  // its display row, hence the 1 taken off.
  if (IsFormulaCell(prev_row - 1, prev_col) && col <= 2) {
    PutProperty(L"Editable", gridkit::kEditNone);
    return;
  }
  if (col >= 1 && row >= 3) {
    if (grid_ != nullptr) grid_->EditCell();
  } else {
    // Where no editor opens, the current cell goes back to where it was before the double click.
    SetCurrent(prev_row, prev_col);
  }
}

// ---- links ----

bool CNumaroView::OnStartLink() {
  const long row = Row(), col = Col();
  // A link starts from a header cell that has a parameter; that parameter will receive the value.
  if (doc_.BlockParameter(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col)) == nullptr) return false;
  // From here on the view waits: the next click on a sheet cell names the source and completes the
  // link in OnGridClick.
  link_mode_ = true;
  link_row_ = row;
  link_col_ = col;
  ShowCursor(cursors_.link);
  return true;
}

void CNumaroView::OnGridAfterUserResize(long, long) {
  if (grid_ == nullptr) return;
  long columns = 0;
  grid_->get_Cols(&columns);
  // A new column width changes where labels wrap, so the row heights are worked out again.
  if (columns > 1) grid_->AutoSize(1, columns - 1, VARIANT_FALSE, 0);
}

void CNumaroView::OnGridClick(long row, long col) {
  if (close_picker) close_picker();
  // A click on the letters or the row numbers does not end link mode, so the user can still choose
  // a cell.
  if (!link_mode_ || row < 2 || col < 1) return;
  FinishLink(row, col);
  // Link mode ends whatever came of the link. The start cell is cleared only now because
  // FinishLink reads it.
  link_mode_ = false;
  link_row_ = link_col_ = 0;
  ShowCursor(cursors_.arrow);
}

void CNumaroView::FinishLink(long row, long col) {
  // Looked up again rather than kept as a pointer from OnStartLink, since the block may have gone
  // in between.
  CParameter* target = doc_.BlockParameter(static_cast<std::int32_t>(link_row_), static_cast<std::int32_t>(link_col_));
  if (target == nullptr) return;
  long r = row;
  if (doc_.FindFormula(static_cast<std::int32_t>(r)) != nullptr || doc_.FindModule(static_cast<std::int32_t>(r)) != nullptr)
    ++r;  // a header names its value cell
  // References use shown row numbers, one less than the grid row. A click on the title at header
  // row 6 makes `r` 7 and the reference "@6".
  const std::string reference = col == 1 ? "@" + std::to_string(r - 1) : CellReference(static_cast<std::int32_t>(col), static_cast<std::int32_t>(r));
  std::string label = target->m_strLabel;
  // A first link turns "p" into "p=B6", a second one into "p=B6+C2", so repeated links add up.
  label += label.find('=') == std::string::npos ? "=" : "+";
  label += reference;
  // Handled like a label typed by hand, so the refusal of a value that would depend on itself
  // applies here too.
  SetLabel(link_row_, link_col_, label);
}

// Turns "p=B6" into "p" by way of SetLabel, which also removes the records and writes the value. A
// label without "=" is left untouched.
void CNumaroView::DropRelationText(long row, long col) {
  CParameter* p = doc_.BlockParameter(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col));
  if (p == nullptr) return;
  const auto eq = p->m_strLabel.find('=');
  if (eq != std::string::npos) SetLabel(row, col, p->m_strLabel.substr(0, eq));
}

// ---- rows and blocks ----

bool CNumaroView::IsValidRow(long row) const { return row >= 2 && row <= Rows(); }

// Moves formulas, modules and free cells from `from_row` down, but neither the grid rows nor the
// relation records. ReanchorRelations has to follow; it compares each record's old row with its
// object's new one. A block is tested by its header alone, so `from_row` must not fall inside one.
void CNumaroView::ShiftObjects(long from_row, long delta) {
  for (const auto& f : doc_.formulas)
    if (f->m_nRow >= from_row) f->m_nRow += static_cast<std::int32_t>(delta);
  for (const auto& m : doc_.modules)
    if (m->m_nRow >= from_row) m->m_nRow += static_cast<std::int32_t>(delta);
  for (const auto& c : doc_.cells)
    if (c->m_nRow >= from_row) c->m_nRow += static_cast<std::int32_t>(delta);
}

void CNumaroView::AddRows(long at, long count) {
  if (grid_ == nullptr || count <= 0) return;
  SetModifiedFlag(true);
  PutProperty(L"Redraw", gridkit::kRedrawNone);
  ShowCursor(cursors_.wait);
  _bstr_t empty(L"");
  // Each new row goes in at the same index and pushes the previous ones down, so the rows end up
  // at `at` to `at + count - 1`.
  for (long i = 0; i < count; ++i) grid_->AddItem(empty.GetBSTR(), at);
  Renumber();
  for (long r = at; r < at + count; ++r) {
    PaintRowColours(r);
    grid_->put_RowHeight(r, twips_row);
  }
  // With `at` 5 and `count` 2 a formula at row 5 moves to 7 and one at row 3 stays. Callers put a
  // new object into the document after this call, or it would be shifted as well.
  ShiftObjects(at, count);
  // Does nothing while MoveBlock holds reanchoring back.
  ReanchorRelations();
  PutProperty(L"Redraw", gridkit::kRedrawDirect);
  ShowCursor(cursors_.arrow);
}

// Only free cells are removed from the document here. Blocks in the range must be gone already,
// because the shift below starts after the range and would leave them where they are.
void CNumaroView::RemoveGridRows(long at, long count) {
  if (grid_ == nullptr || count <= 0) return;
  SetModifiedFlag(true);
  PutProperty(L"Redraw", gridkit::kRedrawNone);
  ShowCursor(cursors_.wait);
  // The cells go first, while the document's rows still match the grid's: a relation
  // target that loses its label part is drawn where it stands.
  for (long i = 0; i < count; ++i) RemoveRowCells(at + i);
  // The index stays the same because the rows below close up after each removal.
  for (long i = 0; i < count; ++i) grid_->RemoveItem(at);
  // The grid keeps its height: the rows that went come back empty at the bottom.
  _bstr_t empty(L"");
  for (long i = 0; i < count; ++i) grid_->AddItem(empty.GetBSTR(), -1);
  Renumber();
  for (long r = Rows() - count; r < Rows(); ++r) PaintRowColours(r);
  ShiftObjects(at + count, -count);
  ReanchorRelations();
  PutProperty(L"Redraw", gridkit::kRedrawDirect);
  ShowCursor(cursors_.arrow);
}

namespace {
// The header row of the block that `row` belongs to (its header, a formula's value
// row, or any row of a module's frame), or 0.
std::int32_t BlockHeaderOf(const CNumaroDoc& doc, long row) {
  const auto r = static_cast<std::int32_t>(row);
  // Rows 0 and 1 are fixed and hold no block, which leaves 0 free to mean none.
  if (doc.FindFormula(r) != nullptr) return r;
  if (doc.FindFormula(r - 1) != nullptr) return r - 1;
  for (const auto& m : doc.modules)
    if (r >= m->m_nRow && r < m->m_nRow + m->m_nRowCount) return m->m_nRow;
  return 0;
}
}  // namespace

void CNumaroView::InsertRow(long row) { InsertRows(row, row); }

void CNumaroView::InsertRows(long first, long last) {
  if (first <= 1 || last < first) return;
  // Counted before `first` may move up to a block's header, so the number of rows asked for stays
  // the same.
  const long count = last - first + 1;
  // Rows never open inside a block: at a block's inner row they go in above it.
  if (const std::int32_t h = BlockHeaderOf(doc_, first); h != 0) first = h;
  AddRows(first, count);
  RefreshAllBlocks();
  RefreshAllFreeCells();
}

// On any row of a block the whole block goes, after a question. False means the row was out of
// range or the user declined.
bool CNumaroView::DeleteRow(long row) {
  if (row < 2) return false;
  if (const std::int32_t h = BlockHeaderOf(doc_, row); h != 0) {
    if (doc_.FindFormula(h) != nullptr) return DeleteFormula(h);
    return DeleteModule(h);
  }
  RemoveGridRows(row, 1);
  RefreshAllBlocks();
  return true;
}

bool CNumaroView::DeleteRows(long first, long last) {
  if (first < 2 || last < first) return false;
  // The whole range is checked before anything is removed, so a refusal leaves the sheet as it
  // was.
  for (long r = first; r <= last; ++r)
    if (BlockHeaderOf(doc_, r) != 0) return false;  // only plain rows go by range
  RemoveGridRows(first, last - first + 1);
  RefreshAllBlocks();
  return true;
}

void CNumaroView::RemoveRelationsFromBlock(std::int32_t h) {
  // Relations from the block: their targets lose the relation part of their labels.
  std::vector<CRelCells> gone;
  for (const auto& r : doc_.relations)
    if (r->m_pSrcCell == nullptr && r->m_nSrcRow == h) gone.push_back(*r);
  // Free cells can stand in the same row beside the block. Their records have a source cell and
  // are kept.
  std::erase_if(doc_.relations, [&](const std::unique_ptr<CRelCells>& r) { return r->m_pSrcCell == nullptr && r->m_nSrcRow == h; });
  doc_.Modified();
  // A label that loses its relation part loses every record it had; the block's own go with it.
  for (const CRelCells& g : gone)
    if (g.m_nDstRow != h && doc_.BlockParameter(g.m_nDstRow, g.m_nDstCol) != nullptr) {
      DropRelation(g);
      doc_.RemoveRelationsTo(g.m_nDstRow, g.m_nDstCol);
    }
}

// Changes and redraws the label only. Unlike DropRelationText it neither links again nor writes a
// value, so the target keeps its last one. A label without "=" stays whole.
void CNumaroView::DropRelation(const CRelCells& record) {
  CParameter* p = doc_.BlockParameter(record.m_nDstRow, record.m_nDstCol);
  if (p == nullptr) return;
  p->m_strLabel = p->m_strLabel.substr(0, p->m_strLabel.find('='));
  p->ShowInGrid(*this, record.m_nDstRow);
}

// The labels are not cleaned here; the callers in this view are about to delete the block.
void CNumaroView::RemoveRelationsToBlock(std::int32_t h) {
  std::erase_if(doc_.relations, [&](const std::unique_ptr<CRelCells>& r) { return r->m_nDstRow == h; });
  doc_.Modified();
}

void CNumaroView::RemoveRelationsFromFormula(const CFormula* formula) { RemoveRelationsFromBlock(formula->m_nRow); }
void CNumaroView::RemoveRelationsFromModule(const CModule* module) { RemoveRelationsFromBlock(module->m_nRow); }
void CNumaroView::RemoveRelationsToFormula(const CFormula* formula) { RemoveRelationsToBlock(formula->m_nRow); }
void CNumaroView::RemoveRelationsToModule(const CModule* module) { RemoveRelationsToBlock(module->m_nRow); }

void CNumaroView::RemoveRelationsFromCell(const CCellText* cell) {
  // The document drops the records and returns the places of the targets, which are then redrawn.
  for (const auto& [row, col] : doc_.DropRelationsFromCell(cell))
    if (const CParameter* p = doc_.BlockParameter(row, col)) p->ShowInGrid(*this, row);
}

bool CNumaroView::DeleteFormula(long row) {
  const CFormula* f = doc_.FindFormula(static_cast<std::int32_t>(row));
  if (f == nullptr) return false;
  if (!Message(61452, {}, true)) return false;
  // Relations go while the formula still exists, as the records point to it. After the erase below
  // `f` is no longer valid, so the rest works with `row`.
  RemoveRelationsFromFormula(f);
  RemoveRelationsToFormula(f);
  std::erase_if(doc_.formulas, [&](const std::unique_ptr<CFormula>& f) { return f->m_nRow == row; });
  doc_.Modified();
  for (long c = 1; c < grid_cols; ++c) {
    PutCellText(row, c, {});
    PutCellText(row + 1, c, {});
  }
  // A formula takes two rows, its header and its values; free cells beside it go with them.
  RemoveGridRows(row, 2);
  RefreshAllBlocks();
  return true;
}

bool CNumaroView::DeleteModule(long row) {
  CModule* m = doc_.FindModule(static_cast<std::int32_t>(row));
  if (m == nullptr) return false;
  if (!Message(61660, {}, true)) return false;
  // Taken now because the module is destroyed before its rows are removed.
  const std::int32_t n = ModuleRows(*m);
  RemoveRelationsFromModule(m);
  RemoveRelationsToModule(m);
  std::erase_if(doc_.modules, [&](const std::unique_ptr<CModule>& x) { return x->m_nRow == row; });
  doc_.Modified();
  RemoveGridRows(row, n);
  RefreshAllBlocks();
  return true;
}

void CNumaroView::RemoveRowCells(long row) {
  // Collected first, since RemoveCell erases from the very list being walked.
  std::vector<const CCellText*> gone;
  for (const auto& c : doc_.cells)
    if (c->m_nRow == row) gone.push_back(c.get());
  for (const CCellText* c : gone) RemoveCell(row, c->m_nCol);
}

void CNumaroView::RemoveCell(long row, long col) {
  CCellText* cell = doc_.FindCell(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col));
  if (cell == nullptr) return;
  // Must come before the erase: the records refer to this cell by pointer.
  RemoveRelationsFromCell(cell);
  std::erase_if(doc_.cells, [&](const std::unique_ptr<CCellText>& c) { return c.get() == cell; });
  doc_.Modified();
}

void CNumaroView::SwapFreeCellRows(long a, long b) {
  for (const auto& c : doc_.cells) {
    // The chain of branches moves a cell at most once, so one just sent to `b` is not sent back to
    // `a`.
    if (c->m_nRow == a) c->m_nRow = static_cast<std::int32_t>(b);
    else if (c->m_nRow == b) c->m_nRow = static_cast<std::int32_t>(a);
    else continue;
    c->ShowInGrid(*this);
  }
}

// Brings records and label texts up to date after objects have moved. The pointers in a record
// lead to the object's new row, while the record's own numbers still hold the old one. Labels
// change in the document only, so callers have to redraw the blocks afterwards.
void CNumaroView::ReanchorRelations() {
  // Held back while MoveBlock is halfway, when objects stand on rows that are not final.
  if (!reanchor_) return;
  // Each target's label is rewritten in one pass over its references, so that a
  // reference moved onto the old place of another is not moved twice.
  struct Move {
    std::int32_t col, old_ref_row, new_ref_row;
  };
  std::map<CParameter*, std::vector<Move>> moves;
  for (const auto& r : doc_.relations) {
    std::int32_t new_src = r->m_nSrcRow, old_ref = 0, new_ref = 0;
    if (r->m_pSrcCell != nullptr) {
      new_src = r->m_pSrcCell->m_nRow;
      // Both reference rows are grid rows of the cell that holds the value: a free cell's own row,
      // or the row below a block's header.
      old_ref = r->m_nSrcRow;
      new_ref = new_src;
    } else if (r->m_pSrcFormula != nullptr || r->m_pSrcModule != nullptr) {
      new_src = r->m_pSrcFormula ? r->m_pSrcFormula->m_nRow : r->m_pSrcModule->m_nRow;
      old_ref = r->m_nSrcRow + 1;
      new_ref = new_src + 1;
    }
    const std::int32_t new_dst = r->m_pDstFormula ? r->m_pDstFormula->m_nRow
                                 : r->m_pDstModule ? r->m_pDstModule->m_nRow
                                                   : r->m_nDstRow;
    CParameter* target = r->m_pDstFormula ? r->m_pDstFormula->FindParameter(r->m_nDstCol)
                         : r->m_pDstModule ? r->m_pDstModule->FindInput(r->m_nDstCol)
                                           : nullptr;
    // If a formula's header moves from row 4 to row 6, the old reference row is 5 and the new one
    // 7, and the label "p=B4" becomes "p=B6".
    if (target != nullptr && old_ref != new_ref) moves[target].push_back({r->m_nSrcCol, old_ref, new_ref});
    // Written only after the old row has been used for the comparison above.
    r->m_nSrcRow = new_src;
    r->m_nDstRow = new_dst;
  }
  for (auto& [p, list] : moves) {
    const auto eq = p->m_strLabel.find('=');
    if (eq == std::string::npos) continue;
    std::string text = p->m_strLabel.substr(eq + 1);
    std::string out;
    std::size_t at = 0, start = 0, end = 0;
    std::int32_t row = 0, col = 0;
    // The text between references, such as the plus signs, is copied unchanged. The output is
    // built in a separate string, so the search runs over the old text throughout.
    while (FindNextReference(text, start, end, row, col)) {
      out += text.substr(at, start - at);
      std::string reference = text.substr(start, end - start);
      for (const Move& m : list)
        if (m.col == col && m.old_ref_row == row) reference = Letter(col) + std::to_string(m.new_ref_row - 1);
      out += reference;
      at = start = end;
    }
    // The part after the last reference, or the whole text if there was none.
    out += text.substr(at);
    p->m_strLabel = p->m_strLabel.substr(0, eq + 1) + out;
  }
  doc_.Modified();
}

void CNumaroView::MoveBlock(long a, long b) {
  if (!IsValidRow(a) || !IsValidRow(b)) return;
  std::int32_t source = BlockHeaderOf(doc_, a);
  long count = 1;
  if (source != 0) {
    // A formula brings two rows and a module its whole frame; a row outside any block moves alone
    // with its free cells.
    count = doc_.FindFormula(source) != nullptr ? 2 : ModuleRows(*doc_.FindModule(source));
  } else {
    source = static_cast<std::int32_t>(a);
  }
  // Dragged downwards, the block lands below the row it was dropped on; dragged upwards, above it.
  if (a < b) b += 1;
  // The destination is never inside a block: onto a formula's value row it goes
  // above the formula, into a module's frame below the frame.
  if (doc_.FindFormula(static_cast<std::int32_t>(b - 1)) != nullptr) {
    b -= 1;
  } else if (const std::int32_t h = BlockHeaderOf(doc_, b); h != 0 && h != b && doc_.FindModule(h) != nullptr) {
    b = h + ModuleRows(*doc_.FindModule(h));
  }
  if (b >= source && b <= source + count) return;  // onto itself
  // The rows pass through states that are not final. Reanchoring waits until the end, so
  // references are compared once, old place against new.
  reanchor_ = false;
  // Opens the gap first. A formula at row 4 dropped on plain row 10 gets a gap at 11, moves there,
  // and ends at row 9 once its two old rows are taken out.
  AddRows(b, count);
  // The source itself was pushed down if the gap opened above it.
  if (source >= b) source += static_cast<std::int32_t>(count);
  const auto delta = static_cast<std::int32_t>(b - source);
  for (const auto& f : doc_.formulas)
    if (f->m_nRow == source) f->m_nRow += delta;
  for (const auto& m : doc_.modules)
    if (m->m_nRow == source) m->m_nRow += delta;
  for (const auto& c : doc_.cells)
    if (c->m_nRow >= source && c->m_nRow < source + count) c->m_nRow += delta;
  // The old rows are empty now; their grid rows go.
  if (grid_ != nullptr) {
    PutProperty(L"Redraw", gridkit::kRedrawNone);
    _bstr_t empty(L"");
    for (long i = 0; i < count; ++i) {
      grid_->RemoveItem(source);
      grid_->AddItem(empty.GetBSTR(), -1);
    }
    Renumber();
    for (long r = Rows() - count; r < Rows(); ++r) PaintRowColours(r);
    PutProperty(L"Redraw", gridkit::kRedrawDirect);
  }
  // Everything below the old place closes up, including the moved block when it went down.
  ShiftObjects(source + count, -count);
  reanchor_ = true;
  ReanchorRelations();
  SetModifiedFlag(true);
  RefreshAllBlocks();
  RefreshAllFreeCells();
}

void CNumaroView::CopyRowCells(long from, long to) {
  // The copies are gathered apart because adding to the document's list would disturb the loop
  // over it.
  std::vector<std::unique_ptr<CCellText>> made;
  for (const auto& c : doc_.cells)
    if (c->m_nRow == from) made.push_back(std::make_unique<CCellText>(static_cast<std::int32_t>(to), c->m_nCol, c->m_strText));
  for (auto& c : made) {
    c->ShowInGrid(*this);
    doc_.cells.push_back(std::move(c));
  }
  doc_.Modified();
}

void CNumaroView::CopyBlock(long a, long b) {
  if (!IsValidRow(a) || !IsValidRow(b)) return;
  const std::int32_t h = BlockHeaderOf(doc_, a);
  // Only blocks can be copied; a plain row is ignored.
  if (h == 0) return;
  // Dropped anywhere on a block, the copy goes in above that block.
  if (const std::int32_t at = BlockHeaderOf(doc_, b); at != 0) b = at;
  CFormula* f = doc_.FindFormula(h);
  CModule* m = f ? nullptr : doc_.FindModule(h);
  const long count = f ? 2 : ModuleRows(*m);
  AddRows(b, count);
  // The source may have moved down with the rows.
  const std::int32_t src = h >= b ? static_cast<std::int32_t>(h + count) : h;
  f = f ? doc_.FindFormula(src) : nullptr;
  m = m ? doc_.FindModule(src) : nullptr;
  const auto dst = static_cast<std::int32_t>(b);
  // Copies value and defined state along with the texts. Relations are records of the document and
  // are added separately below.
  auto copy_param = [](const CParameter& p) {
    auto c = std::make_unique<CParameter>(p.m_strLabel, p.m_strSymbol, p.m_strExpression, p.m_nCol,
                                          p.m_nMaterialProperty, p.m_nUnitKind);
    c->m_dValue = p.m_dValue;
    c->m_bDefined = p.m_bDefined;
    return c;
  };
  std::vector<std::int32_t> cols;
  if (f != nullptr) {
    auto copy = std::make_unique<CFormula>(f->Kind(), f->m_strTitle, f->m_strDisplayExpression, dst);
    copy->m_nCount = f->m_nCount;
    for (int i = 0; i < f->m_nCount; ++i) {
      copy->m_pParams[static_cast<std::size_t>(i)] = copy_param(*f->m_pParams[static_cast<std::size_t>(i)]);
      cols.push_back(f->m_pParams[static_cast<std::size_t>(i)]->m_nCol);
    }
    doc_.formulas.push_back(std::move(copy));
  } else {
    auto copy = MakeModule(dst);
    copy->m_strTitle = m->m_strTitle;
    copy->m_nInputCount = m->m_nInputCount;
    copy->m_nOutputCount = m->m_nOutputCount;
    copy->m_nRowCount = m->m_nRowCount;
    for (int i = 0; i < m->m_nInputCount; ++i) {
      copy->m_pInputs[static_cast<std::size_t>(i)] = copy_param(*m->m_pInputs[static_cast<std::size_t>(i)]);
      cols.push_back(m->m_pInputs[static_cast<std::size_t>(i)]->m_nCol);
    }
    for (int i = 0; i < m->m_nOutputCount; ++i)
      copy->m_pOutputs[static_cast<std::size_t>(i)] = copy_param(*m->m_pOutputs[static_cast<std::size_t>(i)]);
    doc_.modules.push_back(std::move(copy));
    // Starts at 1, so free cells beside the module's header are not copied, while those in the
    // rest of its frame are.
    for (long i = 1; i < count; ++i) CopyRowCells(src + i, dst + i);
  }
  doc_.Modified();
  // The copy follows the same sources as the original.
  for (std::int32_t col : cols) {
    const CRelCells* first = nullptr;
    for (const auto& r : doc_.relations)
      if (r->m_nDstRow == src && r->m_nDstCol == col) {
        first = r.get();
        break;
      }
    if (first == nullptr) continue;
    if (first->m_pSrcCell != nullptr) doc_.AddCellRelation(first->m_nSrcCol, col, first->m_nSrcRow, dst);
    else doc_.AddBlockRelation(first->m_nSrcCol, col, first->m_nSrcRow, dst);
  }
  SetModifiedFlag(true);
  RefreshAllBlocks();
  RefreshAllFreeCells();
}

// ---- commands ----

CFormula* CNumaroView::InsertFormula(const FormulaKind& kind) {
  long r = Row();
  if (r < 2) return nullptr;
  // On a header or a plain row the new formula goes in above it, so `r` stays as it is.
  if (doc_.FindFormula(static_cast<std::int32_t>(r - 1)) != nullptr) {
    ++r;  // on a formula's value row: below it
  } else if (const std::int32_t h = BlockHeaderOf(doc_, r); h != 0 && h != r && doc_.FindModule(h) != nullptr) {
    r = h + ModuleRows(*doc_.FindModule(h));  // inside a module's frame: below the frame
  }
  // The rows open before the formula joins the document, so it is not shifted together with the
  // blocks below.
  AddRows(r, 2);
  auto f = MakeFormula(kind, static_cast<std::int32_t>(r));
  CFormula* made = f.get();
  // Goes in second, or first in an empty list. The list holds unique pointers, so `made` and other
  // pointers to formulas stay valid.
  doc_.formulas.insert(doc_.formulas.empty() ? doc_.formulas.end() : doc_.formulas.begin() + 1, std::move(f));
  doc_.Modified();
  RefreshAllBlocks();
  RefreshAllFreeCells();
  SetCurrent(r + 1, 1);
  return made;
}

CModule* CNumaroView::InsertModule() {
  long r = Row();
  if (r < 2) return nullptr;
  // Unlike a formula, a module goes below the block even when the cursor is on that block's
  // header.
  if (const std::int32_t h = BlockHeaderOf(doc_, r); h != 0) {
    // Below the block whose inner row the cursor is on.
    if (CFormula* f = doc_.FindFormula(h)) r = f->m_nRow + 2;
    else r = h + ModuleRows(*doc_.FindModule(h));
  }
  // Made before the rows because its size says how many to add. It joins the list only after
  // AddRows, so that it is not shifted.
  auto m = MakeModule(static_cast<std::int32_t>(r));
  AddRows(r, ModuleRows(*m));
  CModule* made = m.get();
  doc_.modules.insert(doc_.modules.empty() ? doc_.modules.end() : doc_.modules.begin() + 1, std::move(m));
  doc_.Modified();
  RefreshAllBlocks();
  SetCurrent(r + 1, 1);
  return made;
}

void CNumaroView::OnDeleteBlock() {
  const std::int32_t h = BlockHeaderOf(doc_, Row());
  if (h == 0) return;
  const long col = Col();
  if (doc_.FindFormula(h) != nullptr) DeleteFormula(h);
  else DeleteModule(h);
  // The cursor returns to the header's old row even when the user declined.
  SetCurrent(h, col);
}

bool CNumaroView::OnCalculateModules() {
  std::vector<CModule*> list;
  for (const auto& m : doc_.modules) list.push_back(m.get());
  for (CModule* m : list) {
    for (int i = 0; i < m->m_nInputCount; ++i) {
      // Inputs are found by column, the first one at column 3.
      const CParameter* p = m->FindInput(3 + i);
      if (p != nullptr && !p->m_bDefined) {
        Message(61664, p->m_strLabel, false);
        // Stops before this module is touched; modules earlier in the list keep their new results.
        return false;
      }
    }
    const std::int32_t before = ModuleRows(*m);
    const std::int32_t h = m->m_nRow;
    const std::int32_t old_end = h + before;
    // Everything below the frame steps aside while the table is written, then
    // comes back below the new frame: the frame always covers exactly its rows.
    constexpr std::int32_t aside = 1 << 24;
    // The offset is 16777216, far below any real row, so nothing can collide with the rows the
    // table is written to. Relations are not reanchored until the objects are back.
    ShiftObjects(old_end, aside);
    std::string why;
    bool unfinished = false;
    const bool ran = RunModule(doc_, *m, &why, &unfinished);
    const std::int32_t after = ModuleRows(*m);
    const std::int32_t delta = after - before;
    // For a module at row 10 that grows from 4 rows to 7, a cell at row 20 goes to 16777236 and
    // comes back at row 23.
    ShiftObjects(old_end + aside, delta - aside);
    if (delta != 0 && grid_ != nullptr) {
      PutProperty(L"Redraw", gridkit::kRedrawNone);
      _bstr_t empty(L"");
      if (delta > 0) {
        for (std::int32_t i = 0; i < delta; ++i) grid_->AddItem(empty.GetBSTR(), old_end);
      } else {
        for (std::int32_t i = 0; i < -delta; ++i) {
          // When the frame shrinks, its surplus rows go and as many empty ones come in at the
          // bottom, so the grid keeps its height. When it grows, the grid becomes taller.
          grid_->RemoveItem(h + after);
          grid_->AddItem(empty.GetBSTR(), -1);
        }
      }
      Renumber();
      for (long r = 2; r < Rows(); ++r) PaintRowColours(r);
      PutProperty(L"Redraw", gridkit::kRedrawDirect);
    }
    // Runs even when the module failed, because the rows may have moved all the same.
    ReanchorRelations();
    if (!ran) {
      if (unfinished) Message(61665, {}, false);
      else Message(61664, why, false);
      return false;
    }
    doc_.Modified();
    SetModifiedFlag(true);
    // Old texts from the fourth row of the frame down are wiped first; the refresh below then
    // writes what the module holds now.
    for (long r = h + 3; r < h + after; ++r)
      for (long c = 1; c <= 7; ++c) PutCellText(r, c, {});
    RefreshAllBlocks();
    RefreshAllFreeCells();
  }
  return true;
}

void CNumaroView::SelectUnitSystem(int index) {
  // An index without a system leaves the current one in place.
  if (CUnitSystem* s = units_.m_pSystems->GetAt(index)) units_.SelectUnitSystem(*s);
  RefreshValuesAfterUnitChange();
}

void CNumaroView::PasteText(const std::wstring& text) {
  if (grid_ == nullptr) return;
  const long r0 = Row(), c0 = Col();
  HWND editor = nullptr;
  grid_->get_EditWindow(&editor);
  if (editor != nullptr) {
    // Into the open editor as typing: one line, the text replacing the selection.
    std::wstring line = text;
    for (wchar_t& c : line)
      if (c < 32) c = L' ';
    VARIANT v;
    VariantInit(&v);
    std::wstring typed;
    if (SUCCEEDED(platform::com::InvokeByName(grid_, L"EditText", DISPATCH_PROPERTYGET, nullptr, 0, &v)) &&
        v.vt == VT_BSTR && v.bstrVal != nullptr)
      typed.assign(v.bstrVal, SysStringLen(v.bstrVal));
    VariantClear(&v);
    // The caret is limited to the text's length because substr throws beyond it; the selection is
    // then limited to what remains after the caret.
    const auto start = static_cast<std::size_t>(std::clamp(GetProperty(L"EditSelStart"), 0L, static_cast<long>(typed.size())));
    const auto length = static_cast<std::size_t>(std::clamp(GetProperty(L"EditSelLength"), 0L,
                                                            static_cast<long>(typed.size() - start)));
    // With "12.5" in the editor and ".5" selected, pasting "0" gives "120".
    const std::wstring joined = typed.substr(0, start) + line + typed.substr(start + length);
    _variant_t value(joined.c_str());
    platform::com::InvokeByName(grid_, L"EditText", DISPATCH_PROPERTYPUT, &value, 1, nullptr);
    PutProperty(L"EditSelStart", static_cast<long>(start + line.size()));
    return;
  }
  // Rows end at a carriage return, a carriage return and line feed, or a line feed alone (what
  // most programs here put on the clipboard); the grid's clipboard property splits them so too.
  long line_ends = 0, tabs = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    // A line feed right after a carriage return is not counted, so the pair makes one row end.
    line_ends += c == 13 || (c == 10 && (i == 0 || text[i - 1] != 13));
    tabs += c == 9;
  }
  // A last row without a line end counts as well. Two lines of two cells, the second without a
  // line end, give 1 + 1 = 2 rows, and their 2 tabs give 2 / 2 + 1 = 2 columns.
  long rows = line_ends + (!text.empty() && text.back() != 10 ? 1 : 0);
  if (rows == 0) return;  // nothing to paste
  // Assumes equally long rows, since the tabs are shared out evenly over all of them.
  long cols = tabs / rows + 1;
  long grid_columns = 0;
  grid_->get_Cols(&grid_columns);
  // With 25 grid columns and a start at column 20, a width of 8 is cut to 4.
  if (c0 + cols > grid_columns - 1) cols = grid_columns - c0 - 1;
  if (cols <= 0) return;
  // The grid spreads the clipboard text over its selection, so the selection must have the size of
  // the pasted block.
  grid_->Select(r0, c0, r0 + rows - 1, c0 + cols - 1);
  _bstr_t clip(text.c_str());
  grid_->put_Clip(clip.GetBSTR());
  // Every pasted text is read before the first commit: a commit redraws its blocks, and
  // with them the pasted cells not yet committed.
  std::vector<std::string> pasted;
  pasted.reserve(static_cast<std::size_t>(rows * cols));
  for (long c = c0; c < c0 + cols; ++c)
    for (long r = r0; r < r0 + rows; ++r) pasted.push_back(CellText(r, c));
  // Both loops walk column by column in the same order; changing one without the other would put
  // texts into the wrong cells.
  auto next = pasted.begin();
  for (long c = c0; c < c0 + cols; ++c)
    for (long r = r0; r < r0 + rows; ++r) {
      const std::string& cell = *next++;
      // The old free cell goes with its relations, so text pasted over a relation's source is not
      // refused by SetCellText.
      RemoveCell(r, c);
      const auto row = static_cast<std::int32_t>(r);
      if (doc_.FindFormula(row) || doc_.FindFormula(row - 1) || doc_.FindModule(row) || doc_.FindModule(row - 1)) {
        // An earlier commit may have redrawn this cell, and OnGridAfterEdit reads its text from
        // the grid, so the pasted text is put there again.
        PutCellText(r, c, cell);
        OnGridAfterEdit(r, c);
      } else {
        SetCellText(r, c, cell);
      }
    }
  ShowAllValues();
  // The rows grow to show pasted text that wraps in its column.
  grid_->AutoSize(1, grid_columns - 1, VARIANT_FALSE, 0);
  SetModifiedFlag(true);
}

bool CNumaroView::CutSelection(long r1, long c1, long r2, long c2) {
  // The corners may come in either order, depending on how the selection was drawn.
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  for (long r = r1; r <= r2; ++r) {
    if (doc_.FindFormula(static_cast<std::int32_t>(r)) == nullptr) continue;
    // If the user declines one formula the cut ends here; formulas deleted before it stay deleted.
    if (!DeleteRow(r)) return false;
    // Rows below have moved up by two, so the range shrinks and the same row is looked at again.
    // For rows 4 to 8 with a formula at 5, the end becomes 6 and row 5 is tested once more.
    r2 -= 2;  // the formula's two rows went
    --r;
  }
  // The fixed rows and the row numbers are left out even when the selection covers them.
  for (long r = std::max(r1, 2L); r <= r2; ++r)
    for (long c = std::max(c1, 1L); c <= c2; ++c) {
      PutCellText(r, c, {});
      RemoveCell(r, c);
    }
  SetModifiedFlag(true);
  return true;
}

void CNumaroView::OnInsertRow() {
  const long row = Row(), col = Col();
  InsertRow(row);
  SetCurrent(row, col);
}

void CNumaroView::OnDeleteRow() {
  const long row = Row(), col = Col();
  DeleteRow(row);
  // The old row is limited to the last one the grid has.
  SetCurrent(std::min(row, Rows() - 1), col);
}

void CNumaroView::OnRemoveRelation() { DropRelationText(Row(), Col()); }

// Inserts a formula for each kind whose title matches and returns how many were made; 0 also when
// the cursor is not on a sheet row.
int CNumaroView::InsertFormulaByTitle(const std::string& title) {
  int inserted = 0;
  for (const FormulaKind* kind : AllKinds())
    if (title == KindTitle(*kind) && InsertFormula(*kind) != nullptr) ++inserted;
  return inserted;
}

int CNumaroView::InsertModuleByTitle(const std::string& title) {
  return title == ModuleTitle() && InsertModule() != nullptr ? 1 : 0;
}

// True means the id belongs to the view, not that the command changed anything: a declined
// deletion also returns true.
bool CNumaroView::OnCommand(int id) {
  switch (id) {
    case command::insert_row:
    case 32781: OnInsertRow(); return true;
    case command::delete_row:
    case 32782: OnDeleteRow(); return true;
    case command::delete_block:
    case command::delete_block_popup: OnDeleteBlock(); return true;
    case command::start_link:
    case command::start_link_popup: OnStartLink(); return true;
    case command::remove_relation:
    case command::remove_relation_popup: OnRemoveRelation(); return true;
    case command::calculate_modules: OnCalculateModules(); return true;
    default:
      // The ids of the unit systems are consecutive, so the offset from the first is the system's
      // index.
      if (id >= command::unit_system_first && id <= command::unit_system_last) {
        SelectUnitSystem(id - command::unit_system_first);
        return true;
      }
      return false;
  }
}

bool CNumaroView::CommandEnabled(int id) const {
  const auto row = static_cast<std::int32_t>(Row());
  const auto col = static_cast<std::int32_t>(Col());
  const CFormula* f = doc_.FindFormula(row);
  const CModule* m = f ? nullptr : doc_.FindModule(row);
  // Gives the parameter under the cursor when the cursor is on a header row, and null on value
  // rows, so links and materials are offered on header cells only.
  auto variable = [&]() -> const CParameter* {
    if (f != nullptr) return f->FindParameter(col);
    if (m != nullptr) return m->FindInput(col);
    return nullptr;
  };
  switch (id) {
    case command::save:
      return modified_;  // nothing to save in a sheet as it was read or written
    case command::copy:
    case command::cut:
    case command::calculate_modules:
    case command::units_dialog:
      return true;
    case command::delete_block:
    case command::delete_block_popup:
      return doc_.FindFormula(row) || doc_.FindFormula(row - 1) || doc_.FindModule(row) || doc_.FindModule(row - 1);
    case command::start_link:
    case command::start_link_popup:
      // A formula's unknown in column 2 is solved for, so no link is offered there.
      return f != nullptr ? (col != 2 && f->FindParameter(col) != nullptr) : (m != nullptr && m->FindInput(col));
    case command::remove_relation:
    case command::remove_relation_popup: {
      if (variable() == nullptr) return false;
      for (const auto& r : doc_.relations)
        if (r->m_nDstRow == row && r->m_nDstCol == col) return true;
      return false;
    }
    case command::material: {
      // The same two conditions that ApplyMaterialValue tests, so the command is offered where a
      // value would be accepted.
      if (col == 2) return false;
      const CParameter* p = variable();
      return p != nullptr && p->m_nMaterialProperty != 0;
    }
    default:
      return id >= command::unit_system_first && id <= command::unit_system_last;
  }
}

// Returns command ids in menu order, with 0 for a separator. Link and unlink need a header row,
// where deleting is offered too, so the separator never comes first.
std::vector<int> CNumaroView::PreparePopup() const {
  std::vector<int> items;
  if (CommandEnabled(command::delete_block_popup)) items.push_back(command::delete_block_popup);
  const bool link = CommandEnabled(command::start_link_popup);
  const bool unlink = CommandEnabled(command::remove_relation_popup);
  if (link || unlink) items.push_back(0);  // the separator stays while either item does
  if (link) items.push_back(command::start_link_popup);
  if (unlink) items.push_back(command::remove_relation_popup);
  return items;
}

// Gives 1 for the system in use, 0 for another one and -1 when there is no system for the id.
// Systems are compared by key, not by position in the list.
int CNumaroView::UnitSystemChecked(int id) const {
  const CUnitSystem* s = units_.m_pSystems->GetAt(id - command::unit_system_first);
  if (s == nullptr) return -1;
  return s->GetKey() == units_.m_strCurrentKey ? 1 : 0;
}

}  // namespace numaro
