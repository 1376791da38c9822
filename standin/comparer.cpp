#include "standin/comparer.h"

#include <algorithm>
#include <sstream>
#include <optional>
#include <array>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <map>
#include <pugixml.hpp>

#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/core/goal_history.h"
#include "platform/host/grid_data.h"
#include "standin/solver/safe_files.h"
#include "standin/solver/standin_model.h"

namespace fs = std::filesystem;
using namespace znq_compare;

namespace standin {

namespace {

std::string U(const std::wstring& w) { return platform::ToUtf8(w); }

// A file of a project entry: a name without a folder lies in the project folder of the run of
// the entry's identity, asked each time since the study lists a project before it runs.
fs::path FileOf(const ComparedProject& p, const std::wstring& file) {
  const fs::path name = platform::PathFromWide(file);
  if (file.empty() || name.has_parent_path() || name.is_absolute() || !p.runs) return name;
  const fs::path folder = p.runs(p.identity);
  return folder.empty() ? name : folder / name;
}

// The folder of a project entry's field file.
fs::path FolderOf(const ComparedProject& p) { return FileOf(p, p.fld).parent_path(); }

// The study's parameter grid: a header row (empty caption) with a cell naming each parameter,
// then a row per scenario under its project's label with a cell per value the scenario has.
// The column of the parameter of that name; none when the header has no such cell. The compare
// panel names a numeric parameter with its units ("name [units]"), the grid by name alone: a
// numeric column answers to its name followed by units in brackets too.
std::optional<std::size_t> ParameterColumn(const znq_controls::IZNQGridData& grid, const std::wstring& name) {
  const auto header = grid.GetRowCount() > 0 ? grid.GetRow(0) : nullptr;
  if (!header || !header->GetCaption().empty()) return std::nullopt;
  for (std::size_t c = 0; c < header->GetCellCount(); ++c)
    if (const auto cell = header->GetCell(c); cell && cell->GetText() == name) return c;
  for (std::size_t c = 0; c < header->GetCellCount(); ++c) {
    const auto cell = header->GetCell(c);
    if (!cell || !cell->GetNumeric()) continue;
    const std::wstring lead = cell->GetText() + L" [";
    if (name.size() > lead.size() && name.compare(0, lead.size(), lead) == 0 && name.back() == L']') return c;
  }
  return std::nullopt;
}

// The cell of a scenario's row (by its label) in a header column; null when the grid has no
// such row. A row has cells only for the values its scenario has, so a row shorter than the
// header cannot tell which column a cell is in and gives none.
std::shared_ptr<const znq_controls::IZNQGridCell> ParameterCell(const znq_controls::IZNQGridData& grid,
                                                                const std::wstring& label,
                                                                std::size_t column) {
  const auto header = grid.GetRow(0);
  if (!header) return nullptr;
  for (std::size_t r = 1; r < grid.GetRowCount(); ++r) {
    const auto row = grid.GetRow(r);
    if (!row || row->GetCaption() != label) continue;
    return row->GetCellCount() == header->GetCellCount() ? row->GetCell(column) : nullptr;
  }
  return nullptr;
}

class Item : public IZNQEntryItem {
 public:
  Item(std::shared_ptr<CompareLog> log, std::wstring id) : log_(std::move(log)), id_(std::move(id)) {}
  void SetState(int state) override {
    log_->Add("Item.SetState(" + U(id_) + "," + std::to_string(state) + ")");
  }
  void SetCaption(const std::wstring& c) override {
    log_->Add("Item.SetCaption(" + U(id_) + "," + U(c) + ")");
  }
  void SetDescription(const std::wstring& d) override {
    log_->Add("Item.SetDescription(" + U(id_) + "," + U(d) + ")");
  }

 private:
  std::shared_ptr<CompareLog> log_;
  std::wstring id_;
};

class Entry : public IZNQProjectEntry {
 public:
  Entry(std::shared_ptr<CompareLog> log, std::wstring id)
      : item_(std::make_shared<Item>(std::move(log), id)) {}
  std::shared_ptr<IZNQEntryItem> GetItem() override { return item_; }

