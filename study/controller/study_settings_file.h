// The study settings text in its two homes: a byte array of UTF-16LE code units that the
// product core keeps inside its project, and a ".qjps" file of its own. A text is read whole
// before anything is applied: a damaged text is refused with the reason and the current study
// stays as it was; a file is replaced atomically, so a crash leaves the old file or the new one.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/znq/znq_shared_array.h"
#include "fileio/project_settings.h"

/// Writes the tree's settings text as UTF-16LE code units (no byte-order mark, no terminating
/// zero, line feeds) into bytes. When bytes already holds exactly that many bytes in storage
/// of its own, they are overwritten in place; otherwise bytes gets new storage. False, with
/// bytes as it was, when the tree has no text form.
bool WriteSettingsBytes(const CZNQProjectSettings& tree, znq_shared_array<char>& bytes);

/// Reads a byte array of UTF-16LE code units into tree (configuration folder empty). An empty
/// array gives an empty tree. False, with the reason in why and tree emptied, for an odd byte
/// count, an unpaired surrogate or a text that is not read whole.
bool ReadSettingsBytes(const znq_shared_array<char>& bytes, CZNQProjectSettings& tree, std::wstring& why);

/// Writes the tree as a settings file (UTF-8), atomically replacing an existing file. False,
/// with the reason in why and the old file untouched, when it cannot be written.
bool WriteSettingsTreeFile(const CZNQProjectSettings& tree, const std::filesystem::path& path,
                           std::wstring& why);

/// Reads a settings file into tree; the file's folder becomes the configuration folder of the
/// "${CONFIGDIR}" rule. False, with the reason in why, when the file cannot be opened or its
/// text is damaged; a damaged file leaves tree empty.
bool ReadSettingsTreeFile(CZNQProjectSettings& tree, const std::filesystem::path& path, std::wstring& why);

/// The scenario folder texts (the first field of every "ResultsPath", separators as "/",
/// without leading separators) that a study tree refers to, anywhere in the tree. Loading a
/// study keeps these folders when the scenario table is reset.
std::set<std::wstring> ReferencedScenarioFolders(const CZNQProjectSettings& tree);

/// The rows of the current table whose folder (given per row, in the same form as
/// ReferencedScenarioFolders gives; empty for a row without one) the loaded study refers to.
std::set<int> RowsToKeepOnLoad(const std::vector<std::wstring>& currentRowFolders,
                               const std::set<std::wstring>& referenced);

/// A stored folder text in the comparable form: "/" separators, no leading separators.
std::wstring NormalizeFolderText(const std::wstring& text);
