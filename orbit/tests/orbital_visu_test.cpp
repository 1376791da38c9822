#include "platform/testgroup/product_functions_stub.h"
#include "orbit/orbital_visu.h"

#include "orbit/kepler.h"
#include "orbit/render.h"
#include "orbit/visu.h"
#include "platform/core/product_ui_style.h"
#include "platform/host/znq_res.h"
#include "platform/winapi/winapi.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>
#include <cstring>
#include <map>

namespace orbitelle {
namespace {

// An elliptic orbit in the planet's equator plane, in kilometres; the product core's source
// stands outside the library.
class EllipseSource : public IZNQOrbitSource {
 public:
  double a = 13000, e = 0.5, T = 5400, unit = 6400;
  int failParametersWith = 0;
  int failStateAt = -1;  // the n-th GetState call fails
  int stateCalls = 0;
  std::vector<double> times;

  int GetOrbitParameters(SOrbitParameters& p) override {
    if (failParametersWith) return failParametersWith;
    p.sunX = 0.6;
    p.sunY = 0.8;
    p.sunZ = 0;
    p.lengthUnit = unit;
    p.period = T;
    p.glyphLength = 8000;
    p.eccentricity = e;
    p.meanAnomaly0 = 0;
    return 0;
  }
  int GetState(double t, SOrbitState& s) override {
    if (stateCalls++ == failStateAt) return 5;
    times.push_back(t);
    const double E = *SolveKepler(kTwoPi * t / T, e);
    s.position[0] = a * (std::cos(E) - e);
    s.position[1] = a * std::sqrt(1 - e * e) * std::sin(E);
    s.aligned[0] = 1;
    s.constrained[1] = 1;
    s.axisX[0] = 1;
    s.axisY[1] = 1;
    s.axisZ[2] = 1;
    s.eccentricAnomaly = E;
    return 0;
  }
};

// The product's bitmap look-up: 24-pixel button pictures for every sized name; texture files
// from a folder.
struct Bitmaps {
  std::string folder;
  bool buttons = true;
  Bitmaps() {
    SetBitmapLookup([this](const std::wstring& name, bool sized) -> boost::shared_ptr<ZNQGraphics::IRawImage> {
      if (sized)
        return buttons ? boost::make_shared<RawImage>(24, 24, 32, std::vector<std::uint8_t>(24 * 24 * 4, 128))
                       : nullptr;
      if (folder.empty()) return nullptr;
      return LoadRawImage(folder + "/" + Utf8(name) + ".png");
    });
  }
  ~Bitmaps() { SetBitmapLookup(nullptr); }
};

struct Scene {
  Bitmaps bitmaps;
  boost::shared_ptr<CZNQOrbitalModuleVisu> visu =
      boost::dynamic_pointer_cast<CZNQOrbitalModuleVisu>(GetCreateOrbitalModuleVisu());
  boost::shared_ptr<VisuView> view;
  boost::shared_ptr<EllipseSource> source = boost::make_shared<EllipseSource>();
  /// library: the pictures come from the product's bitmap library, no look-up installed.
  explicit Scene(bool toolbar = true, bool update = true, bool library = false)
      : view(boost::make_shared<VisuView>(toolbar)) {
    if (library) SetBitmapLookup(nullptr);
    EXPECT_EQ(visu->Initialize(view), kOk);
    EXPECT_EQ(visu->SetOrbit(source, L""), kOk);
    if (update) {
      EXPECT_EQ(visu->Update(), kOk);
    }
  }
  std::shared_ptr<VisuObject> Find(const std::string& name) const { return view->Find(name); }
  std::shared_ptr<VisuObject> Label(const std::string& name) const { return view->Find(name, true); }
  /// The one-button toolbar of a show/hide button.
  std::shared_ptr<VisuToolbar> Button(long id) const {
    for (const auto& t : view->toolbars)
      if (t->Item(id)) return t;
    return nullptr;
  }
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : view->calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
};

TEST(OrbitalVisuTest, TheExportAnswersItsInterfacesAndTheCommandWindowMustBeAWindow) {
  auto visu = GetCreateOrbitalModuleVisu();
  ASSERT_TRUE(visu);
  EXPECT_EQ(QueryZNQInterface<IZNQUnknown>(*visu).get(), static_cast<IZNQUnknown*>(visu.get()));
  EXPECT_TRUE(QueryZNQInterface<IZNQOrbitalModuleVisu>(*visu));
  int* unrelated = nullptr;
  boost::any other(&unrelated);
  EXPECT_EQ(visu->QueryInterface(other), kNotSupported);
  EXPECT_EQ(visu->QueryInterfaceById(GUID{}, nullptr), kNotSupported);
  EXPECT_EQ(visu->SetCommandWindow(boost::any(HWND(nullptr))), kOk);
  EXPECT_THROW(visu->SetCommandWindow(boost::any(42)), boost::bad_any_cast);
  EXPECT_EQ(visu->Initialize(nullptr), kInvalidArgument);
}

TEST(OrbitalVisuTest, InitializeCreatesObjectsThenLabelsThenToolbarItemsAndAButtonColumn) {
  Scene s(true, false);
  const auto creates = s.CallsStartingWith("create ");
  const std::vector<std::string> objects = {
      "create display-list ",        "create glyph-set PlanetCS",   "create glyph-set PlanetToSun",
      "create triangulation OrbitLine", "create glyph-set SatRefs", "create glyph-set SatCS",
      "create triangulation SatStart", "create glyph-set SatStartCS", "create glyph-set SatStartRefs",
      "create triangulation PlanetEquator", "create label PlanetCS_X"};
  ASSERT_GE(creates.size(), objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(creates[i], objects[i]);
  EXPECT_EQ(s.Label("SatelliteStartConstrained")->text, "Constrained");
  EXPECT_EQ(s.Label("PlanetToSun")->colour, 0x6AD4D4u) << "labels take their entry's colour";
  // The view's toolbar: the display drop-down with the three schemes (mid checked), refresh, help.
  const auto& items = s.view->toolbar->items;
  ASSERT_EQ(items.size(), 6u);
  const long order[] = {kDisplay, kSchemeLight, kSchemeMid, kSchemeDark, kRefresh, kHelp};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(items[i].id, order[i]);
  EXPECT_EQ(items[0].style, 2);
  EXPECT_FALSE(items[0].hasImage);
  EXPECT_EQ(items[1].parent, kDisplay);
  EXPECT_TRUE(items[2].checked);
  EXPECT_EQ(items[4].tooltip, L"Refresh");
  // One checked show/hide button per drawable, in identifier order, 24 + 5 pixels apart.
  const long buttons[] = {3, 4, 8, 9, 10, 13, 17, 18, 22, 25};
  ASSERT_EQ(s.view->toolbars.size(), std::size(buttons));
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    const auto& t = *s.view->toolbars[i];
    ASSERT_EQ(t.items.size(), 1u);
    EXPECT_EQ(t.items[0].id, buttons[i]);
    EXPECT_EQ(t.items[0].style, 1);
    EXPECT_TRUE(t.items[0].checked);
    EXPECT_TRUE(t.IsVisible());
    EXPECT_EQ(t.orientation, 0);
    EXPECT_EQ(t.x, s.view->toolbars[0]->x);
    if (i > 0) {
      EXPECT_EQ(t.y - s.view->toolbars[i - 1]->y, 29);
    }
  }
}

TEST(OrbitalVisuTest, AViewWithoutToolbarGetsTheButtonsOnlyAndWithoutPicturesNoButtons) {
  Scene plain(false, true);
  EXPECT_EQ(plain.view->toolbars.size(), 10u);
  EXPECT_FALSE(plain.view->toolbar);
  Bitmaps none;
  none.buttons = false;
  auto visu = GetCreateOrbitalModuleVisu();
  auto view = boost::make_shared<VisuView>();
  ASSERT_EQ(visu->Initialize(view), kOk);
  for (const auto& t : view->toolbars) EXPECT_TRUE(t->items.empty()) << "a toolbar without its button";
  // Without buttons nothing is hidden by them.
  ASSERT_EQ(visu->SetOrbit(boost::make_shared<EllipseSource>(), L""), kOk);
  ASSERT_EQ(visu->Update(), kOk);
  EXPECT_TRUE(view->Find("OrbitLine")->IsVisible());
}

TEST(OrbitalVisuTest, UpdateWithoutViewOrSourceFailsAndTouchesNothing) {
  auto visu = GetCreateOrbitalModuleVisu();
  EXPECT_EQ(visu->Update(), kFailed);
  Scene s(true, false);
  auto bare = GetCreateOrbitalModuleVisu();
  auto view = boost::make_shared<VisuView>();
  bare->Initialize(view);
  const auto before = view->calls.size();
  EXPECT_EQ(bare->Update(), kFailed);
  EXPECT_EQ(view->calls.size(), before);
}

TEST(OrbitalVisuTest, FreshObjectUsesTheMidScheme) {
  CZNQOrbitalModuleVisu visu;
  EXPECT_EQ(visu.EntryOf(kBackground0).colour, 0x502828);
  EXPECT_EQ(visu.EntryOf(kInfoText).colour, 0xC8C8C8);
  visu.ApplyColourScheme(7);
  EXPECT_EQ(visu.EntryOf(kBackground0).colour, 0x502828);
  visu.ApplyColourScheme(0);
  EXPECT_EQ(visu.EntryOf(kBackground1).colour, 0xF0F0F0);
}

TEST(OrbitalVisuTest, PlanetIdentifierIgnoresCase) {
  CZNQOrbitalModuleVisu visu;
  EXPECT_EQ(visu.SetOrbit(nullptr, L"A75B444D-518B-4E49-B73A-8F8F49C96B67"), kOk);
  ASSERT_TRUE(visu.EntryOf(kPlanet).textureName);
  EXPECT_EQ(std::wstring(visu.EntryOf(kPlanet).textureName), L"IDB_PIC_EARTH_TEXTURE");
  EXPECT_EQ(visu.SetOrbit(nullptr, L"not-a-planet"), kOk);
  EXPECT_EQ(visu.EntryOf(kPlanet).textureName, nullptr);
}

TEST(OrbitalVisuTest, UpdateDrawsTheSampledOrbit) {
  Scene s;
  ASSERT_EQ(s.source->times.size(), 140u);
  // The twenty samples are spaced by 2π/20 in eccentric anomaly from the start.
  for (int i = 1; i < 20; ++i) {
    const double E = i * kTwoPi / 20;
    EXPECT_NEAR(s.source->times[120 + i], (E - 0.5 * std::sin(E)) * 5400 / kTwoPi, 1e-9);
  }
  const auto line = s.Find("OrbitLine");
  ASSERT_EQ(line->segments.size(), 720u);
  // Closed: the first segment runs from the last point to the first (periapsis, a(1-e)/unit).
  EXPECT_FLOAT_EQ(line->segments[3], static_cast<float>(13000 * 0.5 / 6400));
  EXPECT_FLOAT_EQ(line->segments[0], line->segments[717]);
  EXPECT_EQ(line->colour, 0xA0A046u);
  EXPECT_EQ(s.Find("SatRefs")->arrows.size(), 38u);
  EXPECT_EQ(s.Find("SatCS")->arrows.size(), 57u);
  EXPECT_EQ(s.Find("SatStartCS")->arrows.size(), 3u);
  EXPECT_EQ(s.Find("SatStartRefs")->arrows.size(), 2u);
  EXPECT_FLOAT_EQ(float(s.Find("SatCS")->arrows[0].length), 8000.0f * 0.05f / 6400.0f);
  ASSERT_TRUE(s.Find("SatStart")->mesh);
  EXPECT_EQ(s.Find("SatStart")->mesh->TriangleCount(), 81920u);
  const auto planet = s.view->objects[0];
  ASSERT_TRUE(planet->mesh);
  EXPECT_EQ(planet->mesh->TriangleCount(), 81920u);
  EXPECT_EQ(planet->colour, 0x7F7F40u);
  EXPECT_TRUE(planet->mesh->texCoords.empty()) << "no planet identifier: no texture";
  // The start labels stand beyond their arrows' tips: p + v·a + 0.1·a in every coordinate.
  const double a = 8000 * 0.05 / 6400, p0 = 13000 * 0.5 / 6400;
  const Vec3 x = s.Label("SatelliteStartCS_X")->anchor;
  EXPECT_NEAR(x[0], p0 + 1.1 * a, 1e-5);
  EXPECT_NEAR(x[1], 0.1 * a, 1e-5);
  // Glyph settings of the reference and axis sets.
  const auto& calls = s.view->calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "arrow-shape 64 0.05 2 0.3 1 SatRefs"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "arrow-shape 64 0.1 2 0.5 1 SatStartCS"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "arrow-shape 64 0.1 2 0.25 1 PlanetToSun"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "glyph-option 1 SatCS"), calls.end());
  // Information lines in the corner.
  const auto info = s.view->objects.back();
  ASSERT_EQ(info->Kind(), VisuKind::Text2D);
  ASSERT_EQ(info->lines.size(), 3u);
  EXPECT_EQ(info->lines[0], "Orbital period: 5400.000 s");
  EXPECT_EQ(info->lines[1], "Sun azimuth: 53.130 \u00b0");
  EXPECT_EQ(info->lines[2], "Sun elevation: 0.000 \u00b0");
  EXPECT_EQ(info->colour, 0xC8C8C8u);
  // The sun's light first, then the soft one.
  ASSERT_EQ(s.view->lights.size(), 2u);
  EXPECT_EQ(s.view->lights[0].kind, 1);
  EXPECT_TRUE(s.view->lights[0].directional);
  EXPECT_FLOAT_EQ(s.view->lights[0].x, 0.6f);
  EXPECT_FLOAT_EQ(s.view->lights[1].ambient, 0.6f);
  // Equator: 60 segments of radius 1; polar axis: 9 dashes from -1.2 to 1.2.
  const auto equator = s.Find("PlanetEquator");
  ASSERT_EQ(equator->segments.size(), (60u + 9u) * 6);
  EXPECT_NEAR(std::hypot(equator->segments[180], equator->segments[181]), 1.0, 1e-6);
  EXPECT_FLOAT_EQ(equator->segments[362], -1.2f);
  EXPECT_NEAR(equator->segments.back(), 1.2f, 1e-5);
  EXPECT_EQ(equator->lineWidth, 3);
  EXPECT_EQ(s.view->backgroundTop, 0x502828u);
  // A second update gives the same scene, not twice the arrows or lines.
  ASSERT_EQ(s.visu->Update(), kOk);
  EXPECT_EQ(s.Find("SatRefs")->arrows.size(), 38u);
  EXPECT_EQ(info->lines.size(), 3u);
}

