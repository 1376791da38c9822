// The FMI 2.0 model description tree, reader and writer: defaults, the reader's lenient rules,
// the writer's texts, round trips of generated descriptions, encodings, and the shapes of
// published reference models.
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <locale>
#include <random>

#include "panels/fmu/fmi_xml/fmi_io.h"
#include "panels/fmu/tests/core/fmu_test_support.h"

namespace {

using namespace fmi_xml;

// Keeps the model and drops `complete` and `error`, so a test that asks whether the text was whole
// calls parse_model_description itself.
std::shared_ptr<fmiModelDescription_t> Parse(const std::string& text) {
  return parse_model_description(text.data(), text.size()).model;
}

// `attributes` is pasted straight after the element name, so a text that isn't empty must begin
// with a blank, as in " fmiVersion=\"1.0\"". Nothing is escaped: both arguments must already be
// valid markup.
std::string Root(const std::string& inner, const std::string& attributes = "") {
  return "<fmiModelDescription" + attributes + ">" + inner + "</fmiModelDescription>";
}

// Restores the C and C++ locales a test changed.
struct LocaleGuard {
  // A null second argument asks for the current locale without changing it. The answer is copied
  // because a later setlocale may overwrite the buffer it points to.
  std::string c = std::setlocale(LC_ALL, nullptr);
  // A default-built std::locale is a copy of the global one at that moment, so the guard must
  // exist before the test changes anything.
  std::locale cpp;
  // Runs also when a failed assertion or GTEST_SKIP leaves the test early, so the decimal comma
  // can't reach the tests that follow in the same process.
  ~LocaleGuard() {
    std::setlocale(LC_ALL, c.c_str());
    std::locale::global(cpp);
  }
  // A comma locale; false when the machine has none.
  static bool UseGerman() {
    // Two spellings of one locale, as systems list it differently. setlocale returns null for a
    // name it doesn't know and changes nothing, so the loop can simply try the next.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
      if (std::setlocale(LC_ALL, name)) {
        // The std::locale constructor throws on an unknown name, so it comes after setlocale has
        // accepted the same name.
        std::locale::global(std::locale(name));
        return true;
      }
    return false;
  }
};

// The values a model has before anything is read into it. The reader tests below build on them: an
// attribute that is absent or not recognised leaves its field at the value checked here.
TEST(FmiModel, BuiltValues) {
  const fmiModelDescription_t m;
  EXPECT_EQ(m.fmiVersion, "2.0");
  EXPECT_FALSE(m.CoSimulation || m.ModelVariables || m.UnitDefinitions || m.ModelStructure);
  EXPECT_EQ(m.variableNamingConvention, flat);
  EXPECT_EQ(m.numberOfEventIndicators, 0u);
  const ScalarVariable_t v;
  EXPECT_EQ(v.causality, local);
  EXPECT_EQ(v.variability, continuous);
  EXPECT_EQ(v.initial, initial_not_given);
  EXPECT_EQ(v.kind, TypeKind_t::Real);
  // `kind` says Real although there is no Real block. The kind alone therefore doesn't prove that
  // a block exists; test the block before going through it.
  EXPECT_FALSE(v.Real);
  // A unit without a factor scales by 1. This differs from a factor that is present but empty,
  // which AttributeRules reads as 0.
  EXPECT_EQ(fmi2UnitBaseUnit_t().factor, 1.0);
  EXPECT_EQ(fmi2UnitDisplayUnit_t().factor, 1.0);
}

TEST(FmiModel, EnumerationTexts) {
  // 6 lies just past the values 0 to 5 that RandomModel draws for a causality. Such a value must
  // give an empty text, not a read beyond the names.
  EXPECT_EQ(to_text(static_cast<Causality_t>(6)), L"");
  EXPECT_EQ(to_text(initial_not_given), L"");
  EXPECT_EQ(to_text(calculatedParameter), L"calculatedParameter");
  // Starts at a value neither text names, so both outcomes show: "Input" leaves `parameter` in
  // place, and "input" replaces it.
  Causality_t c = parameter;
  from_text(L"Input", c);
  EXPECT_EQ(c, parameter);
  from_text(L"input", c);
  EXPECT_EQ(c, input);
  // Booleans differ from the enumerations: a text that isn't recognised is written as false
  // instead of leaving the target alone. Starting from true makes that visible for "1".
  bool b = true;
  from_text(L"1", b);
  EXPECT_FALSE(b);
  from_text(L"true", b);
  EXPECT_TRUE(b);
  // Terminated texts match as their views do: whole names only.
  for (const char* text : {"input", "in", "inputs", "", "Input", "independent", "calculatedParameter", "parameterx"}) {
    // Both start at `local`, which none of the texts names, so a match in one overload and not in
    // the other shows as a difference.
    Causality_t by_text = local, by_view = local;
    from_name(text, by_text);
    from_name(std::string_view(text), by_view);
    EXPECT_EQ(by_text, by_view) << text;
  }
  Initial_t i = initial_not_given;
  from_name("calculated", i);
  EXPECT_EQ(i, calculated);
  // Starts at another kind than the one expected, so the check fails if from_name writes nothing.
  DependenciesKind_t d = dk_dependent;
  from_name("discrete", d);
  EXPECT_EQ(d, dk_discrete);
  VariableNamingConvention_t n = flat;
  from_name("structured", n);
  EXPECT_EQ(n, structured);
  Variability_t var = continuous;
  // One letter short of "tunable", so the starting value must stay.
  from_name("tunabl", var);
  EXPECT_EQ(var, continuous);
}

TEST(FmiReader, AttributeRules) {
  // Reading stops at the first character that is no digit, so "12abc" gives 12, and a text without
  // digits gives 0. "-1" wraps to 2^32 - 1 = 4294967295. "99999999999" is above that limit and is
  // held at it, so it ends at the same number.
  const struct {
    const char* text;
    std::uint32_t expected;
  } references[] = {
      {"12abc", 12}, {"", 0}, {"-1", 4294967295u}, {" 7", 7},
      // Large references keep their value: read unsigned, not clamped to the signed range.
      {"2147483648", 2147483648u}, {"4294967295", 4294967295u}, {"99999999999", 4294967295u},
  };
  for (const auto& r : references) {
    const auto m = Parse(Root("<ModelVariables><ScalarVariable name=\"x\" valueReference=\"" + std::string(r.text) +
                              "\"><Real/></ScalarVariable></ModelVariables>"));
    ASSERT_TRUE(m->ModelVariables);
    EXPECT_EQ(m->ModelVariables->ScalarVariable.at(0).valueReference, r.expected) << r.text;
  }
  // One document holds many small departures from the schema, so that the checks below also show
  // that none of them stops the reading of what comes after it.
  const auto m = Parse(Root(
      "<CoSimulation modelIdentifier=\"a\" canHandleVariableCommunicationStepSize=\"1\" needsExecutionTool=\"TRUE\""
      " canInterpolateInputs=\"true\"/><CoSimulation modelIdentifier=\"b\"/>"
      "<UnitDefinitions><Unit name=\"K\"><BaseUnit K=\"1\"/></Unit><Unit name=\"E\"><BaseUnit factor=\"\"/></Unit></UnitDefinitions>"
      "<ModelVariables><ScalarVariable name=\"a\" causality=\"Output\"><Integer/><Real/></ScalarVariable><x/>"
      "<ScalarVariable name=\"b\"/><ScalarVariable name=\"c\" causality=\"input\" initial=\"exact\"><Real start=\"0.5\"/>"
      "</ScalarVariable></ModelVariables><ModelStructure><Outputs><Unknown index=\"1\" dependencies=\" 1  2 3 \""
      " dependenciesKind=\"fixed nonsense constant\"/><Unknown index=\"2\" dependenciesKind=\"nonsense\"/></Outputs>"
      "</ModelStructure><DefaultExperiment/><ns:TypeDefinitions/>",
      " fmiVersion=\"1.0\""));
  EXPECT_EQ(m->fmiVersion, "1.0");
  ASSERT_TRUE(m->CoSimulation);
  // Of two CoSimulation elements the first is read, and the second neither replaces nor merges
  // into it.
  EXPECT_EQ(m->CoSimulation->modelIdentifier, "a");
  // The text "true" alone, in lower case, counts as true here: "1" and "TRUE" both give false.
  EXPECT_FALSE(m->CoSimulation->canHandleVariableCommunicationStepSize);
  EXPECT_FALSE(m->CoSimulation->needsExecutionTool);
  EXPECT_TRUE(m->CoSimulation->canInterpolateInputs);
  // The first unit has no factor and keeps the built 1.0. The second has factor="", which is read
  // as a number without digits and gives 0.0.
  EXPECT_EQ(m->UnitDefinitions->Unit[0].BaseUnit->factor, 1.0);
  EXPECT_EQ(m->UnitDefinitions->Unit[1].BaseUnit->factor, 0.0);
  const auto& vars = m->ModelVariables->ScalarVariable;
  // The <x/> between the variables is passed over without ending the list, so three variables
  // remain.
  ASSERT_EQ(vars.size(), 3u);
  // "Output" with a capital matches no name, so the causality stays at its built value.
  EXPECT_EQ(vars[0].causality, local);
  // The Integer stands first in the text, yet Real is chosen: the order of the types decides, not
  // the order of the children.
  EXPECT_EQ(vars[0].kind, TypeKind_t::Real);
  EXPECT_TRUE(vars[0].Real);
  // A variable without a type element is kept. Its kind stays Real from the default, with no block
  // behind it.
  EXPECT_EQ(vars[1].kind, TypeKind_t::Real);
  EXPECT_FALSE(vars[1].Real);
  EXPECT_EQ(vars[2].initial, exact);
  EXPECT_EQ(vars[2].Real->start, 0.5);
  const auto& unknowns = m->ModelStructure->Outputs->Unknown;
  // Blanks at either end and runs of blanks separate numbers without adding empty entries: " 1  2
  // 3 " gives three.
  EXPECT_EQ(unknowns[0].dependencies, (std::vector<std::uint32_t>{1, 2, 3}));
  // An unknown word repeats the kind before it, so "fixed nonsense constant" becomes fixed, fixed,
  // constant. It still takes a place in the list, which keeps the kinds in step with the
  // dependencies. With nothing before it, as in the second Unknown, it becomes dependent.
  EXPECT_EQ(unknowns[0].dependenciesKind, (std::vector<DependenciesKind_t>{dk_fixed, dk_fixed, dk_constant}));
  EXPECT_EQ(unknowns[1].dependenciesKind, std::vector<DependenciesKind_t>{dk_dependent});
  // An element without attributes still creates its block, so its presence can be told from its
  // absence although the stop time is 0 either way.
  ASSERT_TRUE(m->DefaultExperiment);
  EXPECT_EQ(m->DefaultExperiment->stopTime, 0.0);
  EXPECT_FALSE(m->TypeDefinitions) << "a prefixed name is not recognised";
  EXPECT_EQ(Parse(Root(""))->fmiVersion, "2.0");
}

// A variable's causality, variability and initial take a whole, exact name: a prefix of a name,
// a name with more after it, another case, blanks or an empty text leave the default; the last
// and the longest names of each list are matched too.
TEST(FmiReader, VariableEnumerationsMatchWholeNames) {
  // The three attributes are matched independently. In the last row `parameter` and `discrete` are
  // taken while "calculatedParameter" falls back: it names a causality, and for `initial` it
  // merely begins with the name "calculated".
  const struct {
    const char* attributes;
    Causality_t causality;
    Variability_t variability;
    Initial_t initial;
  } cases[] = {
      {"", local, continuous, initial_not_given},
      {" causality=\"input\" variability=\"fixed\" initial=\"exact\"", input, fixed, exact},
      {" causality=\"independent\" variability=\"continuous\" initial=\"calculated\"", independent, continuous,
       calculated},
      {" causality=\"calculatedParameter\" variability=\"constant\" initial=\"approx\"", calculatedParameter,
       constant, approx},
      {" causality=\"in\" variability=\"fix\" initial=\"exac\"", local, continuous, initial_not_given},
      {" causality=\"inputs\" variability=\"fixedx\" initial=\"exact \"", local, continuous, initial_not_given},
      {" causality=\"\" variability=\"\" initial=\"\"", local, continuous, initial_not_given},
      {" causality=\"Output\" variability=\" tunable\" initial=\"APPROX\"", local, continuous, initial_not_given},
      {" causality=\"parameter\" variability=\"discrete\" initial=\"calculatedParameter\"", parameter, discrete,
       initial_not_given},
  };
  for (const auto& c : cases) {
    // The attributes go straight after name="x", which is why the rows that aren't empty start
    // with a blank.
    const auto m = Parse(Root("<ModelVariables><ScalarVariable name=\"x\"" + std::string(c.attributes) +
                              "><Real/></ScalarVariable></ModelVariables>"));
    ASSERT_TRUE(m->ModelVariables);
    const auto& v = m->ModelVariables->ScalarVariable.at(0);
    EXPECT_EQ(v.causality, c.causality) << c.attributes;
    EXPECT_EQ(v.variability, c.variability) << c.attributes;
    EXPECT_EQ(v.initial, c.initial) << c.attributes;
  }
}

// The type element of a variable or a simple type: the first of Real, Integer, Boolean, String,
// Enumeration that occurs, whatever the order of the children, read from its first occurrence.
TEST(FmiReader, TheTypeElementChosen) {
  // -1 stands for "no block", so a start value in a new row must be 0 or more; a negative one
  // would be taken for an absent block.
  const struct {
    const char* children;
    TypeKind_t kind;
    int integerStart;  // -1: no Integer block
    double realStart;  // -1: no Real block
  } cases[] = {
      {"<Real start=\"1.5\"/><Integer start=\"2\"/>", TypeKind_t::Real, -1, 1.5},
      {"<Integer start=\"2\"/><Real start=\"1.5\"/>", TypeKind_t::Real, -1, 1.5},
      {"<Integer start=\"2\"/><Integer start=\"3\"/>", TypeKind_t::Integer, 2, -1},
      {"<Boolean start=\"true\"/><Integer start=\"4\"/><Integer start=\"5\"/>", TypeKind_t::Integer, 4, -1},
      {"<Annotations/><Integer start=\"6\"/>", TypeKind_t::Integer, 6, -1},
  };
  // The same children are put in a simple type and in a variable, so one table checks the choice
  // in both places.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.children);
    const auto m = Parse(Root("<TypeDefinitions><SimpleType name=\"t\">" + std::string(c.children) +
                              "</SimpleType></TypeDefinitions><ModelVariables><ScalarVariable name=\"x\">" +
                              c.children + "</ScalarVariable></ModelVariables>"));
    const auto& v = m->ModelVariables->ScalarVariable.at(0);
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(static_cast<bool>(v.Integer), c.integerStart >= 0);
    if (v.Integer) {
      EXPECT_EQ(v.Integer->start, c.integerStart);
    }
    EXPECT_EQ(static_cast<bool>(v.Real), c.realStart >= 0);
    if (v.Real) {
      EXPECT_EQ(v.Real->start, c.realStart);
    }
    // The fourth row does have a Boolean child, but Integer goes before it. The element that isn't
    // chosen leaves no block behind, rather than one that is filled and ignored.
    EXPECT_FALSE(v.Boolean);
    const auto& t = m->TypeDefinitions->SimpleType.at(0);
    EXPECT_EQ(t.kind, c.kind);
    // For the simple type the table compares just the kind and the presence of the blocks. Which
    // of two equal elements was read is shown by the limits below.
    EXPECT_EQ(static_cast<bool>(t.Integer), c.integerStart >= 0);
    EXPECT_EQ(static_cast<bool>(t.Real), c.realStart >= 0);
  }
  // The first of two Integer blocks of a simple type gives its limits.
  const auto m = Parse(Root("<TypeDefinitions><SimpleType name=\"t\"><Integer min=\"1\" max=\"9\"/>"
                            "<Integer min=\"2\" max=\"8\"/></SimpleType></TypeDefinitions>"));
  ASSERT_TRUE(m->TypeDefinitions->SimpleType.at(0).Integer);
  EXPECT_EQ(m->TypeDefinitions->SimpleType.at(0).Integer->min, 1);
  EXPECT_EQ(m->TypeDefinitions->SimpleType.at(0).Integer->max, 9);
}

