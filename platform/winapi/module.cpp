// Modules by load address, their embedded resource packs, and the resource functions.
#include "platform/winapi/module.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <cwctype>
#include <string_view>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/resources/pack.h"
#include "platform/winapi/internal/modules.h"

namespace res = platform::resources;

namespace platform::winapi::internal {

namespace {

struct Module {
  std::string path;
  std::optional<res::Pack> pack;
  // Packs of static libraries linked into the same binary (each registers under the binary's
  // base), searched after the first.
  std::list<res::Pack> more;  // a list: entries handed out stay where they are
  std::map<UINT, std::wstring> strings;  // decoded once, so LoadStringW can hand out pointers
};

std::mutex& Mu() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<std::uintptr_t, std::unique_ptr<Module>>& Modules() {
  static auto* m = new std::map<std::uintptr_t, std::unique_ptr<Module>>;
  return *m;
}

std::uintptr_t ProgramBase() {
  std::uintptr_t base = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) -> int {
        std::uintptr_t low = UINTPTR_MAX;
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < low) low = info->dlpi_phdr[i].p_vaddr;
        *static_cast<std::uintptr_t*>(out) = info->dlpi_addr + (low == UINTPTR_MAX ? 0 : low);
        return 1;  // the first object is the program
      },
      &base);
  return base;
}

Module* FindModule(HMODULE h) {
  auto key = h ? reinterpret_cast<std::uintptr_t>(h) : ProgramBase();
  auto it = Modules().find(key);
  return it == Modules().end() ? nullptr : it->second.get();
}

res::Key KeyOf(LPCWSTR v) {
  if (IS_INTRESOURCE(v)) return res::Key::Id(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(v)));
  std::wstring s(v);
  if (!s.empty() && s[0] == L'#') return res::Key::Id(static_cast<std::uint32_t>(std::wcstoul(s.c_str() + 1, nullptr, 10)));
  return res::Key::Name(platform::ToUtf8(s));
}

// Built-in modules that answer without a file: "ComCtl32.dll" gives the common controls'
// version. The handle is the address of its record, so it never equals a load address.
struct PseudoModule {
  const char* file;  // lower case, as SharedObjectName gives it
  const wchar_t* name;
  std::map<std::string, FARPROC> procs;
};

HRESULT ComCtlVersion(DLLVERSIONINFO* info) {
  if (!info) return E_INVALIDARG;
  if (info->cbSize != sizeof(DLLVERSIONINFO) && info->cbSize != sizeof(DLLVERSIONINFO2)) return E_INVALIDARG;
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 10;
  info->dwBuildNumber = 0;
  info->dwPlatformID = DLLVER_PLATFORM_NT;
  if (info->cbSize == sizeof(DLLVERSIONINFO2)) {
    auto* v2 = reinterpret_cast<DLLVERSIONINFO2*>(info);
    v2->dwFlags = 0;
    v2->ullVersion = (std::uint64_t{6} << 48) | (std::uint64_t{10} << 32);
  }
  return S_OK;
}

// The records never move (their addresses are the handles); "UxTheme.dll" gets its functions
// from the drawing layer as it loads.
std::vector<PseudoModule>& Pseudo() {
  static auto* p = new std::vector<PseudoModule>{
      {"libcomctl32.so", L"ComCtl32.dll", {{"DllGetVersion", reinterpret_cast<FARPROC>(&ComCtlVersion)}}},
      {"libuxtheme.so", L"UxTheme.dll", {}}};
  return *p;
}

PseudoModule* PseudoByName(const std::wstring& name) {
  std::string file = platform::winapi::SharedObjectName(name);
  if (file.find('/') != std::string::npos) return nullptr;  // a path names a real file
  for (auto& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto& m : Pseudo())
    if (file == m.file) return &m;
  return nullptr;
}

PseudoModule* PseudoByHandle(HMODULE h) {
  for (auto& m : Pseudo())
    if (reinterpret_cast<HMODULE>(&m) == h) return &m;
  return nullptr;
}

}  // namespace