 private:
  std::shared_ptr<Item> item_;
};

class ProjectSet : public IZNQProjectSet {
 public:
  std::vector<ComparedProject> projects;
  std::vector<std::wstring> Identities() const override {
    std::vector<std::wstring> ids;
    for (const auto& p : projects) ids.push_back(p.identity);
    return ids;
  }
  void CollectChanges(const IZNQProjectSet& other, std::vector<std::wstring>& changes) const override {
    const auto mine = Identities(), theirs = other.Identities();
    for (const auto& id : mine)
      if (std::find(theirs.begin(), theirs.end(), id) == theirs.end()) changes.push_back(L"+" + id);
    for (const auto& id : theirs)
      if (std::find(mine.begin(), mine.end(), id) == mine.end()) changes.push_back(L"-" + id);
  }
};

class Group : public IZNQProjectGroup {
 public:
  Group(std::shared_ptr<CompareLog> log, std::shared_ptr<ProjectSet> set, std::wstring configuration,
        RunFolderFinder runs)
      : log_(std::move(log)), set_(std::move(set)), configuration_(std::move(configuration)), runs_(std::move(runs)) {}
  std::shared_ptr<IZNQProjectEntry> AddProject(const std::wstring& id, const std::wstring& label,
                                               const std::wstring& fld, const std::wstring& cpt,
                                               const std::wstring& a, const std::wstring& b) override {
    log_->Add("Group.AddProject(" + U(id) + "," + U(label) + "," + U(fld) + "," + U(cpt) + "," + U(a) + "," +
              U(b) + ")");
    set_->projects.push_back({id, label, fld, cpt, configuration_, runs_});
    return std::make_shared<Entry>(log_, id);
  }

 private:
  std::shared_ptr<CompareLog> log_;
  std::shared_ptr<ProjectSet> set_;
  std::wstring configuration_;
  RunFolderFinder runs_;
};

class ProjectList : public IZNQProjectList {
 public:
  ProjectList(std::shared_ptr<CompareLog> log, RunFolderFinder runs)
      : log_(std::move(log)), runs_(std::move(runs)) {}
  std::shared_ptr<IZNQProjectGroup> AddGroup(const std::wstring& configuration) override {
    log_->Add("List.AddGroup(" + U(configuration) + ")");
    grouped_ = true;
    return std::make_shared<Group>(log_, set_, configuration, runs_);
  }
  void SetProjectSet(const std::shared_ptr<IZNQProjectSet>& set) override {
    log_->Add(std::string("List.SetProjectSet(") + (set ? "set" : "null") + ")");
  }
  void SetPreviousProjectSet(const std::shared_ptr<IZNQProjectSet>& set) override {
    log_->Add(std::string("List.SetPreviousProjectSet(") + (set ? "set" : "null") + ")");
  }
  void SetModelPath(const std::wstring& path) override { log_->Add("List.SetModelPath(" + U(path) + ")"); }
  const std::shared_ptr<ProjectSet>& set() const { return set_; }
  /// Whether the list names projects (a group was added), or only hands sets over.
  bool grouped() const { return grouped_; }

 private:
  std::shared_ptr<CompareLog> log_;
  RunFolderFinder runs_;
  bool grouped_ = false;
  std::shared_ptr<ProjectSet> set_ = std::make_shared<ProjectSet>();
};

// The session's current project set, shared with its features (which may outlive it).
// A scenario the comparer can hide.
struct ShownScenario : IZNQScenarioVisibility {
  bool shown = true;
  bool IsVisible() const override { return shown; }
  void SetVisible(bool v) override { shown = v; }
};

struct SetHolder {
  std::shared_ptr<ProjectSet> set;
  std::map<std::wstring, std::shared_ptr<ShownScenario>> shown;  // by identity
  std::vector<std::wstring> goalNames;  // the study's goals, in its order
  std::wstring folder;                   // the comparison's folder; empty until given
  std::shared_ptr<znq_controls::IZNQGridData> grid;  // the study's parameters by scenario
  std::function<bool(const fs::path&)> allowed;  // where the core may write
};

// One field of a comma-separated line: quoted, its quotes doubled, when it holds a comma, a
// quote or a line break.
std::string ComparerCsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// A goal's value as a project's results hold it: its name, its value's text (base units) and
// its unit kind (0 when the results name none).
struct ComparedGoal {
  std::wstring name, value;
  int quantity = 0;
};

// The goal values a project's results hold, in file order; empty without results.
std::vector<ComparedGoal> ComparedGoalValues(const ComparedProject& p) {
  std::vector<ComparedGoal> out;
  if (FolderOf(p).empty()) return out;
  pugi::xml_document xml;
  if (!xml.load_file((FolderOf(p) / "project_results.xml").c_str())) return out;
  for (auto g : xml.child("ProjectResults").child("GoalsData").children("Goal"))
    out.push_back({platform::FromUtf8(g.child("Name").text().as_string()),
                   platform::FromUtf8(g.child("AverageValue").text().as_string()),
                   g.child("Units").text().as_int(0)});
  return out;
}

// A goal's history as the solver keeps it beside the project's results: (iteration, physical
// time, value) per line after the heading; empty without one.
std::vector<std::array<double, 3>> ComparedGoalHistory(const ComparedProject& p, const std::wstring& goal) {
  std::vector<std::array<double, 3>> out;
  if (FolderOf(p).empty()) return out;
  std::string text;
  const fs::path file = FolderOf(p) / "Goals.DAT" / (platform::core::GoalHistoryFileStem(U(goal)) + ".txt");
  if (!ReadWholeFile(file, text)) return out;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::array<double, 3> v{};
    if (std::sscanf(line.c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]) == 3) out.push_back(v);
  }
  return out;
}

