#pragma once
// The orbital-module view: fills the product core's visualisation view with the planet, its
// frame, the sun direction, the orbit line and the module's directions at points sampled by
// Kepler's equation, with a column of show/hide buttons and the view's toolbar items. Every
// update answers with a result code; nothing is thrown from Update.
#include "orbit/export.h"
#include "orbit/znq_visu.h"
#include "platform/winapi/types.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

#include <array>
#include <boost/any.hpp>
#include <boost/core/noncopyable.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <functional>
#include <list>
#include <map>
#include <vector>

namespace orbitelle {

enum Result : long { kOk = 0, kNotSupported = 2, kFailed = 3, kInvalidArgument = 11 };

using Colour = std::uint32_t;  // 0x00BBGGRR

// Entry identifiers of the scene table.
enum Entry : int {
  kBackground0 = 0, kBackground1 = 1, kRefresh = 2, kPlanet = 3, kPlanetAxes = 4,
  kPlanetX = 5, kPlanetY = 6, kPlanetZ = 7, kSun = 8, kOrbitLine = 9, kSatRefs = 10,
  kAlignedColour = 11, kConstrainedColour = 12, kSatAxes = 13, kSatX = 14, kSatY = 15, kSatZ = 16,
  kStartSphere = 17, kStartAxes = 18, kStartX = 19, kStartY = 20, kStartZ = 21, kStartRefs = 22,
  kStartAligned = 23, kStartConstrained = 24, kEquator = 25, kInfoText = 26, kDisplay = 27,
  kSchemeLight = 28, kSchemeMid = 29, kSchemeDark = 30, kHelp = 31, kEntryCount = 32
};

/// The command the refresh button sends to the command window.
inline constexpr UINT kRefreshCommand = 10112;

/// A stand-in for the bitmap library, as the view's buttons and the planet's texture ask it:
/// a picture by bitmap name, sized (toolbar size of the current look) or not. Tests install
/// one to hand over pictures the library does not hold; without one (the normal case) the
/// pictures come from the product's bitmap library in the look of the product's UI style.
using BitmapLookup = std::function<boost::shared_ptr<ZNQGraphics::IRawImage>(const std::wstring& name, bool sized)>;
ORBITELLE_API void SetBitmapLookup(BitmapLookup lookup);
/// The product's help: opens a topic. Without one, help does nothing.
ORBITELLE_API void SetHelpHandler(std::function<void(const std::wstring& topic)> handler);
/// Texts of the product's UI resources by identifier, as the scene uses them.
ORBITELLE_API std::wstring LoadResourceString(std::uint32_t id);

}  // namespace orbitelle

class IZNQOrbitalModuleVisu : public IZNQUnknown {
 public:
  virtual long Initialize(const boost::shared_ptr<IZNQVisuView>& view) = 0;
  virtual long SetOrbit(const boost::shared_ptr<IZNQOrbitSource>& source, const CZNQString& planetId) = 0;
  virtual long Update() = 0;
  /// The argument must hold an HWND (boost::bad_any_cast otherwise).
  virtual long SetCommandWindow(const boost::any& window) = 0;
};

class ORBITELLE_API CZNQOrbitalModuleVisu : public CZNQAPIBaseClass<CZNQOrbitalModuleVisu>,
                                            public boost::enable_shared_from_this<CZNQOrbitalModuleVisu>,
                                            public IZNQOrbitalModuleVisu,
                                            private boost::noncopyable {
 public:
  struct SceneEntry {
    std::int32_t colour = 0;
    boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> object;
    boost::shared_ptr<IZNQVisuLabel> label;
    std::vector<std::int32_t> dependents;
    bool hasButton = false;
    std::int32_t buttonStyle = 0;
    boost::shared_ptr<IZNQVisuToolbar> buttonToolbar;
    const wchar_t* bitmapName = nullptr;
    std::int32_t parent = 0;
    const wchar_t* textureName = nullptr;
    std::uint32_t tooltipText = 0;
    std::uint32_t labelText = 0;
  };

  CZNQOrbitalModuleVisu();
  ~CZNQOrbitalModuleVisu() override;

  long QueryInterface(boost::any& request) override;
  long Initialize(const boost::shared_ptr<IZNQVisuView>& view) override;
  long SetOrbit(const boost::shared_ptr<IZNQOrbitSource>& source, const CZNQString& planetId) override;
  long Update() override;
  long SetCommandWindow(const boost::any& window) override;

  /// A click on a toolbar item or show/hide button (what the toolbars' signals call).
  void OnToolbarClick(long id);
  void ApplyColourScheme(int scheme);
  const SceneEntry& EntryOf(int id) const { return entries_.at(id); }
  HWND CommandWindow() const { return commandWindow_; }

 private:
  void CreateSceneObjects();
  void CreateLabels();
  void FillViewToolbar();
  bool AddShowHideButton(int id);
  boost::shared_ptr<ZNQGraphics::IRawImage> LoadViewImage(const wchar_t* name, bool sized) const;
  void SyncVisibility();
  bool BuildPlanet();
  bool BuildEquator();
  bool BuildPlanetFrame(const SOrbitParameters& p);
  bool AddInfoLine(std::uint32_t textId, double value, const std::wstring& unit);
  bool BuildOrbitLine(const SOrbitParameters& p, const std::vector<SOrbitState>& states);
  bool BuildOrbitSamples(const SOrbitParameters& p, const std::vector<SOrbitState>& line,
                         const std::vector<SOrbitState>& points);
  /// Asks the source for N points of the orbit; false when it refuses one.
  bool SampleStates(const SOrbitParameters& p, unsigned count, std::vector<SOrbitState>& out) const;

  std::map<int, SceneEntry> entries_;
  boost::shared_ptr<IZNQVisuView> view_;
  std::list<VisuConnection> connections_;
  boost::shared_ptr<IZNQOrbitSource> source_;
  std::int32_t marginX_, marginY_, buttonX_, buttonY_, textX_, textY_;
  bool glyphOption_ = true;
  HWND commandWindow_ = nullptr;
  std::map<CZNQString, const wchar_t*> planetTextures_;
  CZNQString planetId_;
};

/// The library's one export: a new orbital view behind its interface.
extern "C++" ORBITELLE_API boost::shared_ptr<IZNQOrbitalModuleVisu> GetCreateOrbitalModuleVisu();
