// Reading and writing block files, against files made by the independent generator script.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <numeric>

#include "fileio/c_file_io.h"
#include "fileio/report_printf.h"
#include "fileio/tests/fixture_files.h"

using namespace fileio_test;

namespace {

// Bytes 0 to 99, the payload expected of block 1 in the fixtures and also written as block 1 by
// the tests below, so one comparison serves both directions.
std::vector<std::uint8_t> Hundred() {
  std::vector<std::uint8_t> v(100);
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// JSON object keys are texts, so the file positions are parsed back to numbers. An entry "2": 112
// becomes 2 -> 112, a free stretch of 112 bytes from position 2, the same shape free_blocks()
// returns.
std::map<std::uint64_t, std::uint64_t> FreeFromJson(const nlohmann::json& j) {
  std::map<std::uint64_t, std::uint64_t> out;
  for (auto it = j.begin(); it != j.end(); ++it) out[std::stoull(it.key())] = it.value().get<std::uint64_t>();
  return out;
}

// Two lower-case digits per byte, high half first, to match the script's payload_hex: {9, 8, 7}
// gives "090807", with the leading zeros kept.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (auto b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// The width is not taken from the file: the reader is told it in the constructor, so a case has to
// pair a file with the width it was made with.
struct LayoutCase {
  const char* file;
  bool wide;
};

class BlockLayout : public ::testing::TestWithParam<LayoutCase> {};

}  // namespace

// Block 2 is asked for before block 1, and the second round asks for it again after the read
// position has passed both. Lookups must therefore go by id through the index and not depend on
// where the last read stopped.
TEST_P(BlockLayout, BlocksReadByIdInAnyOrderAndTwice) {
  C_file_io f(GetParam().wide);
  ASSERT_TRUE(f.open(FixtureDir() / GetParam().file, "rb"));
  EXPECT_TRUE(f.is_mapped());
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(f.dft_begin_r(2));
    std::int32_t ints[5];
    f.read(ints, 5);
    EXPECT_EQ(std::vector<std::int32_t>(ints, ints + 5), (std::vector<std::int32_t>{1, -2, 3, -4, 5}));
    EXPECT_EQ(ReadBlock(f, 1, 100), Hundred());
  }
  // An id that is not there is an ordinary answer, false, and not an exception. The miss must not
  // cost the index that earlier lookups built.
  EXPECT_FALSE(f.dft_begin_r(3));
  EXPECT_FALSE(f.block_index().empty());  // built once, kept after a miss
}

INSTANTIATE_TEST_SUITE_P(Files, BlockLayout,
                         ::testing::Values(LayoutCase{"wide_dir.blk", true},
                                           LayoutCase{"narrow_dir.blk", false},
                                           LayoutCase{"wide_nodir.blk", true},
                                           LayoutCase{"narrow_nodir.blk", false},
                                           LayoutCase{"bad_trailer.blk", true}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name, so the text is cut at the dot: "wide_dir.blk" becomes
                           // "wide_dir".
                           std::string n = info.param.file;
                           return n.substr(0, n.find('.'));
                         });

TEST(BlockFile, DirectoryListsEveryLiveBlockAndItself) {
  C_file_io f(true);
  ASSERT_TRUE(f.open(FixtureDir() / "wide_dir.blk", "rb"));
  // The index is filled by the first lookup and not by open, so some block has to be asked for
  // before block_index() is inspected.
  ASSERT_TRUE(f.dft_begin_r(1));
  const auto decoded = DecodeWithScript(FixtureDir() / "wide_dir.blk");
  ASSERT_EQ(decoded["via"], "directory");
  // With equal counts, walking the reader's own index below is enough: an entry the reader lacks
  // would already show here.
  EXPECT_EQ(f.block_index().size(), decoded["blocks"].size());
  for (auto& [id, extent] : f.block_index()) {
    const auto& b = decoded["blocks"][std::to_string(id)];
    EXPECT_EQ(extent.first, b["position"].get<std::uint64_t>()) << id;
    EXPECT_EQ(extent.second, b["size"].get<std::uint64_t>()) << id;
  }
}

// Runs over four files, both widths with and without a directory, because the rule that the last
// copy wins has to hold however the index was built.
TEST(BlockFile, LaterDuplicateIsLiveAndEarlierOnesAreFree) {
  for (const bool wide : {true, false}) {
    for (const std::string kind : {"dup_dir", "dup_nodir"}) {
      const std::string name = std::string(wide ? "wide_" : "narrow_") + kind + ".blk";
      SCOPED_TRACE(name);
      C_file_io f(wide);
      ASSERT_TRUE(f.open(FixtureDir() / name, "rb"));
      const auto payload = ReadBlock(f, 7, 7);
      EXPECT_EQ(std::string(payload.begin(), payload.end()), "second!");
      EXPECT_EQ(f.free_blocks(), FreeFromJson(Expected()[name]["free"]));
      // Dead space is reported through free_blocks() alone. Indexed as well, it would look like a
      // block that could be read.
      EXPECT_EQ(f.block_index().count(C_file_io::kDeadSpaceId), 0u);
    }
  }
}

