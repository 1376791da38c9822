// The CAD-to-1D panel over the stand-in host with the T example, driven by clicks and keys: the
// length-scale edit and its spin, the tolerance choices, picking faces, the conversion into the
// grids, the export and its opening, the fluid-volume dialog and the bar between the columns.
#include "panels/engineering/cad_to_1d/cad_to_1d_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <boost/signals2/signal.hpp>

#include "common/services/product_identity.h"
#include "controls/flex_grid.h"
#include "panels/cad_abstraction/tests/logic_fixture.h"
#include "panels/engineering/cad_to_1d/options_values.h"
#include "panels/engineering/cad_to_1d/panel_impl.h"
#include "panels/engineering/cad_to_1d/tests/factory_host.h"
#include "panels/engineering/cad_to_1d/tests/recording_overlay.h"
#include "panels/host/tabrix_frame.h"
#include "platform/comctl/comctl.h"
#include "platform/host/progress_strip.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/readers.h"
#include "platform/uitest/uitest.h"

namespace engineering::cad_to_1d {
namespace {

using ui::test::Input;
using ui::test::Pump;

class PanelUi : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    app_ = cadhost::CreateApplication();
    ASSERT_EQ(Brepsa::CreateModeler(boost::any(app_), modeler_), 0);
    frame_ = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1000, 520,
                             nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    panel_.reset();
    if (IsWindow(frame_)) DestroyWindow(frame_);
    modeler_.reset();
    cadhost::testing::ClearFaults();
    if (app_) app_->Release();
    ui::test::Desktop::TearDown();
  }

  // The panel over an example model whose folder is the test's own.
  void Open(const std::string& example, int mode = 0) {
    std::string error;
    panel_ = CadTo1DPanel::Create(frame_, MakeHost(example, mode), error);
    ASSERT_TRUE(panel_) << error;
    Pump();
  }
  PanelHost MakeHost(const std::string& example, int mode = 0) {
    auto host = boost::make_shared<cad_abstraction::testing::Host>();
    walls_ = Walls(example);
    host->model = boost::make_shared<cad_abstraction::testing::HostModel>(walls_, (Folder() / "m.asm").wstring());
    PanelHost h;
    h.host = host;
    h.mode = mode;
    const std::string res = TEST_UI_RES_DIR;
    h.resourceFolder = std::wstring(res.begin(), res.end());
    h.receiveText = [this](const CZNQString& text) { received_.push_back(text.str()); };
    h.selectInHost = [this](const boost::shared_ptr<IZNQEntity>& e) { selected_.push_back(e); };
    h.setFaceFilter = [this](bool on) { filters_.push_back(on); };
    h.resetSelection = [this] { ++resets_; };
    h.productInstalled = [] { return true; };
    h.opener = [this](const std::filesystem::path& p) {
      opened_.push_back(p);
      return true;
    };
    h.showHelp = [this](int id, const std::wstring& name) { help_.emplace_back(id, name); };
    h.connectSelection = [this](PanelHost::SelectionHandler handler) { return hostSelection_.connect(handler); };
    h.overlay = overlay_;
    h.project = project_ ? project_ : MakeStandInProject();
    h.hostObjectOf = [](const boost::shared_ptr<IZNQTopolFace>& face) -> boost::shared_ptr<IZNQUnknown> { return face; };
    return h;
  }
  // The walls of the examples named, separated by "+" ("a.json+b.json" holds both models).
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> Walls(const std::string& examples) {
    znq_shared_array<boost::shared_ptr<IZNQTopolBody>> bodies;
    std::size_t from = 0;
    while (from <= examples.size()) {
      const std::size_t plus = std::min(examples.find('+', from), examples.size());
      const std::string example = examples.substr(from, plus - from);
      from = plus + 1;
      for (cadhost::IBody2* host :
           sweep::AddModelToHost(sweep::LoadModel(std::string(CAD1D_EXAMPLES) + "/" + example), L"model")) {
        boost::shared_ptr<IZNQTopolBody> body;
        if (host && modeler_->WrapBody(boost::any(host), body) == 0) bodies.push_back(body);
        if (host) host->Release();
      }
    }
    return bodies;
  }
  // The planar face of the shown fluid bodies nearest the point.
  boost::shared_ptr<IZNQEntity> FaceNear(double x, double y, double z, const CadTo1DPanel* in = nullptr) {
    boost::shared_ptr<IZNQTopolFace> best;
    double bestDistance = 1e300;
    for (const auto& body : (in ? in : panel_.get())->ShownFluidBodies()) {
      znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
      body->GetFaces(faces);
      for (const auto& face : faces) {
        boost::shared_ptr<IZNQTopolSurface> surface;
        int type = 0;
        if (face->GetSurface(surface) != 0 || !surface || surface->GetType(type) != 0 || type != 4001) continue;
        double c[3];
        bool found = false;
        face->GetCentreOfMass(c, found);
        const double d = std::hypot(c[0] - x, c[1] - y, c[2] - z);
        if (found && d < bestDistance) {
          bestDistance = d;
          best = face;
        }
      }
    }
    return best ? boost::make_shared<cad_abstraction::testing::FakeEntity>(best) : nullptr;
  }
  void ClickControl(int id) {
    const HWND h = panel_->Control(id);
    ASSERT_TRUE(h) << id;
    RECT r{};
    GetClientRect(h, &r);
    Input::Click(Input::At(h, r.right / 2, r.bottom / 2));
    Pump();
  }
  // A click into a list box's row, x pixels from its left.
  void ClickListRow(HWND list, int row, int x = 10) {
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    Input::Click(Input::At(list, x, (item.top + item.bottom) / 2));
    Pump();
  }
  void TypeLength(const std::wstring& text) {
    ClickControl(kLengthEdit);
    Input::Key(VK_END);
    for (int i = 0; i < 20; ++i) Input::Key(VK_BACK);
    Input::Type(text);
    Pump();
  }
  std::wstring Text(int id) {
    const HWND h = panel_->Control(id);
    wchar_t buffer[256] = {};
    GetWindowTextW(h, buffer, 256);
    return buffer;
  }
  bool Enabled(int id) { return IsWindowEnabled(panel_->Control(id)) != FALSE; }
  int Rows(int id) { return static_cast<int>(SendMessageW(panel_->Control(id), LB_GETCOUNT, 0, 0)); }
  // The colour a list box paints its background with: the brush its parent answers when the
  // list asks before painting (none: the window colour), laid on a pixel.
  COLORREF ListBackground(int id) {
    const HWND list = panel_->Control(id);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);
    HGDIOBJ old = SelectObject(dc, bitmap);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(list), WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list)));
    const RECT r{0, 0, 2, 2};
    if (brush) {
      FillRect(dc, &r, brush);
    } else {
      HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
      FillRect(dc, &r, window);
      DeleteObject(window);
    }
    const COLORREF colour = GetPixel(dc, 1, 1);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return colour;
  }
  // Finds the fluid bodies and picks the T's left end as the inlet.
  void PickInlet() {
    ClickControl(kFindBodies);
    ASSERT_FALSE(panel_->ShownFluidBodies().empty());
    const auto inlet = FaceNear(-1, 0, 0);
    ASSERT_TRUE(inlet);
    EXPECT_EQ(panel_->OnHostSelection(2, inlet), 0);
    ASSERT_EQ(Rows(kFaceList), 1);
  }

  boost::signals2::signal<void(int, const boost::shared_ptr<IZNQEntity>&)> hostSelection_;
  cadhost::IKdMill* app_ = nullptr;
  boost::shared_ptr<IZNQTopolModeler> modeler_;
  HWND frame_ = nullptr;
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> walls_;
  std::unique_ptr<CadTo1DPanel> panel_;
  std::vector<std::wstring> received_;
  std::vector<boost::shared_ptr<IZNQEntity>> selected_;
  std::vector<bool> filters_;
  int resets_ = 0;  // the host's selection reset
  std::vector<std::filesystem::path> opened_;
  std::vector<std::pair<int, std::wstring>> help_;
  std::shared_ptr<testing::RecordingOverlay> overlay_ = std::make_shared<testing::RecordingOverlay>();
  std::shared_ptr<ICadTo1DProject> project_;  // none: the stand-in's
};