TEST(FmiReader, EmptyNodeLeavesTheModel) {
  auto m = std::make_shared<fmiModelDescription_t>();
  m->modelName = "kept";
  // A default-built xml_node is a null handle. Reading from it must return without resetting
  // fields that were set before the call.
  read(m, pugi::xml_node());
  EXPECT_EQ(m->modelName, "kept");
}

// A tree built in memory may hold what no parse gives: nodes that are no elements under the
// names the reader looks for, and an attribute without a name. They are passed over, and what
// follows them is still read.
TEST(FmiReader, NonElementsAndNamelessAttributesArePassedOver) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("fmiModelDescription");
  pugi::xml_node variables = root.append_child("ModelVariables");
  // A processing instruction that carries the name of a variable. A lookup by name alone would
  // count two variables here, and the first would be empty.
  variables.append_child(pugi::node_pi).set_name("ScalarVariable");
  pugi::xml_node v = variables.append_child("ScalarVariable");
  // The nameless attribute is placed before the real ones: a reader that took it for the end of
  // the list would miss the name and the reference.
  v.append_attribute("").set_value("x");
  v.append_attribute("name").set_value("a");
  v.append_attribute("valueReference").set_value("3");
  // Real goes before Integer when the type is chosen, so taking this node for an element would
  // change the kind of the variable. The Integer added below is the one that must be found.
  v.append_child(pugi::node_pi).set_name("Real");
  v.append_child(pugi::node_pi).set_name("Annotations");
  pugi::xml_node integer = v.append_child("Integer");
  integer.append_attribute("").set_value("1");
  integer.append_attribute("start").set_value("7");
  // The chained append_child returns the innermost node, so `types` is the SimpleType and its
  // children are type elements.
  pugi::xml_node types = root.append_child("TypeDefinitions").append_child("SimpleType");
  types.append_child(pugi::node_pi).set_name("Real");
  types.append_child("Boolean");

  auto m = std::make_shared<fmiModelDescription_t>();
  // The tree goes straight to read(), because saving and parsing it first would not keep these odd
  // nodes as they are.
  read(m, root);
  ASSERT_TRUE(m->ModelVariables);
  ASSERT_EQ(m->ModelVariables->ScalarVariable.size(), 1u);
  const auto& read_v = m->ModelVariables->ScalarVariable[0];
  EXPECT_EQ(read_v.name, "a");
  EXPECT_EQ(read_v.valueReference, 3u);
  EXPECT_EQ(read_v.kind, TypeKind_t::Integer);
  EXPECT_FALSE(read_v.Real);
  EXPECT_FALSE(read_v.Annotations);
  ASSERT_TRUE(read_v.Integer);
  EXPECT_EQ(read_v.Integer->start, 7);
  ASSERT_EQ(m->TypeDefinitions->SimpleType.size(), 1u);
  EXPECT_EQ(m->TypeDefinitions->SimpleType[0].kind, TypeKind_t::Boolean);
  EXPECT_FALSE(m->TypeDefinitions->SimpleType[0].Real);
}