// Reversal goes by element width, so a 4-byte and a 2-byte type are both tried. Read unreversed,
// 10 (0x0000000A) would come out as 167772160 and 1234 (0x04D2) as -11772.
TEST(BlockFile, ByteSwappedFileReadsItsElementsReversed) {
  C_file_io f(false);
  f.set_swapped(true);
  ASSERT_TRUE(f.open(FixtureDir() / "narrow_swapped.blk", "rb"));
  ASSERT_TRUE(f.dft_begin_r(5));
  std::int32_t v[3];
  f.read(v, 3);
  EXPECT_EQ(v[0], 10);
  EXPECT_EQ(v[1], -20);
  EXPECT_EQ(v[2], 30);
  ASSERT_TRUE(f.dft_begin_r(6));
  std::int16_t s = 0;
  f.read(s);
  EXPECT_EQ(s, 1234);
}

TEST(BlockFile, ByteSwappedFilesFindTheirDirectory) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide);
    C_file_io f(wide);
    // The byte order is another thing the reader is told, here before the file is opened, as
    // nothing can be looked up until ids and lengths are read the right way round.
    f.set_swapped(true);
    ASSERT_TRUE(f.open(FixtureDir() / (wide ? "wide_swapped_dir.blk" : "narrow_swapped_dir.blk"), "rb"));
    ASSERT_TRUE(f.dft_begin_r(5));
    std::int32_t v[3];
    f.read(v, 3);
    EXPECT_EQ(std::vector<std::int32_t>(v, v + 3), (std::vector<std::int32_t>{10, -20, 30}));
    // The table's id, -100, is 0xFFFFFF9C; left reversed it would be 0x9CFFFFFF and not be found
    // under this key. So the ids of the index are turned round too, not just payload elements.
    EXPECT_EQ(f.block_index().count(C_file_io::kFreeTableId), 1u);
  }
}

TEST(BlockFile, ServiceIdsAreRefusedBeforeTheFileIsTouched) {
  C_file_io f(true);
  ASSERT_TRUE(f.open(FixtureDir() / "wide_nodir.blk", "rb"));
  // The ids of the free table, the directory and dead space, in that order. They are refused for
  // writing as well, since a caller's block under one of them would be taken for a service block.
  for (const int id : {-100, -101, -99}) {
    SCOPED_TRACE(id);
    ExpectThrowText<c_QJ_io_error_logic>(
        [&] { f.dft_begin_r(id); },
        "C_file_io::dft_begin_r(protected): This block id is already taken by a service block. If you are "
        "trying to read a service block, use C_file_io interface functions regarding required block "
        "instead.");
    EXPECT_THROW(f.dft_begin_w(id), c_QJ_io_error_logic);
  }
  // A lookup would have built the index, so an empty one shows that the refusal came first.
  EXPECT_TRUE(f.block_index().empty());
}

// Two bytes leave nothing to read as a trailer or a header, and that is a read error. A file that
// has the bytes but no valid header answers false instead, as the junk file further down shows.
TEST(BlockFile, FormatWordOnlyFailsWithTheReadMessage) {
  C_file_io f(true);
  ASSERT_TRUE(f.open(FixtureDir() / "format_only.blk", "rb"));
  ExpectThrowText<c_QJ_io_error>([&] { f.dft_begin_r(1); },
                                 "C_file_io::read_nozengine_impl: unable to read requested size");
}

TEST(BlockFile, TruncatedLastBlockIsFoundButItsPayloadFails) {
  C_file_io f(true);
  ASSERT_TRUE(f.open(FixtureDir() / "truncated.blk", "rb"));
  EXPECT_EQ(ReadBlock(f, 1, 100), Hundred());
  // Beginning a block reads its header and does not check that the payload is there. A true here
  // promises nothing about the length, so the reads that follow must be ready for an exception.
  ASSERT_TRUE(f.dft_begin_r(2));
  std::uint8_t buf[100];
  EXPECT_THROW(f.read(buf, 100), c_QJ_io_error);
}

