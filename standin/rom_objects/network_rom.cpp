// The network generated into a reduced-order model by the wrapper library and solved steady.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "rom/kelvane.h"
#include "standin/rom_objects/rom_objects.h"
#include "standin/rom_objects/rom_solve.h"

namespace standin_rom {

namespace fs = std::filesystem;

// The three steps are chained with &&, so the first one that fails ends the run and its message
// stays in error. Their order matters: the model and input.json must be in the folder before the
// solve, and the temperatures are read back from the folder after it.
bool GenerateAndSolve(NetworkAssembly& network, const std::wstring& folder, double ambient, std::string& error) {
  return WriteNetworkModel(network, folder, ambient, error) && SolveNetworkModel(folder, error) &&
         ReadNetworkResults(network, folder, error);
}

// Node i of the network becomes cell i and probe i + 1, named T1, T2 and so on. ReadNetworkResults
// relies on this order to give each temperature back to its node, so both must walk the nodes
// alike. On failure error is set, and files written so far stay in the folder.
bool WriteNetworkModel(NetworkAssembly& network, const std::wstring& folder, double ambient, std::string& error) {
  const std::size_t n = network.Size();
  if (n == 0) {
    error = "the network has no nodes";
    return false;
  }
  // Links name their other node by key, while the model wants cell indices. If two nodes had the
  // same key, the later one would win here.
  std::map<std::wstring, int> cellOfKey;
  for (std::size_t i = 0; i < n; ++i) cellOfKey[network.Node(i)->GetKey().str()] = static_cast<int>(i);
  std::vector<double> mass(n), volume(n, 1e-6);
  std::vector<int32_t> from, to, ambientCells, surfaces;
  std::vector<double> shareA, shareB, cellPart, unitPart;
  std::vector<std::vector<int32_t>> sourceCells;
  std::vector<double> powers;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& node = network.Node(i);
    mass[i] = node->capacitance->Value();
    // A link is held by one of its two nodes; its resistance is split evenly between the cells.
    for (const auto& [key, link] : node->Links()) {
      const auto other = cellOfKey.find(key);
      // A link to a key outside this network is skipped before its resistance is looked at, so it
      // cannot make the model fail.
      if (other == cellOfKey.end()) continue;
      const double r = link->resistance->Value();
      // Written as a negation so that NaN is refused together with zero and negative values.
      if (!(r > 0)) {
        error = "a link of node " + platform::ToUtf8(node->GetName().str()) + " has no positive resistance";
        return false;
      }
      from.push_back(static_cast<int32_t>(i));
      to.push_back(other->second);
      // The halves lie in series between the two cells: a link of 10 K/W becomes 5 and 5, which
      // adds up to 10 again.
      shareA.push_back(r / 2);
      shareB.push_back(r / 2);
    }
    // Zero, a negative value or NaN means that the node has no path of its own to the ambient.
    if (const double r = node->ambientResistance->Value(); r > 0) {
      ambientCells.push_back(static_cast<int32_t>(i));
      surfaces.push_back(0);
      cellPart.push_back(0.0);
      unitPart.push_back(r);  // at a coefficient of 1 the face part is the whole resistance
    }
    // Sources are numbered by their place in this list, not by node: powers of 5, 0 and 3 W give
    // Q1 on cell 0 and Q2 on cell 2. A negative power is kept as a source.
    if (const double q = node->power->Value(); q != 0) {
      sourceCells.push_back({static_cast<int32_t>(i)});
      powers.push_back(q);
    }
  }
  if (ambientCells.empty()) {
    error = "no node has a resistance to the ambient: the network has no steady state";
    return false;
  }
  kelvane::Kelvane k;
  k.setInitialTemperature(ambient);
  k.setCellVolumeData(static_cast<int32_t>(n), volume.data());
  k.setCellThermalMassData(static_cast<int32_t>(n), mass.data());
  k.setInternalResistanceData(static_cast<int32_t>(from.size()), from.data(), to.data(), shareA.data(), shareB.data());
  k.setExternalResistanceData(static_cast<int32_t>(ambientCells.size()), ambientCells.data(), surfaces.data(),
                              cellPart.data(), unitPart.data());
  // Each probe covers one cell with weight 1, so it reads that cell's own temperature. The vectors
  // get their full size here because the pointers taken in the loop would dangle if they grew
  // later.
  std::vector<int32_t> cells(n), ones(n, 1);
  std::vector<const int32_t*> probeCells(n);
  std::vector<double> weight(n, 1.0);
  std::vector<const double*> weights(n);
  std::vector<std::wstring> probeNames(n);
  for (std::size_t i = 0; i < n; ++i) {
    cells[i] = static_cast<int32_t>(i);
    probeCells[i] = &cells[i];
    weights[i] = &weight[i];
    probeNames[i] = L"T" + std::to_wstring(i + 1);
  }
  k.setProbeData(static_cast<int32_t>(n), ones.data(), probeCells.data(), weights.data());
  std::vector<const wchar_t*> probeNamePtrs;
  for (const auto& p : probeNames) probeNamePtrs.push_back(p.c_str());
  k.setProbeNames(static_cast<int32_t>(n), probeNamePtrs.data());
  std::vector<int32_t> sourceCounts;
  std::vector<const int32_t*> sourcePtrs;
  std::vector<std::wstring> sourceNames;
  for (std::size_t s = 0; s < sourceCells.size(); ++s) {
    sourceCounts.push_back(1);
    // sourceCells is complete by now, so these pointers into its inner vectors stay valid.
    sourcePtrs.push_back(sourceCells[s].data());
    sourceNames.push_back(L"Q" + std::to_wstring(s + 1));
  }
  // The name pointers need a loop of their own: while sourceNames still grows, its strings may
  // move, and a short string can carry its characters along inside the object.
  std::vector<const wchar_t*> sourceNamePtrs;
  for (const auto& s : sourceNames) sourceNamePtrs.push_back(s.c_str());
  k.setSourceData(static_cast<int32_t>(sourceCounts.size()), sourceCounts.data(), sourcePtrs.data());
  k.setSourceNames(static_cast<int32_t>(sourceNamePtrs.size()), sourceNamePtrs.data());
  k.setSourceValues(static_cast<int32_t>(powers.size()), powers.data());
  const int32_t ambientCount = static_cast<int32_t>(ambientCells.size());
  const int32_t* ambientPtr[] = {ambientCells.data()};
  k.setHTCData(1, &ambientCount, ambientPtr);
  const wchar_t* htcNames[] = {L"Ambient"};
  k.setHtcNames(1, htcNames);
  // The coefficient has to be 1 for the ambient resistances above to count in full, and it must
  // agree with the value written for "Ambient" in input.json.
  const double h = 1.0;
  k.setHTCValues(1, &h);
  k.setHTCAmbients(1, &ambient);
  const double low = 0.5, high = 2.0;
  const fs::path root = platform::PathFromWide(folder);
  std::error_code ec;
  // Creating "out" creates the root folder too. The error_code form does not throw; a root that is
  // missing afterwards shows up when the model or the input is written.
  fs::create_directories(root / "out", ec);
  // The model is saved only if generating it succeeded; either failure gives the same message.
  if (!k.generateModel(1, 1.0, 1, &low, &high, nullptr, L"") ||
      !k.saveModel(platform::WidePath(root / "model").c_str(), false, false, false, true, L"")) {
    error = "the reduced-order model could not be generated";
    return false;
  }
  // The input repeats the probe and source names given to the model, with ids counted from 1. The
  // ambient temperature serves both as the start temperature and as the constant temperature
  // behind the "Ambient" coefficient.
  nlohmann::json input;
  input["T_initial"] = ambient;
  input["probes"] = nlohmann::json::array();
  for (std::size_t i = 0; i < n; ++i)
    input["probes"].push_back({{"id", i + 1}, {"name", platform::ToUtf8(probeNames[i])}});
  input["sources"] = nlohmann::json::array();
  for (std::size_t s = 0; s < powers.size(); ++s)
    input["sources"].push_back(
        {{"id", s + 1}, {"name", platform::ToUtf8(sourceNames[s])}, {"type", "constant"}, {"value", powers[s]}});
  input["htcs"] = nlohmann::json::array(
      {{{"id", 1}, {"name", "Ambient"}, {"ambient", {{"type", "constant"}, {"value", ambient}}},
        {"value", {{"type", "constant"}, {"value", 1.0}}}}});
  std::ofstream inputFile(root / "input.json");
  inputFile << platform::DumpJson(input, 1);
  // Flushing pushes the buffered text out now, so a full disk is noticed here and not in the
  // destructor. A file that could not be opened fails here as well, since its stream is already in
  // a failed state.
  if (!inputFile.flush()) {
    error = "the solver input could not be written";
    return false;
  }
  return true;
}

