// File transports, compressed regions and the report printer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <functional>
#include <random>

#include "fileio/c_file_io.h"
#include "fileio/file_transports.h"
#include "fileio/internal/zengine.h"
#include "fileio/report_printf.h"
#include "fileio/tests/fixture_files.h"

using namespace c_file_io::internal;
using fileio_test::ExpectThrowText;
using fileio_test::NewTempDir;
using fileio_test::ReadAll;

namespace {

// The stream is a temporary, so it is flushed and closed at the end of its statement; the returned
// path names a finished file that can be opened at once.
std::filesystem::path WriteBytes(const std::string& tag, const std::string& bytes) {
  const auto p = NewTempDir(tag) / "f.bin";
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

// Position-dependent bytes, so data taken from a wrong offset shows up as a mismatch. i * 31 alone
// would repeat after 256 bytes and hide a shift by a page; the i / 7 term stretches the period to
// 1792. Byte 0 is 0, while byte 4096 is 585 & 0xFF = 73.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 7) & 0xFF);
  return s;
}

// Keeps each printed text as a separate entry, so tests can check both the wording and the number
// of Print calls. Declare it before its SinkGuard: the guard then goes first and the printer is
// not left pointing at a dead sink.
class CapturingSink : public report::IReportSink {
 public:
  void Print(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

// Unhooks the sink on every way out of a test, including the early return of a failed ASSERT. The
// destructor sets null instead of the former sink, so an inner guard would also unhook the sink of
// an outer one.
struct SinkGuard {
  explicit SinkGuard(report::IReportSink* s) { report::SetReportSink(s); }
  ~SinkGuard() { report::SetReportSink(nullptr); }
};

// Shrinks the mapped view size for one test. Passing 0 in the destructor ends the override even
// after a failed ASSERT, so later tests do not run with tiny views.
struct ChunkGuard {
  explicit ChunkGuard(std::uint64_t n) { SetMappedChunkSizeForTesting(n); }
  ~ChunkGuard() { SetMappedChunkSizeForTesting(0); }
};

}  // namespace

// ---- transports ----

TEST(Transport, ChunkIsTheSmallestGranuleMultipleAbove128MiB) {
  const auto chunk = MappedChunkSize();
  // 128 MiB is itself a multiple of the page size, so the bound must be strict. With 4096-byte
  // pages the one multiple that meets both checks is 134217728 + 4096 = 134221824.
  EXPECT_GT(chunk, 134217728u);
  EXPECT_LE(chunk - 134217728u, static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)));
}

TEST(Transport, MappedReadsSpanViewsAndStopAtTheEnd) {
  const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  // One page per view lets a file of a few pages cross view borders, which would otherwise take
  // more than 128 MiB.
  ChunkGuard small(page);
  // The sizes cover an empty file, files ending exactly on a view border, and one whose last view
  // is partly filled.
  for (const std::uint64_t size : {std::uint64_t{0}, page, 2 * page, 3 * page + 100}) {
    SCOPED_TRACE(size);
    const std::string content = Pattern(size);
    const auto path = WriteBytes("mapped", content);
    CInternalIO io;
    ASSERT_TRUE(io.open(path, "rb"));
    EXPECT_TRUE(io.is_mapped());
    std::string got(size, '\0');
    // Asking for 50 bytes too many must give a short count, not an exception. The buffer holds
    // just size bytes, so nothing may be stored past the count returned.
    EXPECT_EQ(io.read(got.data(), size + 50), size);
    EXPECT_EQ(got, content);
    if (size > page) {
      char ten[10];
      ASSERT_EQ(io.read(ten, page - 4, 10), 10u);  // 4 bytes from one view, 6 from the next
      EXPECT_EQ(std::string(ten, 10), content.substr(page - 4, 10));
    }
    // Reading exactly at the end yields 0 bytes. The seek below goes 10 bytes further, which is
    // accepted, and the read after it again yields 0.
    char c;
    EXPECT_EQ(io.read(&c, size, 1), 0u);
    io.seekr(static_cast<std::int64_t>(size + 10), kSeekBegin);
    EXPECT_EQ(io.read(&c, 1), 0u);
  }
}

