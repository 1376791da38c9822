// Test helper: a dispatcher of the test's making on a loopback port.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "wire/message.h"
#include "wire/settings.h"

namespace calvora_test {
using namespace ZNQCoreMessageUtils;

// A listening socket on a loopback port the system chose; the port is written to `port`.
inline int listen_on_loopback(int& port, int backlog = 4) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  if (backlog > 0) ::listen(fd, backlog);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// A loopback port nothing listens on.
inline int closed_loopback_port() {
  int port = 0;
  ::close(listen_on_loopback(port, 0));
  return port;
}

// A dispatcher of the test's making: it lists the names it is given and serves some of them.
class fake_dispatcher {
 public:
  explicit fake_dispatcher(std::vector<DispatcherFileList::entry> list, std::map<std::wstring, std::string> data)
      : list_(std::move(list)), data_(std::move(data)) {
    fd_ = listen_on_loopback(port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~fake_dispatcher() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
    {
      std::lock_guard g(m_);
      for (int c : clients_) ::shutdown(c, SHUT_RDWR);
    }
    for (auto& t : served_) t.join();
  }
  int port() const { return port_; }
  int deletes() const { return deletes_; }
  int lists() const { return lists_; }
  int greetings() const { return greetings_; }
  /// The folders deletes named, in order.
  std::vector<std::wstring> deleted() {
    std::lock_guard g(m_);
    return deleted_;
  }
  /// When set, a list request is answered with its folder's list, or with no file at all.
  std::map<std::wstring, std::vector<DispatcherFileList::entry>> lists_by_folder;
  /// The first list request is swallowed and its connection dropped.
  bool drop_first_list = false;
  /// Part replies send half their data and then nothing more.
  bool stall_parts = false;
  /// Every greeting is answered by hanging up: a dispatcher that cannot be reached.
  bool hang_up_on_greeting = false;
  /// Every greeting is answered, and then the dispatcher hangs up.
  bool hang_up_after_greeting = false;

 private:
  void reply(int c, const GUID& tag, int id, const std::vector<char>& body, const std::string& raw = {}) {
    CMessage h;
    h.set_tag(tag);
    h.set_id(id);
    h.set_size(static_cast<std::uint32_t>(body.size() + raw.size()));
    std::string out(reinterpret_cast<char*>(h.header()), kHeaderSize);
    out.append(body.begin(), body.end());
    out += raw;
    (void)!::send(c, out.data(), out.size(), MSG_NOSIGNAL);
  }
  template <class B>
  std::vector<char> body_of(B b) {
    CZNQBasicArchive a;
    b.serialize(a);
    return a.bytes();
  }
  // Every client on a thread of its own, as a real dispatcher serves them: the queue's solver
  // monitor may hold a connection open while the copier asks on another.
  void serve() {
    for (;;) {
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      std::lock_guard g(m_);
      clients_.push_back(c);
      served_.emplace_back([this, c] { serve_client(c); });
    }
  }
  void serve_client(int c) {
    {
      for (;;) {
        CMessage h;
        if (::recv(c, h.header(), kHeaderSize, MSG_WAITALL) != static_cast<ssize_t>(kHeaderSize)) break;
        std::vector<char> body(h.size());
        if (h.size() && ::recv(c, body.data(), body.size(), MSG_WAITALL) != static_cast<ssize_t>(body.size())) break;
        CZNQBasicArchive in(body.data(), body.size());
        if (h.id() == 29) {
          ++greetings_;
          if (hang_up_on_greeting) break;
          reply(c, dispatcher_message_tag(), 30, body_of(DispatcherResult{0}));
          if (hang_up_after_greeting) break;
        } else if (h.id() == 60) {
          if (lists_++ == 0 && drop_first_list) break;
          DispatcherRecursiveFileList req;
          req.serialize(in);
          DispatcherFileList l;
          l.result = 0;
          if (lists_by_folder.empty()) {
            l.files = list_;
          } else if (auto it = lists_by_folder.find(req.directory); it != lists_by_folder.end()) {
            l.files = it->second;
          }
          reply(c, dispatcher_message_tag(), 36, body_of(l));
        } else if (h.id() == 61) {
          DispatcherGetFilePart req;
          req.serialize(in);
          auto it = data_.find(L"/" + req.path);
          std::int32_t result = it == data_.end() ? 3 : 0;
          std::vector<char> r(reinterpret_cast<char*>(&result), reinterpret_cast<char*>(&result) + 4);
          if (stall_parts && result == 0) {
            CMessage ph;
            ph.set_tag(dispatcher_settings::service_client_guid());
            ph.set_id(62);
            ph.set_size(static_cast<std::uint32_t>(4 + req.length));
            std::string out(reinterpret_cast<char*>(ph.header()), kHeaderSize);
            out.append(r.begin(), r.end());
            out += it->second.substr(req.offset, req.length / 2);
            (void)!::send(c, out.data(), out.size(), MSG_NOSIGNAL);
            continue;  // and nothing more until the client goes
          }
          reply(c, dispatcher_settings::service_client_guid(), 62, r,
                result ? std::string() : it->second.substr(req.offset, req.length));
        } else if (h.id() == 37) {
          text_request req;
          req.serialize(in);
          {
            std::lock_guard g(m_);
            deleted_.push_back(req.text);
          }
          ++deletes_;
          reply(c, dispatcher_message_tag(), 30, body_of(DispatcherResult{0}));
        }
      }
    }
    std::lock_guard g(m_);
    std::erase(clients_, c);
    ::close(c);
  }
  std::vector<DispatcherFileList::entry> list_;
  std::map<std::wstring, std::string> data_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<int> deletes_{0};
  std::atomic<int> lists_{0};
  std::atomic<int> greetings_{0};
  std::mutex m_;
  std::vector<int> clients_;  // open client connections, shut down at the end
  std::vector<std::wstring> deleted_;
  std::vector<std::thread> served_;
  std::thread thread_;
};

}  // namespace calvora_test
