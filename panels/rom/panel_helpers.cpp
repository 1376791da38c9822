/*
 * Turns property calls on a COM grid into plain C++ calls that throw GridComError on a failing
 * HRESULT, and holds small rules the panels share: text numbers of monitor codes, export names,
 * pasted rows, numbered feature names and pane widths. Whole-grid properties pass through Get and
 * Put, cell values go straight to the grid's own methods, and AsLong turns numeric results into a
 * long. Text lookups run from the export tables to the general ones and end in TextOf.
 * CGridRedrawLock keeps a grid reference until drawing has resumed.
 */
#include "panels/rom/panel_helpers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <string_view>

#include "common/services/product_identity.h"
#include "panels/rom/grid_access.h"
#include "panels/rom/rom_strings.h"
#include "platform/com/variant.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/winapi.h"

// The base class needs its message before the members exist, so a lambda formats it in place. The
// cast to unsigned gives %08X the type it expects: E_FAIL reads as 0x80004005.
GridComError::GridComError(HRESULT result)
    : std::runtime_error([result] {
        char text[96];
        std::snprintf(text, sizeof text, "grid control call failed (0x%08X)", static_cast<unsigned>(result));
        return std::string(text);
      }()),
      hr(result) {}

// Resuming does not bring back an earlier mode; it ends in kRedrawBuffered whatever was set before
// the suspension.
void SetGridRedraw(gridkit::IGridControl* grid, bool suspend) {
  if (!grid) return;
  if (suspend) {
    rom_panels::GridPutLong(grid, gridkit::member::kRedraw, gridkit::kRedrawNone);
    return;
  }
  if (rom_panels::GridGetLong(grid, gridkit::member::kRedraw) == gridkit::kRedrawBuffered) return;
  rom_panels::GridPutLong(grid, gridkit::member::kRedraw, gridkit::kRedrawBuffered);
}

CGridRedrawLock::CGridRedrawLock(gridkit::IGridControl* grid) : grid_(grid) {
  if (!grid_) return;
  grid_->AddRef();
  try {
    SetGridRedraw(grid_, true);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the reference taken
    // above has to be given back here.
    grid_->Release();
    throw;
  }
}

CGridRedrawLock::~CGridRedrawLock() {
  if (!grid_) return;
  // A grid that cannot resume drawing must not end the program from a destructor.
  try {
    // Drawing resumes before Release, because the reference held here may be the last one.
    SetGridRedraw(grid_, false);
  } catch (const GridComError&) {
  }
  grid_->Release();
}

