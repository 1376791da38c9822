// The model file reader: every section of a model file, and its read errors as a table.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>

#include "viewer/core/command_line.h"
#include "viewer/core/compact_model.h"
#include "viewer/core/zor_reader.h"
#include "viewer/tests/model_text.h"

namespace plenaro {
namespace {

using testing::ModelOutline;

// A small valid model that the tests below change in one respect at a time. Its parts depend on
// each other: the three kriging coefficients need three runs, and theta and the exponents need one
// entry per design parameter. A change here moves the row offsets used in the error table.
ModelOutline baseOutline() {
  ModelOutline m;
  m.designs = {{"x", 0.0, 1.0}, {"y", 0.0, 2.0}};
  m.polynomials = {{"A", 1.0, {2.0, 3.0}, {{1.0, 0.5}, {0.5, 0.0}}}};
  m.krigings = {{"K", 5.0, {1.0, 2.0, 3.0}, {1.0, 1.0}, {2.0, 2.0}}};
  m.runs = {{0.0, 0.0}, {0.5, 1.0}, {1.0, 2.0}};
  m.errors = {{"A", 0.01}, {"K", 0.02}};
  return m;
}

// The whole line must match, blanks included. A missing line marks the test as failed but does not
// stop it, and the caller goes on with index 0.
size_t indexOf(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i] == text) return i;
  ADD_FAILURE() << "no line " << text;
  return 0;
}

class ModelReaderTest : public ::testing::Test {
 protected:
  // The folder carries the name of the running test, so tests do not share a model file. The log
  // is set before the body runs, because the refusals are checked through its text.
  void SetUp() override {
    dir_ = testing::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    setProcessLog(&log_);
  }
  // The log is a member of the fixture and is destroyed after this, so the process log must not
  // point to it any longer.
  void TearDown() override { setProcessLog(nullptr); }
  // The file name is the same for each call: a second call in one test replaces the first file.
  std::wstring write(const std::vector<std::string>& lines) {
    const auto file = dir_ / "model.dat";
    testing::writeLines(file, lines);
    return file.wstring();
  }
  std::filesystem::path dir_;
  // Holds the last message written, not a history, so a check sees the final warning of a load.
  ZORString log_;
};

// Loading fills the model without telling listeners; announce() then sends the signals. The
// connection is made before the load, and the names are compared after announce(), in file order.
TEST_F(ModelReaderTest, ReadsEverySectionOfAModelFile) {
  ModelOutline model_text = baseOutline();
  model_text.krigings.push_back({"Cost Function", 5.0, {1.0, 2.0, 3.0}, {1.0, 1.0}, {2.0, 2.0}});
  model_text.errors.push_back({"Cost Function", 0.02});
  CompactModel model;
  std::vector<QString> announced;
  QObject::connect(&model, &CompactModel::addResponseParameter,
                   [&](ResponseParameter* p) { announced.push_back(p->name()); });
  ASSERT_TRUE(model.load(write(testing::modelLines(model_text)))) << log_.text();
  ASSERT_EQ(model.designParameters().size(), 2u);
  ASSERT_EQ(model.responseParameters().size(), 3u);
  EXPECT_EQ(model.designParameters()[1]->name(), "y");
  EXPECT_EQ(model.designParameters()[1]->upperBound(), 2.0);
  EXPECT_EQ(model.designParameters()[1]->optimumValue(), 1.0);
  EXPECT_EQ(model.responseParameters()[0]->name(), "A");
  EXPECT_EQ(model.responseParameters()[0]->lowerBound(), -10.0);
  // Errors are stored at single precision.
  EXPECT_EQ(model.responseParameters()[1]->error(), static_cast<double>(0.02f));
  model.announce();
  EXPECT_EQ(announced, (std::vector<QString>{"A", "K"})) << "Cost Function is loaded but never announced";
  EXPECT_EQ(model.responseParameters()[2]->error(), static_cast<double>(0.02f));
}