TEST(Transport, ReadOnlyReadsOfEverySizeAndPlaceGiveTheFileBytes) {
  // Small reads come from windows of the file, large ones straight from it; reads
  // jump between head, tail and middle as the block reader does.
  for (const std::uint64_t size : {std::uint64_t{10}, std::uint64_t{4096}, std::uint64_t{3 * 4096 + 123}}) {
    SCOPED_TRACE(size);
    const std::string content = Pattern(size);
    const auto path = WriteBytes("windows", content);
    CInternalIO io;
    ASSERT_TRUE(io.open(path, "rb"));
    // Seeding with the file size makes the sequence of offsets and lengths the same on each run,
    // so a failure can be repeated.
    std::mt19937 random(static_cast<unsigned>(size));
    for (int i = 0; i < 2000; ++i) {
      // Offsets run from 0 to size + 1, which takes in the end of the file and one place beyond
      // it.
      const std::uint64_t at = random() % (size + 2);
      // Every 50th read may be as long as size + 9 bytes; the others stay below 40, zero included,
      // so both the small and the large path are taken in mixed order.
      const std::uint64_t n = i % 50 == 0 ? random() % (size + 10) : random() % 40;
      std::string got(n, '\0');
      // The test for at > size comes first because size - at is unsigned and would wrap to a huge
      // number. For size 10, a read of 20 at offset 7 should give 3 bytes, and one at offset 11
      // should give none.
      const std::uint64_t want = at > size ? 0 : std::min(n, size - at);
      ASSERT_EQ(io.read(got.data(), at, n), want) << at << " " << n;
      // The offset is capped at size because substr throws when its start lies past the end of the
      // string.
      ASSERT_EQ(got.substr(0, want), content.substr(std::min(at, size), want)) << at << " " << n;
    }
  }
}

TEST(Transport, SeekFromTheEndCountsBack) {
  const auto path = WriteBytes("seek", Pattern(100));
  CInternalIO io;
  ASSERT_TRUE(io.open(path, "rb"));
  // A positive offset with kSeekEnd moves towards the start, 100 - 12 = 88, the reverse of the
  // sign fseek uses. kSeekCurrent takes its sign as given, so -8 then leads to 80.
  io.seekr(12, kSeekEnd);
  EXPECT_EQ(io.tellr(), 88u);
  io.seekr(-8, kSeekCurrent);
  EXPECT_EQ(io.tellr(), 80u);
}

TEST(Transport, ModeTextsAndClose) {
  const auto dir = NewTempDir("modes");
  CInternalIO w;
  ASSERT_TRUE(w.open(dir / "w.bin", "wb"));
  EXPECT_FALSE(w.is_mapped());
  EXPECT_TRUE(w.can_write());
  EXPECT_FALSE(w.can_read());
  EXPECT_EQ(w.write("abc", 3), 3u);
  // Closing must also clear the name and the mapped state, not just the handle. The contents are
  // compared after this call, when the written bytes have reached the file.
  w.close();
  EXPECT_FALSE(w.is_open());
  EXPECT_TRUE(w.file_name().empty());
  EXPECT_FALSE(w.is_mapped());
  EXPECT_EQ(ReadAll(dir / "w.bin"), "abc");

  CInternalIO r;
  EXPECT_TRUE(r.open(dir / "w.bin", "r+"));  // the '+' adds nothing: read-only, mapped
  EXPECT_TRUE(r.is_mapped());
  EXPECT_FALSE(r.can_write());

  // An unknown mode text is a caller's mistake and throws, whereas the failed opens below are
  // ordinary results reported as false.
  ExpectThrowText<c_QJ_io_error_logic>([&] { CInternalIO::openmode_to_ios("rx"); },
                                       "CInternalIO::openmode_to_ios: Not implemented openmode!");
  CInternalIO missing;
  EXPECT_FALSE(missing.open(dir / "absent.bin", "rb"));
  // Opening for writing does not create a missing parent folder.
  EXPECT_FALSE(missing.open(dir / "absent" / "x.bin", "wb"));
}

