// The options record's archive format: golden bytes, round trips, the E primitive, bounded
// counts and all-or-nothing loading.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "options/record/convergence_options.h"
#include "options/record/finishing_view.h"

namespace stabivo {
namespace {

// The tests here build options records in memory, turn them into archive bytes with OptionsToBytes
// and check the bytes, what reads back, and what ReadFinishingView extracts from them.
// FilledRecord supplies a record with entries in many of its lists, so counts, element layouts and
// texts all take part. Two ways of reading are told apart: serialize on an archive may leave a
// partly filled record behind when it fails, while LoadConvergenceOptions changes its target only
// on full success. Several tests damage valid bytes at computed offsets, so those sums must follow
// the format when it changes.
SConvergenceOptions FilledRecord() {
  SConvergenceOptions o;
  o.ResetNumerics(false, 3, false, false);
  o.numerics.p001 = -1;      // E: all ones on the wire
  o.numerics.p008 = 250;     // iteration limit
  o.numerics.p047 = 0xFFFFFFF0u;
  o.numerics.p091 = -7;
  o.numerics.p132 = 2.5;
  o.realListA = znq_shared_array<double>{0.5, -1.25};
  SGoalNamesInfo row;
  row.unitKind = 20;
  row.valueA = 0.05;
  row.valueB = 2.0;
  row.kindA = 1;
  row.goalType = 3;
  row.extra = 77;
  row.checked = true;
  row.valueC = 4.5;
  row.kindB = -1;
  o.goals.rows.push_back(row);
  o.goals.names.push_back(CZNQString(L"Max Temp \u00b0C"));
  o.goals.ids.push_back(CZNQString(L"{11111111-2222-3333-4444-555555555555}"));
  o.flaggedNames.names.push_back(CZNQString(L"flagged"));
  o.nameFlags.push_back(true);
  o.nameFlags.push_back(false);
  o.longList.push_back(-2);
  ExcelParameter e;
  e.enabled = true;
  e.value = 1.5;
  e.itemTypes.push_back(3);
  e.textA = CZNQString(L"sheet");
  e.count = 9;
  o.excelParams.push_back(e);
  o.averagedParams.ids.push_back(CZNQString(L"avg"));
  o.averagedParams.firstValues.push_back(10.0);
  o.switchA = true;
  o.textD = CZNQString(L"d");
  o.textListB.push_back(CZNQString(L"b1"));
  SConvergenceOptions::CustomParamInfo c;
  c.name = CZNQString(L"custom");
  o.customParams.push_back(c);
  o.textC = CZNQString(L"end");
  return o;
}

// Binary mode keeps the bytes unaltered. A file that can't be opened gives an empty vector, so a
// lost golden file shows up as a mismatch in CheckGolden.
std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Golden files: rewritten when TARNWELL_UPDATE_GOLDEN is set, else compared byte for byte.
void CheckGolden(const std::vector<char>& bytes, const std::string& name) {
  const std::string path = std::string(TARNWELL_TEST_DATA_DIR) + "/" + name;
  if (std::getenv("TARNWELL_UPDATE_GOLDEN")) {
    // The stream is a temporary, closed at the end of this statement, so the comparison below
    // reads finished data. That comparison also runs after an update and then proves that the
    // write arrived.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_EQ(ReadFile(path), bytes) << name;
}

TEST(OptionsRecord, GoldenBytesOfDefaultAndFilledRecords) {
  const SConvergenceOptions empty;
  const auto default_bytes = OptionsToBytes(empty);
  // The block summed from the format table, then 23 counts and empty texts of 4 bytes and the
  // one switch byte.
  std::size_t block = 0;
  // The codes are indexed by parameter number from 1, so entry 0 is left out of the sum.
  for (int p = 1; p <= 132; ++p) {
    const char c = kNumericalArchiveCodes[p];
    // E and D take 8 bytes, C and B one, every other code 4. A run of one E, one C and one code of
    // the last sort would add 8 + 1 + 4 = 13.
    block += (c == 'E' || c == 'D') ? 8 : (c == 'C' || c == 'B') ? 1 : 4;
  }
  // The part after the block is 23 * 4 + 1 = 93 bytes. A new list or text in the record changes
  // this sum and the one in CountsAreBoundedByTheBytesLeft.
  EXPECT_EQ(default_bytes.size(), block + 23 * 4 + 1);
  CheckGolden(default_bytes, "default_record.bin");
  CheckGolden(OptionsToBytes(FilledRecord()), "filled_record.bin");
}

TEST(OptionsRecord, RoundTripIsByteStable) {
  for (const SConvergenceOptions& source : {SConvergenceOptions(), FilledRecord()}) {
    const auto bytes = OptionsToBytes(source);
    SConvergenceOptions back;
    ASSERT_TRUE(LoadConvergenceOptions(bytes.data(), bytes.size(), back));
    // Comparing the second set of bytes with the first covers every field the archive writes, with
    // no field-by-field list to maintain.
    EXPECT_EQ(OptionsToBytes(back), bytes);
    EXPECT_EQ(back.goals.rows.size(), source.goals.rows.size());
  }
}

TEST(OptionsRecord, EnumMinusOneIsAllOnesAndReadsBack) {
  SConvergenceOptions o;
  o.numerics.p001 = -1;
  const auto bytes = OptionsToBytes(o);
  // p001 is the first value of the block, so its eight bytes start at offset 0.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<unsigned char>(bytes[i]), 0xFF) << i;
  SConvergenceOptions back;
  ASSERT_TRUE(LoadConvergenceOptions(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.numerics.p001, -1);
  // A 64-bit value beyond 32 bits keeps its low half.
  auto wide = bytes;
  // The low four bytes, lowest first, now spell 5, and byte 4 puts a bit above the 32-bit range.
  // Bytes 5 to 7 keep their 0xFF from the -1, so the upper half is far from zero and must be
  // dropped for the result to be 5.
  wide[0] = 5, wide[1] = 0, wide[2] = 0, wide[3] = 0, wide[4] = 1;
  ASSERT_TRUE(LoadConvergenceOptions(wide.data(), wide.size(), back));
  EXPECT_EQ(back.numerics.p001, 5);
}

TEST(OptionsRecord, LoadLeavesExactlyTheStreamsRows) {
  SConvergenceOptions three = FilledRecord();
  three.goals.rows.push_back(SGoalNamesInfo{});
  three.goals.rows.push_back(SGoalNamesInfo{});
  const auto bytes = OptionsToBytes(FilledRecord());
  CZNQIArchive ar(bytes.data(), bytes.size());
  // The target starts with three rows and the stream holds one. Appending would leave four and
  // overwriting in place three, so a size of 1 shows that the list is replaced.
  ASSERT_TRUE(three.serialize(ar));
  EXPECT_EQ(three.goals.rows.size(), 1u);
}

// Where the customParams list starts: the bytes of a record without them, less the count and
// the three trailing texts.
std::size_t CustomParamsOffset(const SConvergenceOptions& o) {
  SConvergenceOptions none(o);
  // With an empty list only its count is written, and each emptied text below likewise shrinks to
  // its 4-byte length. The tail therefore has a known size of 4 + 3 * 4 = 16 bytes, which is taken
  // off the total.
  none.customParams = {};
  none.textA = none.textB = none.textC = CZNQString();
  return OptionsToBytes(none).size() - 4 - 3 * 4;
}

TEST(OptionsRecord, TruncatedCustomParamsPartlyReadAndRefusedWhole) {
  SConvergenceOptions o = FilledRecord();
  SConvergenceOptions::CustomParamInfo big;
  // Forty characters take 80 bytes in the archive, long enough to cut the name well before its
  // end.
  big.name = CZNQString(std::wstring(40, L'n'));
  o.customParams = {big, big};
  o.textA = o.textB = o.textC = CZNQString();
  auto bytes = OptionsToBytes(o);
  const std::size_t at = CustomParamsOffset(o);
  // Cut inside the second element's name.
  const std::size_t first = 4 + 80 + 4 + 3 * 4 + 8 + 8 + 4;
  // One element takes 120 bytes: 4 for the name's length, 80 for its characters and 36 for the
  // rest. The cut keeps the list count, the whole first element, the second name's length and 20
  // of its 80 bytes, so 4 + 120 + 4 + 20 = 148 bytes remain from the start of the list.
  bytes.resize(at + 4 + first + 4 + 20);
  SConvergenceOptions partial;
  CZNQIArchive ar(bytes.data(), bytes.size());
  EXPECT_FALSE(partial.serialize(ar));
  // The list has its full size before its elements are read, so both are present although the
  // second one failed.
  ASSERT_EQ(partial.customParams.size(), 2u);
  EXPECT_EQ(partial.customParams[0].name.str(), big.name.str());
  // The ten characters that were still in the stream are not handed over as a shortened name.
  EXPECT_TRUE(partial.customParams[1].name.str().empty());
  EXPECT_EQ(partial.numerics.p008, 250);  // read before the failure

  // The all-or-nothing reader leaves the target as it was.
  SConvergenceOptions target;
  target.textA = CZNQString(L"kept");
  EXPECT_FALSE(LoadConvergenceOptions(bytes.data(), bytes.size(), target));
  EXPECT_EQ(target.textA.str(), L"kept");
  // The stream carries 250 here and a plain serialize would have stored it, as shown above. Zero
  // proves that nothing of the failed read reached the target.
  EXPECT_EQ(target.numerics.p008, 0);
}

TEST(OptionsRecord, CountsAreBoundedByTheBytesLeft) {
  SConvergenceOptions o;
  auto bytes = OptionsToBytes(o);
  // Taking the 93 bytes of the tail off the size gives the offset right after the block, where the
  // first list count stands.
  std::size_t block = bytes.size() - 23 * 4 - 1;
  // A count of 12 needs 96 bytes, just beyond what the record still holds, whereas 11 would need
  // 88 and fit. It tests the comparison with the remaining bytes, which a plain sign check or a
  // fixed upper limit would miss.
  struct Case {
    std::int32_t count;
    const char* what;
  } cases[] = {{-1, "negative"}, {0x7FFFFFFF, "huge"}, {12, "more doubles than the 88 bytes left hold"}};
  for (const auto& c : cases) {
    auto bad = bytes;
    std::memcpy(bad.data() + block, &c.count, 4);  // realListA's count (little-endian host)
    SConvergenceOptions target;
    CZNQIArchive ar(bad.data(), bad.size());
    EXPECT_FALSE(target.serialize(ar)) << c.what;
    EXPECT_TRUE(target.realListA.empty()) << c.what << ": nothing allocated before refusing";
  }
}

TEST(OptionsRecord, TrailingBytesAndBadBoolsAreRefused) {
  auto bytes = OptionsToBytes(FilledRecord());
  SConvergenceOptions target;
  auto longer = bytes;
  // The record itself is intact, so the refusal can come only from the byte left over after it.
  longer.push_back(0);
  EXPECT_FALSE(LoadConvergenceOptions(longer.data(), longer.size(), target));
  // The switch byte sits before textD (4 + 2) and the text lists etc.; switchA true is byte 1:
  // find a bool of the block instead: position 48 follows a run we can locate by size.
  SConvergenceOptions o;
  o.numerics.p048 = true;
  auto plain = OptionsToBytes(o);
  SConvergenceOptions zero;
  auto zero_bytes = OptionsToBytes(zero);
  // The two records differ in p048 alone, so the first unequal byte is that bool. The search has
  // no bound of its own and relies on this difference being there.
  std::size_t at = 0;
  while (plain[at] == zero_bytes[at]) ++at;
  // A bool on the wire is 0 or 1, and any other value refuses the whole record.
  plain[at] = 2;
  EXPECT_FALSE(LoadConvergenceOptions(plain.data(), plain.size(), target));
}

TEST(OptionsRecord, NameFlagsAndFlaggedNamesAreIndependentLists) {
  SConvergenceOptions o;
  o.flaggedNames.names = {CZNQString(L"a")};
  // Three flags against one name: if the reader took either length for both lists, one of the
  // sizes below would be wrong.
  o.nameFlags = {true, true, true};
  const auto bytes = OptionsToBytes(o);
  SConvergenceOptions back;
  ASSERT_TRUE(LoadConvergenceOptions(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.nameFlags.size(), 3u);
  EXPECT_EQ(back.flaggedNames.names.size(), 1u);
}

TEST(OptionsRecord, CopySharesListsUntilWritten) {
  SConvergenceOptions a = FilledRecord();
  SConvergenceOptions b(a);
  // Copying a record does not duplicate its rows; both records refer to the same storage until one
  // of them changes.
  EXPECT_TRUE(b.goals.rows.shares_with(a.goals.rows));
  const auto bytes = OptionsToBytes(SConvergenceOptions());
  CZNQIArchive ar(bytes.data(), bytes.size());
  // The stream holds a default record, so b loses its row. The source must still have its own,
  // which fails if the load writes into shared storage.
  ASSERT_TRUE(b.serialize(ar));
  EXPECT_EQ(a.goals.rows.size(), 1u) << "loading into a copy leaves the source's lists";
}

TEST(OptionsRecord, ResetNumericsTouchesOnlyWhatItSays) {
  SConvergenceOptions o = FilledRecord();
  for (int i = 0; i < 2; ++i) o.goals.rows.push_back(o.goals.rows[0]);
  // Row 1 is made to differ from the other two, so the loop below shows that the reset sets these
  // fields in every row and not just in the first.
  o.goals.rows[1].checked = false;
  o.goals.rows[1].valueA = 9.0;
  o.flaggedNames.names = {CZNQString(L"x"), CZNQString(L"y"), CZNQString(L"z")};
  o.nameFlags = {true, true};
  // The arguments are a flag, the level, whether the analysis is compressible and one more
  // analysis trait, in the order OptionsReset passes them.
  o.ResetNumerics(false, 7, true, false);
  EXPECT_EQ(o.numerics.p013, 7);
  EXPECT_EQ(o.numerics.p020, CZNQGoalUtils::GetSolverRefLevel(7));
  for (const auto& r : std::as_const(o.goals.rows)) {
    EXPECT_TRUE(r.checked);
    // valueA is set to 1.0 in all three rows, including the one that held 9.0, while valueB,
    // valueC and extra keep what FilledRecord gave them.
    EXPECT_EQ(r.valueA, 1.0);
    EXPECT_EQ(r.valueB, 2.0);
    EXPECT_EQ(r.valueC, 4.5);
    EXPECT_EQ(r.extra, 77);
  }
  // The flags are cleared but their number stays 2, although three flagged names exist. The reset
  // does not bring the two lists to one length.
  EXPECT_EQ(o.nameFlags.to_vector(), (std::vector<bool>{false, false}));
  ASSERT_EQ(o.selectedParams.ids.size(), 8u);
  EXPECT_EQ(o.selectedParams.ids[0].str(), L"88A4B00C-3C32-4822-94C2-4682145D4F95");
  EXPECT_EQ(o.selectedParams.ids[7].str(), L"3D2F7944-2365-4527-A334-4341721AD3AA");
  EXPECT_TRUE(o.selectedParams.names[3].str().empty());
}


// The finishing view reads the conditions that are switched on, and only those.
TEST(FinishingView, ReadsTheSwitchedOnConditionsAndEveryGoalRow) {
  // An empty optional stands for a condition that the view must not report, which is different
  // from a limit of zero.
  struct Case {
    const char* what;
    std::function<void(SConvergenceOptions&)> set;
    std::optional<int> iterations;
    std::optional<double> phys;
    std::optional<double> wall;
    bool goals;
    double interval;
    bool physInterval;
  };
  // p003, p004, p005 and p002 switch on the iteration, wall clock, physical time and goal
  // conditions, and a stored limit counts only with its switch: p008 = 12 alone yields nothing.
  // Zero is treated differently by condition, since an iteration limit of 0 means none but a wall
  // clock limit of 0 is kept. The interval p016 = 3.5 is taken as it is, while -4 falls back to
  // 20.
  const Case cases[] = {
      {"all off", [](auto&) {}, {}, {}, {}, false, 20.0, false},
      {"limit stored but off", [](auto& o) { o.numerics.p008 = 12; }, {}, {}, {}, false, 20.0, false},
      {"iteration limit", [](auto& o) { o.numerics.p003 = 1, o.numerics.p008 = 12; }, 12, {}, {}, false, 20.0, false},
      {"iteration limit 0 is none", [](auto& o) { o.numerics.p003 = 1, o.numerics.p008 = 0; }, {}, {}, {}, false, 20.0,
       false},
      {"physical time", [](auto& o) { o.numerics.p005 = 1, o.numerics.p011 = 7.5; }, {}, 7.5, {}, false, 20.0, false},
      {"wall clock 0 is a limit", [](auto& o) { o.numerics.p004 = 1, o.numerics.p010 = 0; }, {}, {}, 0.0, false, 20.0,
       false},
      {"goals over a physical-time interval",
       [](auto& o) { o.numerics.p002 = 1, o.numerics.p016 = 3.5, o.numerics.p017 = 2; }, {}, {}, {}, true, 3.5, true},
      {"a negative interval is the default", [](auto& o) { o.numerics.p002 = 1, o.numerics.p016 = -4; }, {}, {}, {}, true,
       20.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SConvergenceOptions o;
    o.ResetNumerics(false, 3, false, false);
    // The reset may turn conditions on, so all four switches are cleared after it and before the
    // case sets its own.
    o.numerics.p002 = o.numerics.p003 = o.numerics.p004 = o.numerics.p005 = 0;
    c.set(o);
    const auto bytes = OptionsToBytes(o);
    const auto v = ReadFinishingView(bytes.data(), bytes.size());
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->iterationLimit, c.iterations);
    EXPECT_EQ(v->physTimeLimit, c.phys);
    EXPECT_EQ(v->wallLimit, c.wall);
    EXPECT_EQ(v->goals, c.goals);
    EXPECT_EQ(v->intervalSize, c.interval);
    EXPECT_EQ(v->intervalInPhysTime, c.physInterval);
  }
}

// The interval's unit as the goals plot offers it: 0 travels, 1 iterations, 2 physical time.
TEST(FinishingView, TheIntervalsUnitSaysWhatItsSizeCounts) {
  const struct {
    int unit;
    bool travels, phys;
  } cases[] = {{0, true, false}, {1, false, false}, {2, false, true}, {3, false, false}};
  for (const auto& c : cases) {
    SConvergenceOptions o;
    o.ResetNumerics(false, 3, false, false);
    // The size stays 4 for each unit code, so the view labels the interval and does not convert
    // it. Code 3 sets neither flag, the same as iterations.
    o.numerics.p016 = 4, o.numerics.p017 = c.unit;
    const auto bytes = OptionsToBytes(o);
    const auto v = ReadFinishingView(bytes.data(), bytes.size());
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->intervalInTravels, c.travels) << c.unit;
    EXPECT_EQ(v->intervalInPhysTime, c.phys) << c.unit;
    EXPECT_EQ(v->intervalSize, 4.0);
  }
}

TEST(FinishingView, GoalRowsKeepOrderNamesAndANonNegativeSpread) {
  SConvergenceOptions o;
  // One identifier is lower case in braces and the other bare upper case, to show that the view
  // brings both to one form.
  const std::pair<const wchar_t*, double> goals[] = {{L"{ab-01}", 0.5}, {L"CD-02", -3.0}};
  for (const auto& [id, spread] : goals) {
    SGoalNamesInfo row;
    row.checked = spread > 0;
    row.valueA = spread;
    // Rows, identifiers and names belong together by index, so each goal adds one entry to all
    // three lists.
    o.goals.rows.push_back(row);
    o.goals.ids.push_back(CZNQString(id));
    o.goals.names.push_back(CZNQString(std::wstring(L"goal ") + id));
  }
  const auto bytes = OptionsToBytes(o);
  const auto v = ReadFinishingView(bytes.data(), bytes.size());
  ASSERT_TRUE(v.has_value());
  ASSERT_EQ(v->goalRows.size(), 2u);
  EXPECT_EQ(v->goalRows[0].id, "AB-01");
  // Only the identifier is normalised. The name keeps its braces and case.
  EXPECT_EQ(v->goalRows[0].name, L"goal {ab-01}");
  EXPECT_TRUE(v->goalRows[0].checked);
  EXPECT_EQ(v->goalRows[0].spread, 0.5);
  EXPECT_EQ(v->goalRows[1].id, "CD-02");
  EXPECT_FALSE(v->goalRows[1].checked);
  // The spread of -3.0 is raised to 0, and the row is still reported although it is unchecked.
  EXPECT_EQ(v->goalRows[1].spread, 0.0);
}

TEST(FinishingView, BytesThatAreNotOneWholeRecordGiveNothing) {
  auto bytes = OptionsToBytes(SConvergenceOptions{});
  // One missing byte is enough: the view gives no result at all, even though the conditions stand
  // early in the record and could still be read.
  bytes.pop_back();
  EXPECT_FALSE(ReadFinishingView(bytes.data(), bytes.size()).has_value());
  EXPECT_FALSE(ReadFinishingView(nullptr, 0).has_value());
}

}  // namespace
}  // namespace stabivo
