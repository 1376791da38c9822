// The export of the project as an FMU from the panel's links (the save-as-FMU command).
#pragma once

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "panels/fmu/fmu_model.h"

namespace fmi_xml {
struct fmiModelDescription_t;
}

namespace fmu_panel {

/// The model description of the links that tie project parameters (inputs) and goals
/// (outputs) to the product FMU; unit names and base units through the model's converter.
std::shared_ptr<fmi_xml::fmiModelDescription_t> BuildExportDescription(const FmuPanelModel& model,
                                                                       const std::wstring& description,
                                                                       const std::wstring& guid);

/// Exports to target: the run options decide whether the project files are packed. Shows
/// kTextProjectCheck when the core finds the project unfit (and goes on), kTextNoExportVariables
/// when no link gives a variable, kTextExportFailed when the package cannot be written. True when
/// the FMU is on disk.
bool ExportProjectFmu(FmuPanelModel& model, IZNQUIFMUExport& exporter, const boost::shared_ptr<IZNQGUIProject>& project,
                      const std::wstring& target, const std::wstring& commonBinDir, std::string* error = nullptr);

}  // namespace fmu_panel
