// Every example geometry converted through the logic: the network each one must give, and the
// two ends of the tolerance levels.
#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "panels/cad_abstraction/logic_impl.h"
#include "panels/cad_abstraction/tests/logic_fixture.h"

namespace cad_abstraction::testing {
namespace {

// One letter per entity: N node, P pipe, B bend, M mitre, A abrupt, G gradual, T and Y junctions.
class KindWriter : public yk::Visitor {
 public:
  explicit KindWriter(std::string& out) : out_(out) {}
  void Visit(yk::Y_Junction&) override { out_ += 'Y'; }
  void Visit(yk::T_Junction&) override { out_ += 'T'; }
  void Visit(yk::GradualTransition&) override { out_ += 'G'; }
  void Visit(yk::AbruptTransition&) override { out_ += 'A'; }
  void Visit(yk::Mitre&) override { out_ += 'M'; }
  void Visit(yk::Bend&) override { out_ += 'B'; }
  void Visit(yk::Pipe&) override { out_ += 'P'; }
  void Visit(yk::Node&) override { out_ += 'N'; }

 private:
  std::string& out_;
};

// Lines joined by "|", then "+" and the junction kinds.
std::string Shape(const yk::Entities& entities) {
  std::string out;
  KindWriter writer(out);
  for (const auto& line : entities.lines()) {
    if (!out.empty()) out += '|';
    for (const auto& e : line) e->Accept(writer);
  }
  if (!entities.junctions().empty()) out += '+';
  for (const auto& [junction, links] : entities.junctions()) junction->Accept(writer);
  return out;
}

class ExampleTest : public HostTest {
 protected:
  /// Converts an example with the inlet face nearest `inlet`; the entities, or null.
  std::shared_ptr<yk::Entities> Convert(const std::string& example, const Point3& inlet,
                                        std::int64_t level = 10) {
    ui_ = boost::make_shared<RecordingUi>();
    const std::string res = TEST_UI_RES_DIR;
    ui_->resourceFolder = std::wstring(res.begin(), res.end());
    auto host = boost::make_shared<Host>();
    const std::string folder = dir_.path().string();
    host->model = boost::make_shared<HostModel>(ExampleWalls(example),
                                                std::wstring(folder.begin(), folder.end()) + L"/m.asm");
    ui_->host = host;
    logic_ = CreateLogic(ui_);
    if (!logic_) return nullptr;
    logic_->SetToleranceProvider(
        [level] { return ToleranceValues{level, level, level, level, level, level, level}; });
    logic_->SetLengthScaleAccessors(
        {[this] { return lengthScale_; }, [this](double v) { lengthScale_ = v; }});
    EXPECT_TRUE(logic_->Initialise());
    logic_->FindFluidBodies();
    logic_->ToggleFluidBodiesView();
    if (ui_->fluidBodies.empty()) return nullptr;
    CZNQString name;
    EXPECT_TRUE(logic_->AddFace(InletFace(inlet), name));
    EXPECT_TRUE(logic_->RunConversion());
    EXPECT_TRUE(ui_->messages.empty());
    return static_cast<internal::Logic&>(*logic_).entities();
  }

  boost::shared_ptr<IZNQEntity> InletFace(const Point3& p) {
    boost::shared_ptr<IZNQTopolFace> best;
    double bestDistance = 1e300;
    for (const auto& body : ui_->fluidBodies) {
      znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
      body->GetFaces(faces);
      for (const auto& face : faces) {
        boost::shared_ptr<IZNQTopolSurface> surface;
        int type = 0;
        if (face->GetSurface(surface) != 0 || !surface || surface->GetType(type) != 0 || type != 4001)
          continue;
        double c[3];
        bool found = false;
        face->GetCentreOfMass(c, found);
        const double d = std::hypot(c[0] - p[0], c[1] - p[1], c[2] - p[2]);
        if (found && d < bestDistance) {
          bestDistance = d;
          best = face;
        }
      }
    }
    return boost::make_shared<FakeEntity>(best);
  }

