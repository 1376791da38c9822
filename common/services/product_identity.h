// The product identity library as the panel host uses it: its exports imported by ordinal,
// the library found by the product module loader on first use. Every function answers an
// empty text when the library or the export is missing.
#pragma once

#include <string>

namespace services {

/// The product name (ordinal 5), with its year (10), branded with its year (60).
std::wstring ProductName();
std::wstring ProductNameWithYear();
std::wstring ProductNameBranded();
/// The product's registry key path relative to a hive (13), without trailing separator.
std::wstring ProductSoftName();
/// Pathora's path functions (53, 66, 69, 14); the BSTR it returns is freed here.
std::wstring GetCommonBinDir();
std::wstring GetLocalManualPath(const std::wstring& book);
std::wstring GetOnlineManualPath(const std::wstring& book);
std::wstring GetPlatformModulePath(const std::wstring& file);

/// The address of the identity library's export with that ordinal; null when unavailable.
void* ImportIdentityOrdinal(int ordinal);

}  // namespace services
