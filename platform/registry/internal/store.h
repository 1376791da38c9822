// Internals of the registry: the in-memory key tree, its text form on disk, and the file
// layer that loads, locks and atomically replaces the store. Callers use registry.h.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "platform/base/wintypes.h"

namespace platform::registry_internal {

/// Letter-case folding used for every name comparison.
std::wstring FoldName(std::wstring_view name);

struct Value {
  std::wstring name;  // as written
  DWORD type = 0;
  std::string data;  // raw bytes; string types as UTF-16LE
};

struct Key {
  std::wstring name;                     // as created
  std::uint64_t id = 0;                  // tells a key from a later one of the same path
  bool denied = false;                   // closed to this user, as an access-control list would make it
  std::map<std::wstring, Value> values;  // by folded name
  std::map<std::wstring, std::unique_ptr<Key>> children;  // by folded name

  Key* Child(std::wstring_view name) const;
};

enum Hive : int { kCurrentUser = 0, kLocalMachine = 1, kHiveCount = 2 };

struct Tree {
  Key hives[kHiveCount];
  Tree();
};

/// Deepest key path the store accepts (the registry's own limit).
inline constexpr int kMaxDepth = 512;
/// Longest key name component and value name, in characters.
inline constexpr std::size_t kMaxKeyName = 255;
inline constexpr std::size_t kMaxValueName = 16383;

/// A fresh identity for a new key.
std::uint64_t NewKeyId();

/// Text form of the whole tree.
std::string Serialize(const Tree& tree);
/// Parses a stored text; nullopt (and a reason) for anything malformed. Never throws.
std::optional<Tree> Parse(std::string_view text, std::string* error = nullptr);

/// The process's view of the store on disk. Every call takes the process lock; writes also take
/// the file lock, re-read the file, apply the change and replace the file atomically.
class FileStore {
 public:
  static FileStore& Instance();

  /// Runs fn on the current tree (re-read when the file changed); returns fn's result.
  long Read(const std::function<long(const Tree&)>& fn);
  /// Runs fn on the current tree under the file lock; when fn answers ERROR_SUCCESS and sets
  /// *changed, the tree is written back. A failed write undoes the change and answers an error.
  long Write(const std::function<long(Tree&, bool* changed)>& fn);

  /// From BeginBatch to the matching EndBatch, this thread's writes change the tree under one
  /// file lock and reach the disk once, at the end (other threads wait); batches nest. EndBatch
  /// answers whether that one write succeeded; when it fails, every change of the batch is
  /// forgotten.
  void BeginBatch();
  long EndBatch();

 private:
  FileStore() = default;
  long Refresh(const std::string& dir);
  long Save(const std::string& dir);

  long LockFile(const std::string& dir, int* fd);

  std::recursive_mutex mutex_;  // a batch holds it across calls of its thread
  int batch_depth_ = 0;
  int batch_lock_fd_ = -1;
  bool batch_changed_ = false;
  long batch_rc_ = 0;
  std::string dir_;
  Tree tree_;
  bool corrupt_ = false;
  struct Signature {
    bool exists = false;
    std::uint64_t dev = 0, ino = 0, size = 0;
    std::int64_t mtime_ns = 0, ctime_ns = 0;
    bool operator==(const Signature&) const = default;
  };
  std::optional<Signature> loaded_;
  static Signature SignatureOf(const struct stat& st);
};

}  // namespace platform::registry_internal
