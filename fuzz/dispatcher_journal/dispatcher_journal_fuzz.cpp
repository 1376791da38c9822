// The journal loader on arbitrary files: the first byte says whether the bytes are a dump
// or a log. Loading must never crash; what it yields must decode or be skipped. What was
// loaded is written back as a dump with its changes logged after it, and must load again
// cleanly to the same records and changes; a rewrite of the records alone loads to them.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "remote/dispatcher/launch_queue.h"
#include "remote/dispatcher/persistent_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // A private folder per input, removed before returning, so no run leaves files behind.
  std::string tmpl = (std::filesystem::temp_directory_path() / "dispatcher-journal-fuzz-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) return 0;
  const std::filesystem::path folder = tmpl;
  struct Remove {
    const std::filesystem::path& p;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove_all(p, ec);
    }
  } remove{folder};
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

  auto check = [](bool holds) {
    if (!holds) __builtin_trap();
  };
  check(j.rewrite(records));
  for (const auto& c : changes)
    j.log_change(c.op, c.payload, [&records] { return records; }, false);
  check(!j.failed());
  {
    persistent_journal again(folder.string(), "q", 1);
    std::vector<journal_record> records2;
    std::vector<journal_change> changes2;
    check(again.load(records2, changes2));
    check(records2 == records && changes2.size() == changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i)
      check(changes2[i].op == changes[i].op && changes2[i].payload == changes[i].payload);
    check(again.rewrite(records2));
  }
  persistent_journal last(folder.string(), "q", 1);
  std::vector<journal_record> records3;
  std::vector<journal_change> changes3;
  check(last.load(records3, changes3) && records3 == records && changes3.empty());
  return 0;
}
