// Internal access to the installed modal driver.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/winapi/modal.h"

namespace platform::winapi::internal {
/// The installed driver, or the headless default; never null.
std::shared_ptr<IModalDriver> Driver();
/// The interactive driver's own windows (interactive.cpp); the menu is nothing without a presenter.
int InteractiveMessageBox(const platform::MessageBoxRequest& r);
std::optional<UINT> InteractiveMenu(const MenuRequest& r);
std::optional<FileAnswer> InteractiveFile(const FileRequest& r);
std::optional<COLORREF> InteractiveColor(const ColorRequest& r);
std::optional<std::wstring> InteractiveFolder(const FolderRequest& r);
}  // namespace platform::winapi::internal
