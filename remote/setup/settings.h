// The dispatcher's settings as the setup program edits them: ten settings, each knowing its
// registry value name, label, default, when it applies, how it is shown and edited in the
// grid, how a new value is checked and how it is written. The value names, number formats and
// run-mode codes are a contract with the dispatcher, which reads the same names.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/wintypes.h"
#include "remote/setup/registry_access.h"

namespace remsetta {

/// Shows one message (the text of a resource string) to the owner; through the message-box sink.
void show_message(HWND owner, const std::wstring& text);

/// The editors the settings open: each gets the setting's label and the current text and
/// gives the chosen text, or nothing when cancelled. Unset: cancelled. By default the folder
/// and the file are chosen in the platform's choosers (through the process's modal driver);
/// the user has no prompt.
struct editors {
  std::function<std::optional<std::wstring>(HWND, const std::wstring&, const std::wstring&)> folder;
  std::function<std::optional<std::wstring>(HWND, const std::wstring&, const std::wstring&)> file;
  /// The cluster user's prompt: the head node as target and the offered user name.
  std::function<std::optional<std::wstring>(HWND, const std::wstring&, const std::wstring&)> user;
};
editors& setting_editors();

/// Runs the cluster's commands (argv, no shell); exit code and output. Tests may replace it.
struct cluster_command_result {
  int exit_code = -1;
  std::string out;
};
using cluster_command_runner = std::function<cluster_command_result(const std::vector<std::string>&)>;
void set_cluster_command_runner(cluster_command_runner runner);

/// `_wtoi`: leading blanks and a sign, digits up to the first non-digit; 0 without a digit.
int wtoi(const std::wstring& text);
/// The machine's hardware thread count.
int machine_threads();

class parameter {
 public:
  virtual ~parameter() = default;
  virtual bool set_text(HWND owner, const std::wstring& text) = 0;
  virtual std::wstring edit(HWND owner) = 0;
  virtual std::wstring display_text() = 0;
  virtual std::wstring title() = 0;
  virtual bool is_active() = 0;
  virtual std::wstring choices() = 0;
  virtual int edit_kind() = 0;
  virtual std::wstring to_display(const std::wstring& value) = 0;
  virtual std::wstring from_display(const std::wstring& text) = 0;
  virtual bool validate(HWND owner, const std::wstring& value) = 0;
  virtual std::wstring default_value() = 0;
  virtual std::wstring value_name() = 0;
  virtual std::wstring initial_value() = 0;
  virtual std::wstring value() = 0;
  virtual bool save(const registry_key& key) = 0;
  virtual bool needs_save() = 0;
};

class parameter_base : public parameter {
 public:
  bool set_text(HWND owner, const std::wstring& text) override;
  std::wstring edit(HWND) override { return value_; }
  std::wstring display_text() override { return to_display(value_); }
  std::wstring title() override { return title_; }
  bool is_active() override { return true; }
  std::wstring choices() override { return {}; }
  int edit_kind() override { return 0; }
  std::wstring to_display(const std::wstring& value) override { return value; }
  std::wstring from_display(const std::wstring& text) override { return text; }
  bool validate(HWND, const std::wstring&) override { return true; }
  std::wstring default_value() override { return {}; }
  std::wstring value_name() override { return value_name_; }
  std::wstring initial_value() override { return initial_; }
  std::wstring value() override { return value_; }
  bool save(const registry_key& key) override;
  bool needs_save() override;
  void load(const registry_key& key, const std::wstring& value_name, int title_id);

 protected:
  std::wstring value_, initial_, value_name_, title_;
};

/// The ten settings in grid order.
class parameter_set {
 public:
  static constexpr int kCount = 10;
  /// Creates and loads the settings from the key at path (defaults when it cannot be opened).
  /// solver_value_name is the product's solver registry name.
  parameter_set(const std::wstring& settings_key_path, const std::wstring& solver_value_name);
  ~parameter_set();
  parameter& at(int grid_row) { return *grid_[static_cast<std::size_t>(grid_row)]; }
  /// Checks the settings to be written, then writes them; false when a check failed (nothing
  /// written) or the key cannot be opened for writing (message 145). write_failures counts the
  /// values that could not be written.
  bool save_parameters(HWND owner, int* write_failures = nullptr);
  const std::wstring& key_path() const { return key_path_; }

 private:
  std::wstring key_path_;
  std::array<std::unique_ptr<parameter>, kCount> owned_;
  std::array<parameter*, kCount> grid_{};
};

/// The settings key: the product's own key (soft_name) for edition aliases 1000..1099, else
/// the dispatcher's fixed key.
std::wstring settings_key_path(int alias_id, const std::wstring& soft_name);
inline constexpr const wchar_t* kDispatcherKeyPath = L"SOFTWARE\\Brantlewick\\RemoteSolverDataDispatcher";

}  // namespace remsetta
