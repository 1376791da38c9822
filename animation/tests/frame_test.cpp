// The animation frame on the virtual clock: the play-state by command table of enabled and
// checked states, the capture frame's blink and what it reports, the delayed command update
// and which panel it refreshes, the view settings a recording changes and puts back, a
// recording through the toolbar, the output folder command, and the frame's and its handler's
// ends.
#include <sys/wait.h>

#include <fstream>

#include "animation/tests/editor_fixture.h"
#include "platform/base/text.h"
#include "platform/testgroup/virtual_slot.h"

namespace motiqa::testing {
namespace {

bool Enabled(CAnimationFrame* f, UINT id) { return f->Toolbar().SendMessage(TB_ISBUTTONENABLED, id) != 0; }
bool Checked(CAnimationFrame* f, UINT id) { return f->Toolbar().SendMessage(TB_ISBUTTONCHECKED, id) != 0; }

class FrameTest : public EditorTest {};

TEST_F(FrameTest, CommandStatesFollowThePlayState) {
  ASSERT_TRUE(Open());
  animation->Settings().filePath = (Folder() / "states.gif").wstring();
  struct Row {
    const char* state;
    std::function<void()> enter;
    bool play, playChecked, pause, pauseChecked, stop, record, recordChecked, capture, apply;
  };
  std::vector<Row> rows{
      {"idle", [] {}, true, false, false, false, false, true, false, true, true},
      {"playing", [&] { frame->OnPlay(); }, false, true, true, false, true, true, false, true, false},
      {"paused", [&] { frame->OnPause(); }, true, false, true, true, true, true, false, true, false},
      {"stopped", [&] { frame->OnStop(); }, true, false, false, false, false, true, false, true, true},
      // The core plays while it records: Play shows checked.
      {"recording", [&] { frame->OnRecord(); }, false, true, true, false, true, false, true, false, false},
      {"recording paused", [&] { frame->OnPause(); }, false, false, true, true, true, true, false, false, false},
  };
  for (const Row& r : rows) {
    r.enter();
    ui::test::Advance(400);  // the delayed command update
    EXPECT_EQ(Enabled(frame, ID_PLAY), r.play) << r.state;
    EXPECT_EQ(Checked(frame, ID_PLAY), r.playChecked) << r.state;
    EXPECT_EQ(Enabled(frame, ID_PAUSE), r.pause) << r.state;
    EXPECT_EQ(Checked(frame, ID_PAUSE), r.pauseChecked) << r.state;
    EXPECT_EQ(Enabled(frame, ID_STOP), r.stop) << r.state;
    EXPECT_EQ(Enabled(frame, ID_RECORD), r.record) << r.state;
    EXPECT_EQ(Checked(frame, ID_RECORD), r.recordChecked) << r.state;
    EXPECT_EQ(Enabled(frame, ID_CAPTURE_RECT), r.capture) << r.state;
    EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(frame->Toolbar().m_hWnd, ID_APPLY)) != 0, r.apply) << r.state;
  }
  frame->OnStop();
}

TEST_F(FrameTest, TheDelayedUpdateComesAfter400Milliseconds) {
  ASSERT_TRUE(Open());
  frame->OnPlay();
  ui::test::Advance(399);
  EXPECT_TRUE(Enabled(frame, ID_PLAY));  // not yet updated
  ui::test::Advance(1);
  EXPECT_FALSE(Enabled(frame, ID_PLAY));
  frame->OnStop();
}

