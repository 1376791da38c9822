/*
 * Makes up the results of a run from a simple formula and the goals, writes them as one JSON
 * document into a folder and reads such a document back. Writer and parser share the key names and
 * version 1, so a change to one needs the same change in the other. The parser returns a result
 * only when the lists that belong together agree in size. Its helpers throw Bad with a reason,
 * which ParsePanelResults catches and hands back as its error text, and they draw on one budget of
 * numbers through the whole parse.
 */
#include "standin/solver/panel_results.h"

#include <algorithm>
#include <cmath>

#include "platform/base/json_text.h"
#include "standin/solver/safe_files.h"

namespace standin {
namespace {

// What a document may hold: a reader never makes more than this.
constexpr std::size_t kMaxItems = 100000;
// This one is a total over all arrays read by Numbers in one parse, while kMaxItems bounds a
// single array.
constexpr std::size_t kMaxSamples = 1000000;

double NamedValue(const StandinModel& model, const wchar_t* name, double fallback) {
  const auto& names = model.names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name && i < model.values().size()) return model.values()[i];
  return fallback;
}

// The stand-in's temperature field: the hottest goal's value over the heat source at the
// centre of the base, falling off across the base and up the fins.
struct Field {
  double ambient, peak, fin;
  double T(double x, double y, double z) const {
    const double r2 = (x * x + y * y) / (0.025 * 0.025);
    // At the origin both factors are 1 and the result is peak. At x = 0.025, with ambient 293.15
    // and peak 313.15, the first factor is 0.368, which gives about 300.5. The lower bound on fin
    // keeps the division finite for a zero or negative height.
    return ambient + (peak - ambient) * std::exp(-r2) * std::exp(-z / std::max(fin, 1e-3));
  }
  double P(double, double, double z) const { return 101325.0 - 1.2 * 9.81 * z; }
};

}  // namespace

