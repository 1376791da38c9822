// Feeds a stored scenario project record ("ResultsPath") and a study folder name, separated by
// a line break, to the project-record loader. A record that loads must lie below the host folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/text.h"
#include "fileio/project_settings.h"
#include "study/model/study_context.h"
#include "study/run/project_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::size_t cut = text.find(L'\n');
  const std::wstring stored = text.substr(0, cut);
  const std::wstring folderName = cut == std::wstring::npos ? std::wstring() : text.substr(cut + 1);
  CZNQProjectSettings node;
  node.SetStringValue(L"ResultsPath", stored.c_str());
  CStudyLoader loader;
  const std::wstring host = L"/nonexistent/host";
  auto files = CProjectFiles::Load(loader, node, host, folderName);
  if (!files) return 0;
  if (files->folder.rfind(host, 0) != 0) __builtin_trap();
  if (!ConfineBelow(platform::ToUtf8(host), platform::ToUtf8(files->folder)) && files->folder != host)
    __builtin_trap();
  files->StoredText();
  return 0;
}
