// Replacing a file whole: the new content goes to a temporary file beside the target, is
// flushed, and is renamed over the target, so that a reader, or the next start after a kill
// at any moment, finds the old content or the new one, never a mix or an empty file.
// A save that was killed leaves its temporary behind; the next save of the same target
// removes it, and leaves alone the temporaries that another save is still writing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::files {

/// Crash points (see crash_point.h) that a replacement passes; a null name is no point.
struct ReplacePoints {
  /// Half of the bytes are in the temporary (byte replacements only).
  const char* mid_write = nullptr;
  /// The temporary is complete and flushed; the target is still the old file.
  const char* before_rename = nullptr;
  /// The new file is in place; its folder is not flushed yet.
  const char* after_rename = nullptr;
};

/// How a file is replaced. The defaults suit a document: a file the user would get from an
/// ordinary save, flushed to the disk.
struct ReplaceOptions {
  /// Permission bits of the new file, before the process's umask.
  mode_t mode = 0666;
  /// The new file takes the permission bits of the regular file it replaces.
  bool keep_mode = false;
  /// When the target is a symbolic link, the file it names is replaced and the link stays.
  bool follow_link = false;
  /// An existing target that the process may not write is refused, though its folder would
  /// allow the rename.
  bool require_writable = false;
  /// Flushes the file and then its folder to the disk. Off, readers still never see half a
  /// file, but a power cut may lose the save.
  bool sync = true;
  /// Removes the temporaries that killed saves of this target left (RemoveStaleTemporaries).
  bool remove_stale = true;
  /// A fixed temporary name in the target's folder instead of a unique one, for a file that
  /// only one writer at a time replaces: it is truncated by the next save, never followed as
  /// a link, and not locked.
  std::string fixed_temporary;
  ReplacePoints points;
  /// A fail point (see crash_point.h) that makes the rename fail as the system would.
  const char* fail_rename = nullptr;
};

/// Replaces `target` by a file holding `bytes`. False when any step fails: the target is
/// then untouched and no temporary is left; `error` (when given) says why.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                           const ReplaceOptions& options = {}, std::error_code* error = nullptr);

/// Writes the file through `write`, which fills the temporary at the path it is given (it
/// exists, empty; the writer opens it by name and truncates or appends, but must not replace
/// it by another file), then renames it over `target`. False when `write` returns false or a
/// step fails, with the target untouched and no temporary left. What `write` throws passes
/// through, after the temporary is removed.
bool ReplaceFileWith(const std::filesystem::path& target,
                     const std::function<bool(const std::filesystem::path& temporary)>& write,
                     const ReplaceOptions& options = {}, std::error_code* error = nullptr);

/// Puts a copy of the file at `source` (a link there is followed) at `target` by a rename:
/// whatever stood at `target` (an older copy, a link to a file elsewhere, unless
/// `options.follow_link`) stays whole until the whole copy is in place. False when the source
/// cannot be read or a step fails, with the target untouched and no temporary left.
bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        const ReplaceOptions& options = {}, std::error_code* error = nullptr);

/// Puts a new empty file at `target` by a rename (whatever stood there, a file or a link, is
/// replaced, never written through, unless `options.follow_link`) and returns a descriptor open
/// for writing on it, for a file written progressively, whose reader sees it grow; -1 (with
/// `error`) when a step fails, with the target untouched. The caller closes the descriptor.
int OpenFreshFile(const std::filesystem::path& target, const ReplaceOptions& options = {},
                  std::error_code* error = nullptr);

/// Writes all of `bytes` to `fd`, again after an interruption; false (errno set) when the
/// system takes no more.
bool WriteAll(int fd, std::string_view bytes);
/// Flushes the entries of `folder` (a rename, a new or removed file) to the disk.
bool SyncFolder(const std::filesystem::path& folder);

/// True when `name` is the file name of a unique temporary of a file named `target_name`.
bool IsTemporaryOf(std::string_view target_name, std::string_view name);

/// Removes the unique temporaries of `target` that no save is writing any more (their writer
/// was killed or failed); ones in use, by this process or another, stay. Returns how many
/// were removed.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& target);

/// Why a file cannot be written at `target` now, as the system says it ("Read-only file
/// system", "No space left on device", "Permission denied", ...): a save that failed without a
/// reason of its own asks this. It makes, fills with a page, flushes and removes a temporary in
/// the target's folder; empty when all of that works.
std::string WhyFileCannotBeWritten(const std::filesystem::path& target);

}  // namespace platform::files
