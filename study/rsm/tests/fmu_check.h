// Helpers of the tests that check an exported FMU: the package read back with libzip and
// unpacked, shell commands (gcc, xmllint, nm), the viewer core's values of a model text and the
// callbacks a model instance takes.
#pragma once

#include <dlfcn.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/fmu_package/fmu_checks.h"
#include "study/rsm/fmu_c_sources.h"
#include "study/rsm/fmu_records.h"
#include "study/rsm/tests/test_support.h"
#include "viewer/core/compact_model.h"

namespace rsm_test::fmu_check {

namespace fs = std::filesystem;

using fmu_package::checks::Entry;
using fmu_package::checks::ReadZip;
using fmu_package::checks::Shell;

inline void Extract(const std::vector<Entry>& entries, const fs::path& to) {
  for (const auto& e : entries) {
    if (e.name.back() == '/') {
      fs::create_directories(to / e.name);
    } else {
      fs::create_directories((to / e.name).parent_path());
      std::ofstream(to / e.name, std::ios::binary) << e.data;
    }
  }
}

// The FMI 1.0 model-description schema: the folder TARNWELL_FMI_SCHEMA_DIR of the environment,
// else the one the build found beside the source tree. Empty when neither holds it: the schemas
// are outside data that a clone alone does not have.
inline fs::path FmiSchemaFile() { return fmu_package::checks::FmiSchemaFile("fmi1/fmiModelDescription.xsd"); }

inline constexpr const char* kNoFmiSchema =
    "the FMI 1.0 schemas are not there (../shared/fmi-schemas beside the source tree, or the folder "
    "named by TARNWELL_FMI_SCHEMA_DIR): the model description is not checked against its schema";

// xmllint's verdict on a model description against the schema; call it with a schema file that
// FmiSchemaFile() found.
inline int CheckModelDescription(const fs::path& schema, const fs::path& description) {
  return fmu_package::checks::CheckSchema(schema, description);
}

// A response name as the viewer keys it: without leading and trailing blanks.
inline std::string ViewerName(const std::string& name) {
  const auto first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// The viewer's value of every response of a model text at the given design values.
inline std::map<std::string, double> ViewerValues(const std::string& text, const std::vector<double>& x) {
  ScratchDir dir;
  std::ofstream(dir.path / "m.dat") << text;
  plenaro::CompactModel model;
  std::map<std::string, double> out;
  if (!model.load((dir.path / "m.dat").wstring()) || model.designParameters().size() != x.size()) return out;
  for (std::size_t j = 0; j < x.size(); ++j) model.designParameters()[j]->setValue(x[j]);
  for (auto* r : model.responseParameters()) out[r->name().toStdString()] = r->value();
  return out;
}

inline void Logger(void*, const char*, int, const char*, const char*, ...) {}

struct Callbacks {
  void (*logger)(void*, const char*, int, const char*, const char*, ...);
  void* (*allocateMemory)(size_t, size_t);
  void (*freeMemory)(void*);
};

// An unpacked package's sources compiled with warnings as errors into a library, loaded, and one
// model instance made with the model's GUID. ok() tells whether all of it worked.
class CompiledFmu {
 public:
  CompiledFmu(const fs::path& sources, const fs::path& library, const fmu::ModelInfo& model) {
    if (Shell("gcc -std=c99 -Wall -Wextra -Werror -Wno-unknown-pragmas -Wno-unused-parameter -O2 -shared -fPIC -I'" + sources.string() + "' -o '" +
              library.string() + "' '" + (sources / "Veltra_RSMFmu.c").string() + "' -lm") != 0)
      return;
    handle_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) return;
    instantiate_ = reinterpret_cast<Instantiate>(dlsym(handle_, "Veltra_RSMFmu_fmiInstantiateModel"));
    setReal_ = reinterpret_cast<SetReal>(dlsym(handle_, "Veltra_RSMFmu_fmiSetReal"));
    getReal_ = reinterpret_cast<GetReal>(dlsym(handle_, "Veltra_RSMFmu_fmiGetReal"));
    free_ = reinterpret_cast<Free>(dlsym(handle_, "Veltra_RSMFmu_fmiFreeModelInstance"));
    if (!instantiate_ || !setReal_ || !getReal_ || !free_) return;
    std::ostringstream guid;
    guid << "{" << fmu::c_src::GuidText(model.guid) << "}";
    instance_ = instantiate_("model", guid.str().c_str(), Callbacks{Logger, calloc, free}, 0);
    for (const auto& i : model.inputs) inputs_.push_back(static_cast<unsigned>(i.valueReference));
    for (const auto& o : model.outputs) outputs_.push_back(static_cast<unsigned>(o.valueReference));
  }
  ~CompiledFmu() {
    if (instance_) free_(instance_);
    if (handle_) dlclose(handle_);
  }
  CompiledFmu(const CompiledFmu&) = delete;
  CompiledFmu& operator=(const CompiledFmu&) = delete;

  bool ok() const { return instance_ != nullptr; }
  /// An instance for a GUID that is not the model's; null is the right answer.
  void* InstantiateWith(const char* guid) const {
    return instantiate_ ? instantiate_("other", guid, Callbacks{Logger, calloc, free}, 0) : nullptr;
  }
  /// Sets every input and reads every output; empty when a call fails.
  std::vector<double> Outputs(const std::vector<double>& x) const {
    if (!ok() || x.size() != inputs_.size() || setReal_(instance_, inputs_.data(), x.size(), x.data()) != 0)
      return {};
    std::vector<double> out(outputs_.size());
    if (getReal_(instance_, outputs_.data(), out.size(), out.data()) != 0) return {};
    return out;
  }

 private:
  using Instantiate = void* (*)(const char*, const char*, Callbacks, char);
  using SetReal = int (*)(void*, const unsigned*, size_t, const double*);
  using GetReal = int (*)(void*, const unsigned*, size_t, double*);
  using Free = void (*)(void*);
  void* handle_ = nullptr;
  void* instance_ = nullptr;
  Instantiate instantiate_ = nullptr;
  SetReal setReal_ = nullptr;
  GetReal getReal_ = nullptr;
  Free free_ = nullptr;
  std::vector<unsigned> inputs_, outputs_;
};

}  // namespace rsm_test::fmu_check