TEST(OrbitalVisuTest, SunAnglesTable) {
  struct Case {
    double x, y, z;
    const char* azimuth;
    const char* elevation;
  } cases[] = {
      {0, 0, 1, "Sun azimuth: 0.000 \u00b0", "Sun elevation: 90.000 \u00b0"},
      {0, -1, 0, "Sun azimuth: 270.000 \u00b0", "Sun elevation: 0.000 \u00b0"},
      {M_SQRT1_2, M_SQRT1_2, 0, "Sun azimuth: 45.000 \u00b0", "Sun elevation: 0.000 \u00b0"},
      {0, 0, 0, "Sun azimuth: 0.000 \u00b0", "Sun elevation: 0.000 \u00b0"},
  };
  for (const Case& c : cases) {
    class Sun : public EllipseSource {
     public:
      double sx = 0, sy = 0, sz = 0;
      int GetOrbitParameters(SOrbitParameters& p) override {
        EllipseSource::GetOrbitParameters(p);
        p.sunX = sx;
        p.sunY = sy;
        p.sunZ = sz;
        return 0;
      }
    };
    Scene s(true, false);
    auto sun = boost::make_shared<Sun>();
    sun->sx = c.x;
    sun->sy = c.y;
    sun->sz = c.z;
    s.visu->SetOrbit(sun, L"");
    ASSERT_EQ(s.visu->Update(), kOk);
    const auto& lines = s.view->objects.back()->lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], c.azimuth) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(lines[2], c.elevation) << c.x << " " << c.y << " " << c.z;
  }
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
    Scene s;
    const auto before = s.view->calls.size();
    c.spoil(*s.source);
    EXPECT_EQ(s.visu->Update(), kFailed) << c.what;
    EXPECT_EQ(s.view->calls.size(), before) << c.what;
    EXPECT_EQ(s.Find("OrbitLine")->segments.size(), 720u) << c.what;
    EXPECT_TRUE(s.view->objects[0]->mesh) << c.what;
  }
}

