// The FMU panel's demonstration set-up.
#include "panels/fmu/fmu_demo.h"

#include <boost/make_shared.hpp>

#include "panels/fmu/fmu_model.h"
#include "panels/fmu/fmu_project_export.h"
#include "platform/base/text.h"
#include "platform/units/units_converter.h"

namespace fmu_panel {

// Builds a small project in one of two shapes and hands its objects to the scripted host. Both
// shapes load the project and collect its goals and selectable parameters. The export shape then
// adds an export feature with two relations and stops; the import shape takes the given FMU file,
// or exports one through a temporary panel model, and sets up a co-simulation feature for it. Each
// failure returns early with error filled and feature still empty.
FmuDemo MakeFmuDemo(const std::filesystem::path& standinJson, const std::filesystem::path& folder,
                    const std::wstring& binDir, const std::filesystem::path& fmuFile, bool exportFeature) {
  FmuDemo demo;
  demo.project = standin_fmu::MakeProject();
  if (!demo.project->LoadProject(platform::WidePath(standinJson))) {
    demo.error = "the stand-in project cannot be read";
    return demo;
  }
  std::vector<const ProjectEntry*> params, goals;
  for (const auto& e : demo.project->parameters)
    if (e.selectable) params.push_back(&e);
  for (const auto& e : demo.project->goals) goals.push_back(&e);
  // The code below indexes elements 0 and 1 without a further check, so two of each must exist.
  if (params.size() < 2 || goals.size() < 2) {
    demo.error = "the stand-in project has too few parameters or goals";
    return demo;
  }
  if (exportFeature) {
    demo.feature = boost::make_shared<standin_fmu::FmuHostFeature>(std::make_shared<host::CallLog>(),
                                                                   standin_fmu::kExportKind, L"FMU export", L"fmu:slave");
    demo.feature->targetCount = 2;
    demo.feature->sourceCount = 1;
    // A relation names its target first and its source second: 1001 takes the first goal's value,
    // and in the next line the first parameter takes the value of 2001.
    demo.project->relations[L"fmu:slave"].push_back({L"fmu:slave/1001", goals[0]->key, L"", L""});
    demo.project->relations[L"fmu:slave"].push_back({params[0]->key, L"fmu:slave/2001", L"", L""});
    return demo;
  }
  demo.fmuFile = fmuFile;
  if (demo.fmuFile.empty()) {
    // The system's own FMU of the project: two inputs (parameters) and two outputs (goals).
    FmuPanelModel model;
    model.unitsConverter = demo.project->units;
    int number = 0;
    model.FillProjectCatalogue(model.projectParameters, demo.project->parameters, number);
    model.FillProjectCatalogue(model.projectGoals, demo.project->goals, number);
    model.links.SetLink(params[0]->key.str(), L"fmu:slave/2001");
    model.links.SetLink(params[1]->key.str(), L"fmu:slave/2002");
    model.links.SetLink(L"fmu:slave/1001", goals[0]->key.str());
    model.links.SetLink(L"fmu:slave/1002", goals[1]->key.str());
    auto exporter = boost::make_shared<standin_fmu::FmuHostFeature>(std::make_shared<host::CallLog>(),
                                                                    standin_fmu::kExportKind, L"FMU export", L"fmu:slave");
    // A primary name of Fan gives Fan.fmu in the folder.
    demo.fmuFile = folder / platform::PathFromWide(demo.project->primaryName.empty() ? L"Project.fmu" : demo.project->primaryName + L".fmu");
    std::string why;
    if (!ExportProjectFmu(model, *exporter, demo.project, platform::WidePath(demo.fmuFile), binDir, &why)) {
      demo.error = "the project's FMU was not written: " + why;
      return demo;
    }
  }
  // The stem drops the folder and the last extension, so Fan.fmu gives the name Fan and the link
  // prefix fmu:Fan.
  const std::wstring name = platform::WidePath(demo.fmuFile.stem());
  demo.project->AddImportFeature(name, platform::WidePath(demo.fmuFile));
  demo.feature = boost::make_shared<standin_fmu::FmuHostFeature>(std::make_shared<host::CallLog>(),
                                                                 standin_fmu::kCoSimulationKind, name, L"fmu:" + name);
  const std::wstring link = L"fmu:" + name;
  auto& relations = demo.project->relations[link];
  // For the importing project 2001 and 2002 are inputs, fed by a goal and a constant, and 1001 is
  // an output that drives a parameter, numbered as in the export above.
  relations.push_back({link + L"/2001", goals[0]->key, L"", L""});
  relations.push_back({link + L"/2002", L"const:0.025", L"", L""});
  relations.push_back({params[1]->key, link + L"/1001", L"", L""});
  return demo;
}

void AnswerFmuDemo(host::ScriptedServices& services, const FmuDemo& demo) {
  services.host_object->Answer<IZNQUIFMU>(demo.feature);
  services.host_object->Answer<IZNQUIFeature>(demo.feature);
  services.host_object->Answer<IZNQGUIProject>(demo.project);
  services.view_service->project = demo.project;
}

}  // namespace fmu_panel
