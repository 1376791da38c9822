/*
 * Draws a textured planet, the orbit around it and the module's directions along that orbit, with
 * a show/hide button for each group. Everything hangs on entries_, which maps an id to its object,
 * label, colour and button. Initialize fills it from the tables below, SetOrbit stores the source
 * of the data, and Update asks that source for states and redraws the scene. Clicks arrive in
 * OnToolbarClick, which changes visibility directly or changes colours and calls Update. Scene
 * lengths are divided by the orbit's lengthUnit, which makes the planet a sphere of radius 1.
 */
#include "orbit/orbital_visu.h"

#include "orbit/kepler.h"
#include "orbit/sphere.h"
#include "orbit/visu.h"
#include "platform/core/product_ui_style.h"
#include "platform/host/znq_res.h"
#include "platform/winapi/winapi.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>
#include <cstdio>

namespace orbitelle {
namespace {

// One shared look-up for the process, created on first use and empty until SetBitmapLookup fills
// it. It is returned by reference because the setter assigns through it.
BitmapLookup& TheBitmapLookup() {
  static BitmapLookup lookup;
  return lookup;
}

std::function<void(const std::wstring&)>& TheHelpHandler() {
  static std::function<void(const std::wstring&)> handler;
  return handler;
}

// Multiplies before dividing, because the arithmetic is whole-number: 10 at 144 dpi gives 1440 /
// 96 = 15, whereas 144 / 96 first would give 1 and lose the scaling.
int ScaleForDpi(int v) { return v * platform::winapi::LogPixels() / 96; }

using Float3 = std::array<float, 3>;

Float3 ToFloat(const double v[3]) { return {float(v[0]), float(v[1]), float(v[2])}; }

float Length(const Float3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The anchor of a label a little beyond the tip of its arrow.
void AnchorBeyond(IZNQVisuLabel& label, const Float3& p, const Float3& v, float s) {
  // The offset is a tenth of the scaled arrow length and is added to x, y and z alike, not along
  // the arrow. For p = 0, v = (1, 0, 0) and s = 2 the anchor is (2.2, 0.2, 0.2).
  const float off = Length(v) * s * 0.1f;
  label.SetAnchor(double(p[0] + v[0] * s + off), double(p[1] + v[1] * s + off), double(p[2] + v[2] * s + off));
}

bool IsTiny(const Float3& v) {
  return std::all_of(v.begin(), v.end(), [](float c) { return c > -1e-5f && c < 1e-5f; });
}

// Angle in radians from 0 to π, without a sign; BuildPlanetFrame adds the sign or the side from
// the sun's components. A vector of nearly zero length gives 0 instead of a division by zero.
float VectorAngle(const Float3& a, const Float3& b) {
  if (IsTiny(a) || IsTiny(b)) return 0.0f;
  const float c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (Length(a) * Length(b));
  // Rounding can push the cosine of parallel vectors slightly past 1 or -1, where acos returns
  // NaN, so both ends are answered directly.
  if (c > 0.9999999f) return 0.0f;
  if (c < -0.9999999f) return 3.1415927f;
  return std::acos(c);
}

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

void SetBitmapLookup(BitmapLookup lookup) { TheBitmapLookup() = std::move(lookup); }

void SetHelpHandler(std::function<void(const std::wstring&)> handler) { TheHelpHandler() = std::move(handler); }

// Looks the text up in a fixed table. An id that is not in the table gives an empty string, so a
// new button or label needs its text added here or it shows none.
std::wstring LoadResourceString(std::uint32_t id) {
  static const std::map<std::uint32_t, const wchar_t*> texts = {
      {12095, L"X"}, {12096, L"Y"}, {12097, L"Z"}, {47633, L"Aligned"}, {47634, L"Constrained"},
      {47635, L"Sun"}, {47504, L"Orbital period"}, {47554, L"Sun azimuth"}, {47553, L"Sun elevation"},
      {5058, L"Refresh"}, {198, L"Help"}, {47636, L"Show or hide the planet"},
      {47637, L"Show or hide the planet's axes"}, {47638, L"Show or hide the direction to the sun"},
      {47639, L"Show or hide the orbit"}, {47640, L"Show or hide the reference directions"},
      {47641, L"Show or hide the module's axes"}, {47642, L"Show or hide the start point"},
      {47643, L"Show or hide the module's axes at the start"},
      {47644, L"Show or hide the reference directions at the start"},
      {47645, L"Show or hide the equator and the polar axis"}, {47646, L"Display"},
      {47647, L"Light background"}, {47648, L"Mid background"}, {47649, L"Dark background"}};
  const auto it = texts.find(id);
  return it == texts.end() ? std::wstring() : it->second;
}

}  // namespace orbitelle

using namespace orbitelle;

namespace {

// One row for each object that CreateSceneObjects makes. The kind selects the factory call and
// must fit the type that Update later casts the object to, or Update refuses to draw. The bitmap
// and tooltip go to the object's show/hide button.
struct ObjectRow {
  int id;
  int kind;  // 0 triangulation, 1 display list, 2 glyph set
  const wchar_t* name;
  const wchar_t* bitmap;
  std::uint32_t tooltip;
};

// The planet's name stays empty because a display list is created without one. The order of the
// buttons comes from the walk over entries_ in Initialize, not from the order of these rows.
constexpr ObjectRow kOrbitObjects[] = {
    {kPlanet, 1, L"", L"IDB_A_SHOW_HIDE_PLANET", 47636},
    {kPlanetAxes, 2, L"PlanetCS", L"IDB_A_SHOW_HIDE_PLANET_CS", 47637},
    {kSun, 2, L"PlanetToSun", L"IDB_A_SHOW_HIDE_PLANET_TO_SUN", 47638},
    {kOrbitLine, 0, L"OrbitLine", L"IDB_A_SHOW_HIDE_ORBIT", 47639},
    {kSatRefs, 2, L"SatRefs", L"IDB_A_SHOW_HIDE_SAT_REFS", 47640},
    {kSatAxes, 2, L"SatCS", L"IDB_A_SHOW_HIDE_SAT_CS", 47641},
    {kStartSphere, 0, L"SatStart", L"IDB_A_SHOW_HIDE_SAT_START", 47642},
    {kStartAxes, 2, L"SatStartCS", L"IDB_A_SHOW_HIDE_SAT_START_CS", 47643},
    {kStartRefs, 2, L"SatStartRefs", L"IDB_A_SHOW_HIDE_SAT_START_REFS", 47644},
    {kEquator, 0, L"PlanetEquator", L"IDB_A_SHOW_HIDE_EQUATOR_AXIS", 47645},
};

struct LabelRow {
  int id;
  std::uint32_t text;
  const wchar_t* name;
};

// Update also uses this table as a checklist: it draws nothing unless every row here has its
// label. kSun appears here and in kOrbitObjects, so its one entry holds both an arrow and a label.
constexpr LabelRow kOrbitLabels[] = {
    {kPlanetX, 12095, L"PlanetCS_X"},          {kPlanetY, 12096, L"PlanetCS_Y"},
    {kPlanetZ, 12097, L"PlanetCS_Z"},          {kSun, 47635, L"PlanetToSun"},
    {kStartX, 12095, L"SatelliteStartCS_X"},   {kStartY, 12096, L"SatelliteStartCS_Y"},
    {kStartZ, 12097, L"SatelliteStartCS_Z"},   {kStartAligned, 47633, L"SatelliteStartAligned"},
    {kStartConstrained, 47634, L"SatelliteStartConstrained"}};

// Gives null both for an empty pointer and for an object of another type, so a single test of the
// result covers both cases.
template <class T>
boost::shared_ptr<T> As(const boost::shared_ptr<ZNQVisu::IZNQVisualizationObject>& o) {
  return boost::dynamic_pointer_cast<T>(o);
}

// The style that CreateLabels sets as the base of each label. It then copies it and changes the
// frame, font, factor and scaling for the label's own style.
LabelStyle BaseLabelStyle() {
  LabelStyle s;
  s.opaque = true;
  s.mode = 0;
  s.framed = true;
  s.font = {L"", 9, 0, false, false};
  s.background = 0xFFFFFF;
  s.frameColour = 0xB2B2B2;
  s.offset = 0;
  s.pinned = true;
  s.factor = 0.0f;
  s.fixedSize = false;
  s.depthTest = true;
  s.scaled = true;
  return s;
}

}  // namespace

// Members are initialised in the order of their declaration, not of this list, so marginX_ and
// marginY_ must be declared before buttonX_ and buttonY_, which start from them.
CZNQOrbitalModuleVisu::CZNQOrbitalModuleVisu()
    : marginX_(ScaleForDpi(10)),
      marginY_(ScaleForDpi(10)),
      buttonX_(marginX_),
      buttonY_(marginY_),
      textX_(ScaleForDpi(10)),
      textY_(ScaleForDpi(800)) {
  // Indexing creates the entry, so each id below kEntryCount exists before the tables, the clicks
  // and the loops over entries_ refer to it.
  for (int id = 0; id < kEntryCount; ++id) entries_[id];
  // Maps a planet id to the name of its surface picture. SetOrbit searches it without regard to
  // case; an id that is not listed leaves the planet in its plain colour.
  planetTextures_ = {{L"108cb003-8177-45e7-9e33-da092c12b396", L"IDB_PIC_MERCURY_TEXTURE"},
                     {L"3fe27f71-1231-42a2-bfae-ac6903f0c2c7", L"IDB_PIC_VENUS_TEXTURE"},
                     {L"a75b444d-518b-4e49-b73a-8f8f49c96b67", L"IDB_PIC_EARTH_TEXTURE"},
                     {L"cf1b16df-08c6-4abc-b67a-779d94c3ad6b", L"IDB_PIC_MOON_TEXTURE"},
                     {L"5b498d77-494f-4c5a-add8-bca93a9009a3", L"IDB_PIC_MARS_TEXTURE"},
                     {L"80719f15-4524-4e29-a8d7-88ec83b79598", L"IDB_PIC_JUPYTER_TEXTURE"},
                     {L"8f24999d-2316-43d5-91de-3240aea6f66f", L"IDB_PIC_SATURN_TEXTURE"},
                     {L"c4895dd4-5bd7-49e8-8c10-d4c22cda922d", L"IDB_PIC_URANUS_TEXTURE"},
                     {L"b41e9262-5876-4fd3-be91-bc0fd7db1045", L"IDB_PIC_NEPTUNE_TEXTURE"},
                     {L"964be97b-e8a1-4e63-8244-eba796b89207", L"IDB_PIC_PLUTO_TEXTURE"}};
  // The kStart axis and direction colours reach only the labels. The arrows at the start point
  // take kSatX, kSatY, kSatZ, kAlignedColour and kConstrainedColour, so a label and its arrow
  // match only while both rows hold the same value.
  const std::pair<int, std::int32_t> fixed[] = {
      {kPlanet, 0x7F7F40}, {kPlanetX, 0x2828C8}, {kSatX, 0x2828C8}, {kStartX, 0x2828C8},
      {kPlanetY, 0x28C828}, {kSatY, 0x28C828}, {kStartY, 0x28C828}, {kPlanetZ, 0xC82828},
      {kSatZ, 0xC82828}, {kStartZ, 0xC82828}, {kSun, 0x6AD4D4}, {kOrbitLine, 0xA0A046},
      {kAlignedColour, 0xD1FFAA}, {kStartAligned, 0xD1FFAA}, {kConstrainedColour, 0xAAD1FF},
      {kStartConstrained, 0xAAD1FF}, {kStartSphere, 0x3939AA}, {kEquator, 0x505096}};
  for (const auto& [id, c] : fixed) entries_[id].colour = c;
  // Scheme 1 is the middle one, the same that FillViewToolbar marks as checked.
  ApplyColourScheme(1);
}

CZNQOrbitalModuleVisu::~CZNQOrbitalModuleVisu() = default;

// Changes only the stored colours. The background and the information text take them up in the
// next Update that succeeds. A scheme outside 0 to 2 leaves the colours as they are.
void CZNQOrbitalModuleVisu::ApplyColourScheme(int scheme) {
  static constexpr std::int32_t background[] = {0xF0F0F0, 0x502828, 0x1E1414};
  static constexpr std::int32_t text[] = {0x141414, 0xC8C8C8, 0xC8C8C8};
  if (scheme < 0 || scheme > 2) return;
  entries_[kBackground0].colour = entries_[kBackground1].colour = background[scheme];
  entries_[kInfoText].colour = text[scheme];
}

long CZNQOrbitalModuleVisu::QueryInterface(boost::any& request) {
  return AnswerQuery<IZNQOrbitalModuleVisu, IZNQUnknown>(request);
}

long CZNQOrbitalModuleVisu::SetCommandWindow(const boost::any& window) {
  // The any must hold exactly an HWND; for any other content any_cast throws. The Refresh button
  // sends its command to this window.
  commandWindow_ = boost::any_cast<HWND>(window);
  return kOk;
}

// Needs a view and must run before Update. The order of the steps matters: the objects come first
// because they decide which entries have a button, and the buttons come last because they read the
// bitmap, tooltip and style set before.
long CZNQOrbitalModuleVisu::Initialize(const boost::shared_ptr<IZNQVisuView>& view) {
  if (!view) return kInvalidArgument;
  view_ = view;
  // The lists hold entry ids as plain numbers: what is shown and hidden together with the owner on
  // the left. If the ids are renumbered, these lists must be changed by hand.
  const std::pair<int, std::vector<std::int32_t>> dependents[] = {
      {kPlanetAxes, {5, 6, 7}}, {kSatRefs, {11, 12}}, {kSatAxes, {14, 15, 16}}, {kStartAxes, {19, 20, 21}},
      {kStartRefs, {23, 24}}};
  for (const auto& [id, list] : dependents)
    entries_[id].dependents.insert(entries_[id].dependents.end(), list.begin(), list.end());
  CreateSceneObjects();
  CreateLabels();
  FillViewToolbar();
  for (auto& [id, e] : entries_)
    if (e.hasButton) AddShowHideButton(id);
  return kOk;
}

void CZNQOrbitalModuleVisu::CreateSceneObjects() {
  auto factory = view_->GetObjectFactory();
  // Without a factory no object exists, so no entry gets a show/hide button and Update later
  // returns kFailed at its checks.
  if (!factory) return;
  for (const ObjectRow& row : kOrbitObjects) {
    SceneEntry& e = entries_[row.id];
    e.object = row.kind == 0   ? factory->CreateTriangulation(row.name)
               : row.kind == 1 ? factory->CreateDisplayList()
                               : factory->CreateGlyphSet(row.name);
    e.bitmapName = row.bitmap;
    e.tooltipText = row.tooltip;
  }
  // Only entries whose object was really created get a button, so a failed creation does not leave
  // a button that controls nothing.
  for (auto& [id, e] : entries_)
    if (e.object) {
      e.hasButton = true;
      e.buttonStyle = 1;
    }
}

// Runs in two passes: the first creates the labels and their texts, the second styles each one
// that exists. The colour is copied from the entry here, so a later change of the entry's colour
// does not reach the label.
void CZNQOrbitalModuleVisu::CreateLabels() {
  auto factory = view_ ? view_->GetObjectFactory() : nullptr;
  if (factory) {
    for (const LabelRow& row : kOrbitLabels) {
      SceneEntry& e = entries_[row.id];
      e.label = factory->CreateLabel(row.name);
      // A label that could not be created is skipped here and found missing by Update.
      if (!e.label) continue;
      e.label->EnableOption(false);
      e.labelText = row.text;
      e.label->SetText(LoadResourceString(row.text));
    }
  }
  const LabelStyle base = BaseLabelStyle();
  for (auto& [id, e] : entries_) {
    if (!e.label) continue;
    e.label->SetMode(0);
    e.label->SetBaseStyle(base);
    LabelStyle style = base;
    style.opaque = true;
    style.framed = false;
    if (factory) style.font = factory->GetDefaultFont();
    style.font.size = 10;
    style.font.colour = e.colour;
    style.font.bold = true;
    style.factor = 1.0f;
    style.scaled = false;
    e.label->SetStyle(style);
  }
}

// Sets up the commands of the view's own toolbar: the display menu with its three colour schemes,
// then Refresh and Help. The entries are filled even when the view has no toolbar.
void CZNQOrbitalModuleVisu::FillViewToolbar() {
  const auto set = [&](int id, int style, const wchar_t* bitmap, std::uint32_t tooltip, int parent) {
    SceneEntry& e = entries_[id];
    e.buttonStyle = style;
    e.bitmapName = bitmap;
    e.tooltipText = tooltip;
    e.parent = parent;
    // Keeps the loop in Initialize from giving these commands a floating show/hide toolbar of
    // their own.
    e.hasButton = false;
  };
  set(kDisplay, 2, L"IDB_DB_DISPLAY", 47646, 0);
  set(kSchemeLight, 0, L"IDB_A_BACKGROUND_COLOR_LIGHT", 47647, kDisplay);
  set(kSchemeMid, 0, L"IDB_A_BACKGROUND_COLOR_MID", 47648, kDisplay);
  set(kSchemeDark, 0, L"IDB_A_BACKGROUND_COLOR_DARK", 47649, kDisplay);
  set(kRefresh, 0, L"IDB_A_REFRESH", 5058, 0);
  set(kHelp, 0, L"IDB_DB_HELP", 198, 0);
  IZNQVisuToolbar* toolbar = view_->GetToolbar();
  if (!toolbar) return;
  toolbar->AddButton(kDisplay, 2, nullptr, 0, LoadResourceString(47646));
  // Relies on the three scheme ids following one another from kSchemeLight, as does OnToolbarClick
  // when it turns an id back into a scheme number.
  for (int i = 0; i < 3; ++i) {
    const SceneEntry& e = entries_[kSchemeLight + i];
    toolbar->AddSubItem(kSchemeLight + i, kDisplay, 0, i, LoadViewImage(e.bitmapName, true), 0,
                        LoadResourceString(e.tooltipText));
  }
  toolbar->SetChecked(kSchemeMid, true);
  for (int id : {int(kRefresh), int(kHelp)})
    toolbar->AddButton(id, 0, LoadViewImage(entries_[id].bitmapName, true), 0,
                       LoadResourceString(entries_[id].tooltipText));
  // The handler captures this, so its connection is kept with the object in connections_.
  connections_.push_back(toolbar->ConnectClicked([this](long id) { OnToolbarClick(id); }));
}

// Gives one entry a small toolbar of its own with a single checked button. The toolbars stack
// downwards from the margin, each placed at the current buttonY_.
bool CZNQOrbitalModuleVisu::AddShowHideButton(int id) {
  auto factory = view_->GetObjectFactory();
  if (!factory) return false;
  SceneEntry& e = entries_[id];
  e.buttonToolbar = factory->CreateToolbar();
  auto image = LoadViewImage(e.bitmapName, true);
  // Without a picture the height of the button is unknown, so the method stops before buttonY_
  // moves, and the next button takes this place without a gap.
  if (!image || !e.buttonToolbar) return false;
  IZNQVisuToolbar& t = *e.buttonToolbar;
  t.AddButton(id, e.buttonStyle, image, 0, LoadResourceString(e.tooltipText));
  t.SetPosition(buttonX_, buttonY_);
  t.SetVisible(true);
  // Buttons start checked because SyncVisibility takes the check state as the wish to show the
  // object; unchecked, the first Update would hide everything.
  t.SetChecked(id, true);
  t.SetOrientation(0);
  connections_.push_back(t.ConnectClicked([this](long clicked) { OnToolbarClick(clicked); }));
  // The next button starts below this one: with buttonY_ at 10 and a picture 24 high, it is placed
  // at 39.
  buttonY_ += image->GetHeight() + 5;
  return true;
}

// Finds a picture by name, either as a button icon (sized) or as a planet surface in its full
// form. A null name gives no picture, which covers entries without a bitmap.
boost::shared_ptr<ZNQGraphics::IRawImage> CZNQOrbitalModuleVisu::LoadViewImage(const wchar_t* name, bool sized) const {
  if (!name) return nullptr;
  // An installed look-up answers alone: its result is returned even when it is null, and the
  // resources below are not tried.
  if (const BitmapLookup& lookup = TheBitmapLookup()) return lookup(name, sized);
  // The look settings are the product's UI style; a program without one (the picture program,
  // a host that installed none) draws in the default look rather than without pictures.
  boost::shared_ptr<IZNQProductUIStyle> look = platform::core::ProductUIStyle();
  if (!look) look = platform::core::MakeStandinUIStyle();
  int cadType = 8, a = 0, b = 0;
  look->GetCadLook(cadType, a, b);
  HMODULE module = znq_res::GetBitmapsResDLL();
  std::wstring resource;
  // Icons exist in several sizes, so the name is chosen by the icon width of the current style.
  // Surface pictures have no size to choose.
  if (sized) {
    int width = 0, height = 0;
    look->GetIconSize(width, height);
    resource = znq_res::FindBitmapNameRC(name, cadType, znq_res::GetNextBitmapsSize(width));
  } else {
    resource = znq_res::FindPictureNameRC(name, cadType);
  }
  return ZNQVisu::LoadBitmapAsImage(resource, module);
}

// Handles the clicks of the view's toolbar and of all the floating ones. An entry with an object
// is a show/hide button; the commands have no object and are told apart by their id further down.
// Unknown ids are ignored.
void CZNQOrbitalModuleVisu::OnToolbarClick(long id) {
  const auto it = entries_.find(int(id));
  if (it == entries_.end()) return;
  SceneEntry& e = it->second;
  if (e.object) {
    // Turns the object's present visibility round, then gives the same state to its label and
    // dependents, so a group cannot end up half shown after a click.
    const bool visible = !e.object->IsVisible();
    e.object->SetVisible(visible);
    if (e.label) e.label->SetVisible(visible);
    for (int d : e.dependents) {
      SceneEntry& dep = entries_[d];
      if (dep.object) dep.object->SetVisible(visible);
      if (dep.label) dep.label->SetVisible(visible);
    }
    return;
  }
  if (id == kRefresh) {
    ::SendMessageW(commandWindow_, WM_COMMAND, kRefreshCommand, 0);
  } else if (id == kHelp) {
    if (TheHelpHandler()) TheHelpHandler()(L"hlp_gs_orbit_preview");
  } else if (id >= kSchemeLight && id <= kSchemeDark) {
    // The colours are only stored by this call; Update then redraws with them. Without an orbit
    // source Update returns early and the colours wait for a later one.
    ApplyColourScheme(int(id) - kSchemeLight);
    Update();
  }
}

// Brings the objects and labels back in line with the buttons after a redraw. An entry with its
// own button follows that button, any other is hidden when an entry that lists it as dependent is
// unchecked, and one that belongs to no button stays visible.
void CZNQOrbitalModuleVisu::SyncVisibility() {
  for (auto& [id, e] : entries_) {
    if (!e.object && !e.label) continue;
    bool state = true;
    if (e.hasButton && e.buttonToolbar) {
      e.buttonToolbar->IsChecked(id, state);
    } else {
      // Searches for an owner from the dependent's side, because an entry does not store who owns
      // it. One unchecked owner is enough to hide it, so the search ends there.
      for (auto& [owner, o] : entries_) {
        if (!o.hasButton || !o.buttonToolbar) continue;
        if (std::find(o.dependents.begin(), o.dependents.end(), id) == o.dependents.end()) continue;
        bool checked = true;
        o.buttonToolbar->IsChecked(owner, checked);
        if (!checked) {
          state = false;
          break;
        }
      }
    }
    if (e.object) e.object->SetVisible(state);
    if (e.label) e.label->SetVisible(state);
  }
}

// Only stores the source and picks the surface picture; nothing is asked or drawn until Update. A
// null source is accepted and makes Update return kFailed.
long CZNQOrbitalModuleVisu::SetOrbit(const boost::shared_ptr<IZNQOrbitSource>& source, const CZNQString& planetId) {
  source_ = source;
  planetId_ = planetId;
  // Cleared first, so that an unknown planet does not keep the picture of the one before.
  entries_[kPlanet].textureName = nullptr;
  for (const auto& [key, texture] : planetTextures_)
    if (key.CompareNoCase(planetId) == 0) {
      entries_[kPlanet].textureName = texture;
      break;
    }
  return kOk;
}

// Gets the times from SampleOrbit and asks the source for the state at each. Points evenly spaced
// in eccentric anomaly spread well over a long ellipse, where equal times would crowd them at the
// far end. On failure the contents of out are not to be used.
bool CZNQOrbitalModuleVisu::SampleStates(const SOrbitParameters& p, unsigned count,
                                         std::vector<SOrbitState>& out) const {
  bool ok = true;
  SOrbitState start;
  const auto samples = SampleOrbit(p.eccentricity, p.period, p.meanAnomaly0, count, [&] {
    // SampleOrbit calls this once, before it works out the later times, since these depend on the
    // start anomaly. The callback cannot report a failure itself, so it leaves it in ok, which is
    // tested after the call.
    ok = source_->GetState(0.0, start) == 0;
    return start.eccentricAnomaly;
  });
  if (!samples || !ok || !std::isfinite(start.eccentricAnomaly)) return false;
  // The start state was already fetched in the callback, so it is reused and the loop begins at 1;
  // the source is asked exactly count times.
  out.assign(1, start);
  for (unsigned i = 1; i < count; ++i) {
    SOrbitState s;
    if (source_->GetState((*samples)[i].time, s) != 0) return false;
    out.push_back(s);
  }
  return true;
}

// Redraws everything from the current source. It needs Initialize and SetOrbit before it, and it
// can be called again at any time, as each run clears what the last one drew.
long CZNQOrbitalModuleVisu::Update() {
  if (!view_ || !source_) return kFailed;
  // What can fail is asked and checked before the scene is touched, so a failed update leaves
  // the previous picture in place: the parameters (an open orbit has no period and is refused),
  // every state of the orbit, and the objects and labels the scene is drawn into.
  SOrbitParameters p;
  if (source_->GetOrbitParameters(p) != 0) return kFailed;
  // The comparisons are negated so that NaN is refused along with values out of range. lengthUnit
  // must be positive because all positions and arrow factors are divided by it.
  if (!(p.eccentricity >= 0.0 && p.eccentricity < 1.0) || !(p.period > 0.0) || !Finite(p.period) ||
      !(p.lengthUnit > 0.0) || !Finite(p.lengthUnit) || !Finite(p.glyphLength) || !Finite(p.meanAnomaly0) ||
      !Finite(p.sunX) || !Finite(p.sunY) || !Finite(p.sunZ))
    return kFailed;
  // The casts test presence and type together, so the build methods below find the objects they
  // cast again.
  if (!As<ZNQVisu::IZNQDLVisu>(entries_[kPlanet].object) || !As<ZNQVisu::IZNQTriangulationVisu>(entries_[kEquator].object) ||
      !As<ZNQVisu::IZNQGlyphSet>(entries_[kPlanetAxes].object) || !As<ZNQVisu::IZNQGlyphSet>(entries_[kSun].object) ||
      !As<ZNQVisu::IZNQTriangulationVisu>(entries_[kOrbitLine].object) ||
      !As<ZNQVisu::IZNQTriangulationVisu>(entries_[kStartSphere].object))
    return kFailed;
  for (int id : {kSatRefs, kSatAxes, kStartRefs, kStartAxes})
    if (!As<ZNQVisu::IZNQGlyphSet>(entries_[id].object)) return kFailed;
  for (const LabelRow& row : kOrbitLabels)
    if (!entries_[row.id].label) return kFailed;
  auto factory = view_->GetObjectFactory();
  auto scene = view_->GetScene();
  if (!factory || !scene) return kFailed;
  std::vector<SOrbitState> line, points;
  // 120 points, 3 degrees of eccentric anomaly apart, make the curve look smooth; 20 points, 18
  // degrees apart, carry the arrows without crowding them. The source is asked for 140 states in
  // all.
  if (!SampleStates(p, 120, line) || !SampleStates(p, 20, points)) return kFailed;

  // From here on nothing fails.
  for (auto& [id, e] : entries_) {
    // Arrows and text lines are added one at a time by the build methods, so without this clearing
    // each Update would put another set on top of the last.
    if (!e.object) continue;
    if (auto t = As<ZNQVisu::IZNQTriangulationVisu>(e.object)) t->Clear();
    else if (auto g = As<ZNQVisu::IZNQGlyphSet>(e.object)) g->Clear();
    else if (auto x = As<ZNQVisu::IZNQ2DTextVisu>(e.object)) x->Clear();
    else if (auto d = As<ZNQVisu::IZNQDLVisu>(e.object)) d->Clear();
  }
  // The methods run from left to right and stop at the first that fails. BuildPlanetFrame also
  // creates the information text on the first run, so SyncVisibility comes after them.
  if (!BuildPlanet() || !BuildEquator() || !BuildPlanetFrame(p) || !BuildOrbitSamples(p, line, points))
    return kFailed;
  SyncVisibility();
  scene->SetBackground(entries_[kBackground0].colour, entries_[kBackground1].colour);
  return kOk;
}

// Builds a sphere of radius 1 at the origin, wraps it in a mesh node with geometry and appearance,
// and hands the result to the display list at the very end. An early return therefore leaves the
// list without content.
bool CZNQOrbitalModuleVisu::BuildPlanet() {
  auto list = As<ZNQVisu::IZNQDLVisu>(entries_[kPlanet].object);
  if (!list || !view_) return false;
  auto factory = view_->GetObjectFactory();
  const wchar_t* texture = entries_[kPlanet].textureName;
  const bool textured = texture != nullptr;
  // The radius is 1 because positions are divided by lengthUnit. With a lengthUnit of 6000, a
  // module at distance 9000 is drawn at 1.5, half a radius above the surface.
  const SphereMesh sphere = BuildSphere({0, 0, 0}, 1.0f, textured);
  auto tess = factory->CreateTessData();
  tess->SetNormalMode(1);
  tess->SetVertices(sphere.positions);
  tess->SetNormals(sphere.normals);
  ZNQVisu::BoundingBox box;
  std::copy(sphere.boxMin.begin(), sphere.boxMin.end(), box.min);
  std::copy(sphere.boxMax.begin(), sphere.boxMax.end(), box.max);
  const ZNQVisu::RenderContext context = view_->GetRenderContext();
  boost::shared_ptr<ZNQVisu::IZNQMeshNodeHolder> holder;
  boost::shared_ptr<void> extra;
  factory->CreateMeshNode(context, holder, extra);
  // GetNode gives a weak reference; locking it keeps the node alive for the rest of the method.
  auto node = holder ? holder->GetNode().lock() : nullptr;
  if (!node) return false;
  boost::shared_ptr<ZNQVisu::IZNQGeometry> geometry;
  node->CreateGeometry(geometry);
  if (!geometry) return false;
  if (auto buffer = geometry->GetVertexBuffer()) {
    buffer->SetPrimitiveKind(3);
    buffer->SetAttribute(-2, tess->GetNormals(), 3, 1);
    if (textured) buffer->SetAttribute(-4, sphere.texCoords, 2, 1);
    buffer->SetAttribute(-1, tess->GetVertices(), 3, 1);
    buffer->Commit();
  }
  geometry->Finish();
  boost::shared_ptr<ZNQVisu::IZNQAppearance> appearance;
  node->CreateAppearance(appearance);
  if (!appearance) return false;
  appearance->SetGeometry(geometry);
  appearance->GetMaterial().colour = entries_[kPlanet].colour;
  if (textured) {
    if (auto image = LoadViewImage(texture, false)) {
      // Any picture the look-up gives is converted row by row within its own bytes.
      const int w = image->GetWidth(), h = image->GetHeight(), bytes = image->GetBitsPerPixel() / 8;
      // Only pictures with 3 or 4 bytes per pixel are converted: 24 bits give 3 and 32 give 4,
      // while 8 or 16 bits are passed over and the planet keeps its plain colour.
      if (w > 0 && h > 0 && (bytes == 3 || bytes == 4) && image->GetPixels()) {
        // The cast comes first so that the product is worked out in size_t; as int it could
        // overflow for a very large picture.
        std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
        const std::uint8_t* src = image->GetPixels();
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i, src += bytes) {
          // The first and third bytes change places and a missing fourth becomes 255: the source
          // bytes 10, 20, 30 are stored as 30, 20, 10, 255.
          rgba[i * 4 + 0] = src[2];
          rgba[i * 4 + 1] = src[1];
          rgba[i * 4 + 2] = src[0];
          rgba[i * 4 + 3] = bytes == 4 ? src[3] : 255;
        }
        boost::shared_ptr<ZNQGraphics::ITexture> tex;
        node->CreateTexture(tex, 13);
        if (tex) {
          tex->SetImage(w, h, std::move(rgba), 1);
          // White replaces the planet's colour only once a texture exists, so every failure before
          // this point still shows a plain coloured planet.
          appearance->GetMaterial().colour = 0xFFFFFF;
          ZNQGraphics::GTexDef def;
          def.texture = tex;
          appearance->GetMaterial().textures.push_back(def);
        }
      }
    }
  }
  list->SetContent(appearance, box, context);
  return true;
}

// Draws the equator and the dashed polar axis as one set of separate segments, given as pairs of
// end points. The circle has the sphere's radius and lies in the plane z = 0.
bool CZNQOrbitalModuleVisu::BuildEquator() {
  auto equator = As<ZNQVisu::IZNQTriangulationVisu>(entries_[kEquator].object);
  if (!equator || !view_) return false;
  std::vector<float> xyz;
  // 60 segments of 2 points with 3 coordinates make 360 floats, and 9 dashes of 6 floats add 54.
  xyz.reserve(414);
  const float twoPi = 6.2831855f;
  for (int v = 0; v < 60; ++v)
    for (int k : {v, v + 1}) {
      const float a = float(k) * twoPi / 60.0f;
      xyz.insert(xyz.end(), {std::cos(a), std::sin(a), 0.0f});
    }
  const float dash = 0.14117648f;  // 2.4 / 17: nine dashes and eight gaps from -1.2 to 1.2
  for (int w = 0; w < 9; ++w) {
    // Each dash is followed by a gap of equal length: the first runs from -1.2 to about -1.059 and
    // the last from about 1.059 to 1.2, so the axis stands 0.2 out of the planet at both poles.
    const float z0 = 2.0f * float(w) * dash - 1.2f;
    xyz.insert(xyz.end(), {0.0f, 0.0f, z0, 0.0f, 0.0f, z0 + dash});
  }
  equator->SetGeometry(std::move(xyz), entries_[kEquator].colour, 2);
  equator->SetLineWidth(3);
  return true;
}

// Draws the planet's axes and the arrow to the sun, sets the lights and writes the three
// information lines. All of it uses the sun's direction from the parameters, so arrow, light and
// angles agree.
bool CZNQOrbitalModuleVisu::BuildPlanetFrame(const SOrbitParameters& p) {
  auto axes = As<ZNQVisu::IZNQGlyphSet>(entries_[kPlanetAxes].object);
  if (!axes || !entries_[kPlanetX].label || !entries_[kPlanetY].label || !entries_[kPlanetZ].label) return false;
  const float L = float(p.glyphLength), u = float(p.lengthUnit);
  // Turns the glyph length into scene units: a glyphLength of 200000 with a lengthUnit of 6000
  // gives a factor of 2, twice the planet's radius.
  const float c = L * 0.06f / u;
  const Float3 origin{0, 0, 0};
  const Float3 unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Relies on the ids of the Y and Z axes following kPlanetX directly.
  for (int k = 0; k < 3; ++k) axes->AddArrow(origin.data(), unit[k].data(), entries_[kPlanetX + k].colour, c);
  axes->SetGlyphMode(0);
  axes->SetGlyphFlag(true);
  axes->SetLineWidth(3);
  axes->SetArrowShape(64, 0.1f, 2.0f, 0.5f, true);
  axes->SetGlyphOption(glyphOption_);
  for (int k = 0; k < 3; ++k) AnchorBeyond(*entries_[kPlanetX + k].label, origin, unit[k], c);

  auto sunArrow = As<ZNQVisu::IZNQGlyphSet>(entries_[kSun].object);
  if (!sunArrow || !entries_[kSun].label) return false;
  const float h = L * 0.075f / u;
  const Float3 s{float(p.sunX), float(p.sunY), float(p.sunZ)};
  sunArrow->AddArrow(origin.data(), s.data(), entries_[kSun].colour, h);
  sunArrow->SetGlyphMode(0);
  sunArrow->SetGlyphFlag(true);
  sunArrow->SetLineWidth(3);
  sunArrow->SetArrowShape(64, 0.1f, 2.0f, 0.25f, true);
  sunArrow->SetGlyphOption(glyphOption_);
  // The label is placed with 0.6 of the arrow's factor, so it stands closer to the planet than the
  // axis labels would at the same factor.
  AnchorBeyond(*entries_[kSun].label, origin, s, 0.6f * h);

  // A light from the sun, then a soft light without direction.
  auto scene = view_->GetScene();
  std::vector<ZNQGraphics::GLightSource> lights;
  scene->GetLights(lights);
  // The scene's own lights are dropped and the whole list is set anew, so repeated updates do not
  // pile up lights.
  lights.clear();
  ZNQGraphics::GLightSource sun;
  sun.kind = 1;
  sun.colour = 0xFFFFFF;
  sun.ambient = 0.05f;
  sun.diffuse = 1.0f;
  sun.specular = 0.25f;
  sun.x = s[0];
  sun.y = s[1];
  sun.z = s[2];
  sun.directional = true;
  ZNQGraphics::GLightSource soft;
  soft.kind = 0;
  soft.colour = 0xFFFFFF;
  soft.ambient = 0.6f;
  soft.diffuse = 0.8f;
  soft.specular = 0.2f;
  soft.directional = false;
  lights.push_back(sun);
  lights.push_back(soft);
  scene->SetLights(lights);

  // The sun's azimuth and elevation in the planet's frame.
  float azimuth = 0.0f, elevation = 0.0f;
  // With the sun straight above a pole the azimuth has no meaning and stays 0. The elevation comes
  // from z alone, taking the direction to have length 1: z = -1 gives -90 degrees.
  if (s[0] > -1e-5f && s[0] < 1e-5f && s[1] > -1e-5f && s[1] < 1e-5f) {
    elevation = s[2] * 1.5707964f;
  } else {
    const Float3 flat{s[0], s[1], 0.0f};
    // The angle to the projection on the equator plane has no sign, so z and y supply the side. A
    // sun at (0, -1, 1) has elevation 45 and azimuth 360 - 90 = 270 degrees.
    elevation = VectorAngle(s, flat);
    if (s[2] < 0) elevation = -elevation;
    azimuth = VectorAngle(flat, {1.0f, 0.0f, 0.0f});
    if (s[1] < 0) azimuth = 6.2831855f - azimuth;
  }
  return AddInfoLine(47504, p.period, L" s") && AddInfoLine(47554, azimuth * 180.0f / 3.141592f, L" \u00b0") &&
         AddInfoLine(47553, elevation * 180.0f / 3.141592f, L" \u00b0");
}

// Appends one line such as "Orbital period: 5400.000 s" to the information text. The lines appear
// in the order of the calls, and Update clears them before a redraw.
bool CZNQOrbitalModuleVisu::AddInfoLine(std::uint32_t textId, double value, const std::wstring& unit) {
  const auto it = entries_.find(kInfoText);
  if (it == entries_.end()) return false;
  SceneEntry& e = it->second;
  auto factory = view_->GetObjectFactory();
  // The text object is created with the first line and kept after that. It has no row in
  // kOrbitObjects and no button, so SyncVisibility leaves it visible.
  if (!e.object) {
    e.object = factory->Create2DText();
    if (auto text = As<ZNQVisu::IZNQ2DTextVisu>(e.object)) {
      ZNQVisu::TextPlacement at;
      at.x = textX_;
      at.y = textY_;
      text->SetPlacement(0, at);
      text->SetFramed(false);
      text->SetFilled(false);
      text->SetSmooth(true);
    }
  }
  auto text = As<ZNQVisu::IZNQ2DTextVisu>(e.object);
  if (!text) return false;
  wchar_t number[64];
  std::swprintf(number, 64, L"%.3f", value);
  ZNQVisu::TextStyle style = text->GetTextStyle();
  style.font = factory->GetDefaultFont();
  style.font.size = 10;
  // The colour is taken again for each line because ApplyColourScheme may have changed it since
  // the last redraw.
  style.font.colour = e.colour;
  style.frame = false;
  style.factor = 1.0f;
  text->SetTextStyle(style);
  text->AddLine(LoadResourceString(textId) + L": " + number + unit);
  return true;
}

// Joins the sampled positions into a closed curve of separate segments, each from the state before
// to the present one.
bool CZNQOrbitalModuleVisu::BuildOrbitLine(const SOrbitParameters& p, const std::vector<SOrbitState>& states) {
  auto line = As<ZNQVisu::IZNQTriangulationVisu>(entries_[kOrbitLine].object);
  if (!line || !view_) return false;
  const double u = p.lengthUnit;
  std::vector<float> xyz;
  xyz.reserve(720);
  const std::size_t n = states.size();
  for (std::size_t f = 0; f < n; ++f)
    for (std::size_t i : {(f + n - 1) % n, f})
      for (int k = 0; k < 3; ++k) xyz.push_back(float(states[i].position[k] / u));
  line->SetGeometry(std::move(xyz), entries_[kOrbitLine].colour, 2);
  return true;
}

// Draws the orbit line, then the module's axes and reference directions at each point. The first
// point is the start: it goes into glyph sets of its own and gets a sphere and labels, so that it
// can be shown or hidden apart from the others.
bool CZNQOrbitalModuleVisu::BuildOrbitSamples(const SOrbitParameters& p, const std::vector<SOrbitState>& line,
                                              const std::vector<SOrbitState>& points) {
  if (!BuildOrbitLine(p, line)) return false;
  auto refs = As<ZNQVisu::IZNQGlyphSet>(entries_[kSatRefs].object);
  auto frames = As<ZNQVisu::IZNQGlyphSet>(entries_[kSatAxes].object);
  auto startRefs = As<ZNQVisu::IZNQGlyphSet>(entries_[kStartRefs].object);
  auto startAxes = As<ZNQVisu::IZNQGlyphSet>(entries_[kStartAxes].object);
  if (!refs || !frames || !startRefs || !startAxes) return false;
  const float L = float(p.glyphLength), u = float(p.lengthUnit);
  // The reference directions are drawn with a factor one and a half times that of the axes, so
  // they stay visible where they run along an axis.
  const float d = L * 0.075f / u, a = L * 0.05f / u;
  const auto colour = [&](int id) { return entries_[id].colour; };
  for (std::size_t i = 0; i < points.size(); ++i) {
    const SOrbitState& s = points[i];
    const Float3 at{float(s.position[0] / p.lengthUnit), float(s.position[1] / p.lengthUnit),
                    float(s.position[2] / p.lengthUnit)};
    const Float3 A = ToFloat(s.aligned), C = ToFloat(s.constrained);
    const Float3 X = ToFloat(s.axisX), Y = ToFloat(s.axisY), Z = ToFloat(s.axisZ);
    if (i == 0) {
      for (int id : {kStartX, kStartY, kStartZ, kStartAligned, kStartConstrained})
        if (!entries_[id].label) return false;
      auto sphere = As<ZNQVisu::IZNQTriangulationVisu>(entries_[kStartSphere].object);
      if (!sphere) return false;
      // The marker's radius is 0.3 of the axis factor a, small enough for arrows of unit direction
      // to reach out of it.
      const SphereMesh mesh = BuildSphere(at, L * 0.015f / u, false);
      auto tess = view_->GetObjectFactory()->CreateTessData();
      tess->SetNormalMode(1);
      tess->SetVertices(mesh.positions);
      tess->SetNormals(mesh.normals);
      sphere->SetTessellation(tess, colour(kStartSphere));
      startRefs->AddArrow(at.data(), A.data(), colour(kAlignedColour), d);
      startRefs->AddArrow(at.data(), C.data(), colour(kConstrainedColour), d);
      startAxes->AddArrow(at.data(), X.data(), colour(kSatX), a);
      startAxes->AddArrow(at.data(), Y.data(), colour(kSatY), a);
      startAxes->AddArrow(at.data(), Z.data(), colour(kSatZ), a);
      AnchorBeyond(*entries_[kStartX].label, at, X, a);
      AnchorBeyond(*entries_[kStartY].label, at, Y, a);
      AnchorBeyond(*entries_[kStartZ].label, at, Z, a);
      AnchorBeyond(*entries_[kStartAligned].label, at, A, d);
      AnchorBeyond(*entries_[kStartConstrained].label, at, C, d);
    } else {
      refs->AddArrow(at.data(), A.data(), colour(kAlignedColour), d);
      refs->AddArrow(at.data(), C.data(), colour(kConstrainedColour), d);
      frames->AddArrow(at.data(), X.data(), colour(kSatX), a);
      frames->AddArrow(at.data(), Y.data(), colour(kSatY), a);
      frames->AddArrow(at.data(), Z.data(), colour(kSatZ), a);
    }
  }
  // The flag marks the sets with reference directions, which get a thinner arrow shape than the
  // axes; the other settings are the same for all four.
  const std::pair<ZNQVisu::IZNQGlyphSet*, bool> sets[] = {
      {refs.get(), true}, {frames.get(), false}, {startRefs.get(), true}, {startAxes.get(), false}};
  for (const auto& [set, reference] : sets) {
    set->SetGlyphMode(0);
    set->SetArrowShape(64, reference ? 0.05f : 0.1f, 2.0f, reference ? 0.3f : 0.5f, true);
    set->SetGlyphFlag(true);
    set->SetLineWidth(2);
    set->SetGlyphOption(glyphOption_);
  }
  return true;
}

// The new object has no view or source yet: Initialize and SetOrbit must both be called before
// Update can draw.
boost::shared_ptr<IZNQOrbitalModuleVisu> GetCreateOrbitalModuleVisu() {
  return boost::shared_ptr<IZNQOrbitalModuleVisu>(boost::make_shared<CZNQOrbitalModuleVisu>());
}