TEST(OrbitalVisuTest, ButtonsToggleVisibilityWithTheirDependentsAndUpdateFollowsTheButtons) {
  Scene s;
  s.Button(kStartAxes)->Click(kStartAxes);
  EXPECT_FALSE(s.Find("SatStartCS")->IsVisible());
  for (const char* l : {"SatelliteStartCS_X", "SatelliteStartCS_Y", "SatelliteStartCS_Z"})
    EXPECT_FALSE(s.Label(l)->IsVisible()) << l;
  EXPECT_TRUE(s.Label("SatelliteStartAligned")->IsVisible());
  s.Button(kSatAxes)->Click(kSatAxes);
  EXPECT_FALSE(s.Find("SatCS")->IsVisible());
  EXPECT_TRUE(s.Find("SatRefs")->IsVisible());
  ASSERT_EQ(s.visu->Update(), kOk);
  EXPECT_FALSE(s.Find("SatStartCS")->IsVisible());
  EXPECT_FALSE(s.Label("SatelliteStartCS_Y")->IsVisible());
  EXPECT_TRUE(s.Find("OrbitLine")->IsVisible());
  EXPECT_TRUE(s.view->objects.back()->IsVisible()) << "the information text has no button";
  s.Button(kStartAxes)->Click(kStartAxes);
  EXPECT_TRUE(s.Find("SatStartCS")->IsVisible());
  EXPECT_TRUE(s.Label("SatelliteStartCS_Z")->IsVisible());
  // The dark scheme item rebuilds with the new background; help opens its topic.
  s.view->toolbar->Click(kSchemeDark);
  EXPECT_EQ(s.view->backgroundTop, 0x1E1414u);
  std::wstring topic;
  SetHelpHandler([&](const std::wstring& t) { topic = t; });
  s.view->toolbar->Click(kHelp);
  SetHelpHandler(nullptr);
  EXPECT_EQ(topic, L"hlp_gs_orbit_preview");
  // The scheme items without an orbit source change the colours only.
  CZNQOrbitalModuleVisu alone;
  alone.OnToolbarClick(kSchemeLight);
  EXPECT_EQ(alone.EntryOf(kBackground0).colour, 0xF0F0F0);
}

