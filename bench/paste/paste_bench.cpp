// Pasted texts of 1,000 to 64,000 lines read as the grids read them (tab-separated cells) and
// as the table editor splits them into values, each beside its peer doing the same work: Qt's
// own string splitting (lines on LF with a CR at their end trimmed, then cells on tab) for the
// grids, and a QRegularExpression split on runs of the separators for the table editor. The
// runs alternate with the peer's; after the table come the ratios (ours / peer) per length and
// how the time of one line grows from the shortest paste to the longest (1 when it stays the
// same; a paste that grows its table a row at a time shows the length ratio, 64). The library's
// own complexity lines stay in the table.
#include <benchmark/benchmark.h>

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/common/bench_support.h"
#include "common/services/text_helpers.h"
#include "options/stabivo/pasted_values.h"
#include "panels/flyout/grid_paste.h"

namespace {

constexpr int64_t kShortest = 1000, kLongest = 64000;
constexpr int64_t kLengths[] = {kShortest, 4000, 16000, kLongest};

/// `lines` lines, each made by `line` from its number written in five digits (so that every line
/// is as long as the others and the time of a line can be compared across lengths).
template <typename Line>
std::wstring Lines(int64_t lines, Line line) {
  std::wstring text;
  wchar_t number[16];
  for (int64_t i = 0; i < lines; ++i) {
    std::swprintf(number, sizeof number / sizeof number[0], L"%05lld", static_cast<long long>(i % 100000));
    text += line(std::wstring(number));
  }
  return text;
}

// The texts pasted: a table of three numbers a line, a list of blank-padded numbers, and values
// parted by semicolons and blanks.
std::wstring TableText(int64_t lines) {
  return Lines(lines, [](const std::wstring& n) { return n + L".5\t" + n + L".25\t" + n + L".125\r\n"; });
}
std::wstring ListText(int64_t lines) {
  return Lines(lines, [](const std::wstring& n) { return L" " + n + L" \r\n"; });
}
std::wstring ValuesText(int64_t lines) {
  return Lines(lines, [](const std::wstring& n) { return L"0." + n + L"; " + n + L".5\r\n"; });
}

/// What both sides read, reduced to figures: the cells, and a checksum of their texts in order,
/// each text ended by a mark (so that a cell split in two or two run together shows).
struct Work {
  double cells = 0;
  std::uint64_t hash = 14695981039346656037ULL;
  void Add(const wchar_t* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) Mix(static_cast<std::uint32_t>(text[i]));
    End();
  }
  void Add(const QString& text) {
    for (const QChar c : text) Mix(c.unicode());
    End();
  }
  void Report(benchmark::State& state) const {
    state.counters["cells"] = cells;
    // 52 bits: a double holds them exactly.
    state.counters["checksum"] = static_cast<double>(hash & ((std::uint64_t{1} << 52) - 1));
  }

 private:
  void Mix(std::uint32_t c) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  void End() {
    Mix(0x110000);
    cells += 1;
  }
};

void ReportTable(benchmark::State& state, const services::TextTable& table) {
  Work work;
  for (std::size_t r = 0; r < table.shape()[0]; ++r)
    for (std::size_t c = 0; c < table.shape()[1]; ++c) work.Add(table[r][c].c_str(), table[r][c].size());
  work.Report(state);
}

void ReportRows(benchmark::State& state, const QList<QStringList>& rows) {
  Work work;
  for (const QStringList& row : rows)
    for (const QString& cell : row) work.Add(cell);
  work.Report(state);
}

void ReportList(benchmark::State& state, const QStringList& list) {
  Work work;
  for (const QString& cell : list) work.Add(cell);
  work.Report(state);
}

void Finish(benchmark::State& state, bool read) {
  if (!read) state.SkipWithError("the paste was refused");
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// The peer's grid reading: lines on LF, a CR at a line's end dropped, blank lines passed over,
/// cells on tab; false when a row has not as many cells as the first.
bool QtReadRows(const QString& text, QList<QStringList>& rows) {
  rows.clear();
  for (QString line : text.split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.trimmed().isEmpty()) continue;
    QStringList cells = line.split(u'\t');
    if (!rows.isEmpty() && cells.size() != rows.front().size()) return false;
    rows.append(std::move(cells));
  }
  return true;
}

void TabSeparatedRows(benchmark::State& state) {
  const std::wstring text = TableText(state.range(0));
  services::TextTable table;
  bool read = true;
  for (auto _ : state) read = services::ParseTabSeparatedText(text.c_str(), table, 0) && read;
  ReportTable(state, table);
  Finish(state, read);
}

void TabSeparatedRowsQt(benchmark::State& state) {
  const QString text = QString::fromStdWString(TableText(state.range(0)));
  QList<QStringList> rows;
  bool read = true;
  for (auto _ : state) read = QtReadRows(text, rows) && read;
  ReportRows(state, rows);
  Finish(state, read);
}