TEST_F(FrameTest, ACommandRefreshesTheActivePanelAndItsOwn) {
  ASSERT_TRUE(Open());
  CAnimationFrame* first = frame;
  auto second = standin::animation::MakeHeatsinkAnimation();
  auto otherContainer = boost::make_shared<PanelContainer>();
  ShowAnimationDialog(L"Second", second, true, false, true, otherContainer);
  CAnimationFrame* other = CMotiqaApp::Get().activeFrame;
  ASSERT_NE(other, first);
  // The active panel's Play shows a stale state that only a refresh puts right.
  other->Toolbar().SendMessage(TB_ENABLEBUTTON, ID_PLAY, FALSE);
  // The first panel's command, while the second panel is the active one.
  first->OnPlay();
  ui::test::Advance(400);
  EXPECT_FALSE(Enabled(first, ID_PLAY));
  EXPECT_TRUE(Checked(first, ID_PLAY));
  EXPECT_TRUE(Enabled(other, ID_PLAY));  // refreshed too
  first->OnStop();
  otherContainer->lastSite->Close();
  ui::test::Pump();
  second->SetHandler(nullptr);
}

TEST_F(FrameTest, ClosingAnInactivePanelLeavesTheActiveFrame) {
  ASSERT_TRUE(Open());
  auto second = standin::animation::MakeHeatsinkAnimation();
  auto otherContainer = boost::make_shared<PanelContainer>();
  ShowAnimationDialog(L"Second", second, true, false, true, otherContainer);
  CAnimationFrame* other = CMotiqaApp::Get().activeFrame;
  ASSERT_NE(other, frame);
  container->lastSite->Close();  // the first panel, not the active one
  ui::test::Pump();
  EXPECT_EQ(CMotiqaApp::Get().activeFrame, other);
  otherContainer->lastSite->Close();
  ui::test::Pump();
  EXPECT_EQ(CMotiqaApp::Get().activeFrame, nullptr);
  second->SetHandler(nullptr);
}

TEST_F(FrameTest, TheHandlerForgetsItsFrameWhenTheWindowGoes) {
  ASSERT_TRUE(Open());
  auto handler = frame->Handler();
  ASSERT_EQ(handler->Frame(), frame);
  container->lastSite->Close();
  ui::test::Pump();
  EXPECT_EQ(handler->Frame(), nullptr);
  // A late report reaches nothing.
  EXPECT_EQ(handler->OnTime(500), 0);
  EXPECT_EQ(handler->OnEnded(true), 0);
}

TEST_F(FrameTest, TheCaptureFrameBlinksWhileRecordingAndStopsOnPause) {
  ASSERT_TRUE(Open());
  animation->Settings().filePath = (Folder() / "blink.gif").wstring();
  auto capture = animation->GetDocument()->GetCaptureFrame();
  frame->OnRecord();
  ASSERT_TRUE(animation->IsRecording());
  EXPECT_TRUE(capture->IsShown());
  const bool start = capture->GetHighlight();
  ui::test::Advance(499);
  EXPECT_EQ(capture->GetHighlight(), start);
  ui::test::Advance(1);
  EXPECT_EQ(capture->GetHighlight(), !start);
  ui::test::Advance(500);
  EXPECT_EQ(capture->GetHighlight(), start);
  frame->OnPause();
  EXPECT_TRUE(capture->GetHighlight());  // paused: highlighted, no blinking
  ui::test::Advance(2000);
  EXPECT_TRUE(capture->GetHighlight());
  frame->OnPause();
  EXPECT_FALSE(capture->GetHighlight());  // blinking again from the dark phase
  ui::test::Advance(500);
  EXPECT_TRUE(capture->GetHighlight());
  frame->OnStop();
  EXPECT_FALSE(frame->IsBlinking());
}

// The core reports through ten handler operations in a fixed order after those of its base.
TEST(AnimPlotEventsHandler, OperationsStandInTheirSlots) {
  using H = IZNQAnimationPlotHandler;
  using tarnwell_test::VirtualSlot;
  const int first = VirtualSlot(&H::OnDuration);
  ASSERT_GE(first, 0);
  const int order[] = {VirtualSlot(&H::OnDuration),     VirtualSlot(&H::OnTime),         VirtualSlot(&H::OnFrameRate),
                       VirtualSlot(&H::OnPointAdded),   VirtualSlot(&H::OnPointRemoved), VirtualSlot(&H::OnPointChanged),
                       VirtualSlot(&H::OnPointsLinked), VirtualSlot(&H::OnPointsUnlinked), VirtualSlot(&H::OnLockChanged),
                       VirtualSlot(&H::OnEnded)};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(order[i] - first, i) << i;
}