LRESULT CALLBACK OrbitCommandProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
std::vector<WPARAM>& OrbitCommands() {
  static std::vector<WPARAM> commands;
  return commands;
}
LRESULT CALLBACK OrbitCommandProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) OrbitCommands().push_back(wp);
  return DefWindowProcW(h, msg, wp, lp);
}

TEST(OrbitalVisuTest, RefreshSendsItsCommandToTheCommandWindow) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = OrbitCommandProc;
  wc.lpszClassName = L"OrbitCommandWindow";
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, L"OrbitCommandWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_TRUE(window);
  Scene s;
  OrbitCommands().clear();
  s.view->toolbar->Click(kRefresh);  // no command window yet: nobody hears it
  EXPECT_TRUE(OrbitCommands().empty());
  ASSERT_EQ(s.visu->SetCommandWindow(boost::any(window)), kOk);
  s.view->toolbar->Click(kRefresh);
  EXPECT_EQ(OrbitCommands(), std::vector<WPARAM>{kRefreshCommand});
  DestroyWindow(window);
  UnregisterClassW(L"OrbitCommandWindow", nullptr);
}

// The product's functions, so that the product's UI style can be asked.
class Product : public tarnwell_test::ProductFunctionsStub {
 public:
};

// A UI style of a look and an icon size of its own.
class Look : public IZNQProductUIStyle {
 public:
  int icon = 16, look = 0;
  bool GetColor(int, int& c) override { return c = 0, true; }
  bool GetFlag(int, bool& f) override { return f = false, true; }
  void GetCadLook(int& l, int&, int&) override { l = look; }
  void GetIconSize(int& w, int& h) override { w = h = icon; }
};