TEST(FmiReader, DeclaredEncodingIsHonoured) {
  // "°C" as one Latin-1 byte.
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><fmiModelDescription><UnitDefinitions>"
                            "<Unit name=\"\xB0" "C\"/></UnitDefinitions></fmiModelDescription>";
  // The single byte B0 must come back as the two UTF-8 bytes C2 B0. The literals are split before
  // the C because a hex escape takes as many hex digits as follow, and C is one of them.
  const auto m = Parse(latin);
  ASSERT_TRUE(m->UnitDefinitions);
  EXPECT_EQ(m->UnitDefinitions->Unit.at(0).name, "\xC2\xB0" "C");
  // No declaration here: the three bytes EF BB BF mark the text as UTF-8, and the name must come
  // through unchanged.
  const std::string utf8bom = "\xEF\xBB\xBF<fmiModelDescription modelName=\"\xC2\xB0" "C\"/>";
  EXPECT_EQ(Parse(utf8bom)->modelName, "\xC2\xB0" "C");
}

TEST(FmiReader, TruncatedDocumentIsReported) {
  const std::string full = fmu_test::Description(
      "<ScalarVariable name=\"a\" valueReference=\"1\" causality=\"input\"><Real start=\"1\"/></ScalarVariable>\n"
      "<ScalarVariable name=\"b\" valueReference=\"2\" causality=\"output\"><Real/></ScalarVariable>\n");
  EXPECT_TRUE(parse_model_description(full.data(), full.size()).complete);
  // The cut falls between two variables, so the remaining elements are whole but their parents are
  // never closed. This needs Description to paste the variables as given: if find() returned npos,
  // substr would keep the whole text and nothing would be cut.
  const std::string cut = full.substr(0, full.find("<ScalarVariable name=\"b\""));
  const LoadResult r = parse_model_description(cut.data(), cut.size());
  EXPECT_FALSE(r.complete);
  EXPECT_FALSE(r.error.empty());
  // An empty text counts as incomplete too, not as an empty model.
  EXPECT_FALSE(parse_model_description("", 0).complete);
}

