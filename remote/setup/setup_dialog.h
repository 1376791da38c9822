// The setup dialog's behaviour over the grid kit's cell model: a two-column grid (label,
// value) of the ten settings, in-place editing by typed text, a choice list or a button that
// opens the setting's editor, rows hidden when their setting does not apply, and OK that
// checks and writes the settings and restarts the dispatcher's service.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/base/wintypes.h"
#include "platform/flexgrid/grid_model.h"
#include "remote/setup/settings.h"
#include "remote/setup/setup_app.h"

namespace remsetta {

class setup_dialog {
 public:
  setup_dialog(const product_identity& identity, HWND window = nullptr,
               std::chrono::milliseconds stop_limit = std::chrono::seconds(10));
  /// Fills the grid: header row, one row per setting, rows of settings that do not apply hidden.
  void on_init_dialog();
  /// Whether the cell may be edited (never the header or the labels), and the drop-down list
  /// the edit gets: the choices, "|..." for a button, or nothing for plain text.
  bool on_before_edit(long row, long col, std::wstring& combo_list);
  /// Offers the edited text to the setting; false keeps the cell in edit mode.
  bool on_validate_edit(long row, long col, const std::wstring& edit_text);
  /// Shows the setting's value and which settings apply now.
  void on_after_edit(long row, long col);
  /// The cell's button: the setting's editor.
  void on_cell_button_click(long row, long col);
  /// Checks, writes and restarts; false keeps the dialog open. When the service does not
  /// restart, the values stay written and `exit_code` becomes `kExitRestartFailed`.
  bool on_ok();
  /// The program's exit status after the dialog: `kExitDone`, or `kExitRestartFailed`.
  int exit_code() const { return exit_code_; }

  gridkit::GridModel& grid() { return grid_; }
  parameter_set& settings() { return *settings_; }

 private:
  void refresh_hidden_rows();
  product_identity identity_;
  HWND window_;
  std::chrono::milliseconds stop_limit_;
  gridkit::GridModel grid_;
  std::unique_ptr<parameter_set> settings_;
  int exit_code_ = kExitDone;
};

}  // namespace remsetta