TEST_F(FrameTest, TheCaptureFrameTellsTheSettingsWhatTheUserGaveIt) {
  ASSERT_TRUE(Open());
  const auto doc = animation->GetDocument();
  auto& settings = animation->Settings();
  const RECT dragged{12, 34, 256, 198};
  standin::animation::DragCaptureFrame(doc, dragged);
  EXPECT_EQ(settings.rect.left, 12);
  EXPECT_EQ(settings.rect.top, 34);
  EXPECT_EQ(settings.rect.right, 256);
  EXPECT_EQ(settings.rect.bottom, 198);
  for (bool whole : {true, false, true}) {
    standin::animation::SwitchCaptureFrameWholeView(doc, whole);
    EXPECT_EQ(settings.wholeView, whole);
  }
  // Once the panel is gone, the frame hears nothing more.
  container->lastSite->Close();
  ui::test::Pump();
  standin::animation::DragCaptureFrame(doc, RECT{1, 2, 3, 4});
  standin::animation::SwitchCaptureFrameWholeView(doc, false);
  EXPECT_EQ(settings.rect.right, 256);
  EXPECT_TRUE(settings.wholeView);
}

// Record pressed on the toolbar in full mode: a floating panel goes compact and is refitted; a
// panel the host holds docked keeps its form and its window.
TEST_F(FrameTest, RecordLeavesFullModeUnlessThePanelIsDocked) {
  struct Row {
    bool docked, fullAfter, refitted;
  };
  for (const Row& r : {Row{false, false, true}, Row{true, true, false}}) {
    SCOPED_TRACE(r.docked ? "docked" : "floating");
    container->docked = r.docked;
    ASSERT_TRUE(Open(true));
    ASSERT_TRUE(frame->IsFullMode());
    animation->Settings().filePath = (Folder() / "docked.gif").wstring();
    frame->Toolbar().RefreshFileName();
    const int placed = container->calls["SetHostWindowRect"];
    const int asked = container->calls["IsPanelDocked"];
    RECT b{};
    frame->Toolbar().SendMessage(TB_GETRECT, ID_RECORD, reinterpret_cast<LPARAM>(&b));
    ui::test::Input::Click(ui::test::Input::At(frame->Toolbar().m_hWnd, (b.left + b.right) / 2, (b.top + b.bottom) / 2));
    ui::test::Pump();
    ASSERT_TRUE(animation->IsRecording());
    EXPECT_EQ(container->calls["IsPanelDocked"], asked + 1);
    EXPECT_EQ(frame->IsFullMode() != 0, r.fullAfter);
    EXPECT_EQ(frame->DefinitionFrame()->IsWindowVisible() != 0, r.fullAfter);
    EXPECT_EQ(container->calls["SetHostWindowRect"] > placed, r.refitted);
    frame->Toolbar().SendMessage(TB_GETRECT, ID_STOP, reinterpret_cast<LPARAM>(&b));
    ui::test::Advance(400);
    ui::test::Input::Click(ui::test::Input::At(frame->Toolbar().m_hWnd, (b.left + b.right) / 2, (b.top + b.bottom) / 2));
    ui::test::Pump();
    EXPECT_FALSE(animation->IsRecording());
    container->lastSite->Close();
    ::DestroyWindow(container->host);  // each row opens its own panel
    ui::test::Pump();
  }
}

