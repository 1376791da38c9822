// Files written from the carrier: the solver input template, the parameter script and the
// result files of a solve.
#include <cstdio>
#include <sstream>

#include "platform/base/json_text.h"
#include "platform/files/atomic_file.h"
#include "rom/internal.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace kelvane {
namespace {

// The folder goes through the platform's wide-path conversion, so it keeps non-ASCII characters;
// the file names appended here are plain ASCII literals.
fs::path Join(const std::wstring& folder, const char* name) { return platform::PathFromWide(folder) / name; }

// The digits argument counts places after the point, so one more significant digit is printed:
// Sci(293.15, 5) gives 2.93150e+02. The longest double with the 5 or 6 digits used here fits
// easily in the 64-byte buffer.
std::string Sci(double v, int digits) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*e", digits, v);
  return b;
}

// Control characters would end a line or a comment early: they become blanks.
std::string OneLine(const std::wstring& name) {
  std::string s = platform::ToUtf8(name);
  // The cast to unsigned char matters because the text is UTF-8: where char is signed, the bytes
  // of a non-ASCII letter are negative, would test as below 0x20 and would be blanked.
  for (char& ch : s)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = ' ';
  return s;
}

// The error_code overload keeps the check from throwing. A query that fails, or a path that names
// an ordinary file, counts as missing as well. The result writers call this before anything else,
// so a bad folder leaves no partial set of files.
bool FolderMissing(const std::wstring& folder) {
  std::error_code ec;
  if (fs::is_directory(platform::PathFromWide(folder), ec)) return false;
  RomLog::instance().message("error: output folder '%s' does not exist", folder);
  return true;
}

// Maps a probe id to its name through probeSlots, whose pair holds the kind and the position
// within that kind's own name list. With probeSlots[2] = {max, 0}, id 2 yields
// maxTempProbeNames[0]. An id without a slot, or a position past the list, throws
// std::out_of_range, which the result writers turn into a logged failure.
std::wstring ProbeName(const WrapperDiscrete& c, int32_t index) {
  const auto& slot = c.probeSlots.at(index);
  const auto& names = slot.first == avg ? c.probeNames : c.maxTempProbeNames;
  return names.at(static_cast<size_t>(slot.second));
}

// Output files replace the previous ones whole, so that a solve that fails or is killed while
// writing leaves the last results readable rather than a truncated file.
bool Replace(const fs::path& file, const std::string& text, std::error_code* error = nullptr) {
  platform::files::ReplaceOptions options;
  options.points.mid_write = "rom_output_mid_write";
  options.points.before_rename = "rom_output_before_rename";
  return platform::files::ReplaceFileAtomically(file, text, options, error);
}

// Failure is thrown, not returned, so a writer that produces several files stops at the first one
// that fails without testing each call. The result is therefore true whenever the function
// returns, which lets a writer end with it.
bool Store(const fs::path& file, const std::ostringstream& out) {
  std::error_code error;
  if (!Replace(file, out.str(), &error))
    throw std::runtime_error("unable to write '" + file.string() + "': " + error.message());
  return true;
}

// Runs a writer's body and turns any std::exception into a log entry and a false result. That
// covers the runtime_error from Store as well as the out_of_range from the at() calls, which the
// writers rely on as their size checks. Files stored before the exception stay replaced.
template <class F>
bool Guarded(F&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    RomLog::instance().write(std::string(e.what()));
    return false;
  }
}

}  // namespace

