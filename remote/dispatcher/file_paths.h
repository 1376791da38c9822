// Paths named by service clients, held below the results folder: request texts are checked
// and normalised, every open goes through openat2 with RESOLVE_BENEATH (symbolic links
// included), folders are created and removed without following links.
#pragma once

#include <optional>
#include <string>
#include <vector>

/// The relative path ("a/b/c", empty for the folder itself) that a request text names, or
/// nothing when it is refused: an absolute path, a drive or server name, a ".." element,
/// a NUL character. Both '/' and '\' separate.
std::optional<std::string> normalize_request_path(const std::wstring& text);

/// Opens `rel` below the folder `root_fd` (flags as for open); -1 with errno when the path
/// does not exist or would leave the folder.
int open_beneath(int root_fd, const std::string& rel, int flags, int mode = 0);

/// Opens the parent folder of `rel` below `root_fd`, creating missing folders without
/// following links; returns the folder and stores the last element in `name`; -1 on failure.
/// The folders it made are added to `created` (outermost first).
int create_parent_beneath(int root_fd, const std::string& rel, std::string& name,
                          std::vector<std::string>* created = nullptr);
/// Removes the folders of `created` (innermost first) that are still empty.
void remove_created_beneath(int root_fd, const std::vector<std::string>& created);

/// Removes `rel` below `root_fd` with everything in it, following no links. True when
/// nothing is left of it.
bool remove_tree_beneath(int root_fd, const std::string& rel);

/// True for the hidden file of an upload in progress.
bool is_upload_temp(const std::string& name);
