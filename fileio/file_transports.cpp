/*
 * Carries out file access for the block library through one of two routes. A file opened for
 * reading alone is read by position through a descriptor, with two small cached windows; every
 * other mode goes through a std::fstream. The open overloads reduce names and modes to one form,
 * and CInternalIO::open then picks the route and records it in mapped_, which the read, seek and
 * tell methods consult. close resets all of that state, so the object can be opened again.
 * CDummyIOProvider refuses transfers and positioning by throwing.
 */
#include "fileio/file_transports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/base/text.h"
#include "fileio/file_io_errors.h"

namespace c_file_io::internal {

namespace {

std::uint64_t DefaultChunkSize() {
  long g = sysconf(_SC_PAGESIZE);
  if (g <= 0) g = 4096;
  const std::uint64_t gran = static_cast<std::uint64_t>(g);
  // Gives a whole number of pages just above 128 MiB: with 4096-byte pages, (32768 + 1) * 4096 =
  // 134221824.
  return (134217728ull / gran + 1) * gran;
}

const std::uint64_t g_default_chunk = DefaultChunkSize();
// Must stay below g_default_chunk, since variables in one source file are initialised in the order
// of their definitions.
std::uint64_t g_chunk = g_default_chunk;

std::ios::openmode ToStdMode(int bits) {
  std::ios::openmode m{};
  if (bits & kModeIn) m |= std::ios::in;
  if (bits & kModeOut) m |= std::ios::out;
  if (bits & kModeApp) m |= std::ios::app;
  if (bits & kModeBinary) m |= std::ios::binary;
  return m;
}

}  // namespace

std::uint64_t MappedChunkSize() { return g_chunk; }

void SetMappedChunkSizeForTesting(std::uint64_t bytes) {
  if (bytes == 0) {
    g_chunk = g_default_chunk;
    return;
  }
  const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  // Rounds down to whole pages but never below one: with 4096-byte pages, 10000 gives 8192 and 100
  // gives 4096.
  g_chunk = std::max<std::uint64_t>(page, bytes / page * page);
}

// ---- IFileIO: every form funnels into (wide name, mode bits, size) ----

bool IFileIO::open(const std::wstring& name, const char* mode, std::uint64_t size) {
  // The mode string is parsed before the final open is entered, so an unknown letter throws to the
  // caller instead of giving false.
  return open(name, CInternalIO::openmode_to_ios(mode), size);
}
bool IFileIO::open(const std::wstring& name, const char* mode) { return open(name, mode, 0); }
bool IFileIO::open(const std::wstring& name, int mode) { return open(name, mode, std::uint64_t{0}); }
bool IFileIO::open(const std::filesystem::path& name, const char* mode, std::uint64_t size) {
  return open(platform::WidePath(name), mode, size);
}
bool IFileIO::open(const std::filesystem::path& name, const char* mode) { return open(name, mode, 0); }
bool IFileIO::open(const std::filesystem::path& name, int mode, std::uint64_t size) {
  return open(platform::WidePath(name), mode, size);
}
bool IFileIO::open(const std::filesystem::path& name, int mode) {
  return open(platform::WidePath(name), mode, std::uint64_t{0});
}
bool IFileIO::open(const wchar_t* name, const char* mode, std::uint64_t size) {
  // A null name becomes an empty one, because building a std::wstring from a null pointer is
  // undefined. The UTF-16 forms guard their string view likewise.
  return open(std::wstring(name ? name : L""), mode, size);
}
bool IFileIO::open(const wchar_t* name, const char* mode) { return open(name, mode, 0); }
bool IFileIO::open(const wchar_t* name, int mode, std::uint64_t size) {
  return open(std::wstring(name ? name : L""), mode, size);
}
bool IFileIO::open(const wchar_t* name, int mode) { return open(name, mode, std::uint64_t{0}); }
bool IFileIO::open(const char16_t* name, const char* mode, std::uint64_t size) {
  return open(platform::FromUtf16(name ? std::u16string_view(name) : std::u16string_view()), mode, size);
}
bool IFileIO::open(const char16_t* name, const char* mode) { return open(name, mode, 0); }
bool IFileIO::open(const char16_t* name, int mode, std::uint64_t size) {
  return open(platform::FromUtf16(name ? std::u16string_view(name) : std::u16string_view()), mode, size);
}
bool IFileIO::open(const char16_t* name, int mode) { return open(name, mode, std::uint64_t{0}); }

// ---- CInternalIO ----

CInternalIO::CInternalIO() = default;

CInternalIO::~CInternalIO() { close(); }

// Each letter adds its bit, so "rb" gives kModeIn | kModeBinary and "rwb" adds kModeOut. A null
// string gives 0.
int CInternalIO::openmode_to_ios(const char* mode) {
  int bits = 0;
  for (const char* p = mode ? mode : ""; *p; ++p) {
    switch (*p) {
      case 'r':
        bits |= kModeIn;
        break;
      case 'w':
        bits |= kModeOut;
        break;
      case 'a':
        bits |= kModeApp;
        break;
      case 'b':
        bits |= kModeBinary;
        break;
      case '+':
        break;
      default:
        throw c_QJ_io_error_logic("CInternalIO::openmode_to_ios: Not implemented openmode!");
    }
  }
  return bits;
}

bool CInternalIO::open(const std::wstring& name, int mode, std::uint64_t size) {
  // One file per transport: a second open fails and leaves the open file, its name,
  // views and positions as they were, rather than answering true for the old file.
  if (is_open()) return false;
  read_position_ = 0;
  mapped_ = false;
  name_ = name;
  try {
    // Only plain reading takes the descriptor route; one more bit, such as kModeOut, sends the
    // file to the stream.
    if (mode == kModeIn || mode == (kModeIn | kModeBinary)) {
      size_ = 0;
      const std::string path = platform::PathFromWide(name).string();
      // Non-blocking, so that a named pipe in place of a file is refused instead of
      // waiting forever for a writer; only regular files are read this way.
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) return false;
      struct stat st {};
      if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
      }
      // Never more than the file holds.
      const std::uint64_t file_size = static_cast<std::uint64_t>(st.st_size);
      // Stored only once the file has been accepted. A refused descriptor is closed on the spot,
      // so close() cannot close it a second time.
      fd_ = fd;
      // For a file of 1000 bytes, a size of 0 gives 1000, 300 gives 300 and 5000 gives 1000.
      size_ = (size == 0 || size > file_size) ? file_size : size;
      for (auto& w : windows_) w = Window{};
      // Marks the descriptor route. The bytes come from pread, not from a memory mapping.
      mapped_ = true;
      mode_ |= kModeIn;
      return is_open();
    }
    stream_.clear();
    stream_.open(platform::PathFromWide(name), ToStdMode(mode));
    if (stream_.is_open()) mode_ |= mode;
  } catch (const std::exception&) {
    mapped_ = false;
  }
  return is_open();
}

