// A co-simulation set-up over the stand-in project for the panel's picture, the ui-host script
// and the tests: the project's own FMU exported by the system, imported again as the panel's FMU
// feature, with links from a goal, a constant and into a parameter.
#pragma once

#include <filesystem>
#include <string>

#include <boost/shared_ptr.hpp>

#include "platform/host/scripted_services.h"
#include "standin/fmu/standin_fmu.h"

namespace fmu_panel {

struct FmuDemo {
  boost::shared_ptr<standin_fmu::FmuProject> project;
  boost::shared_ptr<standin_fmu::FmuHostFeature> feature;
  std::filesystem::path fmuFile;
  std::string error;  ///< why the set-up is incomplete; empty when it is whole
};

/// Exports the stand-in project of standinJson as an FMU into folder (slave libraries from
/// binDir), or takes fmuFile when it is given, and makes the co-simulation feature importing it
/// with links. exportFeature makes the project's FMU export feature instead.
FmuDemo MakeFmuDemo(const std::filesystem::path& standinJson, const std::filesystem::path& folder,
                    const std::wstring& binDir, const std::filesystem::path& fmuFile = {}, bool exportFeature = false);

/// Answers the host object with the feature and the view service with the project.
void AnswerFmuDemo(host::ScriptedServices& services, const FmuDemo& demo);

}  // namespace fmu_panel