  TempFolder dir_;
  boost::shared_ptr<RecordingUi> ui_;
  boost::shared_ptr<ILogic> logic_;
  double lengthScale_ = 0;
};

const Point3 kOrigin{0, 0, 0};
const Point3 kLeft{-1, 0, 0};

// The entity at `index` of line `line` as a `T`, or null when there is none of that kind.
template <typename T>
const T* At(const yk::Entities& entities, std::size_t line, std::size_t index) {
  if (line >= entities.lines().size() || index >= entities.lines()[line].size()) return nullptr;
  return yk::downcast<T>(entities.lines()[line][index]);
}

// The one junction of a network, as a `T`, with its links.
template <typename T>
std::pair<const T*, std::vector<yk::Link>> OnlyJunction(const yk::Entities& entities) {
  if (entities.junctions().size() != 1) return {nullptr, {}};
  const auto& [junction, links] = *entities.junctions().begin();
  return {dynamic_cast<const T*>(junction.get()), links};
}

// Whether line `line` ends (at either end) in the node with id `id`.
bool LineEndsIn(const yk::Entities& entities, std::size_t line, int id) {
  const auto& entities_of = entities.lines().at(line);
  return entities_of.front()->GetId() == id || entities_of.back()->GetId() == id;
}

struct ExampleCase {
  const char* file;
  Point3 inlet;
  const char* shape;
  // What the network must hold besides its shape.
  std::function<void(const yk::Entities&)> check;
};

// Every example at level 10, converted end to end from the host's wall bodies: its network's
// shape, and the measures the example is made with.
TEST_F(ExampleTest, EveryExampleGivesItsNetworkAtLevelTen) {
  const auto straightPipe = [](const yk::Entities& e) {
    const auto* pipe = At<yk::Pipe>(e, 0, 1);
    ASSERT_TRUE(pipe);
    EXPECT_NEAR(pipe->length(), 1, 1e-9);
    EXPECT_NEAR(pipe->diameter(), 0.1, 1e-9);
  };
  // Straight 1, a quarter circle of centre radius 0.2 (R/D 2), straight 1.
  const auto bend = [](const yk::Entities& e) {
    ASSERT_EQ(e.lines().size(), 1u);  // the assembly's two parts are one flow path
    EXPECT_TRUE(e.junctions().empty());
    const auto* b = At<yk::Bend>(e, 0, 3);
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->angle(), kPi / 2, 1e-9);
    EXPECT_NEAR(b->radius_over_diameter(), 2, 1e-9);
    EXPECT_NEAR(b->diameter(), 0.1, 1e-9);
    for (const std::size_t i : {1u, 5u}) {
      const auto* pipe = At<yk::Pipe>(e, 0, i);
      ASSERT_TRUE(pipe);
      EXPECT_NEAR(pipe->diameter(), 0.1, 1e-9);
    }
  };
  const ExampleCase cases[] = {
      {"straight_pipe.json", kOrigin, "NPN", straightPipe},
      {"bend.json", kOrigin, "NPNBNPN", bend},
      {"assembly.json", kOrigin, "NPNBNPN", bend},
      {"mitre_90.json", kOrigin, "NPNMNPN",
       [](const yk::Entities& e) {
         const auto* m = At<yk::Mitre>(e, 0, 3);
         ASSERT_TRUE(m);
         EXPECT_NEAR(m->angle(), kPi / 2, 1e-6);
         EXPECT_NEAR(m->diameter(), 0.1, 1e-9);
       }},
      // 30 degrees is below the 45 of level 10: the mitre goes, the two ducts make one pipe.
      {"mitre_30.json", kOrigin, "NPN",
       [](const yk::Entities& e) {
         const auto* pipe = At<yk::Pipe>(e, 0, 1);
         ASSERT_TRUE(pipe);
         EXPECT_NEAR(pipe->diameter(), 0.1, 1e-9);
       }},
      {"step.json", kOrigin, "NPNANPN",
       [](const yk::Entities& e) {
         const auto* step = At<yk::AbruptTransition>(e, 0, 3);
         ASSERT_TRUE(step);
         EXPECT_NEAR(step->major_diameter(), 0.16, 1e-9);
         EXPECT_NEAR(step->minor_diameter(), 0.1, 1e-9);
       }},
      // 14 degrees is above the 10 of level 10, and the cone is short enough to act as a diffuser.
      {"cone_14.json", kOrigin, "NPNGNPN",
       [](const yk::Entities& e) {
         const auto* cone = At<yk::GradualTransition>(e, 0, 3);
         ASSERT_TRUE(cone);
         EXPECT_NEAR(cone->minor_diameter(), 0.1, 1e-9);
         EXPECT_NEAR(cone->major_diameter(), 0.1 + 2 * 0.15 * std::tan(14 * kPi / 180), 1e-9);
         EXPECT_NEAR(cone->length(), 0.15, 1e-9);
       }},
      // 7 degrees is below the 10 of level 10: one pipe.
      {"cone_7.json", kOrigin, "NPN", nullptr},
      {"t_junction.json", kLeft, "NPN|NPN|NPN+T",
       [](const yk::Entities& e) {
         const auto [tee, links] = OnlyJunction<yk::T_Junction>(e);
         ASSERT_TRUE(tee);
         EXPECT_EQ(tee->branch_angle(), 0);  // a branch at right angles
         EXPECT_NEAR(tee->through_diameter(), 0.1, 1e-9);
         EXPECT_NEAR(tee->branch_diameter(), 0.1, 1e-9);
         EXPECT_EQ(links.size(), 3u);
       }},
      // Three arms alike: the second arm at the joint is the principal one (arm number 3).
      {"y_120.json", kLeft, "NPN|NPN|NPN+Y",
       [](const yk::Entities& e) {
         const auto [y, links] = OnlyJunction<yk::Y_Junction>(e);
         ASSERT_TRUE(y);
         EXPECT_NEAR(y->minor_arms_angle(), 2 * kPi / 3, 1e-9);
         EXPECT_NEAR(y->principal_leg_diameter(), 0.1, 1e-9);
         EXPECT_NEAR(y->minor_leg_diameter(), 0.1, 1e-9);
         ASSERT_EQ(links.size(), 3u);
         const auto principal =
             std::find_if(links.begin(), links.end(), [](const yk::Link& l) { return l.arm == 3; });
         ASSERT_NE(principal, links.end());
         EXPECT_TRUE(LineEndsIn(e, 1, principal->node_id));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto entities = Convert(c.file, c.inlet, 10);
    ASSERT_TRUE(entities);
    EXPECT_EQ(Shape(*entities), c.shape);
    if (c.check && Shape(*entities) == c.shape) c.check(*entities);
  }
}

// Level 0 forgives every change of direction and section of the examples (mitres under 180
// degrees, cones under 45, bends from R/D 0.5, area differences up to 1); level 20 keeps every one
// (mitres from 15 degrees, cones from 2.5, bends up to R/D 10).
TEST_F(ExampleTest, LevelZeroAgainstLevelTwenty) {
  const std::tuple<const char*, Point3, const char*, const char*> cases[] = {
      {"bend.json", kOrigin, "NPN", "NPNBNPN"},     {"mitre_90.json", kOrigin, "NPN", "NPNMNPN"},
      {"mitre_30.json", kOrigin, "NPN", "NPNMNPN"}, {"step.json", kOrigin, "NPN", "NPNANPN"},
      {"cone_7.json", kOrigin, "NPN", "NPNGNPN"},   {"cone_14.json", kOrigin, "NPN", "NPNGNPN"},
      {"assembly.json", kOrigin, "NPN", "NPNBNPN"}, {"straight_pipe.json", kOrigin, "NPN", "NPN"},
      // Junctions are told apart by their arms' angles alone, at every level.
      {"t_junction.json", kLeft, "NPN|NPN|NPN+T", "NPN|NPN|NPN+T"},
      {"y_120.json", kLeft, "NPN|NPN|NPN+Y", "NPN|NPN|NPN+Y"},
  };
  for (const auto& [file, inlet, loose, strict] : cases) {
    SCOPED_TRACE(file);
    const auto at0 = Convert(file, inlet, 0);
    ASSERT_TRUE(at0);
    EXPECT_EQ(Shape(*at0), loose);
    const auto at20 = Convert(file, inlet, 20);
    ASSERT_TRUE(at20);
    EXPECT_EQ(Shape(*at20), strict);
  }
}

// The T exported: the archive appears only when complete, the user is told, and the same model
// gives the same archive, byte for byte, however often it is converted.
TEST_F(ExampleTest, ExportOfTheTeeIsCompleteAndRepeatable) {
  const auto archive = dir_.path() / "tee.cad2yk";
  std::string first;
  for (int run = 0; run < 20; ++run) {
    ASSERT_TRUE(Convert("t_junction.json", kLeft));
    logic_->Export(archive.wstring().c_str());
    ASSERT_EQ(ui_->messages.size(), 1u) << run;
    EXPECT_EQ(ui_->messages[0], std::make_pair(std::wstring(L"text 317"), 0u));
    const std::string bytes = ReadAll(archive);
    ASSERT_FALSE(bytes.empty());
    if (run == 0) {
      first = bytes;
    } else {
      EXPECT_EQ(bytes, first) << run;
    }
  }
  // Nothing but the model's own files and the archive is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"tee.cad2yk", "tolerance_look_up_table.csv"}));
  const std::wstring text = logic_->GetOneDimElementsText().str();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.front(), L'{');
}

TEST_F(ExampleTest, FailedExportKeepsTheOldArchive) {
  ASSERT_TRUE(Convert("straight_pipe.json", kOrigin));
  const auto archive = dir_.path() / "pipe.cad2yk";
  WriteAll(archive, "an archive of the user's");
  // The export folder is taken away: the export fails and says so.
  const auto blocked = dir_.path() / "gone" / "pipe.cad2yk";
  logic_->Export(blocked.wstring().c_str());
  ASSERT_EQ(ui_->messages.size(), 1u);
  EXPECT_EQ(ui_->messages[0].first, L"text 318");
  EXPECT_EQ(ReadAll(archive), "an archive of the user's");
  EXPECT_FALSE(std::filesystem::exists(blocked));
}

}  // namespace
}  // namespace cad_abstraction::testing
