// One axis's table of control planes without its window.
#include "panels/engineering/control_planes/planes_table.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <set>

#include "common/services/text_helpers.h"
#include "standin/base_mesh/base_mesh.h"

namespace engineering::control_planes {
namespace {

// Stands for zero in the checks on typed ratios and sizes, and snaps the position of a new plane
// that is this close to 0.
constexpr double kTiny = 2.220446049250313e-16;  // 2^-52
constexpr unsigned kOkCancel = 1;                // MB_OKCANCEL
constexpr int kOk = 1;                           // IDOK
// Logical columns (those of the interval layout).
enum : int { kName = 0, kStart = 1, kEnd = 2, kKind = 3, kCells = 4, kSize = 5, kRatio = 6, kId = 7 };

// printf's "%.0f" for whole numbers and "%.6g" otherwise, without the wide printf machinery
// (a grid of thousands of planes formats tens of thousands of values).
std::wstring Format(double v) {
  // A whole number below 1e15 takes at most 16 characters with its sign and the general form with
  // six digits is short too, so 64 cannot overflow and the conversion's error code goes unread.
  // For example, 12.0 gives "12" and 0.1234567 gives "0.123457".
  char buffer[64];
  const bool whole = std::fabs(v) < 1e15 && v == std::floor(v);
  const auto result = whole ? std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 0)
                            : std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
  return std::wstring(buffer, result.ptr);
}

}  // namespace

// Reads nothing yet: the table has no records until the first Refill. Members of the services may
// be left unset, as the methods here test each one before calling it.
PlanesTable::PlanesTable(boost::shared_ptr<IZNQControlPlanesHost> host, int axis, TableServices services)
    : host_(std::move(host)), axis_(axis), services_(std::move(services)) {}

// Replaces the records with the host's, so an edit not yet sent by ApplyPlanes is lost. The
// failure paths use this to drop a refused value; without a host the table is left empty.
void PlanesTable::Refill() {
  records_.clear();
  if (!host_) return;
  PlaneRecords read;
  host_->GetPlanes(axis_, read);
  records_.assign(read.begin(), read.end());
  // What was read goes back only when the user changed something (ApplyPlanes).
}

// Counts the header row, so the result is at least 1. With n planes the interval layout has n - 1
// intervals and the plane layout n planes: 4 planes give 4 rows or 5 rows.
int PlanesTable::Rows() const {
  const int n = static_cast<int>(records_.size());
  if (n == 0) return 1;
  return intervalLayout_ ? std::max(1, n) : n + 1;
}

// Lets the other methods test one set of column numbers in both layouts. The plane layout has no
// end column, so its column 2 is the kind (logical 3). An interval column passes through
// unchecked, and callers must cope with numbers outside the enum.
int PlanesTable::ColumnOf(int col) const {
  if (intervalLayout_) return col;
  static constexpr int plane[kPlaneColumns] = {kName, kStart, kKind, kCells, kSize, kRatio, kId};
  return col >= 0 && col < kPlaneColumns ? plane[col] : -1;
}

// The first and last records are the domain's bounds and take a fixed text per axis; those between
// take the axis letter and their index, so the first inner plane is number 1. Names follow
// positions in the list and shift when a plane is added or removed, which is why edits address
// planes by id.
std::wstring PlanesTable::PlaneName(std::size_t record) const {
  static constexpr int names[3][2] = {{421, 422}, {423, 424}, {425, 426}};
  if (record == 0 || record + 1 == records_.size()) {
    const int id = names[axis_ < 0 || axis_ > 2 ? 0 : axis_][record == 0 ? 0 : 1];
    return services_.text ? services_.text(id) : std::to_wstring(id);
  }
  // The index without the wide printf behind std::to_wstring: a refill names every plane.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, record).ptr;
  std::wstring name = AxisLetter(axis_);
  name.append(digits, end);
  return name;
}

std::wstring PlanesTable::Number(double v) { return Format(v); }

// The counterpart of ParseLength: what this shows in a cell is what the user edits and ParseLength
// reads back, so the two services must agree on the format.
std::wstring PlanesTable::Length(double v) const {
  if (services_.formatLength) return services_.formatLength(v);
  return Format(v);
}