TEST(FmiWriter, Texts) {
  auto m = std::make_shared<fmiModelDescription_t>();
  std::string text = model_description_text(m);
  // The version, the name and the guid are written even when empty.
  EXPECT_NE(text.find("fmiVersion=\"2.0\" modelName=\"\" guid=\"\""), std::string::npos) << text;
  m->ModelVariables.emplace();
  // `v` refers into the vector and is used down to the end of the test. Another variable added to
  // the list could move the elements and leave the reference dangling.
  auto& v = m->ModelVariables->ScalarVariable.emplace_back();
  v.name = "x";
  // The largest 32-bit reference; printed as a signed number it would come out as -1.
  v.valueReference = 4294967295u;
  v.kind = TypeKind_t::Real;
  v.Real.emplace();
  m->DefaultExperiment.emplace();
  // The three values call for different forms: a negative exponent with two digits, the shortest
  // digits that read back to the same double (sixteen 3s for a third), and a positive exponent
  // with its sign.
  m->DefaultExperiment->stopTime = 1e-7;
  m->DefaultExperiment->stepSize = 1.0 / 3;
  m->DefaultExperiment->tolerance = 1e10;
  text = model_description_text(m);
  EXPECT_NE(text.find("valueReference=\"4294967295\""), std::string::npos) << text;
  // The causality is written even at its default, while the default variability is left out.
  EXPECT_NE(text.find("causality=\"local\""), std::string::npos);
  EXPECT_EQ(text.find("variability"), std::string::npos);
  EXPECT_EQ(text.find("min="), std::string::npos) << "0 and 0 is no range";
  EXPECT_EQ(text.find("start="), std::string::npos);
  EXPECT_NE(text.find("stopTime=\"1e-07\""), std::string::npos) << text;
  EXPECT_NE(text.find("stepSize=\"0.3333333333333333\""), std::string::npos) << text;
  EXPECT_NE(text.find("tolerance=\"1e+10\""), std::string::npos) << text;
  v.Annotations.emplace();
  v.Annotations->Tool.push_back(fmi2AnnotationTool_t{"tool", "kept"});
  EXPECT_NE(model_description_text(m).find("<Tool name=\"tool\" any=\"kept\" />"), std::string::npos)
      << "the tool's text, as read";
  // The start is still 0. What brings it into the text is `initial`: without one a zero start is
  // left out, with `exact` it is written.
  v.initial = exact;
  EXPECT_NE(model_description_text(m).find("start=\"0\""), std::string::npos);
  // A limit of 0 is left out only while both are 0. Once max is 10, min="0" has a meaning and is
  // written too.
  v.Real->max = 10;
  EXPECT_NE(model_description_text(m).find("min=\"0\" max=\"10\""), std::string::npos);
}

// A plain decimal of so many digits, of either sign, its point (if any) among the digits.
std::string RandomPlainDecimal(std::mt19937_64& rng, int digits) {
  std::string text = rng() % 2 ? "-" : "";
  // The point is drawn from 0 to `digits`, but both ends mean "no point": 0 is refused below, and
  // `digits` is never reached by the loop. With four digits a draw of 2 gives a form like 12.34,
  // so a text such as ".5" or "1." can't arise here.
  const int point = static_cast<int>(rng() % (digits + 1));
  for (int d = 0; d < digits; ++d) {
    if (d == point && d > 0) text += '.';
    text += static_cast<char>('0' + rng() % 10);
  }
  return text;
}