const res::Entry* FindEntry(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!name || !type) return nullptr;
  std::lock_guard lock(Mu());
  Module* m = FindModule(module);
  if (!m || !m->pack) return nullptr;
  if (auto* found = m->pack->Find(KeyOf(type), KeyOf(name))) return found;
  for (const res::Pack& more : m->more)
    if (auto* found = more.Find(KeyOf(type), KeyOf(name))) return found;
  return nullptr;
}

}  // namespace platform::winapi::internal

using namespace platform::winapi::internal;

namespace platform::winapi {

HMODULE ModuleOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info)) return nullptr;
  return reinterpret_cast<HMODULE>(info.dli_fbase);
}

std::string SharedObjectName(const std::wstring& name) {
  std::string n = platform::ToUtf8(name);
  auto slash = n.find_last_of("/\\");
  std::string dir = slash == std::string::npos ? "" : n.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? n : n.substr(slash + 1);
  if (base.size() > 4) {
    std::string ext = base.substr(base.size() - 4);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".dll") base.resize(base.size() - 4);
  }
  if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0) return dir + base;
  if (base.rfind("lib", 0) != 0) base = "lib" + base;
  for (auto& c : dir)
    if (c == '\\') c = '/';
  return dir + base + ".so";
}

bool RegisterModuleResources(const void* anchor, const std::uint8_t* pack, std::size_t size) {
  Dl_info info{};
  if (!dladdr(anchor, &info)) return false;
  auto m = std::make_unique<Module>();
  m->path = info.dli_fname ? info.dli_fname : "";
  std::string error;
  m->pack = res::Pack::Open({pack, size}, &error);
  bool ok = m->pack.has_value();
  if (!ok) {
    platform::WriteProductLog(platform::kLogFailure, "resources of " + m->path + " refused: " + error);
  } else {
    for (const auto& e : m->pack->entries())
      if (e.type == res::Key::Id(res::kRtString) && e.name.name.empty())
        m->strings[e.name.id] = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(e.data.data()), e.data.size()));
  }
  std::lock_guard lock(Mu());
  auto& slot = Modules()[reinterpret_cast<std::uintptr_t>(info.dli_fbase)];
  if (ok && slot && slot->pack) {
    // A second pack of the same binary joins the first; what the first has wins.
    slot->more.push_back(std::move(*m->pack));
    for (auto& [id, text] : m->strings) slot->strings.emplace(id, std::move(text));
    return ok;
  }
  slot = std::move(m);
  return ok;
}

}  // namespace platform::winapi

namespace {
// The loads in progress on this thread, innermost last: the start that refused each, if any.
thread_local std::vector<platform::winapi::ModuleStart*> t_loads;
// Refused modules that stayed mapped, by their open handle: their start runs at the next load.
std::map<void*, platform::winapi::ModuleStart*>& RefusedStarts() {
  static auto* m = new std::map<void*, platform::winapi::ModuleStart*>;
  return *m;
}

// The module's start runs inside dlopen; a start that refuses marks the innermost load. A
// module mapped still after an earlier refusal starts again here.
void* OpenRefusable(const char* file, bool& refused) {
  t_loads.push_back(nullptr);
  void* h = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  platform::winapi::ModuleStart* start = t_loads.back();
  t_loads.pop_back();
  refused = false;
  if (!h) return nullptr;
  if (!start) {
    platform::winapi::ModuleStart* again = nullptr;
    {
      std::lock_guard lock(platform::winapi::internal::Mu());
      auto it = RefusedStarts().find(h);
      if (it != RefusedStarts().end()) {
        again = it->second;
        RefusedStarts().erase(it);
      }
    }
    if (again && !again->Start()) start = again;
  }
  if (!start) return h;
  refused = true;
  {
    std::lock_guard lock(platform::winapi::internal::Mu());
    RefusedStarts()[h] = start;
  }
  dlclose(h);
  // Unmapped after all: a later load runs the module's start code itself.
  if (void* still = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
    dlclose(still);
  } else {
    std::lock_guard lock(platform::winapi::internal::Mu());
    RefusedStarts().erase(h);
  }
  return nullptr;
}
}  // namespace

bool platform::winapi::RefuseModuleLoad(ModuleStart* start) {
  if (t_loads.empty() || !start) return false;
  t_loads.back() = start;
  return true;
}

HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD) {
  if (!name) return nullptr;
  if (auto* pseudo = PseudoByName(name)) return reinterpret_cast<HMODULE>(pseudo);
  const std::string so = platform::winapi::SharedObjectName(name);
  // A module found but refused by its own start is not looked for elsewhere.
  bool refused = false;
  const auto open = [&refused](const std::string& file) -> void* {
    return refused ? nullptr : OpenRefusable(file.c_str(), refused);
  };
  void* h = open(so);
  if (!h && !refused && so.find('/') == std::string::npos) {
    // Beside the window core, which sits beside the program's other modules.
    Dl_info self{};
    if (dladdr(reinterpret_cast<const void*>(&LoadLibraryExW), &self) && self.dli_fname) {
      std::string dir = self.dli_fname;
      dir.resize(dir.find_last_of('/') + 1);
      h = open(dir + so);
      if (!h && !refused) {
        // Platform module names ignore case: look for the file in any case.
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(dir, ec)) {
          std::string a = f.path().filename().string(), b = so;
          for (auto& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          for (auto& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          if (a == b) {
            h = open(f.path().string());
            break;
          }
        }
      }
    }
  }
  if (!h) return nullptr;
  link_map* lm = nullptr;
  if (dlinfo(h, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return nullptr;
  // The load address; the handle stays open until FreeLibrary.
  std::lock_guard lock(Mu());
  static auto* handles = new std::map<std::uintptr_t, void*>;
  (*handles)[lm->l_addr] = h;
  return reinterpret_cast<HMODULE>(lm->l_addr);
}

HMODULE LoadLibraryW(LPCWSTR name) { return LoadLibraryExW(name, nullptr, 0); }

namespace {
// A URL's type or id as FindResourceW takes it: decimal digits are a number.
LPCWSTR ResourceUrlKey(const std::wstring& part) {
  const std::size_t from = !part.empty() && part[0] == L'#' ? 1 : 0;
  if (part.size() > from && part.size() - from <= 5 &&
      part.find_first_not_of(L"0123456789", from) == std::wstring::npos) {
    const unsigned long n = std::wcstoul(part.c_str() + from, nullptr, 10);
    if (n <= 0xFFFF) return MAKEINTRESOURCEW(n);
  }
  return part.c_str();
}

bool ResourceUrlModuleExists(const std::wstring& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(platform::winapi::SharedObjectName(path), ec);
}
}  // namespace

namespace platform::winapi {

bool ReadResourceUrl(const std::wstring& url, std::string* bytes) {
  static constexpr std::wstring_view scheme = L"res://";
  if (bytes == nullptr || url.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(url[i]))) != scheme[i]) return false;
  std::wstring module = url.substr(scheme.size());
  const std::size_t cut = module.find_last_of(L"/\\");
  if (cut == std::wstring::npos || cut == 0 || cut + 1 == module.size()) return false;
  const std::wstring id = module.substr(cut + 1);
  module.resize(cut);
  std::wstring type;
  // Module paths hold separators too: a type segment is there only when the path without it
  // names the module's file and the path with it does not.
  if (!ResourceUrlModuleExists(module)) {
    const std::size_t type_cut = module.find_last_of(L"/\\");
    if (type_cut != std::wstring::npos && type_cut > 0 && ResourceUrlModuleExists(module.substr(0, type_cut))) {
      type = module.substr(type_cut + 1);
      module.resize(type_cut);
    }
  }
  HMODULE library = LoadLibraryExW(module.c_str(), nullptr, 0);
  if (library == nullptr) return false;
  HRSRC found = FindResourceW(library, ResourceUrlKey(id), type.empty() ? RT_HTML : ResourceUrlKey(type));
  if (found != nullptr) {
    const auto* data = static_cast<const char*>(LockResource(LoadResource(library, found)));
    bytes->assign(data, SizeofResource(library, found));
  }
  FreeLibrary(library);
  return found != nullptr;
}

}  // namespace platform::winapi

BOOL FreeLibrary(HMODULE) {
  // Modules stay mapped: windows, classes and hooks of the module may outlive the call.
  return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (!name) return reinterpret_cast<HMODULE>(ProgramBase());
  if (auto* pseudo = PseudoByName(name)) return reinterpret_cast<HMODULE>(pseudo);
  // Platform module names ignore case; compare file names in lower case.
  struct Search {
    std::string want;
    std::uintptr_t base = 0;
  } search;
  search.want = platform::winapi::SharedObjectName(name);
  search.want = search.want.substr(search.want.find_last_of('/') + 1);
  for (auto& c : search.want) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto* s = static_cast<Search*>(data);
        std::string file = info->dlpi_name ? info->dlpi_name : "";
        file = file.substr(file.find_last_of('/') + 1);
        for (auto& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (file != s->want) return 0;
        std::uintptr_t low = UINTPTR_MAX;
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < low) low = info->dlpi_phdr[i].p_vaddr;
        s->base = info->dlpi_addr + (low == UINTPTR_MAX ? 0 : low);
        return 1;
      },
      &search);
  return reinterpret_cast<HMODULE>(search.base);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD capacity) {
  if (!out || capacity == 0) return 0;
  std::string path;
  if (auto* pseudo = PseudoByHandle(module)) path = platform::ToUtf8(pseudo->name);
  {
    std::lock_guard lock(Mu());
    if (Module* m = FindModule(module)) path = m->path;
  }
  if (path.empty() && !module) {
    char buf[4096];
    auto n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) path.assign(buf, static_cast<std::size_t>(n));
  }
  std::wstring w = platform::FromUtf8(path);
  DWORD n = static_cast<DWORD>(std::min<std::size_t>(w.size(), capacity - 1));
  std::wmemcpy(out, w.data(), n);
  out[n] = 0;
  return n;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!name) return nullptr;
  if (auto* pseudo = PseudoByHandle(module)) {
    auto it = pseudo->procs.find(name);
    return it == pseudo->procs.end() ? nullptr : it->second;
  }
  Dl_info info{};
  // A library loaded with RTLD_LOCAL is not in the global scope: ask the module itself.
  if (module && dladdr(reinterpret_cast<const void*>(module), &info) && info.dli_fname) {
    if (void* h = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD)) {
      void* own = dlsym(h, name);
      dlclose(h);
      Dl_info where{};
      if (own && dladdr(own, &where) && reinterpret_cast<HMODULE>(where.dli_fbase) == module)
        return reinterpret_cast<FARPROC>(own);
    }
  }
  void* sym = dlsym(RTLD_DEFAULT, name);
  if (sym && module && dladdr(sym, &info) && reinterpret_cast<HMODULE>(info.dli_fbase) != module) sym = nullptr;
  return reinterpret_cast<FARPROC>(sym);
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  return reinterpret_cast<HRSRC>(const_cast<platform::resources::Entry*>(FindEntry(module, name, type)));
}