// The capture frame opens where the recording settings left it: over the whole view when
// their whole-view flag is set, else on their stored rectangle; it stays hidden until asked.
TEST_F(FrameTest, TheCaptureFrameStartsFromTheStoredSettings) {
  struct Row {
    const char* name;
    bool whole;
    RECT stored, expected;
  };
  const RECT whole = standin::animation::kWholeView;
  for (const Row& r : {Row{"stored rectangle", false, RECT{40, 30, 360, 270}, RECT{40, 30, 360, 270}},
                       Row{"whole view", true, RECT{40, 30, 360, 270}, whole}}) {
    SCOPED_TRACE(r.name);
    auto doc = standin::animation::MakeHeatsinkDocument();
    auto settings = doc->GetRecorder()->GetSettings();
    auto* own = dynamic_cast<standin::animation::OutputSettings*>(settings.get());
    ASSERT_TRUE(own);
    own->wholeView = r.whole;
    own->rect = r.stored;
    ShowAnimationDialog(L"Record", doc, false, false, false, container);
    ui::test::Pump();
    frame = CMotiqaApp::Get().activeFrame;
    ASSERT_TRUE(frame);
    const RECT got = doc->GetCaptureFrame()->GetRect();
    EXPECT_EQ(got.left, r.expected.left);
    EXPECT_EQ(got.top, r.expected.top);
    EXPECT_EQ(got.right, r.expected.right);
    EXPECT_EQ(got.bottom, r.expected.bottom);
    EXPECT_FALSE(doc->GetCaptureFrame()->IsShown());
    container->lastSite->Close();
    ::DestroyWindow(container->host);  // each row opens its own panel
    ui::test::Pump();
  }
}

// A recorder panel has no mode button; the mode command sent anyway leaves it in player mode,
// and the control keeps the panel unmaximised.
TEST_F(FrameTest, ARecorderPanelStaysOutOfFullMode) {
  auto doc = standin::animation::MakeHeatsinkDocument();
  ShowAnimationDialog(L"Record", doc, false, true, false, container);
  ui::test::Pump();
  frame = CMotiqaApp::Get().activeFrame;
  ASSERT_TRUE(frame);
  EXPECT_FALSE(::GetDlgItem(frame->Toolbar().m_hWnd, ID_MODE));
  EXPECT_FALSE(frame->IsFullMode());
  frame->SendMessage(WM_COMMAND, ID_MODE, 0);
  ui::test::Pump();
  EXPECT_FALSE(frame->IsFullMode());
  EXPECT_FALSE(container->expanded);
  container->lastSite->Close();
  ui::test::Pump();
}

// The frame hears of panel activations from its construction on: it subscribes once it is the
// module's active frame, before it asks for the recorder and prepares the capture frame, and
// before its window exists.
TEST_F(FrameTest, TheFrameSubscribesToActivationsWhileItIsBuilt) {
  auto plot = standin::animation::MakeHeatsinkAnimation();
  auto doc = plot->GetDocument();
  int subscriptions = 0;
  CAnimationFrame* activeThen = nullptr;
  bool hadWindow = true;
  std::size_t captureCalls = 99;
  container->onSubscribe = [&] {
    ++subscriptions;
    activeThen = CMotiqaApp::Get().activeFrame;
    hadWindow = activeThen && activeThen->m_hWnd;
    captureCalls = standin::animation::CaptureFrameOf(doc).calls.size();
  };
  ShowAnimationDialog(L"Heat-up", plot, true, false, true, container);
  ui::test::Pump();
  frame = CMotiqaApp::Get().activeFrame;
  ASSERT_TRUE(frame);
  EXPECT_EQ(subscriptions, 1);
  EXPECT_EQ(activeThen, frame);
  EXPECT_FALSE(hadWindow);
  EXPECT_EQ(captureCalls, 0u);
  container->onSubscribe = nullptr;
  // An activation of its own panel still reaches it.
  CMotiqaApp::Get().activeFrame = nullptr;
  container->activation(CZNQString(L"Heat-up"), frame->GetParent()->m_hWnd);
  EXPECT_EQ(CMotiqaApp::Get().activeFrame, frame);
  container->lastSite->Close();
  ui::test::Pump();
  plot->SetHandler(nullptr);
}

