// The model file as read back: whole numbers where the network counts or indexes, and a model
// that loads also solves.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/rom_engine/qelvar.h"

namespace fs = std::filesystem;

namespace {

// Temporary folder that lives as long as the object and is deleted with its contents. Each loaded
// model gets its own, so logs and model files of different cases cannot mix.
class Folder {
 public:
  Folder() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer. The path is
    // taken only on success and otherwise stays empty.
    std::string pattern = (fs::temp_directory_path() / "rom_model_file_XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~Folder() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// Two cells joined by one link; the second meets the one surface; one source, one probe, one
// maximum probe over both cells.
nlohmann::json TwoCells() {
  return platform::ParseJson<nlohmann::json>(R"({"format": "rc-network 1", "guid": "g", "capacity": [1, 2],
    "links": [[0, 1, 0.5]], "surfaceLinks": [[1, 0, 2.0]], "surfaceCount": 1,
    "sourceCells": [[0]], "probeCells": [[0]], "probeWeights": [[1]], "maxTempProbeCells": [[0, 1]],
    "probeNames": ["p"], "maxTempProbeNames": ["m"], "sourceNames": ["s"], "htcNames": ["h"],
    "htcValues": [10], "htcAmbients": [300], "sourceValues": [5], "htcRanges": [[1, 100]],
    "initialTemperature": 300, "substeps": 1, "theta": 0.5})");
}

// The sound model's text with `number` written as it stands at the JSON pointer `place`.
std::string TwoCellsWith(const std::string& place, const std::string& number) {
  // A number assigned through the JSON library would be printed in the library's own form. Writing
  // a marker string and replacing it, quotes included, in the dumped text keeps spellings such as
  // "1.0" or "1e10" exactly as given.
  nlohmann::json doc = TwoCells();
  doc[nlohmann::json::json_pointer(place)] = "@";
  std::string text = platform::DumpJson(doc);
  text.replace(text.find("\"@\""), 3, number);
  return text;
}

// Loads `text` as the model file of a fresh folder; `log` receives the engine's log.
std::unique_ptr<rom_engine::IRomModel> Load(const Folder& f, const std::string& text, std::string& log) {
  fs::create_directories(f.path / "m");
  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before the engine opens it.
  std::ofstream(f.path / "m" / "model.rom") << text;
  rom_engine::RomEngine engine;
  engine.setLogFile(platform::WidePath(f.path / "engine.log"), false);
  auto model = engine.loadModel(platform::WidePath(f.path / "m"));
  std::ifstream in(f.path / "engine.log");
  std::stringstream s;
  s << in.rdbuf();
  // The log is handed back for failed loads too, since the tests look there for the reason of a
  // refusal.
  log = s.str();
  return model;
}

}  // namespace

TEST(ModelFileTest, IndicesAndCountsMustBeWholeNumbersWithinRange) {
  // Where the network holds an index or a count, and the value the sound model has there.
  const std::pair<const char*, int> places[] = {
      {"/links/0/0", 0},    {"/links/0/1", 1},       {"/surfaceLinks/0/0", 1}, {"/surfaceLinks/0/1", 0},
      {"/surfaceCount", 1}, {"/sourceCells/0/0", 0}, {"/probeCells/0/0", 0},   {"/maxTempProbeCells/0/1", 1},
      {"/substeps", 1},
  };
  // Covers fractions, values far outside any index range, and integers just too large for 32 bits:
  // the limits are -2147483648 and 2147483647, so -2147483649 misses by one.
  const char* const bad[] = {"1e10", "-1e10", "0.5", "1.5", "3000000000", "-2147483649", "1e300"};
  for (const auto& [place, sound] : places) {
    // The sound value must load in both spellings, for example "1" and "1.0": what counts is that
    // the value is whole, not how it is written.
    for (const std::string& number : {std::to_string(sound), std::to_string(sound) + ".0"}) {
      SCOPED_TRACE(std::string(place) + " = " + number);
      Folder f;
      std::string log;
      EXPECT_NE(Load(f, TwoCellsWith(place, number), log), nullptr) << log;
    }
    for (const char* number : bad) {
      SCOPED_TRACE(std::string(place) + " = " + number);
      Folder f;
      std::string log;
      EXPECT_EQ(Load(f, TwoCellsWith(place, number), log), nullptr);
      // A null model alone could have another cause, such as text that does not parse; the message
      // ties the refusal to the number.
      EXPECT_NE(log.find("must be a whole number within range"), std::string::npos) << log;
    }
  }
}

TEST(ModelFileTest, ALoadedModelSolvesAndSavesTheSameFile) {
  Folder f;
  std::string log;
  auto model = Load(f, platform::DumpJson(TwoCells()), log);
  ASSERT_NE(model, nullptr) << log;
  auto* solver = dynamic_cast<rom_engine::IRomModelSolver*>(model.get());
  ASSERT_NE(solver, nullptr);
  std::vector<double> probes, surfaces, rates, cells;
  ASSERT_TRUE(solver->solveStationary({10}, {300}, {5}, probes, surfaces, rates, cells));
  // 5 W through 0.5 K/W and then 2 K/W at h = 10.
  ASSERT_EQ(cells.size(), 2u);
  // The face part is 2 / 10 = 0.2 K/W, so the second cell is at 301. The first adds 5 * 0.5 and is
  // at 303.5.
  EXPECT_NEAR(cells[1], 300 + 5 * 0.2, 1e-9);
  EXPECT_NEAR(cells[0], 300 + 5 * 0.7, 1e-9);
  ASSERT_TRUE(model->save(platform::WidePath(f.path / "again"), false, false, false, false));
  std::ifstream saved(f.path / "again" / "model.rom");
  // Parsed documents are compared, so layout and the order of keys in the saved file do not
  // matter.
  EXPECT_EQ(platform::ParseJson<nlohmann::json>(saved), TwoCells());
}

// Loading refuses counts below one, whereas a huge count loads and is refused only when a
// transient is asked for. 2000000000 still fits in 32 bits, so it passes the whole-number check
// and reaches the limit on work.
TEST(ModelFileTest, SubstepsMustBePositiveAndTheirWorkIsBoundedAtTheSolve) {
  const struct {
    const char* substeps;
    bool loads;
    bool solves;
  } cases[] = {{"1", true, true},       {"1000", true, true}, {"8000", true, true},
               {"0", false, false},     {"-3", false, false}, {"2000000000", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.substeps);
    Folder f;
    std::string log;
    auto model = Load(f, TwoCellsWith("/substeps", c.substeps), log);
    EXPECT_EQ(model != nullptr, c.loads) << log;
    if (!c.loads) {
      EXPECT_NE(log.find("bad time scheme"), std::string::npos) << log;
      // A refused file leaves no model to solve with.
      continue;
    }
    auto* solver = dynamic_cast<rom_engine::IRomModelSolver*>(model.get());
    ASSERT_NE(solver, nullptr);
    std::vector<std::vector<double>> probes, surfaces, rates, powers;
    std::vector<double> unused1, unused2;
    auto source = ROM::createUserFunctionByName("constant");
    source->parameters["value"] = 5;
    const std::vector<rom_engine::PointList> h{{{0, 10}}}, amb{{{0, 300}}};
    std::vector<rom_engine::source_function_entry> sources(1);
    sources[0].functions.push_back(source);
    const auto solve = [&] {
      // Times 0, 1, 2 make two steps. Counted as the expected message words it, 8000 substeps cost
      // 2 * 8000 * (2 + 32) = 544000 cell steps, while 2000000000 cost 1.36e11 and exceed the 1e10
      // limit.
      return solver->solveTransient(h, amb, 300, {0, 1, 2}, sources, probes, surfaces, rates, powers, unused1, unused2);
    };
    if (c.solves) {
      ASSERT_TRUE(solve());
      ASSERT_EQ(probes.size(), 2u);
      EXPECT_EQ(probes[0].size(), 2u);
    } else {
      // EXPECT_THROW checks only the type. The inner handler checks the message and then throws
      // again, so that the macro still sees the exception.
      EXPECT_THROW(
          try { solve(); } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("cell steps (a step costing 32 cells more), more than the 1e+10 a "
                                                 "transient solve may take"),
                      std::string::npos)
                << e.what();
            throw;
          },
          std::invalid_argument);
    }
  }
}

