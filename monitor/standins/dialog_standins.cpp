/*
 * Each example is read from its JSON data file and parsed anew on every call, so a caller may edit
 * its copy without another caller seeing the change.
 */
#include "monitor/standins/dialog_standins.h"

#include <fstream>
#include <sstream>

#include "platform/base/json_text.h"

namespace panelor_standin {
namespace {

Json ReadExample(const char* name) {
  std::ifstream in(tarnwell_build::SourcePath((std::string("monitor/standins/data/") + name).c_str()));
  std::stringstream text;
  text << in.rdbuf();
  return platform::ParseJson<Json>(text.str());
}

}  // namespace

Json ExampleLibrary() { return ReadExample("heatsink_library.json"); }
Json ExampleProject() { return ReadExample("heatsink_project.json"); }

}  // namespace panelor_standin
