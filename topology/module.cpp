// The front door: process-wide state, the host-call check, CreateModeler, ConvertSelectionId and
// the loading of the kernel library.
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/base/product_log.h"
#include "topology/adapters.h"
#include "topology/brepsa.h"
#include "topology/internal.h"
#include "standin/kernel/jq_kernel.h"

namespace brepsa {

// Built on the first call, which C++ lets happen only once even when threads race for it.
CZNQCriticalSection& GetGlobalCriticalSection() {
  static CZNQCriticalSection section;
  return section;
}

ModuleState& State() {
  static ModuleState state;
  return state;
}

void LogWrite(int level, const wchar_t* text, const void* /*address*/) { platform::WriteProductLog(level, text); }

// Sorts host answers three ways: a negative code is logged and gives false, S_FALSE gives false
// without a log line, and other codes give true. A code of -2147467259 with the text "hr" logs "JQ
// error: hr return -2147467259."
bool CheckHostCall(HRESULT hr, const char* text) {
  if (hr >= 0) return hr != S_FALSE;
  CZNQString message;
  message.Format(L"JQ error: %s return %d.", CZNQString(CZNQStringA(text)).c_str(), static_cast<int>(hr));
  LogWrite(1, message.c_str(), reinterpret_cast<const void*>(&GetGlobalCriticalSection));
  return false;
}

std::string ChooseKernelLibrary(const std::string& installFolder, const char* setting) {
  // Only the installed library, or the one a setting names: never a copy found on a search path
  // or in a neighbouring build tree.
  if (setting && *setting) return setting;
  // An empty folder joined with the file name would leave a bare name, and dlopen looks for a name
  // without a slash on its search paths.
  if (installFolder.empty()) return {};
  return (std::filesystem::path(installFolder) / "libZNQ_JQTopolObjects.so").string();
}

namespace {

std::wstring AnsiToWide(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

std::string ModuleFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&ChooseKernelLibrary), &info) || !info.dli_fname) return {};
  return std::filesystem::path(info.dli_fname).parent_path().string();
}

void LoadKernelOnce() {
  ModuleState& s = State();
  if (s.kernelLoadAttempted) return;
  // Set before the attempt, so a failed load is logged once and not tried again by later
  // CreateModeler calls.
  s.kernelLoadAttempted = true;
  // RTLD_NOLOAD gives a handle only when the library is already in the process. That handle counts
  // as a reference, so the dlclose below gives it back, and kernelHandle stays unset for
  // UnloadKernel.
  if (void* loaded = dlopen("libZNQ_JQTopolObjects.so", RTLD_NOW | RTLD_NOLOAD)) {
    Dl_info info{};
    std::string where = "libZNQ_JQTopolObjects.so";
    if (dladdr(reinterpret_cast<const void*>(&ZNQ_JQTopolObjects::CreateMark), &info) && info.dli_fname)
      where = info.dli_fname;
    platform::WriteProductLog(0, "Kernel library in use: " + where);
    dlclose(loaded);
    return;
  }
  const std::string path = ChooseKernelLibrary(ModuleFolder(), std::getenv("TARNWELL_KERNEL_LIBRARY"));
  s.kernelHandle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  platform::WriteProductLog(s.kernelHandle ? 0 : 2,
                            (s.kernelHandle ? "Kernel library loaded: " : "Failed to load the kernel library ") + path);
}

// The kernel library is linked to this one (the loader binds it at load time, which is what a
// delayed binding at first call comes to here); a library loaded by CreateModeler itself goes
// when this one is unloaded.
__attribute__((destructor)) void UnloadKernel() {
  if (void* handle = std::exchange(State().kernelHandle, nullptr)) dlclose(handle);
}

}  // namespace

cadhost::IBody2* HostBodyOf(const boost::shared_ptr<IZNQTopolBody>& body) {
  auto* b = dynamic_cast<CBody*>(body.get());
  return b ? b->Object() : nullptr;
}

