// The setup dialog's behaviour.
#include "remote/setup/setup_dialog.h"

#include "platform/base/text.h"
#include "remote/setup/registry_access.h"
#include "remote/setup/strings.h"

namespace remsetta {

setup_dialog::setup_dialog(const product_identity& identity, HWND window,
                           std::chrono::milliseconds stop_limit)
    : identity_(identity),
      window_(window),
      stop_limit_(stop_limit),
      settings_(std::make_unique<parameter_set>(settings_key_path(identity.alias_id, identity.soft_name),
                                                identity.solver_registry_name)) {}

void setup_dialog::on_init_dialog() {
  grid_.SetRows(parameter_set::kCount + 1);
  grid_.SetCols(2);
  grid_.SetFixedRows(1);
  grid_.SetFixedCols(0);
  grid_.SetText(0, 0, load_string(141));
  grid_.SetText(0, 1, load_string(142));
  for (int r = 1; r <= parameter_set::kCount; ++r) {
    parameter& p = settings_->at(r - 1);
    grid_.SetText(r, 0, p.title());
    grid_.SetText(r, 1, p.display_text());
  }
  refresh_hidden_rows();
}

void setup_dialog::refresh_hidden_rows() {
  for (int r = 1; r <= parameter_set::kCount; ++r) grid_.Row(r).hidden = !settings_->at(r - 1).is_active();
}

bool setup_dialog::on_before_edit(long row, long col, std::wstring& combo_list) {
  combo_list.clear();
  if (row <= 0 || col <= 0 || row > parameter_set::kCount) return false;
  parameter& p = settings_->at(static_cast<int>(row - 1));
  if (p.edit_kind() == 1) combo_list = p.choices();
  if (p.edit_kind() == 2) combo_list = L"|...";
  return true;
}

bool setup_dialog::on_validate_edit(long row, long col, const std::wstring& edit_text) {
  if (row <= 0 || col <= 0 || row > parameter_set::kCount) return false;
  return settings_->at(static_cast<int>(row - 1)).set_text(window_, edit_text);
}

void setup_dialog::on_after_edit(long row, long col) {
  if (row <= 0 || col <= 0 || row > parameter_set::kCount) return;
  grid_.SetText(row, 1, settings_->at(static_cast<int>(row - 1)).display_text());
  refresh_hidden_rows();
}

void setup_dialog::on_cell_button_click(long row, long col) {
  if (row <= 0 || col <= 0 || row > parameter_set::kCount) return;
  parameter& p = settings_->at(static_cast<int>(row - 1));
  const std::wstring value = p.edit(window_);
  grid_.SetText(row, 1, p.to_display(value));
}

bool setup_dialog::on_ok() {
  exit_code_ = kExitDone;
  // The values as they stand, so that a service that does not restart gets them back: the
  // dispatcher keeps running with them, and the store must say what it runs with.
  std::vector<saved_value> before;
  {
    const registry_key key = open_registry_key(settings_->key_path(), KEY_READ);
    if (key.handle())
      for (int i = 0; i < parameter_set::kCount; ++i) before.push_back(save_value(key, settings_->at(i).value_name()));
  }
  int failures = 0;
  if (!settings_->save_parameters(window_, &failures)) return false;
  // Values that did not reach the registry are said, and the dialog stays so that the
  // administrator sees that the setup is not complete.
  if (failures > 0) {
    show_message(window_, format_string(160, std::to_wstring(failures)));
    return false;
  }
  if (!restart_dispatcher(identity_.service_name, settings_->key_path(), stop_limit_)) {
    const registry_key key = create_registry_key(settings_->key_path());
    bool all = key.handle() != nullptr;
    // Values that were absent before the dialog (no key at all: every one) are removed again.
    if (before.empty())
      for (int i = 0; i < parameter_set::kCount; ++i) before.push_back({settings_->at(i).value_name(), std::nullopt});
    for (const auto& v : before) all = restore_value(key, v) && all;
    exit_code_ = kExitRestartFailed;
    show_message(window_, format_string(all ? 153 : 161, identity_.service_name));
  }
  return true;
}

}  // namespace remsetta
