/*
 * Computes the natural frequencies of a heatsink fin, serves them beside the mesh rows and the
 * noise spectrum through one context object, and writes such a table as CSV. The context works its
 * figures out while it is built and afterwards only hands out what it keeps. The table object
 * holds no figures of its own: its Export asks the exporter it is given for a table, builds the
 * whole text in memory and passes it to the atomic file writer in one piece.
 */
#include <cmath>
#include <cstdio>
#include <sstream>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "platform/files/atomic_file.h"
#include "standin/engineering/engineering_results.h"

namespace standin {

namespace {

std::wstring Number(const wchar_t* format, double v) {
  wchar_t buf[64];
  std::swprintf(buf, 64, format, v);
  return buf;
}

// The heatsink's fins: the example's fin height and a 1 mm sheet.
constexpr double kFinLength = 0.02, kFinThickness = 0.001;

// The engineering results' exporters: the FEM table, the mesh plot's rows, the noise spectrum.
class Context : public znq_rpr::IZNQ_FEMTableExporter,
                public znq_rpr::IZNQ_MeshPlotExporter,
                public znq_rpr::IZNQ_NoisePredictionExporter,
                public boost::enable_shared_from_this<Context>,
                public CZNQAPIBaseClass<Context> {
 public:
  // No reference to `results` is kept, so the context may outlive it and does not follow later
  // changes to it.
  Context(znq_rpr::ResultsTable fem, const PanelResults& results)
      : fem_(boost::make_shared<znq_rpr::ResultsTable>(std::move(fem))), mesh_(MeshPlotRows(results)) {
    NoiseSpectrum(results, frequencies_, levels_);
  }
  long QueryInterface(boost::any& request) override {
    return AnswerQuery<IZNQUnknown, znq_rpr::IZNQ_FEMTableExporter, znq_rpr::IZNQ_MeshPlotExporter,
                       znq_rpr::IZNQ_NoisePredictionExporter>(request);
  }
  void GetGridData(znq_rpr::ResultsTablePtr& out) override { out = fem_; }
  void GetRows(znq_shared_array<znq_rpr::MeshPlotRow>& rows) override {
    // Rows are appended without emptying the array first, so a caller who wants just these rows
    // passes an empty one; GetSpectrum replaces its vectors instead.
    for (const auto& row : mesh_) rows.push_back(row);
  }
  void GetSpectrum(std::vector<double>& frequencies, std::vector<double>& levels) override {
    frequencies = frequencies_;
    levels = levels_;
  }

 private:
  znq_rpr::ResultsTablePtr fem_;
  std::vector<znq_rpr::MeshPlotRow> mesh_;
  std::vector<double> frequencies_, levels_;
};

std::string Utf8(const std::wstring& w) {
  std::string s;
  // Each wide character from 0x80 up becomes one '?', so the result is plain ASCII.
  for (wchar_t c : w) s += c < 0x80 ? static_cast<char>(c) : '?';
  return s;
}

std::string CsvCell(const std::wstring& text) {
  std::string cell = Utf8(text);
  // A cell without a comma, quote or newline goes out as it is. Otherwise it is wrapped in quotes
  // and its own quotes are doubled: a"b,c becomes "a""b,c".
  if (cell.find_first_of(",\"\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

class FemTable : public IZNQFEMTable, public boost::enable_shared_from_this<FemTable>, public CZNQAPIBaseClass<FemTable> {
 public:
  FemTable(int kind, std::filesystem::path folder) : kind_(kind), folder_(std::move(folder)) {}
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQFEMTable>(request); }
  int GetTableKind() override { return kind_; }
  long Export(const boost::shared_ptr<IZNQUnknown>& exporter, int format, int flags) override {
    (void)flags;
    if (format != 2) return znq_result::bad_argument;
    auto fem = QueryZNQInterface<znq_rpr::IZNQ_FEMTableExporter>(exporter);
    znq_rpr::ResultsTablePtr table;
    if (fem) fem->GetGridData(table);
    // The null test covers both an exporter without the FEM table interface and one that gave no
    // table. An empty folder is refused because the bare file name would land in the current
    // directory.
    if (!table || folder_.empty()) return znq_result::failed;
    std::ostringstream csv;
    const auto line = [&](const std::vector<std::wstring>& cells) {
      for (std::size_t i = 0; i < cells.size(); ++i) csv << (i ? "," : "") << CsvCell(cells[i]);
      csv << "\n";
    };
    line(table->header);
    for (const auto& row : table->rows) line(row);
    return platform::files::ReplaceFileAtomically(folder_ / "fem_table.csv", csv.str()) ? znq_result::ok
                                                                                       : znq_result::failed;
  }

 private:
  int kind_;
  std::filesystem::path folder_;
};

}  // namespace

znq_rpr::ResultsTable FinFrequencyTable(double length, double thickness, int modes) {
  znq_rpr::ResultsTable table;
  table.header = {L"Mode", L"Frequency (Hz)", L"Period (s)"};
  // The negated comparisons also catch NaN, and isfinite catches infinity. The caller then gets
  // the header with no rows.
  if (!(length > 0) || !(thickness > 0) || !std::isfinite(length) || !std::isfinite(thickness)) return table;
  // The roots b_n L of the clamped-free beam's frequency equation; later ones tend to (2n-1) pi/2.
  const double roots[] = {1.8751040687, 4.6940911330, 7.8547574382, 10.9955407349, 14.1371683910};
  constexpr double kPi = 3.14159265358979323846, kE = 69e9, kRho = 2700;
  const double stiffness = std::sqrt(kE * thickness * thickness / (12 * kRho));
  for (int n = 1; n <= modes; ++n) {
    // Mode 6 is the first to use the limit form, 11 pi/2 or about 17.279. The fifth root is
    // already within 0.000002 of 9 pi/2, so the series has no visible jump there.
    const double bl = n <= 5 ? roots[n - 1] : (2 * n - 1) * kPi / 2;
    // For a fin 0.02 m high and 0.001 m thick, `stiffness` is about 1.459 and the first bl * bl
    // about 3.516, which gives roughly 2042 Hz. Doubling the height quarters the frequency;
    // doubling the thickness doubles it.
    const double f = bl * bl / (2 * kPi * length * length) * stiffness;
    table.rows.push_back({std::to_wstring(n), Number(L"%.6g", f), Number(L"%.4g", 1 / f)});
  }
  return table;
}

boost::shared_ptr<IZNQUnknown> MakeEngineeringContext(const PanelResults& results) {
  return boost::make_shared<Context>(FinFrequencyTable(kFinLength, kFinThickness, 5), results);
}

boost::shared_ptr<IZNQFEMTable> MakeFemTable(int kind, const std::filesystem::path& folder) {
  return boost::make_shared<FemTable>(kind, folder);
}

}  // namespace standin