namespace rom_panels {

namespace {
namespace com = platform::com;

// The caller owns the returned VARIANT and has to clear it, as AsLong and GridGetText do.
VARIANT Get(gridkit::IGridControl* grid, DISPID member, const VARIANT* args = nullptr, UINT count = 0) {
  VARIANT out;
  VariantInit(&out);
  const HRESULT hr = com::InvokeByDispid(grid, member, DISPATCH_PROPERTYGET, args, count, &out);
  if (FAILED(hr)) throw GridComError(hr);
  return out;
}

void Put(gridkit::IGridControl* grid, DISPID member, const VARIANT* args, UINT count) {
  const HRESULT hr = com::InvokeByDispid(grid, member, DISPATCH_PROPERTYPUT, args, count, nullptr);
  if (FAILED(hr)) throw GridComError(hr);
}

// Takes over the VARIANT and clears it. True becomes 1 rather than COM's -1, fractions are cut
// toward zero (2.9 gives 2), and a type not listed, such as an empty or text value, gives 0
// instead of an error.
long AsLong(VARIANT& v) {
  long value = 0;
  if (v.vt == VT_I4) value = v.lVal;
  else if (v.vt == VT_I2) value = v.iVal;
  else if (v.vt == VT_BOOL) value = v.boolVal ? 1 : 0;
  else if (v.vt == VT_R8) value = static_cast<long>(v.dblVal);
  else if (v.vt == VT_R4) value = static_cast<long>(v.fltVal);
  else if (v.vt == VT_UI4) value = static_cast<long>(v.ulVal);
  VariantClear(&v);
  return value;
}
}  // namespace

long GridGetLong(gridkit::IGridControl* grid, DISPID member) {
  VARIANT v = Get(grid, member);
  return AsLong(v);
}

// An integer VARIANT owns no memory, so nothing is cleared afterwards, unlike in GridPutText.
void GridPutLong(gridkit::IGridControl* grid, DISPID member, long value) {
  const VARIANT v = com::VariantOfI4(value);
  Put(grid, member, &v, 1);
}

void GridPutBool(gridkit::IGridControl* grid, DISPID member, bool value) {
  const VARIANT v = com::VariantOfBool(value);
  Put(grid, member, &v, 1);
}

std::wstring GridGetText(gridkit::IGridControl* grid, DISPID member) {
  VARIANT v = Get(grid, member);
  // The text is copied before VariantClear frees the BSTR. A value of another type reads as an
  // empty string.
  std::wstring text = v.vt == VT_BSTR && v.bstrVal ? std::wstring(v.bstrVal) : std::wstring();
  VariantClear(&v);
  return text;
}

void GridPutText(gridkit::IGridControl* grid, DISPID member, const std::wstring& text) {
  VARIANT v = com::VariantOfText(text);
  Put(grid, member, &v, 1);
  VariantClear(&v);
}

long GridGetCellLong(gridkit::IGridControl* grid, int setting, long row, long col) {
  VARIANT v;
  VariantInit(&v);
  const HRESULT hr = grid->get_Cell(setting, row, col, -1, -1, &v);
  if (FAILED(hr)) throw GridComError(hr);
  return AsLong(v);
}

void GridPutCellLong(gridkit::IGridControl* grid, int setting, long row, long col, long value) {
  const VARIANT v = com::VariantOfI4(value);
  const HRESULT hr = grid->put_Cell(setting, row, col, -1, -1, v);
  if (FAILED(hr)) throw GridComError(hr);
}

std::wstring GridCellText(gridkit::IGridControl* grid, long row, long col) {
  BSTR text = nullptr;
  const HRESULT hr = grid->get_TextMatrix(row, col, &text);
  if (FAILED(hr)) throw GridComError(hr);
  std::wstring out = text ? std::wstring(text) : std::wstring();
  // The BSTR handed out belongs to the caller; SysFreeString accepts null, so that case needs no
  // test.
  SysFreeString(text);
  return out;
}

void GridSetCellText(gridkit::IGridControl* grid, long row, long col, const std::wstring& text) {
  BSTR b = SysAllocString(text.c_str());
  const HRESULT hr = grid->put_TextMatrix(row, col, b);
  // Freed before the result is tested, so the string is gone by the time a failure throws.
  SysFreeString(b);
  if (FAILED(hr)) throw GridComError(hr);
}

void GridSetCellPicture(gridkit::IGridControl* grid, long row, long col, HBITMAP picture) {
  // A null handle skips the alignment and just sends 0 as the picture.
  if (picture) GridPutCellLong(grid, gridkit::kCellPictureAlignment, row, col, 1);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I8;
  // The handle travels as a 64-bit integer, so that no pointer bits are lost.
  v.llVal = static_cast<long long>(reinterpret_cast<std::intptr_t>(picture));
  const HRESULT hr = grid->put_Cell(gridkit::kCellPicture, row, col, -1, -1, v);
  if (FAILED(hr)) throw GridComError(hr);
}

}  // namespace rom_panels

// ---- Monitor texts ----

int ExportROMLogTextId(int code) {
  // An export has its own texts for codes 1 to 3: code 1 gives 18142 here but 5117 in the solver's
  // table. Code 4 is passed on and gives 18215.
  switch (code) {
    case 1: return 18142;
    case 2: return 18141;
    case 3: return 18140;
    default: return SolverLogTextId(code);
  }
}

int SolverLogTextId(int code) {
  static const int ids[] = {5117,  5118,  5119,  18215, 5121,  18151, 18217, 18218, 18219, 5122,  5125,
                            5126,  5123,  5127,  5124,  18220, 18221, 18222, 18223, 18224, 18225, 18226,
                            47631, 18230, 51470, 51471, 51472, 51473, 18272, 18273, 18274, 18275, 18276,
                            18277, 18278, 18279, 18280, 18282, 18283, 18284, 18285, 18287, 18288, 18289,
                            61711, 61713, 61712, 51507, 51508, 51509, 51510};
  // Ties the table's length to the range test below; a new entry needs both numbers raised.
  static_assert(sizeof ids / sizeof ids[0] == 51);
  // Codes count from 1, so code 7 reads ids[6], 18217, while 0 and 52 give 0.
  return code >= 1 && code <= 51 ? ids[code - 1] : 0;
}