// The CAD application's side of the panel: makes it over the fixture's model.
class Provider : public IZNQCadTo1DProvider,
                 public boost::enable_shared_from_this<Provider>,
                 public CZNQAPIBaseClass<Provider> {
 public:
  explicit Provider(std::function<PanelHost()> host) : host_(std::move(host)) {}
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQCadTo1DProvider>(request); }
  PanelPtr MakePanel(HWND parent, std::string& error) override {
    ++made;
    lastParent = parent;
    if (!host_) {
      // A provider that only records the request: the panel is not made.
      error = "recorded";
      return nullptr;
    }
    return PanelPtr(CadTo1DPanel::Create(parent, host_(), error).release());
  }
  ICadTo1DCloseNotifier* GetCloseNotifier() override { return &closing; }
  int made = 0;
  HWND lastParent = nullptr;

  /// Counts the closes.
  struct Closing : ICadTo1DCloseNotifier {
    void OnPanelClosing() override { ++told; }
    int told = 0;
  } closing;

 private:
  std::function<PanelHost()> host_;
};

TEST_F(PanelUi, TheLengthScaleEditRefusesWhatIsNoLength) {
  Open("t_junction.json");
  PickInlet();
  ASSERT_TRUE(Enabled(kLengthEdit));
  const struct {
    const wchar_t* typed;
    bool valid;
  } cases[] = {{L"0,5", true}, {L"0", false}, {L"-1", false}, {L"abc", false}, {L"nan", false},
               {L"inf", false}, {L"2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + std::wcslen(c.typed)));
    TypeLength(c.typed);
    EXPECT_EQ(Text(kLengthEdit), c.typed);
    for (int id : {kOneTolerance, kSevenTolerances, kLevelSlider, kFindBodies}) EXPECT_EQ(Enabled(id), c.valid) << id;
  }
}

TEST_F(PanelUi, TheSpinStepsTheLengthFivePercent) {
  Open("t_junction.json");
  PickInlet();
  TypeLength(L"2");
  const HWND spin = panel_->Control(kLengthSpin);
  RECT r{};
  GetClientRect(spin, &r);
  Input::Click(Input::At(spin, r.right / 2, r.bottom / 4));
  Pump();
  EXPECT_EQ(Text(kLengthEdit), L"2.1");
  TypeLength(L"2");
  Input::Click(Input::At(spin, r.right / 2, r.bottom * 3 / 4));
  Pump();
  EXPECT_EQ(Text(kLengthEdit), L"1.9");
  TypeLength(L"");
  Input::Click(Input::At(spin, r.right / 2, r.bottom / 4));
  Pump();
  EXPECT_EQ(Text(kLengthEdit), L"");
}

TEST_F(PanelUi, TheToleranceChoiceDecidesTheLevelsTheLogicReads) {
  Open("t_junction.json");
  PickInlet();
  EXPECT_TRUE(IsWindowVisible(panel_->Control(kLevelSlider)));
  EXPECT_FALSE(IsWindowVisible(panel_->Control(kEditTolerances)));
  // One level: the slider's, seven times.
  ClickControl(kLevelSlider);
  Input::Key(VK_HOME);
  Pump();
  EXPECT_EQ(panel_->ToleranceLevels(), std::vector<long long>(7, 0));
  ClickControl(kSevenTolerances);
  // Seven levels: the dialog's sliders, at 10 before it was ever opened.
  EXPECT_EQ(panel_->ToleranceLevels(), std::vector<long long>(7, 10));
  EXPECT_FALSE(IsWindowVisible(panel_->Control(kLevelSlider)));
  ASSERT_TRUE(IsWindowVisible(panel_->Control(kEditTolerances)));
  ClickControl(kEditTolerances);
  EXPECT_TRUE(IsWindowVisible(panel_->ToleranceDialog()));
  EXPECT_FALSE(IsWindowVisible(panel_->Control(kBuildNetwork)));
  // The fourth slider to 20 with the End key.
  ClickControl(7171);
  Input::Key(VK_END);
  Pump();
  EXPECT_EQ(ui::test::ReadSlider(panel_->Control(7171)), 20);
  ClickControl(1);
  EXPECT_EQ(panel_->ToleranceLevels(), (std::vector<long long>{10, 10, 10, 20, 10, 10, 10}));
  EXPECT_FALSE(IsWindowVisible(panel_->ToleranceDialog()));
  EXPECT_TRUE(IsWindowVisible(panel_->Control(kBuildNetwork)));
}

TEST_F(PanelUi, PicksFacesOnlyWhilePickingIsOn) {
  Open("t_junction.json");
  EXPECT_EQ(panel_->OnHostSelection(2, FaceNear(-1, 0, 0)), 3);  // nothing shown yet: no face
  ClickControl(kFindBodies);
  ASSERT_FALSE(filters_.empty());
  EXPECT_TRUE(filters_.back());
  const auto inlet = FaceNear(-1, 0, 0);
  ASSERT_TRUE(inlet);
  // An edge or a body changes nothing.
  EXPECT_EQ(panel_->OnHostSelection(1, inlet), 0);
  EXPECT_EQ(panel_->OnHostSelection(76, inlet), 0);
  EXPECT_EQ(Rows(kFaceList), 0);
  EXPECT_NE(ListBackground(kFaceList), RGB(0xF0, 0xF0, 0xF0)) << "picking on: the list is not greyed";
  EXPECT_EQ(panel_->OnHostSelection(2, inlet), 0);
  EXPECT_EQ(Rows(kFaceList), 1);
  ASSERT_EQ(selected_.size(), 1u);  // selected in the host as the list's first row
  // The same face again is refused by the logic; a second face is not the first row.
  panel_->OnHostSelection(2, inlet);
  EXPECT_EQ(Rows(kFaceList), 1);
  panel_->OnHostSelection(2, FaceNear(1, 0, 0));
  EXPECT_LE(selected_.size(), 1u);
  // The filter the panel set goes with the panel.
  const std::size_t before = filters_.size();
  panel_.reset();
  ASSERT_EQ(filters_.size(), before + 1);
  EXPECT_FALSE(filters_.back());
}

// Finding the bodies and building the network each start from an empty host selection, and the
// panel leaves none behind; the other commands keep the selection.
TEST_F(PanelUi, TheFindAndBuildCommandsAndTheCloseResetTheHostsSelection) {
  Open("t_junction.json");
  EXPECT_EQ(resets_, 0);
  PickInlet();
  EXPECT_EQ(resets_, 1);
  ClickControl(kSevenTolerances);
  ClickControl(kOneTolerance);
  EXPECT_EQ(resets_, 1);
  ClickControl(kBuildNetwork);
  EXPECT_EQ(resets_, 2);
  ui::test::Modal().ExpectSaveFile().Cancel();
  ClickControl(kExport);
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(resets_, 2);
  panel_.reset();
  EXPECT_EQ(resets_, 3);
}

TEST_F(PanelUi, FacesSelectedInTheHostReachTheListWhileThePanelLives) {
  Open("t_junction.json");
  ClickControl(kFindBodies);
  const auto inlet = FaceNear(-1, 0, 0);
  ASSERT_TRUE(inlet);
  hostSelection_(1, inlet);  // an edge: nothing
  EXPECT_EQ(Rows(kFaceList), 0);
  hostSelection_(2, inlet);
  EXPECT_EQ(Rows(kFaceList), 1);
  EXPECT_EQ(selected_.size(), 1u);
  // The panel let go of the host's notification when it went.
  const auto outlet = FaceNear(1, 0, 0);
  panel_.reset();
  EXPECT_EQ(hostSelection_.num_slots(), 0u);
  hostSelection_(2, outlet);
}

TEST_F(PanelUi, ConvertsTheTAndExportsAnArchiveItOpens) {
  Open("t_junction.json");
  PickInlet();
  // The found fluid body stands highlighted in the host's view.
  EXPECT_EQ(overlay_->Alive("highlight", true).size(), panel_->ShownFluidBodies().size());
  ClickControl(kBuildNetwork);
  // The network is drawn over the model: a polyline per curve, the nodes grey, the junction red.
  EXPECT_FALSE(overlay_->Alive("polyline", true).empty());
  int nodeSets = 0, junctionSets = 0;
  for (const auto& set : overlay_->Alive("points", true)) {
    nodeSets += set->colour == kNodeColour && set->values > 0;
    junctionSets += set->colour == kJunctionColour && set->values > 0;
  }
  EXPECT_EQ(nodeSets, 1);
  EXPECT_EQ(junctionSets, 1);
  EXPECT_EQ(overlay_->open, 0);
  // The component grid lists the network's three lines (a pipe each), the junction grid the T,
  // one column each after the heading column.
  EXPECT_EQ(panel_->UpperGrid()->GetCols() - 1, 3);
  EXPECT_EQ(panel_->LowerGrid()->GetCols() - 1, 1);
  EXPECT_GT(panel_->UpperGrid()->GetRows(), panel_->UpperGrid()->GetFixedRows());
  EXPECT_GT(ReadLengthScale(Text(kLengthEdit)), 0);  // the logic proposed one
  ASSERT_TRUE(Enabled(kExport));

  const auto archive = Folder() / "tee.cad2yk";
  panel_->SetExportPathChooser([archive] { return archive; });
  ui::test::Modal().ExpectMessageBox(L"text 317").Answer(IDOK);
  ClickControl(kExport);
  ASSERT_FALSE(ui::test::Modal().Records().empty());
  EXPECT_EQ(ui::test::Modal().Records().back().caption, services::ProductNameWithYear());
  ui::test::Modal().VerifyAndReset();
  EXPECT_TRUE(std::filesystem::is_regular_file(archive));
  EXPECT_EQ(panel_->LastExport(), ExportOutcome::kOpened);
  EXPECT_EQ(opened_, std::vector<std::filesystem::path>{archive});

  // A failed export opens nothing, not even the archive written before.
  const auto nowhere = Folder() / "missing" / "deeper" / "tee.cad2yk";
  panel_->SetExportPathChooser([nowhere] { return nowhere; });
  ui::test::Modal().ExpectMessageBox(L"text 318").Answer(IDOK);
  ClickControl(kExport);
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(panel_->LastExport(), ExportOutcome::kFailed);
  EXPECT_EQ(opened_.size(), 1u);
}

// The host's progress indicator as the conversion moves it.
class RecordingProgress : public znq_controls::IZNQProgressCtrl {
 public:
  void SetPos(double fraction) override { positions.push_back(fraction); }
  bool IsStopRequested() override { return stop; }
  void SetStopRequested(bool s) override { stop = s; }
  void SetText(const wchar_t* t) override { texts.push_back(t ? t : L"(null)"); }
  std::vector<double> positions;
  std::vector<std::wstring> texts;
  bool stop = false;
};

TEST_F(PanelUi, TheConversionMovesTheHostsIndicatorAndStopsWhenAsked) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop asked" : "run through");
    Open("t_junction.json");
    PickInlet();
    auto strip = std::make_shared<RecordingProgress>();
    strip->stop = stop;
    int made = 0;
    bool released = false;
    panel_->SetProgressMaker([&]() -> boost::shared_ptr<znq_controls::IZNQProgressCtrl> {
      ++made;
      return boost::shared_ptr<znq_controls::IZNQProgressCtrl>(strip.get(), [&released](auto*) { released = true; });
    });
    ClickControl(kBuildNetwork);
    ui::test::Modal().VerifyAndReset();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(released) << "the indicator is let go when the task ends";
    // From nothing with the task's own text, to the whole at the end.
    ASSERT_GE(strip->positions.size(), 2u);
    EXPECT_EQ(strip->positions.front(), 0);
    EXPECT_EQ(strip->positions.back(), 1);
    EXPECT_TRUE(std::is_sorted(strip->positions.begin(), strip->positions.end()));
    ASSERT_EQ(strip->texts.size(), 1u);
    EXPECT_FALSE(strip->texts[0].empty());
    if (stop) {
      // Cancelled after its first step: no network in the grids or over the model.
      EXPECT_EQ(strip->positions.size(), 3u);
      EXPECT_TRUE(overlay_->Alive("polyline", true).empty());
      EXPECT_LE(panel_->UpperGrid()->GetCols(), 1);
    } else {
      EXPECT_EQ(strip->positions, (std::vector<double>{0, 0.25, 0.5, 0.9, 1}));
      EXPECT_FALSE(overlay_->Alive("polyline", true).empty());
      EXPECT_EQ(panel_->UpperGrid()->GetCols() - 1, 3);
    }
    panel_.reset();
    overlay_ = std::make_shared<testing::RecordingOverlay>();
  }
}

