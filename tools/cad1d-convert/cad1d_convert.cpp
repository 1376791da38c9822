// cad1d-convert MODEL.json ARCHIVE.cad2yk [--level N] [--length-scale H]
//
// Converts a CAD-to-1D example geometry (a sweep-graph model, examples/cad1d) into a network
// archive: the model's walls go into the stand-in CAD host, the conversion logic finds the fluid
// bodies, takes the free end at the model's first end vertex as the inlet, converts at the given
// tolerance level (10 when not given; the length scale the inlet suggests when not given) and
// exports the archive. The tolerance table file is kept in the archive's folder. Exit status 0
// when the archive was written.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>

#include <boost/make_shared.hpp>

#include "panels/cad_abstraction/errors.h"
#include "platform/base/text.h"
#include "platform/cadhost/cadhost.h"
#include "standin/skeleton/sweep_model.h"
#include "tools/cad1d-convert/console_panel.h"
#include "topology/brepsa.h"

namespace {

int Usage() {
  std::cerr << "usage: cad1d-convert MODEL.json ARCHIVE.cad2yk [--level N] [--length-scale H]\n";
  return 2;
}

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

// The first vertex with a single edge, of the first part that has one.
bool FirstFreeEnd(const std::vector<sweep::Graph>& parts, sweep::Point& point) {
  for (const auto& part : parts) {
    const auto degrees = sweep::Degrees(part);
    for (std::size_t i = 0; i < degrees.size(); ++i)
      if (degrees[i] == 1) {
        point = part.vertices[i];
        return true;
      }
  }
  return false;
}

// The planar face of the fluid bodies whose centre lies nearest to p.
boost::shared_ptr<IZNQTopolFace> NearestPlanarFace(const cad_abstraction::FluidBodyArray& bodies, const sweep::Point& p) {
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
      if (d < bestDistance) {
        bestDistance = d;
        best = face;
      }
    }
  }
  return best;
}

int Convert(const std::filesystem::path& modelFile, const std::filesystem::path& archive, std::int64_t level,
            double lengthScale) {
  std::vector<sweep::Graph> parts;
  try {
    parts = sweep::LoadModel(modelFile.string());
  } catch (const std::exception& e) {
    std::cerr << "cad1d-convert: " << modelFile.string() << ": " << e.what() << "\n";
    return 1;
  }
  sweep::Point inlet{0, 0, 0};
  if (!FirstFreeEnd(parts, inlet)) {
    std::cerr << "cad1d-convert: the model has no free end for the inlet\n";
    return 1;
  }
  cadhost::IKdMill* app = cadhost::CreateApplication();
  boost::shared_ptr<IZNQTopolModeler> modeler;
  if (!app || Brepsa::CreateModeler(boost::any(app), modeler) != 0) {
    std::cerr << "cad1d-convert: the CAD host cannot be started\n";
    return 1;
  }
  int status = 1;
  {
    znq_shared_array<boost::shared_ptr<IZNQTopolBody>> walls;
    for (cadhost::IBody2* host : sweep::AddModelToHost(parts, platform::FromUtf8(modelFile.stem().string()))) {
      boost::shared_ptr<IZNQTopolBody> body;
      if (host && modeler->WrapBody(boost::any(host), body) == 0) walls.push_back(body);
      if (host) host->Release();
    }
    const auto folder = std::filesystem::absolute(archive).parent_path();
    const std::wstring modelPath = platform::WidePath(folder / (modelFile.stem().string() + ".asm"));
    auto model = boost::make_shared<cad1d_convert::Model>(walls, modelPath, platform::WidePath(modelFile.stem()));
    auto host = boost::make_shared<cad1d_convert::Host>(model);
    auto panel = boost::make_shared<cad1d_convert::ConsolePanel>(std::cout, platform::WidePath(ProgramFolder()), host);
    auto logic = cad_abstraction::CreateLogic(panel);
    double suggested = 0;
    if (!logic) {
      std::cerr << "cad1d-convert: the conversion logic cannot be made (resource library or host missing)\n";
    } else {
      logic->SetToleranceProvider([level] {
        return cad_abstraction::ToleranceValues{level, level, level, level, level, level, level};
      });
      logic->SetLengthScaleAccessors({[&] { return lengthScale > 0 ? lengthScale : suggested; },
                                      [&](double value) { suggested = value; }});
      if (logic->Initialise()) {
        logic->FindFluidBodies();
        logic->ToggleFluidBodiesView();
        std::cout << "fluid bodies: " << logic->GetFluidBodyCount() << "\n";
        const auto face = NearestPlanarFace(panel->fluidBodies, inlet);
        CZNQString name;
        if (face && logic->AddFace(boost::make_shared<cad1d_convert::Entity>(face), name)) {
          std::cout << "inlet face: " << cad_abstraction::ToUtf8(name.str()) << "\n";
          if (logic->RunConversion()) {
            logic->Export(platform::WidePath(std::filesystem::absolute(archive)).c_str());
            if (panel->errors == 0 && std::filesystem::exists(archive)) status = 0;
          }
        } else {
          std::cerr << "cad1d-convert: no inlet face at the model's free end\n";
        }
      }
    }
  }
  modeler.reset();
  app->Release();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::int64_t level = 10;
  double lengthScale = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--level" && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end || value < 0 || value > 20) return Usage();
      level = value;
    } else if (arg == "--length-scale" && i + 1 < argc) {
      char* end = nullptr;
      lengthScale = std::strtod(argv[++i], &end);
      if (*end || !(lengthScale > 0) || !std::isfinite(lengthScale)) return Usage();
    } else {
      return Usage();
    }
  }
  // The log goes beside the archive unless the caller chose a file.
  if (!std::getenv("TARNWELL_LOG_FILE"))
    setenv("TARNWELL_LOG_FILE", (std::filesystem::absolute(argv[2]).parent_path() / "cad1d-convert.log").c_str(), 1);
  return Convert(argv[1], argv[2], level, lengthScale);
}
