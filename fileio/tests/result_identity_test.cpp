// Solver configuration records, dynamic calculation settings and result-file identity,
// against result files made by the independent generator script.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "fileio/config_data.h"
#include "fileio/dynamic_settings.h"
#include "fileio/results_file_info.h"
#include "fileio/tests/fixture_files.h"
#include "platform/base/json_text.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"

using namespace fileio_test;

// ---- configuration records ----

TEST(ConfigData, NewRecordDefaultsAndDerivedSettings) {
  PRE::CConfigData data;
  EXPECT_EQ(data.EstimateCapacity(), 3168u);
  // The derived settings are read after this call, which works them out from the record's numbers;
  // the capacity above is asked for without it.
  data.UpdateCalculationSettings();
  const auto& c = data.calculation();
  EXPECT_EQ(c.s40, 6);
  EXPECT_EQ(c.s41, 2);
  EXPECT_EQ(c.s42, 1);
  EXPECT_EQ(c.s08, 0);
  EXPECT_EQ(c.s01, 0);
  // Not every default is zero: this setting and the support value start at -1.
  EXPECT_EQ(c.s25, -1);
  EXPECT_EQ(data.support().value, -1);
}

TEST(ConfigData, TruncatesTheSourcePositionsInPlace) {
  PRE::CConfigData data;
  // The fractions show the direction of the cut: 7.9 becomes 7 and -3.7 becomes -3, towards zero
  // and not down to -4.
  data.doubles[100] = 7.9;
  data.doubles[119] = -3.7;
  data.doubles[117] = 0.5;
  data.doubles[252] = 1.99;
  data.ints[92] = 5;
  data.UpdateCalculationSettings();
  EXPECT_EQ(data.calculation().s40, 7);
  // The update also writes the whole number back into its source, so code that reads doubles[100]
  // afterwards sees 7.0 and no longer 7.9.
  EXPECT_EQ(data.doubles[100], 7.0);
  EXPECT_EQ(data.calculation().s39, -3);
  EXPECT_EQ(data.doubles[119], -3.0);
  EXPECT_EQ(data.calculation().s01, 1);
  EXPECT_TRUE(data.calculation().s04);
  EXPECT_TRUE(data.calculation().s02);
  EXPECT_TRUE(data.calculation().s19);
}