// What the logic asks of the adapter: controls by kind (a kind without controls touches none),
// its messages through the host's message box (2 when that answers nothing), picking, the mode.
TEST_F(PanelUi, TheAdapterActsOnTheControlsOfAKindAndAnswersTheLogic) {
  Open("t_junction.json");
  cad_abstraction::IUI& ui = panel_->Adapter();
  const int ids[] = {kFindBodies, kBuildNetwork, kLevelSlider, kExport, kLengthEdit, kLengthSpin, kOneTolerance,
                     kSevenTolerances, kEditTolerances, kUseCadFaces, kFluidVolumes};
  auto states = [&] {
    std::vector<std::pair<bool, std::wstring>> out;
    for (int id : ids) out.emplace_back(Enabled(id), Text(id));
    return out;
  };
  const auto before = states();
  ui.EnableControl(10, false);
  ui.SetControlText(10, L"changed");
  ui.EnableControl(-1, false);
  EXPECT_EQ(states(), before) << "a kind without controls changes nothing";
  // Kind 1: the build button, then the slider; nothing else.
  ui.EnableControl(1, false);
  for (std::size_t i = 0; i < std::size(ids); ++i) {
    SCOPED_TRACE(ids[i]);
    const bool ofKind = ids[i] == kBuildNetwork || ids[i] == kLevelSlider;
    EXPECT_EQ(Enabled(ids[i]), ofKind ? false : before[i].first);
  }
  ui.EnableControl(1, true);
  EXPECT_TRUE(Enabled(kBuildNetwork));
  EXPECT_TRUE(Enabled(kLevelSlider));
  ui.SetControlText(0, L"Find them");
  EXPECT_EQ(Text(kFindBodies), L"Find them");
  EXPECT_EQ(Text(kExport), before[3].second);
  // Mode 0 hides the option box, which stays unchecked.
  EXPECT_EQ(ui.GetVariant(), 0);
  EXPECT_FALSE(IsWindowVisible(panel_->Control(kUseCadFaces)));
  EXPECT_FALSE(ui.UseCadFaces());
  ui.EnableFaceSelection(true);
  EXPECT_TRUE(ui.IsFaceSelectionEnabled());
  ui.EnableFaceSelection(false);
  EXPECT_FALSE(ui.IsFaceSelectionEnabled());
  // The host's answer comes back; none reads as 2.
  ui::test::Modal().ExpectMessageBox(L"Go on?").Answer(IDNO);
  EXPECT_EQ(ui.ShowMessage(L"Go on?", MB_YESNO | MB_ICONQUESTION), IDNO);
  ASSERT_FALSE(ui::test::Modal().Records().empty());
  EXPECT_EQ(ui::test::Modal().Records().back().caption, services::ProductNameWithYear());
  EXPECT_EQ(ui::test::Modal().Records().back().flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  ui::test::Modal().ExpectMessageBox(L"Unanswered").Answer(0);
  EXPECT_EQ(ui.ShowMessage(L"Unanswered", MB_OK), 2);
  ui::test::Modal().VerifyAndReset();
}

TEST_F(PanelUi, HostModeOneHandsTheTextToTheHost) {
  Open("t_junction.json", 1);
  EXPECT_TRUE(IsWindowVisible(panel_->Control(kUseCadFaces)));
  PickInlet();
  ClickControl(kBuildNetwork);
  ClickControl(kExport);  // no save dialog: an unscripted one would fail the test
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_FALSE(received_[0].empty());
  EXPECT_TRUE(panel_->ShowHelp());
  EXPECT_EQ(help_.back(), std::make_pair(21002, std::wstring(L"hlp_1D_elements_from_cad")));
}

TEST_F(PanelUi, TheOptionsStandInAFlyoutTitledWithThePanelsName) {
  Open("t_junction.json");
  // Button, options, the flyout's content, the flyout.
  const HWND options = GetParent(panel_->Control(kFindBodies));
  const HWND flyout = GetParent(GetParent(options));
  ASSERT_TRUE(flyout);
  EXPECT_EQ(GetParent(flyout), panel_->Window());
  bool titled = false;
  for (HWND c = GetWindow(flyout, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t text[64] = {};
    GetWindowTextW(c, text, 64);
    titled = titled || std::wstring(text) == PanelText(41669);
  }
  EXPECT_TRUE(titled);
  // The flyout takes the right column; the options fill its content.
  RECT column{}, inner{};
  GetWindowRect(flyout, &column);
  GetWindowRect(options, &inner);
  EXPECT_GT(inner.bottom - inner.top, (column.bottom - column.top) / 2);
  EXPECT_GE(inner.left, column.left);
  EXPECT_LE(inner.right, column.right);
}

TEST_F(PanelUi, HelpAndTheOptionBoxFollowTheMode) {
  for (int mode : {0, 2}) {
    Open("t_junction.json", mode);
    EXPECT_FALSE(IsWindowVisible(panel_->Control(kUseCadFaces)));
    EXPECT_EQ(panel_->ShowHelp(), mode == 0);
    panel_.reset();
  }
  ASSERT_EQ(help_.size(), 1u);
  EXPECT_EQ(help_[0], std::make_pair(21003, std::wstring(L"hlp_cad_to_morvant")));
}

TEST_F(PanelUi, PickedFacesGoWhenTheLastFluidVolumeGoes) {
  Open("t_junction.json");
  PickInlet();
  ClickControl(kFluidVolumes);
  ASSERT_TRUE(IsWindowVisible(panel_->FluidVolumeDialog()));
  const HWND volumes = panel_->Control(7182);
  ASSERT_EQ(SendMessageW(volumes, LB_GETCOUNT, 0, 0), 1);
  Input::Click(Input::At(volumes, 10, 4));
  Pump();
  Input::Key(VK_DELETE);
  Pump();
  // The last volume went: the dialog closed and the logic reset the panel to its first state,
  // the picked faces with it (the list is empty and the logic holds none); the find button
  // still works.
  EXPECT_FALSE(IsWindowVisible(panel_->FluidVolumeDialog()));
  EXPECT_EQ(panel_->Logic().GetFluidBodyCount(), 0u);
  EXPECT_EQ(Rows(kFaceList), 0);
  // The list the logic greyed paints on the light grey of disabled controls.
  EXPECT_EQ(ListBackground(kFaceList), RGB(0xF0, 0xF0, 0xF0));
  ASSERT_TRUE(Enabled(kFindBodies));
  ClickControl(kFindBodies);
  EXPECT_EQ(panel_->Logic().GetFluidBodyCount(), 1u);
  EXPECT_EQ(Rows(kFaceList), 0);
}

TEST_F(PanelUi, TheColumnsKeepTheDraggedShare) {
  Open("t_junction.json");
  RECT client{};
  GetClientRect(panel_->Window(), &client);
  const int bar = FirstPaneSize(client.right, 0.75) + kSplitterBar / 2;
  const int y = client.bottom / 2;
  Input::Drag({Input::At(panel_->Window(), bar, y), Input::At(panel_->Window(), bar - 100, y),
               Input::At(panel_->Window(), client.right * 6 / 10, y)});
  Pump();
  EXPECT_NEAR(panel_->OuterProportion(), 0.6, 0.01);
  MoveWindow(frame_, 0, 0, 1500, 600, TRUE);
  panel_->OnParentResized();
  Pump();
  RECT grid{};
  GetWindowRect(panel_->UpperGrid()->GetHwnd(), &grid);
  RECT whole{};
  GetClientRect(panel_->Window(), &whole);
  EXPECT_NEAR(static_cast<double>(grid.right - grid.left) / whole.right, 0.6, 0.01);
}

// Narrowed to a task pane's width the panel stacks the grids above the options, across the
// whole width; a drag on the bar between them changes no share, and widened again the panel
// stands side by side with the share it had.
TEST_F(PanelUi, ANarrowPanelStacksItsGridsAboveTheOptions) {
  Open("t_junction.json");
  MoveWindow(frame_, 0, 0, 320, 740, TRUE);
  panel_->OnParentResized();
  Pump();
  RECT whole{}, upper{}, lower{}, options{};
  GetClientRect(panel_->Window(), &whole);
  ASSERT_LT(whole.right, 474);
  auto place = [&](HWND h, RECT& r) {
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, panel_->Window(), reinterpret_cast<POINT*>(&r), 2);
  };
  place(panel_->UpperGrid()->GetHwnd(), upper);
  place(panel_->LowerGrid()->GetHwnd(), lower);
  place(GetParent(GetParent(GetParent(panel_->Control(kFindBodies)))), options);  // the flyout
  EXPECT_EQ(upper.right - upper.left, whole.right);
  EXPECT_EQ(lower.right - lower.left, whole.right);
  EXPECT_EQ(upper.bottom, lower.top);
  EXPECT_GT(upper.bottom - upper.top, 100);
  EXPECT_EQ(options.top, lower.bottom + kSplitterBar);
  EXPECT_EQ(options.bottom, whole.bottom);
  EXPECT_EQ(options.right - options.left, whole.right);
  EXPECT_TRUE(IsWindowVisible(panel_->Control(kExport)));
  const int gap = (lower.bottom + options.top) / 2;
  Input::Drag({Input::At(panel_->Window(), whole.right / 2, gap), Input::At(panel_->Window(), 40, gap - 60)});
  Pump();
  EXPECT_DOUBLE_EQ(panel_->OuterProportion(), 0.75);
  RECT after{};
  place(panel_->UpperGrid()->GetHwnd(), after);
  EXPECT_TRUE(EqualRect(&after, &upper)) << "the drag moved the grids";
  MoveWindow(frame_, 0, 0, 1000, 520, TRUE);
  panel_->OnParentResized();
  Pump();
  place(panel_->UpperGrid()->GetHwnd(), upper);
  GetClientRect(panel_->Window(), &whole);
  EXPECT_EQ(upper.right, FirstPaneSize(whole.right, 0.75));
  EXPECT_EQ(upper.bottom, FirstPaneSize(whole.bottom, 0.5));
}

}  // namespace
}  // namespace engineering::cad_to_1d

