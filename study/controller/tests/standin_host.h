// A stand-in product core over a private copy of the heatsink example, for the controller
// tests that ask the host for data files and values. The test's folder is the core's allowed
// root and the temporary folder of the host data files, so the core may write them there.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

#include "platform/base/guid.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "standin/calculation.h"
#include "standin/standin_core.h"
#include "study/controller/headless_view.h"
#include "study/controller/host_core.h"
#include "study/controller/host_data_files.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"
#include "study/controller/tests/test_support.h"

class StandinHostTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    const char* old = std::getenv("TMPDIR");
    m_oldTmp = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TMPDIR", dir.c_str(), 1);
    document = dir / "document";
    std::filesystem::create_directories(document);
    std::filesystem::copy_file(
        std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json",
        document / "standin.json");
    executor = std::make_unique<platform::runtime::Executor>();
    standin::CoreOptions options;
    options.mode = standin::SolverMode::kInline;
    options.runtime_dir = dir / "runtime";
    core = std::make_unique<standin::StandinCore>(options, *executor);
    core->AddAllowedRoot(dir);
    std::string error;
    doc = core->OpenDocument(document, error);
    ASSERT_TRUE(doc) << error;
    host = std::make_unique<CStudyHostCore>(
        [this] { return std::shared_ptr<platform::core::IZNQDocument>(doc); });
    host->BindRequests(context);
  }
  void TearDown() override {
    reader.reset();
    host.reset();
    doc.reset();
    core.reset();
    executor.reset();
    if (m_oldTmp) {
      ::setenv("TMPDIR", m_oldTmp->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    ScratchFolderTest::TearDown();
  }
  /// Rewrites the document's standin.json through edit and opens it again (a new host link).
  void Reopen(const std::function<void(standin::Json&)>& edit) {
    std::ifstream in(document / "standin.json");
    standin::Json json = platform::ParseJson<standin::Json>(in);
    in.close();
    edit(json);
    std::ofstream(document / "standin.json", std::ios::trunc) << platform::DumpJson(json, 2);
    // The host project keeps its own copy of the values: a fresh one is made from the edit.
    std::filesystem::remove_all(document / json["document"].value("hostProject", std::string("project")));
    reader.reset();
    std::string error;
    doc = core->OpenDocument(document, error);
    ASSERT_TRUE(doc) << error;
    host = std::make_unique<CStudyHostCore>(
        [this] { return std::shared_ptr<platform::core::IZNQDocument>(doc); });
    host->BindRequests(context);
  }
  /// The reader over the context (made on first use, after the context is set up).
  CHostDataReader& Reader() {
    if (!reader) reader = std::make_unique<CHostDataReader>(context);
    return *reader;
  }

  std::filesystem::path document;
  std::unique_ptr<platform::runtime::Executor> executor;
  std::unique_ptr<standin::StandinCore> core;
  std::shared_ptr<standin::StandinDocument> doc;
  std::unique_ptr<CStudyHostCore> host;
  HostDataContext context;
  std::unique_ptr<CHostDataReader> reader;

 private:
  std::optional<std::string> m_oldTmp;
};

/// The product core's application object over a stand-in document (none: no document is
/// open); `refuses` is the host's refusal of runs, `solverLimit` the most solvers it runs at
/// once (0: it cannot tell), and `limitAsked` counts how often that was asked.
class StandinApp : public IZNQApp {
 public:
  std::shared_ptr<platform::core::IZNQDocument> document;
  bool refuses = false;
  int solverLimit = 0;
  int limitAsked = 0;
  std::shared_ptr<platform::core::IZNQHostUI> hostUi;
  std::shared_ptr<platform::core::IZNQDocument> GetActiveDocument() override { return document; }
  std::shared_ptr<platform::core::IZNQHostUI> GetHostUIObject() override { return hostUi; }
  long GetSolverLimit(platform::core::SolverLimitRecord& record) override {
    ++limitAsked;
    if (solverLimit <= 0) return kCannotTell;
    record.limit = solverLimit;
    return 0;
  }
  bool RefusesRuns() override { return refuses; }
};

/// The panel container: keeps the study it opened and the project object it was given, and
/// attaches the study to `attach` when one is set.
class KeepingContainer : public IZNQModelViewControlContainerForActiveX {
 public:
  boost::shared_ptr<IZNQParametricStudyDlg> kept;
  std::shared_ptr<void> project;
  IZNQParametricStudyUI* attach = nullptr;
  long OpenPanel(const CZNQString&, const wchar_t*, const std::shared_ptr<void>& projectObject,
                 const boost::shared_ptr<IZNQParametricStudyDlg>& study, std::shared_ptr<void>&) override {
    kept = study;
    project = projectObject;
    if (attach) study->SetUI(attach);
    return 0;
  }
  void PanelExists(const CZNQString&) override {}
  boost::signals2::connection RegisterNamePredicate(std::function<bool(const wchar_t*)>) override {
    return {};
  }
};

/// A study the product opened through the module's entry with app, no panel attached; empty
/// when the entry refused.
inline boost::shared_ptr<CParametricStudyDlg> OpenedStudy(const boost::shared_ptr<StandinApp>& app,
                                                          const wchar_t* title = L"Study") {
  auto container = boost::make_shared<KeepingContainer>();
  if (ZNQ_UI::DisplayParametricStudyDlg(app, title, container) != 0) return {};
  return boost::dynamic_pointer_cast<CParametricStudyDlg>(container->kept);
}

/// Lets every solver the rows hold past its gate; the count of those it found.
inline int ReleaseStudyGates(CScenarioTable& table) {
  int found = 0;
  for (int r = 0; r < table.GetScenarioCount(); ++r) {
    const auto scenario = table.GetScenario(r);
    const auto held = scenario ? CStudyRunner::CalculationOf(*scenario) : nullptr;
    if (!held) continue;
    auto solver = std::dynamic_pointer_cast<standin::StandinCalculation>(held->calculation);
    if (!solver) solver = std::dynamic_pointer_cast<standin::StandinCalculation>(held->control);
    if (!solver) continue;
    solver->ReleaseGate();
    ++found;
  }
  return found;
}

/// A stand-in core over a private copy of the heatsink example, opened as `document`.
class StandinDocumentTest : public ScratchFolderTest {
 protected:
  void TearDown() override {
    document.reset();
    core.reset();
    executor.reset();
    ScratchFolderTest::TearDown();
  }
  /// Puts the example into folder (rewritten through edit when one is given) and opens it on a
  /// fresh core whose solver runs by mode. Call under ASSERT_NO_FATAL_FAILURE.
  void OpenHeatsink(standin::SolverMode mode, const std::filesystem::path& folder,
                    const std::function<void(standin::Json&)>& edit = {}) {
    const auto example =
        std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json";
    std::filesystem::create_directories(folder);
    if (edit) {
      std::ifstream in(example);
      standin::Json json = platform::ParseJson<standin::Json>(in);
      edit(json);
      std::ofstream(folder / "standin.json") << platform::DumpJson(json, 2);
    } else {
      std::filesystem::copy_file(example, folder / "standin.json");
    }
    standin::CoreOptions options;
    options.mode = mode;
    options.runtime_dir = dir / "runtime";
    executor = std::make_unique<platform::runtime::Executor>();
    core = std::make_unique<standin::StandinCore>(options, *executor);
    std::string error;
    document = core->OpenDocument(folder, error);
    ASSERT_TRUE(document) << error;
  }

  std::unique_ptr<platform::runtime::Executor> executor;
  std::unique_ptr<standin::StandinCore> core;
  std::shared_ptr<standin::StandinDocument> document;
};

/// A study the product opened over the heatsink document, attached to the windowless panel.
class StandinStudyTest : public StandinDocumentTest {
 protected:
  /// Opens the document with the solver run by mode and the study on it. Call under
  /// ASSERT_NO_FATAL_FAILURE.
  void OpenStudy(standin::SolverMode mode) {
    ASSERT_NO_FATAL_FAILURE(OpenHeatsink(mode, dir));
    app->document = document;
    ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
    study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
    ASSERT_NE(study, nullptr);
    study->SetUI(&view);
  }
  void TearDown() override {
    if (study) study->ReleaseUI();
    study = nullptr;
    container->kept.reset();
    StandinDocumentTest::TearDown();
  }

  boost::shared_ptr<StandinApp> app = boost::make_shared<StandinApp>();
  boost::shared_ptr<KeepingContainer> container = boost::make_shared<KeepingContainer>();
  CHeadlessStudyView view;
  CParametricStudyDlg* study = nullptr;
};

/// A study panel over a stand-in document whose calculations end on the process's executor and
/// are reported back to the panel, as the product's core does; TMPDIR is the test's folder.
class StandinPanelTest : public ScratchFolderTest {
 public:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    if (const char* old = std::getenv("TMPDIR")) oldTmp = old;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  void TearDown() override {
    study = nullptr;
    if (core) core->SetFinishedHandler({});
    container->kept.reset();
    document.reset();
    core.reset();
    if (oldTmp)
      ::setenv("TMPDIR", oldTmp->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    ScratchFolderTest::TearDown();
  }
  /// Opens the document in folder on a core made with options and the study panel name on it.
  /// Call under ASSERT_NO_FATAL_FAILURE.
  void OpenPanel(const std::filesystem::path& folder, const wchar_t* name, standin::CoreOptions options) {
    options.runtime_dir = dir / "runtime";
    core = std::make_unique<standin::StandinCore>(options, platform::runtime::Executor::Main());
    core->AddAllowedRoot(dir);
    std::string error;
    document = core->OpenDocument(folder, error);
    ASSERT_TRUE(document) << error;
    app->document = presentDocument ? presentDocument(document) : document;
    container->attach = &view;
    ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, name, container), 0);
    study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
    ASSERT_TRUE(study);
    study->Runner().SetSystem(core.get());
    core->SetFinishedHandler([this](const GUID& id, int code) {
      CalculationIdentity identity{};
      const auto bytes = platform::GuidToBytes(id);
      std::copy(bytes.begin(), bytes.end(), identity.begin());
      if (study) study->OnCalculationFinished(identity, code);
    });
  }

  std::optional<std::string> oldTmp;
  std::unique_ptr<standin::StandinCore> core;
  std::shared_ptr<standin::StandinDocument> document;
  /// How the product's application hands the document to the study (empty: as it is).
  std::function<std::shared_ptr<platform::core::IZNQDocument>(
      const std::shared_ptr<standin::StandinDocument>&)>
      presentDocument;
  CHeadlessStudyView view;
  boost::shared_ptr<StandinApp> app = boost::make_shared<StandinApp>();
  boost::shared_ptr<KeepingContainer> container = boost::make_shared<KeepingContainer>();
  CParametricStudyDlg* study = nullptr;
};