// Damaged and hostile files: every one ends quickly with an answer or a read error.
TEST(BlockFile, HostileHeadersAndCountsEndQuickly) {
  // One time limit covers all the files below: a loop driven by a count or length taken from a
  // damaged file would show up here. The steady clock is used because it does not jump when the
  // system time is set.
  const auto start = std::chrono::steady_clock::now();
  {
    C_file_io f(false);
    ASSERT_TRUE(f.open(FixtureDir() / "negative_length.blk", "rb"));
    EXPECT_TRUE(f.dft_begin_r(1));
    EXPECT_FALSE(f.dft_begin_r(3));  // behind the broken header: unreachable
  }
  {
    C_file_io f(true);
    ASSERT_TRUE(f.open(FixtureDir() / "placeholder_length.blk", "rb"));
    // Block 2 was never ended: the walk stops at it rather than reading its payload
    // (whose first bytes look like a header of block 1) as further headers.
    ASSERT_TRUE(f.dft_begin_r(1));
    std::int32_t ints[5];
    f.read(ints, 5);
    EXPECT_EQ(std::vector<std::int32_t>(ints, ints + 5), (std::vector<std::int32_t>{1, -2, 3, -4, 5}));
    // Position 2 is the real block 1, directly behind the format word. Had the walk gone on into
    // block 2's payload, the lookalike header there would have replaced it, since a later
    // duplicate wins.
    EXPECT_EQ(f.block_index().at(1).first, 2u);
    // The unfinished block is itself indexed; only what lies behind it is out of reach.
    EXPECT_TRUE(f.dft_begin_r(2));
  }
  {
    C_file_io f(true);
    ASSERT_TRUE(f.open(FixtureDir() / "huge_dir_count.blk", "rb"));
    // Refused on the count itself, before a single entry is read.
    ExpectThrowText<c_QJ_io_error>([&] { f.dft_begin_r(1); },
                                   "C_file_io::ReadBlockDirectory: block count exceeds the file size");
  }
  {
    // Damage to the free table costs only the knowledge of free space. Damage to the directory, as
    // in the files before and after this one, makes the lookup itself throw.
    C_file_io f(true);
    ASSERT_TRUE(f.open(FixtureDir() / "huge_free_count.blk", "rb"));
    EXPECT_EQ(ReadBlock(f, 1, 100), Hundred());  // the blocks survive a damaged free table
    EXPECT_TRUE(f.free_blocks().empty());        // whose count is refused before any entry
  }
  {
    C_file_io f(true);
    ASSERT_TRUE(f.open(FixtureDir() / "entry_beyond_end.blk", "rb"));
    EXPECT_THROW(f.dft_begin_r(1), c_QJ_io_error);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(BlockFile, ADirectoryThatBreaksOffFailsEveryLookUpNotJustTheFirst) {
  C_file_io f(true);
  ASSERT_TRUE(f.open(FixtureDir() / "short_directory.blk", "rb"));
  // The second attempt is the point of the test. If the entries read before the break stayed in
  // the index, it would count as built, and the next lookup would answer from half a directory
  // without any error.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    ExpectThrowText<c_QJ_io_error>([&] { f.dft_begin_r(1); },
                                   "C_file_io::read_zengine_impl: unable to read requested size");
    EXPECT_TRUE(f.block_index().empty());
  }
}

TEST(BlockFile, EveryPrefixOfAFileReadsOrFailsCleanly) {
  const std::string whole = ReadAll(FixtureDir() / "wide_dup_dir.blk");
  const auto dir = NewTempDir("prefix");
  // Runs from the empty file (n = 0) to the whole one. For every length, an answer or
  // c_QJ_io_error is accepted; another exception type escapes the catch and fails the test.
  for (size_t n = 0; n <= whole.size(); ++n) {
    const auto path = dir / "cut.blk";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the reader opens the path. The reader in turn closes at the end of the round, before the
    // next cut is written.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(whole.data(), static_cast<std::streamsize>(n));
    C_file_io f(true);
    ASSERT_TRUE(f.open(path, "rb"));
    try {
      if (f.dft_begin_r(7)) {
        std::uint8_t buf[7];
        f.read(buf, 7);
      }
      f.dft_begin_r(8);
    } catch (const c_QJ_io_error&) {
    }
  }
}

TEST(BlockFile, MisplacedHeaderGivesFalseAndLeavesTheReadPositionAtIt) {
  // Block 1's directory entry is made to point at block 2's header.
  std::string data = ReadAll(FixtureDir() / "wide_dir.blk");
  C_file_io probe(true);
  ASSERT_TRUE(probe.open(FixtureDir() / "wide_dir.blk", "rb"));
  ASSERT_TRUE(probe.dft_begin_r(1));
  const auto pos2 = probe.block_index().at(2).first;
  // Rewrite with the generator's layout: swap the two blocks' ids in place.
  std::int32_t two = 2;
  // Offset 2 is the id field of the first header, right after the format word. Only these four
  // bytes change, so the directory still sends id 1 to position 2, where the header now says 2.
  std::memcpy(&data[2], &two, 4);
  const auto dir = NewTempDir("misplaced");
  std::ofstream(dir / "m.blk", std::ios::binary)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
  C_file_io f(true);
  ASSERT_TRUE(f.open(dir / "m.blk", "rb"));
  EXPECT_FALSE(f.dft_begin_r(1));
  // The header was read to compare its id, yet the position is back at its start and not at 14,
  // behind it.
  EXPECT_EQ(f.tellr(), 2u);
  EXPECT_TRUE(f.dft_begin_r(2));
  // A successful begin leaves the position at the payload, behind the 12 header bytes of a wide
  // file: 4 for the id and 8 for the length.
  EXPECT_EQ(f.tellr(), pos2 + 12);
}