PanelResults MakePanelResults(const StandinModel& model, const std::vector<GoalResult>& goals) {
  PanelResults out;
  const double ambient = NamedValue(model, L"Ambient", 293.15);
  // The peak starts 20 above ambient and goals of kind 20 can only raise it, so the field falls
  // outwards even when no goal has a finite average.
  double peak = ambient + 20;
  for (std::size_t g = 0; g < goals.size() && g < model.goals().size(); ++g)
    if (model.goals()[g].kind == 20 && std::isfinite(goals[g].average)) peak = std::max(peak, goals[g].average);
  const Field field{ambient, peak, NamedValue(model, L"FinHeight", 0.02)};
  // The first goal's steps set the time axis for the point and surface histories. Without goals
  // there are no times and no histories, but the final values are still filled in.
  const std::size_t steps = goals.empty() ? 0 : goals.front().steps.size();
  for (std::size_t s = 0; s < steps; ++s)
    out.times.push_back(s < goals.front().phys.size() ? goals.front().phys[s] : static_cast<double>(s));
  // The approach to the final field over the history, as the goals approach theirs.
  const auto settle = [&](std::size_t s) {
    // With 100 steps the first gives 0.039 and the last 1 - exp(-4), about 0.982, so a history
    // ends slightly short of the final value: a rise of 20 stops at about 19.6. The test for zero
    // steps avoids a division by zero.
    return steps ? 1.0 - std::exp(-4.0 * static_cast<double>(s + 1) / static_cast<double>(steps)) : 1.0;
  };

  out.pointParameters = {{"Temperature", 20}, {"Pressure", 101}};
  for (int i = 0; i < 8; ++i) {
    ProbePoint p;
    p.name = "Point " + std::to_string(i + 1);
    p.x = -0.035 + 0.01 * i;
    p.y = 0.004 * (i % 3);
    p.z = 0.002 + 0.0025 * i;
    p.values = {field.T(p.x, p.y, p.z), field.P(p.x, p.y, p.z)};
    for (std::size_t s = 0; s < steps; ++s)
      p.history.push_back({ambient + (p.values[0] - ambient) * settle(s), p.values[1]});
    out.points.push_back(std::move(p));
  }

  out.surfaceParameters = {{"Average temperature", 20}, {"Maximum temperature", 20}, {"Heat flow", 8}};
  const double power = NamedValue(model, L"Heat Power", 10.0);
  struct Face {
    const char* name;
    double z, spread, share;
  };
  // The shares add up to 0, so what enters at the source leaves elsewhere: a power of 10 gives 10,
  // -5.5 and -4.5. The average is just the field at half the face's spread and the maximum the
  // field on the axis; nothing is integrated over the face.
  for (const Face f : {Face{"Heat source face", 0.0, 0.01, 1.0}, Face{"Fin tips", field.fin, 0.04, -0.55},
                       Face{"Base sides", 0.002, 0.05, -0.45}}) {
    out.surfaces.push_back({f.name, {field.T(f.spread * 0.5, 0, f.z), field.T(0, 0, f.z), power * f.share}});
  }
  for (std::size_t s = 0; s < steps; ++s) {
    // A row holds one number per surface, the average temperature alone, not one per parameter.
    std::vector<double> row;
    for (const auto& surface : out.surfaces) row.push_back(ambient + (surface.values[0] - ambient) * settle(s));
    out.surfaceHistory.push_back(std::move(row));
  }

  out.sketch = "Sketch1";
  XYSeries t{"Temperature", 20, {}}, p{"Pressure", 101, {}};
  for (int i = 0; i <= 40; ++i) {
    // The 41 samples run from x = -0.05 to 0.05, while the curve length counts from 0 to 0.1; the
    // parser wants as many values in each series as there are lengths.
    const double x = -0.05 + 0.0025 * i, z = 0.004;
    out.curveLength.push_back(0.0025 * i);
    t.values.push_back(field.T(x, 0, z));
    p.values.push_back(field.P(x, 0, z));
  }
  out.xy = {t, p};

  Injection air{"Injection1", "Inlet air", 0, {}};
  for (int k = 0; k < 3; ++k) {
    Trajectory tr;
    const int n = k == 1 ? 1 : 12;  // the second one never left its start cell
    for (int i = 0; i < n; ++i) {
      tr.x.push_back(-0.05 + 0.009 * i);
      tr.y.push_back(-0.01 + 0.01 * k + 0.001 * std::sin(i));
      tr.z.push_back(0.01 + 0.001 * i);
    }
    // The start repeats the first stored point, so n must stay at least 1. A single point gives
    // length and time 0; twelve give a length of 0.009 × 11 × 1.02, about 0.101, and a time of
    // about 0.067.
    tr.startX = tr.x.front(), tr.startY = tr.y.front(), tr.startZ = tr.z.front();
    tr.length = 0.009 * (n - 1) * 1.02;
    tr.time = tr.length / 1.5;
    tr.end = k == 2 ? 2 : 1;
    air.trajectories.push_back(std::move(tr));
  }
  Injection gaps{"Injection2", "Fin gaps", 0, {}};
  Trajectory start_only;
  start_only.startX = 0.01, start_only.startY = 0.02, start_only.startZ = 0.005;
  start_only.length = 0.03, start_only.time = 0.02, start_only.end = 1;
  gaps.trajectories.push_back(start_only);
  out.injections = {air, gaps, Injection{"Injection3", "Outlet recirculation", 2, {}}};

  for (std::size_t g = 0; g < goals.size(); ++g) {
    out.goalNames.push_back(goals[g].name);
    // A goal beyond the model's list gets kind 0, which keeps the names, kinds and values equal in
    // number as the parser requires.
    out.goalKinds.push_back(g < model.goals().size() ? model.goals()[g].kind : 0);
    out.goalValues.push_back(goals[g].values);
  }
  if (!goals.empty()) out.goalSteps = goals.front().steps;
  return out;
}

namespace {

Json Params(const std::vector<PanelParameter>& params) {
  Json a = Json::array();
  for (const auto& p : params) a.push_back({{"name", p.name}, {"kind", p.kind}});
  return a;
}

}  // namespace

bool WritePanelResults(const std::filesystem::path& folder, const PanelResults& r) {
  Json doc;
  doc["version"] = 1;
  doc["times"] = r.times;
  // Lists start as Json::array() because a default Json is null: an empty list would be written as
  // null and refused by the parser as the wrong type.
  Json points = Json::array();
  for (const auto& p : r.points)
    points.push_back({{"name", p.name}, {"x", p.x}, {"y", p.y}, {"z", p.z}, {"values", p.values}, {"history", p.history}});
  doc["points"] = {{"parameters", Params(r.pointParameters)}, {"items", points}};
  Json surfaces = Json::array();
  for (const auto& s : r.surfaces) surfaces.push_back({{"name", s.name}, {"values", s.values}});
  doc["surfaces"] = {{"parameters", Params(r.surfaceParameters)}, {"items", surfaces}, {"history", r.surfaceHistory}};
  Json series = Json::array();
  for (const auto& s : r.xy) series.push_back({{"name", s.name}, {"kind", s.kind}, {"values", s.values}});
  doc["xy"] = {{"sketch", r.sketch}, {"length", r.curveLength}, {"series", series}};
  Json injections = Json::array();
  for (const auto& inj : r.injections) {
    Json trs = Json::array();
    for (const auto& t : inj.trajectories)
      trs.push_back({{"x", t.x}, {"y", t.y}, {"z", t.z}, {"start", {t.startX, t.startY, t.startZ}},
                     {"length", t.length}, {"time", t.time}, {"end", t.end}});
    injections.push_back({{"name", inj.name}, {"display", inj.display}, {"status", inj.status}, {"trajectories", trs}});
  }
  doc["particles"] = injections;
  doc["goals"] = {{"names", r.goalNames}, {"kinds", r.goalKinds}, {"steps", r.goalSteps}, {"values", r.goalValues}};
  return WriteFileAtomic(folder / kPanelResultsFile, platform::DumpJson(doc));
}