int ExportROMStatusTextId(int status) {
  // Statuses 18 and 36 share a text here as they do in the general table, where both give 5129.
  // Status 77 has a text only in an export.
  switch (status) {
    case 18:
    case 36: return 18230;
    case 33: return 18142;
    case 37: return 18140;
    case 77: return 18153;
    default: return MonitorStatusTextId(status);
  }
}

int MonitorStatusTextId(int status) {
  // 0 marks the values without text (54, 58 to 63, 66, 77).
  static const int ids[] = {
      18162, 18163, 5105,  5110,  18164, 18165, 18167, 18168, 18169, 18170,  // 1-10
      18171, 18172, 18173, 5116,  18174, 18175, 18176, 5129,  18177, 18178,  // 11-20
      18179, 18180, 5108,  18181, 18182, 18183, 18184, 18185, 18186, 18187,  // 21-30
      18188, 18189, 18190, 16150, 18192, 5129,  5115,  18194, 18195, 18196,  // 31-40
      18159, 18160, 18161, 18197, 18198, 18199, 18200, 18201, 18203, 5130,   // 41-50
      18204, 18205, 18206, 0,     18207, 18208, 18209, 0,     0,     0,      // 51-60
      0,     0,     0,     5113,  5112,  0,     18210, 5114,  5109,  5106,   // 61-70
      5107,  5131,  18211, 18212, 18213, 5627,  0,     18237, 18263, 18264,  // 71-80
      18265, 18269, 18270, 18271, 18281, 18290, 16664, 61712, 61713, 51511,  // 81-90
      51512};
  static_assert(sizeof ids / sizeof ids[0] == 91);
  // Status 91 reads the last entry, 51512; a status outside 1 to 91 gives 0, the same answer as a
  // gap in the table.
  return status >= 1 && status <= 91 ? ids[status - 1] : 0;
}

namespace {
// 0 means no text and is not looked up as a resource.
CZNQString TextOf(int id) { return id ? CZNQString(rom_panels::RomText(id)) : CZNQString(); }
}  // namespace

CZNQString GetSolverLogText(int code) { return TextOf(SolverLogTextId(code)); }
CZNQString GetExportROMLogText(int code) { return TextOf(ExportROMLogTextId(code)); }
CZNQString GetMonitorStatusText(int status) { return TextOf(MonitorStatusTextId(status)); }
CZNQString GetExportROMStatusText(int status) { return TextOf(ExportROMStatusTextId(status)); }

bool IsValidExportName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  for (const wchar_t c : name) {
    // Covers both control ranges, below 0x20 and 0x7F to 0x9F; 0xA0, the no-break space, passes.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
    if (std::wstring_view(L"\\/*:'?\"<>|").find(c) != std::wstring_view::npos) return false;
  }
  return true;
}

