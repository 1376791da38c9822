// The explorer's table as text and as workbook: what the exports write reads back through the
// imports, through Python's csv module and through openpyxl as well; failed exports keep the
// user's file; the text is standard UTF-8.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "office/tabulon.h"
#include "panels/explorer/table_io.h"
#include "panels/explorer/tests/explorer_fixture.h"
#include "platform/base/text.h"
#include "standin/components/standin_components.h"

namespace explorer_test {
namespace {

namespace fs = std::filesystem;
const char* kPython = "/usr/bin/python3";

// Reads in binary mode so that line breaks and byte-order marks reach the checks as stored. A file
// that cannot be opened yields an empty string, not an error.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lets a test skip itself where Python or a module is absent. The name goes into a shell command
// as it stands, so only plain module names may be passed. Error output is dropped because the exit
// code alone decides.
bool PythonHas(const char* module) {
  if (!fs::exists(kPython)) return false;
  const std::string cmd = std::string(kPython) + " -c 'import " + module + "' 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}

int RunPython(const fs::path& script, const std::string& source, const std::vector<fs::path>& args) {
  // The stream is a temporary that closes at the end of this statement, so the script is complete
  // on disk before Python starts.
  std::ofstream(script) << source;
  std::string cmd = std::string(kPython) + " " + script.string();
  // Single quotes keep a path with spaces in one argument; the path itself must not hold a single
  // quote, which would end it early.
  for (const auto& a : args) cmd += " '" + a.string() + "'";
  return std::system(cmd.c_str());
}

class TableTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    ASSERT_TRUE(Load(standin_components::Content(standin_components::Model::Heatsink)));
    logic->ExpandAll();
  }
};

TEST_F(TableTest, TextExportHasOneLinePerRowTabsAndNoFinalBreak) {
  const fs::path file = Folder() / "table.txt";
  std::vector<double> fractions;
  ASSERT_TRUE(logic->ExportToText(platform::WidePath(file).c_str(), false, [&](double f) {
    fractions.push_back(f);
    return true;
  }));
  const std::string text = ReadAll(file);
  // Each row but the last ends in a break, the header included, so n rows hold n - 1 of them.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), L().GetRows() - 1);
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "Component\tBoundary mesh\tSolid material (Material)\tVolume source (Heat power)\tSurface source (Heat power)"
            "\tPCB (Material)\tTemperature");
  // The progress callback is called with 0 at the start and 1 at the end, and answering true lets
  // the export go on.
  EXPECT_EQ(fractions, (std::vector<double>{0, 1}));
  // Visible only: a hidden handler leaves header and rows.
  logic->ToggleFeatureColumns(1);
  // The second argument limits the export to what is visible; with false, below, the hidden column
  // is written all the same.
  ASSERT_TRUE(logic->ExportToText(platform::WidePath(file).c_str(), true, {}));
  EXPECT_EQ(ReadAll(file).find("Volume source"), std::string::npos);
  ASSERT_TRUE(logic->ExportToText(platform::WidePath(file).c_str(), false, {}));
  EXPECT_NE(ReadAll(file).find("Volume source"), std::string::npos);
}

TEST_F(TableTest, TextRoundTripsThroughPythonCsvAndTheImport) {
  if (!PythonHas("csv")) GTEST_SKIP() << "no " << kPython;
  const fs::path exported = Folder() / "table.txt", edited = Folder() / "edited.csv";
  ASSERT_TRUE(logic->ExportToText(platform::WidePath(exported).c_str(), false, {}));
  // Python reads the tab-separated export, checks it against the table, and writes a comma file
  // with two changed cells and a quoted name.
  const std::string script = R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), delimiter='\t'))
assert rows[0][0] == 'Component', rows[0]
assert len(set(len(r) for r in rows)) == 1
names = [r[0] for r in rows[1:]]
assert 'Heatsink/CPU' in names and 'Heatsink/Fins/Fin 1' in names, names
power = rows[0].index('Volume source (Heat power)')
mesh = rows[0].index('Boundary mesh')
for r in rows[1:]:
    if r[0] == 'Heatsink/CPU':
        assert r[power] == '10.000 W', r
        r[power] = '12 W'
    if r[0] == 'Heatsink/Base':
        assert r[mesh] == 'Export', r
        r[mesh] = 'Do not export'
