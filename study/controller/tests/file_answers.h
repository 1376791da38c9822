// The process's modal driver as a test plays the user at the file choosers: each chooser is
// answered with the next queued path, else with the standing answer when one is set, else
// cancelled, and every request is kept. Message boxes are answered OK and dialogs cancelled.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/winapi/modal.h"

class FileAnswers : public platform::winapi::IModalDriver {
 public:
  int MessageBox(const platform::MessageBoxRequest&) override { return IDOK; }
  UINT Menu(const platform::winapi::MenuRequest&) override { return 0; }
  void Dialog(const platform::winapi::DialogRequest& r) override { EndDialog(r.dialog, IDCANCEL); }
  std::optional<platform::winapi::FileAnswer> File(const platform::winapi::FileRequest& r) override {
    requests.push_back(r);
    std::optional<std::wstring> path = always;
    if (!answers.empty()) {
      path = answers.front();
      answers.pop_front();
    }
    if (!path) return std::nullopt;
    return platform::winapi::FileAnswer{*path, 1};
  }
  std::optional<COLORREF> Color(const platform::winapi::ColorRequest&) override { return std::nullopt; }
  std::optional<std::wstring> Folder(const platform::winapi::FolderRequest&) override { return std::nullopt; }

  std::deque<std::wstring> answers;
  std::optional<std::wstring> always;
  std::vector<platform::winapi::FileRequest> requests;
};

/// Makes a driver the process's modal driver for the life of this object.
class ScopedModalDriver {
 public:
  explicit ScopedModalDriver(std::shared_ptr<platform::winapi::IModalDriver> driver)
      : m_previous(platform::winapi::SetModalDriver(std::move(driver))) {}
  ~ScopedModalDriver() { platform::winapi::SetModalDriver(m_previous); }
  ScopedModalDriver(const ScopedModalDriver&) = delete;
  ScopedModalDriver& operator=(const ScopedModalDriver&) = delete;

 private:
  std::shared_ptr<platform::winapi::IModalDriver> m_previous;
};