namespace engineering::cad_to_1d {
namespace {

std::vector<UINT> MenuIds(const ui::test::ModalRecord& record) {
  std::vector<UINT> ids;
  for (const auto& item : record.items) ids.push_back(item.id);
  return ids;
}

TEST_F(PanelUi, TheUpperGridMenuOffersWhatTheSelectionAllows) {
  Open("t_junction.json");
  PickInlet();
  ClickControl(kBuildNetwork);
  const HWND grid = panel_->UpperGrid()->GetHwnd();
  RECT cell{};
  ASSERT_TRUE(panel_->UpperGrid()->GetCellRect(1, 1, cell));
  const POINT at = Input::At(grid, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  // The items follow the logic's answer for the selection: copy and copy all always, remove
  // for one or more components, merge for several.
  ui::test::Modal().ExpectMenu().Dismiss();
  Input::RightClick(Input::At(grid, 5, 200));
  Pump();
  ASSERT_FALSE(ui::test::Modal().Records().empty());
  const int selection = panel_->Logic().GetComponentSelection();
  std::vector<UINT> expected{5062, 5064};
  if (selection == 1 || selection == 2) expected.push_back(6534);
  if (selection == 2) expected.push_back(6535);
  EXPECT_EQ(MenuIds(ui::test::Modal().Records().back()), expected);
  ui::test::Modal().VerifyAndReset();
  // One component selected: remove it through the menu.
  Input::Click(at);
  Pump();
  ASSERT_EQ(panel_->Logic().GetComponentSelection(), 1);
  const int columns = panel_->UpperGrid()->GetCols();
  ui::test::Modal().ExpectMenu().Choose(6534);
  Input::RightClick(at);
  Pump();
  EXPECT_EQ(MenuIds(ui::test::Modal().Records().back()), (std::vector<UINT>{5062, 5064, 6534}));
  ui::test::Modal().VerifyAndReset();
  EXPECT_LT(panel_->UpperGrid()->GetCols(), columns);
}

TEST_F(PanelUi, DeleteWithoutASelectedFaceRemovesNothing) {
  Open("t_junction.json");
  PickInlet();
  SetFocus(panel_->Control(kFaceList));
  Input::Key(VK_DELETE);
  Pump();
  EXPECT_EQ(Rows(kFaceList), 1);
}

// A selected picked face goes with the Delete key, and the logic forgets it; the list's menu
// asked from the keyboard removes the next one.
TEST_F(PanelUi, TheDeleteKeyAndTheKeyboardMenuRemoveTheSelectedFace) {
  Open("t_junction.json");
  PickInlet();
  const auto outlet = FaceNear(1, 0, 0);
  ASSERT_TRUE(outlet);
  EXPECT_EQ(panel_->OnHostSelection(2, outlet), 0);
  ASSERT_EQ(Rows(kFaceList), 2);
  const HWND list = panel_->Control(kFaceList);
  auto rowText = [list](int row) {
    wchar_t buffer[256] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer));
    return std::wstring(buffer);
  };
  const std::wstring first = rowText(0), second = rowText(1);
  ASSERT_TRUE(panel_->Logic().FindFace(CZNQString(first)));
  Input::Click(Input::At(list, 10, 4));
  ASSERT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  Input::Key(VK_DELETE);
  Pump();
  ASSERT_EQ(Rows(kFaceList), 1);
  EXPECT_EQ(rowText(0), second);
  EXPECT_FALSE(panel_->Logic().FindFace(CZNQString(first))) << "the logic still holds the removed face";
  ui::test::Advance(1000);  // a click of its own, not the second of a double click
  Input::Click(Input::At(list, 10, 4));
  ASSERT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  ui::test::Modal().ExpectMenu().Choose(6396);
  Input::Key(VK_APPS);
  Pump();
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(Rows(kFaceList), 0);
  EXPECT_FALSE(panel_->Logic().FindFace(CZNQString(second)));
}

TEST_F(PanelUi, ThePickedFacesMenuRemovesTheSelectedFace) {
  Open("t_junction.json");
  PickInlet();
  const HWND list = panel_->Control(kFaceList);
  // No row selected: the item is greyed and nothing is removed.
  ui::test::Modal().ExpectMenu().Dismiss();
  Input::RightClick(Input::At(list, 10, 30));
  Pump();
  ASSERT_FALSE(ui::test::Modal().Records().empty());
  const auto& items = ui::test::Modal().Records().back().items;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, 6396u);
  EXPECT_TRUE(items[0].grayed);
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(Rows(kFaceList), 1);
  Input::Click(Input::At(list, 10, 4));
  Pump();
  ui::test::Modal().ExpectMenu().Choose(6396);
  Input::RightClick(Input::At(list, 10, 4));
  Pump();
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(Rows(kFaceList), 0);
}

}  // namespace
}  // namespace engineering::cad_to_1d