// The text a TAB b, CR LF, CR LF, c TAB gives the rows {a, b} and {c, empty}; the last line needs
// no line end. Rows can differ in length, so a caller has to check before it indexes a cell.
std::vector<std::vector<std::wstring>> CutPastedRows(const std::wstring& text) {
  std::vector<std::vector<std::wstring>> rows;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A line ends at the first LF, with the CR before it; text with mixed endings (a lone LF
    // before a CR LF) so never leaves a line break inside a cell.
    std::size_t end = text.find(L'\n', pos), skip = 1;
    if (end == std::wstring::npos) {
      end = text.size();
      skip = 0;
    }
    std::size_t stop = end;
    // Only a CR right before the LF is taken off; stop > pos keeps the look back inside this line.
    if (skip && stop > pos && text[stop - 1] == L'\r') --stop;
    const std::wstring line = text.substr(pos, stop - pos);
    pos = end + skip;
    // pos has already moved on, so the skipped line is not read again. A line holding just a TAB
    // is not empty and gives two empty cells.
    if (line.empty()) continue;
    std::vector<std::wstring> cells;
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = line.find(L'\t', start);
      cells.push_back(line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
      if (tab == std::wstring::npos) break;
      start = tab + 1;
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

int ShowProductMessage(const std::wstring& text, unsigned flags) {
  return ::MessageBoxW(::GetActiveWindow(), text.c_str(), services::ProductNameWithYear().c_str(), flags);
}

bool OpenInFileManager(const std::filesystem::path& folder) {
  const char* setting = std::getenv("TARNWELL_FILE_MANAGER");
  // An empty setting counts as unset. The setting is one program name, not a command line, so it
  // cannot carry arguments.
  const std::string program = setting && *setting ? setting : "xdg-open";
  std::string argument = folder.string();
  // A path that starts with "-" would be read as an option.
  if (!argument.empty() && argument[0] == '-') argument = "./" + argument;
  // The pointers are taken after the prefix is added, since changing the string can move its text.
  char* argv[] = {const_cast<char*>(program.c_str()), argument.data(), nullptr};
  pid_t pid = 0;
  // The name is searched for on PATH. Success means that the program started, not that it could
  // show the folder.
  if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // The file manager lives on its own; only its exit status is collected, so no zombie stays.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return true;
}

std::wstring ConvertPatternName(const std::wstring& name, const boost::shared_ptr<IZNQGUIProject>& project) {
  static const std::wstring token = L"<n>";
  if (name.find(token) == std::wstring::npos) return name;
  const auto features = project ? project->GetFeatureList() : nullptr;
  // Puts the same number in place of each token: A<n>-<n> with 3 gives A3-3.
  auto expand = [&](long n) {
    std::wstring out;
    std::size_t from = 0;
    for (std::size_t at; (at = name.find(token, from)) != std::wstring::npos; from = at + token.size())
      out += name.substr(from, at - from) + std::to_wstring(n);
    return out + name.substr(from);
  };
  // A project has finitely many features, so a free number comes; a list that finds every
  // name is cut off rather than asked for ever.
  constexpr long kLastNumber = 1'000'000;
  // With Part1 and Part2 taken, Part<n> becomes Part3. Without a project or a feature list the
  // first candidate is returned at once. Numbers up to 999999 are looked up; the fallback 1000000
  // is not.
  for (long n = 1; n < kLastNumber; ++n) {
    std::wstring candidate = expand(n);
    if (!features || !features->FindFeature(CZNQString(candidate))) return candidate;
  }
  return expand(kLastNumber);
}

// Take width 1000, shares 0.2, 0.5, 0.3 and needs 300, 100, 100. The shares give 200, 500 and 300,
// so the first pane lacks 100 and the others can spare 400 and 200. They give up two thirds and
// one third of the 100, which leaves 433 and 266 after cutting; the last pane then gets the rest,
// 267.
std::vector<int> ShareWidths(int width, const std::vector<double>& shares, const std::vector<int>& needs) {
  // Extra entries of the longer list are ignored.
  const std::size_t n = std::min(shares.size(), needs.size());
  std::vector<int> out(n, 0);
  if (n == 0 || width <= 0) return out;
  long long needed = 0;
  for (std::size_t i = 0; i < n; ++i) needed += std::max(needs[i], 0);
  auto finish = [&] {
    // Rounding leaves the last pane the rest, as the splitter gives its last pane.
    int used = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) used += out[i];
    out[n - 1] = std::max(0, width - used);
    return out;
  };
  if (needed >= width) {
    // Needs of 100, 100 and 100 in a width of 100 give 33 and 33, and finish leaves 34 to the last
    // pane. The product is formed in 64 bits so that it does not overflow an int.
    for (std::size_t i = 0; i < n; ++i)
      out[i] = needed > 0 ? static_cast<int>(static_cast<long long>(width) * std::max(needs[i], 0) / needed) : 0;
    return finish();
  }
  double total = 0;
  for (std::size_t i = 0; i < n; ++i) total += std::max(shares[i], 0.0);
  std::vector<double> w(n);
  double lacking = 0, spare = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Shares are divided by their sum, so they need not add up to 1; if none is positive, the
    // panes start out equal.
    w[i] = total > 0 ? width * std::max(shares[i], 0.0) / total : static_cast<double>(width) / n;
    if (w[i] < needs[i]) lacking += needs[i] - w[i];
    else spare += w[i] - needs[i];
  }
  for (std::size_t i = 0; i < n; ++i) {
    // The needs total less than the width here, so spare exceeds lacking as long as no need is
    // negative, and a pane that gives up width stays at or above its own need.
    if (w[i] < needs[i]) w[i] = needs[i];
    else if (spare > 0) w[i] -= (w[i] - needs[i]) * lacking / spare;
    out[i] = static_cast<int>(w[i]);
  }
  return finish();
}
