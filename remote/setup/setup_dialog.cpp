// The setup dialog's behaviour.
#include "remote/setup/setup_dialog.h"

#include <iostream>

#include "platform/base/text.h"
#include "remote/setup/registry_access.h"
#include "remote/setup/strings.h"

namespace remsetta {

// Keeps a grid model in step with the settings and turns the grid's events into calls on them.
// Grid row r stands for setting r - 1, since row 0 holds the headings. After an edit the handlers
// copy the setting's own text into the model, not the text as typed. on_init_dialog has to run
// before the other handlers, because it sizes the model they write to. OK saves first and restarts
// the service only when no write failed.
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

// Asks every setting again, not just the edited one, because one setting's new value can decide
// whether others apply.
void setup_dialog::refresh_hidden_rows() {
  for (int r = 1; r <= parameter_set::kCount; ++r) grid_.Row(r).hidden = !settings_->at(r - 1).is_active();
}

bool setup_dialog::on_before_edit(long row, long col, std::wstring& combo_list) {
  // An empty list is a result too: the window passes it on, so a plain text cell does not keep the
  // list of the cell edited before it.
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
  int failures = 0;
  // Two failures keep the dialog open: false means that the save was refused as a whole, while
  // true with failures above 0 means that some values were not written.
  if (!settings_->save_parameters(window_, &failures)) return false;
  // Values that did not reach the registry are said, and the dialog stays so that the
  // administrator sees that the setup is not complete.
  if (failures > 0) {
    show_message(window_, format_string(160, std::to_wstring(failures)));
    return false;
  }
  // A service that does not restart is said, and the dialog closes with the settings written.
  std::string why;
  if (!restart_dispatcher(identity_.service_name, settings_->key_path(), stop_limit_, &why)) {
    exit_code_ = kExitRestartFailed;
    std::cerr << "Remsetta: the service \"" << platform::ToUtf8(identity_.service_name)
              << "\" was not restarted: " << why << "; the settings are written\n";
    show_message(window_, format_string(153, identity_.service_name));
  }
  // Also reached after a failed restart, so the caller must read exit_code() to tell the two
  // endings apart.
  return true;
}

}  // namespace remsetta
