// Propagation of one change through a 20-level diamond lattice of formulas (each
// level's two formulas follow both of the level above), and a discharge module
// run to a 10⁴-row table, each beside a plain C++ evaluation of the same
// formulas in dependency order. Prints the ratios after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/bench_support.h"
#include "calculator/catalogue.h"
#include "calculator/discharge.h"
#include "calculator/relation_eval.h"
#include "calculator/relations.h"

namespace {

constexpr int levels = 20;

int HeaderRow(int level, int j) { return 2 + 2 * (2 * level + j); }

numaro::CNumaroDoc Lattice() {
  numaro::CNumaroDoc doc;
  const auto* kind = numaro::FindKindByClass("CFormula_Volume_Rate");  // Vol = V·A
  for (int l = 0; l < levels; ++l)
    for (int j = 0; j < 2; ++j) {
      auto f = numaro::MakeFormula(*kind, HeaderRow(l, j));
      f->m_pParams[2]->m_dValue = 0.5;
      f->m_pParams[2]->m_bDefined = true;
      f->m_pParams[1]->m_bDefined = true;
      doc.formulas.push_back(std::move(f));
    }
  for (int l = 1; l < levels; ++l)
    for (int j = 0; j < 2; ++j) {
      doc.BlockParameter(HeaderRow(l, j), 3)->m_strLabel =
          "V=A" + std::to_string(HeaderRow(l - 1, 0)) + "+A" + std::to_string(HeaderRow(l - 1, 1));
      doc.LinkRelation(HeaderRow(l, j), 3);
    }
  return doc;
}

void BM_LatticeEngine(benchmark::State& state) {
  numaro::CNumaroDoc doc = Lattice();
  doc.SetBlockValue(HeaderRow(0, 1), 3, 1.0);  // the second input, fixed as the plain side has it
  // The result read where it lives, as the plain side reads its array: not searched for each time.
  const numaro::CParameter* last = doc.BlockParameter(HeaderRow(levels - 1, 1), 2);
  double v = 1.0;
  for (auto _ : state) {
    doc.SetBlockValue(HeaderRow(0, 0), 3, v);
    v += 1e-3;
    benchmark::DoNotOptimize(last->m_dValue);
  }
  // The same work on both sides: the lattice's last value for one input.
  doc.SetBlockValue(HeaderRow(0, 0), 3, 2.0);
  state.counters["check"] = doc.BlockParameter(HeaderRow(levels - 1, 1), 2)->m_dValue;
}
BENCHMARK(BM_LatticeEngine);

void BM_LatticePlain(benchmark::State& state) {
  double vol[levels][2], area[levels][2];
  for (auto& a : area) a[0] = a[1] = 0.5;
  auto propagate = [&](double v) {
    vol[0][0] = v * area[0][0];
    vol[0][1] = 1.0 * area[0][1];
    for (int l = 1; l < levels; ++l)
      for (int j = 0; j < 2; ++j) vol[l][j] = (vol[l - 1][0] + vol[l - 1][1]) * area[l][j];
  };
  double v = 1.0;
  for (auto _ : state) {
    propagate(v);
    v += 1e-3;
    benchmark::DoNotOptimize(vol[levels - 1][1]);
  }
  propagate(2.0);
  state.counters["check"] = vol[levels - 1][1];
}
BENCHMARK(BM_LatticePlain);

// The floor of an evaluation without native code: the same lattice as one flat list, each
// relation a compiled program run over its two slots and each formula its kind's solver
// called through the table, with nothing planned, checked or marked on the way.
void BM_LatticeFloor(benchmark::State& state) {
  const auto* kind = numaro::FindKindByClass("CFormula_Volume_Rate");
  double values[levels][2][3] = {};  // per formula: Vol, V, A (list order)
  for (auto& level : values)
    for (auto& f : level) f[2] = 0.5;
  struct Link {
    numaro::RelationProgram program;
    const double* slots[2];
  };
  std::vector<Link> links(2 * levels);
  for (int l = 1; l < levels; ++l)
    for (int j = 0; j < 2; ++j) {
      Link& link = links[static_cast<std::size_t>(2 * l + j)];
      if (!link.program.Compile("A" + std::to_string(HeaderRow(l - 1, 0)) + "+A" + std::to_string(HeaderRow(l - 1, 1))))
        state.SkipWithError("the relation does not compile");
      link.slots[0] = &values[l - 1][0][0];
      link.slots[1] = &values[l - 1][1][0];
    }
  double v = 1.0;
  for (auto _ : state) {
    values[0][0][1] = v;
    values[0][1][1] = 1.0;
    for (int j = 0; j < 2; ++j) values[0][j][0] = kind->solve(0, values[0][j]);
    for (int l = 1; l < levels; ++l)
      for (int j = 0; j < 2; ++j) {
        const Link& link = links[static_cast<std::size_t>(2 * l + j)];
        link.program.Run(link.slots, values[l][j][1]);
        values[l][j][0] = kind->solve(0, values[l][j]);
      }
    v += 1e-3;
    benchmark::DoNotOptimize(values[levels - 1][1][0]);
  }
}
BENCHMARK(BM_LatticeFloor);

numaro::DischargeInputs Air() { return {100e5, 300.0, 0.029, 0.05, 1e5, 0.8, 0.005, 1.4, 9998}; }

void BM_ModuleEngine(benchmark::State& state) {
  numaro::CNumaroDoc doc;
  doc.modules.push_back(numaro::MakeModule(2));
  auto& m = *doc.modules[0];
  const auto in = Air();
  const double v[] = {in.p0, in.T0, in.molar_mass, in.volume, in.pa, in.mu, in.diameter, in.k, in.outputs};
  for (int i = 0; i < 9; ++i) {
    m.FindInput(3 + i)->m_dValue = v[i];
    m.FindInput(3 + i)->m_bDefined = true;
  }
  for (auto _ : state) {
    numaro::RunModule(doc, m);
    benchmark::DoNotOptimize(doc.cells.size());
  }
  state.counters["rows"] = m.m_nRowCount - 3;
}
BENCHMARK(BM_ModuleEngine)->Unit(benchmark::kMillisecond);

void BM_ModulePlain(benchmark::State& state) {
  for (auto _ : state) {
    const auto result = numaro::RunDischarge(Air());
    benchmark::DoNotOptimize(result.rows.data());
  }
  state.counters["rows"] = static_cast<double>(numaro::RunDischarge(Air()).rows.size());
}
BENCHMARK(BM_ModulePlain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter,
                             {"BM_LatticeEngine", "BM_LatticePlain", "BM_LatticeFloor", "BM_ModuleEngine", "BM_ModulePlain"},
                             bench::kMinRounds))
    return 1;
  bench::PrintLoad();
  std::printf("\ntime ratios:\n");
  bench::PrintTimeRatio(reporter, "  lattice, engine / plain C++", "BM_LatticeEngine", "BM_LatticePlain", "<= 5");
  bench::PrintTimeRatio(reporter, "  lattice, floor (interpreted relations, table solvers) / plain C++", "BM_LatticeFloor",
                        "BM_LatticePlain", "none");
  bench::PrintTimeRatio(reporter, "  lattice, engine / floor", "BM_LatticeEngine", "BM_LatticeFloor", "none");
  bench::PrintTimeRatio(reporter, "  module, engine / plain calculation", "BM_ModuleEngine", "BM_ModulePlain", "none");
  const bool same = bench::SameWork(reporter, "BM_LatticeEngine", "BM_LatticePlain", "check") &&
                    bench::SameWork(reporter, "BM_ModuleEngine", "BM_ModulePlain", "rows");
  benchmark::Shutdown();
  return same ? 0 : 1;
}
