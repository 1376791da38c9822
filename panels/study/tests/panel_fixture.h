// The study panel over the real study controller and the stand-in core: a host window, the
// panel's frame made in it (which registers the panel with the controller), message boxes
// answered from a queue and kept.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panels/study/study_frame.h"
#include "platform/base/message_box.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "study/controller/tests/standin_host.h"

class StudyPanelTest : public StandinPanelTest {
 public:
  void SetUp() override {
    StandinPanelTest::SetUp();
    previousSink = platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      if (answers.empty()) return (r.style & 0xF) == MB_OK ? IDOK : IDYES;
      const int a = answers.front();
      answers.pop_front();
      return a;
    });
    host = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override {
    if (study && study->IsRunning()) {
      study->StopCalculation(0);
      Pump([this] { return !study->IsRunning(); });
    }
    frame.reset();
    if (host) DestroyWindow(host);
    platform::SetMessageBoxSink(previousSink);
    StandinPanelTest::TearDown();
  }
  /// Opens a document of the stand-in examples (the heatsink unless named) with the study panel
  /// made over its controller; with a study file of the examples, that study is loaded.
  void OpenStudy(const char* studyFile = nullptr, const char* document = "heatsink") {
    namespace fs = std::filesystem;
    fs::copy(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin" / document, dir / "doc",
             fs::copy_options::recursive);
    standin::CoreOptions options;
    options.mode = standin::SolverMode::kSpawn;
    options.solver_program = fs::path(TARNWELL_BINARY_DIR) / "bin/standin-solver";
    // The host lets four solvers run at once.
    app->solverLimit = 4;
    ASSERT_NO_FATAL_FAILURE(OpenPanel(dir / "doc", L"Fins", options));
    // The headless stand-in leaves; the panel takes its place.
    study->ReleaseUI();
    frame = std::make_unique<ParametricStudy::Frame>(container->kept);
    ASSERT_TRUE(frame->Create(host, 1000, 700));
    ASSERT_EQ(study->GetUI(), frame.get());
    ASSERT_EQ(study->OnUnitsChanged(), 0);
    if (studyFile) {
      fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/studies" / studyFile, dir / studyFile);
      std::wstring why;
      ASSERT_TRUE(study->LoadStudyFile(platform::WidePath(dir / studyFile), why)) << platform::ToUtf8(why);
    }
    boxes.clear();
  }
  bool Pump(const std::function<bool()>& done) {
    return platform::runtime::Executor::Main().pump_until(done, std::chrono::milliseconds(300000));
  }
  ParametricStudy::ScenarioTable& Table() { return frame->Table(); }
  std::wstring Cell(int row, int col) { return Table().Grid()->GetText(row, col).str(); }

  HWND host = nullptr;
  std::unique_ptr<ParametricStudy::Frame> frame;
  std::deque<int> answers;
  std::vector<std::wstring> boxes;
  platform::MessageBoxSink previousSink;
};
