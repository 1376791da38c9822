// Service connections to a solver dispatcher, bounded in time.
#include "standin/dispatcher_link.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "wire/settings.h"
#include "wire/client_lib.h"

namespace standin {
namespace {

namespace fs = std::filesystem;
using namespace ZNQCoreMessageUtils;
using Clock = std::chrono::steady_clock;

constexpr int kDone = 0;
constexpr int kFailed = 3;
// A folder check makes and removes one file; a slow disk may take a moment.
constexpr int kCheckReplyMs = 10000;

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::wstring Endpoint(const std::string& host, int port) {
  return platform::FromUtf8(host) + L":" + std::to_wstring(port);
}

// The client connects blocking (name look-up, then the TCP handshake), which can take minutes
// for a host that drops packets. It therefore connects on a helper thread, and the caller waits
// no longer than its deadline; a helper left behind owns the client and closes it when its
// connect ends on its own.
std::shared_ptr<wire_client> ConnectWithin(const std::string& host, int port, Clock::time_point deadline,
                                           std::wstring& error) {
  struct Attempt {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool ok = false;
    std::string error;
    std::shared_ptr<wire_client> client = std::make_shared<wire_client>();
  };
  auto attempt = std::make_shared<Attempt>();
  try {
    std::thread([attempt, host, port] {
      const bool ok = attempt->client->connect(host, port);
      std::lock_guard lock(attempt->mutex);
      attempt->done = true;
      attempt->ok = ok;
      attempt->error = attempt->client->error();
      attempt->cv.notify_all();
    }).detach();
  } catch (const std::system_error& e) {
    error = L"cannot connect to " + Endpoint(host, port) + L": " + platform::FromUtf8(e.what());
    return nullptr;
  }
  std::unique_lock lock(attempt->mutex);
  if (!attempt->cv.wait_until(lock, deadline, [&] { return attempt->done; })) {
    error = L"no answer from " + Endpoint(host, port) + L" in time";
    return nullptr;
  }
  if (!attempt->ok) {
    error = L"cannot connect to " + Endpoint(host, port) + L": " + platform::FromUtf8(attempt->error);
    return nullptr;
  }
  return attempt->client;
}

// Receives the reply `id` within the time left; false with the reason in `error`.
bool ReceiveReply(wire_client& c, std::int32_t id, int timeout_ms, wire_frame& frame, const std::string& host,
                  int port, std::wstring& error) {
  if (!c.receive(frame, timeout_ms)) {
    error = L"no answer from " + Endpoint(host, port) + L": " + platform::FromUtf8(c.error());
    return false;
  }
  if (frame.id != id) {
    error = L"unexpected answer " + std::to_wstring(frame.id) + L" from " + Endpoint(host, port);
    return false;
  }
  return true;
}

enum class Greeting { kAccepted, kRefused, kFailed };

// The first message of a service connection: the service identity and the secret of the
// dispatcher's own settings (empty when none is set).
Greeting Greet(wire_client& c, const std::string& host, int port, Clock::time_point deadline,
               std::wstring& error) {
  DispatcherConnectToExisting hello{dispatcher_settings::service_client_guid(),
                                    platform::FromUtf8(dispatcher_settings::service_client_secret()), L""};
  if (!c.send(29, hello)) {
    error = L"cannot send to " + Endpoint(host, port) + L": " + platform::FromUtf8(c.error());
    return Greeting::kFailed;
  }
  wire_frame f;
  if (!ReceiveReply(c, 30, MsLeft(deadline), f, host, port, error)) return Greeting::kFailed;
  DispatcherResult r;
  if (!decode(f, r)) {
    error = L"unreadable answer from " + Endpoint(host, port);
    return Greeting::kFailed;
  }
  if (r.result != kDone) {
    error = L"the dispatcher at " + Endpoint(host, port) + L" refuses this client's service connection";
    return Greeting::kRefused;
  }
  return Greeting::kAccepted;
}

bool IsLocalHost(const std::string& host) {
  return host == "localhost" || host == "127.0.0.1" || host == "::1" || host.empty();
}

}  // namespace

DispatcherAnswer AskDispatcher(const std::string& host, int port, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  DispatcherAnswer answer;
  auto c = ConnectWithin(host, port, deadline, answer.error);
  if (!c) return answer;
  const Greeting greeting = Greet(*c, host, port, deadline, answer.error);
  if (greeting != Greeting::kAccepted) {
    answer.reached = greeting == Greeting::kRefused;
    return answer;
  }
  wire_frame f;
  DispatcherSystemInfo info;
  if (!c->send_empty(38) || !ReceiveReply(*c, 39, MsLeft(deadline), f, host, port, answer.error))
    return answer;
  if (!decode(f, info) || info.result != kDone) {
    answer.error = L"no system information from " + Endpoint(host, port);
    return answer;
  }
  DispatcherRunMode mode;
  if (!c->send_empty(45) || !ReceiveReply(*c, 46, MsLeft(deadline), f, host, port, answer.error))
    return answer;
  if (!decode(f, mode) || mode.result != kDone) {
    answer.error = L"no run mode from " + Endpoint(host, port);
    return answer;
  }
  answer.reached = true;
  answer.error.clear();
  answer.run_mode = mode.run_mode;
  answer.cores = info.cores;
  answer.memory = info.memory;
  return answer;
}

std::shared_ptr<wire_client> OpenServiceClient(const std::string& host, int port, std::wstring& error,
                                               std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  auto c = ConnectWithin(host, port, deadline, error);
  if (!c || Greet(*c, host, port, deadline, error) != Greeting::kAccepted) return nullptr;
  return c;
}

std::shared_ptr<wire_client> OpenDispatcherConnection(const std::string& host, int port, std::wstring& error,
                                                      std::chrono::milliseconds timeout) {
  return ConnectWithin(host, port, Clock::now() + timeout, error);
}

bool DispatcherComputer::GetError(std::wstring& text) {
  if (answer_.error.empty()) return false;
  text = answer_.error;
  return true;
}

std::shared_ptr<DispatcherServiceConnection> DispatcherServiceConnection::Open(
    const std::string& host, int port, std::wstring& error, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  auto c = ConnectWithin(host, port, deadline, error);
  if (!c || Greet(*c, host, port, deadline, error) != Greeting::kAccepted) return nullptr;
  return std::shared_ptr<DispatcherServiceConnection>(
      new DispatcherServiceConnection(std::move(c), IsLocalHost(host)));
}

DispatcherServiceConnection::DispatcherServiceConnection(std::shared_ptr<wire_client> client, bool local)
    : client_(std::move(client)), local_(local) {}

DispatcherServiceConnection::~DispatcherServiceConnection() = default;

int DispatcherServiceConnection::CheckFolder(const std::wstring& folder) {
  std::wstring sent = folder;
  // The dispatcher takes folders relative to its results folder and refuses full paths; the
  // settings it reads are this computer's, so a full path below that folder can be translated.
  const fs::path path = platform::PathFromWide(folder);
  if (local_ && path.is_absolute()) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(dispatcher_settings::results_folder(), ec);
    const fs::path target = ec ? fs::path() : fs::weakly_canonical(path, ec);
    if (!ec && !root.empty()) {
      const fs::path rel = target.lexically_relative(root);
      if (!rel.empty() && *rel.begin() != "..") sent = platform::WidePath(rel);
    }
  }
  text_request request{sent};
  if (client_->fd() < 0 || !client_->send(41, request)) return kFailed;
  wire_frame f;
  DispatcherResult r;
  if (!client_->receive(f, kCheckReplyMs) || f.id != 30 || !decode(f, r)) {
    platform::WriteProductLog(platform::kLogProblem, L"no answer to the folder check of " + folder);
    // A late answer would be taken for the next request's.
    client_->close();
    return kFailed;
  }
  return r.result == kDone ? kDone : kFailed;
}

}  // namespace standin
