// The conversion of a generated manifold of pipes, bends and T junctions (a header with a
// branch at every metre: out, a quarter bend, along) from its fluid body to the export
// archive, stage by stage: skeletons, segment samples, topology, ranks, network, elements
// document, the eleven files and the archive. Beside it the peer: the OpenCASCADE sweeps that
// build the manifold's fluid volume. Both sides take the same graph; the conversion must find
// every piece of it (one component per straight or bent edge, one junction per branch).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

#include <TopoDS_Shape.hxx>
#include <boost/pointer_cast.hpp>

#include "bench/common/bench_support.h"
#include "panels/cad_abstraction/skeleton_samples.h"
#include "panels/cad_abstraction/sorted_joints.h"
#include "panels/cad_abstraction/tolerances.h"
#include "panels/cad_abstraction/topology.h"
#include "panels/network1d/elements_document.h"
#include "panels/network1d/export_files.h"
#include "panels/network1d/network_building.h"
#include "standin/kernel/vrx.h"
#include "standin/skeleton/skeleton.h"
#include "standin/skeleton/sweep_model.h"
#include "standin/skeleton/sweep_solid.h"

namespace {

namespace yk = cad_abstraction::yk;
using Clock = std::chrono::steady_clock;

// The generated manifold of the skeleton builder: a header with a branch (pipe, quarter bend,
// pipe) at every metre, 4 edges per branch and one more for the header's end.
sweep::Graph Manifold(int pieces) { return sweep::Manifold(std::max(1, pieces / 4)); }

struct Model {
  sweep::Graph graph;
  boost::shared_ptr<VRX::IBody> body;
};

const Model& ModelOf(int pieces) {
  static std::map<int, Model> models;
  auto it = models.find(pieces);
  if (it == models.end()) {
    Model m{Manifold(pieces), nullptr};
    m.body = sweep::MakeFluidBody(m.graph);
    it = models.emplace(pieces, std::move(m)).first;
  }
  return it->second;
}

// The conversion's work, checked against the graph on both sides.
std::map<int, long> g_components, g_junctions, g_edges, g_swept;

void BM_Conversion(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  const Model& model = ModelOf(pieces);
  if (!model.body) {
    state.SkipWithError("the fluid body could not be built");
    return;
  }
  bench::ScratchDir scratch("cad1d-bench-");
  // Level 12: the manifold's bends (R/D 3) stay bends, below its 3.18.
  cad_abstraction::ToleranceValues levels;
  levels.centre_drift = levels.radius_variation = levels.max_radius_over_diameter = levels.area_difference =
      levels.min_normalised_length = levels.min_mitre_angle = levels.cone_angle = 12;
  const auto tolerances = cad_abstraction::SelectTolerances(cad_abstraction::DefaultToleranceTable(), levels);
  std::map<std::string, double> stage;
  for (auto _ : state) {
    auto t = Clock::now();
    auto lap = [&](const char* name) {
      const auto now = Clock::now();
      stage[name] += std::chrono::duration<double>(now - t).count();
      t = now;
    };
    znq_shared_array<cad_abstraction::SkeletonBuilderTask> tasks;
    cad_abstraction::SkeletonBuilderTask task;
    task.body = boost::dynamic_pointer_cast<VRX::ISolidBody>(model.body);
    task.lengthScale = 0.1;
    tasks.push_back(task);
    cad_abstraction::SkeletonArray skeletons;
    if (!cad_abstraction::BuildSkeletons(tasks, skeletons, {})) {
      state.SkipWithError("no skeleton");
      return;
    }
    lap("skeletons");
    auto samples = cad_abstraction::CreateSamples(skeletons, {});
    lap("samples");
    auto topology = cad_abstraction::topol::CreateTopology(skeletons, samples->SegmentSamples(), 0.1, {});
    lap("topology");
    auto sorted = cad_abstraction::topol::CreateTopolSortedJoints(topology, {{0, 0, 0}});
    lap("ranks");
    auto entities = yk::CreateNetworkEntities(*topology, tolerances, *sorted);
    lap("network");
    const std::string text = one_dim_elements::make_document_text(*entities, {});
    lap("elements");
    yk::ExportHeader info{"1.0", "manifold", "Default", "manifold.asm", entities->lines(), entities->junctions()};
    {
      yk::ExportStaging staging(scratch.path() / "manifold.cad2yk");
      yk::WriteNetworkExportFiles(staging.folder(), entities->lines(), entities->junctions(), info, skeletons,
                                  *topology, samples->SegmentSamples(), text);
      std::ofstream(staging.folder() / yk::kTriangulationFile) << "solid\n";
      lap("files");
      staging.Pack();
    }
    lap("archive");
    long components = 0;
    for (const auto& l : entities->lines()) components += static_cast<long>(l.size() / 2);
    g_components[pieces] = components;
    g_junctions[pieces] = static_cast<long>(entities->junctions().size());
  }
  g_edges[pieces] = static_cast<long>(model.graph.edges.size());
  for (const auto& [name, seconds] : stage) {
    state.counters[name + "_ms"] = 1000 * seconds / static_cast<double>(state.iterations());
  }
}

void BM_Sweep(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  const sweep::Graph graph = Manifold(pieces);
  for (auto _ : state) {
    const TopoDS_Shape solid = sweep::SweepSolid(graph, 0);
    if (solid.IsNull()) {
      state.SkipWithError("the sweeps failed");
      return;
    }
    g_swept[pieces] = static_cast<long>(graph.edges.size());
  }
}

BENCHMARK(BM_Conversion)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Sweep)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintRatios(const bench::RecordingReporter& r, const std::string& ours, const std::string& peer,
                 const char* what) {
  const auto* a = r.Find(ours);
  const auto* b = r.Find(peer);
  if (!a || !b) return;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < std::min(a->real.size(), b->real.size()); ++i)
    if (b->real[i] > 0) ratios.push_back(a->real[i] / b->real[i]);
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  bench::PrintLoad();
  std::printf("ratio (real time) %s: min %.3f, median %.3f, max %.3f over %zu rounds\n", what, ratios.front(),
              ratios[ratios.size() / 2], ratios.back(), ratios.size());
}

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter,
                             {"BM_Conversion/100", "BM_Sweep/100/iterations:1", "BM_Conversion/1000/iterations:1", "BM_Sweep/1000"}, 3))
    return 1;
  for (const auto& [pieces, edges] : g_edges) {
    // Every edge of the graph is one component (the main run is split at each branch), each
    // branch a junction.
    const long expected_junctions = (edges - 1) / 4;
    if (g_components[pieces] != edges || g_junctions[pieces] != expected_junctions || g_swept[pieces] != edges) {
      std::printf("different work at %d pieces: %ld components and %ld junctions for %ld edges (swept %ld)\n",
                  pieces, g_components[pieces], g_junctions[pieces], edges, g_swept[pieces]);
      return 1;
    }
    std::printf("same work at %d pieces: %ld edges, %ld components, %ld junctions\n", pieces, edges,
                g_components[pieces], g_junctions[pieces]);
  }
  PrintRatios(reporter, "BM_Conversion/100/iterations:1", "BM_Sweep/100/iterations:1", "conversion / sweep, 10^2 pieces");
  PrintRatios(reporter, "BM_Conversion/1000/iterations:1", "BM_Sweep/1000/iterations:1", "conversion / sweep, 10^3 pieces");
  PrintRatios(reporter, "BM_Conversion/1000/iterations:1", "BM_Conversion/100/iterations:1", "conversion growth 10^2 -> 10^3");
  PrintRatios(reporter, "BM_Sweep/1000/iterations:1", "BM_Sweep/100/iterations:1", "sweep growth 10^2 -> 10^3");
  benchmark::Shutdown();
  return 0;
}