std::optional<double> PlanesTable::ParseLength(const std::wstring& text) const {
  return services_.parseLength ? services_.parseLength(text) : services::ParseTypedNumber(text);
}

// The entries stand in the order of the kind numbers, the same order Text uses for a kind cell, so
// an entry's position in the list is the kind it stands for. Reordering one without the other
// would show the wrong kind.
std::wstring PlanesTable::KindList() const {
  std::wstring list;
  for (int id : {45143, 41976, 45144}) {
    if (!list.empty()) list += L"|";
    list += services_.text ? services_.text(id) : std::to_wstring(id);
  }
  return list;
}

// Row 0 is the header; row r shows record r - 1. In the interval layout that record is the
// interval's start plane and the next record its end.
std::wstring PlanesTable::Text(int row, int col) const {
  const int logical = ColumnOf(col);
  if (row == 0) {
    static constexpr int interval[kIntervalColumns] = {0, 122, 124, 13, 45143, 45144, 41951, 0};
    static constexpr int plane[kPlaneColumns] = {0, 41971, 13, 45143, 45144, 41951, 0};
    const int id = intervalLayout_ ? (col >= 0 && col < kIntervalColumns ? interval[col] : 0)
                                   : (col >= 0 && col < kPlaneColumns ? plane[col] : 0);
    return id && services_.text ? services_.text(id) : L"";
  }
  const std::size_t n = records_.size();
  if (row < 1 || row >= Rows() || n == 0 || logical < 0) return L"";
  const std::size_t i = static_cast<std::size_t>(row - 1);
  const bool lastPlaneRow = !intervalLayout_ && i + 1 == n;
  // The last plane starts no interval, so its row in the plane layout shows just a name, a
  // position and a fixed id in place of its own. Leaving here also guarantees that records_[i + 1]
  // exists for the cells below.
  if (lastPlaneRow || (intervalLayout_ && i + 1 >= n)) {
    if (!lastPlaneRow) return L"";
    switch (logical) {
      case kName: return PlaneName(i);
      case kStart: return Length(records_[i].position);
      case kId: return kLastPlaneId;
      default: return L"";
    }
  }
  const ControlPlaneRecord& r = records_[i];
  switch (logical) {
    case kName: return intervalLayout_ ? PlaneName(i) + L" - " + PlaneName(i + 1) : PlaneName(i);
    case kStart: return Length(r.position);
    case kEnd: return Length(records_[i + 1].position);
    case kKind: {
      const int ids[3] = {45143, 41976, 45144};
      // A kind outside 0 to 2 from the host is shown as kind 0 rather than indexing past the
      // array.
      const int id = r.kind >= 0 && r.kind <= 2 ? ids[r.kind] : ids[0];
      return services_.text ? services_.text(id) : std::to_wstring(id);
    }
    case kCells: return Number(r.cells);
    case kSize: return Length(r.size);
    case kRatio: {
      // A stored ratio of 0 counts as unset and is shown as 1, before RatioForDisplay sees it.
      if (r.ratio == 0) return L"1";
      const double shown = RatioForDisplay(r.ratio);
      // A reciprocal keeps three decimals, halves rounding down.
      return Number(r.ratio < 1 ? std::ceil(1000 * shown - 0.5) / 1000 : shown);
    }
    case kId: return platform::GuidToString(r.id);
    default: return L"";
  }
}

bool PlanesTable::Greyed(int row, int col) const {
  const int logical = ColumnOf(col);
  const std::size_t i = static_cast<std::size_t>(row - 1);
  // The row test must come first: for row 0 the index has wrapped to the largest value, and i + 1
  // would be 0 and pass the second test. The last plane has no interval, so nothing in its row is
  // greyed.
  if (row < 1 || i + 1 >= records_.size()) return false;
  const int kind = records_[i].kind;
  if (logical == kCells) return kind == kAutomatic || kind == kFixedSize;
  if (logical == kSize) return kind != kFixedSize;
  return false;
}

