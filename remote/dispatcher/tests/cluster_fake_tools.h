// Test helpers for the cluster queue: stand-ins for sbatch, squeue and scancel written into
// a temporary folder put first on PATH. They record their arguments (one per line, each call
// ended by "--") and answer from files of that folder: squeue prints "squeue.table" (lines
// "id|STATE|comment"), sbatch hands out ids from 101 on, scancel marks the job CANCELLED.
// sacct prints "sacct.table" ("id|STATE|exit code" lines) and, without it, answers as a cluster
// that keeps no accounting; scontrol prints "scontrol.table" and, without it, knows no job.
#pragma once

#include <sys/file.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "wire/tests/dispatcher_fixture.h"

namespace dispatcher_test {

class fake_cluster_tools {
 public:
  fake_cluster_tools() {
    dir_ = tmp_.path / "bin";
    std::filesystem::create_directories(dir_);
    // One call's lines are appended under a lock of their own: cancels run side by side, and
    // interleaved lines would merge two calls into one.
    const std::string rec =
        "{ flock 8; for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$D/$N.calls\"; "
        "echo -- >> \"$D/$N.calls\"; } 8>\"$D/calls.lock\"\n";
    tool("sbatch",
         rec +
             "[ -f \"$D/sbatch.delay\" ] && sleep \"$(cat \"$D/sbatch.delay\")\"\n"
             "if [ -f \"$D/sbatch.fail\" ]; then echo 'sbatch: error: Batch job submission failed' >&2; exit "
             "1; fi\n"
             "exec 9>\"$D/lock\"; flock 9\n"
             "n=$(cat \"$D/next\" 2>/dev/null || echo 101); echo $((n + 1)) > \"$D/next\"\n"
             "c=''; for a in \"$@\"; do case \"$a\" in --comment=*) c=${a#--comment=};; esac; done\n"
             "echo \"$n|PENDING|$c\" >> \"$D/squeue.table\"\n"
             "echo \"$n\"\n");
    tool("squeue", rec +
                       "if [ -f \"$D/squeue.fail\" ]; then echo 'squeue: error: Unable to contact slurm "
                       "controller' >&2; exit 1; fi\n"
                       "cat \"$D/squeue.table\" 2>/dev/null; exit 0\n");
    tool("scancel", rec + "exec 9>\"$D/lock\"; flock 9\n" +
                        "sed -i \"s/^$1|[A-Z_]*|/$1|CANCELLED|/\" \"$D/squeue.table\"\n");
    tool("sacct", rec +
                      "if [ -f \"$D/sacct.table\" ]; then cat \"$D/sacct.table\"; exit 0; fi\n"
                      "echo 'Slurm accounting storage is disabled' >&2; exit 1\n");
    tool("scontrol", rec +
                         "if [ -f \"$D/scontrol.table\" ]; then cat \"$D/scontrol.table\"; exit 0; fi\n"
                         "echo 'slurm_load_jobs error: Invalid job id specified' >&2; exit 1\n");
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  ~fake_cluster_tools() { ::setenv("PATH", old_path_.c_str(), 1); }

  const std::filesystem::path& dir() const { return dir_; }
  /// The calls of one tool so far, each as its argument list.
  std::vector<std::vector<std::string>> calls(const std::string& name) const {
    std::vector<std::vector<std::string>> out(1);
    std::istringstream in(read_file(dir_ / (name + ".calls")));
    std::string line;
    while (std::getline(in, line)) {
      if (line == "--") {
        out.emplace_back();
      } else {
        out.back().push_back(line);
      }
    }
    out.pop_back();
    return out;
  }
  /// Whether the listing holds job `id`. sbatch records its call before it lists the job, so
  /// a state can be set only once this holds.
  bool lists(int id) const {
    std::istringstream in(read_file(dir_ / "squeue.table"));
    std::string line;
    while (std::getline(in, line))
      if (line.rfind(std::to_string(id) + "|", 0) == 0) return true;
    return false;
  }
  /// Sets the state of job `id` in the listing (keeping its comment).
  void set_state(int id, const std::string& state) {
    table_lock lock(dir_ / "lock");
    std::istringstream in(read_file(dir_ / "squeue.table"));
    std::string line, text;
    const std::string key = std::to_string(id) + "|";
    while (std::getline(in, line)) {
      if (line.rfind(key, 0) == 0) line = key + state + line.substr(line.find('|', key.size()));
      text += line + "\n";
    }
    replace_table(text);
  }
  /// Drops job `id` from the listing, as the controller does some time after its end.
  void forget(int id) {
    table_lock lock(dir_ / "lock");
    std::istringstream in(read_file(dir_ / "squeue.table"));
    std::string line, text;
    while (std::getline(in, line))
      if (line.rfind(std::to_string(id) + "|", 0) != 0) text += line + "\n";
    replace_table(text);
  }
  void flag(const std::string& name, const std::string& value = "") { write_file(dir_ / name, value); }
  void unflag(const std::string& name) { std::filesystem::remove(dir_ / name); }

 private:
  // By rename, under the tools' lock, so that squeue never reads half a table.
  struct table_lock {
    int fd;
    explicit table_lock(const std::filesystem::path& p)
        : fd(::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) {
      ::flock(fd, LOCK_EX);
    }
    ~table_lock() { ::close(fd); }
  };
  void replace_table(const std::string& text) {
    write_file(dir_ / "squeue.table.new", text);
    std::filesystem::rename(dir_ / "squeue.table.new", dir_ / "squeue.table");
  }
  void tool(const std::string& name, const std::string& body) {
    const auto p = dir_ / name;
    write_file(p, "#!/bin/sh\nD='" + dir_.string() + "'\nN=" + name + "\n" + body);
    ::chmod(p.c_str(), 0755);
  }
  temp_folder tmp_;
  std::filesystem::path dir_;
  std::string old_path_;
};

}  // namespace dispatcher_test
