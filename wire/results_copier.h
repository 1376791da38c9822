// Brings the results of a remote run back from the dispatcher's file service: lists the remote
// folder, fetches every file into a mirror below the project folder (resuming a partial file at
// its last whole 64 KiB), checks each one, moves them into place, lists the remote folder again,
// and only when every file is whole and none changed meanwhile asks the dispatcher to delete it.
// Copies to one dispatcher go one after another; copies to different dispatchers go side by side.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace remote_results_copier {

/// Result codes: 0 done, 32 no file list, 36 too little space, 37 files failed or kept changing
/// (the remote folder is kept), 38 stopped, 39 the dispatcher stayed unreachable through a whole
/// series of attempts. After 38 and 39 the partial files stay, so that a later copy of the same
/// run resumes them; after 32, 36 and 37 nothing is left to resume and they are removed.
enum : long {
  kCopied = 0,
  kNoFileList = 32,
  kNoSpace = 36,
  kFilesFailed = 37,
  kStopped = 38,
  kUnreachable = 39
};

/// Answers the space warning: true for Retry, false for Cancel. Runs on the copier's thread.
using space_prompt = std::function<bool(std::uint64_t required, const std::wstring& local_folder)>;

struct copier_options {
  /// After a failed connection attempt or a lost connection, waits doubling from `first_delay`
  /// up to `max_delay` before each attempt; with more than `max_attempts` failures in a row
  /// (nothing listed or fetched between them) the copy ends with kUnreachable. The defaults
  /// give up after about an hour.
  std::chrono::milliseconds first_delay{1000};
  std::chrono::milliseconds max_delay{60000};
  int max_attempts = 64;
  /// How long one answer may take before the connection counts as lost.
  std::chrono::milliseconds reply_timeout{30000};
  /// How often a remote folder that changes while it is copied is copied again before it is
  /// kept on the dispatcher as it is (kFilesFailed).
  int max_rounds = 5;
  /// Asked when space is short; none: the copy ends with 36.
  space_prompt on_space;
  /// Overrides the free-space query (for tests); none: the file system's.
  std::function<std::uint64_t(const std::wstring& folder)> free_bytes;
  /// Told of every part request (listed name, offset, length), for tests and tools.
  std::function<void(const std::wstring& name, std::uint64_t offset, std::uint64_t length)> on_request;
  /// Told after every chunk written (listed name, bytes of the file written so far).
  std::function<void(const std::wstring& name, std::uint64_t written)> on_chunk;
};

/// Resuming works on whole blocks of this size.
inline constexpr std::uint64_t kResumeBlock = 65536;

void set_options(const copier_options& options);

/// Starts a copy; on_done is called once with the result code, on a thread of the copier.
void copy_results(const std::string& host, int port, const std::wstring& local_folder,
                  const std::wstring& remote_folder, const std::wstring& filter,
                  std::function<void(long)> on_done);

/// The same with options of this copy's own (the others keep those of `set_options`).
void copy_results(const std::string& host, int port, const std::wstring& local_folder,
                  const std::wstring& remote_folder, const std::wstring& filter, std::function<void(long)> on_done,
                  const copier_options& options);

/// Stops every copy (each ends with 38) and joins the copier's threads; later copies start anew.
void shutdown();

}  // namespace remote_results_copier
