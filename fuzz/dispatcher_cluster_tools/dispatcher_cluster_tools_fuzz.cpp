// What the cluster queue reads from outside: the output of the workload manager's tools
// (sbatch, squeue, sacct, scontrol) and the job options files of its configuration folder.
// The first byte picks the reader, the rest is the text. Readers never crash; a job id they
// give is positive, a state is one word, and an options file they accept holds only long
// options that leave the job's user alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "platform/base/text.h"
#include "remote/dispatcher/cluster_queue.h"

namespace {

using fuzz_support::Check;

bool OneWord(const std::string& s) {
  return !s.empty() && s.find_first_of(" \t\n") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0:
      Check(parse_sbatch_job_id(text) >= 0);
      break;
    case 1: {
      std::unordered_map<std::int32_t, std::string> states;
      std::unordered_map<std::string, std::int32_t> by_comment;
      parse_squeue_listing(text, states, by_comment);
      for (const auto& [id, state] : states) {
        Check(id > 0);
        map_cluster_state(state);
      }
      for (const auto& [comment, id] : by_comment) Check(id > 0 && states.count(id));
      break;
    }
    case 2:
    case 3:
      for (const std::int32_t id : {1, 42, 123456}) {
        std::string state, code;
        const bool found = data[0] % 5 == 2 ? parse_sacct_state(text, id, state, code)
                                             : parse_scontrol_state(text, id, state, code);
        if (!found) continue;
        Check(OneWord(state));
        Check(code.find('\n') == std::string::npos);
        map_cluster_state(state);
      }
      break;
    default: {
      ScratchInput input("dispatcher_cluster_tools_fuzz", data + 1, size - 1);
      if (!input.ok()) return 0;
      std::vector<std::string> options;
      std::string error;
      const std::wstring wide = input.wide_name();
      if (!read_cluster_options(platform::ToUtf8(wide), options, error)) {
        Check(!error.empty());
        break;
      }
      for (const auto& o : options) {
        Check(o.size() >= 3 && o.compare(0, 2, "--") == 0);
        Check(o.find('\n') == std::string::npos);
        const std::string key = o.substr(0, o.find('='));
        // The tools take any unambiguous abbreviation of a long option.
        for (const std::string refused : {"--uid", "--gid", "--wrap"}) Check(refused.rfind(key, 0) != 0);
      }
    }
  }
  return 0;
}