// Decides by mode, layout and kind which cells accept typing; Edit relies on it for the bounds of
// its record indices. Fewer than two planes make no interval, so nothing is editable then.
bool PlanesTable::CanEdit(int row, int col) const {
  const int rows = Rows(), logical = ColumnOf(col);
  if (row < 1 || row >= rows || records_.size() < 2) return false;
  const bool first = row == 1, last = row == rows - 1;
  // In the domain mode just the two outer positions are open. In the interval layout these are the
  // start in the first row and the end in the last; in the plane layout, the positions in the
  // first and last rows.
  if (domainMode_) {
    if (intervalLayout_) return (logical == kStart && first) || (logical == kEnd && last);
    return logical == kStart && (first || last);
  }
  if (!intervalLayout_ && last) return false;  // the domain maximum carries no interval
  const int kind = records_[static_cast<std::size_t>(row - 1)].kind;
  switch (logical) {
    // Outside the domain mode the bounds are fixed and the inner planes move. In the interval
    // layout an inner plane can be edited from two cells: as the end of one row and as the start
    // of the next.
    case kStart: return !first && (intervalLayout_ || !last);
    case kEnd: return intervalLayout_ && !last;
    case kKind: return true;
    case kCells: return kind == kFixedCells;
    case kSize: return kind == kFixedSize;
    case kRatio: return true;
    default: return false;
  }
}

int PlanesTable::Message(int id, const std::wstring& argument, unsigned flags) const {
  return Message(id, std::vector<std::wstring>{argument}, flags);
}

// Without a message service the answer is OK, so a question such as the one in RemoveSelected
// counts as agreed.
int PlanesTable::Message(int id, const std::vector<std::wstring>& arguments, unsigned flags) const {
  return services_.message ? services_.message(id, arguments, flags) : kOk;
}

// The three Store methods check a typed value and change the record only after the last check has
// passed. They write nothing to the host; Edit calls ApplyPlanes for that.
bool PlanesTable::StoreRatio(std::size_t i, const std::wstring& text) {
  const auto v = services::ParseTypedNumber(text);
  if (!v) {
    Message(message::kNotANumber);
    return false;
  }
  if (std::fabs(*v) < kTiny) {
    Message(message::kZeroRatio);
    return false;
  }
  const auto ratio = RatioFromDisplay(*v);
  if (!ratio) {
    Message(message::kNotANumber);
    return false;
  }
  records_[i].ratio = *ratio;
  return true;
}

bool PlanesTable::StoreCells(std::size_t i, const std::wstring& text) {
  const auto v = services::ParseTypedNumber(text);
  if (!v) {
    Message(message::kNotANumber);
    return false;
  }
  const auto cells = CellCountOf(*v);
  if (!cells || *cells <= 0) {
    Message(message::kNoCells, L"0");
    return false;
  }
  // The limit applies to the whole axis, so the present counts of all intervals go in along with
  // the index and the new count. The last record is left out, as it starts no interval.
  std::vector<double> counts;
  for (std::size_t k = 0; k + 1 < records_.size(); ++k) counts.push_back(records_[k].cells);
  if (!AxisCellsWithinLimit(counts, i, *cells)) {
    Message(message::kTooManyCells);
    return false;
  }
  const double length = std::fabs(records_[i + 1].position - records_[i].position);
  records_[i].cells = *cells;
  // The size follows from the count: an interval of length 10 with 4 cells stores 2.5.
  records_[i].size = length / *cells;
  return true;
}

bool PlanesTable::StoreSize(std::size_t i, const std::wstring& text) {
  const auto v = ParseLength(text);
  const double length = std::fabs(records_[i + 1].position - records_[i].position);
  if (!v) {
    Message(message::kNotANumber);
    return false;
  }
  // Negative sizes are refused here as well as zero.
  if (*v < kTiny) {
    Message(message::kNoSize);
    return false;
  }
  if (*v > length) {
    Message(message::kSizeOverInterval);
    return false;
  }
  // The count depends on the interval's ratio as well as on its length and size. The size is
  // stored as typed, so size times count need not equal the length.
  const int n = base_mesh::get_interval_brick_count_by_size_and_ratio(length, *v, records_[i].ratio);
  std::vector<double> counts;
  for (std::size_t k = 0; k + 1 < records_.size(); ++k) counts.push_back(records_[k].cells);
  if (n <= 0 || !AxisCellsWithinLimit(counts, i, n)) {
    Message(message::kTooManyCells);
    return false;
  }
  records_[i].cells = n;
  records_[i].size = *v;
  return true;
}

