// The CAD-to-1D logic driven as the panel drives it, over real example geometry.
#include "panels/cad_abstraction/logic_impl.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "panels/cad_abstraction/tests/log_capture.h"
#include "panels/cad_abstraction/tests/logic_fixture.h"
#include "platform/base/text.h"

namespace cad_abstraction::testing {
namespace {

// Drives the logic through the calls a panel makes and checks the recorded controls, messages, log
// lines and resulting network. Open comes first in most tests because it creates the panel, the
// host and the logic; then the fluid is found and shown, an inlet face is picked, and the
// conversion runs. The logic reads levels_ and lengthScale_ through callbacks into the fixture, so
// a test steers the next run by assigning those fields. FaceNear depends on the bodies last
// delivered to the panel, so the fluid has to be shown before a face can be picked.
class LogicTest : public HostTest {
 protected:
  // A failed ASSERT in here returns from Open only, and the calling test carries on.
  void Open(const std::string& example, const std::wstring& modelName = L"model.asm") {
    ui_ = boost::make_shared<RecordingUi>();
    ui_->resourceFolder = ResourceDir();
    host_ = boost::make_shared<Host>();
    const std::string folder = dir_.path().string();
    // The model lies in the temporary folder, and the tolerance table is expected beside it after
    // a conversion. An empty modelName gives an empty path instead.
    host_->model = boost::make_shared<HostModel>(
        ExampleWalls(example),
        modelName.empty() ? L"" : std::wstring(folder.begin(), folder.end()) + L"/" + modelName);
    ui_->host = host_;
    logic_ = CreateLogic(ui_);
    ASSERT_TRUE(logic_);
    // The callback reads levels_ each time it is asked, so a later assignment needs no new
    // provider.
    logic_->SetToleranceProvider([this] { return levels_; });
    // The scale travels both ways: the logic reads it for a conversion and writes it when faces
    // are added or removed.
    logic_->SetLengthScaleAccessors(
        {[this] { return lengthScale_; }, [this](double v) { lengthScale_ = v; }});
    ASSERT_TRUE(logic_->Initialise());
  }
  static std::wstring ResourceDir() {
    const std::string dir = TEST_UI_RES_DIR;
    return std::wstring(dir.begin(), dir.end());
  }
  // The network and topology are read from the concrete class. The cast is unchecked and relies on
  // CreateLogic returning an internal::Logic.
  internal::Logic& Impl() { return static_cast<internal::Logic&>(*logic_); }

  // The planar face of the first fluid body whose centre lies nearest to p.
  boost::shared_ptr<IZNQEntity> FaceNear(const Point3& p) {
    const auto& bodies = ui_->fluidBodies;
    EXPECT_FALSE(bodies.empty());
    znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
    bodies[0]->GetFaces(faces);
    boost::shared_ptr<IZNQTopolFace> best;
    double bestDistance = std::numeric_limits<double>::max();
    for (const auto& face : faces) {
      boost::shared_ptr<IZNQTopolSurface> surface;
      int type = 0;
      // The order of the tests matters: GetType is reached only after the surface is known to be
      // non-null.
      if (face->GetSurface(surface) != 0 || !surface || surface->GetType(type) != 0 || type != 4001) continue;
      double c[3];
      bool found = false;
      face->GetCentreOfMass(c, found);
      const double d = std::hypot(c[0] - p[0], c[1] - p[1], c[2] - p[2]);
      // The distance counts only when a centre was found, since c is otherwise not to be relied
      // on. The strict comparison keeps the earlier face on a tie.
      if (found && d < bestDistance) {
        bestDistance = d;
        best = face;
      }
    }
    EXPECT_TRUE(best);
    return boost::make_shared<FakeEntity>(best);
  }

  // Finds the fluid, shows it, and picks the inlet face nearest to p.
  void FindAndPick(const Point3& p) {
    logic_->FindFluidBodies();
    logic_->ToggleFluidBodiesView();
    CZNQString name;
    ASSERT_TRUE(logic_->AddFace(FaceNear(p), name));
  }

