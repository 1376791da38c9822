/*
 * Fetches lists from the project by having it write a data file, then flattens the file's settings
 * tree into rows. The three Read functions go through RequestHostDataFile, which makes a temporary
 * path, has the project fill it, loads it with LoadHostDataFile and deletes it. The tree then goes
 * to the builder matching the request code, which only reads it. A missing key becomes an empty
 * text, a default number or an empty list, so an incomplete file gives poorer rows instead of an
 * error. Nothing is cached, so a Read call asks the project again.
 */
#include "panels/results/equation_goals/eqgoal_data_files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fileio/project_settings.h"
#include "platform/base/text.h"
#include "panels/results/equation_goals/eqgoal_texts.h"
#include "platform/host/host_services.h"

namespace equation_goal_panel {

namespace fs = std::filesystem;

// Neighbouring arguments share types (two flags, several texts, two integers), so a swapped pair
// still compiles. Check the order when adding a call.
SEquationGoalParamRow::SEquationGoalParamRow(std::uint8_t kind_, std::uint8_t hidden_, CZNQString name_,
                                             CZNQString displayText_, int level_, CZNQString parentName_,
                                             CZNQString featureId_, int featureType_, int parameterType_,
                                             double value_, CZNQString identifier_, std::uint8_t dependent_)
    : kind(kind_), hidden(hidden_), level(level_), name(std::move(name_)), displayText(std::move(displayText_)),
      parentName(std::move(parentName_)), featureId(std::move(featureId_)), featureType(featureType_),
      parameterType(parameterType_), value(value_), identifier(std::move(identifier_)), dependent(dependent_) {}

namespace {

CZNQString Str(const CZNQProjectSettings& node, const wchar_t* key) {
  CZNQString out;
  // A failed read gives an empty text whatever GetString left in out.
  if (!node.GetString(key, out)) out = CZNQString();
  return out;
}
int Int(const CZNQProjectSettings& node, const wchar_t* key, int fallback) {
  int out = fallback;
  return node.GetInt(key, out) ? out : fallback;
}
double Dbl(const CZNQProjectSettings& node, const wchar_t* key) {
  double out = 0;
  return node.GetDouble(key, out) ? out : 0.0;
}
std::vector<CZNQProjectSettings> Children(const CZNQProjectSettings& node, const wchar_t* key) {
  std::vector<CZNQProjectSettings> out;
  if (!node.GetChildren(key, out)) out.clear();
  return out;
}

// A fresh file name in the temporary folder; the file is made empty so that no other request
// takes the same name.
fs::path TemporaryName() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkstemp overwrites the six X characters in place,
  // so the pattern must be a modifiable string, and afterwards it holds the real name.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/EQGOALPARAMXXXXXX";
  const int fd = ::mkstemp(pattern.data());
  // The empty path is the failure signal that RequestHostDataFile tests for.
  if (fd < 0) return {};
  ::close(fd);
  return pattern;
}

}  // namespace

bool LoadHostDataFile(CZNQProjectSettings& tree, const std::wstring& path) {
  std::ifstream in(platform::PathFromWide(path), std::ios::binary);
  if (!in) return false;
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The old content is dropped only once the file is open, so a failed open leaves the caller's
  // tree alone. The base folder is set after this reset, which would otherwise discard it.
  tree = CZNQProjectSettings();
  tree.SetConfigDir(platform::WidePath(platform::PathFromWide(path).parent_path()));
  // A damaged file is read as far as it goes, as the settings reader does.
  tree.LoadFromText(platform::FromUtf8(bytes.str()));
  return true;
}

bool RequestHostDataFile(const boost::shared_ptr<IZNQGUIProject>& project, int request, CZNQProjectSettings& tree) {
  if (!project) return false;
  const fs::path file = TemporaryName();
  if (file.empty()) return false;
  project->WriteDataFile(platform::WidePath(file).c_str(), request);
  // LoadHostDataFile resets the tree it is given, so the file is read into a local one and moved
  // to the caller only on success.
  CZNQProjectSettings read;
  // An empty file is one the project did not write.
  std::error_code ec;
  // On an error file_size returns the largest unsigned value, which passes the test against zero;
  // the error code has to be checked as well.
  const bool written = fs::file_size(file, ec) > 0 && !ec;
  const bool loaded = written && LoadHostDataFile(read, platform::WidePath(file));
  // Nothing else reads the file again: it goes at once.
  fs::remove(file, ec);
  if (loaded) tree = std::move(read);
  return loaded;
}

std::vector<SCadVariableRow> CadVariableRows(const CZNQProjectSettings& tree) {
  std::vector<SCadVariableRow> rows;
  // The key "Variables" is used on two levels: the outer list holds documents, the inner one each
  // document's variables. A document A with x and y gives the rows (1, A), (2, x, A), (2, y, A); a
  // document without variables still gives its own row.
  for (const auto& document : Children(tree, L"Variables")) {
    const CZNQString name = Str(document, L"DocumentName");
    rows.push_back({1, name, CZNQString()});
    for (const auto& variable : Children(document, L"Variables")) rows.push_back({2, Str(variable, L"Name"), name});
  }
  return rows;
}

std::vector<CZNQString> DimensionNames(const CZNQProjectSettings& tree) {
  std::vector<CZNQString> names;
  for (const auto& dimension : Children(tree, L"Dimensions")) names.push_back(Str(dimension, L"Name"));
  return names;
}