namespace engineering::cad_to_1d {
namespace {

TEST_F(PanelUi, ThePanelHostBuildsThePanelFromTheHostsObjects) {
  auto provider = boost::make_shared<Provider>([this] { return MakeHost("t_junction.json"); });
  {
    testing::FactorySession session(provider);
    ASSERT_TRUE(session.Frame()) << (session.HasControl() ? "a control without the CAD-to-1D frame" : "no control");
    CadTo1DPanel* panel = session.Frame()->Panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(IsWindowVisible(panel->Window()));
    // The panel fills its frame and follows it.
    RECT frameRect{}, panelRect{};
    GetClientRect(session.Frame()->m_hWnd, &frameRect);
    GetClientRect(panel->Window(), &panelRect);
    EXPECT_EQ(panelRect.right, frameRect.right);
    EXPECT_EQ(panelRect.bottom, frameRect.bottom);
    session.ResizeHost(1100, 700);
    GetClientRect(session.Frame()->m_hWnd, &frameRect);
    GetClientRect(panel->Window(), &panelRect);
    EXPECT_EQ(panelRect.right, frameRect.right);
    // A person finds the fluid bodies in the panel the host made.
    const HWND find = panel->Control(kFindBodies);
    RECT r{};
    GetClientRect(find, &r);
    Input::Click(Input::At(find, r.right / 2, r.bottom / 2));
    Pump();
    EXPECT_FALSE(panel->ShownFluidBodies().empty());
    // The conversion there shows its progress at the bottom of the host's frame for as long as
    // it runs: afterwards neither the strip nor its room is left.
    auto children = [](HWND parent) {
      int n = 0;
      for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
      return n;
    };
    const HWND outer = session.Frame()->Owner()->m_hWnd;
    const int before = children(outer);
    RECT stack{};
    GetWindowRect(session.Frame()->m_hWnd, &stack);
    const auto inlet = FaceNear(-1, 0, 0, panel);
    ASSERT_TRUE(inlet);
    EXPECT_EQ(panel->OnHostSelection(2, inlet), 0);
    const HWND build = panel->Control(kBuildNetwork);
    GetClientRect(build, &r);
    Input::Click(Input::At(build, r.right / 2, r.bottom / 2));
    Pump();
    EXPECT_EQ(panel->UpperGrid()->GetCols() - 1, 3) << "the network is built";
    EXPECT_EQ(children(outer), before);
    RECT after{};
    GetWindowRect(session.Frame()->m_hWnd, &after);
    EXPECT_EQ(after.bottom, stack.bottom);
    EXPECT_TRUE(session.Help());
    EXPECT_EQ(help_.back(), (std::pair<int, std::wstring>{21003, L"hlp_cad_to_morvant"}));
  }
  EXPECT_EQ(provider->made, 1);
  // The CAD application heard of the close once.
  EXPECT_EQ(provider->closing.told, 1);
  // Without the host application's first object the factory makes no CAD-to-1D panel.
  testing::FactorySession without(provider, false);
  EXPECT_FALSE(without.Frame());
  EXPECT_EQ(provider->made, 1);
  EXPECT_EQ(provider->closing.told, 1);
}

// The panel host library as the CAD host loads it. Its module keeps its keyboard hook for the
// process's life once it made a control: a first request before the counts are taken leaves
// only what the test itself makes to be counted.
class PanelLibrary : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    std::string error;
    testing::OpenFromLibrary(boost::make_shared<Provider>(nullptr), error);
    ui::test::Desktop::SetUp();
  }
};

