// The journal loader on arbitrary files: the first byte says whether the bytes are a dump
// or a log. Loading must never crash; what it yields must decode or be skipped.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "remote/dispatcher/launch_queue.h"
#include "remote/dispatcher/persistent_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::filesystem::path folder = [] {
    auto p =
        std::filesystem::temp_directory_path() / ("dispatcher-journal-fuzz-" + std::to_string(::getpid()));
    return p;
  }();
  std::filesystem::create_directories(folder);
  for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove(e.path());
  {
    std::ofstream out(folder / (data[0] & 1 ? "q.log" : "q.dmp"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
  }
  persistent_journal j(folder.string(), "q", 1);
  std::vector<journal_record> records;
  std::vector<journal_change> changes;
  j.load(records, changes);
  client_launch_data d;
  for (const auto& r : records) decode_launch(r, d);
  for (const auto& c : changes) decode_launch(c.payload, d);
  // Nothing is left behind in the temporary folder.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
