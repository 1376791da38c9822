#include "standin/product_functions.h"

#include <cstdlib>
#include <filesystem>

#include "platform/base/text.h"
#include "standin/solver/safe_files.h"

namespace fs = std::filesystem;

namespace standin {

StandinProductFunctions::StandinProductFunctions() {
  if (const char* env = std::getenv("TARNWELL_BIN_DIR"); env && *env) {
    bin_ = platform::FromUtf8(env);
  } else {
    std::error_code ec;
    bin_ = platform::WidePath(fs::read_symlink("/proc/self/exe", ec).parent_path());
  }
  while (bin_.size() > 1 && bin_.back() == L'/') bin_.pop_back();
}

long StandinProductFunctions::GetModulePath(const std::wstring& module, std::wstring& path) {
  // A module name is one file name of the bin folder, never a path.
  if (bin_.empty() || !IsSafeName(platform::ToUtf8(module))) return 1;
  path = bin_ + L"/" + module;
  return 0;
}

std::wstring StandinProductFunctions::InstallationFolder() { return platform::WidePath(platform::PathFromWide(bin_).parent_path()); }
std::wstring StandinProductFunctions::BinFolder() { return bin_; }
std::wstring StandinProductFunctions::VersionText() { return L"2026"; }
std::wstring StandinProductFunctions::ProductName() { return L"Tarnwell"; }

void StandinProductFunctions::ShowHelp(std::uint64_t topic, const std::wstring& name) {
  std::lock_guard lock(mutex_);
  help_.emplace_back(topic, name);
}

bool StandinProductFunctions::GetProductVariant(int& variant) {
  std::lock_guard lock(mutex_);
  if (variant_ < 0) return false;
  variant = variant_;
  return true;
}

long StandinProductFunctions::GetRegistryKey(std::wstring& key) {
  std::lock_guard lock(mutex_);
  if (key_.empty()) return 1;
  key = key_;
  return 0;
}

void StandinProductFunctions::SetProductVariant(int variant) {
  std::lock_guard lock(mutex_);
  variant_ = variant;
}

void StandinProductFunctions::SetRegistryKey(std::wstring key) {
  std::lock_guard lock(mutex_);
  key_ = std::move(key);
}

std::vector<std::pair<std::uint64_t, std::wstring>> StandinProductFunctions::help_requests() const {
  std::lock_guard lock(mutex_);
  return help_;
}

}  // namespace standin