TEST_F(PanelLibrary, AsksTheCadApplicationForThePanel) {
  // The library as the CAD host loads it carries the CAD-to-1D entry: it asks the provider for
  // the panel in a window of its own control (the stand-in frame would never ask).
  auto provider = boost::make_shared<Provider>(nullptr);
  std::string error;
  testing::OpenFromLibrary(provider, error);
  EXPECT_EQ(provider->made, 1) << error;
  EXPECT_TRUE(provider->lastParent);
  // The frame that could not make its panel is dropped, and says so once.
  EXPECT_EQ(provider->closing.told, 1);
}

TEST_F(PanelUi, APanelThatCannotStartLeavesNoFrame) {
  // No resource library: the logic refuses to start, and the host drops the frame.
  auto provider = boost::make_shared<Provider>([this] {
    PanelHost h = MakeHost("t_junction.json");
    h.resourceFolder = (Folder() / "nowhere").wstring();
    return h;
  });
  testing::FactorySession session(provider);
  EXPECT_EQ(provider->made, 1);
  EXPECT_FALSE(session.Frame());
}

}  // namespace
}  // namespace engineering::cad_to_1d

namespace engineering::cad_to_1d {
namespace {

// An open project that answers as told and records what the adapter asked.
class RecordingProject : public ICadTo1DProject {
 public:
  struct Component : IZNQUnknown {
    explicit Component(int id) : id(id) {}
    long QueryInterface(boost::any&) override { return znq_result::not_supported; }
    int id;
  };
  bool TestBodyKind(int test, int part) override {
    const auto it = tests.find({test, part});
    return it != tests.end() && it->second;
  }
  bool IsOfBodyKind(const boost::shared_ptr<IZNQEntity>& entity, int kind) override {
    kindsAsked.push_back(kind);
    return entity && kind == bodyKind;
  }
  std::optional<double> GetModelNumber(int id) override {
    numbersAsked.push_back(id);
    return id == 600 ? number600 : std::nullopt;
  }
  bool GetModelFlag() override { return flag; }
  std::vector<int> LookUpHostObject(const boost::shared_ptr<IZNQUnknown>& object) override {
    if (!object) return {};
    const int first = firstId;
    if (firstId >= 0) firstId += 100;
    return {first};
  }
  boost::shared_ptr<IZNQUnknown> FindComponent(int id) override {
    return withComponents ? boost::make_shared<Component>(id) : nullptr;
  }
  bool GetComponentText(const boost::shared_ptr<IZNQUnknown>& component, int which, CZNQString& text) override {
    const auto* c = dynamic_cast<Component*>(component.get());
    if (!c || (which == 1 && !withNames)) return false;
    text = (which == 0 ? L"uuid-" : L"name-") + std::to_wstring(c->id);
    return true;
  }
  bool LookUpEntity(const boost::shared_ptr<IZNQEntity>& entity, std::vector<int>& ids) override {
    if (!entity || !object) return false;
    ids = {999};
    return true;
  }
  boost::shared_ptr<IZNQEntity> GetObject(int id) override {
    objectsAsked.push_back(id);
    return object;
  }

