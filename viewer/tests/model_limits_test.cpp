// The model file reader against files that are not what the numerics write: other line
// ends, and files whose counts ask for far more memory than the file could ever fill.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>

#include "viewer/core/command_line.h"
#include "viewer/core/compact_model.h"
#include "viewer/core/zor_reader.h"
#include "viewer/tests/model_text.h"

namespace plenaro {
namespace {

using testing::ModelOutline;

ModelOutline krigingOutline() {
  ModelOutline m;
  m.designs = {{"x", 0.0, 1.0}, {"y", 0.0, 2.0}};
  m.polynomials = {{"A", 1.0, {2.0, 3.0}, {{1.0, 0.5}, {0.5, 0.0}}}};
  m.krigings = {{"K", 5.0, {1.0, 2.0, 3.0}, {1.0, 1.0}, {2.0, 2.0}}};
  m.runs = {{0.0, 0.0}, {0.5, 1.0}, {1.0, 2.0}};
  m.errors = {{"A", 0.01}, {"K", 0.02}};
  return m;
}

// Every response's value at one design point, then every bound: what a load must agree on.
std::vector<double> valuesOf(const std::filesystem::path& file, std::string& log) {
  ZORString sink;
  setProcessLog(&sink);
  CompactModel model;
  std::vector<double> values;
  if (model.load(file.wstring())) {
    for (DesignParameter* d : model.designParameters()) d->setValue(0.25);
    for (ResponseParameter* r : model.responseParameters()) values.push_back(r->value());
    for (DesignParameter* d : model.designParameters()) values.push_back(d->upperBound());
    for (ResponseParameter* r : model.responseParameters()) values.push_back(r->error());
  }
  setProcessLog(nullptr);
  log = sink.text();
  return values;
}

void writeWithLineEnd(const std::filesystem::path& file, const std::vector<std::string>& lines,
                      const std::string& end) {
  std::ofstream out(file, std::ios::binary);
  for (const auto& l : lines) out << l << end;
}

TEST(ModelLineEnds, ExtraCarriageReturnsBeforeTheLineEndChangeNothing) {
  const auto dir = testing::freshFolder("line_ends");
  const auto lines = testing::modelLines(krigingOutline());
  writeWithLineEnd(dir / "crlf.dat", lines, "\r\n");
  std::string log;
  const std::vector<double> expected = valuesOf(dir / "crlf.dat", log);
  ASSERT_EQ(expected.size(), 2u + 2u + 2u) << log;
  for (const char* end : {"\n", "\r\r\n", "\r\r\r\n"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(end)));
    writeWithLineEnd(dir / "other.dat", lines, end);
    EXPECT_EQ(valuesOf(dir / "other.dat", log), expected) << log;
  }
  std::filesystem::remove_all(dir);
}

TEST(ModelLineEnds, TheParameterValueFileTakesExtraCarriageReturnsToo) {
  const auto dir = testing::freshFolder("value_line_ends");
  std::ofstream(dir / "values.txt", std::ios::binary) << "R:x,y(1)\r\r\n\r\r\nx 0.5\r\r\n";
  initialDesignValues().clear();
  plotAxesByResponse().clear();
  EXPECT_TRUE(readParameterValues((dir / "values.txt").wstring()));
  ASSERT_TRUE(plotAxesByResponse().contains("R"));
  EXPECT_EQ(plotAxesByResponse()["R"].yName, "Y");
  EXPECT_EQ(initialDesignValues().value("x"), 0.5);
  initialDesignValues().clear();
  plotAxesByResponse().clear();
  std::filesystem::remove_all(dir);
}

// A kriging block with `rows` coefficient rows and `names` Theta and P rows in few bytes:
// the experiment table it announces holds rows x names numbers, far more than the file.
void writeHungryModel(const std::filesystem::path& file, int rows, int names) {
  std::ostringstream out;
  out << "Polynomial Models:\n\n0\n\nKriging Models:\n\n1\nK\nResponse K\n\nC_0\n1\n\nhead\n";
  for (int i = 0; i < rows; ++i) out << std::string(30, ' ') << "1\n";
  const std::string header = std::string(19, ' ') + "Design par.";
  out << header << "          Theta\n";
  for (int j = 0; j < names; ++j) out << 'd' << j << "     1\n";
  out << header << "          P\n";
  for (int j = 0; j < names; ++j) out << 'd' << j << "     2\n";
  out << "\nDesign values:\nd0;\n" << std::string(20, ' ') << "0.5\nBounds\nResponse Errors\n";
  std::ofstream(file, std::ios::binary) << out.str();
}

// The exit code of a load with the address space limited to what the process has now plus
// headroomMb: 0 when the load answers false with expectedText in its warning, 1 when it answers
// true, 2 for another refusal. An allocation failure that escapes kills the process instead.
int limitedLoad(const std::filesystem::path& file, long headroomMb, const std::string& expectedText) {
  malloc_trim(0);  // what writing the file freed must not count as room
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (static_cast<rlim_t>(headroomMb) << 20);
  const rlimit r{limit, limit};
  setrlimit(RLIMIT_AS, &r);
  ZORString sink;
  setProcessLog(&sink);
  CompactModel model;
  const bool loaded = model.load(file.wstring());
  if (loaded) return 1;
  return sink.text().find(expectedText) != std::string::npos ? 0 : 2;
}

// Processor seconds of the children reaped so far. A death test's child counts once it has
// ended; unlike the wall clock, this does not grow with the load of the machine.
double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void loadWithinMemory(const std::filesystem::path& file, long headroomMb, const std::string& expectedText,
                      int expectedCode = 0) {
  // The child runs the test anew, with folders of its own to remove before it ends.
  EXPECT_EXIT(
      {
        const int code = limitedLoad(file, headroomMb, expectedText);
        testing::FreshFolders::instance().removeAll();
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(expectedCode), "");
}

TEST(ModelMemory, ATableBiggerThanTheFileIsARefusedReadNotAnAllocation) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit leaves no room for AddressSanitizer's shadow memory";
#endif
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const auto dir = testing::freshFolder("hungry");
  // About 1 MB asking for 16000 x 16000 doubles (2 GB); 6 MB asking for 80 GB.
  writeHungryModel(dir / "1mb.dat", 16000, 16000);
  writeHungryModel(dir / "6mb.dat", 100000, 100000);
  EXPECT_LT(std::filesystem::file_size(dir / "1mb.dat"), 1200000u);
  for (const char* name : {"1mb.dat", "6mb.dat"}) {
    SCOPED_TRACE(name);
    // Refused at the end of the file, not after a walk through the size the table claims.
    const double before = childrenCpuSeconds();
    loadWithinMemory(dir / name, 256, "was expected in file");
    EXPECT_LT(childrenCpuSeconds() - before, 5.0);
  }
  std::filesystem::remove_all(dir);
}

TEST(ModelMemory, AnAllocationThatFailsIsAReadErrorOfTheLoad) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit leaves no room for AddressSanitizer's shadow memory";
#endif
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const auto dir = testing::freshFolder("tight");
  // A sound model whose experiment table alone needs 8 MB, read with 4 MB to spare. It is
  // written line by line, so that no freed memory of the test itself gives the load room.
  const int n = 50, rows = 20000;
  {
    std::ofstream out(dir / "big.dat", std::ios::binary);
    out << "Polynomial Models:\n\n0\n\nKriging Models:\n\n1\nK\nResponse K\n\nC_0\n1\n\nhead\n";
    for (int i = 0; i < rows; ++i) out << std::string(30, ' ') << "0.5\n";
    for (const char* table : {"Theta", "P"}) {
      out << std::string(19, ' ') << "Design par.          " << table << "\n";
      for (int j = 0; j < n; ++j) out << 'd' << j << "     " << (table[0] == 'P' ? 2 : 1) << "\n";
    }
    out << "\nDesign values:\nnames\n";
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < n; ++j) out << testing::fixed(0.5, 20, 10);
      out << "\n";
    }
    out << "Bounds\nResponse Errors\nK; 0.1\n";
  }
  loadWithinMemory(dir / "big.dat", 256, "", 1);  // with room enough it loads
  loadWithinMemory(dir / "big.dat", 4, "big.dat: there is not enough memory to read it");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace plenaro
