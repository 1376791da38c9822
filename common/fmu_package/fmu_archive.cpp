// The libzip writer of FMU archives.
#include "common/fmu_package/fmu_archive.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/files/atomic_file.h"

namespace fmu_package {

// The archive is written by libzip into a file descriptor that the platform's replacement
// opens: libzip's own path writer makes an unlocked "NAME.XXXXXX" temporary that a kill leaves
// behind and that nothing can tell from a live save's, and renames it unflushed.
struct ZipWriter::Output {
  std::filesystem::path destination;
  // Open only while Close runs its write callback, and -1 at all other times.
  int fd = -1;
  // The last failure of a callback command, which libzip fetches through ZIP_SOURCE_ERROR.
  zip_error_t error;
  Output() { zip_error_init(&error); }
  ~Output() { zip_error_fini(&error); }

  // Records the libzip code together with the current errno, so it must be called before anything
  // else can change errno. The -1 it returns is what tells libzip that the command failed.
  zip_int64_t Fail(int code) {
    zip_error_set(&error, code, errno);
    return -1;
  }

  // Serves libzip's requests on the archive as a data source; user is the Output given to
  // zip_source_function_create. The read side presents an empty file, and the write side works on
  // fd.
  static zip_int64_t Callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& out = *static_cast<Output*>(user);
    switch (command) {
      // The list ends at -1. The write commands in it are what let libzip treat the source as one
      // it can save to.
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
            ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
            ZIP_SOURCE_REMOVE, ZIP_SOURCE_ACCEPT_EMPTY, -1);
      case ZIP_SOURCE_STAT: {
        // A new archive: nothing to read.
        auto* st = static_cast<zip_stat_t*>(data);
        if (length < sizeof(zip_stat_t)) return out.Fail(ZIP_ER_INVAL);
        zip_stat_init(st);
        st->size = 0;
        // libzip looks at size only when its bit is set in valid.
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      // Nothing to do for these: Close opens and closes fd, ReplaceFileWith does the commit by
      // renaming, and ZipWriter owns the Output, so FREE must not delete it.
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_SEEK:
      case ZIP_SOURCE_FREE:
      case ZIP_SOURCE_COMMIT_WRITE:
      case ZIP_SOURCE_ROLLBACK_WRITE:
        return 0;
      // For a read, 0 means end of data.
      case ZIP_SOURCE_READ:
      case ZIP_SOURCE_TELL:
        return 0;
      case ZIP_SOURCE_ACCEPT_EMPTY:
        return 1;  // an archive without entries is written as one, not removed
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&out.error, data, length);
      case ZIP_SOURCE_BEGIN_WRITE:
        if (out.fd < 0) return out.Fail(ZIP_ER_INTERNAL);
        // lseek returns the new offset, so anything but 0 covers both an error and a wrong
        // position.
        if (::ftruncate(out.fd, 0) != 0 || ::lseek(out.fd, 0, SEEK_SET) != 0) return out.Fail(ZIP_ER_WRITE);
        return 0;
      case ZIP_SOURCE_WRITE:
        if (!platform::files::WriteAll(out.fd, std::string_view(static_cast<const char*>(data), length)))
          return out.Fail(ZIP_ER_WRITE);
        return static_cast<zip_int64_t>(length);
      // libzip moves back to complete an entry's header once its sizes and checksum are known, so
      // fd has to be seekable.
      case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &out.error);
        if (!args) return -1;
        if (::lseek(out.fd, static_cast<off_t>(args->offset), args->whence) < 0) return out.Fail(ZIP_ER_SEEK);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE: {
        // A move by 0 from the current position just reports that position.
        const off_t at = ::lseek(out.fd, 0, SEEK_CUR);
        if (at < 0) return out.Fail(ZIP_ER_TELL);
        return static_cast<zip_int64_t>(at);
      }
      case ZIP_SOURCE_REMOVE:
        // Asked only for an archive without entries, which ACCEPT_EMPTY keeps.
        return 0;
      default:
        zip_error_set(&out.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

// Splits at either separator and joins the components again with "/". For "/abs\x" the leading "/"
// flushes an empty part, "\" flushes "abs" and the final flush adds "x", giving "abs/x". A
// trailing separator is dropped as well.
std::optional<std::string> NormaliseEntryName(const std::string& name) {
  std::string out;
  std::string part;
  auto flush = [&]() -> bool {
    if (part.empty()) return true;
    // Compares whole components, so a name such as "a..b" passes.
    if (part == ".." || part == ".") return false;
    if (!out.empty()) out += '/';
    out += part;
    part.clear();
    return true;
  };
  for (char c : name) {
    // The name later goes to libzip as a C string, which would end at the NUL.
    if (c == '\0') return std::nullopt;
    if (c == '/' || c == '\\') {
      if (!flush()) return std::nullopt;
    } else {
      part += c;
    }
  }
  // The last component has no separator after it, so it is flushed here.
  if (!flush() || out.empty()) return std::nullopt;
  return out;
}

bool IsSafeStoredName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  std::size_t start = 0;
  while (start < name.size()) {
    const std::size_t end = name.find('/', start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // True also when the slash found is the final character: in "binaries/" end is 8 and the size
    // 9. In "a//" the first slash is not last, so the next part is empty and the name is refused.
    const bool last = end == std::string::npos || end + 1 == name.size();
    if (part.empty() || part == "." || part == "..") return false;
    if (part.find('\\') != std::string::npos || part.find(':') != std::string::npos ||
        part.find('\0') != std::string::npos)
      return false;
    if (last) break;
    start = end + 1;
  }
  return true;
}

ZipWriter::ZipWriter(const std::filesystem::path& destination) : output_(std::make_unique<Output>()) {
  output_->destination = destination;
  // A bare file name has no parent path and stands for the current folder.
  const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
  std::error_code ec;
  if (destination.filename().empty() || !std::filesystem::is_directory(folder, ec))
    throw std::runtime_error("cannot create " + destination.string() + ": no such folder");
  // The source keeps a plain pointer to the Output, which therefore has to outlive it.
  zip_source_t* source = zip_source_function_create(&Output::Callback, output_.get(), &output_->error);
  if (!source) throw std::runtime_error("cannot create " + destination.string() + ": " + zip_error_strerror(&output_->error));
  zip_error_t error;
  zip_error_init(&error);
  // ZIP_TRUNCATE starts from an empty archive. On success zip_ owns the source; on failure it is
  // still ours to free.
  zip_ = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  if (!zip_) {
    // Copied first, because the message text belongs to error and goes with zip_error_fini.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    zip_source_free(source);
    throw std::runtime_error("cannot create " + destination.string() + ": " + text);
  }
  zip_error_fini(&error);
}

// zip_ is still set unless zip_close has succeeded. This body runs before output_ is destroyed, so
// the callback still has its Output when the discard frees the source.
ZipWriter::~ZipWriter() {
  // Discarding leaves the destination as it was: nothing is written before Close.
  if (zip_) zip_discard(zip_);
}

std::string ZipWriter::Stored(const std::string& name) {
  const auto stored = NormaliseEntryName(name);
  if (!stored) throw std::runtime_error("the archive name '" + name + "' is refused");
  return *stored;
}

void ZipWriter::SetLevel(long long index, int level) {
  // A level of 0 or less leaves the entry with libzip's default compression.
  if (level > 0 && zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                            static_cast<zip_uint32_t>(level)) < 0)
    Fail("cannot set the compression");
}

void ZipWriter::SetTime(long long index) {
  if (mtime_ && zip_file_set_mtime(zip_, static_cast<zip_uint64_t>(index), *mtime_, 0) < 0)
    Fail("cannot set the modification time");
}

void ZipWriter::AddFolder(const std::string& name) {
  const std::string stored = Stored(name);
  // libzip appends the trailing "/" that marks a folder, which NormaliseEntryName has removed.
  const zip_int64_t index = zip_dir_add(zip_, stored.c_str(), ZIP_FL_ENC_UTF_8);
  if (index < 0) Fail("cannot add the folder " + stored);
  SetTime(index);
  ++entries_;
}

void ZipWriter::AddFile(const std::string& name, const std::filesystem::path& file, int level) {
  const std::string stored = Stored(name);
  // libzip reads the file only when closing: a file that cannot be opened now is refused now.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec) || ::access(file.c_str(), R_OK) != 0)
    throw std::runtime_error("cannot read " + file.string());
  // Start 0 and length -1 take the file from its beginning to its end.
  zip_source_t* source = zip_source_file(zip_, file.c_str(), 0, -1);
  if (!source) Fail("cannot read " + file.string());
  // With ZIP_FL_OVERWRITE a second entry of the same name replaces the first instead of failing.
  // The archive takes over the source only if this succeeds.
  const zip_int64_t index = zip_file_add(zip_, stored.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(source);
    Fail("cannot add " + stored);
  }
  SetLevel(index, level);
  SetTime(index);
  ++entries_;
}

void ZipWriter::AddBuffer(const std::string& name, std::string bytes, int level) {
  const std::string stored = Stored(name);
  // libzip reads the bytes when closing: it gets its own copy, freed by the source.
  char* copy = static_cast<char*>(std::malloc(bytes.size() ? bytes.size() : 1));
  // At least one byte is requested, so null means a failed allocation even when bytes is empty.
  if (!copy) Fail("out of memory for " + stored);
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  // The last argument makes the source free copy; if no source is created, copy is still ours.
  zip_source_t* source = zip_source_buffer(zip_, copy, bytes.size(), 1);
  if (!source) {
    std::free(copy);
    Fail("cannot add " + stored);
  }
  const zip_int64_t index = zip_file_add(zip_, stored.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    // Frees copy along with the source, so a separate free would release it twice.
    zip_source_free(source);
    Fail("cannot add " + stored);
  }
  SetLevel(index, level);
  SetTime(index);
  ++entries_;
}

// ReplaceFileWith supplies the temporary path, the lambda fills that file, and the result decides
// whether it replaces the destination. After a success zip_ is null and the writer is used up: no
// further Add or Close may follow.
void ZipWriter::Close() {
  std::string why;
  platform::files::ReplaceOptions options;
  options.keep_mode = true;
  options.points.before_rename = "zip_archive_before_rename";
  std::error_code error;
  const bool ok = platform::files::ReplaceFileWith(
      output_->destination,
      [&](const std::filesystem::path& temporary) {
        // Without O_CREAT the temporary must already exist, and O_NOFOLLOW refuses a symbolic link
        // in its place.
        output_->fd = ::open(temporary.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (output_->fd < 0) {
          why = std::strerror(errno);
          return false;
        }
        // All the writing happens here: libzip reads the added files and buffers and sends the
        // result through Output::Callback to fd.
        bool written = zip_close(zip_) == 0;
        if (written) {
          // A successful zip_close has freed the archive, so the destructor must not discard it.
          // After a failure the archive still exists and zip_ stays set for that.
          zip_ = nullptr;
          // libzip writes nothing for an archive without entries: the end record alone.
          static constexpr char kEmpty[22] = {'P', 'K', 5, 6};
          if (entries_ == 0 && !platform::files::WriteAll(output_->fd, std::string_view(kEmpty, sizeof kEmpty))) {
            written = false;
            why = std::strerror(errno);
          }
        } else {
          why = zip_strerror(zip_);
        }
        // Closed on the failure path too, so that fd does not leak. A failed close counts as a
        // failed write, since some write errors are reported only then.
        const bool closed = ::close(output_->fd) == 0;
        output_->fd = -1;
        // Set only when the writing succeeded, so that an earlier cause is not overwritten.
        if (written && !closed) why = std::strerror(errno);
        return written && closed;
      },
      options, &error);
  if (!ok) {
    // An empty why means the lambda reported no cause, so the reason is taken from
    // ReplaceFileWith.
    if (why.empty()) why = error.message();
    throw std::runtime_error("cannot write the archive " + output_->destination.string() + ": " + why);
  }
}

// Reads the message from zip_, so it can be used only while the archive is open; the constructor
// builds its own messages.
void ZipWriter::Fail(const std::string& what) { throw std::runtime_error(what + ": " + zip_strerror(zip_)); }

}  // namespace fmu_package
