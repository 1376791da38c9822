// Brings the results of a remote run back from the dispatcher's file service, on an I/O context
// of its own served by four threads: the remote folder is listed over a service connection per
// dispatcher, every listed file is fetched by one of two file copiers into a mirror of the remote
// tree below the project folder (a partial file resumes at its last whole 64 KiB), the files are
// moved into place, and the dispatcher is asked to delete the remote folder. Everything is driven
// by the replies that the messenger posts; a caller that needs the end waits on its on_done.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "wire/message.h"

namespace remote_results_copier {

/// Result codes: 0 done, 32 no file list, 36 too little space, 37 files failed (the remote folder
/// is kept), 38 stopped, 39 the dispatcher stayed unreachable through the bounded attempts. After
/// 38 and 39 the partly fetched files stay in the mirror, so that a later copy of the same run
/// resumes them.
enum : long {
  kCopied = 0,
  kNoFileList = 32,
  kNoSpace = 36,
  kFilesFailed = 37,
  kStopped = 38,
  kUnreachable = 39
};

/// Answers the space warning: true for Retry, false for Cancel. Runs on a copier thread, which
/// it holds until it answers.
using space_prompt = std::function<bool(std::uint64_t required, const std::wstring& local_folder)>;

struct copier_options {
  /// A lost or failed connection is made again in series of attempts that wait 1 s, doubled
  /// after each, never above `max_delay`. After more than `max_attempts` failures in a row
  /// (nothing received between them) the dispatcher counts as unreachable and its copies end
  /// with kUnreachable. The defaults give up after about an hour.
  std::chrono::milliseconds max_delay{60000};
  int max_attempts = 64;
  /// Asked when space is short; none: the copy ends with 36.
  space_prompt on_space;
  /// Overrides the free-space query (for tests); none: the file system's.
  std::function<std::uint64_t(const std::wstring& folder)> free_bytes;
  /// Told of every part request (listed name, offset, length), for tests and tools.
  std::function<void(const std::wstring& name, std::uint64_t offset, std::uint64_t length)> on_request;
  /// Told after every chunk received (listed name, bytes of the file received so far).
  std::function<void(const std::wstring& name, std::uint64_t received)> on_chunk;
};

/// Resuming works on whole blocks of this size; it is also the size of a copy buffer.
inline constexpr std::uint64_t kResumeBlock = 65536;

/// The options of every later copy that is given none of its own.
void set_options(const copier_options& options);

/// Starts a copy; on_done is called once with the result code, on a thread of the copier (or,
/// for a copy cut short by shutdown, on the thread that calls shutdown).
void copy_results(const std::string& host, int port, const std::wstring& local_folder,
                  const std::wstring& remote_folder, const std::wstring& filter,
                  std::function<void(long)> on_done);

/// The same with options of this copy's own (the others keep those of `set_options`).
void copy_results(const std::string& host, int port, const std::wstring& local_folder,
                  const std::wstring& remote_folder, const std::wstring& filter, std::function<void(long)> on_done,
                  const copier_options& options);

/// Stops every copy (each still under way ends with 38 before this returns) and joins the
/// copier's threads; a later copy starts a new copier.
void shutdown();

/// Reads a file-list reply's body; false when it is cut short or claims more than it holds.
bool decode_file_list(const char* data, std::size_t size, ZNQCoreMessageUtils::DispatcherFileList& out);

/// Whether a name the dispatcher listed for `remote_folder` may be fetched: below that folder
/// (not the folder itself), relative, no '\', no "." or ".." component.
bool listed_name_acceptable(const std::wstring& name, const std::wstring& remote_folder);

}  // namespace remote_results_copier
