// Loading the units converter plugin libUnvexa.so: first by its bare name (the
// loader's search path: rpath, LD_LIBRARY_PATH), then from the installation
// folder. The library stays loaded for the life of the process.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "platform/units/units_converter.h"

/// The plugin's entry point, exported by libUnvexa.so under the name
/// "CreateInstanceOfIZNQUnitsConverter": fills `out` with a new converter
/// object (query it for IZNQUIUnitsConverterExt) and returns 0, else a code.
using CreateInstanceOfIZNQUnitsConverterFn = long (*)(const wchar_t* resourceDir,
                                                      boost::shared_ptr<IZNQUnknown>& out);

namespace znq_units {
/// The plugin's file name on this platform.
inline constexpr const char* plugin_file_name = "libUnvexa.so";
/// The entry point's exported name.
inline constexpr const char* plugin_entry_name = "CreateInstanceOfIZNQUnitsConverter";

/// How the plugin was found.
enum class PluginSource { none, bare_name, install_folder };

/// The outcome of a load: the converter (empty on failure), where the library
/// came from and, on failure, a readable reason.
struct PluginLoad {
  boost::shared_ptr<IZNQUIUnitsConverterExt> converter;
  PluginSource source = PluginSource::none;
  std::string error;
};

/// Loads the plugin by bare name, else from `installFolder` (either separator,
/// a trailing one allowed; empty skips that step), calls its entry with
/// `resourceDir` and queries the object for IZNQUIUnitsConverterExt.
PluginLoad LoadUnitsConverterPlugin(const std::wstring& installFolder, const wchar_t* resourceDir);
}  // namespace znq_units
