#include "panels/results/grid_ctrl.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/signal.hpp>

#include "panels/host/grid_frames.h"
#include "platform/com/dispatch.h"
#include "platform/com/font.h"
#include "platform/flexgrid/grid.h"
#include "platform/winapi/winapi.h"
#include "platform/winapi/fit_child.h"

namespace results_panel {
namespace {

void Put(FlexGrid::IFlexGrid& grid, DISPID member, const VARIANT& value) {
  if (grid.GetGrid()) platform::com::InvokeByDispid(grid.GetGrid(), member, DISPATCH_PROPERTYPUT, &value, 1, nullptr);
}

// Runs `measure` with a device context that holds the grid's own font; false when the grid has
// no font to measure with.
template <class Measure>
bool WithGridFont(FlexGrid::IFlexGrid& grid, Measure measure) {
  auto* control = grid.GetGrid();
  if (!control) return false;
  VARIANT font{};
  if (FAILED(platform::com::InvokeByDispid(control, gridkit::member::kFont, DISPATCH_PROPERTYGET, nullptr, 0, &font)))
    return false;
  IFont* object = nullptr;
  HFONT handle = nullptr;
  if ((font.vt == VT_DISPATCH || font.vt == VT_UNKNOWN) && font.punkVal &&
      SUCCEEDED(font.punkVal->QueryInterface(IFont::kIid, reinterpret_cast<void**>(&object))))
    object->get_hFont(&handle);
  HDC dc = handle ? CreateCompatibleDC(nullptr) : nullptr;
  if (dc) {
    const HGDIOBJ old = SelectObject(dc, handle);
    measure(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (object) object->Release();
  VariantClear(&font);
  return dc != nullptr;
}

constexpr int kPad = 2;  // the grid's room between a cell's edge and its text

// The header row as tall as its texts broken between their words within their columns, as
// the grid draws them (its own font and padding); the data rows keep their one-line height,
// so a table of any length costs no more than its header.
void FitHeaderHeight(FlexGrid::IFlexGrid& grid) {
  auto* control = grid.GetGrid();
  if (!control || grid.GetRows() < 1) return;
  const int dpi = platform::winapi::LogPixels();
  int tallest = 0;
  const bool measured = WithGridFont(grid, [&](HDC dc) {
    for (int c = 0; c < grid.GetCols(); ++c) {
      const std::wstring text = grid.GetText(0, c).str();
      long width = 0;
      if (text.empty() || grid.GetColHidden(c) || FAILED(control->get_ColWidth(c, &width))) continue;
      RECT box{0, 0, std::max(1, static_cast<int>(gridkit::TwipsToPixels(width, dpi)) - 2 * kPad - 1), 0};
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      tallest = std::max(tallest, static_cast<int>(box.bottom - box.top) + 2 * kPad);
    }
  });
  long height = 0;
  if (measured && SUCCEEDED(control->get_RowHeight(0, &height)) && gridkit::PixelsToTwips(tallest, dpi) > height)
    control->put_RowHeight(0, gridkit::PixelsToTwips(tallest, dpi));
}

// The widths of the shown columns, in twips.
long ColumnsWidth(FlexGrid::IFlexGrid& grid) {
  long total = 0;
  if (!grid.GetGrid()) return total;
  for (int c = 0; c < grid.GetCols(); ++c) {
    long width = 0;
    if (!grid.GetColHidden(c) && SUCCEEDED(grid.GetGrid()->get_ColWidth(c, &width))) total += width;
  }
  return total;
}

std::vector<std::wstring> Words(const std::wstring& text) {
  std::vector<std::wstring> words;
  std::wstring word;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == L' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += text[i];
    }
  }
  return words;
}

}  // namespace

void FillGridFromTable(CMVFlexGrid& holder, const znq_rpr::ResultsTable& table) {
  auto& grid = holder.grid;
  if (!grid) return;
  int cols = static_cast<int>(table.header.size());
  for (const auto& row : table.rows) cols = std::max(cols, static_cast<int>(row.size()));
  grid->Setup(1, std::max(cols, 1), 1, 1, true, false);
  for (int c = 0; c < static_cast<int>(table.header.size()); ++c)
    grid->SetTextMatrix(0, c, table.header[static_cast<std::size_t>(c)].c_str());
  std::wstring line;
  for (const auto& row : table.rows) {
    line.clear();
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c) line += L'\t';
      // A tab inside a cell would split it: it becomes a blank.
      for (wchar_t ch : row[c]) line += ch == L'\t' ? L' ' : ch;
    }
    grid->AddItem(line.c_str());
  }
  FitResultsColumns(*grid);
}

