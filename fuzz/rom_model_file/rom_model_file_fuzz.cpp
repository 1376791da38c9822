// Any bytes as a model folder's "model.rom": loaded or refused, never a crash. A model that
// loads saves to a file that loads to a model saving the very same file, and it solves: a
// stationary solve at its own loads and a short transient one either refuse (false, or an
// exception as its callers take it) or give a value for every probe and surface.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "platform/base/text.h"
#include "platform/rom_engine/qelvar.h"

namespace fs = std::filesystem;

namespace {

using fuzz_support::Check;

std::string Saved(rom_engine::IRomModel& model, const fs::path& folder) {
  Check(model.save(platform::WidePath(folder), false, false, false, false));
  return fuzz_support::Read(folder / "model.rom");
}

// A transient solve is bounded by its work, which for a model asking millions of sub-steps is
// seconds on end: such models are solved steady only here, so that each input runs quickly.
constexpr long kMostSubstepsSolved = 4096;

void Solve(rom_engine::IRomModel& model, long substeps) {
  auto* solver = dynamic_cast<rom_engine::IRomModelSolver*>(&model);
  Check(solver != nullptr);
  std::vector<double> htc, ambient, power;
  model.getHtcValues(htc);
  model.getHtcAmbients(ambient);
  model.getSourceValues(power);
  std::vector<double> probes, surfaces, rates, cells;
  if (solver->solveStationary(htc, ambient, power, probes, surfaces, rates, cells))
    Check(probes.size() == static_cast<std::size_t>(model.getProbeCount()) && surfaces.size() == htc.size());

  std::vector<rom_engine::PointList> htcCurves, ambientCurves;
  for (std::size_t s = 0; s < htc.size(); ++s) {
    htcCurves.push_back({{0.0, htc[s]}});
    ambientCurves.push_back({{0.0, ambient[s]}});
  }
  std::vector<rom_engine::source_function_entry> sources(power.size());
  for (std::size_t s = 0; s < power.size(); ++s) {
    auto f = ROM::createUserFunctionByType(ROM::PiecewiseLinear);
    f->times = {0.0};
    f->values = {power[s]};
    sources[s].state = 1;
    sources[s].functions.push_back(f);
  }
  if (substeps > kMostSubstepsSolved) return;
  std::vector<std::vector<double>> probeSeries, surfaceSeries, rateSeries, sourcePowers;
  std::vector<double> extra1, extra2;
  if (solver->solveTransient(htcCurves, ambientCurves, model.getInitialTemperature(), {0.0, 0.5, 1.0}, sources,
                             probeSeries, surfaceSeries, rateSeries, sourcePowers, extra1, extra2))
    Check(probeSeries.size() == static_cast<std::size_t>(model.getProbeCount()) &&
          surfaceSeries.size() == htc.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ScratchFolder scratch("rom_model_file_fuzz");
  if (!scratch.ok()) return 0;
  std::error_code ec;
  fs::create_directories(scratch.path() / "in", ec);
  fuzz_support::Write(scratch.path() / "in" / "model.rom", std::string(reinterpret_cast<const char*>(data), size));
  rom_engine::RomEngine engine;
  auto model = engine.loadModel(platform::WidePath(scratch.path() / "in"));
  if (!model) return 0;
  const std::string first = Saved(*model, scratch.path() / "first");
  auto again = engine.loadModel(platform::WidePath(scratch.path() / "first"));
  Check(again != nullptr);
  Check(Saved(*again, scratch.path() / "second") == first);
  long substeps = 0;
  try {
    substeps = nlohmann::json::parse(first).at("substeps").get<long>();
  } catch (const std::exception&) {
    Check(false);  // a saved model always says its sub-steps
  }
  try {
    Solve(*model, substeps);
  } catch (const std::exception&) {
  }
  return 0;
}
