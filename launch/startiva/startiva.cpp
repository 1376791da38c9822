// The CAD-host launcher's branches.
#include "launch/startiva/startiva.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>

#include "launch/registry/registry_iteration.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "platform/registry/registry.h"

extern char** environ;

namespace startiva {

namespace {

namespace fs = std::filesystem;
using registry::details::key;
using registry::details::open_subkey;
using registry::details::read_string_value;

void Say(const Context& ctx, const std::string& line, bool failure = false) {
  if (ctx.say) ctx.say(failure, line);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

bool EnableAddIn(const Context& ctx, DWORD value) {
  const std::wstring path = ctx.addins_key + L"\\" + ctx.addins_guid;
  const std::string where = "HKEY_CURRENT_USER\\" + platform::ToUtf8(path);
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
          ERROR_SUCCESS &&
      RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) !=
          ERROR_SUCCESS) {
    Say(ctx, "cannot turn the add-in on: " + where + " cannot be written", true);
    return false;
  }
  const bool ok = RegSetValueExW(h, L"", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
  RegCloseKey(h);
  if (!ok) {
    Say(ctx, "cannot turn the add-in on: " + where + " cannot be written", true);
    return false;
  }
  Say(ctx, "turned the add-in on (" + where + " = " + std::to_string(value) + ")");
  return true;
}

// Starts a program and says so; false when it could not be started.
bool Start(const Context& ctx, const std::vector<std::string>& argv, const std::string& folder) {
  if (ctx.spawn(argv, folder)) {
    Say(ctx, "started " + argv[0] + " in " + folder);
    return true;
  }
  Say(ctx, "cannot start " + argv[0], true);
  return false;
}

bool Start(const Context& ctx, const std::string& program, const std::string& folder) {
  return Start(ctx, std::vector<std::string>{program}, folder);
}

// A name without a slash, looked up in the folders of PATH; the name itself when none holds it.
std::string FoundOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  const std::string all = path ? path : "";
  for (std::size_t at = 0; at <= all.size();) {
    const std::size_t end = std::min(all.find(':', at), all.size());
    const std::string dir = end > at ? all.substr(at, end - at) : ".";
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return name;
}

// A desktop entry's string: backslashes and line breaks escaped.
std::string EntryString(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// An argument of Exec: quoted, with the characters that the quoting rules name escaped.
std::string ExecArgument(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  out += '"';
  return EntryString(out);
}

bool PlaceShortcut(const Context& ctx, const std::string& target) {
  if (ctx.applications_folder.empty()) {
    Say(ctx, "cannot place the desktop entry: neither XDG_DATA_HOME nor HOME is set", true);
    return false;
  }
  std::error_code ec;
  fs::create_directories(ctx.applications_folder, ec);
  const std::string icon = ctx.module_folder + "/oxu.ico";
  const fs::path file = fs::path(ctx.applications_folder) / (platform::ToUtf8(ctx.product_name) + ".desktop");
  if (!platform::files::ReplaceFileAtomically(file, DesktopEntry(ctx.product_name, target, icon))) {
    Say(ctx, "cannot write the desktop entry " + file.string(), true);
    return false;
  }
  Say(ctx, "placed the desktop entry " + file.string() + " for " + target);
  return true;
}

// The installed CAD host, newest first.
bool StartInstalledHost(const Context& ctx) {
  for (const wchar_t* version : {L"2026", L"2025", L"2024", L"2023"}) {
    const key setup = open_subkey(
        HKEY_LOCAL_MACHINE, std::wstring(L"SOFTWARE\\KADMILL\\KADMILL ") + version + L"\\Setup", KEY_READ);
    if (setup.empty()) continue;
    const std::wstring folder = read_string_value(setup, L"KADMILL Folder");
    if (folder.empty()) {
      Say(ctx, "the CAD host " + platform::ToUtf8(version) + " has no folder in the registry: none was started");
      return true;
    }
    // The value ends in a separator; the program's name follows it directly.
    return Start(ctx, platform::ToUtf8(folder) + "kdmill.exe", ctx.module_folder);
  }
  Say(ctx, "no installed CAD host was found: none was started");
  return true;
}

// A missing, empty or one-byte value reads as empty: absent. One character is a value.
std::wstring ValueOrAbsent(const key& k, const wchar_t* name) { return read_string_value(k, name); }

bool StartSecondHost(const Context& ctx) {
  std::string host;
  std::string folder = ctx.current_folder;
  if (!ctx.args.empty()) {
    host = ctx.args[0];
  } else {
    const key product = open_subkey(HKEY_LOCAL_MACHINE, ctx.product_key, KEY_READ);
    const std::wstring cadpath = ValueOrAbsent(product, L"cadpath");
    const std::wstring text = ValueOrAbsent(product, L"text");
    if (cadpath.empty() || text.empty()) {
      Say(ctx, "the product's registry entry names no CAD host: none was started");
      return true;
    }
    host = platform::ToUtf8(cadpath);
    folder = platform::ToUtf8(text);
  }
  // A path that names something is the program itself; any other text is a command line: its
  // words, double quotes grouping blanks, the first one found on the PATH as a shell would.
  std::vector<std::string> argv{host};
  if (!Exists(host)) {
    argv = CommandLineWords(host);
    if (argv.empty()) {
      Say(ctx, "cannot start an empty command line", true);
      return false;
    }
    argv[0] = FoundOnPath(argv[0]);
  }
  // The host finds the product's registration file in its current folder: the one it is
  // given when that holds the file, else the product's folder for the host's release.
  if (!Exists(folder + "/zirpa.dat") && !ctx.common_data_folder.empty()) {
    const std::string release_folder = ctx.common_data_folder + "/" + platform::ToUtf8(ctx.product_name) +
                                       platform::ToUtf8(ReleaseSuffix(platform::FromUtf8(host)));
    if (Exists(release_folder + "/zirpa.dat")) folder = release_folder;
  }
  return Start(ctx, argv, folder);
}

std::wstring Upper(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
  return s;
}

}  // namespace

std::vector<std::string> CommandLineWords(const std::string& line) { return platform::CommandLineWords(line); }

bool InBuildTree(const std::string& module_folder) {
  static const std::wstring kBuildTree = L"/P/HALVEX/";
  const std::wstring folder = Upper(platform::FromUtf8(module_folder + "/"));
  return folder.compare(0, kBuildTree.size(), kBuildTree) == 0;
}

std::string DesktopEntry(const std::wstring& name, const std::string& target, const std::string& icon) {
  return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + EntryString(platform::ToUtf8(name)) +
         "\nExec=" + ExecArgument(target) + "\nIcon=" + EntryString(icon) + "\nTerminal=false\n";
}

std::wstring ReleaseSuffix(const std::wstring& host_program) {
  const std::wstring host = Upper(host_program);
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    const key root = open_subkey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HBX\\HBX Korvo Parametric", KEY_READ | view);
    if (root.empty()) continue;
    for (registry::details::tree_iterator<registry::details::dfs> it(root, KEY_READ | view); !it.at_end();
         ++it) {
      const std::wstring dir = read_string_value(*it, L"InstallDir");
      const std::wstring release = read_string_value(*it, L"Release");
      if (!dir.empty() && !release.empty() && host.find(Upper(dir)) != std::wstring::npos)
        return L"/" + release;
    }
  }
  return {};
}

int Run(const Context& ctx) {
  const int alias = ctx.alias;
  if (alias >= 3000 && alias <= 3999) return StartSecondHost(ctx) ? 0 : 1;
  const bool shipped_host = alias >= 1100 && alias <= 1199;
  bool ok = EnableAddIn(ctx, shipped_host ? 2 : 1);
  if (shipped_host && !InBuildTree(ctx.module_folder)) {
    HKEY general = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (ctx.host_root + L"\\General").c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &general, nullptr) == ERROR_SUCCESS) {
      RegCloseKey(general);
    } else {
      Say(ctx, "cannot write HKEY_CURRENT_USER\\" + platform::ToUtf8(ctx.host_root) + "\\General", true);
      ok = false;
    }
    const std::string host = (fs::path(ctx.module_folder).parent_path() / "KADMILL" / "kdmill.exe").string();
    if (::access(host.c_str(), R_OK) == 0)
      ok = PlaceShortcut(ctx, host) && ok;
    else
      Say(ctx, "the CAD host that comes with the product (" + host + ") is not there: no desktop entry was placed");
    return ok ? 0 : 1;
  }
  // Run from the build tree, the editions that ship a host use the installed one.
  if (alias < 1200) ok = StartInstalledHost(ctx) && ok;
  return ok ? 0 : 1;
}

