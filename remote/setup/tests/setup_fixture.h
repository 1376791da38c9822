// A private registry store, service folders and a capturing message-box sink for the setup's tests.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/message_box.h"
#include "remote/setup/registry_access.h"
#include "remote/setup/settings.h"
#include "remote/setup/setup_app.h"

namespace remsetta_test {

class SetupFolders {
 public:
  /// capture_boxes: message boxes are recorded and answered OK instead of going to the
  /// process's modal driver.
  explicit SetupFolders(bool capture_boxes = true) {
    char pattern[] = "/tmp/remsetta-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    for (const char* d : {"registry", "units", "run", "results"})
      std::filesystem::create_directory(root_ / d);
    ::chmod((root_ / "run").c_str(), 0700);
    ::setenv("TARNWELL_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
    ::setenv("TARNWELL_SERVICE_DIR", (root_ / "units").c_str(), 1);
    ::setenv("TARNWELL_SERVICE_RUN_DIR", (root_ / "run").c_str(), 1);
    if (!capture_boxes) return;
    capturing_ = true;
    previous_ = platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& r) {
      messages.push_back(r.text);
      captions.push_back(r.caption);
      return IDOK;
    });
  }
  ~SetupFolders() {
    if (capturing_) platform::SetMessageBoxSink(previous_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& root() const { return root_; }
  std::vector<std::wstring> messages, captions;

 private:
  std::filesystem::path root_;
  bool capturing_ = false;
  platform::MessageBoxSink previous_;
};

/// The settings' editors as they are now, put back when it goes (a test replaces some).
class KeptEditors {
 public:
  ~KeptEditors() { remsetta::setting_editors() = saved_; }

 private:
  remsetta::editors saved_ = remsetta::setting_editors();
};

inline const std::wstring kProductKey = L"SOFTWARE\\UVEK\\PELTAR_Halvex 2026";

/// A TCP port nothing listens on now.
inline int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

/// A value of the product's key, empty when absent.
inline std::wstring Read(const std::wstring& name) {
  std::wstring text;
  remsetta::read_registry_string(remsetta::open_registry_key(kProductKey, KEY_READ), name, text);
  return text;
}

inline remsetta::product_identity Identity(int alias = 1002) {
  return {alias, L"SOFTWARE\\UVEK\\PELTAR_Halvex 2026", L"Remote Solver for Tarnwell 2026",
          L"Tarnwell 2026_0"};
}

}  // namespace remsetta_test