class Feature : public IZNQCompareFeature,
                public znq_compare::IZNQCompareFeatureFiles,
                public IZNQCompareGoalPlot,
                public znq_compare::IZNQCompareGrids,
                public znq_compare::IZNQCompareGridCharts,
                public znq_compare::IZNQCompareCharts,
                public znq_compare::IZNQCompareScenarios,
                public znq_compare::IZNQCompareResultFolders {
 public:
  Feature(std::shared_ptr<CompareLog> log, std::shared_ptr<SetHolder> holder, std::wstring id, int kind,
          std::wstring name)
      : log_(std::move(log)),
        holder_(std::move(holder)),
        id_(std::move(id)),
        kind_(kind),
        name_(std::move(name)) {}
  std::wstring GetIdentity() const override { return id_; }
  bool IsIncluded() const override { return included_; }
  void SetIncluded(bool v) override {
    log_->Add("Feature.SetIncluded(" + U(id_) + "," + (v ? "true" : "false") + ")");
    included_ = v;
  }
  std::shared_ptr<IZNQProjectEntry> GetProjectEntry(const std::wstring& identity) override {
    if (!holder_->set) return nullptr;
    for (const auto& p : holder_->set->projects)
      if (p.identity == identity) {
        // The results export reads the project's results: no results, no entry.
        if (kind_ == 16 && !fs::is_regular_file(FolderOf(p) / "project_results.xml")) return nullptr;
        return std::make_shared<Entry>(log_, identity);
      }
    return nullptr;
  }
  int GetKind() const override { return kind_; }
  std::wstring GetDisplayName() const override { return name_; }
  void SetMissing(bool v) override {
    log_->Add("Feature.SetMissing(" + U(id_) + "," + (v ? "true" : "false") + ")");
    missing_ = v;
  }
  bool IsMissing() const override { return missing_; }
  // Injections are grouped by their study; a feature without results to compare is marked.
  std::wstring GetGroupName() const override { return group_; }
  int GetAvailability() const override { return availability_; }
  std::wstring group_;
  int availability_ = 0;
  // The goals and the goal plot compare the goal values of the projects: a table of goals by
  // project, and one chart per goal with a curve per project.
  std::shared_ptr<znq_compare::CompareTableData> GetTable(bool) override {
    if (kind_ == 16) return ResultsTable();
    if ((kind_ != 13 && kind_ != 12) || !holder_->set) return nullptr;
    auto table = std::make_shared<znq_compare::CompareTableData>();
    std::vector<std::vector<ComparedGoal>> values;
    for (const ComparedProject* p : ShownProjects()) {
      table->columns.push_back(p->label);
      values.push_back(ComparedGoalValues(*p));
    }
    std::vector<std::wstring> names = holder_->goalNames;
    for (const auto& project : values)
      for (const auto& goal : project)
        if (std::find(names.begin(), names.end(), goal.name) == names.end()) names.push_back(goal.name);
    for (const auto& name : names) {
      znq_compare::CompareTableData::Row row{name, {}, 0, {}};
      for (const auto& project : values) {
        auto it = std::find_if(project.begin(), project.end(), [&](const auto& v) { return v.name == name; });
        // Six significant digits, as the comparer shows values; the value itself goes beside
        // the text, with the unit kind the results give it, for views in the user's units.
        wchar_t text[32] = L"";
        std::optional<double> value;
        if (it != project.end() && !it->value.empty()) {
          value = std::wcstod(it->value.c_str(), nullptr);
          std::swprintf(text, 32, L"%.6g", *value);
          if (!row.quantity) row.quantity = it->quantity;
        }
        row.cells.push_back(text);
        row.values.push_back(value);
      }
      table->rows.push_back(std::move(row));
    }
    return table;
  }
  // The goal features compare every project; each can be hidden from their tables and charts.
  std::vector<znq_compare::CompareScenarioEntry> GetScenarioEntries() override {
    std::vector<znq_compare::CompareScenarioEntry> out;
    if ((kind_ != 13 && kind_ != 12) || !holder_->set) return out;
    for (const auto& p : holder_->set->projects) out.push_back({p.identity, Shown(p.identity)});
    return out;
  }
  int GetViewMode() const override { return view_mode_; }
  void SetViewMode(int mode) override { view_mode_ = mode; }
  std::vector<const ComparedProject*> ShownProjects() {
    std::vector<const ComparedProject*> out;
    if (!holder_->set) return out;
    for (const auto& p : holder_->set->projects)
      if (Shown(p.identity)->shown) out.push_back(&p);
    return out;
  }
  // A chart per goal, a bar per shown project at its place in the table.
  void GetChartDataAll(std::vector<znq_compare::CompareChartData>& charts) override {
    const auto table = GetTable(true);
    if (!table || kind_ == 16) return;
    const auto shown = ShownProjects();
    for (const auto& row : table->rows) {
      znq_compare::CompareChartData chart{row.name, L"", {}, row.quantity};
      for (std::size_t c = 0; c < row.cells.size() && c < shown.size(); ++c) {
        if (row.cells[c].empty()) continue;
        const auto& p = *shown[c];
        chart.series.push_back({p.identity, p.configuration, p.label,
                                {{static_cast<double>(c + 1), std::wcstod(row.cells[c].c_str(), nullptr)}}});
      }
      charts.push_back(std::move(chart));
    }
  }
  // A chart per goal with the shown projects' values over the design-point parameter: its
  // number, or for a text parameter the place of its text among the texts met.
  void GetDesignPointChartData(std::vector<znq_compare::CompareChartData>& charts) override {
    const std::wstring over = DesignPoint();
    const auto grid = holder_->grid;
    const auto table = over.empty() || !grid || kind_ == 16 ? nullptr : GetTable(true);
    if (!table) return;
    const auto column = ParameterColumn(*grid, over);
    if (!column) return;
    const auto shown = ShownProjects();
    std::vector<std::optional<double>> x(shown.size());
    std::vector<std::wstring> texts;
    for (std::size_t c = 0; c < shown.size(); ++c) {
      const auto cell = ParameterCell(*grid, shown[c]->label, *column);
      if (!cell) continue;
      if (const auto number = cell->GetNumber()) {
        x[c] = *number;
        continue;
      }
      const std::wstring text = cell->GetText();
      if (text.empty()) continue;
      auto t = std::find(texts.begin(), texts.end(), text);
      if (t == texts.end()) t = texts.insert(texts.end(), text);
      x[c] = static_cast<double>(t - texts.begin() + 1);
    }
    for (const auto& row : table->rows) {
      znq_compare::CompareSeries series{L"", L"", over, {}};
      for (std::size_t c = 0; c < row.cells.size() && c < shown.size(); ++c)
        if (x[c] && !row.cells[c].empty()) series.points.emplace_back(*x[c], std::wcstod(row.cells[c].c_str(), nullptr));
      std::sort(series.points.begin(), series.points.end());
      charts.push_back({row.name, L"", {std::move(series)}, row.quantity});
    }
  }
  // The goal plot's history: a chart per goal, a curve per shown project over iterations or
  // physical time (the solver records no CPU time or travels: those are drawn over iterations),
  // as values or their running average, minimum or maximum.
  void GetChartData(std::vector<znq_compare::CompareChartData>& charts, int) override {
    const auto table = kind_ == 12 ? GetTable(true) : nullptr;
    if (!table) return;
    const int abscissa = Abscissa() == 2 ? 1 : 0;
    const int kind = ValueKind();
    for (const auto& row : table->rows) {
      znq_compare::CompareChartData chart{row.name, L"", {}, row.quantity};
      for (const ComparedProject* p : ShownProjects()) {
        znq_compare::CompareSeries series{p->identity, p->configuration, p->label, {}};
        double sum = 0, low = 0, high = 0;
        for (const auto& v : ComparedGoalHistory(*p, row.name)) {
          const std::size_t n = series.points.size();
          sum += v[2];
          low = n == 0 ? v[2] : std::min(low, v[2]);
          high = n == 0 ? v[2] : std::max(high, v[2]);
          const double y = kind == 1 ? sum / static_cast<double>(n + 1) : kind == 2 ? low : kind == 3 ? high : v[2];
          series.points.emplace_back(v[static_cast<std::size_t>(abscissa)], y);
        }
        if (!series.points.empty()) chart.series.push_back(std::move(series));
      }
      charts.push_back(std::move(chart));
    }
  }
  void SetChartSettings(const std::vector<znq_rpr::ChartInfo>& charts) override {
    log_->Add("Feature.SetChartSettings(" + U(id_) + "," + std::to_string(charts.size()) + ")");
  }
  // The results export's table: one column per project with results, its folder below.
  std::vector<const ComparedProject*> ProjectsWithResults() const {
    std::vector<const ComparedProject*> out;
    if (!holder_->set) return out;
    for (const auto& p : holder_->set->projects)
      if (!FolderOf(p).empty() && fs::is_regular_file(FolderOf(p) / "project_results.xml")) out.push_back(&p);
    return out;
  }
  std::shared_ptr<znq_compare::CompareTableData> ResultsTable() {
    auto table = std::make_shared<znq_compare::CompareTableData>();
    znq_compare::CompareTableData::Row row{L"Folder", {}, 0, {}};
    for (const ComparedProject* p : ProjectsWithResults()) {
      table->columns.push_back(p->label);
      row.cells.push_back(platform::WidePath(FolderOf(*p).filename()));
    }
    table->rows.push_back(std::move(row));
    return table;
  }
  // The goal plot's view state (the goal plot keeps it; other features draw as the defaults).
  virtual std::wstring DesignPoint() const { return {}; }
  virtual int Abscissa() const { return 1; }
  virtual int ValueKind() const { return 0; }
  std::shared_ptr<ShownScenario> Shown(const std::wstring& identity) {
    auto& flag = holder_->shown[identity];
    if (!flag) flag = std::make_shared<ShownScenario>();
    return flag;
  }
  // The feature's table goes to "<name>.csv" in the comparison's folder; a feature without a
  // table, a session without a folder or a folder the core may not write to writes nothing.
  bool Export(bool ask) override {
    log_->Add("Feature.Export(" + U(id_) + "," + (ask ? "true" : "false") + ")");
    const auto table = GetTable(true);
    const std::string file = U(name_) + ".csv";
    // The results export saves every project's results through the session, not a table.
    if (kind_ == 16 || !table || holder_->folder.empty() || !IsSafeName(file)) return false;
    const fs::path path = platform::PathFromWide(holder_->folder) / file;
    if (!holder_->allowed || !holder_->allowed(path)) return false;
    std::string csv = "Name";
    for (const auto& column : table->columns) csv += "," + ComparerCsvField(U(column));
    csv += "\n";
    for (const auto& row : table->rows) {
      csv += ComparerCsvField(U(row.name));
      for (const auto& cell : row.cells) csv += "," + ComparerCsvField(U(cell));
      csv += "\n";
    }
    return WriteFileAtomic(path, csv);
  }
  std::wstring GetFolder() override { return holder_->folder; }
  // The folder of the project shown in that column of the results table, while it still has
  // its results there.
  std::wstring GetResultFolder(int column, const std::wstring& name) override {
    const auto projects = ProjectsWithResults();
    if (kind_ != 16 || column < 0 || static_cast<std::size_t>(column) >= projects.size()) return {};
    const ComparedProject& p = *projects[static_cast<std::size_t>(column)];
    if (p.label != name) return {};
    return platform::WidePath(FolderOf(p));
  }
  void SetGoalNames(const std::vector<std::wstring>& names) override {
    holder_->goalNames = names;
    std::string joined;
    for (const auto& n : names) joined += (joined.empty() ? "" : ",") + U(n);
    log_->Add("GoalPlot.SetGoalNames(" + joined + ")");
  }

 private:
  std::shared_ptr<CompareLog> log_;
  std::shared_ptr<SetHolder> holder_;
  std::wstring id_;
  int kind_;
  std::wstring name_;
  bool included_ = true, missing_ = false;
  int view_mode_ = 0;
};