namespace {

// The entity name and port names of a written model, read back by the language's own rules:
// "entity NAME is", "port (" with one "terminal NAME : thermal" a line, ";" between them, then
// ");" and "end entity NAME;".
struct Entity {
  std::string name, end;
  std::vector<std::string> ports;
};

// Works line by line on the first four words; words a line lacks stay empty. Only lines between
// "port (" and ");" count as ports, and the expectations inside report a malformed line together
// with its text.
Entity ParseEntity(const std::string& text) {
  Entity e;
  std::istringstream in(text);
  std::string line;
  bool inPorts = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first, second, third, fourth;
    words >> first >> second >> third >> fourth;
    if (first == "entity") {
      e.name = second;
      EXPECT_EQ(third, "is") << line;
    } else if (first == "port") {
      inPorts = true;
    } else if (first == ");") {
      inPorts = false;
    } else if (first == "end") {
      // The third word of "end entity NAME;" carries the semicolon, which is cut off here.
      e.end = third.substr(0, third.size() - 1);
    } else if (inPorts) {
      EXPECT_EQ(first, "terminal") << line;
      e.ports.push_back(second);
      EXPECT_EQ(third, ":") << line;
      EXPECT_TRUE(fourth == "thermal" || fourth == "thermal;") << line;
      std::string rest;
      // A second port on the same line would otherwise go unnoticed, as only the first name is
      // stored.
      EXPECT_FALSE(words >> rest) << "one port a line: " << line;
    }
  }
  return e;
}