// ---- writing ----

namespace {

// Writes the format word 7, block 1 with Hundred(), and block 9 with two doubles, a compressed run
// and a plain integer. The service blocks are added when the file closes on return. A failed
// ASSERT leaves only this helper, not the calling test, as with any void function under
// GoogleTest.
void WriteSample(const std::filesystem::path& path, bool wide) {
  C_file_io f(wide);
  ASSERT_TRUE(f.open(path, "wb"));
  const std::uint8_t word[2] = {7, 0};
  f.write(word, 2);
  const auto hundred = Hundred();
  ASSERT_TRUE(f.dft_begin_w(1));
  f.write(hundred.data(), hundred.size());
  ASSERT_TRUE(f.dft_end());
  ASSERT_TRUE(f.dft_begin_w(9));
  const double d[2] = {1.5, -2.25};
  f.write(d, 2);
  {
    // The braces matter: the compressed stretch ends with the scope, so the integer after it is
    // written plain. The flag is false for writing and true for the reading scope in the test
    // below.
    C_file_ZIP_scope zip(f, false);
    std::vector<std::uint8_t> many(10000);
    // The product is taken before the remainder, so values stay below 13 and repeat every 13
    // bytes, which fits a byte and compresses well. The last one is 9999 * 7 % 13 = 69993 % 13 =
    // 1.
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::uint8_t>(i * 7 % 13);
    f.write(many.data(), many.size());
  }
  const std::int32_t tail = 4242;
  f.write(&tail, 1);
  ASSERT_TRUE(f.dft_end());
}

}  // namespace

TEST(BlockFileWriting, TheGeneratorDecodesWhatWeWriteAndAgrees) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide);
    const auto path = NewTempDir("write") / "out.blk";
    WriteSample(path, wide);
    const auto decoded = DecodeWithScript(path, wide);
    ASSERT_EQ(decoded["via"], "directory");
    EXPECT_EQ(decoded["format_word"], 7);
    EXPECT_EQ(decoded["blocks"]["1"]["payload_hex"], Hex(Hundred()));
    EXPECT_EQ(decoded["blocks"]["1"]["position"], 2);
    EXPECT_EQ(decoded["blocks"].size(), 4u);  // 1, 9, -100, -101
    // The last bytes are the trailer: its size, then -101.
    const std::string bytes = ReadAll(path);
    // Copied out with memcpy because the trailer sits at whatever offset the blocks before it
    // left, which need not be aligned for an integer.
    std::int32_t last_id = 0;
    std::memcpy(&last_id, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(last_id, -101);
    // The trailer size places the directory block: it ends the file, B = trailer size + header.
    const std::uint64_t h = wide ? 12 : 8;
    std::int64_t trailer_size = 0;
    if (wide) {
      std::memcpy(&trailer_size, bytes.data() + bytes.size() - 12, 8);
    } else {
      std::int32_t narrow = 0;
      std::memcpy(&narrow, bytes.data() + bytes.size() - 8, 4);
      trailer_size = narrow;
    }
    // The size in the trailer does not count the directory block's own header, hence the added h.
    // In a wide file a trailer size of 100 would put the start of the directory 112 bytes before
    // the end.
    EXPECT_EQ(static_cast<std::uint64_t>(trailer_size) + h,
              bytes.size() - decoded["blocks"]["-101"]["position"].get<std::uint64_t>());
    // The directory block's extent reaches exactly to the end of the file, so the trailer is
    // counted inside the block and nothing may follow it.
    EXPECT_EQ(decoded["blocks"]["-101"]["position"].get<std::uint64_t>() +
                  decoded["blocks"]["-101"]["size"].get<std::uint64_t>(),
              bytes.size());
    // No block was written twice, so nothing was given up as dead space.
    EXPECT_TRUE(decoded["free"].empty());
    // And we read it back the same way.
    C_file_io f(wide);
    ASSERT_TRUE(f.open(path, "rb"));
    EXPECT_EQ(ReadBlock(f, 1, 100), Hundred());
    ASSERT_TRUE(f.dft_begin_r(9));
    double d[2];
    f.read(d, 2);
    EXPECT_EQ(d[1], -2.25);
    {
      C_file_ZIP_scope zip(f, true);
      std::vector<std::uint8_t> many(10000);
      f.read(many.data(), many.size());
      EXPECT_EQ(many[9999], 9999 * 7 % 13);
    }
    std::int32_t tail = 0;
    // Comes out right only if the compressed reader took exactly its own bytes: one too many or
    // too few and this integer would be read from the wrong place.
    f.read(&tail, 1);
    EXPECT_EQ(tail, 4242);
    for (auto& [id, extent] : f.block_index()) {
      EXPECT_EQ(extent.first, decoded["blocks"][std::to_string(id)]["position"].get<std::uint64_t>());
      EXPECT_EQ(extent.second, decoded["blocks"][std::to_string(id)]["size"].get<std::uint64_t>());
    }
  }
}