void FitResultsColumns(FlexGrid::IFlexGrid& grid) {
  auto* control = grid.GetGrid();
  const int rows = grid.GetRows(), cols = grid.GetCols();
  if (!control || rows < 1 || cols < 1) return;
  // Texts broken at the last fit stand on one line again until they are measured.
  Put(grid, gridkit::member::kWordWrap, platform::com::VariantOfBool(false));
  for (int r = 0; r < rows; ++r) control->put_RowHeight(r, -1);
  grid.AutoSize(true, false);
  // Before the grid has its width nothing is narrow: it is fitted again once sized.
  if (grid.GetClientWidth() <= 0 || ColumnsWidth(grid) <= grid.GetClientWidth()) return;
  // Too narrow for the headers on one line: each header breaks between its words, so that its
  // column is as wide as its values or its longest word; the scroll bar reaches what is left.
  // The words are measured by the grid itself, in rows of their own for the while.
  std::vector<std::wstring> headers;
  std::vector<std::vector<std::wstring>> words;
  std::size_t lines = 0;
  for (int c = 0; c < cols; ++c) {
    headers.push_back(grid.GetText(0, c).str());
    words.push_back(Words(headers.back()));
    lines = std::max(lines, words.back().size());
  }
  for (int c = 0; c < cols; ++c) grid.SetTextMatrix(0, c, L"");
  std::wstring line;
  for (std::size_t k = 0; k < lines; ++k) {
    line.clear();
    for (std::size_t c = 0; c < words.size(); ++c) {
      if (c) line += L'\t';
      if (k < words[c].size()) line += words[c][k];
    }
    grid.AddItem(line.c_str());
  }
  grid.AutoSize(true, false);
  while (grid.GetRows() > rows) grid.RemoveItem(grid.GetRows() - 1);
  for (int c = 0; c < cols; ++c) grid.SetTextMatrix(0, c, headers[static_cast<std::size_t>(c)].c_str());
  Put(grid, gridkit::member::kWordWrap, platform::com::VariantOfBool(true));
  FitHeaderHeight(grid);
  BreakFirstColumn(grid);
}

void FitColumnsToTexts(FlexGrid::IFlexGrid& grid) {
  if (auto* control = grid.GetGrid()) {
    Put(grid, gridkit::member::kWordWrap, platform::com::VariantOfBool(false));
    for (int r = 0; r < grid.GetRows(); ++r) control->put_RowHeight(r, -1);
  }
  grid.AutoSize(true, false);
  BreakFirstColumn(grid);
}

namespace {
struct Refit {
  std::function<void()> fit;
  int width = -1;
  bool posted = false;
};
UINT RefitMessage() {
  static const UINT message = RegisterWindowMessageW(L"TarnwellResultsGridRefit");
  return message;
}
LRESULT CALLBACK RefitProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
  auto* refit = reinterpret_cast<Refit*>(ref);
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(h, &RefitProc, id);
    delete refit;
    return DefSubclassProc(h, msg, wp, lp);
  }
  if (msg == RefitMessage()) {
    refit->posted = false;
    if (refit->fit) refit->fit();
    return 0;
  }
  const LRESULT result = DefSubclassProc(h, msg, wp, lp);
  // Fitted once the size has settled: a size change can come while the grid shows or hides a
  // scroll bar, when it does not lay itself out again.
  if (msg == WM_SIZE && LOWORD(lp) != refit->width) {
    refit->width = LOWORD(lp);
    if (!refit->posted) refit->posted = PostMessageW(h, RefitMessage(), 0, 0) != FALSE;
  }
  return result;
}
}  // namespace

void RefitOnResize(HWND grid, std::function<void()> fit) {
  if (!grid || !IsWindow(grid)) return;
  RECT r{};
  GetClientRect(grid, &r);
  auto* refit = new Refit{std::move(fit), static_cast<int>(r.right)};
  static int ids = 0;
  if (!SetWindowSubclass(grid, &RefitProc, static_cast<UINT_PTR>(0x5F17 + ++ids), reinterpret_cast<DWORD_PTR>(refit)))
    delete refit;
}

