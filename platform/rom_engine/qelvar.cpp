// The engine's models over the RC network, their file form and the source time functions.
#include "platform/rom_engine/qelvar.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "platform/base/json_integer.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "platform/rom_engine/rc_network.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace ROM {
namespace {

// Holds source functions of time and a thermal RC network model that can be generated, loaded,
// saved, exported and solved. The Kinds table drives the functions: creation by name or number
// sets the kind, and read then takes the parameters listed for it. RomEngine builds a RomModel
// from its carrier or from model.rom, and both ways end in Check before the caller gets the model.
// The solver methods turn curves and functions into Loads, pass them with the network to the
// solvers, and reduce the cell temperatures to probe and surface results.
const std::map<std::string, std::pair<int32_t, std::vector<std::string>>>& Kinds() {
  static const std::map<std::string, std::pair<int32_t, std::vector<std::string>>> kinds = {
      {"constant", {Constant, {"value"}}},
      {"linear", {Linear, {"baseLineTime", "baseLineValue", "gradient"}}},
      {"powerLaw", {PowerLaw, {"baseLineTime", "baseLineValue", "gradient", "powerIndex"}}},
      {"exponential", {Exponential, {"baseLineTime", "baseLineValue", "aCoefficient", "bCoefficient"}}},
      {"sinusoidal", {Sinusoidal, {"baseLineTime", "baseLineValue", "amplitude", "period"}}},
      {"gaussian", {Gaussian, {"amplitude", "mean", "standardDeviation"}}},
      {"pulse", {Pulse, {"baseLineTime", "baseLineValue", "amplitude", "riseTime", "highTime", "fallTime", "period"}}},
      {"doubleExponential", {DoubleExponential, {"baseLineTime", "amplitude", "decay", "rise"}}},
      {"PID", {PID, {"targetValue", "kp", "ki", "kd", "maxPower"}}},
      {"CSV", {CSV, {}}},
      {"piecewiseLinear", {PiecewiseLinear, {}}},
      {"step", {Step, {"valueInitial", "valueFinal", "time"}}},
  };
  return kinds;
}

std::vector<double> NumberArray(const json& source, const char* name) {
  // An absent field makes at() throw the JSON library's own exception, so the type test only sees
  // values that exist.
  const json& a = source.at(name);
  if (!a.is_array()) throw std::invalid_argument(std::string("'") + name + "' must be an array of numbers");
  std::vector<double> out;
  for (const json& v : a) {
    if (!v.is_number()) throw std::invalid_argument(std::string("'") + name + "' must be an array of numbers");
    out.push_back(v.get<double>());
  }
  return out;
}

}  // namespace

// Throws and gives no default, so that a solve cannot run on with a gain or target nobody
// supplied.
double FunctionTypeBase::parameter(const std::string& name) const {
  auto it = parameters.find(name);
  if (it == parameters.end()) throw std::invalid_argument("function parameter '" + name + "' missing");
  return it->second;
}

// kind must be set before this call, because it selects the parameter list. A linear source, for
// instance, needs baseLineTime, baseLineValue and gradient as numbers. The first missing one
// throws, and those read before it stay stored.
void FunctionTypeBase::read(const json& source) {
  for (const auto& [name, entry] : Kinds()) {
    if (entry.first != kind) continue;
    for (const std::string& p : entry.second) {
      if (!source.contains(p) || !source.at(p).is_number())
        throw std::invalid_argument("source parameter '" + p + "' missing or not a number");
      parameters[p] = source.at(p).get<double>();
    }
  }
  if (kind == PID) {
    // The number of the probe the controller follows. solveTransient counts the weighted probes
    // first and the maximum probes after them.
    const auto id = platform::JsonInteger<int32_t>(source.at("probeID"));
    if (!id) throw std::invalid_argument("source parameter 'probeID' must be a whole number within range");
    probeID = *id;
  } else if (kind == CSV) {
    const json& f = source.at("fileName");
    if (!f.is_string()) throw std::invalid_argument("source parameter 'fileName' must be a string");
    // Only the name is kept; the points are not read here. Until times and values are filled,
    // evaluate gives 0 for such a function.
    fileName = platform::FromUtf8(f.get<std::string>());
  } else if (kind == PiecewiseLinear) {
    times = NumberArray(source, "times");
    values = NumberArray(source, "values");
    if (times.size() != values.size()) throw std::invalid_argument("'times' and 'values' differ in length");
  }
}

// Answers for constants and point lists only. PID is worked out in solveTransient, which knows the
// temperatures; a function of another kind must be turned into points first, or it ends in the
// logic_error. The times must ascend for the search to work, and beyond either end the nearest
// value holds.
double FunctionTypeBase::evaluate(double t) const {
  if (kind == Constant) return parameter("value");
  if (kind == PiecewiseLinear || kind == CSV) {
    if (times.empty()) return 0.0;
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    // upper_bound gives the first time after t, so times[k] is greater than times[k - 1] and the
    // division is never by zero. With times 0 and 10, values 20 and 40 and t = 2.5, k is 1, w is
    // 0.25 and the result 25.
    const size_t k = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    const double w = (t - times[k - 1]) / (times[k] - times[k - 1]);
    return values[k - 1] + w * (values[k] - values[k - 1]);
  }
  throw std::logic_error("source function of kind " + std::to_string(kind) + " was not prepared for the solve");
}