TEST_F(ModelReaderTest, ResponseNamesWithLeadingBlanksFindTheirSections) {
  ModelOutline model_text = baseOutline();
  model_text.polynomials[0].name = "  A (W)";
  model_text.krigings[0].name = "  K";
  model_text.errors = {{"  A (W)", 0.01}, {"  K", 0.02}};
  CompactModel model;
  ASSERT_TRUE(model.load(write(testing::modelLines(model_text)))) << log_.text();
  ASSERT_EQ(model.responseParameters().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(model.responseParameters()[i]->name(), i == 0 ? "A (W)" : "K");
    EXPECT_EQ(model.responseParameters()[i]->error(), static_cast<double>(i == 0 ? 0.01f : 0.02f));
  }
}

TEST_F(ModelReaderTest, NumbersReadWithAPointWhateverTheProcessLocale) {
  // The viewer program runs with the user's locale; a comma-decimal one must not cut 0.5 to 0.
  const std::wstring file = write(testing::modelLines(baseOutline()));
  // Each call loads the file into a new model, so both results come from reading the text under
  // the locale then in force and nothing is carried over.
  auto evaluate = [&] {
    CompactModel model;
    EXPECT_TRUE(model.load(file)) << log_.text();
    std::vector<double> values;
    for (DesignParameter* d : model.designParameters()) d->setValue(0.75);
    for (ResponseParameter* r : model.responseParameters()) values.push_back(r->value());
    for (DesignParameter* d : model.designParameters()) values.push_back(d->upperBound());
    return values;
  };
  const std::vector<double> expected = evaluate();
  // The name is copied, since the buffer that setlocale returns may be overwritten by the next
  // call.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no comma-decimal locale on this machine";
  const std::vector<double> read = evaluate();
  // The locale belongs to the whole process; it is put back before the comparison so that later
  // tests do not inherit it.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(read, expected);
}

TEST_F(ModelReaderTest, SkipsCommentsAndReadsAFileWithoutKrigingOrOptimum) {
  ModelOutline model_text = baseOutline();
  model_text.krigings.clear();
  model_text.errors = {{"A", 0.01}};
  model_text.optimum = false;
  auto lines = testing::modelLines(model_text);
  // Both positions are found before the erase takes place. "Bounds" itself stays, because the
  // range excludes its end. A model without kriging needs no design value table.
  lines.erase(lines.begin() + indexOf(lines, "Design values:"), lines.begin() + indexOf(lines, "Bounds"));
  // The position is looked up again, after the erase has changed the list. A comment is accepted
  // between the rows of a block, not just between sections.
  lines.insert(lines.begin() + indexOf(lines, "Constant term"), "# a comment inside a block");
  CompactModel model;
  ASSERT_TRUE(model.load(write(lines))) << log_.text();
  ASSERT_EQ(model.responseParameters().size(), 1u);
  EXPECT_EQ(model.designParameters()[0]->optimumValue(), 0.0);
  EXPECT_EQ(model.responseParameters()[0]->error(), static_cast<double>(0.01f));
}

// After clear() the parameters x and y must be gone and the numbering must start over, so that q
// and r take the first two places instead of following the old ones.
TEST_F(ModelReaderTest, OpeningASecondFileStartsDesignIdsAgain) {
  CompactModel model;
  ASSERT_TRUE(model.load(write(testing::modelLines(baseOutline()))));
  model.clear();
  ModelOutline other = baseOutline();
  other.designs = {{"q", 0, 1}, {"r", 0, 1}};
  ASSERT_TRUE(model.load(write(testing::modelLines(other)))) << log_.text();
  ASSERT_EQ(model.designParameters().size(), 2u);
  EXPECT_EQ(model.designParameters()[0]->name(), "q");
}

// One way to break the base file, with the refusal it must cause.
struct ErrorCase {
  const char* name;
  // Changes the lines and returns the 0-based index of the line the error must name (-1: none).
  std::function<long(std::vector<std::string>&)> mutate;
  // The number after "errorcode" in the warning: 31 in the cases where a field cannot be read, 2
  // where the content does not add up or a section is absent.
  int code;
  std::string text;
};