/// The 3x3 design of the examples loaded on the heatsink, whose solvers wait at their gates
/// until the test lets them go (ReleaseStudyGates); the run is stopped when the test ends.
class GatedDesignTest : public StandinPanelTest {
 protected:
  void SetUp() override {
    StandinPanelTest::SetUp();
    namespace fs = std::filesystem;
    fs::copy(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink", dir / "doc",
             fs::copy_options::recursive);
    fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/studies/doe-3x3.qjps", dir / "doe-3x3.qjps");
    standin::CoreOptions options;
    options.mode = standin::SolverMode::kSpawn;
    options.solver_program = fs::path(TARNWELL_BINARY_DIR) / "bin/standin-solver";
    options.use_gates = true;
    ASSERT_NO_FATAL_FAILURE(OpenPanel(dir / "doc", L"Fins", options));
    ASSERT_EQ(study->OnUnitsChanged(), 0);
    std::wstring why;
    ASSERT_TRUE(study->LoadStudyFile(platform::WidePath(dir / "doe-3x3.qjps"), why)) << platform::ToUtf8(why);
    view.messages.clear();
  }
  void TearDown() override {
    if (study && study->IsRunning()) {
      study->StopCalculation(0);
      Pump([this] { return !study->IsRunning(); });
    }
    if (study) study->ReleaseUI();
    StandinPanelTest::TearDown();
  }
  bool Pump(const std::function<bool()>& done) {
    return platform::runtime::Executor::Main().pump_until(done, std::chrono::seconds(60));
  }
};