// Quotes the name unconditionally and doubles inner quotes, so commas, quotes and line breaks in a
// name stay inside one CSV field. A name such as =A"1 comes out as "'=A""1".
std::string csvName(const std::wstring& name) {
  std::string s = platform::ToUtf8(name);
  std::string out = "\"";
  // A spreadsheet would read a field that starts with one of these characters as a formula, even
  // when it is quoted. The leading apostrophe makes it plain text, so a name like -Y side gains
  // one extra character in the header.
  if (!s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@' || s[0] == '\t' || s[0] == '\r'))
    out += '\'';
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

// Builds a MATLAB double-quoted string, in which a quote is written twice: Fan "A" becomes "Fan
// ""A""". OneLine runs first because such a literal cannot span lines.
std::string matlabString(const std::wstring& name) {
  std::string out = "\"";
  for (char ch : OneLine(name)) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

bool WrapperDiscrete::writeInputTemplate(const std::wstring& folder) const {
  // The ordered variant keeps members in insertion order, so the order of the assignments below is
  // the order a user sees in the file.
  ordered_json doc;
  // JSON has no comment syntax, so the notes and examples are stored as ordinary members whose
  // keys start with _comment.
  doc["_comment_units"] = "SI units by default, Time [s], Temperature [K], HTC [W/m^2/K], Power [W]";
  time_settings t;
  t.type = uniform;
  t.range = {0.0, 1000.0};
  t.step = 0.1;
  doc["time"] = writeTimeSettings(t);
  doc["_comment_CSV_time_grid_example"] =
      platform::ParseJson<ordered_json>(R"({"type": "variable", "fileName": "Time.csv"})");
  doc["_comment_json_time_grid_example"] =
      platform::ParseJson<ordered_json>(R"({"type": "variable", "timeGrid": [0.0, 500.0, 1000.0]})");
  doc["T_initial"] = initialTemperature;
  doc["_comment_json_htc_definition_example"] = platform::ParseJson<ordered_json>(
      R"({"id": 0, "name": "HTC", "value": {"type": "constant", "value": 42.0}, "ambient": {"type": "curve", "times": [0.0, 1.0, 2.0], "values": [0.0, 2.0, 4.0]}})");
  std::vector<htc_settings> htcs;
  // The name list sets the number of entries. Values and ambients are read with at(), so a list
  // shorter than htcNames throws std::out_of_range; nothing here catches it, and it reaches the
  // caller before the file is touched.
  for (size_t i = 0; i < htcNames.size(); ++i) {
    htc_settings h;
    // Ids in the template count from 1, while the carrier's vectors count from 0: htcNames[0]
    // becomes id 1. Sources follow the same rule.
    h.id = static_cast<int32_t>(i + 1);
    h.name = htcNames[i];
    // A constant is held as a curve with a single point at time 0, since both fields take lists of
    // time and value pairs.
    h.ambient = {{0.0, htcAmbients.at(i)}};
    h.value = {{0.0, htcValues.at(i)}};
    htcs.push_back(h);
  }
  doc["htcs"] = writeHtcList(htcs);
  std::vector<constant_source_settings> sources;
  for (size_t i = 0; i < sourceNames.size(); ++i) {
    constant_source_settings s;
    s.id = static_cast<int32_t>(i + 1);
    s.name = sourceNames[i];
    s.value = sourceValues.at(i);
    sources.push_back(s);
  }
  doc["sources"] = writeConstantSourceList(sources);
  ordered_json probes = ordered_json::array();
  // One counter runs through both probe lists, so ids stay unique across kinds. With two averaged
  // probes and one maximum probe, the averaged ones get 1 and 2 and the maximum one gets 3.
  int32_t id = 0;
  for (const auto& n : probeNames) probes.push_back(writeProbe({{++id, n}, avg}));
  for (const auto& n : maxTempProbeNames) probes.push_back(writeProbe({{++id, n}, max}));
  doc["probes"] = probes;
  doc["_comment_source_examples"] = platform::ParseJson<ordered_json>(R"([
    {"name": "Piecewise-linear function source example", "type": "piecewiseLinear", "times": [1, 2, 3, 4, 5], "values": [10, 20, 20, 10, 5]},
    {"name": "Linear function source example", "type": "linear", "baseLineTime": 0.0, "baseLineValue": 0.0, "gradient": 1.0},
    {"name": "Power law function source example", "type": "powerLaw", "baseLineTime": 0.0, "baseLineValue": 0.0, "gradient": 1.0, "powerIndex": 2.0},
    {"name": "Exponential function source example", "type": "exponential", "baseLineTime": 0.0, "baseLineValue": 0.0, "aCoefficient": 0.1, "bCoefficient": 1.0},
    {"name": "Double exponential function source example", "type": "doubleExponential", "baseLineTime": 0.0, "amplitude": 2.0, "decay": 3.0, "rise": 25.0},
    {"name": "Sinusoidal function source example", "type": "sinusoidal", "baseLineTime": 0.0, "baseLineValue": 0.0, "amplitude": 1.0, "period": 2.0},
    {"name": "Gaussian function source example", "type": "gaussian", "amplitude": 1.0, "mean": 2.0, "standardDeviation": 2.0},
    {"name": "Pulse function source example", "type": "pulse", "baseLineTime": 0.0, "baseLineValue": 0.0, "amplitude": 1.0, "riseTime": 1.0, "highTime": 10.0, "fallTime": 1.0, "period": 30},
    {"name": "Step function source example", "type": "step", "valueInitial": 0.0, "valueFinal": 1.0, "time": 10.0},
    {"name": "PID source example", "type": "PID", "targetValue": 293.15, "kp": 0.5, "ki": 3.0, "kd": 0.0, "maxPower": 3.0, "probeID": 1},
    {"name": "CSV", "type": "CSV", "fileName": "TimePower.csv"}])");
  return Replace(Join(folder, "config.json"), platform::DumpJson(doc, 4));
}

bool WrapperDiscrete::writeParameterScript(const std::wstring& folder, const std::wstring& generator) const {
  std::ostringstream s;
  s << "% rom_parameters.m generated by " << OneLine(generator) << " ROM extraction\n"
    << "% time range\n"
    << "in.tscan = [0, 1000];\n"
    << "% solution control\n"
    << " in.ode_reltol = 1.0e-7;\n"
    << " in.ode_abstol = 1.0e-5;\n"
    << "% htcs - number should match ROM\n";
  // An empty list still closes its bracket, so the script stays valid.
  auto list = [&](const char* opening, const std::vector<double>& values) {
    if (values.empty()) {
      s << opening << "];\n";
      return;
    }
    for (size_t k = 0; k < values.size(); ++k) {
      s << (k == 0 ? std::string(opening) : std::string(10, ' ')) << k + 1 << ", " << Sci(values[k], 5)
        << (k + 1 == values.size() ? " ];" : "   ") << "     % " << (k < htcNames.size() ? OneLine(htcNames[k]) : "")
        << "\n";
    }
  };
  list(" in.h = [ ", htcValues);
  list(" in.Tamb = [ ", htcAmbients);
  s << "% set the required uniform Tinit\n"
    << "in.Tinitial = " << Sci(initialTemperature, 5) << ";\n"
    << "% htcs names\n";
  if (htcNames.empty()) s << " in.h_name = [ ];\n";
  for (size_t k = 0; k < htcNames.size(); ++k) {
    // Ranges are optional here: an entry beyond the end of htcRanges is shown as 0 to 0. The range
    // appears only in a trailing comment, so it has no effect when the script runs.
    const auto range = k < htcRanges.size() ? htcRanges[k] : std::pair<double, double>{0, 0};
    s << (k == 0 ? " in.h_name = [ " : std::string(15, ' ')) << matlabString(htcNames[k])
      << (k + 1 == htcNames.size() ? " ];" : "   ") << " % htc range " << Sci(range.first, 5) << " " << Sci(range.second, 5)
      << "\n";
  }
  s << " % sources... \n";
  // The values set the number of sources, and a source without a name gets an empty string. The
  // cell index is k + 1 because MATLAB counts from 1.
  for (size_t k = 0; k < sourceValues.size(); ++k) {
    const std::wstring name = k < sourceNames.size() ? sourceNames[k] : L"";
    s << "% source name: " << OneLine(name) << "\n"
      << " in.source{" << k + 1 << "}.name = " << matlabString(name) << ";\n"
      << " in.source{" << k + 1 << "}.steps_type = 'constant';\n"
      << " in.source{" << k + 1 << "}.val = " << Sci(sourceValues[k], 5) << ";\n";
  }
  s << " % user set probes ... \n";
  for (size_t k = 0; k < probeNames.size(); ++k) s << "in.probe{" << k + 1 << "}.name = " << matlabString(probeNames[k]) << ";\n";
  // The samples sit between %{ and %}, MATLAB's block comment marks, so they do nothing until a
  // user takes them out. Each mark must stay alone on its line, or MATLAB no longer treats it as a
  // block delimiter.
  s << " % other example options for sources:\n"
    << " % Either:\n %{\n     in.source{1}.steps_type = 'piecewise-linear';\n     in.source{1}.times = [ 0 ;\n"
    << "                            10;\n                            20 ].';\n     in.source{1}.steps = [ 10 ;\n"
    << "                            20;\n                            20 ].';\n %}\n"
    << " % Or:\n %{\n     in.source{1}.steps_type = 'sinusoidal';\n     in.source{1}.step = 5.0; \n"
    << "     in.source{1}.amplitude = 2.0; \n     in.source{1}.time = 3.0; \n     in.source{1}.period = 5.0; \n %}\n"
    << " % Or:\n %{\n     in.source{1}.steps_type = 'pulse-function';\n     in.source{1}.step = 5.0; \n"
    << "     in.source{1}.amplitude = 2.0; \n     in.source{1}.rise_time = 2.0; \n     in.source{1}.high_time = 25.0; \n"
    << "     in.source{1}.fall_time = 2.0; \n     in.source{1}.time = 3.0; \n     in.source{1}.period = 50.0; \n %}\n"
    << " % Or:\n %{\n     in.source{1}.steps_type = 'step-on';\n     in.source{1}.valoff = 0.0; \n"
    << "     in.source{1}.valon = 2.0; \n     in.source{1}.timeon = 20.0; \n %}\n"
    << " % Or:\n %{\n     in.source{1}.steps_type = 'step-off';\n     in.source{1}.valoff = 0.0; \n"
    << "     in.source{1}.valon = 2.0; \n     in.source{1}.timeoff = 20.0; \n %}\n"
    << "% end of file";
  return Replace(Join(folder, "rom_parameters.m"), s.str());
}

// Each file gets two lines, a header and one row of values, built side by side in the same loops
// so that a column's name and number stay together. Temperatures.csv is stored before the rates
// are formatted, so a failure in the second part leaves the new temperatures next to the old
// rates.
bool writeStationaryCsv(const WrapperDiscrete& c, const std::wstring& folder, const std::vector<double>& probes,
                        const std::vector<double>& surfaces, const std::vector<double>& rates) {
  if (FolderMissing(folder)) return false;
  return Guarded([&] {
    {
      const fs::path file = Join(folder, "Temperatures.csv");
      std::ostringstream out;
      std::string header, values;
      bool first = true;
      // The ids come from a std::set, so columns appear in ascending id order without duplicates,
      // whatever order they were configured in. The id itself is the index into probes.
      for (int32_t p : c.configuredProbeIds) {
        header += (first ? "" : ",") + csvName(ProbeName(c, p));
        values += (first ? "" : ",") + Sci(probes.at(static_cast<size_t>(p)), 6);
        first = false;
      }
      for (size_t s = 0; s < surfaces.size(); ++s) {
        header += "," + csvName(c.htcNames.at(s));
        values += "," + Sci(surfaces[s], 6);
      }
      out << header << "\n" << values;
      Store(file, out);
    }
    const fs::path file = Join(folder, "Heat transfer rates.csv");
    std::ostringstream out;
    std::string header, values;
    for (size_t s = 0; s < rates.size(); ++s) {
      header += (s ? "," : "") + csvName(c.htcNames.at(s));
      values += (s ? "," : "") + Sci(rates[s], 6);
    }
    out << header << "\n" << values;
    return Store(file, out);
  });
}

bool writeTransientCsv(const WrapperDiscrete& c, const std::wstring& folder, const std::vector<std::vector<double>>& probes,
                       const std::vector<std::vector<double>>& surfaces, const std::vector<std::vector<double>>& rates,
                       const std::vector<std::vector<double>>& sources) {
  if (FolderMissing(folder)) return false;
  return Guarded([&] {
    // Shared row loop of the three files. The window is half open and the results lag the time
    // grid by one: grid point i pairs with result i - 1. With outputBegin 1 and outputEnd 4, the
    // rows show grid times 1 to 3 with results 0 to 2. A begin of 0 would wrap the index to a huge
    // number, which at() in the row callbacks rejects. An empty window leaves just the header.
    auto rows = [&](std::ostringstream& out, const std::string& header,
                    const std::function<void(std::ostringstream&, size_t)>& row) {
      out << header;
      for (int32_t i = c.outputBegin; i < c.outputEnd; ++i) {
        out << "\n" << Sci(c.solveTimeGrid.at(static_cast<size_t>(i)), 6);
        row(out, static_cast<size_t>(i - 1));
      }
    };
    {
      const fs::path file = Join(folder, "Temperatures.csv");
      std::ostringstream out;
      std::string header = "Time";
      for (int32_t p : c.configuredProbeIds) header += "," + csvName(ProbeName(c, p));
      for (const auto& n : c.htcNames) header += "," + csvName(n);
      // Probes and surfaces are stored as one series per item, so the item is picked first and the
      // time index j second. The column order must match the header above: time, configured
      // probes, then surfaces.
      rows(out, header, [&](std::ostringstream& o, size_t j) {
        for (int32_t p : c.configuredProbeIds) o << "," << Sci(probes.at(static_cast<size_t>(p)).at(j), 6);
        for (const auto& s : surfaces) o << "," << Sci(s.at(j), 6);
      });
      Store(file, out);
    }
    {
      const fs::path file = Join(folder, "Heat transfer rates.csv");
      std::ostringstream out;
      std::string header = "Time";
      for (const auto& n : c.htcNames) header += "," + csvName(n);
      rows(out, header, [&](std::ostringstream& o, size_t j) {
        for (const auto& r : rates) o << "," << Sci(r.at(j), 6);
      });
      Store(file, out);
    }
    const fs::path file = Join(folder, "Sources.csv");
    std::ostringstream out;
    std::string header = "Time";
    for (const auto& n : c.sourceNames) header += "," + csvName(n);
    // Sources are laid out the other way round from the other results: the outer index is the time
    // step and the inner one the source. The row's own length sets the number of columns, so it
    // has to equal the number of sourceNames for the header to fit.
    rows(out, header, [&](std::ostringstream& o, size_t j) {
      for (double v : sources.at(j)) o << "," << Sci(v, 6);
    });
    return Store(file, out);
  });
}

namespace {

bool WriteJson(const fs::path& file, const ordered_json& doc) {
  std::ostringstream out;
  out << platform::DumpJson(doc, 4);
  return Store(file, out);
}

// The value is a JSON node, so the same helper serves the single number of a stationary result and
// the array of a transient one.
ordered_json Named(const std::wstring& name, ordered_json value) {
  ordered_json j;
  j["name"] = platform::ToUtf8(name);
  j["value"] = std::move(value);
  return j;
}

}  // namespace

// Values go in as doubles and are not rounded through Sci as in the CSV files. The loops follow
// htcNames, so surfaces and rates need at least that many entries; a shorter list throws inside
// Guarded and the call returns false.
bool writeStationaryJson(const WrapperDiscrete& c, const std::wstring& folder, const std::vector<double>& probes,
                         const std::vector<double>& surfaces, const std::vector<double>& rates) {
  if (FolderMissing(folder)) return false;
  return Guarded([&] {
    ordered_json t;
    t["probes"] = ordered_json::array();
    for (int32_t p : c.configuredProbeIds) t["probes"].push_back(Named(ProbeName(c, p), probes.at(static_cast<size_t>(p))));
    t["surfaces"] = ordered_json::array();
    for (size_t s = 0; s < c.htcNames.size(); ++s) t["surfaces"].push_back(Named(c.htcNames[s], surfaces.at(s)));
    WriteJson(Join(folder, "Temperatures.json"), t);
    ordered_json r;
    r["surfaces"] = ordered_json::array();
    for (size_t s = 0; s < c.htcNames.size(); ++s) r["surfaces"].push_back(Named(c.htcNames[s], rates.at(s)));
    return WriteJson(Join(folder, "Heat transfer rates.json"), r);
  });
}

bool writeTransientJson(const WrapperDiscrete& c, const std::wstring& folder, const std::vector<std::vector<double>>& probes,
                        const std::vector<std::vector<double>>& surfaces, const std::vector<std::vector<double>>& rates,
                        const std::vector<std::vector<double>>& sources) {
  if (FolderMissing(folder)) return false;
  return Guarded([&] {
    ordered_json times = ordered_json::array();
    for (int32_t i = c.outputBegin; i < c.outputEnd; ++i) times.push_back(c.solveTimeGrid.at(static_cast<size_t>(i)));
    // Cuts one series down to the output window with the same shift by one as the CSV rows, so
    // element k of the result belongs to element k of times.
    auto window = [&](const std::vector<double>& series) {
      ordered_json a = ordered_json::array();
      for (int32_t i = c.outputBegin; i < c.outputEnd; ++i) a.push_back(series.at(static_cast<size_t>(i - 1)));
      return a;
    };
    ordered_json t;
    t["time"] = times;
    t["probes"] = ordered_json::array();
    for (int32_t p : c.configuredProbeIds) t["probes"].push_back(Named(ProbeName(c, p), window(probes.at(static_cast<size_t>(p)))));
    t["surfaces"] = ordered_json::array();
    for (size_t s = 0; s < c.htcNames.size(); ++s) t["surfaces"].push_back(Named(c.htcNames[s], window(surfaces.at(s))));
    WriteJson(Join(folder, "Temperatures.json"), t);
    ordered_json r;
    r["time"] = times;
    r["surfaces"] = ordered_json::array();
    for (size_t s = 0; s < c.htcNames.size(); ++s) r["surfaces"].push_back(Named(c.htcNames[s], window(rates.at(s))));
    WriteJson(Join(folder, "Heat transfer rates.json"), r);
    ordered_json so;
    so["time"] = times;
    so["sources"] = ordered_json::array();
    // Each source's series has to be gathered across the time steps, because sources holds one row
    // per step and one column per source.
    for (size_t s = 0; s < c.sourceNames.size(); ++s) {
      ordered_json v = ordered_json::array();
      for (size_t j = 0; j < sources.size(); ++j) {
        const int32_t grid = static_cast<int32_t>(j + 1);
        v.push_back(grid >= c.outputBegin && grid < c.outputEnd ? sources[j].at(s) : 0.0);
      }
      so["sources"].push_back(Named(c.sourceNames[s], v));
    }
    return WriteJson(Join(folder, "Sources.json"), so);
  });
}

}  // namespace kelvane
