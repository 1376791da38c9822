// The model text adopter on real model texts of the response-surface object, read back by the
// viewer's model reader: "Cost Function" joins the last model's section and repeats that model.
#include "study/rsm/model_text_adopter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "numerics/cmo_optimizer.h"
#include "study/rsm/response_surface.h"
#include "study/rsm/tests/test_support.h"
#include "viewer/core/compact_model.h"

namespace fs = std::filesystem;

namespace {

// A model text with a quadratic response (polynomial) and/or a wavy one (kriging).
std::string MakeText(bool polynomial, bool kriging, const std::string& polyName = "drop [Pa]") {
  rsm_test::ScratchDir dir;
  ZOR::CMOOptimizer optimizer;
  std::vector<double> errors;
  std::unique_ptr<rsm::ResponseSurface> s(
      rsm::CreateResponseSurface((dir.path / "m.dat").wstring(), &errors, &optimizer));
  s->AddDesignParameter("x");
  s->AddDesignParameter("y");
  if (polynomial) s->AddResponseParameter(polyName);
  if (kriging) s->AddResponseParameter("wave");
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      const double x = i * 0.6, y = j * 0.6;
      std::vector<double> r;
      if (polynomial) r.push_back(1 + x - 2 * y + x * y);
      if (kriging) r.push_back(std::sin(2 * x) * std::cos(1.5 * y) + 0.3 * x);
      s->AddExperiment({x, y}, r);
    }
  std::string text;
  EXPECT_EQ(s->Write(text), 0);
  return text;
}

std::string Adopt(const std::string& text, bool expectOk = true) {
  std::istringstream in(text);
  std::ostringstream out;
  EXPECT_EQ(AdoptModelText(in, out), expectOk);
  return out.str();
}

// Evaluates every response of an adopted text at (x, y) with the viewer's reader.
std::map<std::string, double> Evaluate(const std::string& adopted, double x, double y) {
  rsm_test::ScratchDir dir;
  const fs::path file = dir.path / "rsmresults.dat";
  std::ofstream(file) << adopted;
  plenaro::CompactModel model;
  EXPECT_TRUE(model.load(file.wstring())) << model.lastError();
  std::map<std::string, double> values;
  if (model.designParameters().size() != 2) return values;
  model.designParameters()[0]->setValue(x);
  model.designParameters()[1]->setValue(y);
  for (auto* r : model.responseParameters()) values[r->name().toStdString()] = r->value();
  return values;
}

}  // namespace

TEST(ModelTextAdopter, CostFunctionFollowsTheLastModelInEveryLayout) {
  struct Case {
    bool polynomial, kriging;
    const char* polySection;
    const char* krigSection;
    const char* copied;
  } cases[] = {
      {true, false, "Polynomial Models:\n\n2\ndrop (Pa)\nCost Function\n", "Kriging Models:\n\n0\n",
       "drop (Pa)"},
      {false, true, "Polynomial Models:\n\n0\n", "Kriging Models:\n\n2\nwave\nCost Function\n", "wave"},
      {true, true, "Polynomial Models:\n\n1\ndrop (Pa)\n", "Kriging Models:\n\n2\nwave\nCost Function\n",
       "wave"},
  };
  for (const Case& c : cases) {
    const std::string adopted = Adopt(MakeText(c.polynomial, c.kriging, "drop [Pa]"));
    SCOPED_TRACE(adopted.substr(0, 300));
    EXPECT_NE(adopted.find(c.polySection), std::string::npos);
    EXPECT_NE(adopted.find(c.krigSection), std::string::npos);
    EXPECT_NE(adopted.find("Response Cost Function\n"), std::string::npos);
    EXPECT_NE(adopted.find("\nCost Function;"), std::string::npos);
    for (auto [x, y] : {std::pair{0.3, 1.1}, std::pair{2.2, 0.4}}) {
      auto values = Evaluate(adopted, x, y);
      ASSERT_TRUE(values.count("Cost Function"));
      ASSERT_TRUE(values.count(c.copied));
      EXPECT_DOUBLE_EQ(values["Cost Function"], values[c.copied]);
    }
  }
}

TEST(ModelTextAdopter, SquareBracketsBecomeParentheses) {
  const std::string adopted = Adopt(MakeText(true, false, "Q [kg/s]"));
  EXPECT_NE(adopted.find("Response Q (kg/s)\n"), std::string::npos);
  EXPECT_EQ(adopted.find('['), std::string::npos);
}

TEST(ModelTextAdopter, RangeLineIsFoundByWholeLineNotBySubstring) {
  // The design parameter "wavex" holds the last model's name: its bounds must not be copied.
  std::string text = MakeText(false, true);
  const std::string from = "x;", to = "wavex;";
  text.replace(text.find("\nx;", text.find("Bounds")) + 1, from.size(), to);
  const std::string adopted = Adopt(text);
  const std::size_t wave = adopted.find("\nwave;", adopted.find("Bounds"));
  ASSERT_NE(wave, std::string::npos);
  const std::string waveRest = adopted.substr(wave + 5, adopted.find('\n', wave + 1) - wave - 5);
  EXPECT_NE(adopted.find("\nCost Function" + waveRest + "\n"), std::string::npos);
}

TEST(ModelTextAdopter, RefusesForeignTextsAndWritesNothing) {
  std::string adopted = Adopt("Something else\n", false);
  EXPECT_TRUE(adopted.empty());
  Adopt("Polynomial Models:\n\n0\n\nKriging Models:\n\n0\n", false);  // no model name
  Adopt("Polynomial Models:\nx\n", false);
  Adopt("Polynomial Models:\n\n-3\n", false);
}

// A text the adopter takes is one it takes again once adopted; a damaged one is refused on
// reading rather than written in a form nobody reads.
TEST(ModelTextAdopter, DamagedModelsAreRefusedOnReadingAndAdoptedTextsReadAgain) {
  for (const auto& [polynomial, kriging] : {std::pair{true, false}, {false, true}, {true, true}}) {
    const std::string adopted = Adopt(MakeText(polynomial, kriging));
    ASSERT_FALSE(adopted.empty());
    Adopt(adopted);
  }
  const std::string text = MakeText(true, true);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  // The polynomial model's paragraphs made empty lines.
  const auto constant = text.find("Constant term");
  const auto quadratic = text.find("Quadratic terms");
  ASSERT_NE(constant, std::string::npos);
  ASSERT_NE(quadratic, std::string::npos);
  std::string blank = text;
  const auto quadraticEnd = blank.find("\n\n", quadratic);
  for (std::size_t i = constant; i < quadraticEnd; ++i)
    if (blank[i] != '\n') blank[i] = ' ';
  std::string empties;
  for (char c : blank.substr(0, quadraticEnd))
    if (c != ' ') empties += c;
  empties += blank.substr(quadraticEnd);
  Adopt(empties, false);
  // The quadratic paragraph runs into the kriging section's header.
  Adopt(replaced("\n\n\nKriging Models:", "\nKriging Models:"), false);
  // A listed model that is missing.
  Adopt(replaced("Response wave", "Response other"), false);
  // A paragraph line that is written as a model's header once its brackets are turned:
  // "Response(drop [Pa]" becomes "Response drop (Pa)".
  Adopt(replaced("Quadratic terms", "Response(drop [Pa]"), false);
}
