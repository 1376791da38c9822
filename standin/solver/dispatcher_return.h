// The solver's line back to the dispatcher that launched it: its control connection, which tells
// the dispatcher that the solver lives for as long as it runs, and a data connection for each
// one the dispatcher asks for (the solver sends nothing over them; what arrives is dropped).
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "platform/base/guid.h"

namespace standin {

class DispatcherReturn {
 public:
  /// Connects to the dispatcher at (host, port) as the solver of `client`, on a thread of its own.
  DispatcherReturn(std::string host, int port, const GUID& client);
  /// Closes every connection and ends the thread.
  ~DispatcherReturn();
  DispatcherReturn(const DispatcherReturn&) = delete;
  DispatcherReturn& operator=(const DispatcherReturn&) = delete;

 private:
  void Serve();
  std::string host_;
  int port_;
  GUID client_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace standin