TEST(BlockFileWriting, UpdateRewritesTheTailWhereTheOldTableStood) {
  const auto path = NewTempDir("update") / "u.blk";
  WriteSample(path, true);
  std::uint64_t old_table = 0;
  {
    C_file_io r(true);
    ASSERT_TRUE(r.open(path, "rb"));
    r.dft_begin_r(1);
    old_table = r.block_index().at(-100).first;
  }
  const auto before = std::filesystem::file_size(path);
  {
    // No block is added; leaving the scope closes the file, and that alone lays down the service
    // blocks. A second table appended behind the old one would make the file grow and move the
    // -100 entry, which the checks below rule out.
    C_file_io f(true);
    ASSERT_TRUE(f.open(path, c_file_io::internal::kModeIn | c_file_io::internal::kModeOut |
                                 c_file_io::internal::kModeBinary));
    EXPECT_TRUE(f.is_read_write());
  }
  EXPECT_EQ(std::filesystem::file_size(path), before);
  C_file_io r(true);
  ASSERT_TRUE(r.open(path, "rb"));
  EXPECT_EQ(ReadBlock(r, 1, 100), Hundred());
  EXPECT_EQ(r.block_index().at(-100).first, old_table);
}

TEST(BlockFileWriting, UpdateAddsBlocksAndKeepsTheOldOnes) {
  const auto path = NewTempDir("update_add") / "u.blk";
  WriteSample(path, true);
  {
    C_file_io f(true);
    ASSERT_TRUE(f.open(path, c_file_io::internal::kModeIn | c_file_io::internal::kModeOut));
    ASSERT_TRUE(f.dft_begin_w(1));  // a new copy of block 1
    // Three bytes would fit into the old block 1, but the new copy must not be written over it:
    // the old place is to turn up as free space.
    const std::uint8_t small[3] = {9, 8, 7};
    f.write(small, 3);
    ASSERT_TRUE(f.dft_end());
  }
  const auto decoded = DecodeWithScript(path);
  ASSERT_EQ(decoded["via"], "directory");
  EXPECT_EQ(decoded["blocks"]["1"]["payload_hex"], "090807");
  EXPECT_TRUE(decoded["blocks"].contains("9"));
  // Position 2 is where block 1 first stood, and 112 is its 12-byte header plus 100 bytes of
  // payload. Free extents count the header, as the index extents do.
  EXPECT_EQ(decoded["free"]["2"], 112);  // the old copy of block 1 is dead space
}

TEST(BlockFileWriting, AFileRewrittenShorterIsTruncated) {
  // A stale tail after the directory: a dead-space block and the old trailer bytes.
  const auto path = NewTempDir("shrink") / "s.blk";
  WriteSample(path, true);
  {
    // Adds a 4-byte id, an 8-byte length and 5000 bytes, 5012 in all. The file then no longer ends
    // in a trailer.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    const std::int32_t dead = -99;
    const std::uint64_t len = 5000;
    out.write(reinterpret_cast<const char*>(&dead), 4).write(reinterpret_cast<const char*>(&len), 8);
    out << std::string(5000, 'x');
  }
  const auto grown = std::filesystem::file_size(path);
  {
    C_file_io f(true);
    ASSERT_TRUE(f.open(path, c_file_io::internal::kModeIn | c_file_io::internal::kModeOut));
  }
  // The file had grown by 5012 bytes, so the result must be less than 12 bytes longer than the
  // original: the stale tail is cut off and not merely marked as dead.
  EXPECT_LT(std::filesystem::file_size(path), grown - 5000);
  const auto decoded = DecodeWithScript(path);
  ASSERT_EQ(decoded["via"], "directory");
  EXPECT_EQ(decoded["blocks"]["1"]["payload_hex"], Hex(Hundred()));
  // A free extent that starts at or beyond the new end would describe space that was cut away.
  for (auto it = decoded["free"].begin(); it != decoded["free"].end(); ++it)
    EXPECT_LT(std::stoull(it.key()), decoded["size"].get<std::uint64_t>());
}

