// The project's FMU: names, the model description against the schema and the FMI rules, the
// project files and their rewritten paths, and the package read back with libzip and unzip.
#include <dlfcn.h>
#include <unistd.h>

#include <random>
#include <regex>

#include "panels/fmu/export/fmu_export.h"
#include "panels/fmu/fmi_xml/fmi_io.h"
#include "panels/fmu/fmu_project_export.h"
#include "panels/fmu/fmu_strings.h"
#include "panels/fmu/tests/core/fmu_test_support.h"
#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "standin/fmu/standin_fmu.h"

namespace {

using namespace fmu_export;
using fmu_test::TempDir;
namespace fs = std::filesystem;

// Finds the folder of the running test program through the link /proc/self/exe. The package tests
// hand it to write_fmu, which fails when given a folder that does not exist.
std::wstring BinDir() {
  char buffer[4096];
  // readlink adds no terminating null, so the returned length has to bound the string. On failure
  // it returns -1, which becomes length 0 and an empty folder.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return fs::path(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0)).parent_path().wstring();
}

// Fills only the name, the range and the value; the key and the units kind stay at their defaults.
// Tests pass 0 and 0 as the range to mean that there is none.
ProjectEntry Entry(const wchar_t* name, double min, double max, double value) {
  ProjectEntry e;
  e.name = name;
  e.minimum = min;
  e.maximum = max;
  e.value = value;
  return e;
}

TEST(FmuExportNames, VariableNames) {
  // The number in a name is the reference less its base: 2003 - 2000 gives to_veltra_3. The bases
  // 1000 and 2000 belong to neither range, so they fall back to the internal name with the full
  // reference.
  const std::pair<int, const wchar_t*> cases[] = {{1001, L"from_veltra_1"}, {1999, L"from_veltra_999"},
                                                  {2003, L"to_veltra_3"},   {1000, L"internal_1000"},
                                                  {2000, L"internal_2000"}, {0, L"internal_0"}};
  for (const auto& [ref, name] : cases) EXPECT_EQ(variable_name(ref), name);
}

TEST(FmuExportNames, ModelIdentifiers) {
  // A run of characters that are not allowed becomes one underscore ("a--b" gives a_b), while
  // underscores already in the name are all kept ("a__b"). At the start such a run vanishes, so
  // "-x" gives veltra_x but "_x" gives veltra__x. Letters outside ASCII count as not allowed: the
  // space and the Cyrillic letter together leave the single underscore at the end of W_rme_.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"My model Default", L"veltra_My_model_Default"}, {L"a--b", L"veltra_a_b"}, {L"_x", L"veltra__x"},
      {L"-x", L"veltra_x"}, {L"W\u00E4rme \u0416", L"veltra_W_rme_"}, {L"a__b", L"veltra_a__b"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(make_model_identifier(in), out);
  // The limit covers the whole identifier, the prefix included: 500 letters are cut so that prefix
  // and letters together have exactly the maximum length.
  EXPECT_EQ(make_model_identifier(std::wstring(500, L'a')).size(), kMaxModelIdentifier);
}

TEST(FmuExportPaths, Helpers) {
  // Separators on both sides of the joint collapse into one. Where neither side has one, the left
  // part decides: a backslash in it gives a backslash, otherwise a slash is used. An empty left
  // part adds no separator, since "/b" would be a path from the root.
  EXPECT_EQ(join_path(L"a\\", L"\\b"), L"a\\b");
  EXPECT_EQ(join_path(L"a", L"b"), L"a/b");
  EXPECT_EQ(join_path(L"C:\\p", L"b"), L"C:\\p\\b");
  EXPECT_EQ(join_path(L"", L"b"), L"b");
  // The folder keeps its closing separator and the name loses its extension.
  EXPECT_EQ(split_project_path(L"C:\\p\\1\\proj.cfg"), std::make_pair(std::wstring(L"C:\\p\\1\\"), std::wstring(L"proj")));
  // Only a dot after the last separator starts an extension; the one in the folder "1.0" must not
  // cut the path.
  EXPECT_EQ(split_project_path(L"C:\\p\\1.0\\model").second, L"model");
  EXPECT_EQ(split_project_path(L"/home/u/p/proj.cfg"), std::make_pair(std::wstring(L"/home/u/p/"), std::wstring(L"proj")));
  EXPECT_EQ(parent_folder(L"C:\\p\\1\\proj.cfg"), L"C:\\p\\1");
  // A closing separator does not count as an empty last component, so the parent of the folder "1"
  // is "C:\p" and not the folder itself.
  EXPECT_EQ(parent_folder(L"C:\\p\\1\\"), L"C:\\p");
  EXPECT_EQ(parent_folder(L"/home/u/proj.cfg"), L"/home/u");
  // Counts three components from the end and keeps the separator before the first of them. A
  // doubled separator counts once but stays in the result, and a path with fewer components comes
  // back whole, drive included.
  EXPECT_EQ(trailing_components(L"D:\\x\\a\\b\\r.fld", 3), L"\\a\\b\\r.fld");
  EXPECT_EQ(trailing_components(L"D:\\x\\\\a\\b\\r.fld", 3), L"\\\\a\\b\\r.fld");
  EXPECT_EQ(trailing_components(L"D:\\r.fld", 3), L"D:\\r.fld");
}

// A model description of one input and one output, written and checked by the schema and rules.
TEST(FmuExportDescription, PassesTheSchemaAndTheRules) {
  auto md = create_model_description(L"My model Default", L"{1}", L"Tarnwell 2026");
  add_input_variable(*md, L"to_veltra_1", Entry(L"Heat & \"power\"", 0, 0, 5), 2001, L"W");
  // The start -3 lies below the range 1 to 10 and has to be raised to 1. The ranges of 0 to 0
  // around it stand for no range, so the start 5 of the first input stays as it is.
  add_input_variable(*md, L"to_veltra_2", Entry(L"Offset", 1, 10, -3), 2002, L"");
  add_output_variable(*md, L"from_veltra_1", Entry(L"Max T", 0, 0, 0), 1001, L"K");
  add_output_variable(*md, L"from_veltra_2", Entry(L"Min T", 0, 400, -2), 1002, L"K");
  unit_table units;
  // The exponents follow the order of the base units in FMI (kg, m, s, A, K and so on), so index 4
  // is the kelvin.
  units[L"W"].exponents[0] = 1;
  units[L"K"].exponents[4] = 1;
  add_unit_definitions(*md, units);
  const auto& vars = md->ModelVariables->ScalarVariable;
  EXPECT_EQ(vars[0].initial, fmi_xml::exact);
  EXPECT_EQ(vars[0].Real->start, 5);
  EXPECT_EQ(vars[1].Real->start, 1) << "the start lies in the range";
  EXPECT_EQ(vars[2].Real->start, 0) << "an output carries no start";
  // An index in the model structure is the position in the variable list counted from 1. Two
  // inputs come first, so the second output is number 4.
  EXPECT_EQ(md->ModelStructure->Outputs->Unknown[1].index, 4u);
  const std::string text = fmi_xml::model_description_text(md);
  // The values -3 and -2 above are negative, and neither may reach the text as a nominal value.
  EXPECT_EQ(text.find("nominal=\"-"), std::string::npos) << text;
  // Written out as limits, an unset range would pin the variable to 0 and leave the start 5 of the
  // first input outside it.
  EXPECT_EQ(text.find("min=\"0\" max=\"0\""), std::string::npos) << text;
  TempDir dir;
  fmu_test::WriteFile(dir.path / "md.xml", text);
  fmu_test::ExpectValidDescription(dir.path / "md.xml");
}

TEST(FmuExportDescription, WithoutOutputsStillPassesTheSchema) {
  auto md = create_model_description(L"p", L"{1}", L"t");
  // With inputs alone there is nothing to list under Outputs, and the schema does not accept an
  // Outputs element without an Unknown in it.
  add_input_variable(*md, L"to_veltra_1", Entry(L"x", 0, 0, 0), 2001, L"");
  TempDir dir;
  fmu_test::WriteFile(dir.path / "md.xml", fmi_xml::model_description_text(md));
  fmu_test::ExpectValidDescription(dir.path / "md.xml");
}

// A small project on disk: the main file with its companions in "p", one result file below it in
// "sub", and one outside the project folder in "other/a/b". The last two cover the two ways in
// which a quoted file gets its archive name.
struct ProjectFolder {
  TempDir dir;
  fs::path main;
  // The project below `top` (UTF-8) inside the temporary folder.
  explicit ProjectFolder(const std::string& top = "") {
    const fs::path base = top.empty() ? dir.path : dir.path / top;
    fs::create_directories(base / "p" / "sub");
    fs::create_directories(base / "other" / "a" / "b");
    main = base / "p" / "proj.cfg";
    fmu_test::WriteFile(base / "p" / "proj.fbd", "fbd");
    fmu_test::WriteFile(base / "p" / "proj.cpt", "cpt");
    fmu_test::WriteFile(base / "p" / "proj.fld", "fld");
    fmu_test::WriteFile(base / "p" / "x_config.txt", "c");
    fmu_test::WriteFile(base / "p" / "sub" / "r.fld", "r");
    fmu_test::WriteFile(base / "other" / "a" / "b" / "r2.fld", "r2");
    // Quotes a file inside the project, one outside it and a relative name. The second is written
    // r2.FLD while the disk holds r2.fld, so a case-sensitive file system does not find it. The
    // third differs from the first in case and in being relative.
    fmu_test::WriteFile(main, "results \"" + (base / "p" / "sub" / "r.fld").string() + "\"\nother \"" +
                                  (base / "other" / "a" / "b" / "r2.FLD").string() + "\" \"SUB/R.fld\"\nend\n");
  }
};

TEST(FmuExportFiles, TheSetAndTheRewrittenCopy) {
  ProjectFolder p;
  const std::string before = fmu_test::ReadFile(p.main);
  project_file_set set(p.main.wstring(), false);
  std::vector<std::pair<std::wstring, int>> names;
  for (const auto& e : set.entries) names.emplace_back(e.archive_name, e.requirement);
  // The set lists candidates, not files found: ProjectFolder never writes proj.gdb or
  // brp_scene.dat. The number tells how much a file matters; one marked 2 that is missing makes
  // write_fmu fail. A file below the project folder is named relative to it, one outside by its
  // last three components with the separator before them, hence "/a/b/r2.FLD".
  const std::vector<std::pair<std::wstring, int>> expected = {
      {L"proj.cfg", 2}, {L"proj.fbd", 1}, {L"proj.znqtopol", 1}, {L"proj.gdb", 1}, {L"proj.cpt", 2},
      {L"proj.fld", 2}, {L"proj.smd", 1}, {L"proj.sms", 1}, {L"proj.x_t", 1}, {L"x_config.txt", 0},
      {L"brp_scene.dat", 0}, {L"brp_settings.dat", 0}, {L"sub/r.fld", 0}, {L"/a/b/r2.FLD", 0}};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(fmu_test::ReadFile(p.main), before) << "the project file is not touched";
  // The rewritten text is held in memory beside the entry, which is how the file on disk can stay
  // untouched. The scan test below takes a null pointer to mean that nothing was rewritten.
  ASSERT_TRUE(set.entries[0].contents);
  // The relative name is rewritten in its own case, though it added no entry of its own to the
  // list above. The outside file gets one slash after the variable, not two.
  EXPECT_EQ(*set.entries[0].contents,
            "results \"${CONFIGDIR}/sub/r.fld\"\nother \"${CONFIGDIR}/a/b/r2.FLD\" \"${CONFIGDIR}/SUB/R.fld\"\nend\n");
  // With the second argument true the set leaves out proj.cpt, even though it lies in the folder.
  project_file_set without(p.main.wstring(), true);
  for (const auto& e : without.entries) EXPECT_NE(e.archive_name, L"proj.cpt");
}

// The scan of the main file finds what the pattern "[^"]+(\.fld|\.cpt|\.fmu)" (case-insensitive)
// finds, checked against the regular expression on short texts of quotes, names and endings;
// and a line of any length is rewritten (a regular expression overflows the stack on one).
TEST(FmuExportFiles, TheScanMatchesThePatternAndTakesLongLines) {
  // The match includes both quotes, and [^"] also accepts line breaks, so a name may run over
  // several lines. A closing quote is used up and cannot open the next name: in "a.fld"a.cpt"a
  // only a.fld is found, and the scan must agree.
  const std::wstring pattern = LR"re("[^"]+(\.fld|\.cpt|\.fmu)")re";
  const std::wregex expression(pattern, std::regex::ECMAScript | std::regex::icase);
  // A quote is followed by a letter: a quoted name that begins with a dot is an extension of the
  // project's own name, whose archive name this comparison does not follow.
  const wchar_t* pieces[] = {L"\"a", L"\"\"a", L"a", L".fld", L".FMU", L".cpt", L".x", L"\n", L" ", L".", L"fld"};
  // The fixed seed gives the same 400 texts on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    std::wstring text;
    const int n = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < n; ++k) text += pieces[random() % std::size(pieces)];
    // Builds the expectation with each match marked as <name>, without its quotes: "a.fld"a
    // becomes x<a.fld>a. The leading x is also written to the file in front of the text.
    std::wstring expected = L"x";
    std::size_t last = 0;
    for (std::wsregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it) {
      expected.append(text, last, static_cast<std::size_t>(it->position()) - last);
      expected += L"<" + it->str().substr(1, it->str().size() - 2) + L">";
      last = static_cast<std::size_t>(it->position() + it->length());
    }
    // Adds what follows the last match, or the whole text when there was none.
    expected.append(text, last, std::wstring::npos);
    TempDir dir;
    const fs::path main = dir.path / "proj.cfg";
    fmu_test::WriteFile(main, "x" + platform::ToUtf8(text));
    project_file_set set(main.wstring(), true);
    std::wstring got = platform::FromUtf8(set.entries[0].contents ? *set.entries[0].contents : "x" + platform::ToUtf8(text));
    // Each rewritten name is "${CONFIGDIR}/" and the name; mark it as the expectation does.
    for (std::size_t at = got.find(L"\"${CONFIGDIR}/"); at != std::wstring::npos; at = got.find(L"\"${CONFIGDIR}/", at)) {
      // 14 is the length of the opening quote, the 12 characters of ${CONFIGDIR} and the slash.
      // For a.fld at position 0 the closing quote is at 19, and 19 - 14 leaves the 5 characters of
      // the name.
      const std::size_t close = got.find(L'"', at + 14);
      got = got.substr(0, at) + L"<" + got.substr(at + 14, close - at - 14) + L">" + got.substr(close + 1);
    }
    EXPECT_EQ(got, expected) << platform::ToUtf8(text);
  }
  TempDir dir;
  const fs::path main = dir.path / "proj.cfg";
  // No file of this name exists, so the rewriting has to go by the text alone and not by what can
  // be opened.
  const std::string name(50000, 'n');
  fmu_test::WriteFile(main, "results \"" + name + ".fld\" and " + std::string(100000, 'x') + "\n");
  project_file_set set(main.wstring(), true);
  ASSERT_TRUE(set.entries[0].contents);
  EXPECT_EQ(*set.entries[0].contents,
            "results \"${CONFIGDIR}/" + name + ".fld\" and " + std::string(100000, 'x') + "\n");
}

