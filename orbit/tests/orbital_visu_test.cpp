#include "orbit/orbital_visu.h"

#include "orbit/kepler.h"
#include "orbit/render.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace orbitelle {
namespace {

// An elliptic orbit in the planet's equator plane, in kilometres; the product core's source
// stands outside the library.
class EllipseSource : public IOrbitSource {
 public:
  double a = 13000, e = 0.5, T = 5400, unit = 6400;
  int failParametersWith = 0;
  int failStateAt = -1;  // the n-th GetState call fails
  int stateCalls = 0;
  std::vector<double> times;

  int GetOrbitParameters(OrbitParameters& p) override {
    if (failParametersWith) return failParametersWith;
    p = {{0.6, 0.8, 0}, unit, T, 8000, e, 0};
    return 0;
  }
  int GetState(double t, OrbitState& s) override {
    if (stateCalls++ == failStateAt) return 5;
    times.push_back(t);
    const double E = *SolveKepler(kTwoPi * t / T, e);
    s.position = {a * (std::cos(E) - e), a * std::sqrt(1 - e * e) * std::sin(E), 0};
    s.aligned = {1, 0, 0};
    s.constrained = {0, 1, 0};
    s.axisX = {1, 0, 0};
    s.axisY = {0, 1, 0};
    s.axisZ = {0, 0, 1};
    s.eccentricAnomaly = E;
    return 0;
  }
};

std::shared_ptr<VisuObject> Find(const VisuView& v, const std::string& name) {
  for (const auto& o : v.objects)
    if (o->Name() == name && o->Kind() != VisuKind::Label) return o;
  return nullptr;
}

TEST(OrbitalVisuTest, InitializeCreatesObjectsThenLabelsThenButtonsInAColumn) {
  OrbitalModuleVisu visu;
  EXPECT_EQ(visu.Initialize(nullptr), kInvalidArgument);
  auto view = std::make_shared<VisuView>();
  ASSERT_EQ(visu.Initialize(view), kOk);
  std::vector<std::string> creates;
  for (const auto& c : view->calls)
    if (c.rfind("create ", 0) == 0) creates.push_back(c);
  ASSERT_EQ(creates.size(), 20u);
  EXPECT_EQ(creates[0], "create display-list Planet");
  EXPECT_EQ(creates[3], "create triangulation OrbitLine");
  EXPECT_EQ(creates[10], "create text-2d ");
  EXPECT_EQ(creates[11], "create label PlanetCS_X");
  EXPECT_EQ(creates[19], "create label SatelliteStartConstrained");
  // Toolbar items first, then one show/hide button per drawable in identifier order, stacked.
  const int expectedIds[] = {kDisplay, kRefresh, kHelp, 3, 4, 8, 9, 10, 13, 17, 18, 22, 25};
  ASSERT_EQ(view->buttons.size(), std::size(expectedIds));
  for (std::size_t i = 0; i < view->buttons.size(); ++i) EXPECT_EQ(view->buttons[i].id, expectedIds[i]);
  for (std::size_t i = 4; i < view->buttons.size(); ++i) {
    EXPECT_EQ(view->buttons[i].x, view->buttons[3].x);
    EXPECT_GT(view->buttons[i].y, view->buttons[i - 1].y);
  }
}

TEST(OrbitalVisuTest, UpdateWithoutViewOrSourceFailsAndTouchesNothing) {
  OrbitalModuleVisu visu;
  EXPECT_EQ(visu.Update(), kFailed);
  auto view = std::make_shared<VisuView>();
  visu.Initialize(view);
  const auto before = view->calls.size();
  EXPECT_EQ(visu.Update(), kFailed);
  EXPECT_EQ(view->calls.size(), before);
}

TEST(OrbitalVisuTest, FreshObjectUsesTheMidScheme) {
  OrbitalModuleVisu visu;
  EXPECT_EQ(visu.ColourOf(kBackground0), 0x502828u);
  EXPECT_EQ(visu.ColourOf(kInfoText), 0xC8C8C8u);
  visu.ApplyColourScheme(7);
  EXPECT_EQ(visu.ColourOf(kBackground0), 0x502828u);
  visu.ApplyColourScheme(0);
  EXPECT_EQ(visu.ColourOf(kBackground1), 0xF0F0F0u);
}

TEST(OrbitalVisuTest, PlanetIdentifierIgnoresCase) {
  OrbitalModuleVisu visu;
  EXPECT_EQ(visu.SetOrbit(nullptr, "A75B444D-518B-4E49-B73A-8F8F49C96B67"), kOk);
  EXPECT_EQ(visu.TextureName(), "IDB_PIC_EARTH_TEXTURE");
  EXPECT_EQ(visu.SetOrbit(nullptr, "not-a-planet"), kOk);
  EXPECT_EQ(visu.TextureName(), "");
}

TEST(OrbitalVisuTest, UpdateDrawsTheSampledOrbit) {
  OrbitalModuleVisu visu;
  auto view = std::make_shared<VisuView>();
  auto source = std::make_shared<EllipseSource>();
  visu.Initialize(view);
  visu.SetOrbit(source, "");
  ASSERT_EQ(visu.Update(), kOk);
  ASSERT_EQ(source->times.size(), 140u);
  // The twenty samples are spaced by 2π/20 in eccentric anomaly from the start.
  for (int i = 1; i < 20; ++i) {
    const double E = i * kTwoPi / 20;
    EXPECT_NEAR(source->times[120 + i], (E - 0.5 * std::sin(E)) * 5400 / kTwoPi, 1e-9);
  }
  const auto line = Find(*view, "OrbitLine");
  ASSERT_EQ(line->segments.size(), 720u);
  // Closed: the first segment runs from the last point to the first (periapsis, a(1-e)/unit).
  EXPECT_FLOAT_EQ(line->segments[3], static_cast<float>(13000 * 0.5 / 6400));
  EXPECT_FLOAT_EQ(line->segments[0], line->segments[717]);
  EXPECT_EQ(Find(*view, "SatRefs")->arrows.size(), 38u);
  EXPECT_EQ(Find(*view, "SatCS")->arrows.size(), 57u);
  EXPECT_EQ(Find(*view, "SatStartCS")->arrows.size(), 3u);
  EXPECT_EQ(Find(*view, "Planet")->mesh->TriangleCount(), 81920u);
  const auto info = Find(*view, "");
  ASSERT_EQ(info->lines.size(), 3u);
  EXPECT_EQ(info->lines[0], "Orbital period: 5400.000 s");
  EXPECT_EQ(info->lines[1], "Sun azimuth: 53.130 \u00b0");
  EXPECT_EQ(info->lines[2], "Sun elevation: 0.000 \u00b0");
  ASSERT_EQ(view->lights.size(), 2u);
  EXPECT_TRUE(view->lights[0].directional);
  EXPECT_NEAR(view->lights[0].direction[0], 0.6, 1e-6);
  // Equator: 60 segments of radius 1; polar axis: 9 dashes from -1.2 to 1.2.
  const auto equator = Find(*view, "PlanetEquator");
  ASSERT_EQ(equator->segments.size(), (60u + 9u) * 6);
  EXPECT_NEAR(std::hypot(equator->segments[180], equator->segments[181]), 1.0, 1e-6);
  EXPECT_FLOAT_EQ(equator->segments[362], -1.2f);
  EXPECT_NEAR(equator->segments.back(), 1.2f, 1e-5);
  EXPECT_EQ(view->backgroundTop, 0x502828u);
  // A second update gives the same scene, not twice the arrows.
  ASSERT_EQ(visu.Update(), kOk);
  EXPECT_EQ(Find(*view, "SatRefs")->arrows.size(), 38u);
}

TEST(OrbitalVisuTest, FailedUpdateKeepsThePreviousScene) {
  struct Case {
    const char* what;
    void (*spoil)(EllipseSource&);
  } cases[] = {
      {"parameters refused", [](EllipseSource& s) { s.failParametersWith = 4; }},
      {"open orbit", [](EllipseSource& s) { s.e = 1.0; }},
      {"hyperbola", [](EllipseSource& s) { s.e = 1.7; }},
      {"zero unit", [](EllipseSource& s) { s.unit = 0; }},
      {"state refused late", [](EllipseSource& s) { s.failStateAt = s.stateCalls + 130; }},
  };
  for (const auto& c : cases) {
    OrbitalModuleVisu visu;
    auto view = std::make_shared<VisuView>();
    auto source = std::make_shared<EllipseSource>();
    visu.Initialize(view);
    visu.SetOrbit(source, "");
    ASSERT_EQ(visu.Update(), kOk);
    const auto before = view->calls.size();
    c.spoil(*source);
    EXPECT_EQ(visu.Update(), kFailed) << c.what;
    EXPECT_EQ(view->calls.size(), before) << c.what;
    EXPECT_EQ(Find(*view, "OrbitLine")->segments.size(), 720u) << c.what;
    EXPECT_TRUE(Find(*view, "Planet")->mesh) << c.what;
  }
}

TEST(OrbitalVisuTest, ButtonsToggleVisibilityAndUpdateKeepsIt) {
  OrbitalModuleVisu visu;
  auto view = std::make_shared<VisuView>();
  visu.Initialize(view);
  visu.SetOrbit(std::make_shared<EllipseSource>(), "");
  ASSERT_EQ(visu.Update(), kOk);
  ASSERT_EQ(visu.OnButtonClicked(kStartAxes), kOk);
  EXPECT_FALSE(Find(*view, "SatStartCS")->IsVisible());
  for (const auto& o : view->objects)
    if (o->Name().rfind("SatelliteStartCS_", 0) == 0) {
      EXPECT_FALSE(o->IsVisible()) << o->Name();
    }
  ASSERT_EQ(visu.Update(), kOk);
  EXPECT_FALSE(Find(*view, "SatStartCS")->IsVisible());
  EXPECT_TRUE(Find(*view, "OrbitLine")->IsVisible());
  visu.OnButtonClicked(kStartAxes);
  EXPECT_TRUE(Find(*view, "SatStartCS")->IsVisible());
  // The dark scheme item rebuilds with the new background.
  visu.OnButtonClicked(kSchemeDark);
  EXPECT_EQ(view->backgroundTop, 0x1E1414u);
}

TEST(OrbitalVisuTest, TexturePictureIsLoadedAsRgba) {
  QTemporaryDir dir;
  QImage picture(9, 5, QImage::Format_Indexed8);
  picture.setColorCount(2);
  picture.setColor(0, qRgb(0, 0, 255));
  picture.setColor(1, qRgb(255, 0, 0));
  picture.fill(1);
  ASSERT_TRUE(picture.save(dir.filePath("IDB_PIC_MARS_TEXTURE.png")));
  OrbitalModuleVisu visu;
  auto view = std::make_shared<VisuView>();
  visu.Initialize(view);
  visu.SetTextureFolder(dir.path().toStdString());
  visu.SetOrbit(std::make_shared<EllipseSource>(), "5b498d77-494f-4c5a-add8-bca93a9009a3");
  ASSERT_EQ(visu.Update(), kOk);
  const auto planet = Find(*view, "Planet");
  ASSERT_EQ(planet->texture.size(), 9u * 5 * 4);
  EXPECT_EQ(planet->texture[0], 255);
  EXPECT_EQ(planet->texture[2], 0);
  EXPECT_EQ(planet->colour, 0xFFFFFFu);
  EXPECT_FALSE(planet->mesh->texCoords.empty());
}

}  // namespace
}  // namespace orbitelle