std::shared_ptr<FunctionTypeBase> createUserFunctionByName(const std::string& type) {
  // The name must match in case: "PID" is found, "pid" gives nullptr.
  auto it = Kinds().find(type);
  if (it == Kinds().end()) return nullptr;
  return createUserFunctionByType(it->second.first);
}

std::shared_ptr<FunctionTypeBase> createUserFunctionByType(int32_t kind) {
  // A kind numbered above Step is refused here, so this bound has to move when one is added to the
  // table.
  if (kind < Constant || kind > Step) return nullptr;
  auto f = std::make_shared<FunctionTypeBase>();
  f->kind = kind;
  return f;
}

}  // namespace ROM

namespace rom_engine {
namespace {

// The words of the modelling language an identifier may not be (compared without case), and
// the names the written model itself uses.
bool IsReservedVhdlWord(const std::string& lower) {
  // The words are all lower case because the caller folds the name with Lower; an entry with a
  // capital would never match.
  static const std::set<std::string> words = {
      "abs", "access", "across", "after", "alias", "all", "and", "architecture", "array", "assert",
      "attribute", "begin", "block", "body", "break", "buffer", "bus", "case", "component", "configuration",
      "constant", "disconnect", "downto", "else", "elsif", "end", "entity", "exit", "file", "for", "function",
      "generate", "generic", "group", "guarded", "if", "impure", "in", "inertial", "inout", "is", "label",
      "library", "limit", "linkage", "literal", "loop", "map", "mod", "nand", "nature", "new", "next", "noise",
      "nor", "not", "null", "of", "on", "open", "or", "others", "out", "package", "port", "postponed",
      "procedural", "procedure", "process", "protected", "pure", "quantity", "range", "record", "reference",
      "register", "reject", "rem", "report", "return", "rol", "ror", "select", "severity", "shared", "signal",
      "sla", "sll", "spectrum", "sra", "srl", "subnature", "subtype", "terminal", "then", "through", "to",
      "tolerance", "transport", "type", "unaffected", "units", "until", "use", "variable", "wait", "when",
      "while", "with", "xnor", "xor", "ieee", "std", "thermal", "thermal_systems"};
  return words.count(lower) != 0;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool IsAsciiAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A basic identifier of the modelling language made from a name: letters, digits and single
// underscores between them, a letter first, no reserved word; a name that is one already stays
// as it is. It is made unique (without regard to case) against `taken`, which it joins.
std::string VhdlIdentifier(const std::string& name, const char* fallback, std::set<std::string>& taken) {
  // A run of other characters becomes one underscore, and leading and trailing ones are dropped:
  // "(Heat-sink, top)" gives "Heat_sink_top". The loop works on UTF-8 bytes, so a letter outside
  // ASCII also turns into an underscore.
  std::string id;
  for (const char c : name) {
    if (IsAsciiAlnum(c))
      id += c;
    else if (!id.empty() && id.back() != '_')
      id += '_';
  }
  while (!id.empty() && id.back() == '_') id.pop_back();
  if (id.empty()) id = fallback;
  // With the fallback "probe", the name "2nd" becomes "probe_2nd". After that a reserved word gets
  // its suffix: "Signal" becomes "Signal_port".
  if (id[0] >= '0' && id[0] <= '9') id = std::string(fallback) + "_" + id;
  if (IsReservedVhdlWord(Lower(id))) id += "_port";
  std::string unique = id;
  // Always counts on from the base name, so a third clash gives "_3" and not "_2_3". After "Chip"
  // the name "CHIP" becomes "CHIP_2", as only the lower-case forms are compared.
  for (int k = 2; taken.count(Lower(unique)) != 0; ++k) unique = id + "_" + std::to_string(k);
  taken.insert(Lower(unique));
  return unique;
}

json Names(const std::vector<std::wstring>& names) {
  json a = json::array();
  for (const auto& n : names) a.push_back(platform::ToUtf8(n));
  return a;
}

// The model's whole numbers: cell and surface indices, counts.
int32_t Whole(const json& v, const char* what) {
  // A plain conversion by the JSON library would cut 2.7 to 2 and quietly point at another cell;
  // this refuses it.
  const auto i = platform::JsonInteger<int32_t>(v);
  if (!i) throw std::invalid_argument(std::string(what) + " must be a whole number within range");
  return *i;
}
std::vector<std::vector<int32_t>> CellLists(const json& a, const char* what) {
  if (!a.is_array()) throw std::invalid_argument(std::string(what) + " must be an array of cell lists");
  std::vector<std::vector<int32_t>> out;
  for (const json& list : a) {
    if (!list.is_array()) throw std::invalid_argument(std::string(what) + " must be an array of cell lists");
    // The list is added before its cells are read, so an empty list keeps its place and the later
    // ones still line up with their names.
    out.emplace_back();
    for (const json& c : list) out.back().push_back(Whole(c, what));
  }
  return out;
}

std::vector<std::wstring> Names(const json& a) {
  std::vector<std::wstring> out;
  // An element that is not a string makes get throw, which loadModel turns into a refused load.
  for (const auto& n : a) out.push_back(platform::FromUtf8(n.get<std::string>()));
  return out;
}

// The most cell steps (time steps including sub-steps, times cells) a transient solve takes:
// a model file asking for more would keep the solver busy for hours. A step costs about as
// much as kStepCells cells besides its cells (assembly, the loads, the observer), so that a
// network of few cells is bounded by its steps.
constexpr double kMaxCellSteps = 1e10;
// With 8 cells a step counts as 40, so the limit allows 2.5e8 steps; by cells alone it would allow
// 1.25e9.
constexpr int kStepCells = 32;

// Three significant digits for messages: 12345678 gives "1.23e+07".
std::string Sci(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3g", v);
  return b;
}

// One object is both the stored model and its solver, so names, probes and network are shared by
// both interfaces. The lists run in parallel by index: a surface, source or probe has the same
// position in the network, the names and the values.
class RomModel final : public IRomModel, public IRomModelSolver {
 public:
  RcNetwork net;
  std::vector<std::vector<int32_t>> probeCells;
  // Has the shape of probeCells, one weight for each cell; Check enforces it and Probes relies on
  // it. Only ratios matter, as Probes divides by their sum.
  std::vector<std::vector<double>> probeWeights;
  std::vector<std::vector<int32_t>> maxCells;
  std::vector<std::wstring> probeNames, maxNames, sourceNames, htcNames;
  // The loads for exports and the getters. The solver methods take theirs from the caller and do
  // not fall back on these.
  std::vector<double> htcValues, htcAmbients, sourceValues;
  // Stored with the model and handed back by getHtcRanges; no solve in this class reads them.
  std::vector<std::pair<double, double>> ranges;
  double initial = 0;
  // The number of equal parts solveTransient cuts each interval of the caller's time grid into; at
  // least 1.
  int substeps = 1;
  double theta = 0.5;
  std::string guid;

  // Must stay in step with FromJson, which reads nearly every key with at(). A key added to both
  // as required makes files written before it unreadable, so an optional value needs a test like
  // the one for the fourth place of a surface link.
  json ToJson() const {
    json j;
    j["format"] = "rc-network 1";
    j["guid"] = guid;
    j["capacity"] = net.capacity;
    json links = json::array();
    for (const auto& l : net.links) links.push_back({l.a, l.b, l.resistance});
    j["links"] = links;
    json surf = json::array();
    // The cell's part goes in a fourth place only when there is one, so files of networks
    // without it read as they always have.
    for (const auto& s : net.surfaceLinks) {
      json link = {s.cell, s.surface, s.unitResistance};
      if (s.resistance != 0) link.push_back(s.resistance);
      surf.push_back(link);
    }
    j["surfaceLinks"] = surf;
    j["surfaceCount"] = net.surfaceCount;
    j["sourceCells"] = net.sourceCells;
    j["probeCells"] = probeCells;
    j["probeWeights"] = probeWeights;
    j["maxTempProbeCells"] = maxCells;
    j["probeNames"] = Names(probeNames);
    j["maxTempProbeNames"] = Names(maxNames);
    j["sourceNames"] = Names(sourceNames);
    j["htcNames"] = Names(htcNames);
    j["htcValues"] = htcValues;
    j["htcAmbients"] = htcAmbients;
    j["sourceValues"] = sourceValues;
    j["htcRanges"] = ranges;
    j["initialTemperature"] = initial;
    j["substeps"] = substeps;
    j["theta"] = theta;
    return j;
  }

  static std::unique_ptr<RomModel> FromJson(const json& j) {
    auto m = std::make_unique<RomModel>();
    // Tested before the other fields, so a file in another format is reported as such and not as a
    // missing key.
    if (j.at("format") != "rc-network 1") throw std::runtime_error("unknown model format");
    m->guid = j.at("guid").get<std::string>();
    m->net.capacity = j.at("capacity").get<std::vector<double>>();
    for (const auto& l : j.at("links"))
      m->net.links.push_back({Whole(l.at(0), "link cell"), Whole(l.at(1), "link cell"), l.at(2).get<double>()});
    // [4, 0, 0.02] reads as cell 4, surface 0, 0.02 for the part scaled with the coefficient and 0
    // for the cell's own part.
    for (const auto& s : j.at("surfaceLinks"))
      m->net.surfaceLinks.push_back({Whole(s.at(0), "surface link cell"), Whole(s.at(1), "surface link surface"),
                                     s.at(2).get<double>(), s.size() > 3 ? s.at(3).get<double>() : 0.0});
    m->net.surfaceCount = Whole(j.at("surfaceCount"), "surfaceCount");
    m->net.sourceCells = CellLists(j.at("sourceCells"), "sourceCells");
    m->probeCells = CellLists(j.at("probeCells"), "probeCells");
    m->probeWeights = j.at("probeWeights").get<std::vector<std::vector<double>>>();
    m->maxCells = CellLists(j.at("maxTempProbeCells"), "maxTempProbeCells");
    m->probeNames = Names(j.at("probeNames"));
    m->maxNames = Names(j.at("maxTempProbeNames"));
    m->sourceNames = Names(j.at("sourceNames"));
    m->htcNames = Names(j.at("htcNames"));
    m->htcValues = j.at("htcValues").get<std::vector<double>>();
    m->htcAmbients = j.at("htcAmbients").get<std::vector<double>>();
    m->sourceValues = j.at("sourceValues").get<std::vector<double>>();
    m->ranges = j.at("htcRanges").get<std::vector<std::pair<double, double>>>();
    m->initial = j.at("initialTemperature").get<double>();
    m->substeps = Whole(j.at("substeps"), "substeps");
    m->theta = j.at("theta").get<double>();
    // The indices read above are still unproven against the network; this has to pass before the
    // model is returned.
    m->Check();
    return m;
  }

  // Guards what the other methods index without asking: probe cells lie inside the network,
  // weights match their cells, and names match their entities. It throws at the first mismatch,
  // and both FromJson and generateModel depend on it.
  void Check() const {
    net.Validate();
    auto cells = [this](const std::vector<std::vector<int32_t>>& lists) {
      for (const auto& l : lists)
        for (int32_t c : l)
          if (c < 0 || c >= net.CellCount()) throw std::invalid_argument("probe cell out of range");
    };
    cells(probeCells);
    cells(maxCells);
    // The outer sizes are compared first, because the loop after it indexes probeWeights by the
    // position in probeCells.
    if (probeWeights.size() != probeCells.size()) throw std::invalid_argument("probe weights do not match the probes");
    for (size_t i = 0; i < probeCells.size(); ++i)
      if (probeWeights[i].size() != probeCells[i].size()) throw std::invalid_argument("probe weights do not match the probes");
    if (probeNames.size() != probeCells.size() || maxNames.size() != maxCells.size() ||
        sourceNames.size() != net.sourceCells.size() || htcNames.size() != static_cast<size_t>(net.surfaceCount))
      throw std::invalid_argument("names do not match the network");
    // Written as a negated range so that a theta that is not a number fails as well, since its
    // comparisons are false.
    if (substeps < 1 || !(theta >= 0 && theta <= 1))
      throw std::invalid_argument("bad time scheme");
  }

  // The order is coefficient, ambient, power; the first two are both lists of doubles per surface,
  // so swapping them would still compile.
  Loads DefaultLoads() const { return Loads{htcValues, htcAmbients, sourceValues}; }

  // Gives the weighted averages first and the maxima after them, the order in which probeSeries,
  // probeID and the outputs of the model description count probes. Cells at 300 and 320 with
  // weights 1 and 3 give (300 + 960) / 4 = 315.
  std::vector<double> Probes(const std::vector<double>& t) const {
    std::vector<double> out;
    for (size_t p = 0; p < probeCells.size(); ++p) {
      double sum = 0, w = 0;
      for (size_t k = 0; k < probeCells[p].size(); ++k) {
        sum += probeWeights[p][k] * t[probeCells[p][k]];
        w += probeWeights[p][k];
      }
      // A probe without cells, or whose weights add up to 0, gives NaN, which keeps its place in
      // the list and cannot pass for a temperature.
      out.push_back(w != 0 ? sum / w : std::numeric_limits<double>::quiet_NaN());
    }
    for (const auto& cells : maxCells) {
      double m = -std::numeric_limits<double>::infinity();
      for (int32_t c : cells) m = std::max(m, t[c]);
      out.push_back(cells.empty() ? std::numeric_limits<double>::quiet_NaN() : m);
    }
    return out;
  }

  // IRomModel
  // Every file is replaced whole (see ReplaceOutputFile): a save that is killed or fails
  // leaves the previous files complete.
  bool save(const std::wstring& folder, bool writeMatrices, bool writeNetlist, bool writeSummary, bool) override {
    const fs::path dir = platform::PathFromWide(folder);
    std::error_code ec;
    // The error code is not looked at: when the folder cannot be made, writing model.rom into it
    // does not succeed and save returns false.
    fs::create_directories(dir, ec);
    try {
      if (!ReplaceOutputFile(dir / "model.rom", platform::DumpJson(ToJson(), 1))) return false;
      // The matrices and the netlist are written with the stored default loads, so they describe
      // the model at those values and not at those of an earlier solve.
      if (writeMatrices) WriteMatrixMarket(net, DefaultLoads(), dir / "K.mtx", dir / "C.mtx");
      if (writeNetlist) WriteSpiceNetlist(net, DefaultLoads(), initial, 0, 0, dir / "network.cir");
    } catch (const std::exception&) {
      return false;
    }
    if (writeSummary) {
      std::ostringstream s;
      s << "cells " << net.CellCount() << "\nlinks " << net.links.size() << "\nsurfaces " << net.surfaceCount
        << "\nsources " << net.sourceCells.size() << "\nprobes " << probeCells.size() + maxCells.size() << "\n";
      // Written last, so a failure here returns false although model.rom and the chosen exports
      // are already replaced.
      if (!ReplaceOutputFile(dir / "summary.txt", s.str())) return false;
    }
    return true;
  }

  // Adds comment lines to the ordinary netlist that tell which node belongs to which probe or
  // source. values, when given, replaces the surface coefficients for this file only; the stored
  // defaults stay.
  bool saveNetlistWithTwoVariablesPerPort(const std::wstring& path, const std::vector<double>& values) override {
    Loads loads = DefaultLoads();
    if (!values.empty()) loads.coefficient = values;
    // Tested after the replacement, so it covers both the caller's list and the stored one. A
    // longer list passes.
    if (loads.coefficient.size() < static_cast<size_t>(net.surfaceCount)) return false;
    std::ostringstream out;
    try {
      out << SpiceNetlistText(net, loads, initial, 0, 0);
    } catch (const std::exception&) {
      return false;
    }
    for (size_t p = 0; p < probeCells.size(); ++p)
      for (int32_t c : probeCells[p]) out << "* port " << platform::ToUtf8(probeNames[p]) << " temperature n" << c + 1 << "\n";
    for (size_t s = 0; s < sourceNames.size(); ++s)
      for (int32_t c : net.sourceCells[s]) out << "* port " << platform::ToUtf8(sourceNames[s]) << " heat n" << c + 1 << "\n";
    // The text is built completely before the file is touched, so a failure while building it
    // leaves an existing file as it was.
    return ReplaceOutputFile(platform::PathFromWide(path), out.str());
  }

  bool WriteVhdl(const fs::path& file, const std::string& entity, const std::string& prefix) const {
    // Every name becomes an identifier of the language, each port's its own and none the
    // entity's: a name with a blank (or any other character) would make the model unreadable.
    std::set<std::string> taken;
    // The entity's name is taken first and so stays free of a number; a port of the same name gets
    // the suffix.
    const std::string entityName = VhdlIdentifier(prefix + entity, "model", taken);
    std::ostringstream out;
    out << "library ieee;\nuse ieee.thermal_systems.all;\n\nentity " << entityName << " is\n  port (\n";
    std::vector<std::string> ports;
    // The fallbacks name ports whose own name has no usable character: two such probes become
    // "probe" and "probe_2".
    const auto add = [&](const std::vector<std::wstring>& names, const char* fallback) {
      for (const auto& n : names)
        ports.push_back("    terminal " + VhdlIdentifier(platform::ToUtf8(n), fallback, taken) + " : thermal");
    };
    add(sourceNames, "source");
    add(probeNames, "probe");
    add(maxNames, "max_probe");
    add(htcNames, "htc");
    // The ports are collected first because the language puts semicolons between them and none
    // after the last.
    for (size_t i = 0; i < ports.size(); ++i) out << ports[i] << (i + 1 < ports.size() ? ";\n" : "\n");
    out << "  );\nend entity " << entityName << ";\n";
    return ReplaceOutputFile(file, out.str());
  }

  // The list of values is not used: the text holds only names and ports, so it is the same for any
  // coefficients.
  bool saveNetlistVHDL(const std::string& name, const std::wstring& path, const std::vector<double>&,
                       const std::string& prefix) override {
    return WriteVhdl(platform::PathFromWide(path), name, prefix);
  }
  bool exportBCIVHDL(const std::wstring& path, const std::string& name) override {
    return WriteVhdl(platform::PathFromWide(path), name, "");
  }

  // Writes the FMI 2.0 description with sources, coefficients and ambients as inputs and probes as
  // outputs. The order of the add calls fixes the value references, so changing it renumbers the
  // variables for whoever reads them.
  bool generateModelDescription(const std::wstring& folder, const std::string& identifier, const std::string& tool) override {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto root = doc.append_child("fmiModelDescription");
    root.append_attribute("fmiVersion") = "2.0";
    root.append_attribute("modelName") = identifier.c_str();
    root.append_attribute("guid") = ("{" + guid + "}").c_str();
    root.append_attribute("generationTool") = tool.c_str();
    root.append_attribute("variableNamingConvention") = "flat";
    auto cs = root.append_child("CoSimulation");
    cs.append_attribute("modelIdentifier") = identifier.c_str();
    cs.append_attribute("canHandleVariableCommunicationStepSize") = "true";
    auto vars = root.append_child("ModelVariables");
    unsigned index = 0;
    std::vector<unsigned> outputs;
    auto add = [&](const std::wstring& name, const char* causality, double start, const char* unit) {
      auto v = vars.append_child("ScalarVariable");
      v.append_attribute("name") = platform::ToUtf8(name).c_str();
      v.append_attribute("valueReference") = index;
      v.append_attribute("causality") = causality;
      v.append_attribute("variability") = "continuous";
      auto r = v.append_child("Real");
      // Only inputs get a start value; the 0 passed for the outputs is never written.
      if (std::string(causality) == "input") r.append_attribute("start") = start;
      r.append_attribute("unit") = unit;
      ++index;
      // Comes after the increment because value references count from 0 while the Outputs list
      // counts variables from 1. With one source, one surface and one probe, the probe has value
      // reference 3 and index 4.
      if (std::string(causality) == "output") outputs.push_back(index);
    };
    for (size_t s = 0; s < sourceNames.size(); ++s) add(sourceNames[s] + L".power", "input", sourceValues.at(s), "W");
    for (size_t h = 0; h < htcNames.size(); ++h) {
      add(htcNames[h] + L".htc", "input", htcValues.at(h), "W/(m2.K)");
      add(htcNames[h] + L".ambient", "input", htcAmbients.at(h), "K");
    }
    for (const auto& n : probeNames) add(n, "output", 0, "K");
    for (const auto& n : maxNames) add(n, "output", 0, "K");
    auto structure = root.append_child("ModelStructure");
    if (!outputs.empty()) {
      auto o = structure.append_child("Outputs");
      for (unsigned i : outputs) o.append_child("Unknown").append_attribute("index") = i;
    }
    std::ostringstream text;
    doc.save(text, "  ");
    return ReplaceOutputFile(platform::PathFromWide(folder) / "modelDescription.xml", text.str());
  }

  void getProbeNames(std::vector<std::wstring>& out) const override { out = probeNames; }
  void getMaxTempProbeNames(std::vector<std::wstring>& out) const override { out = maxNames; }
  void getSourceNames(std::vector<std::wstring>& out) const override { out = sourceNames; }
  void getHtcNames(std::vector<std::wstring>& out) const override { out = htcNames; }
  void getHtcValues(std::vector<double>& out) const override { out = htcValues; }
  void getHtcAmbients(std::vector<double>& out) const override { out = htcAmbients; }
  void getSourceValues(std::vector<double>& out) const override { out = sourceValues; }
  void getHtcRanges(std::vector<std::pair<double, double>>& out) const override { out = ranges; }
  double getInitialTemperature() const override { return initial; }
  // Weighted and maximum probes together, although the two kinds of names have separate getters.
  int getProbeCount() const override { return static_cast<int>(probeCells.size() + maxCells.size()); }
  int getFaceCount() const override { return net.surfaceCount; }
  void setSourceNames(const std::vector<std::wstring>& names) override { sourceNames = names; }
  void setProbeNames(const std::vector<std::wstring>& names) override { probeNames = names; }
  void setHtcNames(const std::vector<std::wstring>& names) override { htcNames = names; }

  // IRomModelSolver
  bool solveStationary(const std::vector<double>& h, const std::vector<double>& amb, const std::vector<double>& power,
                       std::vector<double>& probeT, std::vector<double>& surfaceT, std::vector<double>& rates,
                       std::vector<double>& cellT) override {
    const Loads loads{h, amb, power};
    // Refuses lists that do not fit the model before any solve, and leaves the output arguments
    // untouched.
    if (h.size() != htcNames.size() || amb.size() != htcNames.size() || power.size() != sourceNames.size()) return false;
    cellT = SolveSteady(net, loads);
    probeT = Probes(cellT);
    // Surface temperatures and heat flows follow from the cell temperatures and the same loads, so
    // the steady solve has to come first.
    surfaceT = SurfaceTemperature(net, loads, cellT);
    rates = SurfaceHeatFlow(net, loads, cellT);
    return true;
  }

  // Runs the network through the time grid under curves and source functions. t0 is a temperature
  // despite its name: every cell starts at it. probeSeries, surfaceSeries and rateSeries are
  // indexed by entity and then by time, sourcePowers by time and then by source.
  bool solveTransient(const std::vector<PointList>& hCurves, const std::vector<PointList>& ambCurves, double t0,
                      const std::vector<double>& grid, const std::vector<source_function_entry>& sources,
                      std::vector<std::vector<double>>& probeSeries, std::vector<std::vector<double>>& surfaceSeries,
                      std::vector<std::vector<double>>& rateSeries, std::vector<std::vector<double>>& sourcePowers,
                      std::vector<double>&, std::vector<double>&) override {
    if (hCurves.size() != htcNames.size() || ambCurves.size() != htcNames.size() || sources.size() != sourceNames.size())
      return false;
    // Counts as success with nothing to solve; it must come before grid.size() - 1, which would
    // wrap for an empty grid. The output lists are not cleared in this case.
    if (grid.empty()) return true;
    // Sub-steps refine every grid interval; results are kept at the grid points only. The
    // fine points are computed as the solve reaches them, so a fine grid costs no memory.
    const auto steps = static_cast<double>(grid.size() - 1) * substeps;
    // Worked out in double, where a large product cannot overflow as an integer would. 1001 grid
    // points with 10 sub-steps over 968 cells give 10000 steps of 1000, or 1e7.
    const double work = steps * (net.CellCount() + kStepCells);
    if (work > kMaxCellSteps)
      throw std::invalid_argument(Sci(steps) + " time steps (" + std::to_string(substeps) + " sub-steps in each of " +
                                  std::to_string(grid.size() - 1) + " intervals) over " +
                                  std::to_string(net.CellCount()) + " cells are " + Sci(work) + " cell steps (a step "
                                  "costing " + std::to_string(kStepCells) + " cells more), more than the " +
                                  Sci(kMaxCellSteps) + " a transient solve may take");
    // The conversion to size_t follows the limit check, so the number of steps is known to be
    // small enough for it.
    const auto fineCount = static_cast<size_t>(steps) + 1;
    const auto sub = static_cast<size_t>(substeps);
    // Gives the time of fine point i. With sub = 4, point 4 has interval 1 and k = 4 and is
    // grid[1]; point 5 has interval 2 and k = 1 and lies a quarter of the way from grid[1] to
    // grid[2].
    auto fineTime = [&grid, sub](size_t i) {
      if (i == 0) return grid[0];
      const size_t interval = (i - 1) / sub + 1, k = (i - 1) % sub + 1;
      // Returns the caller's number itself, so that rounding in the interpolation does not shift
      // the grid points.
      if (k == sub) return grid[interval];
      return grid[interval - 1] + (grid[interval] - grid[interval - 1]) * static_cast<double>(k) / static_cast<double>(sub);
    };
    std::vector<double> last(static_cast<size_t>(net.CellCount()), t0);
    // The controller's memory, one value for each source; it lasts for one call, so each solve
    // starts from zero.
    std::vector<double> integral(sources.size(), 0.0), previousError(sources.size(), 0.0);
    double lastTime = grid[0];
    // Sums the functions of source s at time t. For PID this is more than a query: each call adds
    // to integral and replaces previousError, so asking twice for one step would count the error
    // twice.
    auto powerAt = [&](size_t s, double t) {
      double p = 0;
      for (const auto& f : sources[s].functions) {
        if (!f) continue;
        if (f->kind == ROM::PID) {
          // The temperatures are those the observer last received, so the controller acts on the
          // previous step and the solve needs no iteration. at() throws for a probe number outside
          // the list, including a negative one, which becomes huge as size_t.
          const double e = f->parameter("targetValue") - Probes(last).at(static_cast<size_t>(f->probeID));
          const double dt = t - lastTime;
          integral[s] += e * dt;
          // At the very time of the last step dt is 0; the derivative is then left out, which
          // avoids dividing by zero.
          const double d = dt > 0 ? (e - previousError[s]) / dt : 0.0;
          previousError[s] = e;
          // The limit applies to this function's share, not to the source's total, and the power
          // never goes below 0. With an error of 10, kp = 2, ki = 0.1, an integral of 5 and kd = 0
          // the sum is 20.5; a maxPower of 15 cuts it to 15.
          p += std::clamp(f->parameter("kp") * e + f->parameter("ki") * integral[s] + f->parameter("kd") * d, 0.0,
                          f->parameter("maxPower"));
        } else {
          p += f->evaluate(t);
        }
      }
      return p;
    };
    // The loads built last, kept because the observer receives only the temperatures and needs the
    // loads as well for the surface results.
    Loads current;
    auto loadsAt = [&](double t) {
      Loads l;
      for (size_t s = 0; s < hCurves.size(); ++s) {
        l.coefficient.push_back(Interpolate(hCurves[s], t));
        l.ambient.push_back(Interpolate(ambCurves[s], t));
      }
      // Sources are worked out one by one in the caller's order, and each touches only its own
      // place in integral and previousError.
      for (size_t s = 0; s < sources.size(); ++s) l.power.push_back(powerAt(s, t));
      current = l;
      return l;
    };
    const size_t probes = probeCells.size() + maxCells.size();
    // The old content is dropped and each entity gets an empty series, so callers may pass used
    // vectors.
    probeSeries.assign(probes, {});
    surfaceSeries.assign(htcNames.size(), {});
    rateSeries.assign(htcNames.size(), {});
    sourcePowers.clear();
    SolveTransient(net, fineCount, fineTime, t0, theta, loadsAt, [&](size_t i, const std::vector<double>& t) {
      // Both are updated at every fine step, before the early return. The controller needs the
      // latest step even when no result is kept for it.
      last = t;
      lastTime = fineTime(i);
      // With sub = 4, steps 4, 8 and 12 pass and those between them are left out.
      if ((i - 1) % sub + 1 != sub) return;
      const auto p = Probes(t);
      for (size_t k = 0; k < probes; ++k) probeSeries[k].push_back(p[k]);
      const auto st = SurfaceTemperature(net, current, t);
      const auto q = SurfaceHeatFlow(net, current, t);
      for (size_t s = 0; s < st.size(); ++s) {
        surfaceSeries[s].push_back(st[s]);
        rateSeries[s].push_back(q[s]);
      }
      sourcePowers.push_back(current.power);
    });
    return true;
  }
};

}  // namespace

// The points must ascend by time. Outside them the first or last value holds, and an empty list
// gives 0. For (0, 10) and (10, 30), t = 2.5 gives 10 + 0.25 * 20 = 15.
double Interpolate(const PointList& points, double t) {
  if (points.empty()) return 0.0;
  if (t <= points.front().first) return points.front().second;
  if (t >= points.back().first) return points.back().second;
  // Takes the first point later than t, so at a jump written as two points of equal time between
  // others the second value holds. The two returns above make sure that a point exists on either
  // side.
  auto it = std::upper_bound(points.begin(), points.end(), t, [](double v, const auto& p) { return v < p.first; });
  const auto& b = *it;
  const auto& a = *(it - 1);
  if (b.first == a.first) return b.second;
  return a.second + (t - a.first) / (b.first - a.first) * (b.second - a.second);
}

void RomEngine::setLogFile(const std::wstring& path, bool) { logFile_ = platform::PathFromWide(path); }

// Logging is best effort: without a file name, or when the file cannot be opened, the line is
// dropped and the caller goes on.
void RomEngine::log(const std::string& line) {
  if (logFile_.empty()) return;
  // Appended to a file of that name only: a symbolic link planted at the name is not followed.
  const int fd = ::open(logFile_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return;
  platform::files::WriteAll(fd, line + "\n");
  ::close(fd);
}

// Copies network, names and default loads from the carrier into a model of its own. No reduction
// takes place: order becomes the number of sub-steps and tolerance becomes theta. Returns nullptr
// without a carrier or when Check refuses the result.
std::unique_ptr<IRomModel> RomEngine::generateModel(int order, double tolerance,
                                                    const std::vector<std::pair<double, double>>& ranges, void*) {
  if (!carrier_) return nullptr;
  auto m = std::make_unique<RomModel>();
  const IDiscrete& d = *carrier_;
  m->net.capacity = d.getCellThermalMasses();
  // Each internal resistance is the two cells' shares in series; an external one joins a cell's
  // share to the face's part that the coefficient scales.
  for (const auto& r : d.getInternalResistances())
    m->net.links.push_back({r.firstIndex, r.secondIndex, r.firstValue + r.secondValue});
  for (const auto& r : d.getExternalResistances())
    m->net.surfaceLinks.push_back({r.firstIndex, r.secondIndex, r.secondValue, r.firstValue});
  // Counted from the coefficient data and not from the names, so Check refuses a carrier whose two
  // lists differ in length.
  m->net.surfaceCount = static_cast<int32_t>(d.getHtcData().size());
  m->net.sourceCells = d.getSourceCells();
  m->probeCells = d.getProbeCells();
  m->probeWeights = d.getProbeWeights();
  m->maxCells = d.getMaxTempProbeCells();
  d.copyProbeNames(m->probeNames);
  d.copyMaxTempProbeNames(m->maxNames);
  d.copySourceNames(m->sourceNames);
  d.copyHtcNames(m->htcNames);
  d.copyHtcValues(m->htcValues);
  d.copyHtcAmbients(m->htcAmbients);
  d.copySourceValues(m->sourceValues);
  m->ranges = ranges;
  m->initial = d.getInitialTemperature();
  // Zero or a negative order is raised to 1, whereas a tolerance outside 0 to 1 is not corrected
  // and makes Check refuse the model.
  m->substeps = std::max(order, 1);
  m->theta = tolerance;
  m->guid = d.getModelGuid();
  // Missing defaults: one coefficient, ambient and power per entity so that the model solves.
  m->htcValues.resize(m->htcNames.size(), 10.0);
  // resize keeps the values that are there, fills only the missing ones and drops any beyond the
  // number of names.
  m->htcAmbients.resize(m->htcNames.size(), 293.15);
  m->sourceValues.resize(m->sourceNames.size(), 0.0);
  try {
    m->Check();
  } catch (const std::exception& e) {
    log(std::string("generation refused: ") + e.what());
    return nullptr;
  }
  log("model generated: " + std::to_string(m->net.CellCount()) + " cells");
  return m;
}

// Every failure gives nullptr. A file that cannot be opened leaves no line in the log, while one
// that is malformed or inconsistent is logged with its reason.
std::unique_ptr<IRomModel> RomEngine::loadModel(const std::wstring& folder) {
  std::ifstream in(platform::PathFromWide(folder) / "model.rom");
  if (!in) return nullptr;
  try {
    return RomModel::FromJson(platform::ParseJson<json>(in));
  } catch (const std::exception& e) {
    log(std::string("load refused: ") + e.what());
    return nullptr;
  }
}

}  // namespace rom_engine
