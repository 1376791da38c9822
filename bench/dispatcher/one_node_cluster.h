// The cluster benchmarks' cluster: when none answers and the benchmark runs as root, a one-node
// cluster of tools/slurm-one-node.sh is started in a folder of the benchmark's own (SLURM_CONF
// then names it) and stopped again when the object goes.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/common/bench_support.h"

namespace bench {

class OneNodeCluster {
 public:
  OneNodeCluster() {
    if (std::getenv("SLURM_CONF") && std::system("timeout 10 sinfo --noheader >/dev/null 2>&1") == 0) return;
    if (::geteuid() != 0) return;
    folder_ = MakeScratchFolder("bench-one-node-");
    std::printf("starting a one-node cluster (tools/slurm-one-node.sh) in %s\n", folder_.c_str());
    std::fflush(stdout);
    FILE* out = ::popen(Command("start").c_str(), "r");
    std::string text;
    char line[4096];
    while (out && std::fgets(line, sizeof line, out)) text += line;
    const bool ok = out && ::pclose(out) == 0;
    started_ = true;  // whatever came up is stopped again
    const std::string key = "export SLURM_CONF=";
    const auto at = text.find(key);
    if (!ok || at == std::string::npos) {
      std::printf("the one-node cluster did not start: %s\n", text.c_str());
      return;
    }
    const auto end = text.find('\n', at);
    ::setenv("SLURM_CONF", text.substr(at + key.size(), end == std::string::npos ? end : end - at - key.size()).c_str(), 1);
  }
  ~OneNodeCluster() {
    if (!started_) return;
    if (std::system((Command("stop") + " >/dev/null 2>&1").c_str()) != 0)
      std::printf("the one-node cluster in %s did not stop cleanly\n", folder_.c_str());
    RemoveScratchFolder(folder_);
  }
  OneNodeCluster(const OneNodeCluster&) = delete;
  OneNodeCluster& operator=(const OneNodeCluster&) = delete;

 private:
  std::string Command(const char* what) const {
    const std::filesystem::path script = std::filesystem::path(TARNWELL_SOURCE_DIR) / "tools/slurm-one-node.sh";
    return "SLURM_ONE_NODE_DIR='" + folder_.string() + "' '" + script.string() + "' " + what;
  }
  std::filesystem::path folder_;
  bool started_ = false;
};

}  // namespace bench