rows.append(['No such, "component"'] + [''] * (len(rows[0]) - 1))
with open(sys.argv[2], 'w', newline='', encoding='utf-8') as f:
    csv.writer(f).writerows(rows)
)";
  // A failed assert in the script gives a non-zero exit, so this line also checks the export's
  // rows, names and cells. The file it writes uses commas and ends in a row with an unknown,
  // quoted name, which the import has to pass over.
  ASSERT_EQ(RunPython(Folder() / "edit.py", script, {exported, edited}), 0);
  ASSERT_TRUE(logic->ImportFromCsv(platform::WidePath(edited).c_str(), {}));
  EXPECT_EQ(Text(RowOf(L"CPU"), ColOf(L"Volume source")), L"12.000 W");
  // State 4 goes with "Do not export" and 3 with "Export", the value that undo brings back below.
  EXPECT_EQ(L().GetCellCheckState(RowOf(L"Base"), ColOf(L"Boundary mesh")), 4);
  ASSERT_TRUE(logic->Undo()) << "one undo reverts the import";
  EXPECT_EQ(Text(RowOf(L"CPU"), ColOf(L"Volume source")), L"10.000 W");
  EXPECT_EQ(L().GetCellCheckState(RowOf(L"Base"), ColOf(L"Boundary mesh")), 3);
  // Our own export reads back unchanged: importing it changes nothing that shows.
  std::vector<std::wstring> before;
  for (int r = 1; r < L().GetRows(); ++r)
    for (int c = 0; c < L().GetCols(); ++c) before.push_back(Text(r, c));
  // The same import reads this tab-separated file after a comma-separated one, so the delimiter
  // has to be worked out from the text.
  ASSERT_TRUE(logic->ImportFromCsv(platform::WidePath(exported).c_str(), {}));
  std::vector<std::wstring> after;
  for (int r = 1; r < L().GetRows(); ++r)
    for (int c = 0; c < L().GetCols(); ++c) after.push_back(Text(r, c));
  EXPECT_EQ(after, before);
}

TEST_F(TableTest, WorkbookRoundTripsThroughOpenpyxl) {
  if (!PythonHas("openpyxl")) GTEST_SKIP() << "openpyxl is not installed";
  const fs::path book = Folder() / "table.xlsx", edited = Folder() / "edited.xlsx";
  auto workbook = CreateZNQExcelOfficeManager();
  ASSERT_TRUE(workbook->CreateWorkbook(nullptr, platform::WidePath(book).c_str()));
  ASSERT_TRUE(logic->ExportToExcel(workbook, false, {}));
  ASSERT_TRUE(workbook->SaveWorkbook(nullptr, platform::WidePath(book).c_str(), false, nullptr));
  const std::string script = R"(
import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
assert ws.title == 'Component', ws.title
rows = [[c.value for c in r] for r in ws.iter_rows()]
assert rows[0][0] == 'Component'
# The whole table left-aligned and centred vertically, framed, wrapped; no text bold.
for r in ws.iter_rows():
    for c in r:
        assert c.alignment.horizontal == 'left' and c.alignment.vertical == 'center', (c.coordinate, c.alignment)
        assert c.alignment.wrap_text and c.border.left.style == 'thin', c.coordinate
        assert not c.font.b, c.coordinate
power = rows[0].index('Volume source (Heat power)')
out = openpyxl.Workbook()
sheet = out.active
for r in rows:
    if r[0] == 'Heatsink/CPU':
        r[power] = '15 W'
    sheet.append(r)
out.save(sys.argv[2])
)";
  // The workbook this export wrote reads back as the table it was made from.
  component_explorer_logic::TextTable table;
  ASSERT_TRUE(component_explorer_logic::ReadWorkbookTable(ReadAll(book), table));
  // Compared before the import further down, which changes the CPU's power and with it the table.
  EXPECT_EQ(table, logic->BuildExportTable(false));
  ASSERT_EQ(RunPython(Folder() / "edit.py", script, {book, edited}), 0);
  // The edited book is a new one from openpyxl with none of the export's formatting, so the import
  // has to manage with the cell values alone.
  ASSERT_TRUE(logic->ImportFromExcel(platform::WidePath(edited), {}));
  EXPECT_EQ(Text(RowOf(L"CPU"), ColOf(L"Volume source")), L"15.000 W");
}

