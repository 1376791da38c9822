// The solver input file: its JSON conversions, the time grid, the source checks, the csv curve
// reader and the loader that checks the input against the loaded model.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/base/json_integer.h"
#include "rom/internal.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using nlohmann::ordered_json;

namespace kelvane {
namespace {

constexpr double kOffset = 2.220446049250313e-15;
constexpr double kPi = 3.141592653589793;

std::string TypeText(const Json& j) {
  if (!j.is_string()) throw Json::type_error::create(302, std::string("type must be string, but is ") + j.type_name(), &j);
  return j.get<std::string>();
}

std::vector<double> Numbers(const Json& j) {
  if (!j.is_array()) throw Json::type_error::create(302, std::string("type must be array, but is ") + j.type_name(), &j);
  return j.get<std::vector<double>>();
}

}  // namespace

// ---- conversions

void from_json(const Json& j, named_entity_settings& e) {
  // Read as the JSON library's integer conversion does (2.9 is 2, true is 1); a value beyond
  // the 32-bit range is refused rather than converted.
  const auto& value = j.at("id");
  if (!value.is_number() && !value.is_boolean())
    throw Json::type_error::create(302, "type must be number, but is " + std::string(value.type_name()), &j);
  const auto id = platform::JsonIntegerTruncated<int32_t>(value);
  if (!id) throw Json::type_error::create(302, "'id' must be a number within the 32-bit range", &j);
  e.id = *id;
  e.name = platform::FromUtf8(j.at("name").get<std::string>());
}

void from_json(const Json& j, probe_settings& e) {
  from_json(j, static_cast<named_entity_settings&>(e));
  if (!j.contains("type")) {
    e.type = avg;
    return;
  }
  const std::string t = TypeText(j.at("type"));
  if (t == "avg") e.type = avg;
  else if (t == "max") e.type = max;
  else throw std::logic_error(platform::ToUtf8(e.name) + ": unknown probe averaging type " + t);
}

void from_json(const Json& j, source_settings& e) {
  from_json(j, static_cast<named_entity_settings&>(e));
  const std::string t = TypeText(j.at("type"));
  e.function = ROM::createUserFunctionByName(t);
  if (!e.function) throw Json::other_error::create(0, "invalid source type '" + t + "'", &j);
  e.function->read(j);
}

void readHtcDefinition(const Json& j, htc_definition_type& type, PointList& points) {
  const std::string t = TypeText(j.at("type"));
  if (t == "constant") {
    type = constant;
    const double v = j.at("value").get<double>();
    points.emplace_back(0.0, v);
    points.emplace_back(std::numeric_limits<double>::max(), v);
  } else if (t == "curve") {
    type = curve;
    const auto times = Numbers(j.at("times"));
    const auto values = Numbers(j.at("values"));
    for (size_t i = 0; i < times.size(); ++i)
      points.emplace_back(times[i], i < values.size() ? values[i] : throw std::logic_error("curve: fewer values than times"));
  } else {
    throw std::logic_error("unrecognized htc definition type, supported: 'constant', 'curve'");
  }
}

void from_json(const Json& j, htc_settings& e) {
  from_json(j, static_cast<named_entity_settings&>(e));
  readHtcDefinition(j.at("ambient"), e.ambientType, e.ambient);
  readHtcDefinition(j.at("value"), e.valueType, e.value);
}

void from_json(const Json& j, time_settings& t) {
  const std::string type = TypeText(j.at("type"));
  struct Alternative {
    const char* type;
    std::vector<std::string> names;
    time_definition_type kind;
  };
  static const std::vector<Alternative> fields = {
      {"uniform", {"type", "range", "step"}, uniform},
      {"variable", {"type", "fileName"}, csv_file},
      {"variable", {"type", "timeGrid"}, time_grid},
  };
  std::vector<const Alternative*> mine;
  for (const auto& a : fields)
    if (type == a.type) mine.push_back(&a);
  if (mine.empty()) throw std::runtime_error("time settings: unsupported type '" + type + "'");
  const Alternative* chosen = nullptr;
  for (const Alternative* a : mine) {
    if (!j.is_object() || a->names.size() != j.size()) continue;
    if (std::all_of(a->names.begin(), a->names.end(), [&](const std::string& n) { return j.contains(n); })) {
      chosen = a;
      break;
    }
  }
  if (!chosen) {
    std::string text = "time settings: type '" + type + "' expected fields: ";
    for (size_t i = 0; i < mine.size(); ++i) {
      for (const auto& n : mine[i]->names) text += "'" + n + "', ";
      if (i + 1 < mine.size()) text += "or ";
    }
    text += "actual fields: ";
    std::vector<std::string> actual;
    if (j.is_object())
      for (auto it = j.begin(); it != j.end(); ++it) actual.push_back(it.key());
    std::sort(actual.begin(), actual.end());
    for (const auto& n : actual) text += "'" + n + "', ";
    throw std::runtime_error(text);
  }
  t.type = chosen->kind;
  if (t.type == uniform) {
    t.range = Numbers(j.at("range"));
    t.step = j.at("step").get<double>();
  } else if (t.type == time_grid) {
    t.timeGrid = Numbers(j.at("timeGrid"));
  } else {
    t.fileName = platform::FromUtf8(j.at("fileName").get<std::string>());
  }
}

ordered_json writeProbe(const probe_settings& p) {
  ordered_json j;
  j["name"] = platform::ToUtf8(p.name);
  j["id"] = p.id;
  if (p.type == avg) j["type"] = "avg";
  else if (p.type == max) j["type"] = "max";
  else throw std::logic_error(platform::ToUtf8(p.name) + ": unknown probe averaging type (write)");
  return j;
}

ordered_json writeHtcDefinition(htc_definition_type type, const PointList& points) {
  if (type != constant && type != curve) throw std::logic_error("htc type not implemented");
  ordered_json j;
  if (type == constant) {
    j["type"] = "constant";
    j["value"] = points.empty() ? 0.0 : points.front().second;
  } else {
    j["type"] = "curve";
    ordered_json times = ordered_json::array(), values = ordered_json::array();
    for (const auto& [t, v] : points) {
      times.push_back(t);
      values.push_back(v);
    }
    j["times"] = times;
    j["values"] = values;
  }
  return j;
}

ordered_json writeHtcList(const std::vector<htc_settings>& list) {
  ordered_json a = ordered_json::array();
  for (const auto& h : list) {
    ordered_json j;
    j["name"] = platform::ToUtf8(h.name);
    j["id"] = h.id;
    j["ambient"] = writeHtcDefinition(h.ambientType, h.ambient);
    j["value"] = writeHtcDefinition(h.valueType, h.value);
    a.push_back(j);
  }
  return a;
}

ordered_json writeConstantSourceList(const std::vector<constant_source_settings>& list) {
  ordered_json a = ordered_json::array();
  for (const auto& s : list) {
    ordered_json j;
    j["name"] = platform::ToUtf8(s.name);
    j["id"] = s.id;
    j["type"] = "constant";
    j["value"] = s.value;
    a.push_back(j);
  }
  return a;
}

ordered_json writeTimeSettings(const time_settings& t) {
  ordered_json j;
  switch (t.type) {
    case uniform:
      j["type"] = "uniform";
      j["range"] = t.range;
      j["step"] = t.step;
      break;
    case time_grid:
      j["type"] = "variable";
      j["timeGrid"] = t.timeGrid;
      break;
    case csv_file:
      j["type"] = "variable";
      j["fileName"] = platform::ToUtf8(t.fileName);
      break;
    default:
      throw std::runtime_error("time settings: unhandled type '" + std::to_string(static_cast<int>(t.type)) + "'");
  }
  return j;
}

// ---- time grid

size_t findTimeIndex(const std::vector<double>& grid, double t) {
  for (size_t i = 0; i < grid.size(); ++i)
    if (sameTime(grid[i], t) || grid[i] > t) return i;
  return grid.size();
}

fs::path resolveCsvPath(const std::wstring& fileName, const std::wstring& modelFolder, bool& parentError,
                        std::wstring& parent) {
  const fs::path p = platform::PathFromWide(fileName);
  parentError = false;
  if (p.is_absolute()) return p;
  if (p.has_parent_path()) {
    parentError = true;
    parent = platform::WidePath(p.parent_path());
    return {};
  }
  return platform::PathFromWide(modelFolder) / p;
}

namespace {

bool ValidateGrid(WrapperDiscrete& c) {
  RomLog& log = RomLog::instance();
  auto& g = c.solveTimeGrid;
  for (size_t i = 0; i < g.size(); ++i)
    if (g[i] < 0 || !std::isfinite(g[i])) {
      log.message("error: time grid must contain only non-negative time points, but value %e was found at index %d", g[i],
                  static_cast<int32_t>(i));
      return false;
    }
  for (size_t i = 1; i < g.size(); ++i)
    if (!(g[i] > g[i - 1])) {
      log.message("error: time grid must be provided in strictly ascending order, but value %e was found at index %d", g[i],
                  static_cast<int32_t>(i));
      return false;
    }
  c.outputBegin = 1;
  c.outputEnd = static_cast<int32_t>(g.size());
  return true;
}

bool FromList(WrapperDiscrete& c, const std::vector<double>& list) {
  if (list.empty()) {
    RomLog::instance().write("error: time grid must not be empty");
    return false;
  }
  if (list.size() + 1 > kMaxTimePoints) {
    RomLog::instance().message("error: time grid has more than %d points", static_cast<int32_t>(kMaxTimePoints));
    return false;
  }
  c.solveTimeGrid.clear();
  if (!sameTime(list.front(), 0.0)) c.solveTimeGrid.push_back(0.0);
  c.solveTimeGrid.insert(c.solveTimeGrid.end(), list.begin(), list.end());
  return ValidateGrid(c);
}

}  // namespace

bool buildTimeGrid(WrapperDiscrete& c, const std::wstring& modelFolder, const time_settings& s) {
  RomLog& log = RomLog::instance();
  if (s.type == uniform) {
    if (s.range.size() != 2) {
      log.write("error: time range must specify exactly 2 values: start, end");
      return false;
    }
    const double start = s.range[0], end = s.range[1], step = s.step;
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(step) || start < 0 || end < 0 || step < 0) {
      log.write("error: time range and step cannot be negative");
      return false;
    }
    if (end < start) {
      log.write("error: time range end must be greater than time range start");
      return false;
    }
    if (std::abs(end) < kTimeTolerance) {
      log.write("error: time range end must be greater than zero");
      return false;
    }
    if (std::abs(step) < kTimeTolerance) {
      log.write("error: time step must be greater than zero");
      return false;
    }
    if (step > end) {
      log.write("error: time range end must be greater than time step");
      return false;
    }
    // Checked before collecting: a step tiny against the end would exhaust memory.
    if (end / step + 2 > static_cast<double>(kMaxTimePoints)) {
      log.message("error: time range %e with step %e gives more than %d time points", end, step,
                  static_cast<int32_t>(kMaxTimePoints));
      return false;
    }
    std::vector<double> g{0.0};
    for (double t = step; t < end || sameTime(t, end); t += step) g.push_back(t);
    c.solveTimeGrid = g;
    const int32_t n = static_cast<int32_t>(g.size());
    c.outputBegin = n;
    for (int32_t i = 1; i < n; ++i)
      if (sameTime(g[i], start) || g[i] > start) {
        c.outputBegin = i;
        break;
      }
    c.outputEnd = n;
    for (int32_t i = 1; i < n; ++i)
      if (g[i] > end) {
        c.outputEnd = i;
        break;
      }
    return true;
  }
  if (s.type == time_grid) return FromList(c, s.timeGrid);
  if (s.type == csv_file) {
    bool parentError = false;
    std::wstring parent;
    const fs::path file = resolveCsvPath(s.fileName, modelFolder, parentError, parent);
    if (parentError) {
      log.message("error: time definition: csv file path '%s' is not absolute but contains parent path '%s'", s.fileName,
                  parent);
      return false;
    }
    std::vector<std::vector<double>> columns;
    if (!readCsvColumns(file, columns)) return false;
    if (columns.size() != 1) {
      log.message("error: time definition: expected 1 column in csv (time), found %d", static_cast<int32_t>(columns.size()));
      return false;
    }
    return FromList(c, columns[0]);
  }
  log.message("error: unhandled time definition type %d", static_cast<int32_t>(s.type));
  return false;
}