cadhost::IFace2* HostFaceOf(const boost::shared_ptr<IZNQTopolFace>& face) {
  auto* f = dynamic_cast<CFace*>(face.get());
  return f ? f->Object() : nullptr;
}

}  // namespace brepsa

namespace Brepsa {

using namespace brepsa;

long CreateModeler(const boost::any& application, boost::shared_ptr<IZNQTopolModeler>& out) {
  try {
    SectionLock lock;
    LoadKernelOnce();
    // The pointer form of any_cast gives null for another stored type instead of throwing. A
    // stored null pointer is refused with the same 11.
    auto* const* app = boost::any_cast<cadhost::IKdMill*>(&application);
    if (!app || !*app) return 11;
    cadhost::IKdMill* mill = *app;
    State().application = mill;
    // -1 means not registered yet. Once the host has given an id, later calls skip this block; an
    // id left at -1 makes the next call try again.
    if (State().userTag == -1) {
      BSTR name = SysAllocString(L"C9A5DBDA-4E3F-4de6-B940-06444EB62C90");
      long id = -1;
      mill->RegisterTagDefinition(name, &id);
      SysFreeString(name);
      State().userTag = id;
    }
    if (State().lookupTag == -1) {
      BSTR name = SysAllocString(AnsiToWide("EBD4C4D7-C5E3-40f5-AD8E-7E88272D658C").c_str());
      if (!name) throw std::bad_alloc();
      long id = -1;
      mill->RegisterTagDefinition(name, &id);
      SysFreeString(name);
      State().lookupTag = id;
    }
    cadhost::IModelerQOV* modeler = nullptr;
    if (!CheckHostCall(mill->IGetModeler(&modeler), "pKdMill->IGetModeler ( &sp )") || !modeler) {
      if (modeler) modeler->Release();
      return 15;
    }
    // The host's reference is given up only after the adapter has been built from the pointer.
    out = CModeler::CreateModelerObject(modeler);
    modeler->Release();
    return out ? 0 : 3;
  } catch (...) {
    return 3;
  }
}

// Turns "name@owner" segments into a plain path of names, with a leading entity name moved to the
// end. "Face1@Sub-1@Top/Part-2@Sub" has two '@' before the first slash, an even count, so "Face1"
// is split off; the rest gives "Sub-1" and "Part-2", and the result is "Sub-1/Part-2/Face1". An id
// without '@' passes unchanged, and out is not written when the answer is false.
bool ConvertSelectionId(const wchar_t* id, CZNQString& out) {
  try {
    if (!id) return false;
    std::wstring s = id;
    if (s.empty() || s.find(L'@') == std::wstring::npos) {
      out = CZNQString(s);
      return true;
    }
    const std::size_t slash = s.find(L'/');
    const std::size_t k = static_cast<std::size_t>(
        std::count(s.begin(), slash == std::wstring::npos ? s.end() : s.begin() + static_cast<long>(slash), L'@'));
    const std::size_t a = s.find(L'@');
    std::wstring prefix;
    bool hasPrefix = false;
    if (k % 2 == 0) {
      prefix = s.substr(0, a);
      hasPrefix = true;
      s.erase(0, a + 1);
    }
    // Reached with "X/Y@Z": no '@' before the slash counts as even, "X/Y" is split off, and the
    // "Z" that remains names no owner.
    if (s.find(L'@') == std::wstring::npos) return false;
    const std::wstring head = s.substr(0, s.find(L'@'));
    std::wstring tail;
    // Segments are cut from the right and put in front of the tail, which keeps their order: "c",
    // then "b/c".
    for (std::size_t p; (p = s.rfind(L'/')) != std::wstring::npos;) {
      std::wstring segment = s.substr(p + 1);
      s.erase(p);
      const std::size_t at = segment.find(L'@');
      if (at == std::wstring::npos) return false;
      segment.erase(at);
      tail = tail.empty() ? segment : segment + L"/" + tail;
    }
    std::wstring result = tail.empty() ? head : head + L"/" + tail;
    if (hasPrefix) result += L"/" + prefix;
    out = CZNQString(result);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace Brepsa