// The images every show/hide button and toolbar item got, by id.
std::map<long, int> ImageHeights(const Scene& s) {
  std::map<long, int> out;
  for (const auto& t : s.view->toolbars)
    for (const auto& i : t->items) out[i.id] = i.hasImage ? i.imageHeight : 0;
  if (s.view->toolbar)
    for (const auto& i : s.view->toolbar->items) out[i.id] = i.hasImage ? i.imageHeight : 0;
  return out;
}

TEST(OrbitalVisuTest, WithTheBitmapLibraryEveryButtonAndToolbarItemHasAPictureOfTheNextIconSize) {
  const long buttons[] = {kPlanet, kPlanetAxes, kSun, kOrbitLine, kSatRefs, kSatAxes, kStartSphere, kStartAxes,
                          kStartRefs, kEquator};
  const long pictured[] = {kSchemeLight, kSchemeMid, kSchemeDark, kRefresh, kHelp};
  // Without product functions there is no UI style: the default look, 16-pixel icons, so the
  // pictures are of the next size the library keeps.
  struct Case {
    bool product;
    int icon, expected;
  };
  const Case cases[] = {{false, 0, 20}, {true, 16, 20}, {true, 20, 24}, {true, 24, 32}, {true, 12, 16}};
  for (const Case& c : cases) {
    auto look = boost::make_shared<Look>();
    look->icon = c.icon;
    Product product;
    platform::core::IZNQProductDependentFunctions* previous = nullptr;
    platform::core::ProductUIStyleProvider provider;
    if (c.product) {
      previous = platform::core::SetProductDependentFunctionsInterface(&product);
      provider = platform::core::SetProductUIStyleProvider([look] { return look; });
    }
    {
      Scene s(true, true, true);
      const auto heights = ImageHeights(s);
      for (long id : buttons) {
        ASSERT_TRUE(s.Button(id)) << "show/hide button " << id;
        EXPECT_EQ(heights.at(id), c.expected) << id << " icon " << c.icon;
      }
      for (long id : pictured) EXPECT_EQ(heights.at(id), c.expected) << id << " icon " << c.icon;
      EXPECT_EQ(heights.at(kDisplay), 0) << "the drop-down itself is added without a picture";
      // The column: 10 pixels from the top, each button its picture's height plus 5 below the last.
      EXPECT_EQ(s.Button(kEquator)->y - s.Button(kPlanet)->y, 9 * (c.expected + 5));
    }
    if (c.product) {
      platform::core::SetProductUIStyleProvider(provider);
      platform::core::SetProductDependentFunctionsInterface(previous);
    }
  }
}