// ---- csv reader

namespace {

// Escaped-list splitting: commas separate, double quotes enclose, a backslash escapes the next
// character. Returns false on a dangling backslash.
bool SplitFields(const std::string& line, std::vector<std::string>& fields) {
  fields.clear();
  if (line.empty()) return true;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (ch == '\\') {
      if (i + 1 >= line.size()) return false;
      field += line[++i];
    } else if (ch == '"') {
      quoted = !quoted;
    } else if (ch == ',' && !quoted) {
      fields.push_back(field);
      field.clear();
    } else {
      field += ch;
    }
  }
  fields.push_back(field);
  return true;
}

// A field's leading decimal number, locale-independent: blanks before it are skipped and what
// follows it is ignored ("1.5abc" reads 1.5); a field that does not begin with a number does not
// convert, nor does one beyond the range of a double.
bool ToDouble(const std::string& field, double& value) {
  size_t b = field.find_first_not_of(" \t\n\v\f\r");
  if (b == std::string::npos) return false;
  if (field[b] == '+' && b + 1 < field.size() && field[b + 1] != '-') ++b;
  const char* first = field.data() + b;
  const char* last = field.data() + field.size();
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  return ec == std::errc() && ptr != first && std::isfinite(value);
}

}  // namespace

bool readCsvColumns(const fs::path& file, std::vector<std::vector<double>>& columns) {
  RomLog& log = RomLog::instance();
  log.message("info: processing csv file '%s'", platform::WidePath(file));
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log.message("error: unable to open csv file '%s'", platform::WidePath(file));
    return false;
  }
  std::vector<std::vector<double>> cols;
  std::string line;
  std::vector<std::string> fields;
  size_t c = 0, values = 0;
  for (int32_t number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!SplitFields(line, fields)) {
      log.message("error: line %d: unfinished escape at the end of the line", number);
      return false;
    }
    if (number == 1) {
      c = fields.size();
      cols.assign(c, {});
    }
    std::vector<double> row;
    bool header = false;
    for (size_t k = 0; k < fields.size(); ++k) {
      if (k >= c) {
        log.message("error: line %d: number of values %d is more than expected %d", number, static_cast<int32_t>(k + 1),
                    static_cast<int32_t>(c));
        return false;
      }
      double v = 0;
      if (!ToDouble(fields[k], v)) {
        if (number == 1) {
          header = true;
          break;
        }
        log.message("error: line %d: unable to convert '%s' to double", number, fields[k]);
        return false;
      }
      row.push_back(v);
    }
    if (header) {
      log.message("info: line %d: skipped as a header row", number);
      continue;
    }
    if (row.size() < c) {
      log.message("error: line %d: number of values %d is less than expected %d", number, static_cast<int32_t>(row.size()),
                  static_cast<int32_t>(c));
      return false;
    }
    if (++values > kMaxTimePoints) {
      log.message("error: line %d: more than %d rows", number, static_cast<int32_t>(kMaxTimePoints));
      return false;
    }
    for (size_t k = 0; k < c; ++k) cols[k].push_back(row[k]);
  }
  for (auto& col : cols) columns.push_back(std::move(col));
  return true;
}