// Gives the record's own id even in the last row of the plane layout, where Text shows the fixed
// one. Row 0 wraps to a huge index and gives an empty text.
std::wstring PlanesTable::IdText(int row) const {
  const std::size_t i = static_cast<std::size_t>(row - 1);
  return i < records_.size() ? platform::GuidToString(records_[i].id) : L"";
}

bool PlanesTable::Edit(int row, int col, const std::wstring& text) {
  if (!CanEdit(row, col)) return false;
  const int logical = ColumnOf(col);
  const std::size_t i = static_cast<std::size_t>(row - 1);
  if (logical == kKind) return false;  // the drop-down's close-up stores the kind
  if (logical == kStart || logical == kEnd) {
    const auto v = ParseLength(text);
    if (!v) {
      Message(message::kNotANumber);
      Refill();
      return false;
    }
    // An end cell belongs to the next record: the end in row 2 edits record 2, the start in row 2
    // edits record 1.
    const std::size_t target = intervalLayout_ && logical == kEnd ? i + 1 : i;
    // A domain bound is the domain's: its record is written, and the core moves the plane.
    if (domainMode_) return SetDomainBound(*v, target == 0);
    MovePlane(platform::GuidToString(records_[target].id), *v);
    // The intervals beside the plane changed their lengths: the cells are shared out again.
    ApplyPlanes();
    return true;
  }
  bool stored = false;
  if (logical == kRatio) stored = StoreRatio(i, text);
  else if (logical == kCells) stored = StoreCells(i, text);
  else if (logical == kSize) stored = StoreSize(i, text);
  if (!stored) return false;
  const bool written = ApplyPlanes();
  // ApplyPlanes has read the host's planes back by now if it succeeded, so the total is taken from
  // the counts the mesh settled on, not just from the typed one.
  UpdateCellTotal();
  return written;
}

bool PlanesTable::SetDomainBound(double value, bool isMinimum) {
  const auto domain = host_ ? host_->GetComputationalDomain() : nullptr;
  if (!domain) {
    Refill();
    return false;
  }
  // The mode is off while the domain is read and written, and no return lies between here and the
  // line that turns it on again. A return added in between would leave the host out of the mode.
  host_->SetComputationalDomainMode(false);
  standin::ComputationalDomainRecord record;
  record.handle = 0;
  record.tolerance = 0.1f;
  record.bounds.fill(0);
  record.kind = 0;
  record.automatic = false;
  bool written = false;
  if (domain->Read(record)) {
    // The bounds lie in pairs, minimum then maximum for each axis: the maximum of axis 1 is at
    // index 3.
    record.bounds[static_cast<std::size_t>(2 * axis_ + (isMinimum ? 0 : 1))] = value;
    // Every axis is checked, as the record goes back whole; the last offending axis speaks.
    int refusal = 0;
    for (int a = 0; a < 3; ++a) {
      const double lo = record.bounds[static_cast<std::size_t>(2 * a)], hi = record.bounds[static_cast<std::size_t>(2 * a + 1)];
      // Written as a negation so that a bound that is not a number is refused too.
      if (!(lo <= hi) || std::fabs(hi - lo) < FLT_EPSILON) refusal = 12125 + a;
    }
    if (refusal) Message(refusal);
    else written = domain->Write(record);
  }
  // Runs after success, refusal and failed reading alike, so the table shows the host's positions
  // and not the typed one.
  Refill();
  host_->SetComputationalDomainMode(true);
  return written;
}

// Choosing the kind already set returns false and writes nothing. A new kind goes through the same
// mesh and write as a typed value.
bool PlanesTable::ChooseKind(int row, int kind) {
  const std::size_t i = static_cast<std::size_t>(row - 1);
  if (row < 1 || i + 1 >= records_.size() || kind < 0 || kind > 2 || records_[i].kind == kind) return false;
  records_[i].kind = kind;
  return ApplyPlanes();
}

// Brings the host's cell count for the axis in line with the sum over the intervals. Counts that
// do not convert are skipped, a sum over the limit is not sent, and the limit check comes before
// the narrowing to int.
void PlanesTable::UpdateCellTotal() {
  if (!host_) return;
  long long sum = 0;
  for (std::size_t k = 0; k + 1 < records_.size(); ++k)
    if (const auto c = CellCountOf(records_[k].cells)) sum += *c;
  if (sum > kMaxAxisCells) return;
  int total = 0;
  host_->GetCellCount(axis_, total);
  if (total != sum) host_->SetCellCount(axis_, static_cast<int>(sum));
}