TEST(OrbitalVisuTest, WithTheBitmapLibraryThePictureIsTheLibrarysOwnAndThePlanetIsTextured) {
  Scene s(true, false, true);
  // The refresh picture is the library's 20-pixel one, pixel for pixel.
  HMODULE library = znq_res::GetBitmapsResDLL();
  ASSERT_TRUE(library) << "the bitmap library beside the test";
  const auto expected = ZNQVisu::LoadBitmapAsImage(L"IDB_A_REFRESH_20", library);
  ASSERT_TRUE(expected);
  EXPECT_EQ(expected->GetWidth(), 20);
  EXPECT_FALSE(ZNQVisu::LoadBitmapAsImage(L"NO_SUCH_PICTURE", library));
  EXPECT_FALSE(ZNQVisu::LoadBitmapAsImage(L"IDB_A_REFRESH_20", nullptr));
  // Not blank: some pixel is neither transparent nor like the first.
  const std::uint8_t* px = expected->GetPixels();
  bool varied = false;
  for (int i = 1; i < 20 * 20 && !varied; ++i) varied = px[i * 4 + 3] != 0 && std::memcmp(px, px + i * 4, 4) != 0;
  EXPECT_TRUE(varied);
  // The planet's texture: the library's unsized picture.
  s.visu->SetOrbit(s.source, L"a75b444d-518b-4e49-b73a-8f8f49c96b67");
  ASSERT_EQ(s.visu->Update(), kOk);
  const auto planet = s.view->objects[0];
  const auto texture = ZNQVisu::LoadBitmapAsImage(L"IDB_PIC_EARTH_TEXTURE", library);
  ASSERT_TRUE(texture);
  EXPECT_EQ(planet->textureWidth, texture->GetWidth());
  EXPECT_EQ(planet->texture.size(), std::size_t(texture->GetWidth()) * texture->GetHeight() * 4);
}