TEST(ConfigData, HostileDoublesTruncateSafely) {
  // A plain cast of NaN or of a number outside the int range is undefined in C++. TruncToInt32
  // gives 0 for NaN and the nearest limit for numbers that are too large or too small.
  EXPECT_EQ(PRE::TruncToInt32(std::nan("")), 0);
  EXPECT_EQ(PRE::TruncToInt32(1e300), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(PRE::TruncToInt32(-1e300), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(PRE::TruncToInt32(-2.9), -2);
}

TEST(ConfigData, ViewSeesReassignedStorage) {
  PRE::CConfigData data;
  // The view is made before the vector is replaced. It has to reach the numbers through the
  // record, as a pointer kept to the old elements would dangle after the assignment.
  PRE::CObsoleteConfig view(data);
  data.doubles = std::vector<double>(320, 2.5);
  EXPECT_EQ(view.d(10), 2.5);
  // The other direction: a value set through the view lands in the record itself.
  view.SetCalculationValue(42);
  EXPECT_EQ(data.calculation().s37, 42);
}

// ---- dynamic calculation settings ----

namespace {

void ExpectSettings(const CProjectDynamicCalculationSettings& s, const nlohmann::json& e) {
  // Numbers are compared exactly, without a tolerance. The keys must be present in e, since
  // operator[] on a const json object does not add a missing one.
  EXPECT_EQ(s.frozen, e["frozen"].get<bool>());
  EXPECT_EQ(s.normalized_lma, e["normalized_lma"].get<double>());
  EXPECT_EQ(s.omega, e["omega"].get<double>());
  EXPECT_EQ(s.gravity_vector[2], e["gravity_vector"][2].get<double>());
  EXPECT_EQ(s.p_ref, e["p_ref"].get<double>());
  EXPECT_EQ(s.rho_averaged_at_start, e["rho_averaged_at_start"].get<double>());
  EXPECT_EQ(s.start_t_step, e["start_t_step"].get<std::uint32_t>());
  EXPECT_EQ(s.t_step, e["t_step"].get<std::uint32_t>());
  EXPECT_EQ(s.time, e["time"].get<double>());
  EXPECT_EQ(s.time_step, e["time_step"].get<double>());
  EXPECT_EQ(s.time_step_auto, e["time_step_auto"].get<double>());
  EXPECT_EQ(s.end_time, e["end_time"].get<double>());
  EXPECT_EQ(s.outp_time_start, e["outp_time_start"].get<double>());
  EXPECT_EQ(s.hd_backup_control, e["hd_backup_control"].get<int>());
  EXPECT_EQ(s.t_step_stab_control, e["t_step_stab_control"].get<int>());
  EXPECT_EQ(s.total_outer_iter_number, e["total_outer_iter_number"].get<int>());
  EXPECT_EQ(s.vcurrent, e["vcurrent"].get<double>());
  EXPECT_EQ(s.cpu_time, e["cpu_time"].get<int>());
  EXPECT_EQ(s.comb_clacl_stage, e["comb_clacl_stage"].get<int>());
  EXPECT_EQ(s.start_time, e["start_time"].get<double>());
}

}  // namespace

TEST(DynamicSettings, EveryRecordVersionReadsAsItsLayoutSays) {
  for (int version = 0; version <= 6; ++version) {
    SCOPED_TRACE(version);
    // The file object and the settings are new for each version, so a field that one layout does
    // not store cannot keep a value from the version before.
    C_FLD_header_io f;
    std::string name = std::to_string(version);  // no "literal" + string: GCC 12 -Wrestrict at -O3
    name.insert(name.begin(), 'v');
    ASSERT_TRUE(f.open(FixtureDir() / "dyn" / (name + ".fld"), "rb"));
    CProjectDynamicCalculationSettings s(nullptr);
    // With both flags false the run fields and the base settings are stored too; the tests further
    // down set the flags and get less.
    ASSERT_TRUE(s.ReadFromFile(f, false, false));
    ExpectSettings(s, Expected()["dyn"][std::to_string(version)]);
  }
}

TEST(DynamicSettings, UnknownVersionAndMissingBlockStoreNothing) {
  // A record version above 6 (also -1, compared unsigned), or a base version other than 0.
  CProjectDynamicCalculationSettings s(nullptr);
  // The same settings object goes through these files in turn, so anything a refused record had
  // stored would show in the checks.
  for (const char* name : {"v7.fld", "v-1.fld", "base1.fld"}) {
    SCOPED_TRACE(name);
    C_FLD_header_io f;
    ASSERT_TRUE(f.open(FixtureDir() / "dyn" / name, "rb"));
    EXPECT_FALSE(s.ReadFromFile(f, false, false));
    EXPECT_EQ(s.time, 0);
    EXPECT_EQ(s.normalized_lma, 0);
    EXPECT_FALSE(s.frozen);
  }
  C_FLD_header_io g;
  // This file opens, but there are no settings in it to read, which is also a plain false.
  ASSERT_TRUE(g.open(FixtureDir() / "wide_dir.blk", "rb"));
  EXPECT_FALSE(s.ReadFromFile(g, false, false));
}

TEST(DynamicSettings, LegacyRecordKeepsVcurrentAndCpuTime) {
  C_FLD_header_io f;
  ASSERT_TRUE(f.open(FixtureDir() / "dyn" / "v0.fld", "rb"));
  CProjectDynamicCalculationSettings s(nullptr);
  // Values that differ from the defaults, so a field that was left alone can be told from one that
  // was set.
  s.vcurrent = 9.5;
  s.cpu_time = 77;
  s.comb_clacl_stage = 4;
  ASSERT_TRUE(s.ReadFromFile(f, true, true));
  EXPECT_EQ(s.vcurrent, 9.5);
  EXPECT_EQ(s.cpu_time, 77);
  // Unlike the two fields above, this one does not keep its earlier value 4, and start_time
  // becomes the largest double.
  EXPECT_EQ(s.comb_clacl_stage, 0);
  EXPECT_EQ(s.start_time, std::numeric_limits<double>::max());
  EXPECT_EQ(s.time, 0);  // state only with skip stores no run field
}

TEST(DynamicSettings, StateOnlyReadsStoreTheStateFieldsOnly) {
  C_FLD_header_io f;
  ASSERT_TRUE(f.open(FixtureDir() / "dyn" / "v6.fld", "rb"));
  CProjectDynamicCalculationSettings s(nullptr);
  // The second flag is false here, and the run fields such as time are stored; the legacy test
  // passes true and its time stays 0.
  ASSERT_TRUE(s.ReadFromFile(f, true, false));
  const auto& e = Expected()["dyn"]["6"];
  EXPECT_EQ(s.time, e["time"].get<double>());
  EXPECT_EQ(s.start_time, e["start_time"].get<double>());
  EXPECT_EQ(s.end_time, 0);           // a control, not stored
  EXPECT_EQ(s.time_step_auto, 1e40);  // the default
  EXPECT_EQ(s.normalized_lma, 0);     // base settings not stored either
}

TEST(DynamicSettings, WriteThenReadGivesTheSameValues) {
  CProjectDynamicCalculationSettings out(nullptr);
  out.frozen = true;
  out.gravity_vector[1] = -9.81;
  out.start_t_step = 12;
  out.t_step = 13;
  out.time = 0.1;
  out.time_step_auto = 3e-3;
  out.hd_backup_control = 6;
  out.vcurrent = 2.5;
  out.cpu_time = 99;
  out.comb_clacl_stage = 3;
  // One third has no exact binary form, so it comes back equal only if the full double is stored.
  out.start_time = 1.0 / 3.0;
  const auto path = NewTempDir("dyn_write") / "w.fld";
  {
    // The braces end the writing before the file is read. The objects go in reverse order, first
    // the ZIP scope, then the block and then the file, so the inner layers are closed while the
    // file is still open.
    C_FLD_header_io f;
    ASSERT_TRUE(f.open(path, "wb"));
    // The file starts with its format word, 7, with the low byte first.
    const std::uint8_t word[2] = {7, 0};
    f.write(word, 2);
    C_file_DFT_scope block(f, 508, false);
    C_file_ZIP_scope zip(f, false);
    EXPECT_TRUE(out.Write(f));
  }
  C_FLD_header_io f;
  ASSERT_TRUE(f.open(path, "rb"));
  CProjectDynamicCalculationSettings in(nullptr);
  ASSERT_TRUE(in.ReadFromFile(f, false, false));
  nlohmann::ordered_json a, b;
  out.ToJson(a);
  in.ToJson(b);
  // Comparing the JSON texts covers the fields that ToJson writes in one step, also those not set
  // above.
  EXPECT_EQ(platform::DumpJson(a), platform::DumpJson(b));
  EXPECT_EQ(in.start_time, 1.0 / 3.0);
}

TEST(DynamicSettings, JsonHasSortedKeysAndTheRecordVersions) {
  CProjectDynamicCalculationSettings s(nullptr);
  s.time = 0.5;
  // The parent already has a number under this key. ToJson must replace it with the object and
  // leave "other" alone.
  nlohmann::ordered_json parent = {{"project_dynamic_settings", 1}, {"other", true}};
  s.ToJson(parent);
  const auto& p = parent["project_dynamic_settings"];
  EXPECT_EQ(p["version"], 6);
  EXPECT_EQ(p["base_settings"]["version"], 0);
  EXPECT_EQ(p["time_step_auto"].get<double>(), 1e40);
  // The number types are part of the form: counters are unsigned and times are floating point.
  EXPECT_TRUE(p["start_t_step"].is_number_unsigned());
  EXPECT_TRUE(p["time"].is_number_float());
  EXPECT_EQ(p.size(), 22u);
  std::string previous;
  for (auto it = p.begin(); it != p.end(); ++it) {
    // An ordered_json keeps the order of insertion, so the sorting has to come from ToJson itself.
    // The strict comparison starts from the empty string, which is below any other key.
    EXPECT_LT(previous, it.key());
    previous = it.key();
  }
  EXPECT_EQ(parent["other"], true);
  CDynamicCalculationSettingsBase base(nullptr);
  nlohmann::ordered_json only;
  // The base class writes its block straight into the given object, without the
  // "project_dynamic_settings" level that the derived class puts round it.
  base.ToJson(only);
  EXPECT_EQ(only.size(), 1u);
  EXPECT_EQ(only["base_settings"].size(), 8u);
  EXPECT_EQ(s.EstimateCapacity(), 200u);
  EXPECT_EQ(base.EstimateCapacity(), 72u);
}

TEST(DynamicSettings, JsonNumbersDoNotDependOnTheLocale) {
  CProjectDynamicCalculationSettings s(nullptr);
  s.time = 1.25;
  nlohmann::ordered_json c_form;
  s.ToJson(c_form);
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because the returned pointer belongs to the C library, and the next setlocale call may
  // overwrite its text.
  const std::string saved = previous ? previous : "C";
  // The locale holds for the whole process, so the settings were first turned into JSON above,
  // under the old one, for comparison.
  if (!PrepareGermanLocale() || std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
    UnsetPrivateLocales();
    GTEST_SKIP() << "no German locale available";
  }
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.2f", 1.25);
  EXPECT_STREQ(probe, "1,25");  // the locale is really in force
  nlohmann::ordered_json de_form;
  s.ToJson(de_form);
  // Put back before the comparisons, so the old locale is in force again whatever they find.
  std::setlocale(LC_NUMERIC, saved.c_str());
  UnsetPrivateLocales();
  EXPECT_EQ(platform::DumpJson(c_form), platform::DumpJson(de_form));
  EXPECT_NE(platform::DumpJson(c_form).find("1.25"), std::string::npos);
}

TEST(DynamicSettings, FillFromSolverDataByKind) {
  // The sizes matter: FillFromSolverData throws when the integers are too few, as the call with
  // ten of them shows.
  std::vector<std::int32_t> ints(100, 0);
  std::vector<double> doubles(320, 0.0);
  ints[73] = 1;
  ints[66] = 8;
  doubles[127] = 0.75;
  // The reference pressure has two sources with different values, so the result shows which one a
  // kind reads: position 171 for kind 3 and position 261 for kind 2.
  doubles[171] = 1e5;
  doubles[261] = 2e5;
  doubles[251] = 41.9;
  doubles[264] = 2.5;
  doubles[268] = 1234.6;
  CProjectDynamicCalculationSettings k3(nullptr);
  k3.FillFromSolverData(3, ints, doubles);
  EXPECT_TRUE(k3.frozen);
  EXPECT_EQ(k3.normalized_lma, 0.75);
  EXPECT_EQ(k3.p_ref, 1e5);
  // One number feeds both step fields, cut towards zero: 41.9 at position 251 gives 41 twice. In
  // the same way 1234.6 gives 1234 iterations.
  EXPECT_EQ(k3.start_t_step, 41u);
  EXPECT_EQ(k3.t_step, 41u);
  EXPECT_EQ(k3.hd_backup_control, 8);
  EXPECT_EQ(k3.total_outer_iter_number, 1234);
  EXPECT_EQ(k3.start_time, std::numeric_limits<double>::max());
  CProjectDynamicCalculationSettings k2(nullptr);
  k2.FillFromSolverData(2, ints, doubles);
  // The integers that set frozen and hd_backup_control for kind 3 are still in place, but kind 2
  // does not take them over.
  EXPECT_FALSE(k2.frozen);
  EXPECT_EQ(k2.p_ref, 2e5);
  EXPECT_EQ(k2.t_step, 41u);
  EXPECT_EQ(k2.hd_backup_control, 0);
  EXPECT_THROW(k2.FillFromSolverData(0, std::vector<std::int32_t>(10), doubles), std::invalid_argument);
  CProjectDynamicCalculationSettings copy(nullptr);
  copy.Assign(k3);
  EXPECT_EQ(copy.total_outer_iter_number, 1234);
}

// ---- result-file identity ----

namespace {
// With no name the path ends in a separator, so the listing functions are also given folders in
// that form.
std::wstring Project(const char* name = "") { return (FixtureDir() / "project" / name).wstring(); }
// Leaves the folder out, so expected names do not depend on where the fixtures lie.
std::wstring Name(const CZNQString& path) { return std::filesystem::path(path.str()).filename().wstring(); }
}  // namespace

TEST(ResultIdentity, FormatWords) {
  struct Case {
    const char* file;
    int result;
    int variant;
    const char* said;  // the callback's text, "" when it is not called
    int code;
  } cases[] = {{"w1.fld", 2, 0, "", 0},
               {"w6.fld", 2, 0, "", 0},
               {"w7.fld", 1, 1, "", 0},
               {"w8.fld", 1, 2, "", 0},
               {"w9.fld", 0, 0, "Unknown format of FLD file\n", 43},
               {"swapped1.fld", 2, 0, "", 0},  // 256 is swapped to 1
               {"swapped7.fld", 1, 1, "", 0},
               {"swapped9.fld", 0, 0, "Unknown format of FLD file\n", 43},
               {"negative.fld", 2, 0, "", 0},  // a negative word is below version 3, never swapped
               {"one_byte.fld", 0, 0, "\nDAMAGED FLD FILE\n", 41}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The text starts empty and the code at 0, so the rows that expect "" and 0 also prove that
    // the callback was not called.
    std::int32_t version = -5, variant = 0;
    std::string said;
    std::int32_t code = 0;
    const int r = C_FLD_header_io::ReadFormat((FixtureDir() / "format" / c.file).wstring(), version, variant,
                                              [&](const char* text, std::int32_t n) {
                                                said = text;
                                                code = n;
                                              });
    EXPECT_EQ(r, c.result);
    if (r == 1) {
      // Formats 7 and 8 both report version 3; the variant, 1 or 2, tells them apart.
      EXPECT_EQ(version, 3);
      EXPECT_EQ(variant, c.variant);
    }
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(code, c.code);
  }
  std::int32_t version, variant;
  std::int32_t code = 0;
  EXPECT_EQ(C_FLD_header_io::ReadFormat(Project("absent.fld"), version, variant,
                                        [&](const char*, std::int32_t c) { code = c; }),
            0);
  // A file that does not exist gives the same code as one too short to hold the format word.
  EXPECT_EQ(code, 41);
}

TEST(ResultIdentity, KindsFromPaths) {
  EXPECT_EQ(ResultKindFromPath(L"/p/x.cpt"), 1);
  EXPECT_EQ(ResultKindFromPath(L"/p/x.fld"), 2);
  // The whole extension counts: ".cfld" ends in the same letters as ".fld" but is a kind of its
  // own.
  EXPECT_EQ(ResultKindFromPath(L"/p/x.cfld"), 4);
  EXPECT_EQ(ResultKindFromPath(L"/p/x.CPT"), -1);
  // The name consists of the extension alone. std::filesystem would report no extension for it, so
  // the end of the name itself must decide.
  EXPECT_EQ(ResultKindFromPath(L"/p/.cpt"), 1);
  EXPECT_EQ(ResultKindFromPath(L".."), -1);
  EXPECT_STREQ(ResultKindExtension(4), ".cfld");
  EXPECT_EQ(ResultKindExtension(7), nullptr);
}

TEST(ResultIdentity, ConfigRecordsByKind) {
  vwr_io::RESULTS_FILE_INFO r;
  EXPECT_FALSE(ReadResultFileConfig((FixtureDir() / "format" / "w8.cpt").wstring(), 1, r));
  EXPECT_TRUE(ReadResultFileConfig((FixtureDir() / "format" / "w8.fld").wstring(), 2, r));
  EXPECT_FALSE(ReadResultFileConfig((FixtureDir() / "format" / "noblocks.cpt").wstring(), 1, r));

  ASSERT_TRUE(ReadResultFileConfig(Project("a.cpt"), 1, r));  // from block 102
  EXPECT_EQ(r.time_step, 50);
  EXPECT_EQ(r.time, 5.0);
  EXPECT_TRUE(platform::GuidTextEquals(r.guid1.str(),
                                       platform::FromUtf8(Expected()["guids"]["cpt_a"].get<std::string>())));
  EXPECT_TRUE(r.guid3.str().empty());

  ASSERT_TRUE(ReadResultFileConfig(Project("run.cfld"), 4, r));
  // The record still held step 50 and time 5.0 from a.cpt, so the zeros show that a read clears
  // what an earlier one left.
  EXPECT_EQ(r.time_step, 0);  // a .cfld carries no time
  EXPECT_EQ(r.time, 0);
  EXPECT_EQ(r.type, 4);

  ASSERT_TRUE(ReadResultFileConfig((FixtureDir() / "orphan" / "y.cpt").wstring(), 1, r));
  EXPECT_TRUE(r.guid2.str().empty());  // an all-zero GUID has no text

  // A format word stored as 00 07 is format 7, and the rest of the file is read as stored.
  vwr_io::RESULTS_FILE_INFO swapped;
  ASSERT_TRUE(ReadResultFileConfig((FixtureDir() / "format" / "swapped7.fld").wstring(), 2, swapped));
  vwr_io::RESULTS_FILE_INFO plain;
  ASSERT_TRUE(ReadResultFileConfig((FixtureDir() / "format" / "w7.fld").wstring(), 2, plain));
  EXPECT_EQ(swapped.type, 2);
  EXPECT_EQ(swapped.time_step, plain.time_step);
  EXPECT_EQ(swapped.time, plain.time);
  EXPECT_EQ(swapped.guid1.str(), plain.guid1.str());
  // Two empty texts would also be equal, so this makes sure that the comparison above was about a
  // real identity.
  EXPECT_FALSE(swapped.guid1.str().empty());
}

TEST(ResultIdentity, ListingSortsByTimeStepAndKeepsNameOrderAmongEquals) {
  znq_shared_array<vwr_io::RESULTS_FILE_INFO> list;
  ASSERT_EQ(ListCptResultFiles(Project(), list), 0);
  ASSERT_EQ(list.size(), 3u);  // d.CPT is not a .cpt
  EXPECT_EQ(Name(list[0].path), L"b.cpt");
  EXPECT_EQ(Name(list[1].path), L"c.cpt");
  // First by name but last in the list, because its time step is 50; b.cpt and c.cpt follow the
  // name order between themselves.
  EXPECT_EQ(Name(list[2].path), L"a.cpt");
  ASSERT_EQ(ListResultFiles(Project(), {QJ_RESULTS_ANY}, list), 0);
  EXPECT_EQ(list.size(), 5u);
  ASSERT_EQ(ListResultFiles(Project(), {QJ_RESULTS_CPT, QJ_RESULTS_ANY}, list), 0);
  // The three .cpt files come once for their own kind and once among the five of the second kind:
  // 3 + 5 = 8.
  EXPECT_EQ(list.size(), 8u);  // a file matching two kinds is listed twice
  EXPECT_EQ(ListResultFiles(Project(), {static_cast<QJResultsFileType>(3)}, list), 11);
  EXPECT_EQ(ListCptResultFiles(Project("missing"), list), 11);
  // A failed listing leaves an empty list and not the entries of an earlier call.
  EXPECT_TRUE(list.empty());
}

TEST(ResultIdentity, FirstResultAndTheFilesOfAnFld) {
  const auto first = ReadFirstResultInfo(Project());
  // The first result is the one with the lowest place in the sorted listing, so b.cpt wins over
  // a.cpt.
  EXPECT_EQ(Name(first.path), L"b.cpt");
  EXPECT_EQ(first.type, 1);
  // There is no error value here: type -1 says that nothing was found, and callers have to check
  // it before using the path.
  EXPECT_EQ(ReadFirstResultInfo(Project("missing")).type, -1);

  // The places are fixed: the .cpt file goes into the first element and the .cfld file into the
  // second.
  vwr_io::RESULTS_FILE_INFO out[2];
  ASSERT_TRUE(ReadResultFileInfo(Project("run.fld"), out));
  EXPECT_EQ(Name(out[0].path), L"b.cpt");
  EXPECT_EQ(Name(out[1].path), L"run.cfld");

  vwr_io::RESULTS_FILE_INFO orphan[2];
  EXPECT_FALSE(ReadResultFileInfo((FixtureDir() / "orphan" / "run.fld").wstring(), orphan));
  vwr_io::RESULTS_FILE_INFO none[2];
  EXPECT_FALSE(ReadResultFileInfo(Project("absent.fld"), none));

  const auto g = platform::GuidFromString(L"{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}");
  EXPECT_EQ(Name(FindResultFileByGuid(Project(), 1, *g).path), L"b.cpt");
  // The search keeps to the kind it is given, so the identity of a .cpt file is not found among
  // the .fld files.
  EXPECT_EQ(FindResultFileByGuid(Project(), 2, *g).type, -1);
}

TEST(ResultIdentity, AFileNameThatIsNoTextDoesNotSpoilTheListing) {
  const auto dir = NewTempDir("odd_names");
  std::filesystem::copy_file(FixtureDir() / "project" / "b.cpt", dir / "b.cpt");
  // The bytes 0xFF and 0xFE never occur in UTF-8, so this name cannot be turned into a wide text.
  const std::string odd = (dir / "\xff\xfe.cpt").string();  // not UTF-8
  std::filesystem::copy_file(FixtureDir() / "project" / "c.cpt", std::filesystem::path(odd));
  znq_shared_array<vwr_io::RESULTS_FILE_INFO> list;
  for (const auto kind : {QJ_RESULTS_CPT, QJ_RESULTS_ANY}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(ListResultFiles(dir.wstring(), {kind}, list), 0);
    // The odd file is left out, while the listing as a whole still succeeds.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Name(list[0].path), L"b.cpt");
  }
  EXPECT_EQ(Name(ReadFirstResultInfo(dir.wstring()).path), L"b.cpt");
}

TEST(ResultIdentity, ANamedPipeAmongTheResultFilesIsPassedOverWithoutWaiting) {
  const auto dir = NewTempDir("pipes");
  std::filesystem::copy_file(FixtureDir() / "project" / "b.cpt", dir / "b.cpt");
  // Opening a pipe for reading normally waits until someone writes to it, so a listing that opened
  // the file before looking at its type would hang here.
  ASSERT_EQ(mkfifo((dir / "pipe.cpt").c_str(), 0600), 0);
  // Looking at the type of the link itself would not be enough; what counts is the pipe that it
  // leads to.
  std::filesystem::create_symlink(dir / "pipe.cpt", dir / "link.cpt");
  znq_shared_array<vwr_io::RESULTS_FILE_INFO> list;
  ASSERT_EQ(ListCptResultFiles(dir.wstring(), list), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(Name(list[0].path), L"b.cpt");
  vwr_io::RESULTS_FILE_INFO record;
  EXPECT_FALSE(ReadResultFileConfig((dir / "pipe.cpt").wstring(), 1, record));
}

namespace {
// Captures the product log's lines (and keeps them out of the user's log file).
class LogCapture {
 public:
  // The observer captures this object's address, so the object has to stay in place until the
  // destructor has put the earlier observer back.
  LogCapture() {
    platform::SetProductLogFile((NewTempDir("log") / "tarnwell.log").string());
    m_previous =
        platform::SetProductLogObserver([this](int, const std::wstring& text) { lines.push_back(text); });
  }
  ~LogCapture() {
    platform::SetProductLogObserver(m_previous);
    platform::SetProductLogFile("");
  }
  // Both texts have to be in the same line. A name in one line and the reason in another would not
  // show that they belong together.
  bool Mentions(const std::wstring& name, const std::wstring& why) const {
    for (const auto& line : lines)
      if (line.find(name) != std::wstring::npos && line.find(why) != std::wstring::npos) return true;
    return false;
  }
  std::vector<std::wstring> lines;

 private:
  platform::ProductLogObserver m_previous;
};
}  // namespace

TEST(ResultIdentity, UnreadableAndByteSwappedFilesAreSkippedWithALogLineNotHidingTheOthers) {
  const auto dir = NewTempDir("damaged_folder");
  for (const char* name : {"b.cpt", "c.cpt", "run.fld", "run.cfld"})
    std::filesystem::copy_file(FixtureDir() / "project" / name, dir / name);
  // This name sorts ahead of the intact files, so a listing that gave up at the first unreadable
  // file would find nothing.
  std::filesystem::copy_file(FixtureDir() / "damaged" / "half508.cpt", dir / "a_writing.cpt");
  std::filesystem::copy_file(FixtureDir() / "swapped" / "s.cpt", dir / "s.cpt");
  std::filesystem::copy_file(FixtureDir() / "swapped" / "s.cfld", dir / "s.cfld");
  // Made before the listing, since it catches just the lines that are logged while it exists.
  LogCapture log;

  znq_shared_array<vwr_io::RESULTS_FILE_INFO> list;
  ASSERT_EQ(ListResultFiles(dir.wstring(), {QJ_RESULTS_ANY}, list), 0);
  // A .cfld record has time step 0, so both .cfld files stand among the entries of the lowest step
  // in name order. run.fld comes after s.cfld against the order of names, which means that its
  // step is higher.
  std::vector<std::wstring> names;
  for (std::size_t i = 0; i < list.size(); ++i) names.push_back(Name(list[i].path));
  // Read as stored, the swapped .cpt finds no time and is left out; the swapped .cfld needs none
  // and is listed without identity, so it belongs to no .fld.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"b.cpt", L"c.cpt", L"run.cfld", L"s.cfld", L"run.fld"}));
  for (std::size_t i = 0; i < list.size(); ++i)
    if (Name(list[i].path) == L"s.cfld") {
      EXPECT_TRUE(list[i].guid1.str().empty());
      EXPECT_TRUE(list[i].guid3.str().empty());
    }
  EXPECT_TRUE(log.Mentions(L"a_writing.cpt", L"unreadable"));
  EXPECT_TRUE(log.Mentions(L"s.cpt", L"byte-swapped"));
  EXPECT_TRUE(log.Mentions(L"s.cfld", L"byte-swapped"));

  EXPECT_EQ(Name(ReadFirstResultInfo(dir.wstring()).path), L"b.cpt");
  const auto g = platform::GuidFromString(L"{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}");
  EXPECT_EQ(Name(FindResultFileByGuid(dir.wstring(), 1, *g).path), L"b.cpt");
  vwr_io::RESULTS_FILE_INFO out[2];
  ASSERT_TRUE(ReadResultFileInfo((dir / "run.fld").wstring(), out));
  EXPECT_EQ(Name(out[0].path), L"b.cpt");
  EXPECT_EQ(Name(out[1].path), L"run.cfld");
  // Asked for directly, the unreadable file is a plain false, not an error.
  std::filesystem::copy_file(dir / "a_writing.cpt", dir / "w.fld");
  vwr_io::RESULTS_FILE_INFO none[2];
  EXPECT_FALSE(ReadResultFileInfo((dir / "w.fld").wstring(), none));
}
