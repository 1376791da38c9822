// The link model: the table, end resolution, unit compatibility (through declared types), the
// constants under a comma locale, the product FMU, and the entries a parameter selection lists.
#include <clocale>
#include <locale>

#include "panels/fmu/fmi_xml/fmi_model.h"
#include "panels/fmu/fmu_model.h"
#include "platform/units/units_converter.h"
#include "gtest/gtest.h"

namespace fmu_panel {
namespace {

// Fills the exponents from slot 0 in the order the FMI base units are listed (kg, m, s, A, K), so
// {0, 1, -1} is m/s and {0, 0, 0, 0, 1} is kelvin. Slots past the list keep their defaults; the
// list must not be longer than the array.
BaseUnit Unit(std::initializer_list<int> e) {
  BaseUnit b;
  int i = 0;
  for (int x : e) b.exponents[i++] = x;
  return b;
}

// The key doubles as the name while the display text differs, so an expected "Length" proves that
// a resolved end shows display_text.
ProjectEntry Entry(const wchar_t* key, int kind, const wchar_t* text = L"shown") {
  ProjectEntry e;
  e.key = key;
  e.name = key;
  e.display_text = text;
  e.units_kind = kind;
  e.selectable = true;
  return e;
}

struct LinkModel : ::testing::Test {
  FmuPanelModel m;
  void SetUp() override {
    m.unitsConverter = znq_units::MakeUnitsConverter();
    // Lengths are shown in mm with 2 decimals while stored constants stay in metres: 0.005 reads
    // "5.00 mm".
    m.unitsConverter->SetUnit(znq_units::kind_length, L"mm", 2);
    m.targetVariables.insert({L"fmu:A/1", L"in1 [A]", 2, Unit({0, 1, -1}), ValueType::Real});      // velocity
    m.targetVariables.insert({L"fmu:A/2", L"in2 [A]", 3, BaseUnit{}, ValueType::Real});             // no unit
    m.targetVariables.insert({L"fmu:A/3", L"on [A]", 4, BaseUnit{}, ValueType::Boolean});
    m.sourceVariables.insert({L"fmu:B/1", L"T [B]", 5, Unit({0, 0, 0, 0, 1}), ValueType::Real});      // temperature
    m.sourceVariables.insert({L"fmu:B/2", L"v [B]", 6, Unit({0, 1, -1}), ValueType::Real});
    m.sourceVariables.insert({L"fmu:B/3", L"x [B]", 7, BaseUnit{}, ValueType::Real});
    m.projectParameters.insert({Entry(L"param:L", znq_units::kind_length, L"Length"), L"param:L", 1});
    // Kind 0 means no unit, so this parameter can be linked to a source of any unit.
    m.projectParameters.insert({Entry(L"param:N", 0, L"Count"), L"param:N", 2});
    m.projectGoals.insert({Entry(L"goal:T", znq_units::kind_temperature, L"Max T"), L"goal:T", 3});
    m.projectGoals.insert({Entry(L"goal:V", znq_units::kind_velocity, L"Mean v"), L"goal:V", 4});
  }
};

TEST(LinkTable, SetLinkKeepsPositionAndNames) {
  fmu_link_table t;
  t.SetLink(L"fmu:A/1", L"goal:x");
  t.SetLink(L"fmu:A/2", L"goal:x");
  t.SetNames(L"fmu:A/1", L"in", L"x");
  // Setting a known target again replaces its source in place: the row stays first and the names
  // given before survive.
  t.SetLink(L"fmu:A/1", L"");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t.begin()->target, L"fmu:A/1");
  EXPECT_EQ(t.begin()->source, L"");
  EXPECT_EQ(t.begin()->source_name, L"x");
  const auto relations = t.ToRelations();
  ASSERT_EQ(relations.size(), 1u) << "a link without a source is not sent";
  EXPECT_EQ(relations[0].target.str(), L"fmu:A/2");
}

TEST_F(LinkModel, RemovingAnFmuPrunesItsLinks) {
  m.importedFmus.push_back(ImportedFmu{{}, {}, {}, L"fmu:B", L"", L"B", L"", L""});
  // Here only the source belongs to the removed FMU, so the row stays and its source is emptied.
  // In the next link the target belongs to it, so the whole row goes.
  m.links.SetLink(L"fmu:A/1", L"fmu:B/2");
  m.links.SetLink(L"fmu:B/7", L"goal:T");
  m.links.SetLink(L"fmu:A/2", L"fmu:B2/1");  // another FMU whose name starts alike
  m.RemoveImportedFmu(L"fmu:B");
  EXPECT_TRUE(m.importedFmus.empty());
  EXPECT_FALSE(m.links.HasTarget(L"fmu:B/7"));
  EXPECT_EQ(m.links.Find(L"fmu:A/1")->source, L"");
  EXPECT_EQ(m.links.Find(L"fmu:A/2")->source, L"fmu:B2/1");
  // An empty key must match nothing; taken as a plain prefix it would fit every link. The two
  // links with targets in fmu:A remain.
  m.RemoveImportedFmu(L"");
  EXPECT_EQ(m.links.size(), 2u);
}

TEST_F(LinkModel, EndResolution) {
  // The link's fields are target, source, target name, source name. An end found in the model
  // shows the model's text and ignores the stored name ("old"). A missing one falls back to the
  // stored name and is unresolved. A key with no known prefix, or an empty one, also shows the
  // stored name but counts as resolved.
  const struct {
    fmu_link link;
    const wchar_t* target;
    bool targetResolved;
    const wchar_t* source;
    bool sourceResolved;
  } cases[] = {
      {{L"param:L", L"goal:T", L"old", L"old"}, L"Length", true, L"Max T", true},
      {{L"param:gone", L"goal:gone", L"P?", L"G?"}, L"P?", false, L"G?", false},
      {{L"fmu:A/1", L"fmu:B/2", L"", L""}, L"in1 [A]", true, L"v [B]", true},
      {{L"fmu:Z/1", L"fmu:Z/2", L"z1", L"z2"}, L"z1", false, L"z2", false},
      {{L"xparam:p", L"", L"kept", L"none"}, L"kept", true, L"none", true},
      {{L"param:L", L"const:0.005", L"", L""}, L"Length", true, L"5.00 mm", true},
      {{L"fmu:A/2", L"const:1,5", L"", L""}, L"in2 [A]", true, L"1,5", true},
  };
  for (const auto& c : cases) {
    const Resolved t = m.ResolveTarget(c.link);
    // The target goes first because its unit kind decides how a constant source is shown: 0.005 on
    // a length becomes "5.00 mm", while "1,5" on an input without unit stays as typed.
    const Resolved s = m.ResolveSource(c.link, t.unitsKind);
    EXPECT_EQ(t.text, c.target);
    EXPECT_EQ(t.resolved, c.targetResolved);
    EXPECT_EQ(s.text, c.source);
    EXPECT_EQ(s.resolved, c.sourceResolved);
  }
}

TEST_F(LinkModel, UnitCompatibility) {
  // A pair is refused only when both ends have a unit and the units differ. FMU variables bring
  // base unit exponents and project entries bring a unit kind, so the mixed pairs check that the
  // two forms are compared properly.
  const struct {
    const wchar_t* target;
    const wchar_t* source;
    bool ok;
  } cases[] = {
      {L"fmu:A/1", L"fmu:B/2", true},    // velocity from velocity
      {L"fmu:A/1", L"fmu:B/1", false},   // velocity from temperature
      {L"fmu:A/1", L"goal:T", false},
      {L"fmu:A/1", L"goal:V", true},
      {L"fmu:A/1", L"fmu:B/3", true},    // a source without unit
      {L"fmu:A/2", L"fmu:B/1", true},    // a target without unit
      {L"fmu:A/3", L"fmu:B/3", true},    // only the units count, not the value types
      {L"fmu:A/3", L"goal:T", true},     // a Boolean input has no unit
      {L"param:L", L"goal:T", false},
      {L"param:L", L"fmu:B/2", false},
      {L"param:N", L"goal:T", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(m.AreUnitsCompatible(c.target, c.source), c.ok)
        << std::string(c.target, c.target + wcslen(c.target)) << " <- " << std::string(c.source, c.source + wcslen(c.source));
  // This comes last because the refusals above need the converter; the same length and temperature
  // pair was refused there.
  m.unitsConverter.reset();
  EXPECT_TRUE(m.AreUnitsCompatible(L"param:L", L"goal:T")) << "without a converter parameters and goals have no unit";
}

TEST_F(LinkModel, ConstantsUnderACommaLocale) {
  // The name is copied into a string because a later setlocale call may overwrite the buffer it
  // returned.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const std::locale savedCpp;
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale (tools/install-deps.sh makes it)";
  // Streams follow the C++ global locale and printf or strtod the C one, so both are set to the
  // decimal comma.
  std::locale::global(std::locale("de_DE.UTF-8"));
  // 5 mm is 0.005 m and 1e-7 mm keeps its digits.
  EXPECT_EQ(m.ParseConstant(znq_units::kind_length, L"5"), L"0.005");
  // A tenth of a micrometre keeps every digit ("%f" would store 0).
  const std::wstring tiny = m.ParseConstant(znq_units::kind_length, L"0.0001");
  double expected = 0;
  // The converter's own result is the reference: 0.0001 mm is 1e-7 m, and the stored text must
  // read back as exactly the same double.
  ASSERT_TRUE(m.unitsConverter->ParseValue(L"0.0001", znq_units::kind_length, expected));
  EXPECT_EQ(fmi_xml::parse_double(tiny), expected);
  EXPECT_NE(expected, 0.0);
  // Text that is not a number gives an empty constant, whereas kind 0 does no parsing and keeps
  // the text, comma included.
  EXPECT_EQ(m.ParseConstant(znq_units::kind_length, L"abc"), L"");
  EXPECT_EQ(m.ParseConstant(0, L"1,5"), L"1,5");
  EXPECT_EQ(m.FormatConstant(znq_units::kind_length, L"0.5"), L"500.00 mm");
  EXPECT_EQ(m.FormatConstant(znq_units::kind_length, L""), L"0.00 mm");
  EXPECT_EQ(m.FormatConstant(0, L"text"), L"text");
  // Locales are process-wide, so tests run later would inherit the comma.
  std::setlocale(LC_ALL, saved.c_str());
  std::locale::global(savedCpp);
}

TEST_F(LinkModel, ProductFmuResizeNamesAndCap) {
  m.ResizeProductFmu(2, 1);
  ASSERT_EQ(m.productFmu.targets.size(), 2u);
  EXPECT_EQ(m.productFmu.targets[1].name, L"from_veltra_2");
  // Names count from 1, and value references are 1000 plus that number for targets and 2000 plus
  // it for sources.
  EXPECT_EQ(m.productFmu.targets[1].valueReference, 1002u);
  EXPECT_EQ(m.productFmu.sources[0].name, L"to_veltra_1");
  EXPECT_EQ(m.productFmu.sources[0].valueReference, 2001u);
  m.ResizeProductFmu(1, 1);
  EXPECT_EQ(m.productFmu.targets.size(), 1u);
  // The imported FMUs hold their own entry of the product FMU under this key, which must shrink
  // along with it.
  EXPECT_EQ(m.importedFmus.get<by_key>().find(L"fmu:slave")->targets.size(), 1u);
  // Counts are clamped at both ends: too many gives the maximum of 999 and a negative count gives
  // none.
  m.ResizeProductFmu(2000000000, -3);
  EXPECT_EQ(m.productFmu.targets.size(), static_cast<std::size_t>(kMaxProductVariables));
  EXPECT_EQ(m.productFmu.targets.back().name, L"from_veltra_999");
  EXPECT_TRUE(m.productFmu.sources.empty());
  EXPECT_EQ(m.importedFmus.size(), 1u);
}

TEST_F(LinkModel, UnlinkedEntriesWithTheirGroups) {
  znq_shared_array<ProjectEntry> entries;
  auto group = [](const wchar_t* name, int depth) {
    ProjectEntry e;
    e.name = name;
    e.depth = depth;
    return e;
  };
  auto param = [](const wchar_t* key, int depth) {
    ProjectEntry e;
    e.key = key;
    e.depth = depth;
    e.selectable = true;
    return e;
  };
  entries.push_back(group(L"G1", 0));
  entries.push_back(param(L"param:a", 1));
  entries.push_back(param(L"param:b", 1));
  // Depth and order alone form the tree: G2 holds just param:c, since param:d at depth 0 ends the
  // group.
  entries.push_back(group(L"G2", 0));
  entries.push_back(param(L"param:c", 1));
  entries.push_back(param(L"param:d", 0));
  // A row in the table counts as linked even without a source. So param:a is left out, G1 stays
  // for param:b, and G2 drops out because its one parameter is linked.
  m.links.SetLink(L"param:a", L"");
  m.links.SetLink(L"param:c", L"const:1");
  EXPECT_EQ(m.MarkUnlinkedEntries(entries), (std::vector<bool>{true, false, true, false, false, true}));
}

TEST_F(LinkModel, LoadLinksAndHostData) {
  znq_shared_array<fmu_cosimulation::relation> relations;
  relations.push_back({L"fmu:A/1", L"goal:T", L"", L"named"});
  // A second relation for the same target is ignored: the source name stays "named". The first
  // one's empty target name is replaced by its key.
  relations.push_back({L"fmu:A/1", L"goal:V", L"x", L"y"});
  m.LoadLinks(relations);
  ASSERT_EQ(m.links.size(), 1u);
  EXPECT_EQ(m.links.begin()->target_name, L"fmu:A/1");
  EXPECT_EQ(m.links.begin()->source_name, L"named");
  EXPECT_TRUE(m.HostData().linkName.str().empty());
  m.ResizeProductFmu(1, 2);
  // HostData describes the FMU that currentLinkName names, here the product FMU that the resize
  // has just put among the imported ones.
  m.currentLinkName = L"fmu:slave";
  const FmuHostData data = m.HostData();
  EXPECT_EQ(data.linkName.str(), L"fmu:slave");
  EXPECT_EQ(data.targets.size(), 1u);
  EXPECT_EQ(data.sources.size(), 2u);
  EXPECT_EQ(data.sources[1].value_reference, 2002u);
}

}  // namespace
}  // namespace fmu_panel