TEST(OrbitalVisuTest, TexturePicturesOfAnyDepthBecomeRgba) {
  QTemporaryDir dir;
  QImage indexed(9, 5, QImage::Format_Indexed8);
  indexed.setColorCount(2);
  indexed.setColor(0, qRgb(0, 0, 255));
  indexed.setColor(1, qRgb(255, 0, 0));
  indexed.fill(1);
  ASSERT_TRUE(indexed.save(dir.filePath("IDB_PIC_MARS_TEXTURE.png")));
  QImage mono(7, 3, QImage::Format_Mono);
  mono.fill(1);
  ASSERT_TRUE(mono.save(dir.filePath("IDB_PIC_MOON_TEXTURE.png")));
  Scene s(true, false);
  s.bitmaps.folder = dir.path().toStdString();
  s.visu->SetOrbit(s.source, L"5b498d77-494f-4c5a-add8-bca93a9009a3");
  ASSERT_EQ(s.visu->Update(), kOk);
  const auto planet = s.view->objects[0];
  ASSERT_EQ(planet->texture.size(), 9u * 5 * 4);
  EXPECT_EQ(planet->texture[0], 255);
  EXPECT_EQ(planet->texture[2], 0);
  EXPECT_EQ(planet->texture[3], 255);
  EXPECT_EQ(planet->colour, 0xFFFFFFu);
  EXPECT_FALSE(planet->mesh->texCoords.empty());
  s.visu->SetOrbit(s.source, L"cf1b16df-08c6-4abc-b67a-779d94c3ad6b");
  ASSERT_EQ(s.visu->Update(), kOk);
  EXPECT_EQ(planet->texture.size(), 7u * 3 * 4) << "a one-bit picture";
  // 24- and 32-bit pictures of the same colours give the same RGB bytes.
  std::map<int, std::vector<std::uint8_t>> rgb;
  for (int bits : {24, 32}) {
    SetBitmapLookup([bits](const std::wstring&, bool sized) -> boost::shared_ptr<ZNQGraphics::IRawImage> {
      const int n = bits / 8;
      std::vector<std::uint8_t> px(2 * 2 * n);
      for (int i = 0; i < 4; ++i) {
        px[i * n] = std::uint8_t(10 * i);  // blue
        px[i * n + 1] = 100;               // green
        px[i * n + 2] = 200;               // red
        if (n == 4) px[i * n + 3] = 255;
      }
      return sized ? nullptr : boost::make_shared<RawImage>(2, 2, bits, px);
    });
    s.visu->SetOrbit(s.source, L"a75b444d-518b-4e49-b73a-8f8f49c96b67");
    ASSERT_EQ(s.visu->Update(), kOk);
    rgb[bits] = planet->texture;
  }
  EXPECT_EQ(rgb[24], rgb[32]);
  ASSERT_EQ(rgb[24].size(), 16u);
  EXPECT_EQ(rgb[24][0], 200);
  EXPECT_EQ(rgb[24][6], 10);
}

}  // namespace
}  // namespace orbitelle