// ---- source checks

bool checkSourceFunction(WrapperDiscrete& carrier, const std::wstring& modelFolder, const std::wstring& name,
                         std::shared_ptr<ROM::FunctionTypeBase>& taken, source_function_entry& entry) {
  RomLog& log = RomLog::instance();
  std::shared_ptr<ROM::FunctionTypeBase> f = std::move(taken);
  const auto& grid = carrier.solveTimeGrid;
  if (!f || grid.empty()) {
    log.message("error: source '%s': no function or no time grid", name);
    return false;
  }
  entry.state = 1;
  entry.startTime = grid.front();
  entry.endTime = grid.back();
  auto piecewise = [&](std::vector<double> times, std::vector<double> values) {
    for (size_t i = 0; i < values.size(); ++i)
      if (!std::isfinite(values[i])) {
        log.message("error: source '%s': value at time %e is not finite", name, times[i]);
        return false;
      }
    auto out = ROM::createUserFunctionByType(ROM::PiecewiseLinear);
    out->kind = ROM::PiecewiseLinear;
    out->times = std::move(times);
    out->values = std::move(values);
    entry.functions.push_back(out);
    return true;
  };
  const int32_t kind = f->kind;
  auto p = [&](const char* n) { return f->parameter(n); };
  std::vector<double> v(grid.size(), 0.0);
  switch (kind) {
    case ROM::Constant:
      entry.functions.push_back(f);
      return true;
    case ROM::Linear:
    case ROM::PowerLaw:
    case ROM::Exponential:
    case ROM::Sinusoidal:
    case ROM::Gaussian:
    case ROM::DoubleExponential:
    case ROM::Step: {
      if (kind == ROM::Sinusoidal && sameTime(p("period"), 0)) {
        log.message("error: source '%s': period is zero", name);
        return false;
      }
      if (kind == ROM::Gaussian && sameTime(p("standardDeviation"), 0)) {
        log.message("error: source '%s': standard deviation (C) is zero", name);
        return false;
      }
      if (kind == ROM::DoubleExponential && (sameTime(p("decay"), 0) || sameTime(p("rise"), 0))) {
        log.message("error: source '%s': decay or rise time is zero", name);
        return false;
      }
      size_t k = 0;
      if (kind == ROM::Step) {
        k = findTimeIndex(grid, p("time"));
        if (k == grid.size()) {
          log.message("error: source '%s': step time not found in simulation time range", name);
          return false;
        }
        if (!sameTime(grid[k], p("time"))) log.message("warning: source '%s': step time is not aligned to time grid", name);
      }
      for (size_t i = 0; i < grid.size(); ++i) {
        const double tau = kind == ROM::Gaussian || kind == ROM::Step ? 0.0 : grid[i] - p("baseLineTime");
        switch (kind) {
          case ROM::Linear: v[i] = p("baseLineValue") + p("gradient") * tau; break;
          case ROM::PowerLaw: v[i] = p("baseLineValue") + std::pow(std::abs(p("gradient") * tau), p("powerIndex")); break;
          case ROM::Exponential: v[i] = p("baseLineValue") + p("bCoefficient") * std::exp(p("aCoefficient") * tau); break;
          case ROM::Sinusoidal: v[i] = p("baseLineValue") + p("amplitude") * std::sin(2 * kPi * tau / p("period")); break;
          case ROM::Gaussian: {
            const double d = grid[i] - p("mean"), sd = p("standardDeviation");
            v[i] = p("amplitude") * std::exp(-0.5 * d * d / sd / sd);
            break;
          }
          case ROM::DoubleExponential: v[i] = p("amplitude") * (std::exp(-tau / p("decay")) - std::exp(-tau / p("rise"))); break;
          default: v[i] = i < k ? p("valueInitial") : p("valueFinal"); break;
        }
      }
      return piecewise(grid, v);
    }
    case ROM::PID: {
      const int32_t id = f->probeID;
      if (id < 1 || !carrier.configuredProbeIds.count(id - 1)) {
        log.message("error: source '%s': probe id '%s' is not specified in config", name, std::to_string(id));
        return false;
      }
      const int32_t index = id - 1;
      const auto& slot = carrier.probeSlots.at(index);
      const auto& names = slot.first == avg ? carrier.probeNames : carrier.maxTempProbeNames;
      log.message("info: source '%s' references probe id %d, name '%s'", name, id, names.at(static_cast<size_t>(slot.second)));
      f->probeID = index;
      entry.functions.push_back(f);
      return true;
    }
    case ROM::CSV: {
      bool parentError = false;
      std::wstring parent;
      const fs::path file = resolveCsvPath(f->fileName, modelFolder, parentError, parent);
      if (parentError) {
        log.message("error: source '%s': csv file path '%s' is not absolute but contains parent path '%s'", name, f->fileName,
                    parent);
        return false;
      }
      std::vector<std::vector<double>> columns;
      if (!readCsvColumns(file, columns)) return false;
      if (columns.size() != 2) {
        log.message("error: source '%s': expected 2 columns in csv (time,value), found %d", name,
                    static_cast<int32_t>(columns.size()));
        return false;
      }
      f->times = columns[0];
      f->values = columns[1];
      f->kind = ROM::PiecewiseLinear;
      if (!std::is_sorted(f->times.begin(), f->times.end())) {
        log.message("error: source '%s': time points must be provided in ascending order", name);
        return false;
      }
      if (std::any_of(f->times.begin(), f->times.end(), [](double t) { return t < 0; })) {
        log.message("error: source '%s': time points cannot be negative", name);
        return false;
      }
      entry.functions.push_back(f);
      return true;
    }
    case ROM::PiecewiseLinear: {
      const auto& x = f->times;
      const auto& y = f->values;
      if (!std::is_sorted(x.begin(), x.end())) {
        log.message("error: source '%s': time points must be provided in ascending order", name);
        return false;
      }
      if (std::any_of(x.begin(), x.end(), [](double t) { return t < 0; })) {
        log.message("error: source '%s': time points cannot be negative", name);
        return false;
      }
      struct Segment {
        double start, end, base, slope;
      };
      std::vector<Segment> segments;
      size_t k0 = 0;
      double y0 = 0.0;
      if (!x.empty() && sameTime(x[0], 0)) {
        k0 = 1;
        y0 = y[0];
      }
      for (size_t k = k0; k < x.size(); ++k) {
        const size_t g = findTimeIndex(grid, x[k]);
        if (g == grid.size()) {
          log.message("error: source '%s': time point %d (value %e) not found in simulation time range", name,
                      static_cast<int32_t>(k), x[k]);
          return false;
        }
        if (!sameTime(x[k], grid[g]))
          log.message("warning: source '%s': time point %d (value %e) is not aligned to time grid", name,
                      static_cast<int32_t>(k), x[k]);
        if (k == k0) {
          if (sameTime(x[k], 0)) {
            log.message("error: source '%s': time point %d cannot be zero", name, static_cast<int32_t>(k));
            return false;
          }
          if (k0 == 0) segments.push_back({0, x[0], 0.0, 0.0});
          else segments.push_back({0, x[1], y0, (y[1] - y0) / x[1]});
        } else {
          const double d = x[k] - x[k - 1];
          if (sameTime(d, 0)) {
            log.message("error: source '%s': time difference between point %d and point %d must be greater than zero", name,
                        static_cast<int32_t>(k), static_cast<int32_t>(k - 1));
            return false;
          }
          segments.push_back({x[k - 1], x[k], y[k - 1], (y[k] - y[k - 1]) / d});
        }
      }
      size_t lastWritten = 0;
      bool any = false;
      for (const auto& s : segments) {
        const size_t a = findTimeIndex(grid, s.start), b = findTimeIndex(grid, s.end);
        for (size_t i = a; i <= b && i < grid.size(); ++i) {
          v[i] = s.base + s.slope * (grid[i] - s.start);
          lastWritten = i;
          any = true;
        }
      }
      if (any)
        for (size_t i = lastWritten + 1; i < grid.size(); ++i) v[i] = v[lastWritten];
      return piecewise(grid, v);
    }
    case ROM::Pulse: {
      const double b = p("baseLineValue"), a = p("amplitude"), r = p("riseTime"), h = p("highTime"), fall = p("fallTime"),
                   period = p("period");
      if (sameTime(r, 0) || sameTime(fall, 0)) {
        log.message("error: source '%s': rise or fall time is zero", name);
        return false;
      }
      if (sameTime(period, 0)) {
        log.message("error: source '%s': period is zero", name);
        return false;
      }
      if (r + h + fall > period)
        log.message("warning: source '%s': period %e is shorter than total pulse time %e", name, period, r + h + fall);
      const double last = grid.back();
      double s = p("baseLineTime") - std::ceil(p("baseLineTime") / period) * period;
      auto tooMany = [&] {
        log.message("error: source '%s': period %e gives more than %d break points", name, period,
                    static_cast<int32_t>(kMaxTimePoints));
        return false;
      };
      // Up to four break points per period from the first period's start, which lies far before
      // zero when the base line time is too large for the period to be resolved: refuse before
      // collecting, also when adding a period no longer moves the start.
      if (!(period > 0) || !std::isfinite(period) || !std::isfinite(s) || !(s + period > s) ||
          ((last - s) / period + 2) * 4 > static_cast<double>(kMaxTimePoints))
        return tooMany();
      std::vector<double> ts, vs;
      while (s < last || sameTime(s, last)) {
        // Rounding can make a step shorter than the period; the cap holds all the same.
        if (ts.size() > kMaxTimePoints) return tooMany();
        const double n = s + period;
        ts.push_back(s);
        vs.push_back(b);
        const double e1 = std::min(s + r, n);
        if (sameTime(e1, n)) {
          ts.push_back(e1 - kOffset);
          vs.push_back(b + a * (e1 - s) / r);
          s = e1;
          continue;
        }
        ts.push_back(e1);
        vs.push_back(b + a * (e1 - s) / r);
        const double e2 = std::min(n, e1 + h);
        if (sameTime(e2, n)) {
          ts.push_back(e2 - kOffset);
          vs.push_back(b + a);
          s = e2;
          continue;
        }
        ts.push_back(e2);
        vs.push_back(b + a);
        const double e3 = std::min(n, e2 + fall);
        ts.push_back(sameTime(e3, n) ? e3 - kOffset : e3);
        vs.push_back(b + a - (a / fall) * (e3 - e2));
        s = n;
      }
      return piecewise(ts, vs);
    }
    default:
      log.message("error: source '%s': source type %d: not implemented", name, kind);
      return false;
  }
}

