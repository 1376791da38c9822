// The file choosers the panel's commands open: through the process's modal driver, so a
// windowless run answers them from its script and a cancelled chooser gives nothing.
#pragma once

#include <optional>
#include <string>

struct FileChoice {
  bool save = true;
  std::wstring defaultExtension;  // "*.xml"
  std::wstring defaultPath;
  std::wstring filter;            // "Text|*.txt|" pairs as the resource text holds them
  bool promptOverwrite = true;
};

/// The chosen path; nothing when cancelled.
std::optional<std::wstring> ChooseFile(const FileChoice& choice);
