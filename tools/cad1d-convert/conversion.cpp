// The conversion of an example geometry through the logic, with a console panel.
#include "tools/cad1d-convert/conversion.h"

#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>

#include "panels/cad_abstraction/errors.h"
#include "platform/base/text.h"
#include "platform/cadhost/cadhost.h"
#include "standin/skeleton/sweep_model.h"
#include "topology/brepsa.h"

namespace cad1d_convert {

// Runs an example model from file to converted network in one pass and keeps what that pass made
// alive. Convert loads the graphs, starts the host, wraps the walls as bodies, connects panel and
// logic, then has the logic find the fluid, take the inlet face and run. The logic writes its
// results through the panel, which is why the fluid bodies are read from there. Any failing step
// returns null, and the deleter then unwinds whatever was built so far.
struct Conversion {
  cadhost::IKdMill* app = nullptr;
  boost::shared_ptr<IZNQTopolModeler> modeler;
  boost::shared_ptr<ConsolePanel> panel;
  boost::shared_ptr<cad_abstraction::ILogic> logic;
  double suggested = 0;
};

// Also runs on the early returns of Convert, when later members are still null; resetting an empty
// pointer does nothing, and only the raw host pointer needs a test.
void ConversionDeleter::operator()(Conversion* conversion) const {
  // The logic and the panel go before the host they reach.
  conversion->logic.reset();
  conversion->panel.reset();
  conversion->modeler.reset();
  if (conversion->app) conversion->app->Release();
  delete conversion;
}

// Convert hands out a conversion only after panel and logic exist, so these accessors dereference
// without a test.
cad_abstraction::ILogic& LogicOf(Conversion& conversion) { return *conversion.logic; }
int ErrorsOf(const Conversion& conversion) { return conversion.panel->errors; }
std::string LastErrorOf(const Conversion& conversion) { return conversion.panel->lastError; }

namespace {

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  // The error_code overload reports failure instead of throwing, which lets the working directory
  // serve as fallback.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

}  // namespace

bool FirstFreeEnd(const std::vector<sweep::Graph>& parts, sweep::Point& point) {
  for (const auto& part : parts) {
    const auto degrees = sweep::Degrees(part);
    for (std::size_t i = 0; i < degrees.size(); ++i)
      if (degrees[i] == 1) {
        // A path of three vertices has degrees 1, 2, 1, so its vertex 0 is taken. Without a free
        // end, point keeps the caller's value.
        point = part.vertices[i];
        return true;
      }
  }
  return false;
}

boost::shared_ptr<IZNQTopolFace> NearestPlanarFace(const cad_abstraction::FluidBodyArray& bodies,
                                                   const sweep::Point& p) {
  boost::shared_ptr<IZNQTopolFace> best;
  double bestDistance = std::numeric_limits<double>::max();
  for (const auto& body : bodies) {
    znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
    if (!body || body->GetFaces(faces) != 0) continue;
    for (const auto& face : faces) {
      boost::shared_ptr<IZNQTopolSurface> surface;
      int type = 0;
      if (face->GetSurface(surface) != 0 || !surface || surface->GetType(type) != 0 || type != 4001) continue;
      double c[3];
      bool found = false;
      if (face->GetCentreOfMass(c, found) != 0 || !found) continue;
      const double d = std::hypot(c[0] - p[0], c[1] - p[1], c[2] - p[2]);
      // The strict comparison keeps the earlier face when two centres are equally far. If no face
      // qualifies, best stays null.
      if (d < bestDistance) {
        bestDistance = d;
        best = face;
      }
    }
  }
  return best;
}

ConversionPtr Convert(const std::filesystem::path& modelFile, const Options& options, std::ostream& out,
                      std::string& error) {
  std::vector<sweep::Graph> parts;
  try {
    parts = sweep::LoadModel(modelFile.string());
  } catch (const std::exception& e) {
    error = modelFile.string() + ": " + e.what();
    return nullptr;
  }
  sweep::Point inlet{0, 0, 0};
  if (!FirstFreeEnd(parts, inlet)) {
    error = "the model has no free end for the inlet";
    return nullptr;
  }
  ConversionPtr c(new Conversion);
  c->app = cadhost::CreateApplication();
  if (!c->app || Brepsa::CreateModeler(boost::any(c->app), c->modeler) != 0) {
    error = "the CAD host cannot be started";
    return nullptr;
  }
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> walls;
  for (cadhost::IBody2* host : sweep::AddModelToHost(parts, platform::FromUtf8(modelFile.stem().string()))) {
    boost::shared_ptr<IZNQTopolBody> body;
    if (host && c->modeler->WrapBody(boost::any(host), body) == 0) walls.push_back(body);
    // The host body is released whether or not wrapping worked; a body that cannot be wrapped is
    // left out of the walls.
    if (host) host->Release();
  }
  const std::wstring modelPath =
      platform::WidePath(options.modelFolder / (modelFile.stem().string() + ".asm"));
  auto model = boost::make_shared<Model>(walls, modelPath, platform::WidePath(modelFile.stem()));
  c->panel = boost::make_shared<ConsolePanel>(out, platform::WidePath(ProgramFolder()),
                                              boost::make_shared<Host>(model));
  c->panel->componentGrid = options.componentGrid;
  c->panel->junctionGrid = options.junctionGrid;
  c->logic = cad_abstraction::CreateLogic(c->panel);
  if (!c->logic) {
    error = "the conversion logic cannot be made (resource library or host missing)";
    return nullptr;
  }
  // Copied into the lambda because options belongs to the caller and may be gone when the logic
  // asks again.
  const std::int64_t level = options.level;
  c->logic->SetToleranceProvider(
      [level] { return cad_abstraction::ToleranceValues{level, level, level, level, level, level, level}; });
  // The raw pointer stays valid when the ConversionPtr is moved, and the deleter drops this
  // owner's logic before the struct.
  Conversion* raw = c.get();
  const double fixed = options.lengthScale;
  // A positive option wins over the suggestion: with 0 and a suggested 0.02 the logic reads 0.02,
  // with 0.05 it reads 0.05. The suggestion is stored in both cases.
  c->logic->SetLengthScaleAccessors({[raw, fixed] { return fixed > 0 ? fixed : raw->suggested; },
                                     [raw](double value) { raw->suggested = value; }});
  if (!c->logic->Initialise()) {
    error = "the model has no body";
    return nullptr;
  }
  c->logic->FindFluidBodies();
  c->logic->ToggleFluidBodiesView();
  out << "fluid bodies: " << c->logic->GetFluidBodyCount() << "\n";
  // Must follow the search above, since the panel's list of bodies is the input here.
  const auto face = NearestPlanarFace(c->panel->fluidBodies, inlet);
  CZNQString name;
  if (!face || !c->logic->AddFace(boost::make_shared<Entity>(face), name)) {
    error = "no inlet face at the model's free end";
    return nullptr;
  }
  out << "inlet face: " << cad_abstraction::ToUtf8(name.str()) << "\n";
  if (!c->logic->RunConversion()) {
    error = "the conversion failed";
    return nullptr;
  }
  return c;
}

}  // namespace cad1d_convert