namespace {

// Reading throws this with the reason; ParsePanelResults turns it into its error.
struct Bad {
  std::string why;
};

// A type of number_float stands for any number here, as whole numbers such as 3 are parsed into
// integer types and would fail an exact comparison. The result refers into j and lasts only as
// long as j does.
const Json& Member(const Json& j, const char* key, Json::value_t type) {
  if (!j.is_object()) throw Bad{"an object was expected"};
  auto it = j.find(key);
  if (it == j.end()) throw Bad{std::string("\"") + key + "\" is missing"};
  const bool ok = type == Json::value_t::number_float ? it->is_number() : it->type() == type;
  if (!ok) throw Bad{std::string("\"") + key + "\" has the wrong type"};
  return *it;
}
double Number(const Json& j, const char* key) {
  const double v = Member(j, key, Json::value_t::number_float).get<double>();
  if (!std::isfinite(v)) throw Bad{std::string("\"") + key + "\" is not finite"};
  return v;
}
// The range is tested on the wide type before narrowing to int. A value written as 3.0 is refused,
// being stored as a floating-point number.
int Integer(const Json& j, const char* key) {
  const Json& v = Member(j, key, Json::value_t::number_float);
  if (!v.is_number_integer() || v.get<long long>() < -1000000 || v.get<long long>() > 1000000)
    throw Bad{std::string("\"") + key + "\" is not a small integer"};
  return v.get<int>();
}
std::string Text(const Json& j, const char* key) {
  std::string s = Member(j, key, Json::value_t::string).get<std::string>();
  if (s.size() > 1000) throw Bad{std::string("\"") + key + "\" is too long"};
  return s;
}
std::vector<double> Numbers(const Json& a, std::size_t& budget) {
  if (!a.is_array()) throw Bad{"an array of numbers was expected"};
  // The count is tested before the subtraction and the reserve, so the unsigned budget cannot wrap
  // and no memory is reserved for an oversized array. After 500 times, 999500 numbers are left for
  // the rest.
  if (a.size() > budget) throw Bad{"too many values"};
  budget -= a.size();
  std::vector<double> out;
  out.reserve(a.size());
  for (const auto& v : a) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) throw Bad{"a value is not a finite number"};
    out.push_back(v.get<double>());
  }
  return out;
}
const Json& Array(const Json& j, const char* key) {
  const Json& a = Member(j, key, Json::value_t::array);
  if (a.size() > kMaxItems) throw Bad{std::string("\"") + key + "\" has too many items"};
  return a;
}
std::vector<PanelParameter> ReadParams(const Json& a) {
  std::vector<PanelParameter> out;
  for (const auto& p : a) out.push_back({Text(p, "name"), Integer(p, "kind")});
  return out;
}

}  // namespace