// The goal plot: its summary (table or column chart) or the lines chart of the goals' history,
// drawn over the abscissa and as the value kind chosen; inside a study, the column chart may be
// drawn over one compare parameter.
class GoalPlot final : public Feature, public znq_compare::IZNQCompareGoalPlotView {
 public:
  using Feature::Feature;
  int GetPlotMode() const override { return mode_; }
  void SetPlotMode(int mode) override { mode_ = mode; }
  int GetAbscissa() const override { return abscissa_; }
  void SetAbscissa(int kind, int) override { abscissa_ = kind; }
  int GetValueKind() const override { return kind_of_value_; }
  void SetValueKind(int kind) override { kind_of_value_ = kind; }
  std::wstring GetDesignPointParameter() const override { return design_point_; }
  void SetDesignPointParameter(const std::wstring& label) override { design_point_ = label; }
  std::wstring DesignPoint() const override { return design_point_; }
  int Abscissa() const override { return abscissa_; }
  int ValueKind() const override { return kind_of_value_; }

 private:
  int mode_ = 0, abscissa_ = 1, kind_of_value_ = 0;
  std::wstring design_point_;
};

class Session : public IZNQCompareSession {
 public:
  Session(std::shared_ptr<CompareLog> log, std::function<bool(const fs::path&)> allowed,
          std::shared_ptr<StandinComparer::Units> units, const std::vector<StandinComparer::FeatureSpec>& features,
          std::shared_ptr<CompareLog> featureLog, std::string name = "Session")
      : log_(std::move(log)), allowed_(std::move(allowed)), units_(std::move(units)), name_(std::move(name)) {
    holder_->allowed = allowed_;
    for (const auto& f : features) {
      if (f.kind == 12)
        features_.push_back(std::make_shared<GoalPlot>(featureLog, holder_, f.identity, f.kind, f.name));
      else
        features_.push_back(std::make_shared<Feature>(featureLog, holder_, f.identity, f.kind, f.name));
    }
  }
  // A list that names projects replaces the compared projects; one that only hands sets over
  // (a refresh) leaves them.
  void SetProjectList(const std::shared_ptr<IZNQProjectList>& list, int kind, int flags) override {
    log_->Add(name_ + ".SetProjectList(" + std::to_string(kind) + "," + std::to_string(flags) + ")");
    if (auto l = std::dynamic_pointer_cast<ProjectList>(list); l && l->grouped()) set_ = l->set();
  }
  std::shared_ptr<IZNQProjectSet> GetProjectSet() override {
    log_->Add(name_ + ".GetProjectSet()");
    if (!set_) set_ = std::make_shared<ProjectSet>();
    return set_;
  }
  void Save(int mode) override {
    log_->Add(name_ + ".Save(" + std::to_string(mode) + ")");
    if (folder_.empty() || !allowed_ || !allowed_(platform::PathFromWide(folder_))) return;
    Json j = Json::array();
    for (const auto& id : set_ ? set_->Identities() : std::vector<std::wstring>{}) j.push_back(U(id));
    WriteFileAtomic(platform::PathFromWide(folder_) / "compare_session.json", platform::DumpJson(j));
  }
  int Load(int mode, bool flag, int extra) override {
    log_->Add(name_ + ".Load(" + std::to_string(mode) + "," + (flag ? "true" : "false") + "," +
              std::to_string(extra) + ")");
    std::string text;
    if (folder_.empty() || !ReadWholeFile(platform::PathFromWide(folder_) / "compare_session.json", text)) return 1;
    return platform::ParseJson<Json>(text, false).is_array() ? 0 : 1;
  }
  // The definition options, kept for the panel as it sets them.
  void SetSort(bool sort) override {
    log_->Add(name_ + std::string(".SetSort(") + (sort ? "true" : "false") + ")");
    sort_ = sort;
  }
  void GetSort(bool& sort) const override { sort = sort_; }
  void SetExpandAll(bool expand) override {
    log_->Add(name_ + std::string(".SetExpandAll(") + (expand ? "true" : "false") + ")");
    expand_ = expand;
  }
  void GetExpandAll(bool& expand) const override { expand = expand_; }
  void SetFolder(const std::wstring& folder) override {
    log_->Add(name_ + ".SetFolder(" + U(folder) + ")");
    folder_ = folder;
    holder_->folder = folder;
  }
  int UpdateScenario(int row, bool a, bool b) override {
    log_->Add(name_ + ".UpdateScenario(" + std::to_string(row) + "," + (a ? "true" : "false") + "," +
              (b ? "true" : "false") + ")");
    return set_ && row >= 0 && static_cast<std::size_t>(row) < set_->projects.size() ? 0 : 1;
  }
  void Forget(const std::optional<std::wstring>& identity) override {
    log_->Add(name_ + ".Forget(" + (identity ? U(*identity) : std::string("null")) + ")");
    if (!set_) return;
    auto& v = set_->projects;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const auto& p) { return !identity || p.identity == *identity; }),
            v.end());
  }
  std::vector<std::shared_ptr<IZNQCompareFeature>> GetFeatures(int kind) override {
    log_->Add(name_ + ".GetFeatures(" + std::to_string(kind) + ")");
    std::vector<std::shared_ptr<IZNQCompareFeature>> out;
    for (const auto& f : features_)
      if (f->GetKind() == kind) out.push_back(f);
    return out;
  }
  std::vector<std::shared_ptr<IZNQCompareFeature>> GetAllFeatures() override {
    log_->Add(name_ + ".GetAllFeatures()");
    return {features_.begin(), features_.end()};
  }
  std::shared_ptr<IZNQCompareFeature> FindFeature(const std::wstring& identity) override {
    log_->Add(name_ + ".FindFeature(" + U(identity) + ")");
    for (const auto& f : features_)
      if (f->GetIdentity() == identity) return f;
    return nullptr;
  }
  void SetProgressControl(const std::weak_ptr<void>&) override { log_->Add(name_ + ".SetProgressControl()"); }
  void SetCompareFlag(bool flag) override {
    log_->Add(name_ + std::string(".SetCompareFlag(") + (flag ? "true" : "false") + ")");
  }
  void ApplyChanges(const std::vector<std::wstring>& changes, const std::shared_ptr<IZNQCompareSession>& fresh) override {
    std::string joined;
    for (const auto& c : changes) joined += (joined.empty() ? "" : ",") + U(c);
    log_->Add(name_ + ".ApplyChanges(" + joined + "," + (fresh ? "fresh" : "null") + ")");
  }
  void SaveAllResultsToFolder(int mode) override {
    log_->Add(name_ + ".SaveAllResultsToFolder(" + std::to_string(mode) + ")");
  }
  void SetParameterGrid(const std::shared_ptr<znq_controls::IZNQGridData>& grid) override {
    log_->Add(name_ + std::string(".SetParameterGrid(") + (grid ? "grid" : "null") + ")");
    holder_->grid = grid;
  }
  bool IsEmpty() const override { return !set_ || set_->projects.empty(); }
  const SetHolder& Holder() const { return *holder_; }
  // The compared projects by the configuration they were listed under, in listing order; a
  // project's results are its field file and its state file.
  std::optional<znq_compare::CompareRootNode> GetRoot() override {
    log_->Add(name_ + ".GetRoot()");
    if (!set_) return std::nullopt;
    znq_compare::CompareRootNode root{L"Compared projects", {}};
    for (const auto& p : set_->projects) {
      const std::wstring name = p.configuration.empty() ? std::wstring(L"Study") : p.configuration;
      auto it = std::find_if(root.projects.begin(), root.projects.end(), [&](const auto& n) { return n.name == name; });
      if (it == root.projects.end()) it = root.projects.insert(root.projects.end(), {name, {}});
      it->configurations.push_back({p.label, p.identity, platform::WidePath(FileOf(p, p.fld)),
                                    platform::WidePath(FileOf(p, p.cpt))});
    }
    return root;
  }
  // The document's own configuration is the one listed first.
  std::wstring GetActiveConfiguration() override {
    log_->Add(name_ + ".GetActiveConfiguration()");
    return set_ && !set_->projects.empty() ? set_->projects.front().identity : std::wstring();
  }
  std::shared_ptr<IZNQUIUnitsConverter> GetUnitsConverter() override {
    std::lock_guard lock(units_->mutex);
    return units_->converter;
  }
  // Heard until the handle goes; a handle that outlives the comparer drops nothing.
  std::shared_ptr<void> ConnectNotification11(std::function<void()> callback) override {
    if (!callback) return nullptr;
    int id = 0;
    {
      std::lock_guard lock(units_->mutex);
      id = units_->next++;
      units_->heard.emplace(id, std::move(callback));
    }
    std::weak_ptr<StandinComparer::Units> weak = units_;
    return std::shared_ptr<void>(new int(id), [weak](void* handle) {
      const int* number = static_cast<int*>(handle);
      if (const auto units = weak.lock()) {
        std::lock_guard lock(units->mutex);
        units->heard.erase(*number);
      }
      delete number;
    });
  }
  bool ExportResults(const std::wstring& folder, const std::wstring& identity,
                     const std::wstring& label) override {
    log_->Add(name_ + ".ExportResults(" + U(folder) + "," + U(identity) + "," + U(label) + ")");
    // Written only below the folders the core may write to.
    if (!set_ || !IsSafeName(U(label)) || !allowed_ || !allowed_(platform::PathFromWide(folder) / (U(label) + ".csv")))
      return false;
    const auto it = std::find_if(set_->projects.begin(), set_->projects.end(),
                                 [&](const auto& p) { return p.identity == identity; });
    if (it == set_->projects.end()) return false;
    pugi::xml_document xml;
    if (!xml.load_file((FolderOf(*it) / "project_results.xml").c_str())) return false;
    std::string csv = "Goal,Value\n";
    for (auto g : xml.child("ProjectResults").child("GoalsData").children("Goal")) {
      csv += ComparerCsvField(g.child("Name").text().as_string()) + "," + g.child("AverageValue").text().as_string() + "\n";
    }
    return WriteFileAtomic(platform::PathFromWide(folder) / (U(label) + ".csv"), csv);
  }

 private:
  std::shared_ptr<CompareLog> log_;
  bool sort_ = false, expand_ = false;
  std::function<bool(const fs::path&)> allowed_;
  std::shared_ptr<SetHolder> holder_ = std::make_shared<SetHolder>();
  std::shared_ptr<ProjectSet>& set_ = holder_->set;
  std::vector<std::shared_ptr<Feature>> features_;
  std::wstring folder_;
  std::shared_ptr<StandinComparer::Units> units_;
  std::string name_;
};

}  // namespace