  std::map<std::pair<int, int>, bool> tests{{{1, 0}, true}};
  int bodyKind = 1;
  std::optional<double> number600;
  bool flag = false;
  int firstId = 40;
  bool withComponents = true;
  bool withNames = true;  // the components' second text
  boost::shared_ptr<IZNQEntity> object;
  std::vector<int> kindsAsked, numbersAsked, objectsAsked;
};

TEST_F(PanelUi, OnlyBodiesOfTheKindsTheProjectAllowsTakePart) {
  const struct {
    std::map<std::pair<int, int>, bool> tests;
    int bodyKind;
    bool found;
  } cases[] = {
      {{{{1, 0}, true}}, 1, true},
      {{{{1, 0}, true}}, 2, false},
      {{{{2, 0}, true}, {{2, 1}, true}}, 2, true},
      {{{{2, 0}, true}}, 2, false},  // both parts of the second test must answer yes
      {{{{2, 1}, true}}, 2, false},
      {{{{3, 0}, true}}, 4, true},
      {{{{3, 0}, true}}, 3, false},  // the third test allows kind 4, not 3
      {{}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "body kind " << c.bodyKind << ", tests " << c.tests.size());
    auto project = std::make_shared<RecordingProject>();
    project->tests = c.tests;
    project->bodyKind = c.bodyKind;
    project_ = project;
    Open("t_junction.json");
    if (!c.found) ui::test::Modal().ExpectMessageBox(L"text 319").Answer(IDOK);
    ClickControl(kFindBodies);
    ui::test::Modal().VerifyAndReset();
    EXPECT_EQ(panel_->ShownFluidBodies().empty(), !c.found);
    panel_.reset();
  }
  // Every allowed kind is asked, in the project's order.
  auto project = std::make_shared<RecordingProject>();
  project->tests = {{{1, 0}, true}, {{2, 0}, true}, {{2, 1}, true}, {{3, 0}, true}};
  project->bodyKind = 5;
  project_ = project;
  Open("t_junction.json");
  ui::test::Modal().ExpectMessageBox(L"text 319").Answer(IDOK);
  ClickControl(kFindBodies);
  ui::test::Modal().VerifyAndReset();
  ASSERT_GE(project->kindsAsked.size(), 3u);
  EXPECT_EQ(std::vector<int>(project->kindsAsked.begin(), project->kindsAsked.begin() + 3), (std::vector<int>{1, 2, 4}));
}

TEST_F(PanelUi, APanelWithoutAProjectFindsNoBody) {
  project_ = nullptr;
  std::string error;
  PanelHost h = MakeHost("t_junction.json");
  h.project = nullptr;
  panel_ = CadTo1DPanel::Create(frame_, h, error);
  ASSERT_TRUE(panel_) << error;
  ui::test::Modal().ExpectMessageBox(L"text 319").Answer(IDOK);
  ClickControl(kFindBodies);
  ui::test::Modal().VerifyAndReset();
  EXPECT_TRUE(panel_->ShownFluidBodies().empty());
}

// A name as the elements text writes it: its UTF-16 units in a list (this one still open).
std::string Utf16Units(const std::string& ascii) {
  std::string out = "\"Name\":[";
  for (std::size_t i = 0; i < ascii.size(); ++i) out += (i ? "," : "") + std::to_string(static_cast<int>(ascii[i]));
  return out;
}

// The elements text the host receives in mode 1 after the T was converted.
std::string ElementsText(const std::vector<std::wstring>& received) {
  return received.empty() ? std::string() : std::string(received.back().begin(), received.back().end());
}

TEST_F(PanelUi, TheElementsTextTakesTheProjectsNumberFlagAndFaceTexts) {
  const struct {
    std::optional<double> number;
    bool flag;
    int firstId;
    bool components;
    bool names;
    const char* roughness;
    const char* thermal;
    bool faceTexts;
  } cases[] = {
      {0.25, true, 40, true, true, "\"Roughness\",\"Value\":0.25", "\"HasThermalConnection\",\"Value\":true", true},
      {std::nullopt, false, 40, true, true, "\"Roughness\",\"Value\":0.0", "\"HasThermalConnection\",\"Value\":false", true},
      // A negative first id numbers no face; a face without a component, or whose component
      // has no second text, is not known.
      {0.5, false, -1, true, true, "\"Roughness\",\"Value\":0.5", "\"HasThermalConnection\",\"Value\":false", false},
      // 0 is a face id like any other.
      {0.75, false, 0, true, true, "\"Roughness\",\"Value\":0.75", "\"HasThermalConnection\",\"Value\":false", true},
      {0.5, false, 40, false, true, "\"Roughness\",\"Value\":0.5", "\"HasThermalConnection\",\"Value\":false", false},
      {0.5, false, 40, true, false, "\"Roughness\",\"Value\":0.5", "\"HasThermalConnection\",\"Value\":false", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roughness);
    auto project = std::make_shared<RecordingProject>();
    project->number600 = c.number;
    project->flag = c.flag;
    project->firstId = c.firstId;
    project->withComponents = c.components;
    project->withNames = c.names;
    project_ = project;
    received_.clear();
    Open("t_junction.json", 1);
    PickInlet();
    ClickControl(kBuildNetwork);
    ClickControl(kExport);
    const std::string text = ElementsText(received_);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find(c.roughness), std::string::npos) << text.substr(0, 600);
    EXPECT_NE(text.find(c.thermal), std::string::npos);
    // The faces are numbered from the first id on (the body's second face is the first id and
    // one); the component texts name them.
    const std::string second = std::to_string(c.firstId + 1);
    EXPECT_EQ(text.find("\"Uuid\":\"uuid-" + second + "\"") != std::string::npos, c.faceTexts);
    EXPECT_EQ(text.find("\"Uuid\":\"uuid-") != std::string::npos, c.faceTexts);
    EXPECT_EQ(text.find(Utf16Units("name-" + second) + "]") != std::string::npos, c.faceTexts);
    EXPECT_NE(std::find(project->numbersAsked.begin(), project->numbersAsked.end(), 600), project->numbersAsked.end());
    panel_.reset();
  }
}

TEST_F(PanelUi, WithTheCadFacesOptionTheEndFacesAreTheProjectsObjects) {
  auto project = std::make_shared<RecordingProject>();
  project_ = project;
  Open("t_junction.json", 1);
  PickInlet();
  project->object = FaceNear(-1, 0, 0);
  ClickControl(kBuildNetwork);
  ClickControl(kUseCadFaces);
  ASSERT_EQ(SendMessageW(panel_->Control(kUseCadFaces), BM_GETCHECK, 0, 0), BST_CHECKED);
  ClickControl(kExport);
  const std::string text = ElementsText(received_);
  ASSERT_FALSE(text.empty());
  // The end faces' keys (the ids the project numbered from 40) were asked for, and the object's
  // own ids and texts describe them.
  ASSERT_FALSE(project->objectsAsked.empty());
  for (int key : project->objectsAsked) EXPECT_GE(key, 40);
  EXPECT_NE(text.find("\"Uuid\":\"uuid-999\""), std::string::npos);
  EXPECT_NE(text.find(Utf16Units("name-999") + "]"), std::string::npos);
}

}  // namespace
}  // namespace engineering::cad_to_1d