namespace orbitelle {
namespace {

TEST(OrbitalRenderTest, OffscreenPicturePassesPixelProbes) {
  // Text needs the font database, which lives in the application object (offscreen platform).
  static int argc = 1;
  static char name[] = "orbitelle_tests";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
  }
  OrbitalModuleVisu visu;
  auto view = std::make_shared<VisuView>();
  auto source = std::make_shared<EllipseSource>();
  visu.Initialize(view);
  visu.SetOrbit(source, "");
  ASSERT_EQ(visu.Update(), kOk);
  const QImage image = RenderView(*view, 400, 400);
  ASSERT_EQ(image.size(), QSize(400, 400));
  // Corner: the mid background. The orbit's farthest point (E = π) fixes the scale; a line
  // point between two samples (E = π + 3·2π/120) is drawn in the orbit colour.
  EXPECT_EQ(image.pixelColor(2, 2), QColor(40, 40, 80));
  const double extent = 13000 * 1.5 / 6400;
  const double scale = 0.45 * 400 / extent;
  const double E = M_PI + 3 * kTwoPi / 120;
  const double ox = 13000 * (std::cos(E) - 0.5) / 6400, oy = 13000 * std::sqrt(0.75) * std::sin(E) / 6400;
  EXPECT_EQ(image.pixelColor(static_cast<int>(std::floor(200 + ox * scale)), static_cast<int>(std::floor(200 - oy * scale))),
            QColor(70, 160, 160));
  // The planet's side towards the sun (up and right) is brighter than the far side.
  const auto at = [&](double x, double y) {
    return image.pixelColor(static_cast<int>(200 + x * scale), static_cast<int>(200 - y * scale));
  };
  const QColor lit = at(0.5, 0.6), dark = at(-0.5, -0.6);
  EXPECT_GT(lit.green(), dark.green() + 40);
  EXPECT_EQ(dark, QColor(16, 31, 31));  // ambient quarter of (64, 127, 127)
  // Hiding the planet shows the background where it was.
  visu.OnButtonClicked(kPlanet);
  const QImage hidden = RenderView(*view, 400, 400);
  EXPECT_EQ(hidden.pixelColor(static_cast<int>(200 - 0.5 * scale), static_cast<int>(200 + 0.6 * scale)),
            QColor(40, 40, 80));
}

}  // namespace
}  // namespace orbitelle