// The way from the table to the host for edited interval values: check the counts, compute the
// mesh, send all records at once, then read them back. The final Refill picks up whatever the host
// made of them.
bool PlanesTable::ApplyPlanes() {
  if (!host_ || records_.size() < 2) return false;
  const std::size_t intervals = records_.size() - 1;
  long long sum = 0;
  for (std::size_t k = 0; k < intervals; ++k) {
    const auto c = CellCountOf(records_[k].cells);
    if (!c) {
      Message(message::kTooManyCells);
      return false;
    }
    sum += *c;
  }
  // Three intervals with 1, 1 and 0 cells sum to 2 and are refused. A single interval is exempt.
  if (sum < static_cast<long long>(intervals) && intervals >= 2) {
    Message(message::kFewerCellsThanIntervals);
    return false;
  }
  // A refused or failed mesh writes nothing: the host keeps its planes.
  if (!ComputeBaseMesh()) {
    Refill();
    return false;
  }
  PlaneRecords out;
  for (const auto& r : records_) out.push_back(r);
  host_->SetPlanes(axis_, out);
  Refill();
  return true;
}

// Needs a host and at least two records, which ApplyPlanes has checked. On success the records
// hold the new cell counts; on failure they are untouched.
bool PlanesTable::ComputeBaseMesh() {
  int total = 0;
  host_->GetCellCount(axis_, total);
  const std::size_t n = records_.size(), intervals = n - 1;
  std::vector<double> positions(n), ratios(intervals);
  std::vector<char> fixed(intervals);
  std::vector<int> cells(intervals);
  long long fixedCells = 0, automatic = 0;
  for (std::size_t i = 0; i < n; ++i) positions[i] = records_[i].position;
  for (std::size_t i = 0; i < intervals; ++i) {
    ratios[i] = records_[i].ratio;
    // Both other kinds count as fixed here: a typed size has already been turned into a cell count
    // by StoreSize.
    fixed[i] = records_[i].kind != kAutomatic;
    const auto c = CellCountOf(records_[i].cells);  // checked before it is narrowed
    if (!c) {
      Message(message::kTooManyCells);
      return false;
    }
    cells[i] = *c;
    if (fixed[i])
      fixedCells += *c;
    else
      ++automatic;
  }
  // Each automatic interval is counted as one cell, the least it can take. Fixed intervals of 10
  // and 20 cells with 3 automatic ones need 33.
  if (fixedCells + automatic > kMaxAxisCells) {
    Message(message::kTooManyCells);
    return false;
  }
  znq_shared_array<double> mean, previous, next;
  if (!base_mesh::x_base_mesh_5(static_cast<int>(n), positions.data(), fixed.data(), total, cells.data(),
                                ratios.data(), mean, previous, next))
    return false;
  // The mesh is accepted by now: the messages in this loop are notices, and their answers do not
  // change the result.
  for (std::size_t i = 0; i < intervals && i < next.size() && i < previous.size(); ++i) {
    if (next[i] > 5 || next[i] < 0.2)
      Message(message::kRatioJump, std::vector<std::wstring>{AxisLetter(axis_), Length(positions[i]), AxisLetter(axis_)});
    // The row above the interval's own: the header for the first interval.
    if (previous[i] > 5 || next[i] < 0.2)
      Message(message::kRatioJumpRow, i + 2 < static_cast<std::size_t>(Rows()) ? Text(static_cast<int>(i), 0) : L"");
  }
  // The mesh call takes the counts in this array and leaves its results there. The sizes in the
  // records are not recomputed here.
  for (std::size_t i = 0; i < intervals; ++i) records_[i].cells = cells[i];
  return true;
}

