/*
 * Writes the files asked for after a run and records each outcome in the JSON summary.
 * RunBatchExports takes the options in a fixed order and gives each export an entry object, in
 * which a helper sets the path, a written flag and, on failure, a why text. Said repeats a failure
 * on standard error, and the results are joined into one bool. The helpers share the study passed
 * in, and the component export may change it by fitting surfaces.
 */
#include "study/tools/study-batch/batch_exports.h"

#include <cstdio>

#include "platform/base/text.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/rsm/adapters/study_tables.h"
#include "study/rsm/experiment_xml.h"

namespace fs = std::filesystem;

namespace {


bool ExportComponent(CParametricStudyDlg& study, const fs::path& path, nlohmann::ordered_json& out) {
  out["path"] = path.string();
  if (study.GetStudyMode() != modeCharacterization) {
    out["written"] = false;
    out["why"] = "only a characterization study exports a component";
    return false;
  }
  int code = 0;
  study.PrepareCharacterization(code);
  if (code != 0) {
    out["written"] = false;
    out["why"] = "the study's arms do not describe the component (code " + std::to_string(code) + ")";
    return false;
  }
  // A surface fitted before (a saved study brings none) is kept; otherwise it is fitted now.
  if (study.CharacterizationTable().Surface().errors.empty()) study.BuildCharacterizationSurfaces();
  // Looked at again after the fit: an error list that is still empty is how a failed fit is
  // recognised.
  const auto& surface = study.CharacterizationTable().Surface();
  if (surface.errors.empty()) {
    out["written"] = false;
    out["why"] = "the component's response surfaces could not be fitted";
    return false;
  }
  nlohmann::ordered_json errors = nlohmann::ordered_json::array();
  // An error without a value becomes a JSON null, so positions are kept: 0.1, none, 0.3 gives
  // [0.1, null, 0.3].
  for (const auto& e : surface.errors) errors.push_back(e ? nlohmann::ordered_json(*e) : nlohmann::ordered_json());
  out["fitErrors"] = errors;
  std::wstring why;
  const bool written = study.ExportCharacterizedComponent(platform::WidePath(path), &why);
  out["written"] = written;
  if (!written) out["why"] = platform::ToUtf8(why);
  return written;
}

bool ExportExperimentFile(CParametricStudyDlg& study, const fs::path& path, nlohmann::ordered_json& out) {
  out["path"] = path.string();
  ExperimentData data;
  std::wstring problem;
  if (!study.CollectExperiments(data, problem)) {
    out["written"] = false;
    out["why"] = platform::ToUtf8(problem);
    return false;
  }
  const bool written = study.WriteExperimentFile(data, path);
  out["written"] = written;
  out["arms"] = data.arms.size();
  if (!written) out["why"] = "the file cannot be written";
  return written;
}

bool CompareRows(CParametricStudyDlg& study, const BatchExportOptions& options, nlohmann::ordered_json& out) {
  const fs::path path = fs::absolute(*options.compareWorkbook);
  out["path"] = path.string();
  out["rows"] = {options.compareRows[0], options.compareRows[1]};
  std::wstring why;
  // The options count rows from 1 and this call from 0: the default rows 1 and 2 go in as 0 and 1.
  const bool written =
      study.CompareConfigurationsWorkbook(options.compareRows[0] - 1, options.compareRows[1] - 1, path, why);
  out["written"] = written;
  if (!written) out["why"] = platform::ToUtf8(why);
  return written;
}

}  // namespace

bool ParseCompareRows(const char* text, BatchExportOptions& options) {
  int a = 0, b = 0;
  char tail = 0;
  // The trailing %c catches text after the second number: "1,9" converts two items and passes,
  // "1,9x" converts three and "1" only one, so both are refused. The options stay untouched on a
  // refusal.
  if (std::sscanf(text, "%d,%d%c", &a, &b, &tail) != 2 || a < 1 || b < 1 || a == b) return false;
  options.compareRows[0] = a;
  options.compareRows[1] = b;
  return true;
}

namespace {

// An export that was not written says why on standard error, as well as in the summary.
bool Said(bool written, const char* what, const nlohmann::ordered_json& entry) {
  if (!written)
    std::fprintf(stderr, "study-batch: the %s %s was not written: %s\n", what,
                 entry.value("path", std::string()).c_str(), entry.value("why", std::string("no reason given")).c_str());
  return written;
}

}  // namespace

bool RunBatchExports(CParametricStudyDlg& study, const BatchExportOptions& options, nlohmann::ordered_json& summary) {
  bool ok = true;
  if (options.fmu) {
    nlohmann::ordered_json entry;
    // The export stands to the left of && so that it runs even after an earlier one failed. Said
    // takes entry by reference and reads it only once the export has filled it.
    ok = Said(ExportComponent(study, fs::absolute(*options.fmu), entry), "component FMU", entry) && ok;
    summary["fmu"] = entry;
  }
  if (options.experiments) {
    nlohmann::ordered_json entry;
    ok = Said(ExportExperimentFile(study, fs::absolute(*options.experiments), entry), "experiment file", entry) && ok;
    summary["experiments"] = entry;
  }
  if (options.compareWorkbook) {
    nlohmann::ordered_json entry;
    ok = Said(CompareRows(study, options, entry), "compare workbook", entry) && ok;
    summary["compare"] = entry;
  }
  return ok;
}