namespace engineering::cad_to_1d {
namespace {

// The highlighted bodies the view shows.
std::vector<const IZNQTopolBody*> Highlighted(const testing::RecordingOverlay& overlay) {
  std::vector<const IZNQTopolBody*> out;
  for (const auto& object : overlay.Alive("highlight", true)) out.push_back(object->body);
  return out;
}

TEST_F(PanelUi, ARemovedFluidVolumeRowTakesItsPlaceNotItsNumber) {
  Open("straight_pipe.json+mitre_90.json+cone_7.json");
  ClickControl(kFindBodies);
  const auto bodies = panel_->ShownFluidBodies();
  ASSERT_EQ(bodies.size(), 3u);
  ClickControl(kFluidVolumes);
  const HWND list = panel_->Control(kVolumeList);
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
  auto clickRow = [&](int row, int x = 10) { ClickListRow(list, row, x); };
  auto rowText = [&](int row) {
    wchar_t text[64] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return std::wstring(text);
  };
  // The second of three rows goes: the logic removes index 1; the rows left keep their numbers.
  clickRow(1);
  EXPECT_EQ(Highlighted(*overlay_), std::vector<const IZNQTopolBody*>{bodies[1].get()});
  Input::Key(VK_DELETE);
  Pump();
  EXPECT_EQ(panel_->Logic().GetFluidBodyCount(), 2u);
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(rowText(0), std::wstring(PanelText(5649)) + L"<1>");
  EXPECT_EQ(rowText(1), std::wstring(PanelText(5649)) + L"<3>");
  // The row showing 3 now stands at index 1: it is the third body, and removing it removes index 1.
  clickRow(1, 40);  // away from the first click, which would make a double click
  EXPECT_EQ(Highlighted(*overlay_), std::vector<const IZNQTopolBody*>{bodies[2].get()});
  Input::Key(VK_DELETE);
  Pump();
  ASSERT_EQ(panel_->Logic().GetFluidBodyCount(), 1u);
  clickRow(0, 70);
  EXPECT_EQ(Highlighted(*overlay_), std::vector<const IZNQTopolBody*>{bodies[0].get()});
  // The last row gone, the dialog closes as its OK does.
  Input::Key(VK_DELETE);
  Pump();
  EXPECT_EQ(panel_->Logic().GetFluidBodyCount(), 0u);
  EXPECT_FALSE(IsWindowVisible(panel_->FluidVolumeDialog()));
  EXPECT_TRUE(IsWindowVisible(panel_->Control(kFindBodies)));
}

// The fluid-volume dialog's OK takes the selected volume's highlight away and gives the options
// back, the volumes all kept.
TEST_F(PanelUi, TheFluidVolumeDialogsOkTakesTheHighlightAway) {
  Open("straight_pipe.json+mitre_90.json");
  ClickControl(kFindBodies);
  const auto bodies = panel_->ShownFluidBodies();
  ASSERT_EQ(bodies.size(), 2u);
  ClickControl(kFluidVolumes);
  const HWND list = panel_->Control(kVolumeList);
  ASSERT_TRUE(IsWindowVisible(panel_->FluidVolumeDialog()));
  EXPECT_FALSE(IsWindowVisible(panel_->Control(kFindBodies)));
  ClickListRow(list, 1);
  ASSERT_EQ(Highlighted(*overlay_), std::vector<const IZNQTopolBody*>{bodies[1].get()});
  const HWND ok = GetDlgItem(panel_->FluidVolumeDialog(), kOk);
  RECT r{};
  GetClientRect(ok, &r);
  Input::Click(Input::At(ok, r.right / 2, r.bottom / 2));
  Pump();
  EXPECT_TRUE(Highlighted(*overlay_).empty());
  EXPECT_FALSE(IsWindowVisible(panel_->FluidVolumeDialog()));
  EXPECT_TRUE(IsWindowVisible(panel_->Control(kFindBodies)));
  EXPECT_EQ(panel_->Logic().GetFluidBodyCount(), 2u);
}

TEST_F(PanelUi, TheDialogsOkStandsInTheRightQuarterOfTheBottomRow) {
  Open("t_junction.json");
  PickInlet();
  const OptionsMetrics m = OptionsMetrics::ForScreen();
  for (const int opener : {int{kFluidVolumes}, int{kEditTolerances}}) {
    SCOPED_TRACE(opener);
    if (opener == kEditTolerances) ClickControl(kSevenTolerances);
    ClickControl(opener);
    const HWND dialog = opener == kFluidVolumes ? panel_->FluidVolumeDialog() : panel_->ToleranceDialog();
    ASSERT_TRUE(IsWindowVisible(dialog));
    RECT client{};
    GetClientRect(dialog, &client);
    const RECT expected = DialogOkRect(client, m.margin, m.row);
    const HWND ok = GetDlgItem(dialog, 1);
    RECT okRect{};
    GetWindowRect(ok, &okRect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&okRect), 2);
    EXPECT_EQ(okRect.left, expected.left);
    EXPECT_EQ(okRect.top, expected.top);
    EXPECT_EQ(okRect.right, expected.right);
    EXPECT_EQ(okRect.bottom, expected.bottom);
    // Left of the button the dialog stays; on it, the dialog goes.
    Input::Click(Input::At(dialog, expected.left - 3 * m.margin, (expected.top + expected.bottom) / 2));
    Pump();
    EXPECT_TRUE(IsWindowVisible(dialog));
    Input::Click(Input::At(dialog, (expected.left + expected.right) / 2, (expected.top + expected.bottom) / 2));
    Pump();
    EXPECT_FALSE(IsWindowVisible(dialog));
  }
}

}  // namespace
}  // namespace engineering::cad_to_1d
