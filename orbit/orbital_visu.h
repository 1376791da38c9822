#pragma once
// The orbital-module view: fills a visualisation view with the planet, its frame, the sun
// direction, the orbit line and the module's directions at points sampled by Kepler's equation.
// Every operation answers with a result code; nothing is thrown across this interface.
#include "orbit/export.h"
#include "orbit/visu.h"

#include <map>
#include <memory>
#include <string>

namespace orbitelle {

enum Result : int { kOk = 0, kNotSupported = 2, kFailed = 3, kInvalidArgument = 11 };

struct OrbitParameters {
  Vec3 sun{};              // direction from the planet to the sun, planet frame
  double lengthUnit = 0;   // every position is divided by it
  double period = 0;       // seconds
  double glyphLength = 0;  // source units; sizes arrows and the start sphere
  double eccentricity = 0;
  double meanAnomaly0 = 0;  // radians
};

struct OrbitState {
  Vec3 position{}, aligned{}, constrained{};
  Vec3 axisX{}, axisY{}, axisZ{};
  double eccentricAnomaly = 0;
};

class IOrbitSource {
 public:
  virtual ~IOrbitSource() = default;
  virtual int GetOrbitParameters(OrbitParameters& out) = 0;
  virtual int GetState(double t, OrbitState& out) = 0;
};

// Entry identifiers of the scene table.
enum Entry : int {
  kBackground0 = 0, kBackground1 = 1, kRefresh = 2, kPlanet = 3, kPlanetAxes = 4,
  kPlanetX = 5, kPlanetY = 6, kPlanetZ = 7, kSun = 8, kOrbitLine = 9, kSatRefs = 10,
  kAlignedColour = 11, kConstrainedColour = 12, kSatAxes = 13, kSatX = 14, kSatY = 15, kSatZ = 16,
  kStartSphere = 17, kStartAxes = 18, kStartX = 19, kStartY = 20, kStartZ = 21, kStartRefs = 22,
  kStartAligned = 23, kStartConstrained = 24, kEquator = 25, kInfoText = 26, kDisplay = 27,
  kSchemeLight = 28, kSchemeMid = 29, kSchemeDark = 30, kHelp = 31, kEntryCount = 32
};

class ORBITELLE_API OrbitalModuleVisu {
 public:
  OrbitalModuleVisu();
  int Initialize(const std::shared_ptr<VisuView>& view);
  int SetOrbit(const std::shared_ptr<IOrbitSource>& source, const std::string& planetId);
  int Update();
  // A click on the show/hide button or toolbar item `id`.
  int OnButtonClicked(int id);
  void ApplyColourScheme(int scheme);

  Colour ColourOf(int id) const { return entries_[id].colour; }
  const std::string& TextureName() const { return entries_[kPlanet].texture; }
  // Where texture pictures are looked for: "<folder>/<texture name>.png".
  void SetTextureFolder(std::string folder) { textureFolder_ = std::move(folder); }

 private:
  struct EntryData {
    std::shared_ptr<VisuObject> object;
    std::shared_ptr<VisuObject> label;
    Colour colour = 0;
    std::string bitmap;
    std::string texture;
    bool hasButton = false;
  };
  std::array<EntryData, kEntryCount> entries_;
  std::shared_ptr<VisuView> view_;
  std::shared_ptr<IOrbitSource> source_;
  std::string planetId_;
  std::string textureFolder_;
  std::map<std::string, std::string> textures_;
  int buttonX_ = 10, buttonY_ = 10;
};

}  // namespace orbitelle
