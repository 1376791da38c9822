// A rod of cells built through the wrapper's setters, and a private temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rom/internal.h"

namespace rodtest {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "kelvane_test_XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::wstring W(const std::string& sub = "") const { return platform::WidePath(sub.empty() ? path : path / sub); }
  fs::path path;
};

inline std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// n cells of capacity c joined by r (the two cells' shares, split 3 : 7); the last cell meets the
// surface through its own rCell and the face's rUnit at h = 1; the source heats cell 0.
// Probes: "Tip" (cell 0), "Base" (last cell); the maximum "Hot spot".
struct Rod {
  int n = 20;
  double c = 5.0, r = 0.05, rCell = 0.1, rUnit = 2.0, h = 10.0, ambient = 300.0, power = 20.0,
         initial = 300.0;

  void Set(kelvane::Kelvane& k) const {
    std::vector<double> mass(n, c), vol(n, 1e-6);
    k.setCellVolumeData(n, vol.data());
    k.setCellThermalMassData(n, mass.data());
    std::vector<int32_t> from, to;
    std::vector<double> shareA, shareB;
    for (int i = 0; i + 1 < n; ++i) {
      from.push_back(i);
      to.push_back(i + 1);
      shareA.push_back(0.3 * r);
      shareB.push_back(0.7 * r);
    }
    k.setInternalResistanceData(n - 1, from.data(), to.data(), shareA.data(), shareB.data());
    const int32_t cell = n - 1, surface = 0;
    k.setExternalResistanceData(1, &cell, &surface, &rCell, &rUnit);
    const int32_t one = 1;
    const int32_t first = 0, last = n - 1;
    const int32_t* probeCells[] = {&first, &last};
    const double w = 1.0;
    const double* weights[] = {&w, &w};
    const int32_t counts[] = {1, 1};
    k.setProbeData(2, counts, probeCells, weights);
    std::vector<int32_t> all(n);
    for (int i = 0; i < n; ++i) all[i] = i;
    const int32_t allCount = n;
    const int32_t* allCells[] = {all.data()};
    k.setMaxTempProbeData(1, &allCount, allCells);
    const int32_t* sourceCells[] = {&first};
    k.setSourceData(1, &one, sourceCells);
    const int32_t* htcCells[] = {&last};
    k.setHTCData(1, &one, htcCells);
    const wchar_t* sources[] = {L"Chip 1"};
    k.setSourceNames(1, sources);
    const wchar_t* probes[] = {L"Tip", L"Base"};
    k.setProbeNames(2, probes);
    const wchar_t* maxProbes[] = {L"Hot spot"};
    k.setMaxTempProbeNames(1, maxProbes);
    const wchar_t* htcs[] = {L"Fin surface"};
    k.setHtcNames(1, htcs);
    k.setHTCValues(1, &h);
    k.setHTCAmbients(1, &ambient);
    k.setSourceValues(1, &power);
    k.setInitialTemperature(initial);
  }
  // Steady temperature of cell i.
  double Steady(int i) const { return ambient + power * (rCell + rUnit / h + (n - 1 - i) * r); }

  // Generates and saves the model into folder; true on success.
  bool Save(const std::wstring& folder, bool matrices = false, bool netlist = false) const {
    kelvane::Kelvane k;
    Set(k);
    const double low = 1, high = 100;
    if (!k.generateModel(4, 0.5, 1, &low, &high, nullptr, L"")) return false;
    return k.saveModel(folder.c_str(), netlist, matrices, false, false, L"");
  }
};

inline const char* StationaryInput() {
  return R"({"T_initial": 300.0,
    "probes": [{"id": 1, "name": "Tip"}, {"id": 3, "name": "Hot spot", "type": "max"}],
    "sources": [{"id": 1, "name": "Chip 1", "type": "constant", "value": 20.0}],
    "htcs": [{"id": 1, "name": "Fin surface", "ambient": {"type": "constant", "value": 300.0},
              "value": {"type": "constant", "value": 10.0}}]})";
}

inline std::string PythonWith(const std::string& module) {
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(p) + " -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0) return p;
  return {};
}

}  // namespace rodtest
