// The module entry and the controller's life: the entry's answers, a refused panel destroying
// the controller before the entry returns, the destruction order with the calibration's tasks
// waited for, the name predicate, and the IZNQUnknown query.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "controller_fixture.h"
#include "study/controller/controller_strings.h"

using namespace controller_test;

namespace {

/// A host container that opens panels or refuses them, and may keep the study.
class FakeContainer : public IZNQModelViewControlContainerForActiveX {
 public:
  long answer = 0;
  bool keep = false;
  // Runs inside OpenPanel, before the study is kept or the answer returned, so a test can reach
  // the controller while the entry is still waiting for the panel.
  std::function<void(const boost::shared_ptr<IZNQParametricStudyDlg>&)> onOpen;
  boost::shared_ptr<IZNQParametricStudyDlg> kept;
  std::vector<std::wstring> panels;
  std::function<bool(const wchar_t*)> predicate;
  int opened = 0;

  // `answer` and `keep` are independent: a container can refuse with a nonzero code and still hold
  // the study, whose shared pointer in `kept` then outlives the entry's own.
  long OpenPanel(const CZNQString& title, const wchar_t*, const std::shared_ptr<void>&,
                 const boost::shared_ptr<IZNQParametricStudyDlg>& study, std::shared_ptr<void>&) override {
    ++opened;
    if (onOpen) onOpen(study);
    if (keep) kept = study;
    (void)title;
    return answer;
  }
  void PanelExists(const CZNQString& title) override { panels.push_back(title.str()); }
  boost::signals2::connection RegisterNamePredicate(std::function<bool(const wchar_t*)> p) override {
    predicate = std::move(p);
    // An empty connection has nothing to disconnect, so the stored predicate stays callable after
    // the controller is gone.
    return {};
  }
};

/// Collects trace words from the controller and its task, in order.
struct Trace {
  std::mutex lock;
  std::condition_variable added;
  std::vector<std::string> words;
  void Add(const std::string& w) {
    {
      // Words arrive from the test's thread and from the task's, so the list is guarded. The inner
      // scope frees the mutex before the notify, which lets a woken waiter take it at once.
      std::lock_guard<std::mutex> g(lock);
      words.push_back(w);
    }
    added.notify_all();
  }
  /// Waits until `w` was added; false after a minute, when it never comes.
  bool WaitFor(const std::string& w) {
    std::unique_lock<std::mutex> g(lock);
    // The condition is checked before the first wait, so a word added earlier is found without
    // another notify.
    return added.wait_for(g, std::chrono::minutes(1),
                          [&] { return std::find(words.begin(), words.end(), w) != words.end(); });
  }
  int IndexOf(const std::string& w) {
    std::lock_guard<std::mutex> g(lock);
    for (std::size_t i = 0; i < words.size(); ++i)
      if (words[i] == w) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace

TEST(ControllerLifecycle, EntryAnswers) {
  // The missing container gives the 11, not the empty first argument: the calls below pass that
  // too and get 0 or 3.
  EXPECT_EQ(ZNQ_UI::DisplayParametricStudyDlg({}, L"Study", {}), 11);

  auto container = boost::make_shared<FakeContainer>();
  container->keep = true;
  EXPECT_EQ(ZNQ_UI::DisplayParametricStudyDlg({}, L"Fins", container), 0);
  ASSERT_TRUE(container->kept);
  EXPECT_EQ(container->panels, std::vector<std::wstring>{L"Fins"});
  ASSERT_TRUE(container->predicate);
  EXPECT_TRUE(container->predicate(L"Fins"));
  EXPECT_FALSE(container->predicate(L"Other"));
  EXPECT_FALSE(container->predicate(nullptr));

  auto refusing = boost::make_shared<FakeContainer>();
  refusing->answer = 5;
  // The container's own code is not passed on: its 5 becomes the entry's 3. A refused panel is not
  // announced through PanelExists either.
  EXPECT_EQ(ZNQ_UI::DisplayParametricStudyDlg({}, L"Fins", refusing), 3);
  EXPECT_TRUE(refusing->panels.empty());
}

TEST(ControllerLifecycle, NullTitleKeepsTheDefaultAndThePredicateAnswersForIt) {
  auto container = boost::make_shared<FakeContainer>();
  container->keep = true;
  ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg({}, nullptr, container), 0);
  const std::wstring title = ControllerText(controller_strings::kDefaultTitle).str();
  EXPECT_TRUE(container->predicate(title.c_str()));
  // The predicate holds the controller weakly: once the container lets go it answers false.
  container->kept.reset();
  EXPECT_FALSE(container->predicate(title.c_str()));
}

TEST(ControllerLifecycle, RefusedPanelDestroysTheControllerBeforeTheEntryReturnsAndWaitsForTasks) {
  auto trace = std::make_shared<Trace>();
  auto container = boost::make_shared<FakeContainer>();
  container->answer = 3;
  std::atomic<bool> taskDone{false}, taskStarted{false};
  container->onOpen = [&](const boost::shared_ptr<IZNQParametricStudyDlg>& study) {
    auto* dlg = dynamic_cast<CParametricStudyDlg*>(study.get());
    ASSERT_NE(dlg, nullptr);
    // The lambda shares ownership of the trace, because the controller calls it while it is being
    // destroyed.
    dlg->lifecycleTrace = [trace](const char* w) { trace->Add(w); };
    // The task runs on until the destruction has reached the calibration, whose end must wait
    // for it.
    dlg->GetCalibration().RunTask([trace, &taskDone, &taskStarted] {
      taskStarted = true;
      // This wait puts "task" after "calibration" by construction; what the test proves is that
      // "rest" and the entry's return come later still. The limit of one minute ends the task even
      // if the word never comes.
      trace->WaitFor("calibration");
      trace->Add("task");
      taskDone = true;
    });
    // A task that has started is waited for; one still queued is cancelled.
    while (!taskStarted) std::this_thread::yield();
  };
  EXPECT_EQ(ZNQ_UI::DisplayParametricStudyDlg({}, L"Fins", container), 3);
  // Destroyed before the entry returned, with its task finished first.
  EXPECT_TRUE(taskDone.load());
  const int host = trace->IndexOf("host"), calibration = trace->IndexOf("calibration"),
            task = trace->IndexOf("task"), rest = trace->IndexOf("rest");
  // IndexOf gives -1 for a missing word, so once `host` is known to be present, the rising chain
  // host, calibration, task, rest also proves that the other three were traced.
  ASSERT_GE(host, 0);
  EXPECT_LT(trace->IndexOf("flyout"), host);
  EXPECT_LT(host, calibration);
  EXPECT_LT(calibration, task);
  EXPECT_LT(task, rest);
}

TEST(ControllerLifecycle, TaskGroupIsWaitedForEvenWhenItNeverRanATask) {
  auto container = boost::make_shared<FakeContainer>();
  container->answer = 3;
  bool destroyed = false;
  container->onOpen = [&](const boost::shared_ptr<IZNQParametricStudyDlg>& study) {
    dynamic_cast<CParametricStudyDlg*>(study.get())->lifecycleTrace = [&](const char* w) {
      // No task is started here, so reaching "rest" shows that waiting on an idle task group comes
      // to an end.
      if (std::string(w) == "rest") destroyed = true;
    };
  };
  EXPECT_EQ(ZNQ_UI::DisplayParametricStudyDlg({}, L"Fins", container), 3);
  EXPECT_TRUE(destroyed);
}

TEST(ControllerLifecycle, ContainerThatKeepsTheStudyKeepsItAliveAfterARefusal) {
  auto container = boost::make_shared<FakeContainer>();
  container->answer = 3;
  container->keep = true;
  EXPECT_EQ(ZNQ_UI::DisplayParametricStudyDlg({}, L"Fins", container), 3);
  // A refusal makes the entry give up its own reference and no more. The kept study still answers,
  // and its mode is the one a new study starts in.
  ASSERT_TRUE(container->kept);
  EXPECT_EQ(container->kept->GetStudyMode(), modeWhatIf);
}

TEST(ControllerLifecycle, QueryAnswersForTheStudyAndIZNQUnknownOnly) {
  auto container = boost::make_shared<FakeContainer>();
  container->keep = true;
  ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg({}, L"Fins", container), 0);
  auto& study = *container->kept;
  EXPECT_TRUE(QueryZNQInterface<IZNQParametricStudyDlg>(study));
  EXPECT_TRUE(QueryZNQInterface<IZNQUnknown>(study));
  // The study has an events handler, as the last check shows, but it is reached through its own
  // getter and not through the query.
  EXPECT_FALSE(QueryZNQInterface<IZNQParametricStudyEventsHandler>(study));
  // The any holds a pointer to a container pointer, a type the query does not serve, so the answer
  // is 2.
  boost::any other(&container);
  EXPECT_EQ(study.QueryInterface2(other), 2);
  EXPECT_NE(study.GetEventsHandler(), nullptr);
}

TEST(ControllerLifecycle, ViewNeedingOperationsWithoutAViewGiveThreeOrNothing) {
  StudyOnHeadlessView s;
  // Takes the view away from a study that had one. The scenario table does not depend on the view
  // and can still be read at the end.
  s.study->ReleaseUI();
  CZNQString name;
  bool differs = false;
  EXPECT_EQ(s.study->CallMainToolbar(name, differs), 3);
  EXPECT_EQ(s.study->SetStudyModeNames({0}, {CZNQString(L"What if")}, {}, {}, false, true), 3);
  EXPECT_FALSE(s.study->IsSystemLinkEnabled());
  s.study->OnButton(btnInsertScenario);  // ignored
  EXPECT_EQ(s.table().GetScenarioCount(), 0);
}

TEST(ControllerLifecycle, StudyNameBoxEditableWhileANameCheckIsPending) {
  StudyOnHeadlessView s;
  const znq_shared_array<int> modes{0};
  const znq_shared_array<CZNQString> names{CZNQString(L"What if")};
  EXPECT_EQ(s.study->SetStudyModeNames(modes, names, {}, {}, false, true), 0);
  EXPECT_TRUE(s.view.studyNameReadOnly);
  // Only the fifth argument differs between the two calls, so it alone turns the name box from
  // read-only to editable.
  EXPECT_EQ(s.study->SetStudyModeNames(modes, names, {}, {}, true, true), 0);
  EXPECT_FALSE(s.view.studyNameReadOnly);
}

TEST(ControllerLifecycle, SystemLinkFollowsTheToggle) {
  StudyOnHeadlessView s;
  EXPECT_FALSE(s.study->IsSystemLinkEnabled());
  s.view.buttonChecked[btnSystemLink] = true;
  EXPECT_TRUE(s.study->IsSystemLinkEnabled());
  // The toggle is still checked here, but the view's call now fails with 3, and the controller
  // takes a failed call as off.
  s.view.journal.Refuse("IsButtonChecked", {3});
  EXPECT_FALSE(s.study->IsSystemLinkEnabled());
}
