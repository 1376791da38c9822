// The core's link to a computer's solver dispatcher: its figures for the computer pool and a
// service connection for folder checks. Everything here is synchronous and bounded in time, so
// a dispatcher that never answers cannot hold the main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/core_interfaces.h"

class wire_client;

namespace standin {

/// How long reaching a dispatcher may take in all (resolve, connect, greeting, answers).
inline constexpr std::chrono::milliseconds kDispatcherTimeout{2000};

/// What a dispatcher told about its computer.
struct DispatcherAnswer {
  /// A dispatcher answered (it may still refuse this client).
  bool reached = false;
  /// Empty when all is well; else why it was not reached or why it refused.
  std::wstring error;
  int run_mode = 0;
  int cores = 0;
  std::uint64_t memory = 0;
};

/// Asks the dispatcher at (host, port) for its run mode, cores and memory through a service
/// connection; gives up after `timeout`.
DispatcherAnswer AskDispatcher(const std::string& host, int port,
                               std::chrono::milliseconds timeout = kDispatcherTimeout);

/// Connects to the dispatcher at (host, port) and greets it as a service client, both within
/// `timeout`; null with the reason in `error` when either fails.
std::shared_ptr<wire_client> OpenServiceClient(const std::string& host, int port, std::wstring& error,
                                               std::chrono::milliseconds timeout = kDispatcherTimeout);
/// Connects to the dispatcher at (host, port) within `timeout`, without a first message.
std::shared_ptr<wire_client> OpenDispatcherConnection(const std::string& host, int port, std::wstring& error,
                                                      std::chrono::milliseconds timeout = kDispatcherTimeout);

/// A computer as its dispatcher answered.
class DispatcherComputer : public platform::core::IZNQRemoteComputer {
 public:
  explicit DispatcherComputer(DispatcherAnswer answer) : answer_(std::move(answer)) {}
  bool GetError(std::wstring& text) override;
  int RunMode() override { return answer_.run_mode; }
  int Cores() override { return answer_.cores; }
  std::uint64_t MemoryBytes() override { return answer_.memory; }

 private:
  DispatcherAnswer answer_;
};

/// A service connection to a dispatcher.
class DispatcherServiceConnection : public platform::core::IZNQServiceConnection {
 public:
  /// Connects and greets within `timeout`; null with the reason in `error` when that fails.
  static std::shared_ptr<DispatcherServiceConnection> Open(
      const std::string& host, int port, std::wstring& error,
      std::chrono::milliseconds timeout = kDispatcherTimeout);
  ~DispatcherServiceConnection() override;

  /// 0 when the dispatcher can create a file in `folder`, 3 when it cannot or does not answer.
  /// On this computer, a folder given with its full path below the dispatcher's results
  /// folder is sent relative to it, as the dispatcher takes its folders.
  int CheckFolder(const std::wstring& folder) override;

 private:
  DispatcherServiceConnection(std::shared_ptr<wire_client> client, bool local);
  std::shared_ptr<wire_client> client_;
  bool local_;
};

}  // namespace standin