void BreakFirstColumn(FlexGrid::IFlexGrid& grid) {
  auto* control = grid.GetGrid();
  const int rows = grid.GetRows();
  if (!control || rows < 2 || grid.GetCols() < 2 || grid.GetColHidden(0)) return;
  // A person reads the first column whole and at least the longest word of the next one's
  // header beside it; the columns after it are the scroll bar's to bring into view.
  const int dpi = platform::winapi::LogPixels();
  long first = 0, second = 0;
  if (FAILED(control->get_ColWidth(0, &first)) || FAILED(control->get_ColWidth(1, &second))) return;
  const int client = static_cast<int>(gridkit::TwipsToPixels(grid.GetClientWidth(), dpi));
  const int firstPx = static_cast<int>(gridkit::TwipsToPixels(first, dpi));
  const int secondPx = grid.GetColHidden(1) ? 0 : static_cast<int>(gridkit::TwipsToPixels(second, dpi));
  int word = 0;
  WithGridFont(grid, [&](HDC dc) {
    for (const auto& w : Words(grid.GetText(0, 1).str())) {
      SIZE extent{};
      GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &extent);
      word = std::max(word, static_cast<int>(extent.cx));
    }
  });
  const int shown = std::min(secondPx, client - firstPx);
  if (client <= 0) return;
  if (client >= firstPx && (secondPx == 0 || word + 2 * kPad + 1 <= shown)) return;
  // Too narrow for that, the names of the first column break between their words, its rows as
  // tall as their lines: the first column as wide as its longest word. The words are measured
  // by the grid itself, in rows of their own for the while.
  std::vector<std::wstring> names;
  std::size_t longest = 0;
  for (int r = 0; r < rows; ++r) {
    names.push_back(grid.GetText(r, 0).str());
    longest = std::max(longest, Words(names.back()).size());
  }
  long before = 0;
  if (longest < 2 || FAILED(control->get_ColWidth(0, &before))) return;
  for (int r = 0; r < rows; ++r) grid.SetTextMatrix(r, 0, L"");
  for (const auto& name : names)
    for (const auto& w : Words(name)) grid.AddItem(w.c_str());
  control->AutoSize(0, 0, VARIANT_FALSE, 90);
  while (grid.GetRows() > rows) grid.RemoveItem(grid.GetRows() - 1);
  for (int r = 0; r < rows; ++r) grid.SetTextMatrix(r, 0, names[static_cast<std::size_t>(r)].c_str());
  long after = 0;
  if (SUCCEEDED(control->get_ColWidth(0, &after)) && after > before) control->put_ColWidth(0, before);
  Put(grid, gridkit::member::kWordWrap, platform::com::VariantOfBool(true));
  grid.AutoSize(false, true);
}

}  // namespace results_panel

namespace znq_controls {
namespace {

class GridCtrl final : public IZNQGridCtrl, public boost::enable_shared_from_this<GridCtrl>, public CZNQAPIBaseClass<GridCtrl> {
 public:
  explicit GridCtrl(std::shared_ptr<CMVFlexGrid> holder) : holder_(std::move(holder)) {}
  ~GridCtrl() override {
    SetAutoFit(false);
    if (holder_ && holder_->grid) holder_->grid->SetSelChangeHandler({});
  }
  void Init() {
    boost::weak_ptr<GridCtrl> weak = shared_from_this();
    // A table's columns fit the grid's width as it is: again whenever it changes.
    std::weak_ptr<CMVFlexGrid> holder = holder_;
    results_panel::RefitOnResize(holder_->grid->GetHwnd(), [holder] {
      if (auto h = holder.lock(); h && h->grid) results_panel::FitResultsColumns(*h->grid);
    });
    holder_->grid->SetSelChangeHandler([weak] {
      if (auto self = weak.lock()) self->OnSelectionChanged();
    });
  }
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQGridCtrl>(request); }
  void SetTable(const boost::shared_ptr<const void>& table) override {
    if (!table) return;
    const Reentry guard(filling_);
    results_panel::FillGridFromTable(*holder_, *boost::static_pointer_cast<const znq_rpr::ResultsTable>(table));
  }
  bool GetSelectedRows(znq_shared_array<int>& rows) override {
    rows = znq_shared_array<int>();
    if (!holder_->grid->HasSelection()) return false;
    holder_->grid->GetSelectedRows(rows, false);
    return !rows.empty();
  }
  void SelectRows(const znq_shared_array<int>& rows, bool extend) override {
    // What the caller selects is no user's selection: the callbacks stay silent, so that a
    // selection cannot bounce between the grids and the 3D view.
    const Reentry guard(filling_);
    auto& grid = *holder_->grid;
    if (!extend) Deselect(grid, rows);
    grid.SelectRows(rows, false);
    reported_ = Selected();
  }
  GridConnection ConnectSelectionChanged(boost::function<void()> callback) override {
    auto connection = std::make_shared<boost::signals2::scoped_connection>(changed_.connect(std::move(callback)));
    return boost::shared_ptr<void>(connection.get(), [connection](void*) {});
  }
  void SetListOptionA(bool on) override { optionA_ = on; }
  void SetListOptionB(bool on) override {
    // The point list: whole rows, one at a time from the user's clicks.
    if (on && !optionA_) holder_->grid->SetSelectionStyle(1);
  }
  void Copy() override { holder_->grid->CopySelection(); }
  void CopyAll() override { holder_->grid->CopyAll(); }
  void SetAutoFit(bool fit) override {
    HWND window = holder_ && holder_->grid ? holder_->grid->GetHwnd() : nullptr;
    if (!window || fit == fit_) return;
    fit_ = fit;
    parent_ = ::GetParent(window);
    if (!parent_) return;
    platform::winapi::KeepChildFitted(parent_, window, this, fit);
  }
  void Show(bool show) override { holder_->grid->Show(show ? SW_SHOW : SW_HIDE); }
  void GetWindow(boost::any& out) override { out = holder_->grid->GetHwnd(); }
  std::wstring GetText(int row, int col) override { return holder_->grid->GetText(row, col).str(); }
  int GetRows() override { return holder_->grid->GetRows(); }
  int GetCols() override { return holder_->grid->GetCols(); }
  const std::shared_ptr<CMVFlexGrid>& Holder() const { return holder_; }

