// Shared helpers of the study model tests: a real units converter, a saved study in a loader,
// the text-file round trip of a settings node and the XML check of a saved file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/units/units_converter.h"
#include "fileio/project_settings.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/number.h"
#include "study/model/parameter.h"
#include "study/model/study_context.h"

namespace model_test {

/// A converter in its default state (SI, temperature in °C).
UnitsConverterPtr Units();
/// A length (kind 10) bound to a fresh converter.
CNumber Length();

/// A feature in a group of content type 0 and type 175.
boost::shared_ptr<CFeature> MakeFeature(const wchar_t* uuid, const wchar_t* name);

/// A loader prepared with what the saver wrote: Globals, groups and features read back
/// from the saver's lists (as the study's load would), and the same study mode.
void PrepareLoader(const CStudySaver& saver, CStudyLoader& loader);

/// The saver's lists and Globals as the study key tree holds them.
CZNQProjectSettings StudyNode(const CStudySaver& saver);
/// Reads a study key tree into the loader (Globals, groups, features, every parameter in
/// list order) and returns the parameters and goals read, empty entries kept in place.
void ReadStudy(const CZNQProjectSettings& study, CStudyLoader& loader,
               std::vector<boost::shared_ptr<CParameter>>& parameters,
               std::vector<boost::shared_ptr<CGoal>>& goals);

/// A folder of its own for one test, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

/// The node written to a settings file and read back; false when either step fails.
bool ThroughFile(const CZNQProjectSettings& node, CZNQProjectSettings& back,
                 const std::filesystem::path& file);
/// Runs xmllint --noout on the file: 0 when well formed, -1 when xmllint is missing.
int XmlLint(const std::filesystem::path& file);
/// A test failure unless xmllint finds the file well formed (nothing when xmllint is missing).
void ExpectWellFormedXml(const std::filesystem::path& file);

}  // namespace model_test
