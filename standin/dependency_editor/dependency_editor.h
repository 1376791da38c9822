// The stand-in core's dependency editor ("Fx"): a value follows a formula of numbers and named
// goals, or its dependency is taken away. Every product-side value that may be a constant or a
// dependency is edited through this one dialog.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

namespace standin {

/// Compiles a dependency formula; the goals' names (without braces) are its variables. True
/// when it compiles, with its value when it names no goal.
bool ReadDependencyFormula(const std::wstring& formula, const std::vector<std::wstring>& goals,
                           std::optional<double>& value, std::wstring& error);

struct DependencyEditorRequest {
  std::wstring formula;             ///< the current formula (empty: a constant)
  std::vector<std::wstring> goals;  ///< names the formula may use in braces
  /// Hands a formula (empty: no dependency) to the value; false when the value refuses it.
  std::function<bool(const std::wstring&)> setFormula;
};

/// Runs the editor modally over `owner`: IDOK after a formula or the removal was handed over
/// (a formula that does not read, or that the value refuses, is reported and the dialog
/// stays), IDCANCEL when the user left without a change.
INT_PTR ShowDependencyEditor(HWND owner, const DependencyEditorRequest& request);

/// The same editor as a window of its own over `owner` (not modal), which ends itself on OK,
/// removal or Cancel; null without a setter or when it cannot be made.
HWND CreateDependencyEditorWindow(HWND owner, DependencyEditorRequest request);

}  // namespace standin

namespace standin {

/// Installs the stand-in core's product controls (the dependency editor above, and the custom
/// table dialog: one "name=value" line per entry) for the process; the previous ones come back
/// when the returned holder goes.
std::shared_ptr<void> InstallStandinControls();

}  // namespace standin
