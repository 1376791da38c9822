#include "platform/comctl/registrar.h"

#include <mutex>
#include <vector>

#include "platform/comctl/comctl.h"

namespace platform::comctl {
namespace {

struct Entry {
  DWORD flags;
  bool (*fn)();  // null: register the one class below
  const wchar_t* name;
  WNDPROC proc;
  UINT style;
  bool Register() const { return fn ? fn() : RegisterControlClass(name, proc, style); }
};

// Function-local so registrars of any translation unit may run first.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

std::mutex& EntriesMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

bool RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT class_style) {
  WNDCLASSEXW existing;
  if (GetClassInfoExW(nullptr, name, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = class_style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = static_cast<int>(sizeof(void*));
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0 || GetClassInfoExW(nullptr, name, &existing);
}

// Every class is registered as the library loads (a program may create a "Button" without
// calling InitCommonControlsEx first); the list stays for InitCommonControlsEx, which registers
// again whatever a program unregistered.
ClassRegistrar::ClassRegistrar(DWORD icc_flags, bool (*register_fn)()) {
  Entry e{icc_flags, register_fn, nullptr, nullptr, 0};
  {
    std::lock_guard lock(EntriesMutex());
    Entries().push_back(e);
  }
  e.Register();
}

ClassRegistrar::ClassRegistrar(DWORD icc_flags, const wchar_t* name, WNDPROC proc, UINT class_style) {
  Entry e{icc_flags, nullptr, name, proc, class_style};
  {
    std::lock_guard lock(EntriesMutex());
    Entries().push_back(e);
  }
  e.Register();
}

}  // namespace platform::comctl

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (init == nullptr || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  std::vector<platform::comctl::Entry> entries;
  {
    std::lock_guard lock(platform::comctl::EntriesMutex());
    entries = platform::comctl::Entries();
  }
  bool ok = true;
  for (const auto& e : entries)
    if ((e.flags & init->dwICC) != 0 && !e.Register()) ok = false;
  return ok ? TRUE : FALSE;
}

void InitCommonControls() {
  const INITCOMMONCONTROLSEX all{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&all);
}
