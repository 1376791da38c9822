// File rules shared by the stand-in core and its solver: names that may become one folder
// level, paths that must stay below a root, and writes that go to a temporary name first and
// are renamed into place, so that a reader never sees half a file.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace standin {

/// True when `name` can be one path component: not empty, not "." or "..", no separator
/// ('/' or '\\'), no ".." anywhere, no control character.
bool IsSafeName(std::string_view name);
/// True when `path` (made absolute, "." and ".." folded, symbolic links of existing parts
/// followed) lies below or at `root`.
bool IsBelow(const std::filesystem::path& path, const std::filesystem::path& root);
/// `path` made absolute with the symbolic links and ".." of its existing parts resolved, the
/// missing rest folded by its text (what weakly_canonical gives, in fewer system calls).
std::filesystem::path CanonicalForm(const std::filesystem::path& path, std::error_code& ec);
/// IsBelow for two paths already in their canonical form: a comparison of their parts.
bool IsBelowCanonical(const std::filesystem::path& path, const std::filesystem::path& root);

/// Writes `bytes` to `path` through a temporary file in the same folder, then renames it;
/// false (the old file untouched, no temporary left) when any step fails.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
/// Lets `write` fill a temporary path in the same folder (opened by name, never replaced by
/// another file), then renames it to `path`; false when `write` returns false or throws, or
/// the rename fails.
bool WriteViaTemporary(const std::filesystem::path& path,
                       const std::function<bool(const std::filesystem::path& temporary)>& write);
/// The whole content of a file; false when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace standin
