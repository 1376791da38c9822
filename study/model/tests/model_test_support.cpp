// Helpers of the study model tests.
#include "model_test_support.h"

#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "study/model/group.h"

namespace fs = std::filesystem;

namespace model_test {

// A new converter on each call, so a test that changes its units does not affect the values of
// another.
UnitsConverterPtr Units() { return znq_units::MakeUnitsConverter(); }

CNumber Length() { return CNumber(znq_units::kind_length, Units()); }

boost::shared_ptr<CFeature> MakeFeature(const wchar_t* uuid, const wchar_t* name) {
  return CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Sources"), uuid, name);
}

// Groups go in before features, because a feature record names its group by position. Results are
// passed on in list order and unfiltered, which keeps those positions the same as in the saver.
void PrepareLoader(const CStudySaver& saver, CStudyLoader& loader) {
  loader.SetGlobals(saver.GetGlobals());
  loader.SetStudyMode(saver.GetStudyMode());
  for (const auto& node : saver.GetGroupNodes()) loader.AddGroup(LoadGroup(loader, node));
  for (const auto& node : saver.GetFeatureNodes()) loader.AddFeature(LoadFeature(loader, node));
}

CZNQProjectSettings StudyNode(const CStudySaver& saver) {
  CZNQProjectSettings study, parameters, goals;
  study.SetChildAt(L"Globals", saver.GetGlobals(), 0);
  parameters.SetChildList(L"Group", saver.GetGroupNodes());
  parameters.SetChildList(L"Feature", saver.GetFeatureNodes());
  parameters.SetChildList(L"Parameter", saver.GetParameterNodes());
  study.SetChildAt(L"Parameters", parameters, 0);
  goals.SetChildList(L"Goal", saver.GetGoalNodes());
  study.SetChildAt(L"Goals", goals, 0);
  return study;
}

// Follows the order of dependence: groups, features, parameters, then goals, which name a
// parameter by position. The study mode is not set here, so the caller sets it on the loader
// beforehand. What is read is appended to both vectors.
void ReadStudy(const CZNQProjectSettings& study, CStudyLoader& loader,
               std::vector<boost::shared_ptr<CParameter>>& parameters,
               std::vector<boost::shared_ptr<CGoal>>& goals) {
  CZNQProjectSettings globals, section;
  study.GetChild(L"Globals", globals, 0);
  loader.SetGlobals(globals);
  std::vector<CZNQProjectSettings> nodes;
  study.GetChild(L"Parameters", section, 0);
  section.GetChildren(L"Group", nodes);
  for (const auto& node : nodes) loader.AddGroup(LoadGroup(loader, node));
  // Emptied before each list, so no group node can be taken for a feature, nor a feature node for
  // a parameter.
  nodes.clear();
  section.GetChildren(L"Feature", nodes);
  for (const auto& node : nodes) loader.AddFeature(LoadFeature(loader, node));
  nodes.clear();
  section.GetChildren(L"Parameter", nodes);
  for (const auto& node : nodes) {
    parameters.push_back(LoadStudyParameter(loader, node));
    // Added at once, before the next node is loaded, so a later parameter can find the earlier
    // ones in the loader.
    loader.AddParameter(parameters.back());
  }
  nodes.clear();
  study.GetChild(L"Goals", section, 0);
  section.GetChildren(L"Goal", nodes);
  for (const auto& node : nodes) goals.push_back(LoadGoal(loader, node));
}

TempDir::TempDir() {
  static int serial = 0;
  // The process id separates test programs running at the same time, and the counter separates
  // folders within one: process 1234 gets study_model_1234_1, then study_model_1234_2.
  m_path = fs::temp_directory_path() /
           ("study_model_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
  // Process ids are reused, so a folder left by an earlier run may bear the same name.
  fs::remove_all(m_path);
  fs::create_directories(m_path);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code reports failure without a filesystem_error, which must not
  // escape a destructor.
  fs::remove_all(m_path, ignored);
}

bool ThroughFile(const CZNQProjectSettings& node, CZNQProjectSettings& back, const fs::path& file) {
  if (!node.SaveToFile(file.wstring())) return false;
  return back.LoadFromFile(file.wstring());
}

int XmlLint(const fs::path& file) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return -1;
  const std::string command = "xmllint --noout '" + file.string() + "' 2>/dev/null";
  // std::system returns a wait status, on Linux 256 for exit code 1, so any non-zero result is
  // reduced to 1.
  return std::system(command.c_str()) == 0 ? 0 : 1;
}

void ExpectWellFormedXml(const fs::path& file) {
  const int result = XmlLint(file);
  // Does not stop the calling test; its later checks still run.
  if (result > 0) ADD_FAILURE() << "xmllint refuses " << file;
}

}  // namespace model_test