TEST(Transport, ZeroTerminatedNamesOpenWithModeBits) {
  const auto path = WriteBytes("bits", Pattern(64));
  const std::wstring wide = path.wstring();
  const std::u16string units(wide.begin(), wide.end());  // the fixture path is ASCII
  // The unary plus turns each lambda into a plain function pointer. Without it the four lambdas
  // would have four different types and no common list type could be deduced.
  const auto tries = {
      +[](IFileIO& f, const std::wstring& w, const std::u16string&) { return f.open(w.c_str(), 0x21); },
      +[](IFileIO& f, const std::wstring& w, const std::u16string&) { return f.open(w.c_str(), 0x21, 10); },
      +[](IFileIO& f, const std::wstring&, const std::u16string& u) { return f.open(u.c_str(), 0x01); },
      +[](IFileIO& f, const std::wstring&, const std::u16string& u) { return f.open(u.c_str(), 0x21, 10); },
  };
  int n = 0;
  for (const auto& open : tries) {
    SCOPED_TRACE(n++);
    // A new object for each overload, since an object that already has a file open refuses another
    // open.
    C_file_io f(true);
    ASSERT_TRUE(open(f, wide, units));
    EXPECT_TRUE(f.is_mapped());
    EXPECT_EQ(f.file_name(), wide);
  }
}

TEST(Transport, ASecondOpenFailsAndKeepsTheOpenFile) {
  const auto dir = NewTempDir("reopen");
  const auto first = WriteBytes("reopen_src", "first file");
  // Both modes are tried because they use different transports: the file opened with "rb" is
  // mapped, the one opened with "wb" is not.
  for (const char* mode : {"rb", "wb"}) {
    SCOPED_TRACE(mode);
    CInternalIO io;
    const auto opened = std::string(mode) == "rb" ? first : dir / "w.bin";
    ASSERT_TRUE(io.open(opened, mode));
    const bool was_mapped = io.is_mapped();
    // The refusal has to come before the file system is touched: a "wb" open that got that far
    // would create other.bin, which is checked below.
    EXPECT_FALSE(io.open(dir / "other.bin", "wb"));
    EXPECT_FALSE(io.open(first, "rb"));
    EXPECT_TRUE(io.is_open());
    EXPECT_EQ(io.file_name(), opened.wstring());
    EXPECT_EQ(io.is_mapped(), was_mapped);
    EXPECT_FALSE(std::filesystem::exists(dir / "other.bin"));
    if (was_mapped) {
      // Matching state is not enough, so the original file is also used: ten bytes read here, or
      // three written in the other branch.
      char got[10];
      ASSERT_EQ(io.read(got, 10), 10u);
      EXPECT_EQ(std::string(got, 10), "first file");
    } else {
      EXPECT_EQ(io.write("abc", 3), 3u);
      io.close();
      EXPECT_EQ(ReadAll(opened), "abc");
    }
  }
  // The same rule seen through C_file_io, the class that callers work with.
  C_file_io f(true);
  ASSERT_TRUE(f.open(first, "rb"));
  EXPECT_FALSE(f.open(dir / "other.bin", "wb"));
  EXPECT_EQ(f.file_name(), first.wstring());
}

TEST(Transport, RefusingTransportRefusesEverything) {
  CDummyIOProvider d;
  char c;
  EXPECT_THROW(d.read(&c, 1), c_QJ_io_error_logic);
  EXPECT_THROW(d.write(&c, 1), c_QJ_io_error_logic);
  EXPECT_THROW(d.seekr(0, 0), c_QJ_io_error_logic);
  // This text also identifies the transport when it surfaces elsewhere: calling tellr() inside a
  // compressed region throws it too.
  ExpectThrowText<c_QJ_io_error_logic>([&] { d.tell(); }, "CDummyIOProvider: not implemented!");
}

