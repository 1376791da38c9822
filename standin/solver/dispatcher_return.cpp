/*
 * Keeps a solver's connections to its dispatcher open on one background thread. The thread
 * announces itself with the client's GUID on a control connection, then polls in slices of 200 ms,
 * tries to open a further announced connection for each request read there, and discards the bytes
 * that arrive on those. It ends when the destructor sets the stop flag or the control connection
 * fails; the calculation does not depend on it.
 */
#include "standin/solver/dispatcher_return.h"

#include <poll.h>
#include <sys/socket.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "wire/client_lib.h"

namespace standin {

namespace {
// The dispatcher asks its solver for one connection per waiting client with this message.
constexpr int kConnectToServer = 42;
constexpr int kSolverControl = 43;
constexpr int kSolverData = 44;
constexpr int kSliceMs = 200;
}  // namespace

// The thread starts inside the initialiser list. thread_ is declared last in the class, so Serve
// finds host_, port_, client_ and stop_ already initialised; moving it up would break that.
DispatcherReturn::DispatcherReturn(std::string host, int port, const GUID& client)
    : host_(std::move(host)), port_(port), client_(client), thread_([this] { Serve(); }) {}

DispatcherReturn::~DispatcherReturn() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void DispatcherReturn::Serve() {
  wire_client control;
  if (!control.connect(host_, port_)) {
    std::fprintf(stderr, "standin-solver: cannot reach the dispatcher at %s:%d: %s\n", host_.c_str(), port_,
                 control.error().c_str());
    return;
  }
  ZNQCoreMessageUtils::dispatcher_transfer_guid<43> me{client_};
  if (!control.send(kSolverControl, me)) return;
  std::vector<std::unique_ptr<wire_client>> data;
  std::vector<char> scratch(1 << 16);
  while (!stop_) {
    std::vector<pollfd> fds{{control.fd(), POLLIN, 0}};
    for (auto& d : data) fds.push_back({d->fd(), POLLIN, 0});
    const int r = ::poll(fds.data(), fds.size(), kSliceMs);
    if (r <= 0) continue;
    if (fds[0].revents != 0) {
      wire_frame f;
      if (!control.receive(f, 10000)) return;  // the dispatcher is gone: the run goes on alone
      if (f.id == kConnectToServer) {
        auto d = std::make_unique<wire_client>();
        if (d->connect(host_, port_) && d->send(kSolverData, me)) data.push_back(std::move(d));
      }
    }
    for (std::size_t i = data.size(); i-- > 0;) {
      if (fds[i + 1].revents == 0) continue;
      const ssize_t got = ::recv(data[i]->fd(), scratch.data(), scratch.size(), 0);
      if (got <= 0) data.erase(data.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

}  // namespace standin