 private:
  struct Reentry {
    explicit Reentry(int& depth) : depth_(depth) { ++depth_; }
    ~Reentry() { --depth_; }
    int& depth_;
  };
  // The rows selected now and not among `keep` lose their selection.
  static void Deselect(FlexGrid::IFlexGrid& grid, const znq_shared_array<int>& keep) {
    znq_shared_array<int> now;
    if (!grid.HasSelection() || !grid.GetGrid()) return;
    grid.GetSelectedRows(now, false);
    for (int row : now) {
      if (std::find(keep.begin(), keep.end(), row) != keep.end()) continue;
      const VARIANT args[2] = {platform::com::VariantOfI4(row), platform::com::VariantOfBool(false)};
      platform::com::InvokeByDispid(grid.GetGrid(), gridkit::member::kIsSelected, DISPATCH_PROPERTYPUT, args, 2, nullptr);
    }
  }
  std::vector<int> Selected() {
    znq_shared_array<int> rows;
    if (holder_->grid->HasSelection()) holder_->grid->GetSelectedRows(rows, false);
    return std::vector<int>(rows.begin(), rows.end());
  }
  // The grid reports each step of a click; the callbacks hear a change of the selected rows once.
  void OnSelectionChanged() {
    if (filling_ != 0) return;
    auto now = Selected();
    if (now == reported_) return;
    reported_ = std::move(now);
    changed_();
  }

  std::shared_ptr<CMVFlexGrid> holder_;
  boost::signals2::signal<void()> changed_;
  int filling_ = 0;
  std::vector<int> reported_;
  bool optionA_ = false;
  bool fit_ = false;
  HWND parent_ = nullptr;
};

}  // namespace

boost::shared_ptr<IZNQGridCtrl> WrapGridCtrl(const std::shared_ptr<CMVFlexGrid>& grid) {
  if (!grid || !grid->grid || !grid->grid->GetHwnd()) return {};
  auto control = boost::shared_ptr<GridCtrl>(new GridCtrl(grid));
  control->Init();
  return control;
}

boost::shared_ptr<IZNQGridCtrl> CreateGridCtrl(const boost::any& parent) {
  const HWND* window = boost::any_cast<HWND>(&parent);
  if (!window || !*window || !IsWindow(*window)) return {};
  auto holder = std::make_shared<CMVFlexGrid>();
  if (!holder->Create(mfc::CWnd::FromHandle(*window))) return {};
  holder->grid->Setup(1, 1, 1, 1, true, false);
  return WrapGridCtrl(holder);
}

std::shared_ptr<CMVFlexGrid> GridHolderOf(const boost::shared_ptr<IZNQGridCtrl>& control) {
  auto* made = dynamic_cast<GridCtrl*>(control.get());
  return made ? made->Holder() : nullptr;
}

}  // namespace znq_controls
