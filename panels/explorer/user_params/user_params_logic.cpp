// The user-parameter logic: texts, grid layout, loading, value texts, references, quantity
// check and validation.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <set>

#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "panels/explorer/explorer_icons.h"
#include "panels/explorer/explorer_logic.h"
#include "panels/explorer/user_params/user_params_impl.h"
#include "platform/base/guid.h"
#include "platform/expr/expression_parser.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"
#include "platform/host/znq_res.h"
#include "platform/winapi/module.h"

namespace user_params_logic {

namespace {
// The constructor fetches these texts once and keeps them. Text() still answers for an id that is
// not listed, straight from the built-in wording.
constexpr unsigned kTextIds[] = {6444, 184, 5062, 5064, 5057, 12010, 45058, 45222, 16118, 13, 12049, 10046, 118, 41334, 61334};
constexpr int kNumberQuantity = 42;

// A column's width as a share of the grid's client width; -1 for the check-box column, whose
// width is left as it is.
int ColumnShare(int col, int clientWidth, bool markersShown) {
  // At a client width of 1200 with markers hidden, column 0 gets 24, column 1 gets 0, columns 2,
  // 3, 4 and 6 get 200 each and column 7 gets 150. With markers shown, columns 0 and 1 get 12
  // each, so showing them splits column 0's share and leaves the other columns in place.
  switch (col) {
    case 0: return clientWidth / (markersShown ? 100 : 50);
    case 1: return markersShown ? clientWidth / 100 : 0;
    case 2: case 3: case 4: case 6: return clientWidth / 6;
    case 7: return clientWidth / 8;
    default: return -1;
  }
}
}  // namespace

// A share of 0 is applied, which is how column 1 collapses; only the -1 of column 5 is skipped.
// Without a client or a grid window nothing happens.
void CUserParamsLogic::FitValueColumns() {
  FlexGrid::IFlexGrid* g = Grid();
  if (!g || !g->GetGrid()) return;
  const int w = g->GetClientWidth();
  for (int c = 0; c < 8; ++c)
    if (const int share = ColumnShare(c, w, markersShown_); share >= 0) g->SetColWidth(c, share);
}

// The flag has to be stored before fitting, because the fit reads it to divide the space between
// columns 0 and 1.
void CUserParamsLogic::SetMarkerColumns(bool markersShown) {
  markersShown_ = markersShown;
  FitValueColumns();
}

int CUserParamsLogic::MarkerPictureSize() const {
  if (markerPictureWidth_ > 0) return markerPictureWidth_;
  return style_ ? style_->GetIconSize() : 16;
}

// Seventeen significant digits let a double survive the trip to text and back through
// ParseWholeNumber unchanged, at the price of long texts: 0.1 gives 0.10000000000000001.
std::wstring FormatNumber(double value) {
  if (std::isnan(value)) return L"nan";
  if (std::isinf(value)) return value < 0 ? L"-inf" : L"inf";
  wchar_t buffer[64];
  std::swprintf(buffer, 64, L"%.*g", 17, value);
  return buffer;
}

// Succeeds only if the number uses up the whole text: "12.5" passes, while "12 mm" and "12 " do
// not. Leading white space is refused explicitly because wcstod would skip it. On failure the
// caller's value is left untouched.
bool ParseWholeNumber(const std::wstring& text, double& value) {
  if (text.empty() || std::iswspace(text.front())) return false;
  wchar_t* end = nullptr;
  const double v = std::wcstod(text.c_str(), &end);
  if (!end || *end != 0) return false;
  value = v;
  return true;
}

// Gives an empty pointer when the client is gone or has no grid, so callers must test the result.
// The logic holds the client only weakly and does not keep it alive.
boost::shared_ptr<IUserParamsLogic> CreateUserParamsLogic(const boost::weak_ptr<IUserParamsClientUI>& client,
                                                          const boost::shared_ptr<IProductStyle>& style) {
  auto ui = client.lock();
  if (!ui || !ui->GetGrid()) return {};
  return boost::make_shared<CUserParamsLogic>(client, style);
}

CUserParamsLogic::CUserParamsLogic(const boost::weak_ptr<IUserParamsClientUI>& client,
                                   const boost::shared_ptr<IProductStyle>& style)
    : client_(client), style_(style) {
  std::wstring folder;
  if (auto ui = client_.lock()) ui->GetResourceFolder(folder);
  // The handle is kept for the destructor to free. The texts are copied into texts_, so they do
  // not point into the library.
  if (!folder.empty()) resources_ = LoadLibraryExW((folder + L"\\ZNQ_UI_res.dll").c_str(), nullptr, 0);
  for (unsigned id : kTextIds) {
    wchar_t buffer[512] = {0};
    std::wstring text;
    if (resources_ && LoadStringW(resources_, id, buffer, 512) > 0) text = buffer;
    // Without the resource library (or without the text in it) the built-in wording stands in:
    // an empty placeholder would make every table parameter fail validation.
    if (text.empty()) text = component_explorer_logic::ExplorerText(id);
    texts_[id] = text;
  }
  // The key is a parameter's quantity flag, looked up by FillRow; a flag without an entry leaves
  // column 7 blank. This must follow the loop above, which fills the texts.
  column7Labels_[2] = Text(118);
}

CUserParamsLogic::~CUserParamsLogic() {
  if (resources_) FreeLibrary(resources_);
}

std::wstring CUserParamsLogic::Text(unsigned id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? component_explorer_logic::ExplorerText(id) : it->second;
}

// Null once the client is gone. The lock ends on return, so the pointer does not keep the client
// alive and should be fetched anew for each operation.
FlexGrid::IFlexGrid* CUserParamsLogic::Grid() {
  auto ui = client_.lock();
  return ui ? ui->GetGrid() : nullptr;
}

std::wstring CUserParamsLogic::Origin(const ParamPtr& p) {
  std::wstring origin;
  if (auto ui = client_.lock()) ui->GetItemName(origin, p);
  return origin;
}

// Has to succeed before SetParameters, which refuses to load without the units system obtained
// here.
bool CUserParamsLogic::InitializeGrid() {
  auto ui = client_.lock();
  if (!ui) return false;
  units_ = ui->GetUnitsSystem();
  if (!units_) return false;
  FlexGrid::IFlexGrid* g = ui->GetGrid();
  g->Setup(1, 1, 2, 1, true, false);  // free selection, no list-box rows
  g->SetCols(8);
  g->SetRows(1);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  for (int c = 0; c < 8; ++c) g->SetColAlignment(c, 1);
  g->SetTextMatrix(0, 0, L"");
  g->SetTextMatrix(0, 1, L"");
  g->SetTextMatrix(0, 2, Text(12010).c_str());
  g->SetTextMatrix(0, 4, Text(45222).c_str());
  g->SetTextMatrix(0, 5, L"Visible in root assembly");
  g->SetTextMatrix(0, 3, Text(45058).c_str());
  g->SetTextMatrix(0, 6, Text(16118).c_str());
  g->SetTextMatrix(0, 7, Text(13).c_str());
  FitValueColumns();
  g->SetEditable(2);
  g->SetExtendLastCol(true);
  // The handlers capture a bare this, so the logic object must outlive any event the grid can
  // still raise.
  g->SetValidateEditHandler([this](int r, int c, bool& cancel) { OnValidateEdit(r, c, cancel); });
  g->SetAfterEditHandler([this](int r, int c) { OnAfterEdit(r, c); });
  g->SetContextMenuHandler([this](POINT p) { OnContextMenu(p); });
  g->SetAfterSelChangeHandler([this](int, int, int r, int c) { OnSelectionChanged(r, c); });
  g->SetBeforeEditHandler([this](int r, int c, bool& cancel) { OnBeforeEdit(r, c, cancel); });
  g->SetStartEditHandler([](int, int, bool& cancel) { cancel = false; });
  g->SetComboCloseUpHandler([this](int r, int c, bool&) { OnComboCloseUp(r, c); });
  g->SetCellButtonClickHandler([this](int r, int c) { OnCellButtonClick(r, c); });
  g->EnableCellTips(true);
  return true;
}

// Call this after InitializeGrid, since without the units system the names get no units suffix. A
// type "Length" with units text " mm " becomes "Length ( mm )"; blank units add nothing. New types
// are appended to those already held.
bool CUserParamsLogic::SetQuantityTypes(const znq_shared_array<QuantityType>& types) {
  for (const auto& t : types) {
    QuantityType q = t;
    std::wstring units = units_ ? units_->UnitsText(t.id) : std::wstring();
    const auto first = units.find_first_not_of(L" \t");
    units = first == std::wstring::npos ? std::wstring() : units.substr(first, units.find_last_not_of(L" \t") - first + 1);
    if (!units.empty()) q.name += L" ( " + units + L" )";
    quantityTypes_.push_back(std::move(q));
  }
  return true;
}

// Replaces the whole list. Rows already in the grid keep their text, because nothing is refilled
// here.
bool CUserParamsLogic::SetExternals(const znq_shared_array<External>& externals) {
  externals_.assign(externals.begin(), externals.end());
  return true;
}

bool CUserParamsLogic::SetParameters(const znq_shared_array<ParamPtr>& parameters, const znq_shared_array<External>& externals) {
  auto ui = client_.lock();
  if (!ui || !units_) return false;
  FlexGrid::IFlexGrid* g = ui->GetGrid();
  params_.clear();
  externals_.clear();
  g->SetCols(8);
  g->SetRows(1);
  SetExternals(externals);
  // The full list must be in place before the first row is filled: an expression may refer to a
  // later parameter, and a name's uniqueness is judged over all of them.
  params_.assign(parameters.begin(), parameters.end());
  // Parameter i belongs to marked_[i] and to grid row i + 1, as row 0 is the header.
  marked_.assign(params_.size(), false);
  g->SetRows(static_cast<int>(params_.size()) + 1);
  // Keeps FillRow from refitting the columns for each row; one fit follows the loop.
  filling_ = true;
  for (std::size_t i = 0; i < params_.size(); ++i) FillRow(params_[i], static_cast<int>(i) + 1);
  filling_ = false;
  markersShown_ = false;
  FitValueColumns();  // the row numbers may have grown a digit, the texts a few letters
  UpdateCommandStates();
  ui->EnableUndo(false);
  ui->EnableApply(false);
  int r1, c1, r2, c2;
  g->GetSelection(r1, c1, r2, c2);
  ui->EnableCopy(r1 >= 0 && c1 >= 0);
  ui->RefreshOriginFilter();
  return true;
}

// Kind 0 is a plain number, given here before any unit conversion, and kind 7 an expression. Other
// kinds have no text of their own and show a fixed placeholder.
std::wstring CUserParamsLogic::GetValueText(const ParamPtr& p) {
  if (!p) return {};
  switch (p->GetKind()) {
    case 0: {
      double v = 0;
      p->GetValue(v);
      return FormatNumber(v);
    }
    case 7: return p->GetExpression();
    default: return Text(12049);
  }
}

// The text can change the kind. On a kind 0 parameter "12.5" sets the value, while "{A}*2" turns
// it into kind 7. A kind 7 parameter stays an expression even if the text is just "5".
void CUserParamsLogic::SetValueText(const ParamPtr& p, const std::wstring& text) {
  switch (p->GetKind()) {
    case 7: p->SetExpression(text); break;
    case 0: {
      double v = 0;
      if (ParseWholeNumber(text, v)) {
        p->SetValue(v);
      } else {
        p->SetKind(7);
        p->SetExpression(text);
      }
      break;
    }
    default:
      // The placeholder coming back means the cell was not really changed, so the stored data must
      // be left alone.
      if (text != Text(12049)) {
        p->SetKind(7);
        p->SetExpression(text);
      }
  }
}

void CUserParamsLogic::FillRow(const ParamPtr& p, int row) {
  FlexGrid::IFlexGrid* g = Grid();
  auto ui = client_.lock();
  if (!g || !ui || !p) return;
  g->SetTextMatrix(row, 0, std::to_wstring(row).c_str());
  g->SetTextMatrix(row, 2, p->GetDisplayName().c_str());
  g->SetTextMatrix(row, 4, Origin(p).c_str());
  g->SetCellCheckState(row, 5, p->IsVisibleInRootAssembly() ? 1 : 2);
  std::wstring value = GetValueText(p);
  int quantity = 0;
  p->GetQuantity(quantity);
  // Only plain numbers go through the units; if the conversion fails, the unconverted number is
  // shown.
  if (p->GetKind() == 0) {
    std::wstring shown;
    if (ui->ConvertValueText(units_, value, quantity, true, shown)) value = shown;
  }
  g->SetTextMatrix(row, 3, ToDisplayExpression(value).c_str());
  // A zero quantity flag selects kNumberQuantity whatever GetQuantity returned. An id missing from
  // quantityTypes_ leaves the type cell empty.
  const int wanted = p->GetQuantityFlag() != 0 ? quantity : kNumberQuantity;
  std::wstring type;
  for (const auto& q : quantityTypes_)
    if (q.id == wanted) {
      type = q.name;
      break;
    }
  g->SetTextMatrix(row, 6, type.c_str());
  auto label = column7Labels_.find(p->GetQuantityFlag());
  g->SetTextMatrix(row, 7, label == column7Labels_.end() ? L"" : label->second.c_str());
  if (!filling_) FitValueColumns();
}

namespace {
// Calls f(start, end) for every "{...}" token, left to right; f gives the replacement.
template <class F>
std::wstring ReplaceTokens(const std::wstring& text, F&& f) {
  std::wstring out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A missing brace of either sort ends the loop, and the rest is copied as it is: in "{A}+{B"
    // only A is replaced. Tokens do not nest; each ends at the first closing brace.
    const std::size_t open = text.find(L'{', pos);
    const std::size_t close = open == std::wstring::npos ? open : text.find(L'}', open);
    if (close == std::wstring::npos) break;
    out += text.substr(pos, open - pos);
    out += f(text.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  out += text.substr(std::min(pos, text.size()));
  return out;
}
}  // namespace

std::wstring CUserParamsLogic::ToDisplayExpression(const std::wstring& stored) {
  // Names are counted up front so that each token can tell whether its name is unique. With
  // "Width" in both Part1 and Part2, the reference shows as {Part1@Width}.
  std::map<std::wstring, int> nameCount;
  for (const auto& p : params_) ++nameCount[p->GetDisplayName()];
  return ReplaceTokens(stored, [&](const std::wstring& token) {
    // A parameter by identity; a name several origins share is shown with its origin.
    for (const auto& p : params_)
      if (p->GetId() == token) {
        const std::wstring name = p->GetDisplayName();
        return L"{" + (nameCount[name] > 1 ? Origin(p) + L"@" + name : name) + L"}";
      }
    for (const auto& e : externals_)
      if (e.identifier == token) return L"{" + e.name + L"}";
    // An unresolved token whose part before "|" or "@" is a GUID is shown as a fixed text, from
    // which the identifier cannot be recovered. Other unknown tokens stay as written.
    std::size_t cut = token.find(L'|');
    if (cut == std::wstring::npos) cut = token.find(L'@');
    if (platform::GuidFromString(token.substr(0, cut))) return L"{" + Text(41334) + L"}";
    return L"{" + token + L"}";
  });
}

// The reverse of ToDisplayExpression. The origin-qualified form is tried first, then a unique
// parameter name, then the externals, so a parameter wins over an external of the same name.
// Unknown names stay as typed and do not make the result false; ambiguous is written only on
// failure.
bool CUserParamsLogic::ToStoredExpression(const std::wstring& shown, std::wstring& stored, std::wstring& ambiguous) {
  bool ok = true;
  stored = ReplaceTokens(shown, [&](const std::wstring& token) {
    for (const auto& p : params_)
      if (Origin(p) + L"@" + p->GetDisplayName() == token) return L"{" + p->GetId() + L"}";
    std::vector<ParamPtr> named;
    for (const auto& p : params_)
      if (p->GetDisplayName() == token) named.push_back(p);
    if (named.size() == 1) return L"{" + named.front()->GetId() + L"}";
    if (named.size() > 1) {
      ok = false;
      ambiguous = token;
      return L"{" + token + L"}";
    }
    for (const auto& e : externals_)
      if (e.name == token) return L"{" + e.identifier + L"}";
    return L"{" + token + L"}";
  });
  return ok;
}

void CUserParamsLogic::SetMarker(int row, bool on) {
  FlexGrid::IFlexGrid* g = Grid();
  if (!g) return;
  if (!on) {
    g->ClearCellPicture(row, 1);
    g->SetTextMatrix(row, 1, L"");
    return;
  }
  // The text marks the row even where no picture is to be had: the column is shown for it.
  HBITMAP picture = nullptr;
  if (style_) {
    // The bitmap matching the CAD type and icon size is preferred, with the plain name as second
    // choice.
    const std::wstring name =
        znq_res::FindBitmapNameRC(L"IDB_A_IMPORT_FEATURE_ERROR", style_->GetCadType(), style_->GetIconSize());
    picture = LoadExplorerBitmap(name);
    if (!picture) picture = LoadExplorerBitmap(L"IDB_A_IMPORT_FEATURE_ERROR");
  }
  if (picture) {
    BITMAP bm{};
    if (::GetObjectW(picture, sizeof bm, &bm)) markerPictureWidth_ = std::max<int>(markerPictureWidth_, bm.bmWidth);
    g->SetCellPicture(row, 1, picture);  // the grid owns it from now on
  }
  g->SetTextMatrix(row, 1, Text(61334).c_str());
}

bool CUserParamsLogic::CheckQuantities() {
  auto ui = client_.lock();
  if (!ui) return true;
  if (!ui->GetGrid()) return true;
  // Rows may have been added or removed since the last check. The remembered marks let the loop
  // touch only cells whose state changes.
  marked_.resize(params_.size(), false);
  bool any = false;
  for (std::size_t i = 0; i < params_.size(); ++i) {
    int expected = 0;
    params_[i]->GetQuantity(expected);
    bool known = false;
    const int derived = ui->GetDerivedQuantity(params_[i], known);
    // A quantity that cannot be derived counts as a match, so only a known difference is marked.
    const bool mark = known && derived != expected;
    if (mark != marked_[i]) SetMarker(static_cast<int>(i) + 1, mark);
    marked_[i] = mark;
    any = any || mark;
  }
  // Marks are kept up to date even with the check switched off; the switch decides only whether
  // their column shows.
  SetMarkerColumns(quantityCheck_ && any);
  return !any;
}

// Switching on shows nothing until the next CheckQuantities; switching off hides the column at
// once but keeps the marks.
void CUserParamsLogic::EnableQuantityCheck(bool on) {
  quantityCheck_ = on;
  if (on) return;
  SetMarkerColumns(false);
}

// Each matching row is flipped on its own, so rows in mixed states stay mixed.
void CUserParamsLogic::ToggleOriginRows(const std::wstring& origin) {
  FlexGrid::IFlexGrid* g = Grid();
  if (!g) return;
  for (std::size_t i = 0; i < params_.size(); ++i)
    if (Origin(params_[i]) == origin) g->SetRowHidden(static_cast<int>(i) + 1, !g->GetRowHidden(static_cast<int>(i) + 1));
}

// Returns 0 when nothing is found or the client is gone, otherwise the code of the first problem.
// Rows are zero-based parameter indexes, so the grid row is one higher. secondRow matters only for
// code 3, and name is set only for code 5.
int CUserParamsLogic::Validate(int& row, int& secondRow, std::wstring& name) {
  row = secondRow = 0;
  auto ui = client_.lock();
  if (!ui) return 0;
  std::vector<std::pair<std::wstring, int>> keys;
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const std::wstring display = params_[i]->GetDisplayName();
    if (display.empty()) return row = static_cast<int>(i), 1;
    if (GetValueText(params_[i]).empty()) return row = static_cast<int>(i), 2;
    const std::wstring origin = Origin(params_[i]);
    // Equal names are allowed under different origins, so the key includes the origin where there
    // is one.
    keys.emplace_back(origin.empty() ? display : origin + L"@" + display, static_cast<int>(i));
  }
  // Sorting brings equal keys together, so comparing neighbours is enough. Keys A@x, B@y, A@x at
  // indexes 0, 1, 2 end up in the order 0, 2, 1 and are reported as rows 0 and 2.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 1; k < keys.size(); ++k)
    if (keys[k].first == keys[k - 1].first) {
      row = std::min(keys[k - 1].second, keys[k].second);
      secondRow = std::max(keys[k - 1].second, keys[k].second);
      return 3;
    }
  if (!parser_) parser_ = CreateExpressionParser();
  // The parser is reused between calls, so earlier declarations and errors are cleared first.
  // Every identifier is then declared, in the braced form stored expressions use, before any
  // check, which lets an expression refer to a later parameter.
  parser_->Reset();
  parser_->ResetError();
  for (const auto& p : params_) parser_->Declare((L"{" + p->GetId() + L"}").c_str());
  for (const auto& e : externals_) parser_->Declare((L"{" + e.identifier + L"}").c_str());
  for (std::size_t i = 0; i < params_.size(); ++i) {
    if (params_[i]->GetKind() == 7 && !parser_->Check(params_[i]->GetExpression().c_str()))
      return row = static_cast<int>(i), 4;
    if (ui->IsNameTaken(params_[i]->GetId(), params_[i]->GetDisplayName())) {
      row = static_cast<int>(i);
      name = params_[i]->GetDisplayName();
      return 5;
    }
  }
  // Runs last because it also updates the markers in the grid. Code 6 leaves row at 0; the marked
  // rows show where the mismatches are.
  if (!params_.empty() && !CheckQuantities()) return 6;
  return 0;
}

}  // namespace user_params_logic