TEST_F(TableTest, AFailedExportKeepsTheOldFileAndSaysSo) {
  const fs::path file = Folder() / "table.txt";
  std::ofstream(file) << "the user's old table";
  setenv("TARNWELL_FAIL_POINT", "explorer-text-export", 1);
  // The result is kept so that the environment variable is unset before anything is checked; left
  // set, it could make later exports in the same process fail.
  const bool ok = logic->ExportToText(platform::WidePath(file).c_str(), false, {});
  unsetenv("TARNWELL_FAIL_POINT");
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadAll(file), "the user's old table");
  EXPECT_FALSE(logic->ExportToText(platform::WidePath(Folder() / "no such folder" / "t.txt").c_str(), false, {}));
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(Folder())) entries += e.path().filename() != "table.txt";
  EXPECT_EQ(entries, 0u) << "no temporary left behind";
}

TEST(TableText, UnicodeIsStandardUtf8AndQuotedCellsReadBack) {
  using component_explorer_logic::TextTable;
  // The same character is given as two surrogate units in one cell and as a single code point in
  // the next; the pair has to read back as U+1F600. The lone half D800 has no partner and reads
  // back as U+FFFD.
  const TextTable table = {{L"Component", L"Note"},
                           {L"a\xD83D\xDE00", L"tab\there"},
                           {L"b\U0001F600", L"say \"hi\"\nthere"},
                           {L"lone \xD800", L""}};
  const std::string bytes = component_explorer_logic::WriteTabText(table);
  EXPECT_NE(bytes.find("a\xF0\x9F\x98\x80"), std::string::npos) << "a surrogate pair is one four-byte sequence";
  // Encoded by itself, D800 would become ED A0 80, so these two bytes would give it away.
  EXPECT_EQ(bytes.find("\xED\xA0"), std::string::npos) << "no encoded surrogate halves";
  EXPECT_TRUE(platform::IsValidUtf8(bytes));
  TextTable back;
  ASSERT_TRUE(component_explorer_logic::ReadDelimitedText(bytes, back));
  ASSERT_EQ(back.size(), table.size());
  EXPECT_EQ(back[1][0], L"a\U0001F600");
  EXPECT_EQ(back[1][1], L"tab\there");
  EXPECT_EQ(back[2][1], L"say \"hi\"\nthere");
  EXPECT_EQ(back[3][0], L"lone \uFFFD");
  TextTable comma;
  // The leading byte-order mark is dropped, the quoted 2,3 stays one cell, and the final CR LF
  // adds no empty row.
  ASSERT_TRUE(component_explorer_logic::ReadDelimitedText("\xEF\xBB\xBFx,y\r\n1,\"2,3\"\r\n", comma));
  EXPECT_EQ(comma, (TextTable{{L"x", L"y"}, {L"1", L"2,3"}}));
  // The quote is never closed, so the text is refused rather than read as far as it goes.
  EXPECT_FALSE(component_explorer_logic::ReadDelimitedText("a\t\"open", comma));
  EXPECT_FALSE(component_explorer_logic::ReadDelimitedText("\xFF", comma));
}