// Builds a flat list whose tree shape lies in the order and level of the rows: level 0 for a
// group, 1 for a component or a named feature, 2 for the parameters below it. User parameters come
// first, then the feature groups in file order.
std::vector<SEquationGoalParamRow> ParameterRows(const CZNQProjectSettings& tree) {
  std::vector<SEquationGoalParamRow> out;
  const CZNQString userHeader = Text(10025);
  out.emplace_back(0, 0, userHeader, CZNQString(), 0, CZNQString(), CZNQString(), 0, -1, 0.0, CZNQString(), 0);
  // Keyed by UUID so that two components of the same name keep separate blocks. The blocks
  // therefore come out in UUID order, while parameters inside one keep their file order.
  std::map<std::wstring, std::vector<SEquationGoalParamRow>> byComponent;
  for (const auto& user : Children(tree, L"UserParameterCollection")) {
    const int visible = Int(user, L"IsVisible", 0);
    // Either bit 1 or bit 4 keeps the parameter, and bit 4 alone marks it hidden. So 1 and 5 give
    // a shown row, 4 a hidden one, and 2 is skipped.
    if ((visible & 5) == 0) continue;
    const CZNQString component = Str(user, L"ComponentName");
    // The entry is created only after the visibility test, so a component without a kept parameter
    // gets no heading.
    auto& list = byComponent[Str(user, L"ComponentUUID").str()];
    if (list.empty())
      list.emplace_back(0, 0, component, component, 1, CZNQString(), CZNQString(), 0, -1, 0.0, CZNQString(), 0);
    const CZNQString name = Str(user, L"UserParameterName");
    // The parent is the "User parameters" heading, not the component; the component shows only in
    // the display text, as in "L (Pipe)", which AddParameterRow uses as the token's name.
    list.emplace_back(1, (visible & 1) == 0 ? 1 : 0, name, name + L" (" + component + L")", 2, userHeader, CZNQString(),
                      kUserParameterFeatureType, Int(user, L"Type", 0), Dbl(user, L"Value"),
                      Str(user, L"UserParameterUUID"), Int(user, L"DependencyType", 0) != 0 ? 1 : 0);
  }
  for (auto& [uuid, list] : byComponent) out.insert(out.end(), list.begin(), list.end());
  for (const auto& group : Children(tree, L"FeaturesType")) {
    const int type = Int(group, L"FeatureType", -1);
    // These types drop the whole group, heading and features included.
    if (type == 17 || type == 21 || type == 140) continue;
    const CZNQString groupName = Str(group, L"FeatureGroupName");
    out.emplace_back(0, 0, groupName, CZNQString(), 0, CZNQString(), CZNQString(), 0, -1, 0.0, CZNQString(), 0);
    for (const auto& feature : Children(group, L"Features")) {
      const CZNQString id = Str(feature, L"FeatureUUID");
      const CZNQString name = Str(feature, L"FeatureNAME");
      // A feature without a name gets no heading: its parameters move up to level 1 and take the
      // group as their parent.
      const bool header = !name.empty();
      const std::size_t headerAt = out.size();
      if (header) out.emplace_back(0, 0, name, name, 1, CZNQString(), CZNQString(), 0, -1, 0.0, CZNQString(), 0);
      for (const auto& p : Children(feature, L"PS_Parameters")) {
        // Only bit 1 counts here. A feature parameter with bit 4 alone is left out, not listed as
        // hidden.
        if ((Int(p, L"IsVisible", 0) & 1) == 0) continue;
        const int ptype = Int(p, L"Type", 0);
        if (ptype == 1209 || ptype == 1226) continue;
        const CZNQString pname = Str(p, L"Name");
        out.emplace_back(1, 0, pname, pname, header ? 2 : 1, header ? name : groupName, id, type, ptype, Dbl(p, L"Value"),
                         Str(p, L"ParameterID"), Int(p, L"DependencyType", 0) != 0 ? 1 : 0);
      }
      // Removes a heading that no parameter followed. With headerAt 5 the heading makes the size
      // 6; if it is still 6 after the loop, the last row is that heading. The group's own row
      // stays even when it ends up empty.
      if (header && out.size() == headerAt + 1) out.pop_back();
    }
  }
  return out;
}

void ReadParameterRows(const boost::shared_ptr<IZNQGUIProject>& project, std::vector<SEquationGoalParamRow>& rows) {
  rows.clear();
  CZNQProjectSettings tree;
  // Rows are assigned only on success, so a failed request leaves the list empty and not stale.
  if (RequestHostDataFile(project, kRequestParameters, tree)) rows = ParameterRows(tree);
}

void ReadDimensionNames(const boost::shared_ptr<IZNQGUIProject>& project, std::vector<CZNQString>& names) {
  names.clear();
  CZNQProjectSettings tree;
  if (RequestHostDataFile(project, kRequestDimensions, tree)) names = DimensionNames(tree);
}

std::vector<SCadVariableRow> ReadCadVariableRows(const boost::shared_ptr<IZNQGUIProject>& project) {
  CZNQProjectSettings tree;
  return RequestHostDataFile(project, kRequestCadVariables, tree) ? CadVariableRows(tree) : std::vector<SCadVariableRow>();
}

}  // namespace equation_goal_panel