// Plain decimals take a short road: it must land on the double a full conversion gives.
TEST(FmiNumbers, PlainDecimalsReadAsAFullConversion) {
  std::mt19937_64 rng(20261220);
  for (int i = 0; i < 20000; ++i) {
    // 1 to 15 digits. Without the point these are integers below 10^15, hence below 2^53 and exact
    // in a double, and so are the powers of ten needed; one division then rounds just once.
    const std::string text = RandomPlainDecimal(rng, 1 + static_cast<int>(rng() % 15));
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    const double got = parse_double(text.c_str());
    // Compares the bits, because == would accept 0.0 where "-0" must give -0.0.
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
  }
  // The forms around the edges: 15 nines and 16 nines lie on either side of the digit limit, the
  // latter also above 2^53. The others add a point at the end, an exponent, a leading blank and
  // trailing text.
  for (const char* text : {"0", "-0", "0.1", "999999999999999", "9999999999999999", "1.", ".5", "1.5e3", " 2", "7x"}) {
    double expected = 0;
    // parse_double_prefix returns false when it finds no number. For ".5" either answer is
    // accepted, and its value is not compared.
    ASSERT_TRUE(parse_double_prefix(text, expected) || std::string(text) == ".5") << text;
    if (std::string(text) == ".5") continue;
    const double got = parse_double(text);
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
  }
}

// Long plain decimals (16 digits and more, as the shortest texts of many doubles are) and every
// other form read as the general prefix conversion reads them: a leading '+' or blank, an
// exponent, the schema's INF and NaN, trailing characters, a point at either end, a value out
// of range.
TEST(FmiNumbers, LongDecimalsAndOtherFormsReadAsTheGeneralConversion) {
  std::mt19937_64 rng(20261231);
  for (int i = 0; i < 20000; ++i) {
    // 16 to 40 digits, starting just where the random texts of the test above end.
    const std::string text = RandomPlainDecimal(rng, 16 + static_cast<int>(rng() % 25));
    double expected = 0;
    ASSERT_TRUE(parse_double_prefix(text, expected)) << text;
    const double got = parse_double(text.c_str());
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
  }
  // 400 digits are far past the largest double, about 1.8e308, so the text must give infinity and
  // not a wrapped or cut number.
  const std::string huge(400, '9');
  for (const std::string& text : std::vector<std::string>{"293.15599999999995", "296.48199999999997", "-0.30000000000000004", "1234567890123456", "+1.5",
        "+293.15599999999995", " 293.15599999999995", "1.5e3", "1234567890123456e2", "1234567890123456.5e-2",
        "1234567890123456.", ".12345678901234567", "12345678901234567x", "1.2.3", "INF", "-INF", "NaN", "inf",
        "--1", "+-1", "-", "", "1e999", "1e-999", huge, "-" + huge, huge + ".5"}) {
    double expected = 0;
    // Where the prefix conversion finds no number, as in "--1" or the empty text, parse_double is
    // expected to give a plain 0.
    if (!parse_double_prefix(text, expected)) expected = 0;
    const double got = parse_double(text.c_str());
    // The bits are compared here for NaN as well, which == would report as different from itself.
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
  }
  // The loops above show that two conversions agree. These fixed values also pin down what they
  // agree on.
  EXPECT_EQ(parse_double("+1.5"), 1.5);
  EXPECT_EQ(parse_double("1.5e3"), 1500.0);
  EXPECT_EQ(parse_double("INF"), HUGE_VAL);
  EXPECT_EQ(parse_double("-INF"), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(parse_double("NaN")));
  EXPECT_EQ(parse_double(huge.c_str()), HUGE_VAL);
  EXPECT_EQ(parse_double("1e-999"), 0.0);
  // One sign is allowed; a second one makes the text no number, which reads as 0.
  EXPECT_EQ(parse_double("+-1"), 0.0);
  EXPECT_EQ(parse_double("296.48199999999997"), 296.48199999999997);
}

TEST(FmiNumbers, UnsignedTexts) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"0", 0u},          {"7", 7u},           {"007", 7u},         {"123456789", 123456789u},
      {"999999999", 999999999u}, {"4294967295", 4294967295u}, {"4294967296", 4294967295u},
      {"-1", 4294967295u}, {" 7", 7u},         {"12x", 12u},        {"", 0u},
      {"+5", 5u},         {"1234567890", 1234567890u},
      // The signed form reaches down to -2^31; below it there is no reference: 0.
      {"-2147483648", 2147483648u}, {"-2147483649", 0u}, {"-99999999999", 0u}};
  // Nine digits always fit in 32 bits, ten may not: 1234567890 is kept, while 4294967296 is one
  // too many and stops at 4294967295. The two ends differ: too large gives the maximum, too far
  // below zero gives 0.
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_unsigned(text), expected) << text;
}

TEST(FmiNumbers, IndependentOfTheLocale) {
  // Must stand before UseGerman, since it records the locales as they are when it is built.
  LocaleGuard guard;
  if (!LocaleGuard::UseGerman()) GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine (tools/install-deps.sh makes it)";
  // Under a comma locale the C library's strtod would stop at the point and give 0 for this text.
  // The number functions must not follow the locale.
  EXPECT_EQ(parse_double(L"0.5"), 0.5);
  EXPECT_EQ(parse_double(L"1e-7"), 1e-7);
  EXPECT_EQ(format_double(0.5), L"0.5");
  EXPECT_EQ(format_double(1e-7), L"1e-07");
  // The same once more through the reader and the writer, which must not pick up the comma on
  // their way either.
  const auto m = Parse(Root("<DefaultExperiment stopTime=\"2.5\"/>"));
  EXPECT_EQ(m->DefaultExperiment->stopTime, 2.5);
  EXPECT_NE(model_description_text(m).find("stopTime=\"2.5\""), std::string::npos);
}

TEST(FmiNumbers, Parsing) {
  const struct {
    const wchar_t* text;
    double value;
  } cases[] = {{L"  3.25xyz", 3.25}, {L"+2", 2}, {L"", 0}, {L"abc", 0}, {L"-1e3", -1000}, {L"+-1", 0}, {L"1e999", HUGE_VAL}};
  // The wide overload follows the same rules as the narrow one: leading blanks and one sign are
  // skipped, and trailing text ends the number. The message copies the wide text character by
  // character, which is enough for these ASCII cases.
  for (const auto& c : cases) EXPECT_EQ(parse_double(c.text), c.value) << std::string(c.text, c.text + wcslen(c.text));
  EXPECT_EQ(parse_double(L"1e-999"), 0.0);
  EXPECT_EQ(parse_int(L"99999999999"), 2147483647);
  // Written as a subtraction because 2147483648 doesn't fit in an int, so the literal with a minus
  // before it would have a wider type.
  EXPECT_EQ(parse_int(L"-99999999999"), -2147483647 - 1);
}