// A text is taken whole or not at all: r is returned only after the last check, and on failure
// error holds the first reason met.
std::optional<PanelResults> ParsePanelResults(const std::string& text, std::string& error) {
  const Json doc = platform::ParseJson<Json>(text, false);
  if (doc.is_discarded()) {
    error = "not JSON";
    return std::nullopt;
  }
  try {
    PanelResults r;
    std::size_t budget = kMaxSamples;
    if (Integer(doc, "version") != 1) throw Bad{"unknown version"};
    // Times and parameter lists are read before the items, as the later size checks compare with
    // them.
    r.times = Numbers(Member(doc, "times", Json::value_t::array), budget);
    const Json& points = Member(doc, "points", Json::value_t::object);
    r.pointParameters = ReadParams(Array(points, "parameters"));
    for (const auto& p : Array(points, "items")) {
      ProbePoint pt{Text(p, "name"), Number(p, "x"), Number(p, "y"), Number(p, "z"),
                    Numbers(Member(p, "values", Json::value_t::array), budget), {}};
      if (pt.values.size() != r.pointParameters.size()) throw Bad{"a point's values do not match its parameters"};
      // An empty array stands for no history; otherwise there is one step per time, and each step
      // has one value per parameter.
      const Json& history = Array(p, "history");
      if (!history.empty() && history.size() != r.times.size()) throw Bad{"a point's history does not match the times"};
      for (const auto& step : history) {
        pt.history.push_back(Numbers(step, budget));
        if (pt.history.back().size() != r.pointParameters.size()) throw Bad{"a history step has the wrong size"};
      }
      r.points.push_back(std::move(pt));
    }
    const Json& surfaces = Member(doc, "surfaces", Json::value_t::object);
    r.surfaceParameters = ReadParams(Array(surfaces, "parameters"));
    for (const auto& s : Array(surfaces, "items")) {
      SurfaceResult sr{Text(s, "name"), Numbers(Member(s, "values", Json::value_t::array), budget)};
      if (sr.values.size() != r.surfaceParameters.size()) throw Bad{"a surface's values do not match its parameters"};
      r.surfaces.push_back(std::move(sr));
    }
    const Json& history = Array(surfaces, "history");
    if (!history.empty() && history.size() != r.times.size()) throw Bad{"the surface history does not match the times"};
    for (const auto& step : history) {
      r.surfaceHistory.push_back(Numbers(step, budget));
      if (r.surfaceHistory.back().size() != r.surfaces.size()) throw Bad{"a surface history step has the wrong size"};
    }
    const Json& xy = Member(doc, "xy", Json::value_t::object);
    r.sketch = Text(xy, "sketch");
    r.curveLength = Numbers(Member(xy, "length", Json::value_t::array), budget);
    for (const auto& s : Array(xy, "series")) {
      XYSeries series{Text(s, "name"), Integer(s, "kind"), Numbers(Member(s, "values", Json::value_t::array), budget)};
      if (series.values.size() != r.curveLength.size()) throw Bad{"an XY series does not match the abscissa"};
      r.xy.push_back(std::move(series));
    }
    for (const auto& inj : Array(doc, "particles")) {
      Injection in{Text(inj, "name"), Text(inj, "display"), Integer(inj, "status"), {}};
      for (const auto& t : Array(inj, "trajectories")) {
        Trajectory tr;
        tr.x = Numbers(Member(t, "x", Json::value_t::array), budget);
        tr.y = Numbers(Member(t, "y", Json::value_t::array), budget);
        tr.z = Numbers(Member(t, "z", Json::value_t::array), budget);
        if (tr.x.size() != tr.y.size() || tr.x.size() != tr.z.size()) throw Bad{"a trajectory's coordinates differ in length"};
        const auto start = Numbers(Member(t, "start", Json::value_t::array), budget);
        if (start.size() != 3) throw Bad{"a trajectory's start is not a point"};
        tr.startX = start[0], tr.startY = start[1], tr.startZ = start[2];
        tr.length = Number(t, "length");
        tr.time = Number(t, "time");
        tr.end = Integer(t, "end");
        in.trajectories.push_back(std::move(tr));
      }
      r.injections.push_back(std::move(in));
    }
    const Json& goals = Member(doc, "goals", Json::value_t::object);
    for (const auto& n : Array(goals, "names")) {
      if (!n.is_string() || n.get<std::string>().size() > 1000) throw Bad{"a goal name is not a short text"};
      r.goalNames.push_back(n.get<std::string>());
    }
    for (const auto& k : Array(goals, "kinds")) {
      if (!k.is_number_integer()) throw Bad{"a goal kind is not an integer"};
      // An out-of-range kind is brought into range instead of refused: -5 becomes 0 and 5000
      // becomes 1000. The steps below are clamped in the same way, up to 100000000.
      r.goalKinds.push_back(static_cast<int>(std::clamp<long long>(k.get<long long>(), 0, 1000)));
    }
    for (const auto& s : Array(goals, "steps")) {
      if (!s.is_number_integer()) throw Bad{"a goal step is not an integer"};
      r.goalSteps.push_back(static_cast<int>(std::clamp<long long>(s.get<long long>(), 0, 100000000)));
    }
    for (const auto& v : Array(goals, "values")) {
      r.goalValues.push_back(Numbers(v, budget));
      if (r.goalValues.back().size() != r.goalSteps.size()) throw Bad{"a goal's values do not match the steps"};
    }
    // With equal counts a reader can use one index for a goal's name, kind and values.
    if (r.goalNames.size() != r.goalValues.size() || r.goalKinds.size() != r.goalNames.size())
      throw Bad{"the goals' names, kinds and values differ in number"};
    return r;
  } catch (const Bad& bad) {
    error = bad.why;
  } catch (const Json::exception& e) {
    // Exceptions of the JSON library end here as well, so the caller gets their message as error
    // text.
    error = e.what();
  }
  return std::nullopt;
}

std::optional<PanelResults> ReadPanelResults(const std::filesystem::path& folder, std::string& error) {
  std::string text;
  // Every failure to read the file gives this one text, whatever the cause.
  if (!ReadWholeFile(folder / kPanelResultsFile, text)) {
    error = "no panel results in the folder";
    return std::nullopt;
  }
  return ParsePanelResults(text, error);
}

}  // namespace standin
