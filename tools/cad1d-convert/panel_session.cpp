// The CAD-to-1D panel over an example geometry in the stand-in host.
#include "tools/cad1d-convert/panel_session.h"

#include <boost/make_shared.hpp>

#include "panels/engineering/cad_to_1d/options_values.h"
#include "platform/base/text.h"
#include "platform/cadhost/cadhost.h"
#include "platform/comctl/comctl.h"
#include "tools/cad1d-convert/conversion.h"
#include "topology/brepsa.h"

namespace cad1d_convert {

// Drives the real panel through the same messages a user's clicks would cause, over a model loaded
// into the host. OpenPanelOnModel loads and wraps the walls, creates the panel, presses the button
// that finds bodies, selects the inlet face and presses the button that builds the network. Each
// step uses what the one before left in the panel, so their order is fixed. The session owns host,
// modeler and panel together, and a failure on the way returns null and tears down what exists.
struct PanelSession {
  cadhost::IKdMill* app = nullptr;
  boost::shared_ptr<IZNQTopolModeler> modeler;
  std::unique_ptr<engineering::cad_to_1d::CadTo1DPanel> panel;
};

// A session that failed early arrives here with null members, so only the host pointer is tested
// before use.
void PanelSessionDeleter::operator()(PanelSession* session) const {
  // The panel and its logic go before the host they reach.
  session->panel.reset();
  session->modeler.reset();
  if (session->app) session->app->Release();
  delete session;
}

// The reference is good only as long as the session lives.
engineering::cad_to_1d::CadTo1DPanel& PanelOf(PanelSession& session) { return *session.panel; }

namespace {

// A click on a button of the panel, as its column receives it.
void Press(engineering::cad_to_1d::CadTo1DPanel& panel, int id) {
  HWND button = panel.Control(id);
  // SendMessageW returns after the handler has run, so the caller can read the panel's new state
  // at once. The id travels in the low word and the notification code in the high word, as
  // WM_COMMAND expects.
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

PanelSessionPtr OpenPanelOnModel(const std::filesystem::path& modelFile, HWND parent,
                                 const std::filesystem::path& modelFolder,
                                 const std::filesystem::path& resourceFolder, std::string& error) {
  std::vector<sweep::Graph> parts;
  try {
    parts = sweep::LoadModel(modelFile.string());
  } catch (const std::exception& e) {
    error = modelFile.string() + ": " + e.what();
    return nullptr;
  }
  PanelSessionPtr s(new PanelSession);
  s->app = cadhost::CreateApplication();
  if (!s->app || Brepsa::CreateModeler(boost::any(s->app), s->modeler) != 0) {
    error = "the CAD host cannot be started";
    return nullptr;
  }
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> walls;
  const std::wstring stem = platform::WidePath(modelFile.stem());
  for (cadhost::IBody2* host : sweep::AddModelToHost(parts, stem)) {
    boost::shared_ptr<IZNQTopolBody> body;
    if (host && s->modeler->WrapBody(boost::any(host), body) == 0) walls.push_back(body);
    // Done for wrapped and unwrapped bodies alike; the walls keep only the wrappers.
    if (host) host->Release();
  }
  engineering::cad_to_1d::PanelHost host;
  host.host = boost::make_shared<Host>(
      boost::make_shared<Model>(walls, platform::WidePath(modelFolder / (modelFile.stem().string() + ".asm")), stem));
  host.resourceFolder = platform::WidePath(resourceFolder);
  // The stand-in host's document and project: a face is its own host object.
  host.project = engineering::cad_to_1d::MakeStandInProject();
  host.hostObjectOf = [](const boost::shared_ptr<IZNQTopolFace>& face) -> boost::shared_ptr<IZNQUnknown> { return face; };
  s->panel = engineering::cad_to_1d::CadTo1DPanel::Create(parent, host, error);
  // The reason is left to Create, which received error.
  if (!s->panel) return nullptr;
  Press(*s->panel, engineering::cad_to_1d::kFindBodies);
  cad_abstraction::FluidBodyArray bodies;
  // Reads what the press above made the panel show; before it there would be nothing to search for
  // the inlet.
  for (const auto& b : s->panel->ShownFluidBodies()) bodies.push_back(b);
  sweep::Point inlet{0, 0, 0};
  const auto face = FirstFreeEnd(parts, inlet) ? NearestPlanarFace(bodies, inlet) : nullptr;
  // Two conditions must hold: the panel accepts the selection with 0, and its face list then has
  // exactly one row. The second catches a selection that was accepted without adding a face.
  if (!face || s->panel->OnHostSelection(2, boost::make_shared<Entity>(face)) != 0 ||
      SendMessageW(s->panel->Control(engineering::cad_to_1d::kFaceList), LB_GETCOUNT, 0, 0) != 1) {
    error = "the inlet face was not picked";
    return nullptr;
  }
  Press(*s->panel, engineering::cad_to_1d::kBuildNetwork);
  return s;
}

}  // namespace cad1d_convert