namespace orbitelle {
namespace {

// Text needs the font database, which lives in the application object (offscreen platform).
void EnsureGuiApplication() {
  static int argc = 1;
  static char name[] = "orbitelle_tests";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
  }
}

TEST(OrbitalRenderTest, OffscreenPicturePassesPixelProbes) {
  EnsureGuiApplication();
  Scene s;
  const QImage image = RenderView(*s.view, 400, 400);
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
  // Hiding the planet with its button shows the background where it was.
  s.Button(kPlanet)->Click(kPlanet);
  const QImage hidden = RenderView(*s.view, 400, 400);
  EXPECT_EQ(hidden.pixelColor(static_cast<int>(200 - 0.5 * scale), static_cast<int>(200 + 0.6 * scale)),
            QColor(40, 40, 80));
}

}  // namespace
}  // namespace orbitelle

namespace orbitelle {
namespace {

// The picture with the buttons: the library's pictures stand where the view put them, the
// column at the left, the toolbar at the top right, and a click changes the button's face.
TEST(OrbitalRenderTest, ThePictureShowsTheButtonsInTheLibrarysPictures) {
  EnsureGuiApplication();
  Scene s(true, true, true);
  const QImage plain = RenderView(*s.view, 400, 400);
  const QImage image = RenderView(*s.view, 400, 400, true);
  HMODULE library = znq_res::GetBitmapsResDLL();
  ASSERT_TRUE(library);
  // A picture drawn at (x, y) over the face: every opaque pixel as the library has it.
  const auto shows = [&](const QImage& img, const wchar_t* resource, int x, int y) {
    const auto raw = ZNQVisu::LoadBitmapAsImage(resource, library);
    if (!raw) return false;
    const std::uint8_t* px = raw->GetPixels();
    for (int j = 0; j < raw->GetHeight(); ++j)
      for (int i = 0; i < raw->GetWidth(); ++i, px += 4)
        if (px[3] == 255 && img.pixelColor(x + i, y + j) != QColor(px[2], px[1], px[0])) return false;
    return true;
  };
  for (const auto& [id, resource] : std::vector<std::pair<long, const wchar_t*>>{
           {kPlanet, L"IDB_A_SHOW_HIDE_PLANET_20"}, {kOrbitLine, L"IDB_A_SHOW_HIDE_ORBIT_20"},
           {kEquator, L"IDB_A_SHOW_HIDE_EQUATOR_AXIS_20"}}) {
    const auto b = s.Button(id);
    ASSERT_TRUE(b);
    EXPECT_TRUE(shows(image, resource, b->x + 2, b->y + 2)) << id;
    EXPECT_FALSE(shows(plain, resource, b->x + 2, b->y + 2)) << id << ": only when asked for";
  }
  // The toolbar, right to left: help, refresh, then the drop-down with the mid scheme's picture.
  EXPECT_TRUE(shows(image, L"IDB_DB_HELP_20", 400 - 10 - 24 + 2, 12));
  EXPECT_TRUE(shows(image, L"IDB_A_REFRESH_20", 400 - 10 - 2 * 24 - 2 + 2, 12));
  EXPECT_TRUE(shows(image, L"IDB_A_BACKGROUND_COLOR_MID_20", 400 - 10 - 3 * 24 - 4 + 2, 12));
  // A checked button's face differs from a cleared one's.
  const auto b = s.Button(kPlanet);
  const QColor checked = image.pixelColor(b->x + 1, b->y + 1);
  b->Click(kPlanet);
  const QColor cleared = RenderView(*s.view, 400, 400, true).pixelColor(b->x + 1, b->y + 1);
  EXPECT_NE(checked, cleared);
}

}  // namespace
}  // namespace orbitelle