// ---- compressed regions ----

namespace {

// Writes [format word][block 1: marker, region(content), marker] and returns the path.
std::filesystem::path WriteRegion(const std::string& content, bool wide = true) {
  const auto path = NewTempDir("zip") / "z.blk";
  C_file_io f(wide);
  EXPECT_TRUE(f.open(path, "wb"));
  const std::uint8_t word[2] = {7, 0};
  // Two raw bytes ahead of the block, which is why the block header starts at offset 2.
  f.write(word, 2);
  f.dft_begin_w(1);
  const std::int32_t before = 11, after = 22;
  // The count is in elements, so this writes four bytes. The markers on both sides of the region
  // show later whether a reader entered and left it at the right place.
  f.write(&before, 1);
  {
    // The scope must close before the second marker is written; its end completes the stream, and
    // a marker written earlier would go into the compressed data.
    C_file_ZIP_scope zip(f, false);
    f.write(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  }
  f.write(&after, 1);
  f.dft_end();
  return path;
}

}  // namespace

TEST(CompressedRegion, RoundTripAtBufferEdgesLeavesTheFileJustAfterTheStream) {
  // The sizes lie on and around multiples of the engine's 4096-byte buffer, with empty, one-byte
  // and many-buffer contents added.
  for (const size_t n : {0u, 1u, 4095u, 4096u, 4097u, 8192u, 100000u}) {
    SCOPED_TRACE(n);
    const std::string content = Pattern(n);
    const auto path = WriteRegion(content);
    C_file_io f(true);
    ASSERT_TRUE(f.open(path, "rb"));
    ASSERT_TRUE(f.dft_begin_r(1));
    std::int32_t marker = 0;
    f.read(&marker, 1);
    EXPECT_EQ(marker, 11);
    std::string got(n, '\0');
    {
      // Leaving this scope has to put the file right behind the stream. For n = 0 the read asks
      // for nothing, so the scope's end alone must get past the empty stream.
      C_file_ZIP_scope zip(f, true);
      f.read(reinterpret_cast<std::uint8_t*>(got.data()), n);
    }
    EXPECT_EQ(got, content);
    // Input the engine had taken beyond the stream and not given back would make this value differ
    // from 22.
    f.read(&marker, 1);
    EXPECT_EQ(marker, 22);
  }
}

TEST(CompressedRegion, AnEmptyRegionIsACompleteZlibStream) {
  const auto path = WriteRegion("");
  const std::string bytes = ReadAll(path);
  // payload: marker (4 bytes) after the 12-byte header at offset 2, then the stream
  const std::string stream = bytes.substr(2 + 12 + 4);
  // Some output room is offered although none should be used, so that inflate is not held up by a
  // full buffer.
  std::vector<unsigned char> out(16);
  uLongf n = out.size();
  z_stream zs{};
  ASSERT_EQ(inflateInit(&zs), Z_OK);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  zs.avail_in = static_cast<uInt>(stream.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(n);
  // Z_STREAM_END is returned only when the header, the final block and the checksum are present
  // and correct. Writing no bytes for an empty region would fail here.
  EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(zs.total_out, 0u);
  inflateEnd(&zs);
}

TEST(CompressedRegion, ReadingPastTheStreamIsAShortRead) {
  const auto path = WriteRegion("0123456789");
  C_file_io f(true);
  ASSERT_TRUE(f.open(path, "rb"));
  ASSERT_TRUE(f.dft_begin_r(1));
  std::int32_t marker;
  f.read(&marker, 1);
  C_file_ZIP_scope zip(f, true);
  // Twice the ten bytes the region holds. The shortfall is a c_QJ_io_error, as for bad data, and
  // not the logic error used for wrong calls.
  std::uint8_t buf[20];
  ExpectThrowText<c_QJ_io_error>([&] { f.read(buf, 20); },
                                 "C_file_io::read_zengine_impl: unable to read requested size");
}

TEST(CompressedRegion, AFileEndingInsideTheStreamIsReportedAtTheScopeEnd) {
  const std::string content = Pattern(50000);
  const auto full = WriteRegion(content);
  std::string bytes = ReadAll(full);
  const auto cut = NewTempDir("cutzip") / "c.blk";
  // Keeps the format word, block header and marker, 18 bytes in total, plus the first 300 bytes of
  // the compressed stream.
  std::ofstream(cut, std::ios::binary).write(bytes.data(), 2 + 12 + 4 + 300);
  CapturingSink sink;
  SinkGuard guard(&sink);
  C_file_io f(true);
  ASSERT_TRUE(f.open(cut, "rb"));
  ASSERT_TRUE(f.dft_begin_r(1));
  std::int32_t marker;
  f.read(&marker, 1);
  {
    // The read takes 100 of 50000 bytes, so the scope's end still has to run through the rest of
    // the stream and meets the end of the file there. It reports this through the sink instead of
    // throwing from a destructor.
    C_file_ZIP_scope zip(f, true);
    std::uint8_t buf[100];
    f.read(buf, 100);  // within what the cut file still holds
  }
  ASSERT_EQ(sink.lines.size(), 1u);
  // rfind with position 0 is a starts-with test; whatever follows the prefix is left open.
  EXPECT_EQ(sink.lines[0].rfind("ERROR: C_file_ZIP_scope::dtor: CZEngine::flush_in EOF ", 0), 0u);
  {
    // The failed end must still have released the engine, or this second region could not begin.
    // The sink was checked beforehand because this scope may report a line of its own when it
    // ends.
    C_file_ZIP_scope zip(f, true);
    std::vector<std::uint8_t> buf(content.size());
    EXPECT_THROW(f.read(buf.data(), buf.size()), c_QJ_io_error);
  }
}

TEST(CompressedRegion, WithoutASinkAFailedEndIsSilent) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const auto cut = NewTempDir("silent") / "c.blk";
  const std::string bytes = ReadAll(WriteRegion(Pattern(50000)));
  std::ofstream(cut, std::ios::binary).write(bytes.data(), 2 + 12 + 4 + 300);
  {
    // Destruction runs in reverse order, so the region ends while its file is still open, and both
    // are gone before the captured output is examined.
    C_file_io f(true);
    ASSERT_TRUE(f.open(cut, "rb"));
    ASSERT_TRUE(f.dft_begin_r(1));
    std::int32_t marker;
    f.read(&marker, 1);
    C_file_ZIP_scope zip(f, true);
    std::uint8_t buf[10];
    f.read(buf, 10);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(CompressedRegion, MisuseIsALogicError) {
  const auto path = WriteRegion(Pattern(100));
  C_file_io f(true);
  ASSERT_TRUE(f.open(path, "rb"));
  // Ending a region that was not begun throws, and the file stays usable for the calls that
  // follow.
  ExpectThrowText<c_QJ_io_error_logic>([&] { f.end_ZFILE(); }, "ZEngine is not initialized");
  ASSERT_TRUE(f.dft_begin_r(1));
  std::int32_t marker;
  f.read(&marker, 1);
  C_file_ZIP_scope zip(f, true);
  ExpectThrowText<c_QJ_io_error_logic>([&] { f.begin_read_ZFILE(); }, "begin_read_ZFILE is called twice");
  EXPECT_THROW(f.begin_write_ZFILE(), c_QJ_io_error_logic);
  ExpectThrowText<c_QJ_io_error_logic>([&] { f.tellr(); }, "CDummyIOProvider: not implemented!");
  ExpectThrowText<c_QJ_io_error_logic>(
      [&] {
        const std::int32_t x = 1;
        f.write(&x, 1);
      },
      "CZEngine::write unproper operation");
  // Full, correct contents after the refused calls show that none of them consumed stream bytes or
  // replaced the engine.
  std::uint8_t buf[100];
  f.read(buf, 100);  // the first region is still intact
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 100), Pattern(100));
}

TEST(CompressedRegion, ValuesInsideARegionAreNeverSwapped) {
  // Eight different bytes, so a swap would be visible: reversed, the value would read
  // 0x0807060504030201.
  const std::int64_t v64 = 0x0102030405060708;
  std::string content(reinterpret_cast<const char*>(&v64), 8);
  const auto path = WriteRegion(content);
  C_file_io f(true);
  ASSERT_TRUE(f.open(path, "rb"));
  ASSERT_TRUE(f.dft_begin_r(1));
  // Swapping is turned on after dft_begin_r, so the block header is read without it. The marker is
  // skipped by its four bytes instead of being read.
  f.set_swapped(true);
  f.seekr(4, kSeekCurrent);
  C_file_ZIP_scope zip(f, true);
  std::int64_t got = 0;
  f.read(&got, 1);
  EXPECT_EQ(got, v64);
}

TEST(CompressedRegion, EngineRefusesReadInWriteStateAndPositionedReads) {
  // No file is bound to this engine: both forms of read throw, while flush() has nothing to push
  // out and returns 0.
  CZEngine e(2);
  char c;
  EXPECT_THROW(e.read(&c, 1), c_QJ_io_error_logic);
  EXPECT_THROW(e.read(&c, 0, 1), c_QJ_io_error_logic);
  EXPECT_EQ(e.flush(), 0);
}

namespace {

// A disk that takes no byte: what the engine meets when the file system is full.
class RefusingChannel : public IRWProvider {
 public:
  // Returning 0 instead of throwing leaves it to the engine to notice the failure, so the tests
  // see the engine's own error text.
  std::uint64_t read(void*, std::uint64_t, std::uint64_t) override { return 0; }
  std::uint64_t read(void*, std::uint64_t) override { return 0; }
  std::uint64_t write(const void*, std::uint64_t) override { return 0; }
  int flush() override { return -1; }
};

// Opens the protected service-block entry points, as a subclass of the library would.
class ServiceFile : public C_file_io {
 public:
  // The using-declarations below make two protected members public, so a test can call them
  // directly.
  ServiceFile() : C_file_io(true) {}
  using C_file_io::dft_begin_r_service;
  using C_file_io::dft_begin_w_service;
};

// One row of the failure table. The flag logic selects the expected exception type: true for
// c_QJ_io_error_logic, false for c_QJ_io_error.
struct FailureCase {
  const char* name;
  std::function<void()> run;
  const char* text;
  bool logic;
};

}  // namespace

TEST(CompressedRegion, EveryFailureCarriesItsOwnText) {
  const auto region = WriteRegion(Pattern(100));
  const auto out = NewTempDir("texts") / "o.blk";
  // The lambdas hold these locals by reference, so they must be declared before the table and
  // outlive the loop that runs it.
  RefusingChannel refusing;
  // Left unopened: the engine needs a second channel to be bound, but these cases fail without
  // having a real file behind it.
  CInternalIO seek_channel;
  const std::vector<FailureCase> cases = {
      {"write engine bound twice",
       [&] {
         CZEngine e(2);
         e.set_write_FILE(refusing, seek_channel);
         e.set_write_FILE(refusing, seek_channel);
       },
       "CZEngine::set_write_FILE can set file stream only in closed state", true},
      {"read engine bound twice",
       [&] {
         CZEngine e(0);
         // The first binding succeeds and takes the engine out of its closed state; the second one
         // is what throws.
         e.set_read_FILE(refusing, seek_channel);
         e.set_read_FILE(refusing, seek_channel);
       },
       "CZEngine::set_read_FILE can set file stream only in closed state", true},
      {"read in a writing engine",
       [&] {
         CZEngine e(2);
         e.set_write_FILE(refusing, seek_channel);
         char c;
         e.read(&c, 1);
       },
       "CZEngine::read unproper operation", true},
      {"positioned read", [] { CZEngine(0).read(nullptr, 0, 1); },
       "CZEngine::read(dst, count, offset) not implemented!", true},
      {"compressed bytes refused by the disk",
       [&] {
         CZEngine e(2);
         e.set_write_FILE(refusing, seek_channel);
         const std::string bytes = Pattern(5000);  // the 4097th byte pushes the full buffer out
         e.write(bytes.data(), bytes.size());
       },
       "CZEngine::flush_out can't write", false},
      {"read of a stream whose file gives nothing",
       [&] {
         CZEngine e(0);
         // A channel that returns 0 bytes counts as the end of the file, and the stream is not
         // complete yet, so even one byte cannot be delivered.
         e.set_read_FILE(refusing, seek_channel);
         char c;
         e.read(&c, 1);
       },
       "CZEngine::flush_in EOF", false},
      {"second writing region",
       [&] {
         C_file_io f(true);
         ASSERT_TRUE(f.open(out, "wb"));
         C_file_ZIP_scope zip(f, false);
         f.begin_write_ZFILE();
       },
       "begin_write_ZFILE is called twice", true},
      {"plain write to a file opened for reading",
       [&] {
         C_file_io f(true);
         ASSERT_TRUE(f.open(region, "rb"));
         const std::int32_t x = 1;
         // The refused write comes back as a short count, so this is an I/O error. Writing inside
         // a reading region, by contrast, is a logic error.
         f.write(&x, 1);
       },
       "C_file_io::write_nozengine_impl: unable to write requested size", false},
      {"protected read of a data block",
       [&] {
         ServiceFile f;
         ASSERT_TRUE(f.open(region, "rb"));
         // Block 1 does exist in this file, so the refusal comes from its id not being registered
         // and not from a missing block.
         f.dft_begin_r_service(1);
       },
       "C_file_io::dft_begin_r(protected): reading unregistered service block! Please register the block id "
       "in m_dft_service_ids.",
       true},
      {"protected write of a data block",
       [&] {
         ServiceFile f;
         ASSERT_TRUE(f.open(out, "wb"));
         f.dft_begin_w_service(1);
       },
       "C_file_io::dft_begin_w(protected): writing unregistered service block! Please register the block id "
       "in m_dft_service_ids.",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The exception type is a template argument and has to be fixed at compile time, hence a
    // branch in place of a value from the table.
    if (c.logic)
      ExpectThrowText<c_QJ_io_error_logic>(c.run, c.text);
    else
      ExpectThrowText<c_QJ_io_error>(c.run, c.text);
  }
}

// ---- report printer ----

TEST(ReportPrinter, NoSinkMeansNoEffect) {
  // Depends on earlier tests having unhooked their sinks, which SinkGuard sees to. Both spellings
  // of the printer are tried.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ReportPrintf("ERROR: %s %s(%d)\n", "x", "y", 1);
  report_printf("%d\n", 5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ReportPrinter, RepeatsPassTenTimesThenAreSummarised) {
  CapturingSink sink;
  SinkGuard guard(&sink);
  // Ten of the 14 equal lines pass and four are held back. The total counts the whole run, 14, and
  // can be known only once a different text arrives, so it stands before "other text".
  for (int i = 0; i < 14; ++i) report_printf("line %d\n", 1);
  report_printf("other %s\n", "text");
  report_printf("other %s\n", "text");
  report_printf("third\n");
  std::vector<std::string> want(10, "line 1\n");
  want.push_back("... Skipping verbiage ...");
  want.push_back(" Total 14 lines\n");
  want.push_back("other text\n");
  want.push_back("other text\n");
  want.push_back("third\n");  // a run of two needs no summary
  EXPECT_EQ(sink.lines, want);
}

TEST(ReportPrinter, LongTextsAreFormattedWhole) {
  CapturingSink sink;
  SinkGuard guard(&sink);
  // The result is 3002 characters long and must arrive in a single Print call, neither cut off nor
  // split.
  const std::string big(3000, 'z');
  ReportPrintf("<%s>", big.c_str());
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0], "<" + big + ">");
}