TEST(FmuExportPackage, EntriesOrderAndSlaveDescription) {
  TempDir dir;
  auto md = create_model_description(L"My model Default", L"{1}", L"t");
  add_output_variable(*md, L"from_veltra_1", Entry(L"T", 0, 0, 0), 1001, L"");
  const fs::path target = dir.path / "Pump test.fmu";
  std::string error;
  ASSERT_TRUE(write_fmu(md, target.wstring(), L"/p/1 & \"q\"", {}, BinDir(), error)) << error;
  // write_fmu changes the caller's description: the model name becomes the stem of the target
  // file. The identifier, and with it the name of the library in the package, still comes from the
  // name given at creation.
  EXPECT_EQ(md->modelName, "Pump test");
  const auto entries = fmu_package::checks::ReadZip(target);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  // Compares the order as well as the names; the checks below pick entries by position and rely on
  // it.
  EXPECT_EQ(names, (std::vector<std::string>{"binaries/linux64/veltra_My_model_Default.so", "modelDescription.xml",
                                             "resources/oxuFmuDescription.xml"}));
  // The path handed to write_fmu holds an ampersand and quotes, which must be escaped to stay
  // inside the attribute.
  EXPECT_EQ(entries[2].data,
            "<?xml version=\"1.0\"?>\n<oxuFmuDescription version=\"1.0\">\n\t<ModelPath absolute_path=\"/p/1 &amp; &quot;q&quot;\" />\n</oxuFmuDescription>\n");
  // unzip reads the package independently of libzip and checks the checksum of each entry. The
  // single quotes are needed because the file name contains a space.
  EXPECT_EQ(fmu_package::checks::Shell("unzip -tq '" + target.string() + "'"), 0);
  // The slave library in the package is one that loads.
  fmu_test::WriteFile(dir.path / "slave.so", entries[0].data);
  // RTLD_NOW resolves all functions at loading, so a library with an undefined one fails here and
  // not at some later call.
  void* slave = ::dlopen((dir.path / "slave.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(slave, nullptr) << ::dlerror();
  auto version = reinterpret_cast<const char* (*)()>(::dlsym(slave, "fmi2GetVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version(), "2.0");
  ::dlclose(slave);
}

// The description in the package against the FMI schema and rules (skipped with the reason
// where the schemas are not beside the tree; the package checks above need none).
TEST(FmuExportPackage, TheDescriptionInThePackagePassesTheSchema) {
  TempDir dir;
  auto md = create_model_description(L"My model Default", L"{1}", L"t");
  add_output_variable(*md, L"from_veltra_1", Entry(L"T", 0, 0, 0), 1001, L"");
  const fs::path target = dir.path / "Pump test.fmu";
  std::string error;
  ASSERT_TRUE(write_fmu(md, target.wstring(), L"/p/1 & \"q\"", {}, BinDir(), error)) << error;
  for (const auto& e : fmu_package::checks::ReadZip(target))
    if (e.name == "modelDescription.xml") fmu_test::WriteFile(dir.path / "md.xml", e.data);
  // Stops here if the package had no description, so that the validator is not run on a file that
  // was never written.
  ASSERT_TRUE(fs::exists(dir.path / "md.xml"));
  fmu_test::ExpectValidDescription(dir.path / "md.xml");
}

TEST(FmuExportPackage, FailureKeepsThePreviousFile) {
  ProjectFolder p;
  auto md = create_model_description(L"d", L"{1}", L"t");
  add_output_variable(*md, L"from_veltra_1", Entry(L"T", 0, 0, 0), 1001, L"");
  const fs::path target = p.dir.path / "out.fmu";
  fmu_test::WriteFile(target, "previous FMU");
  // The entry has no text in memory, so its file must be read from disk, where it does not exist.
  // Its requirement of 2 turns that into a failure of the whole export.
  std::vector<project_file> files = {{(p.dir.path / "p" / "missing.cpt").wstring(), 2, L"missing.cpt", nullptr}};
  std::string error;
  EXPECT_FALSE(write_fmu(md, target.wstring(), L"", files, BinDir(), error));
  EXPECT_EQ(fmu_test::ReadFile(target), "previous FMU");
  EXPECT_FALSE(write_fmu(md, target.wstring(), L"", {}, (p.dir.path / "nobin").wstring(), error));
  EXPECT_EQ(fmu_test::ReadFile(target), "previous FMU");
  // The files and the library folder are in order here, so the empty variable list alone has to
  // cause the refusal.
  EXPECT_FALSE(write_fmu(create_model_description(L"d", L"{1}", L"t"), target.wstring(), L"", {}, BinDir(), error))
      << "a description without variables is refused";
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(p.dir.path)) ++left;
  // The three are "p", "other" and out.fmu. A partly written package left beside the target would
  // make it four.
  EXPECT_EQ(left, 3u) << "nothing but the project folders and the old file";
}

// Paths are UTF-8 on this system: a project and a target below folders named with non-ASCII
// letters export like any other, in any locale of the process.
TEST(FmuExportProject, UnderFoldersWithNonAsciiNames) {
  for (const char* top : {"\xC3\x9C", "\xE6\xB8\xA9\xE5\xBA\xA6"}) {  // "Ü", "温度"
    SCOPED_TRACE(top);
    ProjectFolder p(top);
    // The letters stand in the file name as well as in the folders, so the model name taken from
    // the stem has to survive the way to wide characters and back to UTF-8.
    const fs::path target = p.main.parent_path() / (std::string(top) + " model.fmu");
    project_file_set set(platform::WidePath(p.main), false);
    ASSERT_FALSE(set.entries.empty());
    EXPECT_EQ(set.entries[0].archive_name, L"proj.cfg");
    auto md = create_model_description(L"d", L"{1}", L"t");
    add_output_variable(*md, L"from_veltra_1", Entry(L"T", 0, 0, 0), 1001, L"");
    std::vector<project_file> files;
    // Hands over every entry, also those such as proj.gdb that do not exist. The export must still
    // succeed, which shows that missing files with a requirement below 2 are passed over.
    for (const auto& e : set.entries) files.push_back(e);
    std::string error;
    ASSERT_TRUE(write_fmu(md, platform::WidePath(target), L"", files, BinDir(), error)) << error;
    EXPECT_EQ(md->modelName, std::string(top) + " model");
    std::map<std::string, std::string> byName;
    for (const auto& e : fmu_package::checks::ReadZip(target)) byName[e.name] = e.data;
    EXPECT_EQ(byName["resources/sub/r.fld"], "r");
    EXPECT_EQ(byName["resources/proj.fbd"], "fbd");
    EXPECT_TRUE(byName.count("modelDescription.xml"));
  }
}

// The whole export from the panel's links over the stand-in project, with the model added.
TEST(FmuExportProject, FromLinksWithTheProjectFiles) {
  ProjectFolder p;
  const std::string before = fmu_test::ReadFile(p.main);
  auto project = standin_fmu::MakeProject();
  project->projectFile = p.main.wstring();
  auto feature = boost::make_shared<standin_fmu::FmuHostFeature>(std::make_shared<host::CallLog>(), standin_fmu::kExportKind,
                                                                 L"FMU export", L"fmu:slave");
  feature->runOptions.add_model = true;
  fmu_panel::FmuPanelModel model;
  std::vector<int> messages;
  model.showMessage = [&](int id) { messages.push_back(id); };
  model.unitsConverter = znq_units::MakeUnitsConverter();
  ProjectEntry power;
  power.key = L"param:Power";
  power.name = L"Heat Power";
  power.units_kind = znq_units::kind_power;
  power.value = 10;
  ProjectEntry temperature;
  temperature.key = L"goal:T";
  temperature.name = L"Max T";
  temperature.units_kind = znq_units::kind_temperature;
  // The string beside the entry repeats its key, and the links below refer to the entry by it.
  model.projectParameters.insert({power, L"param:Power", 1});
  model.projectGoals.insert({temperature, L"goal:T", 2});
  const fs::path target = p.dir.path / "proj.fmu";
  std::string error;
  // No links: nothing to export, and no file.
  EXPECT_FALSE(fmu_panel::ExportProjectFmu(model, *feature, project, target.wstring(), BinDir(), &error));
  EXPECT_EQ(messages, std::vector<int>{fmu_panel::kTextNoExportVariables});
  EXPECT_FALSE(fs::exists(target));
  // The first argument is the target and the second its source. The parameter is fed from
  // reference 2001, which makes it the input to_veltra_1, and the goal feeds reference 1001, which
  // makes it an output.
  model.links.SetLink(L"param:Power", L"fmu:slave/2001");
  model.links.SetLink(L"fmu:slave/1001", L"goal:T");
  // This goal is in no catalogue. The link must be dropped without failing the export, so two
  // variables are expected below and not three.
  model.links.SetLink(L"fmu:slave/1002", L"goal:gone");
  // A project that does not fit brings up a message but does not stop the export.
  feature->projectFit = false;
  messages.clear();
  ASSERT_TRUE(fmu_panel::ExportProjectFmu(model, *feature, project, target.wstring(), BinDir(), &error)) << error;
  EXPECT_EQ(messages, std::vector<int>{fmu_panel::kTextProjectCheck});
  EXPECT_EQ(fmu_test::ReadFile(p.main), before) << "the project file is byte-identical";
  const auto entries = fmu_package::checks::ReadZip(target);
  std::map<std::string, std::string> byName;
  for (const auto& e : entries) byName[e.name] = e.data;
  // Must be asked before the next line: operator[] on a map inserts a missing name, after which
  // count would find it in any case.
  EXPECT_TRUE(byName.count("resources/proj.cfg"));
  EXPECT_NE(byName["resources/proj.cfg"].find("${CONFIGDIR}/sub/r.fld"), std::string::npos);
  EXPECT_EQ(byName["resources/sub/r.fld"], "r");
  EXPECT_FALSE(byName.count("resources/a/b/r2.FLD")) << "a file that cannot be opened under its quoted name is skipped";
  // The package test gets this entry, with the absolute project path, when it passes a path and no
  // files. Here the project files themselves are in the package.
  EXPECT_FALSE(byName.count("resources/oxuFmuDescription.xml"));
  const auto md = fmi_xml::parse_model_description(byName["modelDescription.xml"].data(), byName["modelDescription.xml"].size());
  ASSERT_TRUE(md.complete);
  ASSERT_EQ(md.model->ModelVariables->ScalarVariable.size(), 2u);
  EXPECT_EQ(md.model->ModelVariables->ScalarVariable[0].name, "to_veltra_1");
  EXPECT_EQ(md.model->ModelVariables->ScalarVariable[0].Real->unit, "W");
  // The literal is split because C is also a hexadecimal digit and would otherwise be read as part
  // of the escape before it.
  EXPECT_EQ(md.model->ModelVariables->ScalarVariable[1].Real->unit, "\xC2\xB0" "C");
  EXPECT_EQ(md.model->UnitDefinitions->Unit.size(), 2u);
  EXPECT_EQ(md.model->modelName, "proj");
  EXPECT_EQ(fmu_package::checks::Shell("unzip -tq '" + target.string() + "'"), 0);
  // The schema check is the next test (it skips without the schemas; these checks do not).
}

TEST(FmuExportProject, TheProjectsDescriptionPassesTheSchema) {
  ProjectFolder p;
  auto project = standin_fmu::MakeProject();
  project->projectFile = p.main.wstring();
  auto feature = boost::make_shared<standin_fmu::FmuHostFeature>(std::make_shared<host::CallLog>(), standin_fmu::kExportKind,
                                                                 L"FMU export", L"fmu:slave");
  fmu_panel::FmuPanelModel model;
  // The messages are dropped, since this test looks only at the description.
  model.showMessage = [](int) {};
  model.unitsConverter = znq_units::MakeUnitsConverter();
  ProjectEntry power;
  power.key = L"param:Power";
  power.name = L"Heat Power";
  power.units_kind = znq_units::kind_power;
  power.value = 10;
  ProjectEntry temperature;
  temperature.key = L"goal:T";
  temperature.name = L"Max T";
  temperature.units_kind = znq_units::kind_temperature;
  model.projectParameters.insert({power, L"param:Power", 1});
  model.projectGoals.insert({temperature, L"goal:T", 2});
  // One link in each direction gives the description both an input and an output, each with a
  // unit, for the schema to check.
  model.links.SetLink(L"param:Power", L"fmu:slave/2001");
  model.links.SetLink(L"fmu:slave/1001", L"goal:T");
  const fs::path target = p.dir.path / "proj.fmu";
  std::string error;
  ASSERT_TRUE(fmu_panel::ExportProjectFmu(model, *feature, project, target.wstring(), BinDir(), &error)) << error;
  for (const auto& e : fmu_package::checks::ReadZip(target))
    if (e.name == "modelDescription.xml") fmu_test::WriteFile(p.dir.path / "md.xml", e.data);
  ASSERT_TRUE(fs::exists(p.dir.path / "md.xml"));
  fmu_test::ExpectValidDescription(p.dir.path / "md.xml");
}

}  // namespace