// What the frame tells the capture frame while it is built, in both set-ups: the recorder's
// view, full opacity, the recorder's state value (1 when the recorder has none), then the
// stored rectangle or the whole view, its two signals, and hidden.
TEST_F(FrameTest, TheCaptureFrameIsPreparedInOrder) {
  struct Row {
    const char* name;
    bool editor, whole;
    int recorderState;  // below 0: the recorder reports none
    std::vector<std::string> calls;
  };
  const std::vector<Row> rows{
      {"recorder, stored rectangle",
       false,
       false,
       -1,
       {"view", "opacity 255", "state 1", "rect 40 30 360 270", "rect signal", "flag signal", "show 0"}},
      {"recorder, whole view, state 7",
       false,
       true,
       7,
       {"view", "opacity 255", "state 7", "whole 1 0", "rect signal", "flag signal", "show 0"}},
      {"editor, stored rectangle",
       true,
       false,
       -1,
       {"view", "opacity 255", "state 1", "rect 40 30 360 270", "rect signal", "flag signal", "show 0"}},
      {"editor, whole view, state 0",
       true,
       true,
       0,
       {"view", "opacity 255", "state 0", "whole 1 0", "rect signal", "flag signal", "show 0"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto plot = r.editor ? standin::animation::MakeHeatsinkAnimation() : nullptr;
    auto doc = plot ? plot->GetDocument() : standin::animation::MakeHeatsinkDocument();
    auto settings = plot ? plot->GetSettings() : doc->GetRecorder()->GetSettings();
    auto* own = dynamic_cast<standin::animation::OutputSettings*>(settings.get());
    ASSERT_TRUE(own);
    own->wholeView = r.whole;
    own->rect = RECT{40, 30, 360, 270};
    if (r.recorderState >= 0) standin::animation::SetRecorderStateValue(doc, r.recorderState);
    if (plot)
      ShowAnimationDialog(L"Heat-up", plot, true, false, true, container);
    else
      ShowAnimationDialog(L"Record", doc, false, false, false, container);
    ui::test::Pump();
    ASSERT_TRUE(CMotiqaApp::Get().activeFrame);
    const auto capture = standin::animation::CaptureFrameOf(doc);
    EXPECT_EQ(capture.calls, r.calls);
    EXPECT_EQ(capture.view, doc->GetRecorder()->GetViewReference());
    EXPECT_TRUE(capture.view);
    container->lastSite->Close();
    ::DestroyWindow(container->host);  // each row opens its own panel
    ui::test::Pump();
    if (plot) plot->SetHandler(nullptr);
  }
}

// Record and Stop pressed on the toolbar: while recording the user can neither move nor size
// the capture frame and it knows a recording runs; afterwards it is movable and sizable again,
// shown only when the capture rectangle is on, and highlighted.
TEST_F(FrameTest, RecordAndStopSwitchTheCaptureFrame) {
  struct Row {
    const char* name;
    bool editor, captureRect;
    std::vector<std::string> recording, stopped;
  };
  const std::vector<std::string> on{"movable 0", "sizable 0", "recording 1", "show 1", "repaint"};
  const std::vector<std::string> offHidden{"movable 1", "sizable 1", "recording 0", "show 0", "highlight 1", "repaint"};
  const std::vector<std::string> offShown{"movable 1", "sizable 1", "recording 0", "show 1", "highlight 1", "repaint"};
  auto twice = [](std::vector<std::string> v) {
    const auto copy = v;
    v.insert(v.end(), copy.begin(), copy.end());
    return v;
  };
  // Stop switches the display off; in the record-only set-up the end that the recorder then
  // reports switches it off once more.
  const std::vector<Row> rows{
      {"editor", true, false, on, offHidden},
      {"editor, capture rectangle on", true, true, on, offShown},
      {"recorder", false, false, on, twice(offHidden)},
      {"recorder, capture rectangle on", false, true, on, twice(offShown)},
  };
  auto press = [](CAnimationFrame* f, UINT id) {
    RECT b{};
    f->Toolbar().SendMessage(TB_GETRECT, id, reinterpret_cast<LPARAM>(&b));
    ui::test::Input::Click(ui::test::Input::At(f->Toolbar().m_hWnd, (b.left + b.right) / 2, (b.top + b.bottom) / 2));
    ui::test::Pump();
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto plot = r.editor ? standin::animation::MakeHeatsinkAnimation() : nullptr;
    auto doc = plot ? plot->GetDocument() : standin::animation::MakeHeatsinkDocument();
    auto settings = plot ? plot->GetSettings() : doc->GetRecorder()->GetSettings();
    auto* own = dynamic_cast<standin::animation::OutputSettings*>(settings.get());
    ASSERT_TRUE(own);
    own->frameRate = 10;
    own->captureRect = r.captureRect;
    own->filePath = (Folder() / (std::string(r.editor ? "editor" : "recorder") + (r.captureRect ? "-shown" : "") + ".gif")).wstring();
    if (plot)
      ShowAnimationDialog(L"Heat-up", plot, true, false, false, container);
    else
      ShowAnimationDialog(L"Record", doc, false, false, false, container);
    ui::test::Pump();
    frame = CMotiqaApp::Get().activeFrame;
    ASSERT_TRUE(frame);
    frame->Toolbar().RefreshFileName();
    ui::test::Advance(400);  // the delayed command update enables Record
    standin::animation::ClearCaptureFrameCalls(doc);
    press(frame, ID_RECORD);
    EXPECT_EQ(standin::animation::CaptureFrameOf(doc).calls, r.recording);
    ui::test::Advance(400);  // Stop enabled
    standin::animation::ClearCaptureFrameCalls(doc);
    press(frame, ID_STOP);
    EXPECT_EQ(standin::animation::CaptureFrameOf(doc).calls, r.stopped);
    container->lastSite->Close();
    ::DestroyWindow(container->host);  // each row opens its own panel
    ui::test::Pump();
    frame = nullptr;
    if (plot) plot->SetHandler(nullptr);
  }
}

// The capture frame through a recording that is paused and resumed on the toolbar: a blink
// only flips the highlight, a pause or a resume sets it and has the frame draw itself again as
// it stands, and the frame's end lets the capture frame go. A panel opened with the capture
// rectangle on has it refreshed once it is built.
TEST_F(FrameTest, TheCaptureFrameHearsPauseBlinkAndTheFramesEnd) {
  auto& settings = animation->Settings();
  settings.captureRect = true;
  settings.filePath = (Folder() / "paused.gif").wstring();
  const auto doc = animation->GetDocument();
  ASSERT_TRUE(Open(false));
  const std::vector<std::string> built{"view", "opacity 255", "state 1", "rect 0 0 320 240", "rect signal",
                                       "flag signal", "show 0"};
  std::vector<std::string> opened = standin::animation::CaptureFrameOf(doc).calls;
  ASSERT_GE(opened.size(), built.size());
  EXPECT_EQ(std::vector<std::string>(opened.begin(), opened.begin() + built.size()), built);
  opened.erase(opened.begin(), opened.begin() + built.size());
  EXPECT_EQ(opened, (std::vector<std::string>{"refresh"}));
  frame->Toolbar().RefreshFileName();
  auto press = [this](UINT id) {
    ui::test::Advance(400);  // the delayed command update
    RECT b{};
    frame->Toolbar().SendMessage(TB_GETRECT, id, reinterpret_cast<LPARAM>(&b));
    ui::test::Input::Click(ui::test::Input::At(frame->Toolbar().m_hWnd, (b.left + b.right) / 2, (b.top + b.bottom) / 2));
    ui::test::Pump();
  };
  auto calls = [&] {
    auto c = standin::animation::CaptureFrameOf(doc).calls;
    standin::animation::ClearCaptureFrameCalls(doc);
    return c;
  };
  press(ID_RECORD);
  ASSERT_TRUE(animation->IsRecording());
  calls();
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> calls;
  };
  const std::vector<Step> steps{
      {"a blink", [] { ui::test::Advance(500); }, {"highlight 0"}},
      {"pause", [&] { press(ID_PAUSE); }, {"highlight 1", "refresh"}},
      {"resume", [&] { press(ID_PAUSE); }, {"highlight 0", "refresh"}},
  };
  for (const Step& st : steps) {
    // A press waits 400 ms for the command update first: that ends before the next blink,
    // 500 ms after the last, and a paused frame does not blink at all.
    calls();
    st.act();
    EXPECT_EQ(calls(), st.calls) << st.name;
  }
  press(ID_STOP);
  calls();
  container->lastSite->Close();
  ui::test::Pump();
  frame = nullptr;
  const auto closed = calls();
  ASSERT_FALSE(closed.empty());
  EXPECT_EQ(closed.back(), "detach");
  EXPECT_FALSE(doc->GetCaptureFrame()->IsShown());
}

TEST_F(FrameTest, ARecordingOfPicturesPutsTheViewSettingsBack) {
  ASSERT_TRUE(Open());
  animation->Settings().filePath = (Folder() / "scene.gif").wstring();
  auto view = animation->GetDocument()->GetViewSettings();
  const int option = view->GetOption(99), value = view->GetViewValue();
  frame->OnRecord();
  ASSERT_TRUE(frame->Scene());
  EXPECT_TRUE(frame->Scene()->saved);
  EXPECT_EQ(view->GetOption(99), animation->Settings().GetOptionValue());
  EXPECT_EQ(view->GetViewValue(), 0);
  EXPECT_FALSE(view->GetFlag(78));
  ui::test::Advance(20000);  // to the end of the animation: the core reports the recording's end
  EXPECT_FALSE(frame->Scene()->saved);
  EXPECT_EQ(view->GetOption(99), option);
  EXPECT_EQ(view->GetViewValue(), value);
  EXPECT_TRUE(view->GetFlag(78));
}

TEST_F(FrameTest, RecordThroughTheToolbarWritesTheTypedFile) {
  ASSERT_TRUE(Open());
  animation->SetDuration(1500);
  animation->Settings().filePath = (Folder() / "first.gif").wstring();
  frame->Toolbar().RefreshFileName();
  frame->Toolbar().FileNameEdit().SetWindowText(L"take*2");
  frame->OnRecord();
  ui::test::Advance(3000);
  ASSERT_TRUE(animation->lastRecordingOk) << animation->lastRecordingError;
  EXPECT_EQ(animation->lastRecordingPath, (Folder() / "take2.gif").wstring());
  EXPECT_EQ(animation->lastRecordingFrames, 15);
  EXPECT_TRUE(std::filesystem::exists(Folder() / "take2.gif"));
  EXPECT_EQ(std::wstring(frame->Toolbar().FileNameEdit().GetWindowText().GetString()), L"take2.gif");
}

TEST_F(FrameTest, TheOutputFolderIsShownByArgvWithoutAShell) {
  ASSERT_TRUE(Open());
  // A file manager that writes what it was given, one argument a line.
  const auto script = Folder() / "manager.sh";
  const auto log = Folder() / "argv.txt";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log.string() << "'\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ::setenv("TARNWELL_FILE_MANAGER", script.c_str(), 1);
  animation->Settings().filePath = (Folder() / "movie.gif").wstring();
  frame->Toolbar().RefreshFileName();
  // A typed name with a shell's separators and a path's slashes.
  frame->Toolbar().FileNameEdit().SetWindowText(L"x; touch pwned/..");
  frame->Toolbar().ApplyFileName();
  const std::string name = platform::ToUtf8(frame->Toolbar().FileNameEdit().GetWindowText().GetString());
  EXPECT_EQ(name.find('/'), std::string::npos);
  {
    std::ofstream f(Folder() / name);
    f << "exists";
  }
  frame->OnOpenOutputFolder();
  ::unsetenv("TARNWELL_FILE_MANAGER");
  ASSERT_GT(frame->lastSpawn, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(frame->lastSpawn, &status, 0), frame->lastSpawn);
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, (Folder() / name).string());  // the file itself, one argument
  EXPECT_FALSE(std::filesystem::exists(Folder() / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(FrameTest, TheModeButtonSwitchesPlayerAndFullMode) {
  ASSERT_TRUE(Open(false));
  EXPECT_FALSE(frame->IsFullMode());
  EXPECT_TRUE(frame->Slider().IsWindowVisible());
  ui::test::Input::Click(ui::test::Input::At(::GetDlgItem(frame->Toolbar().m_hWnd, ID_MODE), 5, 5));
  ui::test::Pump();
  EXPECT_TRUE(frame->IsFullMode());
  EXPECT_FALSE(frame->Slider().IsWindowVisible());
  EXPECT_TRUE(frame->DefinitionFrame()->IsWindowVisible());
}

TEST_F(FrameTest, TheRecorderPanelHasNoPlayerAndRecordsTheView) {
  auto doc = standin::animation::MakeHeatsinkDocument();
  ShowAnimationDialog(L"Record", doc, false, false, false, container);
  ui::test::Pump();
  frame = CMotiqaApp::Get().activeFrame;
  ASSERT_TRUE(frame);
  EXPECT_EQ(container->tabBitmap, L"IDB_DB_RECORD");
  EXPECT_FALSE(frame->HasPlot());
  EXPECT_FALSE(frame->Slider().m_hWnd);
  EXPECT_EQ(frame->DefinitionFrame(), nullptr);
  EXPECT_EQ(frame->Toolbar().CommandToIndex(ID_PLAY), -1);
  EXPECT_GE(container->calls["CompleteFit"], 1);  // every fit of a recorder panel completes
  doc->GetRecorder()->GetSettings()->SetOutputFilePath((Folder() / "view.gif").wstring().c_str());
  frame->Toolbar().RefreshFileName();  // the field shows the settings' name; what it holds is recorded
  frame->OnRecord();
  ui::test::Advance(400);
  EXPECT_TRUE(Enabled(frame, ID_STOP));
  ui::test::Advance(1000);
  // F10 stops a recording of the view.
  EXPECT_TRUE(frame->StopIfRecording());
  ui::test::Advance(400);
  EXPECT_FALSE(Enabled(frame, ID_STOP));
  EXPECT_TRUE(std::filesystem::exists(Folder() / "view.gif"));
}

TEST_F(FrameTest, TheControlRefusesWhatIsNoAnimation) {
  int code = -1;
  EXPECT_FALSE(CMotiqaCtrl::Create(nullptr, animation, false, false, container, &code));
  EXPECT_EQ(code, 1);
  class Nothing : public IZNQUnknown {
   public:
    long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  };
  boost::shared_ptr<host::IZNQModelViewControlSite> made;
  container->CreateSite(made, L"x", L"IDB_DB_ANIMATION");
  EXPECT_FALSE(CMotiqaCtrl::Create(made, boost::make_shared<Nothing>(), false, false, container, &code));
  EXPECT_EQ(code, 11);
  const std::size_t live = CMotiqaCtrl::LiveCount();
  ShowAnimationDialog(nullptr, animation, true, false, false, container);
  EXPECT_EQ(CMotiqaCtrl::LiveCount(), live);
  EXPECT_EQ(container->calls["SiteCreated"], 0);
}

}  // namespace
}  // namespace motiqa::testing
