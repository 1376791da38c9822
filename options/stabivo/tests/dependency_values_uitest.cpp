// Values typed into a dependency cell: read in the value's unit, held to the project's maximum
// and the sign rule, stored as a constant only when asked; and what such a cell shows.
#include <gtest/gtest.h>

#include <limits>

#include "options/stabivo/core_data.h"
#include "options/stabivo/tests/fakes.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/option_grid.h"

namespace stabivo {
namespace dependency_values_test {

// Feeds typed texts to COptionCellEditor without opening a window, using a dependency whose sign
// rule, unit and maximum the tests set. ParseOptionValue reads and checks a text and changes the
// dependency only when its last argument is true; FormatDependencyValue goes the other way, from
// the dependency to the cell's text. ReadDependency copies such an object into a design-table row.
// The project is reached through the shared core data, so the fixture destroys that object before
// and after its tests.
struct Dependency : platform::core::IZNQDependency {
  double constant = 7;
  std::wstring expression = L"{T} * 2";
  int unit = 0, sign = 1;
  double maximum = std::numeric_limits<double>::max();
  bool UsesDependency() override { return !expression.empty(); }
  double GetConstant() override { return constant; }
  void SetConstant(double v) override { constant = v; }
  std::wstring GetExpression() override { return expression; }
  void SetExpression(const std::wstring& t) override { expression = t; }
  int GetUnit() override { return unit; }
  void GetMaximum(platform::core::IZNQGUIProject*, double& m) override {
    // The limit is only ever lowered: a maximum of 10 replaces a larger one from the caller, while
    // the default, the largest double, leaves a finite limit alone.
    if (maximum < m) m = maximum;
  }
  void GetSign(int& s) override { s = sign; }
};

class DependencyValues : public ::testing::Test {
 protected:
  void SetUp() override { SCoreData::Destroy(); }
  void TearDown() override { SCoreData::Destroy(); }
  COptionCellEditor editor_{CADWindowIntegrationSpecifics{}};
};

TEST_F(DependencyValues, TypedValuesAreCheckedByTheSignRuleAndTheMaximum) {
  // Some rows differ in one column only, which shows what decides: "12" against a maximum of 10 is
  // refused with a project and accepted without one.
  struct Case {
    const wchar_t* text;
    int sign;
    double maximum;
    bool with_project;
    bool accepted;
  };
  const Case cases[] = {
      {L"0", -1, 1e308, false, false},   // must be positive
      {L"0.5", -1, 1e308, false, true},
      {L"0", 0, 1e308, false, true},     // must not be negative
      {L"-1", 0, 1e308, false, false},
      {L"-1", 1, 1e308, false, true},    // no rule
      {L"12", 1, 10, true, false},       // above the project's maximum
      {L"10", 1, 10, true, true},
      {L"12", 1, 10, false, true},       // without a project the maximum is not asked
      {L"twelve", 1, 1e308, false, false},
      {L"", 1, 1e308, false, false},
  };
  for (const auto& c : cases) {
    // Set anew for each case, because the shared object lives through the whole loop and would
    // otherwise keep the project of the case before.
    SCoreData::Instance()->project = c.with_project ? std::make_shared<stabivo_test::FakeProject>() : nullptr;
    // A fresh dependency starts with the constant 7 and an expression, so a check that stored
    // something would show in either of the two.
    Dependency d;
    d.sign = c.sign;
    d.maximum = c.maximum;
    EXPECT_EQ(editor_.ParseOptionValue(&d, c.text, false), c.accepted) << c.text << " sign " << c.sign;
    EXPECT_EQ(d.constant, 7) << "a check alone stores nothing";
    EXPECT_TRUE(d.UsesDependency());
  }
  // Without a dependency the value is refused, even though storing is asked for.
  EXPECT_FALSE(editor_.ParseOptionValue(nullptr, L"1", true));
}

TEST_F(DependencyValues, AStoredValueBecomesTheConstantAndEndsTheDependency) {
  Dependency d;
  ASSERT_TRUE(editor_.ParseOptionValue(&d, L"2.5", true));
  EXPECT_EQ(d.constant, 2.5);
  // Storing a constant also clears the expression; otherwise UsesDependency() would stay true.
  EXPECT_FALSE(d.UsesDependency());
  Dependency refused;
  // With sign 0, -3 is refused. The check comes before any storing, so both the constant and the
  // expression survive.
  refused.sign = 0;
  EXPECT_FALSE(editor_.ParseOptionValue(&refused, L"-3", true));
  EXPECT_EQ(refused.constant, 7) << "a refused value is not stored";
  EXPECT_TRUE(refused.UsesDependency());
}

TEST_F(DependencyValues, TheCellShowsTheConstantOrThatADependencyDefinesIt) {
  Dependency d;
  std::wstring text = L"before";
  // A null dependency leaves the text alone instead of emptying it.
  editor_.FormatDependencyValue(nullptr, text);
  EXPECT_EQ(text, L"before");
  editor_.FormatDependencyValue(&d, text);
  EXPECT_EQ(text, ModuleString(82));
  // Without an expression UsesDependency() turns false, and the cell changes from the fixed text
  // to the constant.
  d.expression.clear();
  editor_.FormatDependencyValue(&d, text);
  // The expected text comes from FormatValue, so the unit's wording is not fixed here. The search
  // for the digit 7 then makes sure that the two texts do not agree merely by both lacking the
  // value.
  EXPECT_EQ(text, SCoreData::Instance()->FormatValue(7, 22, true));
  EXPECT_NE(text.find(L'7'), std::wstring::npos);
}

// A design-table row read from its object: the fourteen members the object holds, in their
// places; the three the caller owns untouched.
TEST(ReadDependency, CopiesEveryMemberTheObjectHolds) {
  // Each getter answers with a value of its own, and the two lists of equal length hold different
  // numbers, so members copied into each other's places would be noticed.
  struct Full : Dependency {
    int GetSecondIndex() override { return 4; }
    void GetLists(std::vector<double>& a, std::vector<double>& b, std::vector<int>& types,
                  std::vector<double>& c) override {
      a = {1, 2};
      b = {3};
      types = {5, 6, 7};
      c = {8, 9};
    }
    std::wstring GetSecondText() override { return L"second"; }
    std::wstring GetThirdText() override { return L"third"; }
    std::wstring GetFourthText() override { return L"fourth"; }
    int GetCount() override { return 11; }
    bool GetFlag() override { return true; }
  } object;
  object.unit = 22;
  ExcelParameter row;
  // These three are filled before the call, since an overwrite can only be seen on members that
  // already hold something.
  row.enabled = true;
  row.textF = CZNQString(L"kept F");
  row.textD = CZNQString(L"kept D");
  COptionCellEditor::ReadDependency(object, row);
  EXPECT_EQ(row.value, 7);
  EXPECT_EQ(row.indexA, 1);
  EXPECT_EQ(row.indexB, 4);
  EXPECT_EQ(row.indexC, 22);
  // The row's arrays are copied into vectors so that they can be compared as a whole, length
  // included.
  EXPECT_EQ(std::vector<double>(row.realsA.begin(), row.realsA.end()), (std::vector<double>{1, 2}));
  EXPECT_EQ(std::vector<double>(row.realsB.begin(), row.realsB.end()), (std::vector<double>{3}));
  EXPECT_EQ(std::vector<std::int32_t>(row.itemTypes.begin(), row.itemTypes.end()), (std::vector<std::int32_t>{5, 6, 7}));
  EXPECT_EQ(std::vector<double>(row.realsC.begin(), row.realsC.end()), (std::vector<double>{8, 9}));
  EXPECT_EQ(row.textA.str(), L"{T} * 2");
  EXPECT_EQ(row.textB.str(), L"second");
  EXPECT_EQ(row.textC.str(), L"third");
  // The fourth text goes to textE and not to textD, which belongs to the caller.
  EXPECT_EQ(row.textE.str(), L"fourth");
  EXPECT_EQ(row.count, 11);
  EXPECT_TRUE(row.flagB);
  EXPECT_TRUE(row.enabled);
  EXPECT_EQ(row.textF.str(), L"kept F");
  EXPECT_EQ(row.textD.str(), L"kept D");
}

}  // namespace dependency_values_test
}  // namespace stabivo