void ListMenuPaste(benchmark::State& state) {
  const std::wstring text = ListText(state.range(0));
  services::TextTable cells;
  bool read = true;
  for (auto _ : state)
    read = ParametricStudy::Flyout::ReadGridPaste(text, ParametricStudy::Flyout::GridPaste::kListMenu, cells) && read;
  ReportTable(state, cells);
  Finish(state, read);
}

void ListMenuPasteQt(benchmark::State& state) {
  const QString text = QString::fromStdWString(ListText(state.range(0)));
  QList<QStringList> rows;
  QStringList list;
  bool read = true;
  for (auto _ : state) {
    read = QtReadRows(text, rows) && !rows.isEmpty() && read;
    // The list takes the first column, each cell trimmed.
    list.clear();
    list.reserve(rows.size());
    for (const QStringList& row : rows) list.append(row.front().trimmed());
  }
  ReportList(state, list);
  Finish(state, read);
}

void TableEditorValues(benchmark::State& state) {
  const std::wstring text = ValuesText(state.range(0));
  std::vector<std::wstring> values;
  for (auto _ : state) values = stabivo::SplitPastedValues(text);
  Work work;
  for (const std::wstring& value : values) work.Add(value.c_str(), value.size());
  work.Report(state);
  Finish(state, !values.empty());
}

void TableEditorValuesQt(benchmark::State& state) {
  const QString text = QString::fromStdWString(ValuesText(state.range(0)));
  const QRegularExpression separators(QStringLiteral("[\\n\\r\\t ;]+"));
  QStringList values;
  for (auto _ : state) values = text.split(separators, Qt::SkipEmptyParts);
  ReportList(state, values);
  Finish(state, !values.isEmpty());
}

void Lengths(benchmark::internal::Benchmark* b) {
  for (const int64_t lines : kLengths) b->Arg(lines);
  b->Unit(benchmark::kMicrosecond)->Complexity();
}

}  // namespace

BENCHMARK(TabSeparatedRows)->Apply(Lengths);
BENCHMARK(TabSeparatedRowsQt)->Apply(Lengths);
BENCHMARK(ListMenuPaste)->Apply(Lengths);
BENCHMARK(ListMenuPasteQt)->Apply(Lengths);
BENCHMARK(TableEditorValues)->Apply(Lengths);
BENCHMARK(TableEditorValuesQt)->Apply(Lengths);

namespace {

/// Per round, the time of one line in the longest paste over that in the shortest.
bench::Spread LineGrowth(const bench::RecordingReporter& reporter, const std::string& name) {
  const auto* shortest = reporter.Find(name + "/" + std::to_string(kShortest));
  const auto* longest = reporter.Find(name + "/" + std::to_string(kLongest));
  if (!shortest || !longest || shortest->real.size() != longest->real.size()) return {};
  std::vector<double> growth;
  for (std::size_t k = 0; k < shortest->real.size(); ++k)
    if (shortest->real[k] > 0)
      growth.push_back((longest->real[k] / kLongest) / (shortest->real[k] / kShortest));
  return bench::SpreadOf(growth);
}

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  struct Pair {
    const char* label;
    std::string ours, peer;
  };
  const Pair pairs[] = {
      {"grid table paste / Qt split", "TabSeparatedRows", "TabSeparatedRowsQt"},
      {"list menu paste / Qt split", "ListMenuPaste", "ListMenuPasteQt"},
      {"table editor values / Qt regular expression split", "TableEditorValues", "TableEditorValuesQt"},
  };
  std::vector<std::string> names;
  for (const Pair& p : pairs) names.insert(names.end(), {p.ours, p.peer});
  if (!bench::RunAlternating(argc, argv, reporter, names, bench::kMinRounds)) return 1;
  bool same = true;
  for (const Pair& p : pairs) {
    if (!reporter.Find(p.ours) && !reporter.Find(p.peer)) continue;  // not chosen by the filter
    std::printf("\n%s, time:\n", p.label);
    for (const int64_t lines : kLengths) {
      const std::string arg = "/" + std::to_string(lines);
      if (!reporter.Find(p.ours + arg) && !reporter.Find(p.peer + arg)) continue;
      bench::PrintTimeRatio(reporter, "  " + std::to_string(lines) + " lines", p.ours + arg, p.peer + arg, "<= 1.5");
      for (const char* counter : {"cells", "checksum"})
        same = bench::SameWork(reporter, p.ours + arg, p.peer + arg, counter) && same;
    }
    for (const std::string& name : {p.ours, p.peer}) {
      const std::string label = "  time of a line, " + std::to_string(kLongest) + " lines / " +
                                std::to_string(kShortest) + " lines, " + name;
      bench::PrintSpread(label, LineGrowth(reporter, name), "<= 1.5");
    }
  }
  benchmark::Shutdown();
  return same ? 0 : 1;
}