// An unmatched end is reported by the return value, not by an exception, so a caller has to look
// at it.
TEST(BlockFileWriting, EndWithoutBeginIsRefused) {
  const auto path = NewTempDir("end") / "e.blk";
  C_file_io f(true);
  ASSERT_TRUE(f.open(path, "wb"));
  EXPECT_FALSE(f.dft_end());
}

TEST(BlockFileWriting, AFullDiskIsAnErrorNotASilentSuccess) {
  // /dev/full is a Linux device on which writes fail for lack of space; where it does not exist
  // the test is skipped and not failed.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  C_file_io f(true);
  ASSERT_TRUE(f.open(std::filesystem::path("/dev/full"), "wb"));
  const std::uint8_t word[2] = {7, 0};
  f.write(word, 2);  // buffered: accepted for now
  ASSERT_TRUE(f.dft_begin_w(1));
  f.write(word, 2);
  // True even here: ending a block says nothing about the bytes having reached the disk. Only
  // Close tells, so a writer that needs to know must call it and not leave the closing to the
  // destructor.
  ASSERT_TRUE(f.dft_end());
  EXPECT_THROW(f.Close(), c_QJ_io_error);
  // A failed Close still gives up the file, so there is nothing left to try again on this object.
  EXPECT_FALSE(f.is_open());
}

TEST(BlockFile, NoDirectoryAndNoValidHeaderLeavesTheIndexEmpty) {
  // format word, then a header whose length steps backwards, then junk
  std::string bytes("\x07\x00", 2);
  const std::int32_t id = 5, length = -50;
  // The payload would start at 2 + 8 = 10, and a length of -50 would put the next header at -40.
  // The eight 'j' bytes fill the place of a narrow trailer, with an id of 0x6A6A6A6A and not -101.
  bytes.append(reinterpret_cast<const char*>(&id), 4).append(reinterpret_cast<const char*>(&length), 4);
  bytes += std::string(8, 'j');
  const auto path = NewTempDir("junk") / "j.blk";
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  C_file_io f(false);
  ASSERT_TRUE(f.open(path, "rb"));
  EXPECT_FALSE(f.dft_begin_r(5));
  EXPECT_TRUE(f.block_index().empty());
  EXPECT_FALSE(f.dft_begin_r(5));  // walks again, same answer
}

namespace {
// Keeps the report lines for inspection. The sink is registered by address, so it has to outlive
// its registration; the test below resets it to null before the object goes.
class LineSink : public report::IReportSink {
 public:
  void Print(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};
}  // namespace

TEST(BlockFileWriting, TheDestructorReportsAFailedCloseInsteadOfThrowing) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  LineSink sink;
  report::SetReportSink(&sink);
  {
    // The file is left open on purpose, so the close happens in the destructor. A destructor is
    // noexcept by default, and an exception leaving it would end the program, so the failure can
    // only be reported.
    C_file_io f(true);
    ASSERT_TRUE(f.open(std::filesystem::path("/dev/full"), "wb"));
    ASSERT_TRUE(f.dft_begin_w(1));
    ASSERT_TRUE(f.dft_end());
  }
  report::SetReportSink(nullptr);
  ASSERT_EQ(sink.lines.size(), 1u);
  // rfind with position 0 tests for a prefix; the path at the end of the message is left out of
  // the comparison.
  EXPECT_EQ(sink.lines[0].rfind("ERROR: C_file_io::dtor: C_file_io::Close: unable to write the file ", 0),
            0u);
}

TEST(BlockFileWriting, AnUpdateOfAFileWithADamagedDirectoryLeavesItUntouched) {
  const auto path = NewTempDir("damaged_update") / "d.blk";
  // Works on a copy, since an update opens the file for writing and the fixture is shared with
  // other tests.
  std::filesystem::copy_file(FixtureDir() / "huge_dir_count.blk", path);
  const std::string before = ReadAll(path);
  {
    C_file_io f(true);
    ASSERT_TRUE(f.open(path, c_file_io::internal::kModeIn | c_file_io::internal::kModeOut));
    // Without a readable directory, the update cannot tell where live blocks lie or where a new
    // table may go. It has to give up before the first write, which the comparison below checks
    // byte by byte.
    EXPECT_THROW(f.Close(), c_QJ_io_error);
  }
  EXPECT_EQ(ReadAll(path), before);
}

