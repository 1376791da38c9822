// The "cad-model" scenario: the stand-in CAD host with a part built from primitives and
// booleans, shaded in its view area.
#include "platform/cadhost/cadhost.h"
#include "platform/cadhost/part_view.h"
#include "platform/host/recording_host.h"
#include "platform/present/scenarios.h"

namespace {

present::Scene CadModelScene() {
  present::Scene scene;
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  scene.windows.push_back(container->HostWindow());
  // The application lives as long as the tool: its part is on show until the end.
  static cadhost::IKdMill* app = cadhost::CreateApplication();
  std::string error;
  cadhost::IBody2* part = cadhost::BuildPart(
      app, "box 0 0 0 60 40 12 - cyl -15 0 -1 0 0 1 8 14 + box 18 0 12 16 40 14 - cyl 18 0 18 1 0 0 5 20 + sphere -15 0 12 10",
      error);
  if (!part) {
    scene.notes.push_back("part: " + error);
    return scene;
  }
  cadhost::SetPartBody(part, L"Body1", L"Bracket");
  // What a panel draws over the model: a centre line with its nodes and a label.
  cadhost::IModelViewQOV* view = nullptr;
  if (app->GetActiveView(&view) == S_OK && view) {
    const double line[] = {-30, 0, 14, -15, 0, 22, 18, 0, 18, 40, 0, 18};
    long id = 0;
    view->ClearDrawings();
    view->DrawPolyline(4, line, 0xC0C0C0, &id);
    view->DrawPoints(4, line, 0x0000FF /* red */, &id);
    BSTR text = SysAllocString(L"Outlet");
    view->AddLabel(line + 9, text, &id);
    SysFreeString(text);
    view->Release();
  }
  if (!cadhost::ShowPartView(container->ViewArea(), part, L"Bracket (Body1)")) scene.notes.push_back("part view: not made");
  part->Release();
  return scene;
}

const bool kCadModelScenarioRegistered = [] {
  present::AddScenario("cad-model", CadModelScene);
  return true;
}();

}  // namespace