void CompareLog::Add(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

std::vector<std::string> CompareLog::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::shared_ptr<IZNQProjectList> StandinComparer::CreateProjectList() {
  log_->Add("Comparer.CreateProjectList()");
  return std::make_shared<ProjectList>(log_, runs_);
}

std::shared_ptr<znq_controls::IZNQGridData> StandinComparer::ParameterGrid() const {
  std::lock_guard lock(mutex_);
  const auto session = std::dynamic_pointer_cast<Session>(session_);
  return session ? session->Holder().grid : nullptr;
}

std::vector<std::wstring> StandinComparer::GoalNames() const {
  std::lock_guard lock(mutex_);
  const auto session = std::dynamic_pointer_cast<Session>(session_);
  return session ? session->Holder().goalNames : std::vector<std::wstring>();
}

void StandinComparer::SetUnitsConverter(std::shared_ptr<IZNQUIUnitsConverter> converter) {
  std::vector<std::function<void()>> heard;
  {
    std::lock_guard lock(units_->mutex);
    units_->converter = std::move(converter);
    for (const auto& [id, callback] : units_->heard) heard.push_back(callback);
  }
  // Told outside the lock: a listener asks the session for the new converter.
  for (const auto& callback : heard) callback();
}

std::shared_ptr<IZNQCompareSession> StandinComparer::CreateSession(bool& fresh) {
  std::lock_guard lock(mutex_);
  fresh = !session_;
  if (!session_) session_ = std::make_shared<Session>(log_, allowed_, units_, features_, log_);
  log_->Add(std::string("Comparer.CreateSession(") + (fresh ? "fresh" : "kept") + ")");
  return session_;
}

std::shared_ptr<IZNQCompareSession> StandinComparer::CreateFreshSession() {
  std::lock_guard lock(mutex_);
  log_->Add("Comparer.CreateFreshSession()");
  // Its features' own calls are not the study's: they go to a log of their own.
  return std::make_shared<Session>(log_, allowed_, units_, features_, std::make_shared<CompareLog>(), "Fresh");
}

void StandinComparer::SetProjectFeatures(std::vector<FeatureSpec> features) {
  std::lock_guard lock(mutex_);
  features_ = std::move(features);
}

std::vector<StandinComparer::FeatureSpec> StandinComparer::ProjectFeatures() const {
  std::lock_guard lock(mutex_);
  return features_;
}

}  // namespace standin