// ---- round trip of generated descriptions

std::string RandomText(std::mt19937& rng) {
  static const char* const pieces[] = {"a", "&", "\"", "<", ">", "'", "\u00B0C", " ", "x_1", "\u00E9"};
  std::string out;
  // At least one piece, so the text is never empty, though it may consist of blanks alone. Those
  // must survive the round trip as well.
  const int n = std::uniform_int_distribution<int>(1, 6)(rng);
  for (int i = 0; i < n; ++i) out += pieces[std::uniform_int_distribution<int>(0, 9)(rng)];
  return out;
}

// Mixes values that stress the number texts: zero, ordinary sizes, magnitudes from about 2^-61 to
// 2^60, a fraction with no exact binary form, and one that is written with an exponent.
double RandomDouble(std::mt19937& rng) {
  switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
    case 0: return 0;
    case 1: return std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
    case 2: return std::ldexp(std::uniform_real_distribution<double>(0.5, 1)(rng), std::uniform_int_distribution<int>(-60, 60)(rng));
    case 3: return 0.1;
    default: return 1e-7;
  }
}

std::shared_ptr<fmiModelDescription_t> RandomModel(std::mt19937& rng) {
  auto m = std::make_shared<fmiModelDescription_t>();
  m->modelName = RandomText(rng);
  m->guid = RandomText(rng);
  m->description = RandomText(rng);
  m->CoSimulation.emplace();
  m->CoSimulation->modelIdentifier = "m";
  m->CoSimulation->canHandleVariableCommunicationStepSize = rng() % 2;
  m->CoSimulation->maxOutputDerivativeOrder = rng() % 3;
  m->UnitDefinitions.emplace();
  auto& unit = m->UnitDefinitions->Unit.emplace_back();
  unit.name = RandomText(rng);
  unit.BaseUnit.emplace();
  unit.BaseUnit->m = static_cast<std::int32_t>(rng() % 5) - 2;
  // Adding 2 turns the frequent draw of 0 into a factor of 2, which differs from the built value
  // 1.
  unit.BaseUnit->factor = RandomDouble(rng) + 2;
  m->ModelVariables.emplace();
  const int n = std::uniform_int_distribution<int>(1, 8)(rng);
  for (int i = 0; i < n; ++i) {
    ScalarVariable_t v;
    v.name = RandomText(rng);
    v.description = RandomText(rng);
    v.valueReference = static_cast<std::uint32_t>(rng());
    v.causality = static_cast<Causality_t>(rng() % 6);
    v.variability = static_cast<Variability_t>(rng() % 5);
    // Gives -1 to 2. The cast to int comes before the subtraction because rng() is unsigned, where
    // 0 - 1 would wrap to a huge number.
    v.initial = static_cast<Initial_t>(static_cast<int>(rng() % 4) - 1);
    // Draws four kinds, and the final else below takes the fourth as String. Enumeration is not
    // drawn; TextIsTheDocumentSave adds it by hand.
    v.kind = static_cast<TypeKind_t>(rng() % 4);
    if (v.kind == TypeKind_t::Real) {
      v.Real.emplace();
      v.Real->unit = unit.name;
      v.Real->min = RandomDouble(rng);
      // Keeps the limits from both being 0, which the writer treats as no range: min 0 gives 0 to
      // 1. Near 2^60 the 1 is lost in rounding and max equals min, but neither is 0 then.
      v.Real->max = v.Real->min + 1;
      v.Real->nominal = std::fabs(RandomDouble(rng));
      // A calculated variable gets start 0, the value the field has when no start was read, so the
      // comparison holds even if the text carries none.
      v.Real->start = v.initial == calculated ? 0 : RandomDouble(rng);
      v.Real->derivative = rng() % 3;
    } else if (v.kind == TypeKind_t::Integer) {
      v.Integer.emplace();
      // max stays at 0, which together with -5 still counts as a range.
      v.Integer->min = -5;
      v.Integer->start = static_cast<std::int32_t>(rng());
    } else if (v.kind == TypeKind_t::Boolean) {
      v.Boolean.emplace();
      v.Boolean->start = rng() % 2;
    } else {
      v.String.emplace();
      v.String->start = RandomText(rng);
    }
    m->ModelVariables->ScalarVariable.push_back(std::move(v));
  }
  m->ModelStructure.emplace();
  m->ModelStructure->Outputs.emplace();
  auto& u = m->ModelStructure->Outputs->Unknown.emplace_back();
  u.index = 1;
  // The largest reference checks that the list is written and read unsigned. There are as many
  // kinds as dependencies, since the two lists belong together by position.
  u.dependencies = {1, 4294967295u};
  u.dependenciesKind = {dk_fixed, dk_discrete};
  return m;
}

TEST(FmiRoundTrip, GeneratedDescriptionsReadBackEqual) {
  std::mt19937 rng(20261218);
  for (int round = 0; round < 200; ++round) {
    const auto m = RandomModel(rng);
    const std::string first = model_description_text(m);
    const auto back = Parse(first);
    // Field by field on what a variable carries.
    ASSERT_EQ(back->modelName, m->modelName);
    ASSERT_EQ(back->guid, m->guid);
    // The sizes must match before the loop indexes both lists.
    ASSERT_EQ(back->ModelVariables->ScalarVariable.size(), m->ModelVariables->ScalarVariable.size());
    for (std::size_t i = 0; i < m->ModelVariables->ScalarVariable.size(); ++i) {
      const auto& a = m->ModelVariables->ScalarVariable[i];
      const auto& b = back->ModelVariables->ScalarVariable[i];
      ASSERT_EQ(a.name, b.name);
      ASSERT_EQ(a.description, b.description);
      ASSERT_EQ(a.valueReference, b.valueReference);
      ASSERT_EQ(a.causality, b.causality);
      ASSERT_EQ(a.variability, b.variability);
      ASSERT_EQ(a.initial, b.initial);
      ASSERT_EQ(a.kind, b.kind);
      if (a.Real) {
        // The numbers are compared exactly, without a tolerance: the written text has to carry
        // enough digits to give back the same double.
        ASSERT_EQ(a.Real->min, b.Real->min);
        ASSERT_EQ(a.Real->max, b.Real->max);
        ASSERT_EQ(a.Real->nominal, b.Real->nominal);
        ASSERT_EQ(a.Real->start, b.Real->start) << first;
        ASSERT_EQ(a.Real->unit, b.Real->unit);
      }
      if (a.String) {
        ASSERT_EQ(a.String->start, b.String->start);
      }
    }
    ASSERT_EQ(back->UnitDefinitions->Unit[0].BaseUnit->factor, m->UnitDefinitions->Unit[0].BaseUnit->factor);
    ASSERT_EQ(back->ModelStructure->Outputs->Unknown[0].dependencies, m->ModelStructure->Outputs->Unknown[0].dependencies);
    // And the text is a fixed point.
    ASSERT_EQ(model_description_text(back), first);
  }
}