TEST(BlockFileWriting, AnUpdateNeverWritesOverALiveBlockAfterTheOldTable) {
  // In this file the old free table stands between blocks 1 and 2. Writing the new tail in its
  // place, as the plain update does, would run over block 2, whether or not a block is added.
  for (const bool add_block : {false, true}) {
    SCOPED_TRACE(add_block);
    const auto path = NewTempDir("table_before_block") / "t.blk";
    std::filesystem::copy_file(FixtureDir() / "table_before_block.blk", path);
    {
      C_file_io f(true);
      ASSERT_TRUE(f.open(path, c_file_io::internal::kModeIn | c_file_io::internal::kModeOut));
      if (add_block) {
        ASSERT_TRUE(f.dft_begin_w(3));
        const std::uint8_t three[3] = {3, 3, 3};
        f.write(three, 3);
        ASSERT_TRUE(f.dft_end());
      }
    }
    const auto decoded = DecodeWithScript(path);
    ASSERT_EQ(decoded["via"], "directory");
    EXPECT_EQ(decoded["blocks"]["1"]["payload_hex"], Hex(Hundred()));
    // The integers 1, -2, 3, -4, 5 as little-endian 4-byte values; -2 is feffffff.
    EXPECT_EQ(decoded["blocks"]["2"]["payload_hex"], "01000000feffffff03000000fcffffff05000000");
    if (add_block) {
      EXPECT_EQ(decoded["blocks"]["3"]["payload_hex"], "030303");
    }
    C_file_io f(true);
    ASSERT_TRUE(f.open(path, "rb"));
    std::int32_t ints[5];
    ASSERT_TRUE(f.dft_begin_r(2));
    f.read(ints, 5);
    EXPECT_EQ(ints[4], 5);
    EXPECT_EQ(f.free_blocks().count(2 + 112), 1u);  // the old table, now dead space
  }
}

TEST(BlockFileWriting, ANarrowBlockBeyondAnInt32LengthIsRefusedNotMisrecorded) {
  const auto path = NewTempDir("narrow_long") / "n.blk";
  C_file_io f(false);
  ASSERT_TRUE(f.open(path, "wb"));
  const std::uint8_t word[2] = {7, 0};
  f.write(word, 2);
  ASSERT_TRUE(f.dft_begin_w(1));
  // A narrow header keeps the length in an int32, at most 2147483647. Seeking 2147483648 bytes
  // ahead and writing one more makes 2147483649, without filling the gap with real data.
  f.seekw(std::int64_t{1} << 31, c_file_io::internal::kSeekCurrent);  // a sparse 2 GiB payload
  f.write(word, 1);
  ExpectThrowText<c_QJ_io_error>([&] { f.dft_end(); },
                                 "C_file_io::dft_end: block too long for a narrow file");
  // Whether the close succeeds after the refused block is left open here; it is called so that the
  // file is released before it is removed.
  try {
    f.Close();
  } catch (const std::exception&) {
  }
  std::filesystem::remove(path);
}

namespace {
// Reading and writing together select the update in place, which keeps the existing blocks, unlike
// "wb".
constexpr int kUpdateMode =
    c_file_io::internal::kModeIn | c_file_io::internal::kModeOut | c_file_io::internal::kModeBinary;

void WriteBlock(C_file_io& f, std::int32_t id, const std::vector<std::uint8_t>& payload) {
  ASSERT_TRUE(f.dft_begin_w(id));
  f.write(payload.data(), payload.size());
  ASSERT_TRUE(f.dft_end());
}
}  // namespace