// Each case breaks a fresh copy of the base file. The index returned by mutate is the line where
// the reader notices the fault, which may lie below the changed line. The messages are matched in
// part, so that the file path in them does not matter.
TEST_F(ModelReaderTest, RefusesBrokenFilesWithAnErrorThatNamesTheLine) {
  using L = std::vector<std::string>;
  const std::vector<ErrorCase> cases = {
      {"quadratic row of an unknown parameter",
       [](L& l) {
         // Two lines after the heading comes the row of x, three lines after it the row of y. The
         // name field is 30 characters wide; replacing exactly that width leaves the number
         // columns where they were.
         const long i = static_cast<long>(indexOf(l, "Quadratic terms")) + 3;
         l[i].replace(0, 30, testing::padded("z"));
         return i;
       },
       2, "a quadratic term uses an unknown design parameter"},
      {"quadratic row with one column too few",
       [](L& l) {
         const long i = static_cast<long>(indexOf(l, "Quadratic terms")) + 2;
         // Sixty characters hold the name and one number of 30 characters, so the next number is
         // missed at column 61, counted from 1.
         l[i] = l[i].substr(0, 60);
         return i;
       },
       31, "column 61"},
      {"linear row without a value",
       [](L& l) {
         const long i = static_cast<long>(indexOf(l, "Linear terms")) + 2;
         l[i] = testing::padded("x");
         return i;
       },
       31, "A real number  was expected"},
      {"constant term that is not a number",
       [](L& l) {
         const long i = static_cast<long>(indexOf(l, "Constant term")) + 1;
         l[i] = "1.5x";
         return i;
       },
       31, "A non-optional real number  was expected"},
      {"model count that is not a number",
       [](L& l) {
         l[2] = "two";
         return 2L;
       },
       31, "A non-optional integer was expected"},
      {"kriging block without one Theta row",
       [](L& l) {
         const size_t theta =
             indexOf(l, std::string(19, ' ') + "Design par." + std::string(26, ' ') + "Theta");
         // Removes the Theta row of y. The imbalance of 1 Theta to 2 P values shows when the block
         // ends, so the error names the "Design values:" line, looked up after the erase has moved
         // it up.
         l.erase(l.begin() + static_cast<long>(theta) + 2);
         return static_cast<long>(indexOf(l, "Design values:"));
       },
       2, "holds 1 Theta and 2 P values for 2 design parameters"},
      {"kriging section that announces more models than it holds",
       [](L& l) {
         const size_t count = indexOf(l, "Kriging Models:") + 2;
         l[count] = "2";
         // The second name goes directly below the first, so the list of names agrees with the
         // count of 2 and the missing block is what gets refused.
         l.insert(l.begin() + static_cast<long>(count) + 2, "K2");
         return static_cast<long>(indexOf(l, "Design values:"));
       },
       2, "announces 2 models but holds 1"},
      {"design values with a row too few",
       [](L& l) {
         // The heading is followed by a line of names and then by the three runs; this removes the
         // last run. The reader still wants a third row and finds "Bounds" in its place.
         l.erase(l.begin() + static_cast<long>(indexOf(l, "Design values:")) + 4);
         return static_cast<long>(indexOf(l, "Bounds"));
       },
       31, "A real number"},
      {"design values row with a column too few",
       [](L& l) {
         const long i = static_cast<long>(indexOf(l, "Design values:")) + 3;
         // A value takes 20 characters here, so the second one is missed at column 21.
         l[i] = l[i].substr(0, 20);
         return i;
       },
       31, "column 21"},
      {"no design values although there is a kriging model",
       [](L& l) {
         // This cuts off the bounds and errors as well, and the bounds are what the refusal
         // complains about.
         l.resize(indexOf(l, "Design values:"));
         return -1L;
       },
       2, "does not seem to contain any information on the bounds of the design parameters"},
      {"no bounds",
       [](L& l) {
         // Blanking the heading leaves its rows in place; without the heading they are not
         // recognised as bounds.
         l[indexOf(l, "Bounds")] = "";
         return -1L;
       },
       2, "information on the bounds of the design and response parameters"},
      {"no response errors",
       [](L& l) {
         l[indexOf(l, "Response Errors")] = "";
         return -1L;
       },
       2, "information on the errors of the response parameters"},
      {"file that ends after its first header",
       [](L& l) {
         l.resize(1);
         return -1L;
       },
       2, "the file ends where the number of models was expected"},
      {"bounds row without an upper bound",
       [](L& l) {
         const long i = static_cast<long>(indexOf(l, "Bounds")) + 1;
         l[i] = "x;     0.0000000";
         return i;
       },
       31, "A non-optional real number"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto lines = testing::modelLines(baseOutline());
    const long line = c.mutate(lines);
    // Wipes the warning of the previous case, which could otherwise satisfy the checks if this
    // load logged nothing.
    log_.write("");
    CompactModel model;
    EXPECT_FALSE(model.load(write(lines)));
    // Searching backwards from position 0 tests whether the text starts with the prefix.
    EXPECT_EQ(log_.text().rfind("Warning: ", 0), 0u) << log_.text();
    EXPECT_NE(log_.text().find(c.text), std::string::npos) << log_.text();
    EXPECT_NE(log_.text().find(", errorcode " + std::to_string(c.code) + " \n"), std::string::npos)
        << log_.text();
    if (line >= 0) {
      // The index counts from 0, the line number in the message from 1.
      EXPECT_NE(log_.text().find("line " + std::to_string(line + 1)), std::string::npos) << log_.text();
    }
  }
}

// The kriging models of a file share one table of design values. K fits its three rows, L brings
// two coefficients and is refused by name.
TEST_F(ModelReaderTest, KrigingBlocksOfDifferentSizesAreRefused) {
  ModelOutline model_text = baseOutline();
  model_text.krigings.push_back({"L", 0.0, {1.0, 2.0}, {1.0, 1.0}, {2.0, 2.0}});
  CompactModel model;
  EXPECT_FALSE(model.load(write(testing::modelLines(model_text))));
  EXPECT_NE(log_.text().find("the kriging model L has 2 experiment coefficients for 3 design value rows"),
            std::string::npos)
      << log_.text();
}

TEST_F(ModelReaderTest, ALaterPolynomialWithADesignParameterOfItsOwnIsRefused) {
  ModelOutline model_text = baseOutline();
  model_text.polynomials.push_back({"B", 0.0, {1.0, 1.0}, {{0.0, 0.0}, {0.0, 0.0}}});
  auto lines = testing::modelLines(model_text);
  // The search starts at "Response B", since the block of A has a "Linear terms" heading of its
  // own. Three lines below the heading is the row of y, which becomes w.
  const size_t row = indexOf(lines, "Linear terms", indexOf(lines, "Response B")) + 3;
  lines[row].replace(0, 30, testing::padded("w"));
  CompactModel model;
  EXPECT_FALSE(model.load(write(lines)));
  EXPECT_NE(log_.text().find("line " + std::to_string(row + 1) +
                             ": a linear term uses a design parameter that the first model does not have"),
            std::string::npos)
      << log_.text();
}

// A file that cannot be opened has code 20, apart from the codes for faults in the content, and
// load answers false without throwing.
TEST_F(ModelReaderTest, AMissingFileIsAnOpenError) {
  CompactModel model;
  EXPECT_FALSE(model.load((dir_ / "absent.dat").wstring()));
  EXPECT_NE(log_.text().find("absent.dat cannot be opened.\n, errorcode 20 \n"), std::string::npos)
      << log_.text();
}

TEST_F(ModelReaderTest, ANameWithoutAUtf8FormIsAnOpenErrorNotAnEscapingException) {
  // A lone surrogate has no UTF-8 form: no file can carry that name.
  std::wstring name = (dir_ / "bad").wstring();
  name.push_back(static_cast<wchar_t>(0xD800));
  name += L".dat";
  CompactModel model;
  EXPECT_FALSE(model.load(name));
  EXPECT_EQ(log_.text().rfind("Warning: The file ", 0), 0u) << log_.text();
  EXPECT_NE(log_.text().find(" cannot be opened.\n, errorcode 20 \n"), std::string::npos) << log_.text();
  // The parameter-value file is opened by name too and must refuse such a name in the same way.
  EXPECT_FALSE(readParameterValues(name));
}

TEST(ZORReaderTest, FieldsLinesAndLongLines) {
  const auto dir = testing::freshFolder("reader_fields");
  // Binary mode keeps the carriage return in the file as written. It must not end up in the field
  // "x", and the blanks around 2.0 must not disturb the number.
  std::ofstream(dir / "f.txt", std::ios::binary) << "  2.0  ;x\r\n# note\n\n"
                                                 << std::string(12000, 'a') << "\nlast";
  ZORReader reader((dir / "f.txt").wstring());
  ASSERT_TRUE(reader.nextLine());
  EXPECT_EQ(reader.readDouble(), 2.0);
  EXPECT_EQ(reader.readString(), "x");
  ASSERT_TRUE(reader.nextLine());
  EXPECT_EQ(reader.lineNumber(), 4);  // comment and empty line counted
  EXPECT_EQ(reader.line().size(), 12000u);  // a long line arrives whole
  // The last line has no line end and is still delivered; the call after it answers false.
  ASSERT_TRUE(reader.nextLine());
  EXPECT_EQ(reader.lineNumber(), 5);
  EXPECT_EQ(reader.line(), "last");
  EXPECT_FALSE(reader.nextLine());
}

// A field of blanks and an empty field raise the same exception, code 33 at column 1. They differ
// in the trace on standard output: "   ;x" prints "Oops ", while ";y" prints nothing.
TEST(ZORReaderTest, AStringFieldOfSpacesIsMissingAndTraced) {
  const auto dir = testing::freshFolder("reader_blank");
  std::ofstream(dir / "f.txt", std::ios::binary) << "   ;x\n;y\n";
  ZORReader reader((dir / "f.txt").wstring());
  struct Case {
    const char* trace;
    const char* message;
  };
  for (const Case& c : {Case{"Oops \n", "A non-optional string was expected in file "},
                        Case{"", "A non-optional string was expected in file "}}) {
    ASSERT_TRUE(reader.nextLine());
    ::testing::internal::CaptureStdout();
    try {
      reader.readString();
      // Reached only if readString returns, that is, if the blank field was accepted.
      ADD_FAILURE() << "a blank field was read";
    } catch (const ZORReadStringException& e) {
      EXPECT_EQ(e.code, 33);
      EXPECT_EQ(e.message.rfind(c.message, 0), 0u) << e.message;
      EXPECT_NE(e.message.find(", line " + std::to_string(reader.lineNumber()) + " and column 1. \n"),
                std::string::npos)
          << e.message;
    }
    // Ends the capture as well as reading it; it must run in each round before the next capture
    // starts.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.trace);
  }
}

TEST(ZORLogTest, WarningsArePrefixedUnlessTheyStartWithALineBreakAndAreCutTo255) {
  ZORString log;
  setProcessLog(&log);
  postWarning("%s", "bad");
  EXPECT_EQ(log.text(), "Warning: bad");
  // A text that starts with a line break is passed on as it is, without the prefix. It also
  // replaces the previous text in the log instead of being added to it.
  postWarning("%s", "\nraw");
  EXPECT_EQ(log.text(), "\nraw");
  // The 300 characters are cut to 255 without an error. Callers with long texts, such as paths,
  // lose the end.
  postMessage("%s", std::string(300, 'm').c_str());
  EXPECT_EQ(log.text().size(), 255u);
  // The log is a local of this test, so the process log is set back to null before it goes out of
  // scope.
  setProcessLog(nullptr);
}

}  // namespace
}  // namespace plenaro
