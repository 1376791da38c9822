/*
 * Produces sample compare input from one example document: it solves the model once per
 * configuration, writes each result set to its own folder and returns the projects that point at
 * them. It also supplies the document's units converter, and wraps such a converter for code that
 * holds std::shared_ptr.
 */
#include "panels/compare/heatsink_sample.h"

#include <fstream>

#include "platform/base/guid.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "standin/solver/goal_progress.h"
#include "standin/solver/result_files.h"
#include "standin/solver/standin_model.h"

namespace compare_panel {

std::vector<CompareProject> WriteHeatsinkConfigurations(const std::filesystem::path& standinJson,
                                                        const std::filesystem::path& folder, std::string& error) {
  std::ifstream in(standinJson);
  const standin::Json doc = platform::ParseJson<standin::Json>(in, false);
  if (doc.is_discarded()) {
    error = "the example document cannot be read";
    return {};
  }
  struct Variant {
    const char* configuration;
    double finHeight;
  };
  std::vector<CompareProject> projects;
  for (const Variant v : {Variant{"Default", -1}, Variant{"Tall fins", 0.03}}) {
    // Each variant starts from a fresh copy, so one variant's edit cannot carry over to the next.
    standin::Json edited = doc;
    // A height of -1 keeps the document's own FinHeight; only a positive one replaces it.
    if (v.finHeight > 0)
      for (auto& d : edited["dimensions"])
        if (d.value("name", std::string()) == "FinHeight") d["value"] = v.finHeight;
    const auto model = standin::StandinModel::FromJson(edited, error);
    // One failing variant empties the whole answer, though result files already written for an
    // earlier one stay on disk.
    if (!model) return {};
    std::vector<standin::GoalResult> goals;
    for (const auto& g : model->goals()) {
      const auto value = model->FinalValue(g);
      // A goal without a final value is left out of the results.
      if (!value) continue;
      standin::GoalResult r;
      r.name = g.name;
      r.uuid = g.uuid;
      r.average = *value;
      r.kind = g.kind;
      goals.push_back(std::move(r));
    }
    const auto out = folder / v.configuration;
    std::filesystem::create_directories(out);
    if (!standin::ResultWriter(out, platform::NewGuid()).WriteProjectResults(goals, false, nullptr)) {
      error = "the results of " + std::string(v.configuration) + " cannot be written";
      return {};
    }
    const std::wstring name = platform::FromUtf8(v.configuration);
    // These names must match the files the result writer makes; their existence is not checked
    // here.
    projects.push_back({name, name, platform::WidePath(out / "r_00001.fld"), platform::WidePath(out / "r_00001.cpt")});
  }
  return projects;
}

boost::shared_ptr<IZNQUIUnitsConverterExt> HeatsinkUnits(const std::filesystem::path& standinJson) {
  std::ifstream in(standinJson);
  const standin::Json doc = platform::ParseJson<standin::Json>(in, false);
  // A discarded or non-object document yields empty units, and the test keeps value() from being
  // called on a non-object.
  return standin::MakeDocumentUnits(doc.is_object() ? doc.value("units", standin::Json::object())
                                                    : standin::Json::object());
}

std::shared_ptr<IZNQUIUnitsConverter> AsSessionUnits(
    const boost::shared_ptr<IZNQUIUnitsConverterExt>& units) {
  if (!units) return nullptr;
  boost::shared_ptr<IZNQUIUnitsConverterExt> held = units;
  // The deleter does not delete: it holds a boost reference and drops it when the last std owner
  // goes, so the object lives while either kind of pointer has an owner. The lambda is mutable
  // because reset changes its captured copy.
  return std::shared_ptr<IZNQUIUnitsConverter>(held.get(),
                                               [held](IZNQUIUnitsConverter*) mutable { held.reset(); });
}

}  // namespace compare_panel
