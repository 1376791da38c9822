#include "orbit/orbital_visu.h"

#include "orbit/kepler.h"
#include "orbit/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace orbitelle {
namespace {

struct Row {
  int id;
  VisuKind kind;
  const char* name;
  const char* bitmap;
};

// The drawables in the order they are created; each gets a show/hide button.
constexpr Row kRows[] = {
    {kPlanet, VisuKind::DisplayList, "Planet", "IDB_A_SHOW_HIDE_PLANET"},
    {kPlanetAxes, VisuKind::GlyphSet, "PlanetCS", "IDB_A_SHOW_HIDE_PLANET_CS"},
    {kSun, VisuKind::GlyphSet, "PlanetToSun", "IDB_A_SHOW_HIDE_PLANET_TO_SUN"},
    {kOrbitLine, VisuKind::Triangulation, "OrbitLine", "IDB_A_SHOW_HIDE_ORBIT"},
    {kSatRefs, VisuKind::GlyphSet, "SatRefs", "IDB_A_SHOW_HIDE_SAT_REFS"},
    {kSatAxes, VisuKind::GlyphSet, "SatCS", "IDB_A_SHOW_HIDE_SAT_CS"},
    {kStartSphere, VisuKind::Triangulation, "SatStart", "IDB_A_SHOW_HIDE_SAT_START"},
    {kStartAxes, VisuKind::GlyphSet, "SatStartCS", "IDB_A_SHOW_HIDE_SAT_START_CS"},
    {kStartRefs, VisuKind::GlyphSet, "SatStartRefs", "IDB_A_SHOW_HIDE_SAT_START_REFS"},
    {kEquator, VisuKind::Triangulation, "PlanetEquator", "IDB_A_SHOW_HIDE_EQUATOR_AXIS"},
    {kInfoText, VisuKind::Text2D, "", ""},
};

struct LabelRow {
  int id;
  const char* name;
  const char* text;
};

constexpr LabelRow kLabels[] = {
    {kPlanetX, "PlanetCS_X", "X"}, {kPlanetY, "PlanetCS_Y", "Y"}, {kPlanetZ, "PlanetCS_Z", "Z"},
    {kSun, "PlanetToSun", "Sun"}, {kStartX, "SatelliteStartCS_X", "X"},
    {kStartY, "SatelliteStartCS_Y", "Y"}, {kStartZ, "SatelliteStartCS_Z", "Z"},
    {kStartAligned, "SatelliteStartAligned", "Aligned"},
    {kStartConstrained, "SatelliteStartConstrained", "Constrained"}};

// Labels follow the button of the drawable they belong to.
int OwnerOf(int id) {
  if (id >= kPlanetX && id <= kPlanetZ) return kPlanetAxes;
  if (id >= kStartX && id <= kStartZ) return kStartAxes;
  if (id == kStartAligned || id == kStartConstrained) return kStartRefs;
  return id;
}

double Norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3 LabelAnchor(const Vec3& p, const Vec3& v, double s) {
  const double off = Norm(v) * s * 0.1;
  return {p[0] + v[0] * s + off, p[1] + v[1] * s + off, p[2] + v[2] * s + off};
}

bool Finite(const Vec3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

OrbitalModuleVisu::OrbitalModuleVisu() {
  textures_ = {{"108cb003-8177-45e7-9e33-da092c12b396", "IDB_PIC_MERCURY_TEXTURE"},
               {"3fe27f71-1231-42a2-bfae-ac6903f0c2c7", "IDB_PIC_VENUS_TEXTURE"},
               {"a75b444d-518b-4e49-b73a-8f8f49c96b67", "IDB_PIC_EARTH_TEXTURE"},
               {"cf1b16df-08c6-4abc-b67a-779d94c3ad6b", "IDB_PIC_MOON_TEXTURE"},
               {"5b498d77-494f-4c5a-add8-bca93a9009a3", "IDB_PIC_MARS_TEXTURE"},
               {"80719f15-4524-4e29-a8d7-88ec83b79598", "IDB_PIC_JUPYTER_TEXTURE"},
               {"8f24999d-2316-43d5-91de-3240aea6f66f", "IDB_PIC_SATURN_TEXTURE"},
               {"c4895dd4-5bd7-49e8-8c10-d4c22cda922d", "IDB_PIC_URANUS_TEXTURE"},
               {"b41e9262-5876-4fd3-be91-bc0fd7db1045", "IDB_PIC_NEPTUNE_TEXTURE"},
               {"964be97b-e8a1-4e63-8244-eba796b89207", "IDB_PIC_PLUTO_TEXTURE"}};
  const std::pair<int, Colour> fixed[] = {
      {kPlanet, 0x7F7F40}, {kPlanetX, 0x2828C8}, {kSatX, 0x2828C8}, {kStartX, 0x2828C8},
      {kPlanetY, 0x28C828}, {kSatY, 0x28C828}, {kStartY, 0x28C828}, {kPlanetZ, 0xC82828},
      {kSatZ, 0xC82828}, {kStartZ, 0xC82828}, {kSun, 0x6AD4D4}, {kOrbitLine, 0xA0A046},
      {kAlignedColour, 0xD1FFAA}, {kStartAligned, 0xD1FFAA}, {kConstrainedColour, 0xAAD1FF},
      {kStartConstrained, 0xAAD1FF}, {kStartSphere, 0x3939AA}, {kEquator, 0x505096}};
  for (const auto& [id, c] : fixed) entries_[id].colour = c;
  ApplyColourScheme(1);
}

void OrbitalModuleVisu::ApplyColourScheme(int scheme) {
  static constexpr Colour background[] = {0xF0F0F0, 0x502828, 0x1E1414};
  static constexpr Colour text[] = {0x141414, 0xC8C8C8, 0xC8C8C8};
  if (scheme < 0 || scheme > 2) return;
  entries_[kBackground0].colour = entries_[kBackground1].colour = background[scheme];
  entries_[kInfoText].colour = text[scheme];
}

int OrbitalModuleVisu::Initialize(const std::shared_ptr<VisuView>& view) {
  if (!view) return kInvalidArgument;
  view_ = view;
  for (const auto& row : kRows) {
    auto& e = entries_[row.id];
    e.object = view->Create(row.kind, row.name);
    e.bitmap = row.bitmap;
    e.hasButton = *row.bitmap != '\0';
  }
  for (const auto& l : kLabels) {
    auto label = view->Create(VisuKind::Label, l.name);
    label->SetText(l.text);
    entries_[l.id].label = label;
  }
  view->AddButton(kDisplay, "IDB_DB_DISPLAY", -1, -1);
  view->AddButton(kRefresh, "IDB_A_REFRESH", -1, -1);
  view->AddButton(kHelp, "IDB_DB_HELP", -1, -1);
  for (int id = 0; id < kEntryCount; ++id) {
    if (!entries_[id].hasButton) continue;
    view->AddButton(id, entries_[id].bitmap, buttonX_, buttonY_);
    buttonY_ += 28;  // one button high plus a gap
  }
  return kOk;
}

int OrbitalModuleVisu::SetOrbit(const std::shared_ptr<IOrbitSource>& source, const std::string& planetId) {
  source_ = source;
  planetId_ = planetId;
  entries_[kPlanet].texture.clear();
  for (const auto& [key, name] : textures_)
    if (strcasecmp(key.c_str(), planetId.c_str()) == 0) {
      entries_[kPlanet].texture = name;
      break;
    }
  return kOk;
}

int OrbitalModuleVisu::OnButtonClicked(int id) {
  if (id >= kSchemeLight && id <= kSchemeDark) {
    ApplyColourScheme(id - kSchemeLight);
    Update();
    return kOk;
  }
  if (id == kRefresh) {
    Update();
    return kOk;
  }
  if (!view_) return kFailed;
  ToolbarButton* b = view_->Button(id);
  if (!b || id == kDisplay || id == kHelp) return kNotSupported;
  b->checked = !b->checked;
  for (int e = 0; e < kEntryCount; ++e) {
    if (e == id && entries_[e].object) entries_[e].object->SetVisible(b->checked);
    if (OwnerOf(e) == id && entries_[e].label) entries_[e].label->SetVisible(b->checked);
  }
  return kOk;
}

int OrbitalModuleVisu::Update() {
  if (!view_ || !source_) return kFailed;
  // Everything that can fail is asked and checked before the scene is touched, so a failed
  // update leaves the previous picture in place.
  OrbitParameters p;
  if (source_->GetOrbitParameters(p) != 0) return kFailed;
  if (!(p.eccentricity >= 0.0 && p.eccentricity < 1.0) || !(p.period > 0.0) || !std::isfinite(p.period) ||
      !(p.lengthUnit > 0.0) || !std::isfinite(p.lengthUnit) || !std::isfinite(p.glyphLength) ||
      !std::isfinite(p.meanAnomaly0) || !Finite(p.sun))
    return kFailed;
  for (int id : {kPlanet, kPlanetAxes, kSun, kOrbitLine, kSatRefs, kSatAxes, kStartSphere, kStartAxes,
                 kStartRefs, kEquator, kInfoText})
    if (!entries_[id].object) return kFailed;
  for (const auto& l : kLabels)
    if (!entries_[l.id].label) return kFailed;

  const auto sample = [&](unsigned n, std::vector<OrbitState>& states) {
    bool ok = true;
    OrbitState start;
    const auto times = SampleOrbit(p.eccentricity, p.period, p.meanAnomaly0, n, [&] {
      ok = source_->GetState(0.0, start) == 0;
      return start.eccentricAnomaly;
    });
    if (!times || !ok || !std::isfinite(start.eccentricAnomaly)) return false;
    states.assign(1, start);
    for (unsigned i = 1; i < n; ++i) {
      OrbitState s;
      if (source_->GetState((*times)[i].time, s) != 0) return false;
      states.push_back(s);
    }
    return true;
  };
  std::vector<OrbitState> line, points;
  if (!sample(120, line) || !sample(20, points)) return kFailed;

  RgbaPicture picture;
  if (!entries_[kPlanet].texture.empty() && !textureFolder_.empty())
    picture = LoadRgba(textureFolder_ + "/" + entries_[kPlanet].texture + ".png");

  // From here on nothing fails.
  for (auto& e : entries_)
    if (e.object) e.object->Clear();

  const auto colour = [&](int id) { return entries_[id].colour; };
  const double u = p.lengthUnit;

  // Planet.
  auto& planet = *entries_[kPlanet].object;
  planet.SetMesh(std::make_shared<SphereMesh>(BuildSphere({0, 0, 0}, 1.0f, !picture.pixels.empty())),
                 picture.pixels.empty() ? colour(kPlanet) : 0xFFFFFF);
  planet.texture = std::move(picture.pixels);
  planet.textureWidth = picture.width;
  planet.textureHeight = picture.height;

  // Equator: a circle of the planet's radius; the polar axis: nine dashes from z = -1.2 to 1.2.
  std::vector<float> eq;
  eq.reserve(414);
  const float twoPiF = 6.2831855f;
  for (int i = 0; i < 60; ++i)
    for (int k : {i, i + 1}) {
      const float angle = static_cast<float>(k) * twoPiF / 60.0f;
      eq.insert(eq.end(), {std::cos(angle), std::sin(angle), 0.0f});
    }
  const float dash = 0.14117648f;  // 2.4 / 17
  for (int w = 0; w < 9; ++w) {
    const float z0 = 2.0f * static_cast<float>(w) * dash - 1.2f;
    eq.insert(eq.end(), {0.0f, 0.0f, z0, 0.0f, 0.0f, z0 + dash});
  }
  entries_[kEquator].object->SetSegments(std::move(eq), colour(kEquator));

  // Planet axes and the sun direction, sized by the glyph length.
  const float L = static_cast<float>(p.glyphLength), uf = static_cast<float>(u);
  const double axisLength = L * 0.06f / uf, sunLength = L * 0.075f / uf;
  const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    entries_[kPlanetAxes].object->AddArrow({{0, 0, 0}, axes[k], colour(kPlanetX + k), axisLength});
    entries_[kPlanetX + k].label->SetAnchor(LabelAnchor({0, 0, 0}, axes[k], axisLength));
  }
  const Vec3 sun{static_cast<float>(p.sun[0]), static_cast<float>(p.sun[1]), static_cast<float>(p.sun[2])};
  entries_[kSun].object->AddArrow({{0, 0, 0}, sun, colour(kSun), sunLength});
  entries_[kSun].label->SetAnchor(LabelAnchor({0, 0, 0}, sun, 0.6 * sunLength));
  // A light shining from the sun, then a soft light without direction.
  view_->SetLights({{sun, 0xFFFFFF, true}, {{0, 0, 0}, 0xFFFFFF, false}});

  // Information lines: period, and the sun's azimuth and elevation in the planet frame.
  const auto angle = [](const std::array<float, 3>& x, const std::array<float, 3>& y) -> float {
    const auto tiny = [](const std::array<float, 3>& v) {
      return std::all_of(v.begin(), v.end(), [](float c) { return c > -1e-5f && c < 1e-5f; });
    };
    if (tiny(x) || tiny(y)) return 0.0f;
    const float c = (x[0] * y[0] + x[1] * y[1] + x[2] * y[2]) /
                    (std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) * std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]));
    if (c > 0.9999999f) return 0.0f;
    if (c < -0.9999999f) return 3.1415927f;
    return std::acos(c);
  };
  const std::array<float, 3> sf{static_cast<float>(sun[0]), static_cast<float>(sun[1]), static_cast<float>(sun[2])};
  const std::array<float, 3> flat{sf[0], sf[1], 0.0f};
  float azimuth = 0.0f, elevation = 0.0f;
  if (sf[0] > -1e-5f && sf[0] < 1e-5f && sf[1] > -1e-5f && sf[1] < 1e-5f) {
    elevation = sf[2] * 1.5707964f;
  } else {
    elevation = angle(sf, flat);
    if (sf[2] < 0) elevation = -elevation;
    azimuth = angle(flat, {1.0f, 0.0f, 0.0f});
    if (sf[1] < 0) azimuth = twoPiF - azimuth;
  }
  auto& info = *entries_[kInfoText].object;
  const auto addLine = [&](const char* text, double value, const char* unit) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s: %.3f%s", text, value, unit);
    info.AddLine(buf);
  };
  addLine("Orbital period", p.period, " s");
  addLine("Sun azimuth", azimuth * 180.0f / 3.141592f, " \u00b0");
  addLine("Sun elevation", elevation * 180.0f / 3.141592f, " \u00b0");
  info.colour = colour(kInfoText);

  // Orbit line: closed, from the last point to the first.
  const auto point = [&](const OrbitState& s) {
    return Vec3{static_cast<float>(s.position[0] / u), static_cast<float>(s.position[1] / u),
                static_cast<float>(s.position[2] / u)};
  };
  std::vector<float> orbit;
  orbit.reserve(720);
  for (std::size_t f = 0; f < line.size(); ++f)
    for (std::size_t idx : {(f + line.size() - 1) % line.size(), f})
      for (double c : point(line[idx])) orbit.push_back(static_cast<float>(c));
  entries_[kOrbitLine].object->SetSegments(std::move(orbit), colour(kOrbitLine));

  // The module's directions along the orbit and at its start.
  const double d = p.glyphLength * 0.075 / u, a = p.glyphLength * 0.05 / u;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& s = points[i];
    const Vec3 at = point(s);
    const bool start = i == 0;
    auto& refs = *entries_[start ? kStartRefs : kSatRefs].object;
    auto& frame = *entries_[start ? kStartAxes : kSatAxes].object;
    refs.AddArrow({at, s.aligned, colour(kAlignedColour), d});
    refs.AddArrow({at, s.constrained, colour(kConstrainedColour), d});
    const Vec3* moduleAxes[] = {&s.axisX, &s.axisY, &s.axisZ};
    for (int k = 0; k < 3; ++k) frame.AddArrow({at, *moduleAxes[k], colour(kSatX + k), a});
    if (start) {
      const float r = static_cast<float>(p.glyphLength * 0.015 / u);
      entries_[kStartSphere].object->SetMesh(
          std::make_shared<SphereMesh>(BuildSphere(
              {static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])}, r, false)),
          colour(kStartSphere));
      for (int k = 0; k < 3; ++k) entries_[kStartX + k].label->SetAnchor(LabelAnchor(at, *moduleAxes[k], a));
      entries_[kStartAligned].label->SetAnchor(LabelAnchor(at, s.aligned, d));
      entries_[kStartConstrained].label->SetAnchor(LabelAnchor(at, s.constrained, d));
    }
  }

  // Visibility follows the buttons.
  for (int id = 0; id < kEntryCount; ++id) {
    const ToolbarButton* b = view_->Button(OwnerOf(id));
    const bool visible = !b || b->checked;
    if (entries_[id].object && entries_[id].hasButton) entries_[id].object->SetVisible(visible);
    if (entries_[id].label) entries_[id].label->SetVisible(visible);
  }
  view_->SetBackground(colour(kBackground0), colour(kBackground1));
  return kOk;
}

}  // namespace orbitelle