std::wstring PlanesTable::AddPlane(double centre, const Selection& selection) {
  const int n = static_cast<int>(records_.size());
  const auto round = [this](double v) { return services_.round ? services_.round(v) : v; };
  double x = centre;
  const int r = selection.row1;
  // One selected row splits the interval that starts at its plane: with planes at 0, 4 and 10, row
  // 2 gives (4 + 10) / 2 = 7. The last row of the plane layout has no interval after it and falls
  // to the other branch.
  if (selection.row1 == selection.row2 && r > 0 && r < n) {
    x = round((records_[static_cast<std::size_t>(r - 1)].position + records_[static_cast<std::size_t>(r)].position) / 2);
  } else {
    // The given centre is used as it is unless a plane lies exactly there; then the new plane goes
    // halfway to the next one. On the last plane there is no next one, so nothing is added and the
    // id is empty.
    for (int k = 0; k < n; ++k)
      if (records_[static_cast<std::size_t>(k)].position == centre) {
        if (k == n - 1) return {};
        x = round((centre + records_[static_cast<std::size_t>(k + 1)].position) / 2);
        break;
      }
  }
  return AddPlaneAt(x);
}

std::wstring PlanesTable::AddPlaneAt(double x) {
  // The id is made here rather than by the host, so the caller can find the new plane after the
  // refill, when indices may have shifted.
  const std::wstring id = platform::GuidToString(platform::NewGuid());
  if (std::fabs(x) < kTiny) x = 0;
  if (host_) host_->SetPlane(ToHostAxisCode(axis_), id, x);
  Refill();
  return id;
}

// The same host call as for adding, but with the id of an existing plane. The position alone is
// sent; Edit follows with ApplyPlanes to share out the cells.
void PlanesTable::MovePlane(const std::wstring& id, double x) {
  if (host_) host_->SetPlane(ToHostAxisCode(axis_), id, x);
  Refill();
}

namespace {

// The records a selection designates: in the interval layout a row is its interval's start
// plane, or its end plane when only the end column is selected.
std::vector<std::size_t> DesignatedRecords(const Selection& s, bool intervalLayout, int rows, std::size_t records) {
  std::vector<std::size_t> out;
  // The rows may come in either order. The header is cut off at one end and rows past the table at
  // the other, so a selection of the header alone designates nothing.
  const int first = std::max(1, std::min(s.row1, s.row2)), last = std::min(rows - 1, std::max(s.row1, s.row2));
  const bool endOnly = intervalLayout && s.col1 == s.col2 && s.col1 == kEnd;
  for (int row = first; row <= last; ++row) {
    // In the interval layout row 2 runs from record 1 to record 2: with just the end column
    // selected it means record 2, otherwise record 1.
    const std::size_t record = static_cast<std::size_t>(endOnly ? row : row - 1);
    if (record < records) out.push_back(record);
  }
  return out;
}

}  // namespace

// Uses the same designation as RemoveSelected, so it tells beforehand whether that call would keep
// a bound, without asking or changing anything.
bool PlanesTable::SelectionHasBound(const Selection& selection) const {
  for (std::size_t r : DesignatedRecords(selection, intervalLayout_, Rows(), records_.size()))
    if (r == 0 || r + 1 == records_.size()) return true;
  return false;
}

std::vector<std::wstring> PlanesTable::RemoveSelected(const Selection& selection) {
  const auto designated = DesignatedRecords(selection, intervalLayout_, Rows(), records_.size());
  if (designated.empty()) {
    Message(message::kNothingToRemove);
    return {};
  }
  // The count includes bounds, so an inner plane selected together with a bound still brings up
  // the question. A single plane is removed without asking.
  if (designated.size() > 1 && Message(message::kRemoveSeveral, std::wstring(), kOkCancel) != kOk) return {};
  // The ids are collected before the first removal, and the table is read again just once after
  // the last, so the indices stay valid throughout. The ids returned are those of the removed
  // planes.
  std::vector<std::wstring> ids;
  bool bound = false;
  for (std::size_t r : designated) {
    if (r == 0 || r + 1 == records_.size()) {
      bound = true;  // the domain's bounds stay, whatever else goes
      continue;
    }
    ids.push_back(platform::GuidToString(records_[r].id));
  }
  if (bound) Message(message::kBoundNotRemoved);
  if (ids.empty()) return {};
  for (const auto& id : ids) host_->RemovePlane(ToHostAxisCode(axis_), id);
  Refill();
  return ids;
}

}  // namespace engineering::control_planes