// The rule for a VHDL basic identifier: a letter first, then letters, digits and single
// underscores, with none at the end. "x_y" passes, "x__y_" and "2nd" do not. Reserved words are
// not looked at, so "signal" would pass.
bool IsBasicIdentifier(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0])) || s.back() == '_') return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The character functions are undefined for negative values, which a plain char holding a
    // non-ASCII byte can have.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!std::isalnum(c) && c != '_') return false;
    if (c == '_' && i > 0 && s[i - 1] == '_') return false;
  }
  return true;
}

// VHDL basic identifiers ignore case, so names are compared in lower case.
std::string LowerText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Names with blanks, other characters, a leading digit, a reserved word, none at all, or that
// differ only in case: every port of every kind gets a valid name of its own, none the entity's;
// a name that is valid already stays as it is.
TEST(ModelFileTest, TheVhdlEntityHasAValidUniqueNameForEveryPort) {
  nlohmann::json doc = TwoCells();
  // Four sources, three probes, two maximum probes and one surface give the ten ports expected
  // below, in that order.
  doc["sourceCells"] = {{0}, {1}, {0}, {1}};
  doc["sourceNames"] = {"Heater", "heater", "2nd source", "signal"};
  doc["sourceValues"] = {5, 5, 5, 5};
  doc["probeCells"] = {{0}, {1}, {0}};
  doc["probeWeights"] = {{1}, {1}, {1}};
  doc["probeNames"] = {"Heater end", "x__y_", "\xC3\xA9t\xC3\xA9"};
  doc["maxTempProbeCells"] = {{0, 1}, {0, 1}};
  doc["maxTempProbeNames"] = {"Hottest cell", "My Model"};
  doc["htcNames"] = {"Cooled face"};
  for (const bool netlist : {false, true}) {
    SCOPED_TRACE(netlist ? "netlist" : "boundary-condition model");
    Folder f;
    std::string log;
    auto model = Load(f, platform::DumpJson(doc), log);
    ASSERT_TRUE(model) << log;
    const fs::path file = f.path / "model.vhd";
    ASSERT_TRUE(netlist ? model->saveNetlistVHDL("My Model", platform::WidePath(file), {1.0}, "extracted_tnetlist_")
                        : model->exportBCIVHDL(platform::WidePath(file), "My Model"));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const Entity e = ParseEntity(text.str());
    EXPECT_EQ(e.name, netlist ? "extracted_tnetlist_My_Model" : "My_Model") << text.str();
    EXPECT_EQ(e.end, e.name);
    ASSERT_EQ(e.ports.size(), 10u) << text.str();
    // Starting the set with the entity's name makes a port that repeats it fail in the same way as
    // a port that repeats another port.
    std::set<std::string> seen{LowerText(e.name)};
    for (const auto& port : e.ports) {
      EXPECT_TRUE(IsBasicIdentifier(port)) << port;
      EXPECT_TRUE(seen.insert(LowerText(port)).second) << "taken twice: " << port;
    }
    EXPECT_EQ(e.ports[0], "Heater");
    // Differs from "Heater" only in case, so the later of the two gets a number.
    EXPECT_EQ(e.ports[1], "heater_2");
    // A leading digit is not allowed, so the name is prefixed with the kind of port.
    EXPECT_EQ(e.ports[2], "source_2nd_source");
    // A reserved word gets a suffix.
    EXPECT_EQ(e.ports[3], "signal_port");
    EXPECT_EQ(e.ports[4], "Heater_end");
    EXPECT_EQ(e.ports[5], "x_y");
    // The non-ASCII letters on both sides are dropped and the remaining t is a valid name.
    EXPECT_EQ(e.ports[6], "t");
    EXPECT_EQ(e.ports[7], "Hottest_cell");
    // The netlist's entity carries a prefix, which leaves My_Model free for the port. In the other
    // export the entity itself is My_Model, so the port has to give way.
    EXPECT_EQ(e.ports[8], netlist ? "My_Model" : "My_Model_2");
    EXPECT_EQ(e.ports[9], "Cooled_face");
  }
}
