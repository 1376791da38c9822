// Finds libUnvexa.so by bare name or in the installation folder and makes a converter through its entry.
#include "platform/units/units_plugin.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/base/text.h"

namespace znq_units {
namespace {

std::string DlError() {
  const char* e = dlerror();
  return e ? e : "unknown error";
}

/// The path of the plugin inside `folder`, written with "/" whatever separator the folder used.
std::string PluginPathIn(const std::wstring& folder) {
  std::string path = platform::ToUtf8(folder);
  for (char& c : path)
    if (c == '\\') c = '/';
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path + "/" + plugin_file_name;
}

}  // namespace

PluginLoad LoadUnitsConverterPlugin(const std::wstring& installFolder, const wchar_t* resourceDir) {
  // The library, once loaded, stays loaded for the life of the process.
  static std::mutex mutex;
  static void* handle = nullptr;
  static PluginSource loadedFrom = PluginSource::none;

  PluginLoad result;
  std::lock_guard lock(mutex);
  if (!handle) {
    handle = dlopen(plugin_file_name, RTLD_NOW | RTLD_LOCAL);
    if (handle) {
      loadedFrom = PluginSource::bare_name;
    } else {
      result.error = DlError();
      if (!installFolder.empty()) {
        handle = dlopen(PluginPathIn(installFolder).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
          loadedFrom = PluginSource::install_folder;
        else
          result.error += "; " + DlError();
      }
    }
    if (!handle) return result;
  }
  result.error.clear();
  result.source = loadedFrom;
  auto entry = reinterpret_cast<CreateInstanceOfIZNQUnitsConverterFn>(dlsym(handle, plugin_entry_name));
  if (!entry) {
    result.error = std::string("no entry ") + plugin_entry_name + " in " + plugin_file_name;
    return result;
  }
  boost::shared_ptr<IZNQUnknown> object;
  const long rc = entry(resourceDir, object);
  if (rc != 0 || !object) {
    result.error = "the plugin's entry made no converter (" + std::to_string(rc) + ")";
    return result;
  }
  result.converter = QueryZNQInterface<IZNQUIUnitsConverterExt>(object);
  if (!result.converter) result.error = "the plugin's object is no IZNQUIUnitsConverterExt";
  return result;
}

}  // namespace znq_units