// The "any" texts of Boolean and String types and of tools are written when set and read back;
// an unset one is left out. Both writers (the document and the text) give them.
TEST(FmiWriter, AnyTextsAreWrittenWhenSet) {
  const std::string in = Root(
      "<TypeDefinitions><SimpleType name=\"b\"><Boolean any=\"yes &amp; no\"/></SimpleType>"
      "<SimpleType name=\"s\"><String any=\"free\"/></SimpleType><SimpleType name=\"e\"><Boolean/></SimpleType>"
      "</TypeDefinitions><ModelVariables><ScalarVariable name=\"x\" valueReference=\"1\"><Real/><Annotations>"
      "<Tool name=\"t\" any=\"tool text\"/><Tool name=\"u\"/></Annotations></ScalarVariable></ModelVariables>");
  const auto m = Parse(in);
  const std::string text = model_description_text(m);
  // The reader turns &amp; into a plain &, and the writer must escape it again exactly once.
  EXPECT_NE(text.find("<Boolean any=\"yes &amp; no\" />"), std::string::npos) << text;
  EXPECT_NE(text.find("<String any=\"free\" />"), std::string::npos) << text;
  EXPECT_NE(text.find("<Boolean />"), std::string::npos) << text;
  EXPECT_NE(text.find("<Tool name=\"t\" any=\"tool text\" />"), std::string::npos) << text;
  EXPECT_NE(text.find("<Tool name=\"u\" />"), std::string::npos) << text;
  pugi::xml_document doc;
  write(m, doc.append_child("fmiModelDescription"));
  xml_string_writer saved;
  doc.save(saved, "\t", pugi::format_indent, pugi::encoding_utf8);
  // The tree built by write() and saved by pugixml must give the same bytes as the direct text,
  // the declaration and the indentation included.
  EXPECT_EQ(saved.result, text);
  const auto back = Parse(text);
  EXPECT_EQ(back->TypeDefinitions->SimpleType.at(0).Boolean->any, "yes & no");
  EXPECT_EQ(back->TypeDefinitions->SimpleType.at(1).String->any, "free");
  EXPECT_EQ(back->ModelVariables->ScalarVariable.at(0).Annotations->Tool.at(0).any, "tool text");
}

// The text is written straight from the tree: it must be the bytes pugixml's indented save
// gives for the document write() builds, escapes of every byte included.
TEST(FmiWriter, TextIsTheDocumentSave) {
  // The reference output. The save puts the XML declaration in front by itself, since the flags
  // don't switch it off and the document has no declaration node.
  const auto saved = [](const std::shared_ptr<fmiModelDescription_t>& m) {
    pugi::xml_document doc;
    write(m, doc.append_child("fmiModelDescription"));
    xml_string_writer out;
    doc.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
    return out.result;
  };
  std::mt19937 rng(20261219);
  for (int round = 0; round < 100; ++round) {
    const auto m = RandomModel(rng);
    ASSERT_EQ(model_description_text(m), saved(m));
  }
  auto m = RandomModel(rng);
  std::string every;
  // Bytes 1 to 255; 0 is left out because it would end a C string. The sequence is not valid
  // UTF-8, which doesn't matter here: the two outputs are compared, not parsed.
  for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
  m->description = every;
  m->ModelVariables->ScalarVariable.front().name = "a\tb\nc>d<e&f\"g'h";
  // Adding the character '\0' gives a string of eight characters with a zero in the middle. Both
  // writers must treat what follows it alike.
  m->ModelVariables->ScalarVariable.front().description = std::string("cut") + '\0' + "here";
  // Every element kind the tree can hold.
  m->ModelExchange.emplace();
  m->ModelExchange->modelIdentifier = "me";
  m->ModelExchange->SourceFiles.emplace();
  m->ModelExchange->SourceFiles->File.push_back(File_t{"a.c"});
  m->CoSimulation->SourceFiles.emplace();  // an empty list is left out
  m->UnitDefinitions->Unit.front().DisplayUnit.push_back(fmi2UnitDisplayUnit_t{"degC", 1, 273.15});
  m->TypeDefinitions.emplace();
  // `real` refers into the vector. The next emplace_back may move the elements, so this type must
  // be finished before `integer` is added, and `integer` before `choice`.
  auto& real = m->TypeDefinitions->SimpleType.emplace_back();
  real.name = "T";
  real.Real.emplace();
  real.Real->unit = "K";
  real.Real->min = -1;
  auto& integer = m->TypeDefinitions->SimpleType.emplace_back();
  integer.name = "I";
  integer.kind = TypeKind_t::Integer;
  integer.Integer.emplace();
  integer.Integer->max = 7;
  auto& choice = m->TypeDefinitions->SimpleType.emplace_back();
  choice.name = "E";
  choice.kind = TypeKind_t::Enumeration;
  choice.Enumeration.emplace();
  choice.Enumeration->Item.push_back(Item_t{"one", 1, "the first"});
  m->LogCategories.emplace();
  m->LogCategories->Category.push_back(Category_t{"log", "all"});
  m->DefaultExperiment.emplace();
  m->DefaultExperiment->stopTime = 2.5;
  auto& e = m->ModelVariables->ScalarVariable.emplace_back();
  e.name = "e";
  e.kind = TypeKind_t::Enumeration;
  e.Enumeration.emplace();
  e.Enumeration->declaredType = "E";
  e.Enumeration->start = 1;
  e.Annotations.emplace();
  e.Annotations->Tool.push_back(fmi2AnnotationTool_t{"tool", "kept"});
  // Derivatives holds an entry without dependencies, and InitialUnknowns is a list with no entry
  // at all. Both writers must agree on whether and how such lists appear.
  m->ModelStructure->Derivatives.emplace();
  m->ModelStructure->Derivatives->Unknown.emplace_back().index = 2;
  m->ModelStructure->InitialUnknowns.emplace();
  EXPECT_EQ(model_description_text(m), saved(m));
  EXPECT_EQ(model_description_text(std::make_shared<fmiModelDescription_t>()),
            saved(std::make_shared<fmiModelDescription_t>()));
  // A null model gives a bare root, unlike a default-built one, whose version, name and guid are
  // written.
  EXPECT_EQ(model_description_text(nullptr), "<?xml version=\"1.0\"?>\n<fmiModelDescription />\n");
}