// Temperatures are matched to nodes by position alone; the ids and names in the file are not
// compared.
bool ReadNetworkResults(NetworkAssembly& network, const std::wstring& folder, std::string& error) {
  const fs::path root = platform::PathFromWide(folder);
  const std::size_t n = network.Size();
  std::ifstream in(root / "out" / "Temperatures.json");
  const nlohmann::json temps = platform::ParseJson<nlohmann::json>(in, false);
  if (temps.is_discarded() || !temps.is_object() || !temps.contains("probes")) {
    error = "the solve wrote no temperatures";
    return false;
  }
  // The file comes from another process: every probe must be an object with a number, or the
  // results are refused whole.
  const nlohmann::json& probes = temps["probes"];
  // Fewer probes than nodes are refused, while extra ones at the end are ignored.
  if (!probes.is_array() || probes.size() < n) {
    error = "the solve wrote no temperatures";
    return false;
  }
  std::vector<double> values;
  for (std::size_t i = 0; i < n; ++i) {
    const nlohmann::json& probe = probes[i];
    // The order of the tests matters: reading a missing key from a const JSON object is undefined,
    // so contains must come before the subscript.
    if (!probe.is_object() || !probe.contains("value") || !probe["value"].is_number()) {
      error = "the solve's temperatures cannot be read: probe " + std::to_string(i + 1) + " has no number";
      return false;
    }
    values.push_back(probe["value"].get<double>());
  }
  // The old results are dropped only once every value has been read, so a failed read leaves them
  // as they were.
  network.results.clear();
  for (std::size_t i = 0; i < n; ++i) network.results[network.Node(i)->GetKey().str()] = values[i];
  return true;
}

}  // namespace standin_rom
