// The command line and the parameter-value file.
#include <gtest/gtest.h>

#include "viewer/core/command_line.h"
#include "viewer/tests/model_text.h"

namespace plenaro {
namespace {

// The names come back in capitals whatever the case of the line, so "p:a,b" gives P, A and B. The
// number in parentheses may be absent, and text after the closing parenthesis is ignored, as in
// "P:A,B(1)2". An empty response name, one axis, three axes, an open parenthesis or a non-number
// inside it refuses the line.
TEST(PlotAxesTest, AcceptsAndRefusesAxesLines) {
  struct Case {
    const char* text;
    bool ok;
    const char* response;
    const char* x;
    const char* y;
  };
  const Case cases[] = {{"P:A,B(5)", true, "P", "A", "B"},  {"p:a,b", true, "P", "A", "B"},
                        {"P:A,B(1)2", true, "P", "A", "B"}, {"P:A", false, "", "", ""},
                        {"P:A,B(5", false, "", "", ""},     {"P:A,B(x)", false, "", "", ""},
                        {"P:A,B,C", false, "", "", ""},     {":A,B", false, "", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PlotAxes axes;
    EXPECT_EQ(parsePlotAxes(c.text, axes), c.ok);
    // For a refused line the content of axes is not checked, so callers should go by the return
    // value.
    if (c.ok) {
      EXPECT_EQ(axes.responseName, c.response);
      EXPECT_EQ(axes.xName, c.x);
      EXPECT_EQ(axes.yName, c.y);
    }
  }
}

// Pieces of a quoted name are joined without a blank between them, so "/my and files/x.dat" become
// /myfiles/x.dat. The name is process-wide state that outlives a parse, hence the clearing.
TEST(CommandLineTest, QuotedNamesAreJoinedAndTheModeWordIsIgnored) {
  modelFileName().clear();
  parseCommandLine({"Plenaro", "anything", "\"/my", "files/x.dat\""});
  EXPECT_EQ(modelFileName(), L"/myfiles/x.dat");
  parseCommandLine({"Plenaro", "3D", "\"/open", "end"});
  EXPECT_EQ(modelFileName(), L"/openend");
  modelFileName().clear();
  parseCommandLine({"Plenaro", "3D"});
  EXPECT_TRUE(modelFileName().empty());
}

// A malformed value such as "big" or a width of 0 gives no geometry, yet the option and its value
// still leave the list, so neither can be taken for a model file. Missing offsets count as 0.
TEST(CommandLineTest, TheGeometryOptionPlacesTheWindowAndIsNoModelFile) {
  struct Case {
    QStringList line;
    std::optional<WindowGeometry> geometry;
    QStringList left;
  };
  const Case cases[] = {
      {{"Plenaro", "-geometry", "800x600+10+20", "3D", "m.dat"},
       WindowGeometry{800, 600, 10, 20},
       {"Plenaro", "3D", "m.dat"}},
      {{"Plenaro", "--geometry", "640x480-5+0", "3D", "m.dat"},
       WindowGeometry{640, 480, -5, 0},
       {"Plenaro", "3D", "m.dat"}},
      {{"Plenaro", "3D", "m.dat", "-geometry", "300x200"},
       WindowGeometry{300, 200, 0, 0},
       {"Plenaro", "3D", "m.dat"}},
      {{"Plenaro", "-geometry", "big", "3D", "m.dat"}, std::nullopt, {"Plenaro", "3D", "m.dat"}},
      {{"Plenaro", "-geometry", "0x600+1+1", "3D", "m.dat"}, std::nullopt, {"Plenaro", "3D", "m.dat"}},
      {{"Plenaro", "3D", "m.dat"}, std::nullopt, {"Plenaro", "3D", "m.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.join(' ').toStdString());
    QStringList line = c.line;
    EXPECT_EQ(takeGeometryOption(line), c.geometry);
    EXPECT_EQ(line, c.left);
    parseCommandLine(line);
    EXPECT_EQ(modelFileName(), L"m.dat");
  }
}

TEST(CommandLineTest, ParameterValueFileGivesAxesThenValues) {
  const auto dir = testing::freshFolder("values");
  // Both axes lines mean response T, and the first one stays (x axis A). The line "broken" is
  // passed over. For values the last line counts, so b ends at 0.5.
  std::ofstream(dir / "p.txt") << "T:a,b(3)\nt:b,a\nbroken\n\nb 0.25\nb 0.5\nc   1e-3\n";
  plotAxesByResponse().clear();
  initialDesignValues().clear();
  parseCommandLine({"Plenaro", "3D", "model.dat", QString::fromStdString((dir / "p.txt").string())});
  EXPECT_EQ(modelFileName(), L"model.dat");
  ASSERT_EQ(plotAxesByResponse().size(), 1);
  EXPECT_EQ(plotAxesByResponse()["T"].xName, "A");
  EXPECT_EQ(initialDesignValues().value("b"), 0.5);
  EXPECT_EQ(initialDesignValues().value("c"), 1e-3);
  // A file starting with a comment holds values only; reading stops at the first bad line.
  std::ofstream(dir / "q.txt") << "# values\nd 2\ne x\nf 3\n";
  initialDesignValues().clear();
  EXPECT_FALSE(readParameterValues((dir / "q.txt").wstring()));
  // The value read before the bad line stays although the call answers false.
  EXPECT_EQ(initialDesignValues().size(), 1);
  EXPECT_EQ(initialDesignValues().value("d"), 2.0);
  modelFileName().clear();
}

}  // namespace
}  // namespace plenaro