// The shapes of published reference models, as fixtures written here: units on type
// definitions, aliases (two variables of one reference), display units, the model structure.
TEST(FmiReader, ReferenceModelShapes) {
  // The raw string needs its own delimiter: names such as "der(h)" contain a parenthesis followed
  // by a quote, which would end a plain raw literal.
  const std::string text = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<fmiModelDescription fmiVersion="2.0" modelName="BouncingBall" guid="{8c4e810f-3df3-4a00-8276-176fa3c9f003}"
  numberOfEventIndicators="1" variableNamingConvention="structured">
  <ModelExchange modelIdentifier="BouncingBall" canNotUseMemoryManagementFunctions="true"/>
  <CoSimulation modelIdentifier="BouncingBall" canHandleVariableCommunicationStepSize="true"/>
  <UnitDefinitions>
    <Unit name="m"><BaseUnit m="1"/></Unit>
    <Unit name="m/s"><BaseUnit m="1" s="-1"/></Unit>
    <Unit name="m/s2"><BaseUnit m="1" s="-2"/><DisplayUnit name="g" factor="0.1019716"/></Unit>
  </UnitDefinitions>
  <TypeDefinitions>
    <SimpleType name="Position"><Real quantity="Position" unit="m"/></SimpleType>
    <SimpleType name="Velocity"><Real quantity="Velocity" unit="m/s"/></SimpleType>
    <SimpleType name="Acceleration"><Real quantity="Acceleration" unit="m/s2"/></SimpleType>
  </TypeDefinitions>
  <LogCategories><Category name="logEvents"/><Category name="logStatusError"/></LogCategories>
  <DefaultExperiment startTime="0" stopTime="3" stepSize="1e-2"/>
  <ModelVariables>
    <ScalarVariable name="time" valueReference="0" causality="independent" variability="continuous"><Real/></ScalarVariable>
    <ScalarVariable name="h" valueReference="1" causality="output" variability="continuous" initial="exact">
      <Real declaredType="Position" start="1"/></ScalarVariable>
    <ScalarVariable name="der(h)" valueReference="2" causality="local" variability="continuous" initial="calculated">
      <Real declaredType="Velocity" derivative="2"/></ScalarVariable>
    <ScalarVariable name="v" valueReference="3" causality="output" variability="continuous" initial="exact">
      <Real declaredType="Velocity" start="0" reinit="true"/></ScalarVariable>
    <ScalarVariable name="der(v)" valueReference="4" causality="local" variability="continuous" initial="calculated">
      <Real declaredType="Acceleration" derivative="4"/></ScalarVariable>
    <ScalarVariable name="g" valueReference="5" causality="parameter" variability="fixed" initial="exact">
      <Real declaredType="Acceleration" start="-9.81" derivative="1"/></ScalarVariable>
    <ScalarVariable name="e" valueReference="6" causality="parameter" variability="tunable" initial="exact">
      <Real start="0.7" min="0.5" max="1"/></ScalarVariable>
    <ScalarVariable name="v_alias" valueReference="3" causality="local" variability="continuous"><Real declaredType="Velocity"/></ScalarVariable>
  </ModelVariables>
  <ModelStructure>
    <Outputs><Unknown index="2"/><Unknown index="4"/></Outputs>
    <Derivatives><Unknown index="3"/><Unknown index="5"/></Derivatives>
    <InitialUnknowns><Unknown index="2"/><Unknown index="3" dependencies="2 4" dependenciesKind="dependent dependent"/></InitialUnknowns>
  </ModelStructure>
</fmiModelDescription>)xml";
  // Calls the parser directly because the test needs `complete` and the error text, not just the
  // model.
  const LoadResult r = parse_model_description(text.data(), text.size());
  ASSERT_TRUE(r.complete) << r.error;
  const auto& m = *r.model;
  EXPECT_EQ(m.numberOfEventIndicators, 1u);
  EXPECT_EQ(m.variableNamingConvention, structured);
  EXPECT_TRUE(m.ModelExchange && m.CoSimulation);
  EXPECT_EQ(m.UnitDefinitions->Unit.size(), 3u);
  EXPECT_EQ(m.UnitDefinitions->Unit[2].DisplayUnit.size(), 1u);
  EXPECT_EQ(m.TypeDefinitions->SimpleType.size(), 3u);
  EXPECT_EQ(m.TypeDefinitions->SimpleType[1].Real->unit, "m/s");
  EXPECT_EQ(m.LogCategories->Category.size(), 2u);
  EXPECT_EQ(m.DefaultExperiment->stepSize, 0.01);
  const auto& vars = m.ModelVariables->ScalarVariable;
  ASSERT_EQ(vars.size(), 8u);
  // Index 3 is v and index 7 is v_alias. Both carry reference 3 and must stay two separate
  // variables rather than be merged.
  EXPECT_EQ(vars[3].valueReference, vars[7].valueReference);
  // The number is a position in the list counted from 1, not a value reference or a vector index:
  // 2 means the second variable, h, found here at vars[1].
  EXPECT_EQ(vars[2].Real->derivative, 2u);
  EXPECT_EQ(vars[5].Real->start, -9.81);
  EXPECT_EQ(m.ModelStructure->Outputs->Unknown.size(), 2u);
  EXPECT_EQ(m.ModelStructure->Derivatives->Unknown.size(), 2u);
  // These positions count from 1 too: 2 is h and 4 is v.
  EXPECT_EQ(m.ModelStructure->InitialUnknowns->Unknown[1].dependencies, (std::vector<std::uint32_t>{2, 4}));
  // Written again, the description passes the schema.
  fmu_test::TempDir dir;
  fmu_test::WriteFile(dir.path / "md.xml", model_description_text(r.model));
  fmu_test::ExpectValidDescription(dir.path / "md.xml");
}

}  // namespace
