// Loads the units plugin the way callers do and prints how: "bare_name",
// "install_folder" or "none", then the text of 298.15 K. Exit code 0 when loaded.
#include <cstdio>
#include <string>

#include "platform/base/text.h"
#include "platform/units/units_plugin.h"

int main(int argc, char** argv) {
  const std::wstring folder = argc > 1 ? platform::FromUtf8(argv[1]) : std::wstring();
  const auto load = znq_units::LoadUnitsConverterPlugin(folder, L"");
  const char* source = load.source == znq_units::PluginSource::bare_name        ? "bare_name"
                       : load.source == znq_units::PluginSource::install_folder ? "install_folder"
                                                                                : "none";
  std::string text;
  if (load.converter) {
    CZNQString formatted;
    long status = 0;
    load.converter->Format(znq_units::kind_temperature, 298.15, formatted, status);
    text = platform::ToUtf8(formatted.str());
  }
  std::printf("%s\n%s\n%s\n", source, text.c_str(), load.error.c_str());
  return load.converter ? 0 : 1;
}