// A block that runs past the end of the file still reads as far as the file goes: an update in
// place would have to drop it, so it is refused, with or without new blocks, and the file stays
// byte for byte as it was. One file is cut inside its last block; the other is 4,110 bytes of
// "a", whose one block claims a length far beyond the file (longer than 4 KiB, so its first
// 4,096 bytes read whole).
TEST(BlockFileWriting, AnUpdateOfAFileWithABlockPastItsEndIsRefusedAndLeavesItAsItWas) {
  const auto dir = NewTempDir("cut_update");
  const auto cut_file = dir / "c.blk";
  {
    C_file_io f(true);
    ASSERT_TRUE(f.open(cut_file, "wb"));
    const std::uint8_t word[2] = {7, 0};
    f.write(word, 2);
    WriteBlock(f, 1, Hundred());
    WriteBlock(f, 2, std::vector<std::uint8_t>(4000, 2));
  }
  // Cut 50 bytes into block 2's payload: no directory, and a length beyond the file.
  const std::uint64_t cut = 2 + 112 + 12 + 50;
  std::filesystem::resize_file(cut_file, cut);
  {
    C_file_io r(true);
    ASSERT_TRUE(r.open(cut_file, "rb"));
    ASSERT_TRUE(r.dft_begin_r(2));
    // The index keeps the length the header claims, 12 + 4000, not the 62 bytes that are left.
    // That difference is how a block past the end can be recognised.
    EXPECT_EQ(r.block_index().at(2), C_file_io::BlockExtent(114, 4012));
  }
  const auto long_file = dir / "a.blk";
  std::ofstream(long_file, std::ios::binary) << std::string(4110, 'a');
  // Read as a wide file, bytes 0 and 1 are the format word, 2 to 5 the id and 6 to 13 the length,
  // all made of 'a' (0x61). That leaves 4110 - 14 = 4096 bytes of payload.
  const std::int32_t a_id = 0x61616161;
  struct Case {
    std::filesystem::path path;
    std::int32_t id;
    std::size_t readable;
  };
  for (const Case& c : {Case{cut_file, 2, 50}, Case{long_file, a_id, 4096}}) {
    for (const bool add_block : {false, true}) {
      SCOPED_TRACE(c.path.filename().string() + (add_block ? " with a block" : " without a block"));
      const auto copy = dir / ("copy-" + c.path.filename().string());
      std::filesystem::copy_file(c.path, copy, std::filesystem::copy_options::overwrite_existing);
      const std::string before = ReadAll(copy);
      // Opens the copy afresh at each call, so it sees what is on disk. Any failure gives an empty
      // vector.
      const auto readable = [&] {
        C_file_io r(true);
        EXPECT_TRUE(r.open(copy, "rb"));
        std::vector<std::uint8_t> bytes(c.readable);
        if (!r.dft_begin_r(c.id) || r.read(bytes.data(), bytes.size()) != bytes.size()) bytes.clear();
        return bytes;
      };
      const auto payload = readable();
      // Makes sure the first reading worked; otherwise two failed readings, both empty, would
      // compare equal at the end.
      ASSERT_EQ(payload.size(), c.readable);
      {
        C_file_io f(true);
        ASSERT_TRUE(f.open(copy, kUpdateMode));
        if (add_block) {
          EXPECT_THROW(f.dft_begin_w(3), c_QJ_io_error);
        }
        // Expected also after dft_begin_w has already thrown: the first refusal does not turn the
        // close into a success.
        EXPECT_THROW(f.Close(), c_QJ_io_error);
      }
      EXPECT_EQ(ReadAll(copy), before);
      EXPECT_EQ(readable(), payload);
    }
  }
}

TEST(BlockFileWriting, WritesAfterReadsInAnUpdateNeverLandOnLiveBlocks) {
  const auto path = NewTempDir("read_then_write") / "r.blk";
  // Different lengths and fill bytes, so a block written over another shows up in the payload
  // comparisons.
  const std::vector<std::uint8_t> two(40, 2), three(30, 3), four(20, 4);
  {
    C_file_io f(true);
    ASSERT_TRUE(f.open(path, "wb"));
    const std::uint8_t word[2] = {7, 0};
    f.write(word, 2);
    WriteBlock(f, 1, Hundred());
    WriteBlock(f, 2, two);
  }
  {
    C_file_io f(true);
    ASSERT_TRUE(f.open(path, kUpdateMode));
    EXPECT_EQ(ReadBlock(f, 1, 100), Hundred());  // the shared position now stands at block 2
    // Block 1 ends at 2 + 112 = 114, where block 2's header begins. Writing at the position the
    // read left would destroy block 2, so beginning a block for writing has to move behind the
    // live data first.
    WriteBlock(f, 3, three);
    EXPECT_EQ(ReadBlock(f, 2, two.size()), two);  // and now after it, before block 3
    // The same trap once more: block 2 ends at 114 + 52 = 166, and a write from there would land
    // on the block 3 just added, which no directory on disk lists yet.
    WriteBlock(f, 4, four);
  }
  const auto decoded = DecodeWithScript(path);
  ASSERT_EQ(decoded["via"], "directory");
  EXPECT_EQ(decoded["blocks"]["1"]["payload_hex"], Hex(Hundred()));
  EXPECT_EQ(decoded["blocks"]["2"]["payload_hex"], Hex(two));
  EXPECT_EQ(decoded["blocks"]["3"]["payload_hex"], Hex(three));
  EXPECT_EQ(decoded["blocks"]["4"]["payload_hex"], Hex(four));
  // The script and the reader check the result independently, so a mistake shared by our writer
  // and reader would still be noticed.
  C_file_io r(true);
  ASSERT_TRUE(r.open(path, "rb"));
  EXPECT_EQ(ReadBlock(r, 1, 100), Hundred());
  EXPECT_EQ(ReadBlock(r, 2, two.size()), two);
  EXPECT_EQ(ReadBlock(r, 3, three.size()), three);
  EXPECT_EQ(ReadBlock(r, 4, four.size()), four);
}
