// The study module's resource text library: the user-interface resource library, loaded on first
// use from the full path the module's start set, inside our installation folder only; its texts
// by id are read as every UI string is (services::LoadLibraryUIString). Nested resource scopes
// keep it current.
#pragma once

#include <string>

/// Sets the library's full path (done once at start-up).
void SetResourceLibraryPath(const std::wstring& path);
/// The path set at start-up; empty until then.
std::wstring GetResourceLibraryPath();
/// Loads the library once. Only a path inside the installation folder (the running program's
/// folder, or the one given to SetResourceInstallationFolder) is loaded; there is no search by
/// bare name, so no other library of that name can be picked up.
void LoadResourceLibrary();
/// Loads the library if needed and opens a scope; false when the library is not loaded.
bool EnterResourceScope();
/// Closes a scope opened by EnterResourceScope.
void LeaveResourceScope();
/// The text of id from the library; empty when the library or the id is missing.
std::wstring LoadResourceText(int id);
/// Undoes the open scopes one by one (the module's end), then unloads the library when it is
/// loaded; the next text asked for loads it again.
void FreeResourceLibrary();
/// The number of open scopes.
int ResourceScopeDepth();
/// The folder libraries may be loaded from (empty: the running program's folder).
void SetResourceInstallationFolder(const std::wstring& folder);