bool ProcessContext(int argc, char** argv, Context& out, std::string& why) {
  void* library = ::dlopen("libPathora.so", RTLD_NOW | RTLD_LOCAL);
  auto by_ordinal = library ? reinterpret_cast<void* (*)(int)>(::dlsym(library, "Pathora_ordinal")) : nullptr;
  if (!by_ordinal) {
    why = "the identity library cannot be loaded";
    return false;
  }
  auto text = [&](int ordinal) {
    auto fn = reinterpret_cast<const wchar_t* (*)()>(by_ordinal(ordinal));
    return fn ? std::wstring(fn()) : std::wstring();
  };
  auto alias = reinterpret_cast<int (*)()>(by_ordinal(16));
  out.alias = alias ? alias() : 0;
  out.addins_key = text(29);
  out.addins_guid = text(28);
  out.host_root = text(27);
  out.product_name = text(10);
  out.product_key = text(13);
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  out.module_folder =
      n > 0 ? fs::path(std::string(self, static_cast<std::size_t>(n))).parent_path().string() : ".";
  for (int i = 1; i < argc; ++i) out.args.push_back(argv[i]);
  std::error_code ec;
  out.current_folder = fs::current_path(ec).string();
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  out.applications_folder = data && *data   ? std::string(data) + "/applications"
                            : home && *home ? std::string(home) + "/.local/share/applications"
                                            : std::string();
  const char* common = std::getenv("TARNWELL_COMMON_DATA_DIR");
  out.common_data_folder = common && *common ? common : "/var/lib";
  out.spawn = [](const std::vector<std::string>& args, const std::string& folder) {
    std::vector<std::string> copy(args);
    std::vector<char*> v;
    for (auto& a : copy) v.push_back(a.data());
    v.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, v[0], &fa, &attr, v.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0;
  };
  return true;
}

}  // namespace startiva
