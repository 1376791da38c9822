// The queue program's socket input: frames taken off a byte stream, and command requests read
// for every command that does not start or end anything. Nothing may crash, hang or take more
// than a frame's bound, and a reply is only ever as large as what the request could name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "remote/queue/commands.h"
#include "remote/queue/events.h"
#include "remote/queue/pipe_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string stream(reinterpret_cast<const char*>(data), size);
  calvora::pipe_frame f;
  while (calvora::take_pipe_frame(stream, f) == calvora::frame_status::complete) {
    if (f.bytes.size() > calvora::kMaxPipeBody) std::abort();
  }
  if (size == 0) return 0;
  // Queries only (1, 6, 7, 9): commands that add, remove or end would act on the process.
  static const std::uint32_t kQueries[] = {1, 6, 7, 9};
  const std::uint32_t number = kQueries[data[0] % 4];
  const std::string request(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto reply = calvora::dispatch_command(number, request);
  if (reply && number != 1 && number != 6 && reply->size() != 4) std::abort();
  std::size_t pos = 0;
  if (auto s = calvora::get_pipe_string(request, pos)) {
    if (pos > request.size() || s->size() > request.size()) std::abort();
  }
  pos = 0;
  if (auto l = calvora::get_pipe_string_list(request, pos)) {
    if (pos > request.size() || l->size() > request.size() / 4) std::abort();
  }
  return 0;
}
