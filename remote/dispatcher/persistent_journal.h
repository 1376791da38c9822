// Crash-safe store of a list of records: a snapshot (the dump, ".dmp") and an append-only
// change log (".log") in the results folder. Every entry carries its length and a checksum;
// the dump is replaced only by rename of a synced temporary file; a log belongs to the dump
// of the same generation, so a log left over from before a compaction is never replayed.
// Unreadable files are moved aside, never deleted.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using journal_record = std::vector<char>;

/// One change of the log: op 0 added (payload = record), op 1 removed (payload = key).
struct journal_change {
  std::int32_t op = 0;
  journal_record payload;
};

class persistent_journal {
 public:
  /// Paths folder/name.dmp and folder/name.log; limit max_log_size MiB. Touches no file.
  persistent_journal(const std::string& folder, const std::string& name, int max_log_size);
  ~persistent_journal();
  persistent_journal(const persistent_journal&) = delete;
  persistent_journal& operator=(const persistent_journal&) = delete;

  /// Reads the dump's records and the changes of its log, in order. Unreadable parts are
  /// moved aside (name.dmp.bad-N, name.log.bad-N); what was read before them is kept.
  /// False when something had to be moved aside.
  bool load(std::vector<journal_record>& records, std::vector<journal_change>& changes);
  /// Writes `records` as the new dump and drops the log (done once after loading, so that
  /// a run starts from one clean dump). Durable on return; false on a disk error.
  bool rewrite(const std::vector<journal_record>& records);
  /// As rewrite, but nothing is written when the last load found one clean dump and no log.
  bool rewrite_after_load(const std::vector<journal_record>& records);
  /// Records one change already applied in memory. When the log has grown past its limit,
  /// after an earlier failure, or when `records_now` is empty, a full dump of
  /// `records_now()` replaces dump and log instead. Durable on return; never throws.
  /// `visible`, when given, runs once the change can be read by a process that starts now
  /// (written, not yet synced to the disk), or at once when the change could not be written.
  void log_change(std::int32_t op, const journal_record& payload,
                  const std::function<std::vector<journal_record>()>& records_now, bool container_empty,
                  const std::function<void()>& visible = {});
  /// The bytes of one change as the log holds it (length, checksum, op, payload); made by the
  /// caller before it takes its own lock, so that the lock is held for the write alone.
  static std::string make_entry(std::int32_t op, const journal_record& payload);
  /// As log_change for an entry of make_entry, but the change is only written: the caller
  /// makes it durable with sync(), after releasing its own lock, so that concurrent changes
  /// share one disk sync. Answers the change's sequence number for sync().
  std::uint64_t log_change_unsynced(const std::string& entry,
                                    const std::function<std::vector<journal_record>()>& records_now,
                                    bool container_empty);
  /// Makes every change up to `sequence` durable (one sync may cover many changes).
  void sync(std::uint64_t sequence);
  /// As sync, without waiting: `done` runs once every change up to `sequence` is durable, at
  /// once when it is already, else on the journal's sync thread, which makes all the changes
  /// written meanwhile durable with one disk sync.
  void sync_then(std::uint64_t sequence, std::function<void()> done);
  /// The sequence number of the last change written.
  std::uint64_t written() const { return written_; }
  bool failed() const { return failed_; }
  const std::string& dump_path() const { return dump_path_; }
  const std::string& log_path() const { return log_path_; }

 private:
  bool append(const std::string& entry, const std::function<void()>& visible, bool sync_now = true);
  void set_sync_fd(int fd);
  bool write_dump(const std::vector<journal_record>& records);
  void close_log();

  std::string folder_;
  std::string dump_path_;
  std::string log_path_;
  std::uint64_t max_log_bytes_;
  std::uint64_t generation_ = 0;
  int log_fd_ = -1;
  std::uint64_t log_size_ = 0;
  bool failed_ = false;
  bool clean_after_load_ = false;
  // Group commit: changes written so far, changes known durable, and the log descriptor
  // that sync() uses (a duplicate, so that a compaction can close the log meanwhile).
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> synced_{0};
  std::mutex sync_mutex_;
  std::shared_ptr<int> sync_fd_;
  // Callers waiting for their changes to be durable, served by one thread made on first use.
  void sync_loop();
  struct waiter {
    std::uint64_t sequence;
    std::function<void()> done;
  };
  std::mutex waiters_mutex_;
  std::condition_variable waiters_cv_;
  std::vector<waiter> waiters_;
  bool stopping_ = false;
  std::thread syncer_;
};
