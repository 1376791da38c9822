// The numbered commands of the queue program and the registry of its named queues.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvora {

class calculation_queue_impl;

class queue_registry {
 public:
  static queue_registry& instance();
  std::shared_ptr<calculation_queue_impl> find_queue(const std::wstring& name);
  std::shared_ptr<calculation_queue_impl> get_or_create_queue(const std::wstring& name);
  std::shared_ptr<calculation_queue_impl> first_queue();
  std::vector<std::shared_ptr<calculation_queue_impl>> all();
  /// Closes every queue (workers joined, locks given back); the queues stay registered.
  void close_all();
};

/// Most queues one program keeps: a name is outside input, so their number is bounded.
inline constexpr std::size_t kMaxQueues = 256;

/// Runs one command; the reply bytes, or nothing when none is sent. Command 2 ends the process
/// through `end_process` (exit code 1).
std::optional<std::string> dispatch_command(std::uint32_t number, const std::string& request);
/// What command 2 calls after stopping the queues; by default the process ends with code 1.
void set_end_process(void (*end)(int));

}  // namespace calvora