  // Drops the flags, so a test that cares about them reads ui_->messages itself.
  std::vector<std::wstring> MessageTexts() const {
    std::vector<std::wstring> out;
    for (const auto& m : ui_->messages) out.push_back(m.first);
    return out;
  }

  // Members are destroyed in reverse order, so the logic goes before the host, the panel and the
  // folder and can still reach the panel from its destructor.
  TempFolder dir_;
  boost::shared_ptr<RecordingUi> ui_;
  boost::shared_ptr<Host> host_;
  boost::shared_ptr<ILogic> logic_;
  ToleranceValues levels_;
  double lengthScale_ = 0;
};

// Each step takes away one thing and the converter is put back before the model is removed, so
// each refusal has a single cause. The one success in the middle shows that the set-up is
// otherwise complete.
TEST_F(LogicTest, CreationNeedsThePanelTheResourcesAndTheHostObjects) {
  EXPECT_FALSE(CreateLogic(boost::weak_ptr<IUI>()));
  auto ui = boost::make_shared<RecordingUi>();
  auto host = boost::make_shared<Host>();
  // A model without bodies is enough for creation; it is Initialise that refuses it, as the next
  // test shows.
  host->model = boost::make_shared<HostModel>(znq_shared_array<boost::shared_ptr<IZNQTopolBody>>{}, L"");
  ui->host = host;
  ui->resourceFolder = L"/no/such/folder";
  EXPECT_FALSE(CreateLogic(ui));
  ui->resourceFolder = CZNQString(ResourceDir());
  EXPECT_TRUE(CreateLogic(ui));
  host->converter.reset();
  EXPECT_FALSE(CreateLogic(ui));
  host->converter = boost::make_shared<IdentityConverter>();
  host->model.reset();
  EXPECT_FALSE(CreateLogic(ui));
  ui->host.reset();
  EXPECT_FALSE(CreateLogic(ui));
}

TEST_F(LogicTest, InitialiseSetsUpTheControls) {
  Open("straight_pipe.json");
  EXPECT_TRUE(ui_->enabled[0]);
  EXPECT_EQ(ui_->texts[0], L"text 300");
  EXPECT_EQ(ui_->texts[8], L"text 5647");
  EXPECT_EQ(ui_->texts[2], L"text 304");
  EXPECT_EQ(ui_->texts[7], L"text 5645");
  // Indexing the map also gives false for a control the logic never mentioned, so this proves that
  // none was enabled, not that each was disabled explicitly.
  for (const int c : {1, 2, 3, 4, 5, 6, 7, 8}) EXPECT_FALSE(ui_->enabled[c]) << c;
  EXPECT_FALSE(ui_->faceSelection);
  // The other variant labels control 2 differently; a model without bodies cannot start.
  auto ui = boost::make_shared<RecordingUi>();
  ui->resourceFolder = ui_->resourceFolder;
  ui->host = host_;
  ui->variant = 1;
  auto logic = CreateLogic(ui);
  ASSERT_TRUE(logic->Initialise());
  EXPECT_EQ(ui->texts[2], L"text 47663");
  auto empty = boost::make_shared<Host>();
  empty->model = boost::make_shared<HostModel>(znq_shared_array<boost::shared_ptr<IZNQTopolBody>>{}, L"");
  ui->host = empty;
  EXPECT_FALSE(CreateLogic(ui)->Initialise());
}

TEST_F(LogicTest, StraightPipeConvertsToOnePipeBetweenTwoNodes) {
  Open("straight_pipe.json");
  // Starts after Open, so lines logged during creation and initialisation are not in it.
  testing::LogCapture log;
  logic_->FindFluidBodies();
  EXPECT_EQ(logic_->GetFluidBodyCount(), 1u);
  EXPECT_TRUE(ui_->faceSelection);
  EXPECT_TRUE(ui_->enabled[8]);
  logic_->ToggleFluidBodiesView();
  EXPECT_TRUE(ui_->fluidShown);
  // The text of control 0 was "text 300" after Initialise; it changes once the bodies are shown.
  EXPECT_EQ(ui_->texts[0], L"text 302");
  CZNQString name;
  ASSERT_TRUE(logic_->AddFace(FaceNear({0, 0, 0}), name));
  // The scale was 0 until AddFace wrote it: the pipe's diameter of 0.1 gives 0.05. With 0 the
  // conversion would only clear its results.
  EXPECT_NEAR(lengthScale_, 0.05, 1e-6);  // the inlet's radius
  for (const int c : {1, 3, 4, 5, 6}) EXPECT_TRUE(ui_->enabled[c]) << c;
  EXPECT_TRUE(logic_->RunConversion());
  EXPECT_TRUE(ui_->messages.empty());
  ASSERT_TRUE(Impl().entities());
  ASSERT_EQ(Impl().entities()->lines().size(), 1u);
  const auto& line = Impl().entities()->lines()[0];
  ASSERT_EQ(line.size(), 3u);
  EXPECT_TRUE(yk::downcast<yk::Node>(line[0]));
  const auto* pipe = yk::downcast<yk::Pipe>(line[1]);
  ASSERT_TRUE(pipe);
  EXPECT_NEAR(pipe->length(), 1, 1e-9);
  EXPECT_NEAR(pipe->diameter(), 0.1, 1e-9);
  // The network is shown, the fluid hidden, the grid commands enabled.
  EXPECT_TRUE(ui_->networkShown);
  EXPECT_FALSE(ui_->fluidShown);
  EXPECT_EQ(ui_->points.nodes.size(), 2u);
  EXPECT_TRUE(ui_->points.junctions.empty());  // no junction: every node in the first list
  EXPECT_TRUE(ui_->enabled[7]);
  EXPECT_TRUE(ui_->enabled[2]);
  EXPECT_EQ(ui_->progressTitle, L"text 329");
  EXPECT_EQ(ui_->lastPercents, (std::vector<int>{25, 50, 90}));
  EXPECT_TRUE(log.Contains(0, L"Skeletons created successfully."));
  // The log gives the values looked up in the table, not the levels from 0 to 20 that the provider
  // supplies.
  EXPECT_TRUE(log.Contains(0, L"Tolerance values=0.05,0.05,2.5,0.1,2.5,45,10"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "tolerance_look_up_table.csv"));
}

TEST_F(LogicTest, SameLengthScaleRebuildsOnlyTheNetwork) {
  Open("straight_pipe.json");
  FindAndPick({0, 0, 0});
  ASSERT_TRUE(logic_->RunConversion());
  const auto topology = Impl().topology();
  // Holding the old network keeps its address in use, so the inequality below can only mean that a
  // new one was built.
  const auto entities = Impl().entities();
  ASSERT_TRUE(logic_->RunConversion());
  // Still one run: the second conversion did not start the progress task, kept the topology and
  // replaced only the entities.
  EXPECT_EQ(ui_->progressRuns, 1);
  EXPECT_EQ(Impl().topology(), topology);
  EXPECT_NE(Impl().entities(), entities);
  // Going from about 0.05 to 0.025 makes the stored result stale, and the progress task has to run
  // again.
  lengthScale_ *= 0.5;
  ASSERT_TRUE(logic_->RunConversion());
  EXPECT_EQ(ui_->progressRuns, 2);
}

TEST_F(LogicTest, NoLengthScaleClearsWithoutMessage) {
  Open("straight_pipe.json");
  FindAndPick({0, 0, 0});
  ASSERT_TRUE(logic_->RunConversion());
  // A zero scale is treated as nothing to convert: the call succeeds, but the earlier topology,
  // skeletons and entities are dropped and control 7 is disabled.
  lengthScale_ = 0;
  EXPECT_TRUE(logic_->RunConversion());
  EXPECT_FALSE(Impl().entities());
  EXPECT_FALSE(Impl().topology());
  EXPECT_FALSE(Impl().HasSkeletons());
  EXPECT_TRUE(ui_->messages.empty());
  EXPECT_FALSE(ui_->enabled[7]);
}

TEST_F(LogicTest, CancelAnywhereIsNoError) {
  Open("t_junction.json");
  FindAndPick({-1, 0, 0});
  testing::LogCapture log;
  // The cue moves one question later in each round, so the run is stopped at successive points. A
  // cue beyond the last question never fires, and that run completes.
  for (int at = 1; at < 40; ++at) {
    ui_->cancelAt = at;
    lengthScale_ = 0.05 + at * 1e-4;  // a new length scale every time: the task runs again
    EXPECT_TRUE(logic_->RunConversion()) << at;
    EXPECT_TRUE(ui_->messages.empty()) << at;
    // A missing topology marks a run that was cut short; then no skeletons or entities may remain
    // from it or from an earlier round. A run that got through is held only to the checks above.
    if (!Impl().topology()) {
      EXPECT_FALSE(Impl().HasSkeletons()) << at;
      EXPECT_FALSE(Impl().entities()) << at;
    }
  }
  // Cancelling must not be taken for a failure on its way out, so neither an error about samples
  // nor a re-throw may be logged.
  EXPECT_FALSE(log.Contains(2, L"no samples"));
  EXPECT_FALSE(log.ContainsText(L"Re-throwing"));
}

TEST_F(LogicTest, FailuresOfTheConversionAreReportedAndCleared) {
  Open("straight_pipe.json");
  FindAndPick({0, 0, 0});
  ToleranceValues bad;
  // The table covers levels 0 to 20, so 21 is the first value past its upper end.
  bad.cone_angle = 21;  // beyond the table
  levels_ = bad;
  testing::LogCapture log;
  EXPECT_FALSE(logic_->RunConversion());
  EXPECT_EQ(MessageTexts(), (std::vector<std::wstring>{L"text 316"}));
  EXPECT_EQ(ui_->messages[0].second, 16u);
  EXPECT_TRUE(log.Contains(2, L"Bad argument: tolerance level 21 outside 0 to 20"));
  EXPECT_FALSE(Impl().entities());
  // An empty provider fails the same way.
  levels_ = ToleranceValues{};
  logic_->SetToleranceProvider({});
  EXPECT_FALSE(logic_->RunConversion());
  // The panel never clears its messages, so two means one for each failed run.
  EXPECT_EQ(ui_->messages.size(), 2u);
}

TEST_F(LogicTest, FacesOnlyWhileTheListIsEnabled) {
  Open("straight_pipe.json");
  CZNQString name;
  logic_->FindFluidBodies();
  logic_->ToggleFluidBodiesView();
  const auto face = FaceNear({0, 0, 0});
  // Set directly on the panel, as if the list had been switched off, without the logic being told.
  ui_->faceSelection = false;
  EXPECT_FALSE(logic_->AddFace(face, name));
  ui_->faceSelection = true;
  ASSERT_TRUE(logic_->AddFace(face, name));
  // AddFace fills in name, and that text is the key for finding and removing the face.
  EXPECT_EQ(logic_->FindFace(name), face);
  ui_->faceSelection = false;
  EXPECT_FALSE(logic_->RemoveFace(name));
  ui_->faceSelection = true;
  EXPECT_TRUE(logic_->RemoveFace(name));
  // Removing the only face takes the length scale back to 0, and with it the basis for a
  // conversion.
  EXPECT_EQ(lengthScale_, 0.0);
  EXPECT_FALSE(ui_->enabled[3]);
}

TEST_F(LogicTest, RemovingTheLastFluidBodyResetsThePanel) {
  Open("straight_pipe.json");
  logic_->FindFluidBodies();
  logic_->ToggleFluidBodiesView();
  CZNQString picked;
  ASSERT_TRUE(logic_->AddFace(FaceNear({0, 0, 0}), picked));
  ASSERT_TRUE(logic_->FindFace(picked));
  // A face, a network and a shown body all exist before the removal, so the checks below see a
  // real reset and not just the starting state.
  ASSERT_TRUE(logic_->RunConversion());
  logic_->ShowFluidBody(0, true);
  EXPECT_TRUE(ui_->shownBodyFlag);
  logic_->RemoveFluidBody(0);
  EXPECT_EQ(logic_->GetFluidBodyCount(), 0u);
  EXPECT_EQ(lengthScale_, 0.0);
  EXPECT_TRUE(ui_->faceListCleared);
  EXPECT_FALSE(logic_->FindFace(picked)) << "the picked faces go with the panel's first state";
  for (const int c : {9, 8, 3, 4, 5, 6, 1, 7, 2}) EXPECT_FALSE(ui_->enabled[c]) << c;
  EXPECT_FALSE(Impl().topology());
}

TEST_F(LogicTest, NoFluidBodyIsReported) {
  // A solid box encloses no cavity.
  ui_ = boost::make_shared<RecordingUi>();
  ui_->resourceFolder = ResourceDir();
  host_ = boost::make_shared<Host>();
  // The model does hold a body, so Initialise succeeds and it is the search that comes up empty.
  // No tolerance or length-scale callbacks are installed because the test never converts.
  host_->model =
      boost::make_shared<HostModel>(znq_shared_array<boost::shared_ptr<IZNQTopolBody>>{Box(1, 1, 1)}, L"");
  ui_->host = host_;
  logic_ = CreateLogic(ui_);
  ASSERT_TRUE(logic_ && logic_->Initialise());
  logic_->FindFluidBodies();
  EXPECT_EQ(MessageTexts(), (std::vector<std::wstring>{L"text 319"}));
  EXPECT_FALSE(ui_->enabled[8]);
  EXPECT_FALSE(ui_->faceSelection);
}

TEST_F(LogicTest, ExportAndTextWithoutANetworkFailCleanly) {
  Open("straight_pipe.json");
  testing::LogCapture log;
  logic_->Export((dir_.path() / "out.cad2yk").wstring().c_str());
  EXPECT_TRUE(logic_->GetOneDimElementsText().empty());
  // One message per call, in call order: "text 318" comes from the export and "text 47664" from
  // the elements text.
  EXPECT_EQ(MessageTexts(), (std::vector<std::wstring>{L"text 318", L"text 47664"}));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out.cad2yk"));
}

TEST_F(LogicTest, ExportFailsWhenTheGeometryCannotBeWritten) {
  Open("straight_pipe.json");
  FindAndPick({0, 0, 0});
  ASSERT_TRUE(logic_->RunConversion());
  // Makes ExportGeometry return 15 instead of 0 while the converted network stays intact.
  static_cast<HostModel&>(*host_->model).failGeometry = true;
  testing::LogCapture log;
  const auto archive = dir_.path() / "pipe.cad2yk";
  logic_->Export(archive.wstring().c_str());
  EXPECT_EQ(MessageTexts(), (std::vector<std::wstring>{L"text 318"}));
  // The same text is expected at level 2 and at level 0, so both entries are checked.
  EXPECT_TRUE(log.Contains(2, L"Could not export CAD geometry."));
  EXPECT_TRUE(log.Contains(0, L"Could not export CAD geometry."));
  EXPECT_FALSE(std::filesystem::exists(archive));
  // The second export uses the same network without converting again, which shows that a failed
  // export leaves the result usable.
  static_cast<HostModel&>(*host_->model).failGeometry = false;
  logic_->Export(archive.wstring().c_str());
  EXPECT_EQ(MessageTexts().back(), L"text 317");
  EXPECT_TRUE(log.Contains(0, L"Geometry file written successfully."));
  // The assembly name is the file name without its extension: "model.asm" gives "model".
  EXPECT_TRUE(log.Contains(0, L"Assembly name=model"));
}

// The faces of the fluid body carry the product's identifiers: the elements document names its
// end faces by their uuid texts.
TEST_F(LogicTest, ElementsDocumentNamesTheNumberedEndFaces) {
  Open("straight_pipe.json");
  // Set before the fluid is found, so the ids are on offer at every later step.
  ui_->numberFaces = true;
  FindAndPick({0, 0, 0});
  ASSERT_TRUE(logic_->RunConversion());
  const std::wstring text = logic_->GetOneDimElementsText().str();
  ASSERT_FALSE(text.empty());
  // The first id is 100, so the prefix matches "uuid-100" or "uuid-101" alike and the test does
  // not depend on which end got which id.
  EXPECT_NE(text.find(L"uuid-1"), std::wstring::npos) << platform::ToUtf8(text);
  EXPECT_TRUE(ui_->messages.empty());
}

// Once the panel is gone every step that needs it is skipped: nothing is answered, nothing
// crashes.
TEST_F(LogicTest, APanelThatIsGoneIsSkipped) {
  Open("straight_pipe.json");
  FindAndPick({0, 0, 0});
  ASSERT_TRUE(logic_->RunConversion());
  // Taken while the panel still exists, because FaceNear reads the bodies from it.
  const auto face = FaceNear({1, 0, 0});
  // CreateLogic takes a weak pointer, so the logic is expected not to keep the panel alive once
  // the fixture lets go.
  ui_.reset();
  CZNQString name;
  EXPECT_FALSE(logic_->Initialise());
  EXPECT_FALSE(logic_->AddFace(face, name));
  EXPECT_FALSE(logic_->RemoveFace(name));
  // Unlike the calls above, a conversion without a panel answers true: being skipped is not a
  // failure.
  EXPECT_TRUE(logic_->RunConversion());
  logic_->ToggleFluidBodiesView();
  logic_->ShowFluidBody(0, true);
  logic_->RemoveFluidBody(0);
  EXPECT_EQ(logic_->GetFluidBodyCount(), 0u);
  // Destroyed here so that the destructor, which otherwise clears the view, also runs with no
  // panel to call.
  logic_.reset();
}

// Face centres are moved into model space by the model's placement: placed far away, the end
// faces no longer lie at the line's free ends, so the pipe's ends are not snapped onto them.
TEST_F(LogicTest, FaceCentresFollowTheModelPlacement) {
  Open("straight_pipe.json");
  ui_->numberFaces = true;
  FindAndPick({0, 0, 0});
  ASSERT_TRUE(logic_->RunConversion());
  const std::wstring unplaced = logic_->GetOneDimElementsText().str();
  auto& model = static_cast<HostModel&>(*host_->model);
  // With these numbers the placement moves nothing, so the text must equal the one made with no
  // transform at all. The text is rebuilt at each call, so no new conversion is needed.
  model.transform =
      boost::make_shared<FakeTransform>(std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  EXPECT_EQ(logic_->GetOneDimElementsText().str(), unplaced);
  // Only the tenth number differs, 100 instead of 0. It shifts the face centres along x, from 0
  // and 1 to 100 and 101, far from the ends of a pipe of length 1.
  model.transform =
      boost::make_shared<FakeTransform>(std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0, 1});
  const std::wstring far = logic_->GetOneDimElementsText().str();
  ASSERT_FALSE(far.empty());
  EXPECT_NE(far, unplaced);
}

TEST_F(LogicTest, DestroyingTheLogicClearsTheView) {
  Open("straight_pipe.json");
  logic_.reset();
  // Exactly one call also shows that opening the model did not clear the view. The fixture still
  // owns the panel, so the count can be read after the logic is gone.
  EXPECT_EQ(ui_->clearViews, 1);
}

}  // namespace
}  // namespace cad_abstraction::testing