// ---- loader

bool loadSolverInput(WrapperDiscrete& c, const std::wstring& inputFile, const std::wstring& modelFolder, bool transient) {
  RomLog& log = RomLog::instance();
  std::ifstream in(platform::PathFromWide(inputFile), std::ios::binary);
  if (!in) {
    log.message("error: input file not found: '%s'", inputFile);
    return false;
  }
  log.write("loading input file");
  Json doc;
  try {
    in >> doc;  // reads the first value only; whatever follows it is not examined
  } catch (const std::exception& e) {
    log.message("error: %s", e.what());
    return false;
  }
  in.close();

  log.write("processing T_initial");
  if (!doc.is_object() || !doc.contains("T_initial")) {
    log.write("error: key 'T_initial' not found in input");
    return false;
  }
  try {
    c.initialTemperature = doc.at("T_initial").get<double>();
    if (!doc.at("T_initial").is_number()) throw std::runtime_error("T_initial must be a number");
  } catch (const std::exception& e) {
    log.message("error: %s", e.what());
    return false;
  }

  if (transient) {
    log.write("processing time");
    if (!doc.contains("time")) {
      log.write("error: key 'time' not found in input");
      return false;
    }
    try {
      const time_settings t = doc.at("time").get<time_settings>();
      if (!buildTimeGrid(c, modelFolder, t)) return false;
    } catch (const std::exception& e) {
      log.message("error: %s", e.what());
      return false;
    }
  }

  log.write("processing probes");
  if (!doc.contains("probes")) {
    log.write("error: key 'probes' not found in input");
    return false;
  }
  std::vector<probe_settings> probes;
  try {
    probes = doc.at("probes").get<std::vector<probe_settings>>();
  } catch (const std::exception& e) {
    log.message("error: %s", e.what());
    return false;
  }
  const int32_t probeCount = static_cast<int32_t>(c.probeNames.size() + c.maxTempProbeNames.size());
  int32_t counter[2] = {0, 0};
  for (const auto& p : probes) {
    log.message("processing entity id %d name '%s'", p.id, p.name);
    if (p.id < 1) {
      log.write("error: entity id cannot be less than 1");
      return false;
    }
    const int32_t index = p.id - 1;
    if (index >= probeCount) {
      log.message("error: entity id %d is out of bounds (count in model: %d)", p.id, probeCount);
      return false;
    }
    if (c.configuredProbeIds.count(index)) {
      log.message("error: entity id %d name '%s' already found in config", p.id, p.name);
      return false;
    }
    auto& names = p.type == avg ? c.probeNames : c.maxTempProbeNames;
    const int32_t position = counter[p.type];
    // The id bounds only the total: a file may list more probes of one type than the model has.
    if (static_cast<size_t>(position) >= names.size()) {
      log.message("error: entity id %d name '%s': more '%s' probes listed than the model has (%d)", p.id, p.name,
                  std::string(p.type == avg ? "avg" : "max"), static_cast<int32_t>(names.size()));
      return false;
    }
    c.probeSlots[index] = {p.type, position};
    c.configuredProbeIds.insert(index);
    names[static_cast<size_t>(position)] = p.name;
    ++counter[p.type];
  }

  log.write("processing sources");
  if (!doc.contains("sources")) {
    log.write("error: key 'sources' not found in input");
    return false;
  }
  std::vector<source_settings> sources;
  try {
    if (!doc.at("sources").is_array()) Numbers(doc.at("sources"));
    sources = doc.at("sources").get<std::vector<source_settings>>();
  } catch (const std::exception& e) {
    log.message("error: %s", e.what());
    return false;
  }
  if (sources.size() != c.sourceNames.size()) {
    log.message("error: expected %d sources, but found %d", static_cast<int32_t>(c.sourceNames.size()),
                static_cast<int32_t>(sources.size()));
    return false;
  }
  if (transient) c.sourceFunctions.assign(sources.size(), {});
  else c.sourceValues.assign(sources.size(), 0.0);
  std::set<int32_t> takenSources;
  const bool sourcesOk = processNamedEntities<source_settings>(
      log, sources, c.sourceNames, takenSources, [&](const source_settings& s, int32_t index) {
        if (transient) {
          auto function = s.function;
          try {
            return checkSourceFunction(c, modelFolder, s.name, function, c.sourceFunctions[static_cast<size_t>(index)]);
          } catch (const std::exception& e) {
            log.message("error: %s", e.what());
            return false;
          }
        }
        if (s.function->kind == ROM::Constant) {
          c.sourceValues[static_cast<size_t>(index)] = s.function->parameter("value");
          return true;
        }
        log.message("error: source name '%s': non-constant sources are not allowed in stationary mode", s.name);
        return false;
      });
  if (!sourcesOk) return false;

  log.write("processing htcs");
  if (!doc.contains("htcs")) {
    log.write("error: key 'htcs' not found in input");
    return false;
  }
  std::vector<htc_settings> htcs;
  try {
    htcs = doc.at("htcs").get<std::vector<htc_settings>>();
  } catch (const std::exception& e) {
    log.message("error: %s", e.what());
    return false;
  }
  if (htcs.size() != c.htcNames.size()) {
    log.message("error: expected %d htcs, but found %d", static_cast<int32_t>(c.htcNames.size()),
                static_cast<int32_t>(htcs.size()));
    return false;
  }
  if (transient) {
    c.htcAmbientCurves.assign(htcs.size(), {});
    c.htcValueCurves.assign(htcs.size(), {});
  } else {
    c.htcAmbients.assign(htcs.size(), 0.0);
    c.htcValues.assign(htcs.size(), 0.0);
  }
  std::set<int32_t> takenHtcs;
  return processNamedEntities<htc_settings>(log, htcs, c.htcNames, takenHtcs, [&](const htc_settings& h, int32_t index) {
    const size_t i = static_cast<size_t>(index);
    if (transient) {
      c.htcAmbientCurves[i] = h.ambient;
      c.htcValueCurves[i] = h.value;
      return true;
    }
    if (h.ambientType == constant && h.valueType == constant) {
      c.htcAmbients[i] = h.ambient.front().second;
      c.htcValues[i] = h.value.front().second;
      return true;
    }
    log.message("error: htc '%s' (%d): stationary solver supports only constant htc definitions", h.name, h.id);
    return false;
  });
}

}  // namespace kelvane
