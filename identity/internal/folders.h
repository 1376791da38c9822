// The product's data folders: application data per user and common to all users, the
// project-template folder and the user engineering-database folder.
#pragma once

#include <functional>
#include <string>

#include "platform/system/system.h"

namespace pathora::internal {

/// The special folder joined with the company folder of the edition and the product name with
/// year, created with its parents (failures ignored), with a trailing separator.
std::wstring GetProductAppDataFolder(platform::SpecialFolder kind, int alias);

/// The project-template folder, first match wins: the configured folder when it holds a *.qjp
/// file; the common folder's template/ when it holds one; the root's template/ when it holds
/// one; else the common folder's template/. common_folder is asked only when needed. Folder names
/// are literal: only "*.qjp" is a pattern, matched against the names inside each folder.
std::wstring TemplateFolder(const std::wstring& configured,
                            const std::function<std::wstring()>& common_folder, const std::wstring& root);

/// The user engineering-database folder: the configured folder (not created), else the common
/// folder; always with a trailing separator.
std::wstring UserEngDbFolder(const std::wstring& configured,
                             const std::function<std::wstring()>& common_folder);

}  // namespace pathora::internal
