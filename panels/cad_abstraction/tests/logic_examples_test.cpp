// Every example geometry converted through the logic: the network each one must give, and the
// two ends of the tolerance levels.
#include <algorithm>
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

struct ExampleCase {
  const char* file;
  Point3 inlet;
  std::int64_t level;
  const char* shape;
};

const Point3 kOrigin{0, 0, 0};
const Point3 kLeft{-1, 0, 0};

TEST_F(ExampleTest, EveryExampleGivesItsNetwork) {
  const ExampleCase cases[] = {
      {"straight_pipe.json", kOrigin, 10, "NPN"},
      {"mitre_90.json", kOrigin, 10, "NPNMNPN"},
      {"mitre_30.json", kOrigin, 10, "NPN"},  // below the 45 degrees of level 10: removed
      {"step.json", kOrigin, 10, "NPNANPN"},
      {"cone_7.json", kOrigin, 10, "NPN"},  // below the 10 degrees of level 10: a pipe
      {"t_junction.json", kLeft, 10, "NPN|NPN|NPN+T"},
      {"y_120.json", kLeft, 10, "NPN|NPN|NPN+Y"},
      // The example bends have R/D 3, at or above the 2.5 of level 10, so they are pipes there;
      // level 12 (3.18) keeps them.
      {"bend.json", kOrigin, 12, "NPNBNPN"},
      {"assembly.json", kOrigin, 12, "NPNBNPN"},  // two parts, one flow path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto entities = Convert(c.file, c.inlet, c.level);
    ASSERT_TRUE(entities);
    EXPECT_EQ(Shape(*entities), c.shape);
  }
}

TEST_F(ExampleTest, StraightPipeAndBendMeasures) {
  const auto pipe = Convert("straight_pipe.json", kOrigin);
  ASSERT_TRUE(pipe);
  const auto* p = yk::downcast<yk::Pipe>(pipe->lines()[0][1]);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->length(), 1, 1e-9);
  EXPECT_NEAR(p->diameter(), 0.1, 1e-9);
  const auto bend = Convert("bend.json", kOrigin, 12);
  ASSERT_TRUE(bend);
  const auto* b = yk::downcast<yk::Bend>(bend->lines()[0][3]);
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->angle(), kPi / 2, 1e-9);
  EXPECT_NEAR(b->radius_over_diameter(), 3, 1e-9);
  const auto tee = Convert("t_junction.json", kLeft);
  ASSERT_TRUE(tee);
  ASSERT_EQ(tee->junctions().size(), 1u);
  struct TeeFinder : yk::EmptyVisitor {
    const yk::T_Junction* tee = nullptr;
    void Visit(yk::T_Junction& e) override { tee = &e; }
  } finder;
  tee->junctions().begin()->first->Accept(finder);
  ASSERT_TRUE(finder.tee);
  EXPECT_EQ(finder.tee->branch_angle(), 0);
}

// Level 0 forgives every change of direction and section; level 20 keeps every one.
TEST_F(ExampleTest, LevelZeroAgainstLevelTwenty) {
  const std::tuple<const char*, Point3, const char*, const char*> cases[] = {
      {"bend.json", kOrigin, "NPN", "NPNBNPN"},     {"mitre_90.json", kOrigin, "NPN", "NPNMNPN"},
      {"mitre_30.json", kOrigin, "NPN", "NPNMNPN"}, {"step.json", kOrigin, "NPN", "NPNANPN"},
      {"cone_7.json", kOrigin, "NPN", "NPNGNPN"},   {"assembly.json", kOrigin, "NPN", "NPNBNPN"},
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
