// Any bytes as Runvale's task file. The reader says which file it reads, then either nothing
// more (read) or one reason line with the task file's exit code. What it reads of a project,
// written back as the study writes the file, reads to the same product key and work folder.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "launch/runvale/runvale.h"
#include "platform/base/text.h"

namespace {

using fuzz_support::Check;
using runvale::internal::ReadTaskFile;
using runvale::internal::TaskFile;

std::string Escaped(const std::wstring& text) {
  std::string out;
  for (char c : platform::ToUtf8(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The head of the file as the study writes it.
std::string StudyForm(const TaskFile& task) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<Project name=\"Study\" workpath=\"" +
         Escaped(task.work_path) + "\" version=\"2\"  product_key=\"" + Escaped(task.product_key) +
         "\">\r\n<ProjectInputParameters>\r\n</ProjectInputParameters>\r\n</Project>\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ScratchFolder folder("runvale_task_file_fuzz");
  if (!folder.ok()) return 0;
  const std::string path = (folder.path() / "task.xml").string();
  fuzz_support::Write(path, std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  TaskFile task;
  const auto code = ReadTaskFile(path, out, task);
  const std::string head = "reading task file:" + path + "\n";
  Check(out.str().rfind(head, 0) == 0);
  const std::string rest = out.str().substr(head.size());
  if (code) {
    Check(*code == runvale::kExitTaskFile && (rest == "worng file format\n" || rest == "can't open file\n"));
    return 0;
  }
  Check(rest.empty());
  fuzz_support::Write(path, StudyForm(task));
  std::ostringstream again_out;
  TaskFile again;
  Check(!ReadTaskFile(path, again_out, again));
  Check(again.product_key == task.product_key && again.work_path == task.work_path);
  return 0;
}