// May be called repeatedly or on a transport that was never opened; the destructor relies on this.
void CInternalIO::close() {
  if (is_open()) {
    if (!mapped_) {
      stream_.close();
      stream_.clear();
    }
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  for (auto& w : windows_) w = Window{};
  mapped_ = false;
  mode_ = kModeBinary;
  size_ = 0;
  read_position_ = 0;
  name_.clear();
}

bool CInternalIO::is_open() const { return mapped_ || stream_.is_open(); }
std::wstring CInternalIO::file_name() const { return name_; }
// Judged by the mode bits with the binary bit removed, so it is true for reading alone and false
// once a write or append bit is set.
bool CInternalIO::is_mapped() const { return (mode_ & ~kModeBinary) == kModeIn; }
bool CInternalIO::can_read() const { return (mode_ & kModeIn) != 0; }
bool CInternalIO::can_write() const { return (mode_ & kModeOut) != 0; }
bool CInternalIO::is_append() const { return (mode_ & kModeApp) != 0; }
bool CInternalIO::is_read_write() const { return (mode_ & kModeIn) && (mode_ & (kModeOut | kModeApp)); }

// pread may deliver fewer bytes than asked, hence the loop. The result is all or nothing, but
// after a failure the buffer may be partly overwritten.
bool CInternalIO::ReadAt(void* buffer, std::uint64_t position, std::uint64_t count) {
  auto* out = static_cast<char*>(buffer);
  while (count > 0) {
    const ssize_t n = ::pread(fd_, out, count, static_cast<off_t>(position));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the file shrank under us, or a read error
    out += n;
    position += static_cast<std::uint64_t>(n);
    count -= static_cast<std::uint64_t>(n);
  }
  return true;
}

std::uint64_t CInternalIO::read(void* buffer, std::uint64_t position, std::uint64_t count) {
  // Testing the position first keeps size_ - position from wrapping. A read across the end is
  // shortened: 200 bytes asked at 900 of 1000 gives 100.
  if (!mapped_ || position > size_) return 0;
  const std::uint64_t c = std::min(count, size_ - position);
  if (c == 0) return 0;
  // Large reads go straight from the page cache into the caller's buffer. Small ones
  // (headers, GUIDs, the tail of a compressed stream) come from a page-sized window
  // of the file kept here, so identifying a file costs two or three system calls
  // (its head, its tail), not one per field.
  if (c >= kWindowBytes / 2) return ReadAt(buffer, position, c) ? c : 0;
  // A request must lie wholly inside one window. The test for empty bytes rejects windows that
  // were never filled or whose fill failed.
  const auto holds = [&](const Window& w) {
    return !w.bytes.empty() && position >= w.start && position + c <= w.start + w.bytes.size();
  };
  // Two windows, so that the head and the tail of a file do not push each other out.
  Window* window = holds(windows_[0]) ? &windows_[0] : holds(windows_[1]) ? &windows_[1] : nullptr;
  if (window == nullptr) {
    window = &windows_[1];  // the one used less recently
    std::uint64_t start = position / kWindowBytes * kWindowBytes;
    // A request that crosses the end of the aligned window starts the window instead. With
    // 4096-byte windows, 200 bytes at 4000 would end at 4200, so start becomes 4000.
    if (position + c > start + kWindowBytes) start = position;
    // Near the end, the window ends with the file: its tables and last blocks are
    // read backwards from there.
    if (size_ - start < kWindowBytes) start = size_ > kWindowBytes ? size_ - kWindowBytes : 0;
    const std::uint64_t length = std::min<std::uint64_t>(kWindowBytes, size_ - start);
    window->bytes.resize(static_cast<std::size_t>(length));
    if (!ReadAt(window->bytes.data(), start, length)) {
      // The old contents may be partly overwritten, so the window is emptied to keep later reads
      // from matching it.
      window->bytes.clear();
      return 0;
    }
    window->start = start;
  }
  // Keeps the window just used at index 0, which makes index 1 the one to replace next and lets
  // the copy below always use index 0.
  if (window != &windows_[0]) std::swap(windows_[0], windows_[1]);
  std::memcpy(buffer, windows_[0].bytes.data() + (position - windows_[0].start), static_cast<std::size_t>(c));
  return c;
}

std::uint64_t CInternalIO::read(void* buffer, std::uint64_t count) {
  if (!is_open()) return 0;
  if (is_read_write()) {
    // An earlier read that hit the end leaves error bits set, and the stream would refuse to read
    // until they are cleared. As with any std::fstream, callers need a seek between writing and
    // reading.
    stream_.clear();
    stream_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    return static_cast<std::uint64_t>(stream_.gcount());
  }
  const std::uint64_t n = read(buffer, read_position_, count);
  read_position_ += n;
  return n;
}

// Answers the full count or 0, never a partial count. The stream buffers, so a device error may
// first show up in flush.
std::uint64_t CInternalIO::write(const void* data, std::uint64_t count) {
  if (!stream_.is_open()) return 0;
  stream_.clear();
  stream_.write(static_cast<const char*>(data), static_cast<std::streamsize>(count));
  return stream_.good() ? count : 0;
}

int CInternalIO::flush() {
  if (stream_.is_open() && !mapped_) {
    stream_.flush();
    return stream_.good() ? 0 : -1;
  }
  return 0;
}

void CInternalIO::seekr(std::int64_t offset, int whence) {
  if (mapped_) {
    switch (whence) {
      case kSeekBegin:
        read_position_ = static_cast<std::uint64_t>(offset);
        break;
      case kSeekCurrent:
        // A negative offset works through unsigned wrap-around: 500 with -100 gives 400. The
        // position is not range-checked here; read returns 0 for one beyond size_.
        read_position_ += static_cast<std::uint64_t>(offset);
        break;
      default:
        // From the end, the offset counts backwards: 100 in a file of 1000 bytes gives 900. The
        // stream branches negate the offset to match.
        read_position_ = size_ - static_cast<std::uint64_t>(offset);
        break;
    }
    return;
  }
  stream_.clear();
  if (whence == kSeekBegin)
    stream_.seekg(offset, std::ios::beg);
  else if (whence == kSeekCurrent)
    stream_.seekg(offset, std::ios::cur);
  else
    stream_.seekg(-offset, std::ios::end);
}

void CInternalIO::seekw(std::int64_t offset, int whence) {
  stream_.clear();
  if (whence == kSeekBegin)
    stream_.seekp(offset, std::ios::beg);
  else if (whence == kSeekCurrent)
    stream_.seekp(offset, std::ios::cur);
  else
    stream_.seekp(-offset, std::ios::end);
}

// Moves the read position on the descriptor route and the write position on a stream; tell makes
// the same choice.
void CInternalIO::seek(std::int64_t offset, int whence) {
  if (!is_open()) return;
  if (mapped_)
    seekr(offset, whence);
  else
    seekw(offset, whence);
}

std::uint64_t CInternalIO::tellr() {
  if (mapped_) return read_position_;
  stream_.clear();
  const auto p = stream_.tellg();
  // A failed query is reported as 0, which a caller cannot tell from the start of the file.
  return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

std::uint64_t CInternalIO::tellw() {
  stream_.clear();
  const auto p = stream_.tellp();
  return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

std::uint64_t CInternalIO::tell() {
  if (!is_open()) return 0;
  return mapped_ ? tellr() : tellw();
}

// ---- CDummyIOProvider ----

namespace {
// Being noreturn, it lets the methods below that promise a value end without a return statement.
[[noreturn]] void Refuse() { throw c_QJ_io_error_logic("CDummyIOProvider: not implemented!"); }
}  // namespace

std::uint64_t CDummyIOProvider::read(void*, std::uint64_t, std::uint64_t) { Refuse(); }
std::uint64_t CDummyIOProvider::read(void*, std::uint64_t) { Refuse(); }
std::uint64_t CDummyIOProvider::write(const void*, std::uint64_t) { Refuse(); }
int CDummyIOProvider::flush() { Refuse(); }
void CDummyIOProvider::seekr(std::int64_t, int) { Refuse(); }
void CDummyIOProvider::seekw(std::int64_t, int) { Refuse(); }
void CDummyIOProvider::seek(std::int64_t, int) { Refuse(); }
std::uint64_t CDummyIOProvider::tellr() { Refuse(); }
std::uint64_t CDummyIOProvider::tellw() { Refuse(); }
std::uint64_t CDummyIOProvider::tell() { Refuse(); }

}  // namespace c_file_io::internal