HGLOBAL LoadResource(HMODULE, HRSRC r) {
  if (!r) return nullptr;
  return const_cast<std::uint8_t*>(reinterpret_cast<const platform::resources::Entry*>(r)->data.data());
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC r) {
  return r ? static_cast<DWORD>(reinterpret_cast<const platform::resources::Entry*>(r)->data.size()) : 0;
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR out, int capacity) {
  if (!out) return 0;
  std::lock_guard lock(Mu());
  Module* m = FindModule(module);
  const std::wstring* s = nullptr;
  if (m) {
    auto it = m->strings.find(id);
    if (it != m->strings.end()) s = &it->second;
  }
  if (capacity == 0) {
    *reinterpret_cast<const wchar_t**>(out) = s ? s->c_str() : nullptr;
    return s ? static_cast<int>(s->size()) : 0;
  }
  if (!s) {
    out[0] = 0;
    return 0;
  }
  int n = std::min<int>(static_cast<int>(s->size()), capacity - 1);
  std::wmemcpy(out, s->data(), static_cast<std::size_t>(n));
  out[n] = 0;
  return n;
}

namespace platform::winapi {
bool AddBuiltInProc(const wchar_t* module, const char* proc, FARPROC fn) {
  if (!module || !proc) return false;
  PseudoModule* m = PseudoByName(module);
  if (!m) return false;
  m->procs[proc] = fn;
  return true;
}
}  // namespace platform::winapi