// What reads as a table writes back as text that reads again as the same table, whatever the
// first row holds.
TEST(TableText, WrittenTablesReadAgainUnchanged) {
  using component_explorer_logic::TextTable;
  struct Case {
    const char* name;
    const char* text;
    TextTable table;
  } cases[] = {
      {"a quoted first cell holding CR LF", "\"a\r\nb\",c\r\n1,2", {{L"a\r\nb", L"c"}, {L"1", L"2"}}},
      {"a first row of one cell", "Title\r\nx,y\r\n1,\"2,3\"", {{L"Title"}, {L"x", L"y"}, {L"1", L"2,3"}}},
      {"tabs after a quoted line break", "\"n\no\"\tp\nq\tr", {{L"n\no", L"p"}, {L"q", L"r"}}},
  };
  // Each text is read, written with tabs and read again. In the second case Title holds no
  // delimiter to go by, and once tabs part the cells, the comma in 2,3 must not be taken for one.
  // The reader keeps rows of unequal length; it is ImportFromCsv that refuses them.
  for (const auto& c : cases) {
    TextTable read;
    ASSERT_TRUE(component_explorer_logic::ReadDelimitedText(c.text, read)) << c.name;
    EXPECT_EQ(read, c.table) << c.name;
    TextTable again;
    ASSERT_TRUE(component_explorer_logic::ReadDelimitedText(component_explorer_logic::WriteTabText(read), again))
        << c.name;
    EXPECT_EQ(again, c.table) << c.name;
  }
  // A first cell that starts with a byte-order mark keeps it.
  const TextTable marked = {{L"\uFEFFa", L"b"}};
  TextTable back;
  // The reader drops a mark at the very start of a text, as in the x,y case above, so the writer
  // has to give this cell a form that is not mistaken for one.
  ASSERT_TRUE(component_explorer_logic::ReadDelimitedText(component_explorer_logic::WriteTabText(marked), back));
  EXPECT_EQ(back, marked);
}

TEST_F(TableTest, ImportMatchesHeadersAndNamesAndSkipsWhatDoesNotFit) {
  const std::wstring power = L"Volume source (Heat power)";
  struct Case {
    const char* what;
    Table table;
    std::wstring expected;  // the CPU's power afterwards
  } cases[] = {
      {"the later name column wins", {{L"Component", power, L"Component"}, {L"x", L"11 W", L"Heatsink/CPU"}}, L"11.000 W"},
      {"a later empty cell does not erase", {{L"Component", power, power}, {L"Heatsink/CPU", L"13 W", L""}}, L"13.000 W"},
      {"a later text wins", {{L"Component", power, power}, {L"Heatsink/CPU", L"13 W", L"14 W"}}, L"14.000 W"},
      {"short rows are skipped", {{L"Component", power}, {L"Heatsink/CPU"}}, L"10.000 W"},
      {"unknown names are skipped", {{L"Component", power}, {L"Nobody", L"9 W"}}, L"10.000 W"},
      {"no name column: nothing", {{L"Name", power}, {L"Heatsink/CPU", L"9 W"}}, L"10.000 W"},
  };
  for (const auto& c : cases) {
    // Loading the model anew clears away the previous case. Its starting power is 10.000 W, which
    // is therefore what a case expects when the import should change nothing.
    ASSERT_TRUE(logic->SetProperties({}, standin_components::Content(standin_components::Model::Heatsink)));
    logic->ExpandAll();
    // The table goes in directly, without a file, which lets the case with a short row get this
    // far; ImportFromCsv turns away rows of unequal length.
    logic->ApplyImportTable(c.table, {});
    EXPECT_EQ(Text(RowOf(L"CPU"), ColOf(L"Volume source")), c.expected) << c.what;
  }
  // A progress answering false at the end reverts the import.
  ASSERT_TRUE(logic->SetProperties({}, standin_components::Content(standin_components::Model::Heatsink)));
  logic->ExpandAll();
  // The callback agrees to fractions below 1 and declines the final one, so the 20 W must not
  // remain in the cell although the table itself fits.
  logic->ApplyImportTable({{L"Component", power}, {L"Heatsink/CPU", L"20 W"}}, [](double f) { return f < 1; });
  EXPECT_EQ(Text(RowOf(L"CPU"), ColOf(L"Volume source")), L"10.000 W");
  // A ragged file is refused whole.
  const fs::path ragged = Folder() / "ragged.csv";
  std::ofstream(ragged) << "Component,Volume source (Heat power)\nHeatsink/CPU,21 W,extra\n";
  EXPECT_FALSE(logic->ImportFromCsv(platform::WidePath(ragged).c_str(), {}));
}

}  // namespace
}  // namespace explorer_test
