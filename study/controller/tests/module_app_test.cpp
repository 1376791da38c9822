// The study module's application object and its load: the start asks the product's module
// lookup for the text library, answers FALSE without it, and makes a failing COM call log
// instead of throw; the end undoes the library's switches; the loaded module's one export
// answers 11, 3 and 0 and registers the panel-name predicate with the container.
#include "platform/testgroup/product_functions_stub.h"
#include <gtest/gtest.h>

#include <boost/any.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/services/help_strings.h"
#include "platform/base/product_log.h"
#include "platform/com/comptr.h"
#include "platform/core/product_functions.h"
#include "platform/winapi/module.h"
#include "study/controller/module_app.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/rsm/resource_library.h"
#include "study/rsm/resources/ui_texts.h"
#include "study/rsm/rsm_strings.h"

namespace {

struct LookupFunctions : public tarnwell_test::ProductFunctionsStub {
  long answer = 0;
  std::wstring folder = L"/opt/product/bin";
  std::vector<std::wstring> asked;
  long GetModulePath(const std::wstring& module, std::wstring& path) override {
    asked.push_back(module);
    if (answer == 0) path = folder + L"/" + module;
    return answer;
  }
  std::wstring InstallationFolder() override { return L"/opt/product"; }
  std::wstring BinFolder() override { return folder; }
  std::wstring VersionText() override { return L"2026"; }
  std::wstring ProductName() override { return L"Product"; }
};

/// Puts back what a test changed of the process-wide state the start touches.
class ModuleStart : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = GetResourceLibraryPath();
    m_functions = platform::core::GetProductDependentFunctionsInterface();
    m_handler = _get_com_error_handler();
    m_log = platform::SetProductLogObserver([this](int level, const std::wstring& text) {
      lines.push_back(std::to_wstring(level) + L" " + text);
    });
  }
  void TearDown() override {
    platform::SetProductLogObserver(m_log);
    _set_com_error_handler(m_handler);
    platform::core::SetProductDependentFunctionsInterface(m_functions);
    FreeResourceLibrary();
    SetResourceLibraryPath(m_path);
  }
  std::vector<std::wstring> lines;

 private:
  std::wstring m_path;
  platform::core::IZNQProductDependentFunctions* m_functions = nullptr;
  ComErrorHandler m_handler = nullptr;
  platform::ProductLogObserver m_log;
};

TEST_F(ModuleStart, TheTextLibraryPathComesFromTheModuleLookupOrTheStartFails) {
  struct Case {
    bool functions;
    long answer;
    BOOL result;
    const wchar_t* path;  // the stored path afterwards
  };
  const Case cases[] = {
      {false, 0, FALSE, L"unset"},
      {true, 1, FALSE, L"unset"},
      {true, 0, TRUE, L"/opt/product/bin/libZNQ_UI_res.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.functions << " " << c.answer);
    LookupFunctions functions;
    functions.answer = c.answer;
    platform::core::SetProductDependentFunctionsInterface(c.functions ? &functions : nullptr);
    SetResourceLibraryPath(L"unset");
    CApp app;
    EXPECT_EQ(app.InitInstance(), c.result);
    EXPECT_EQ(GetResourceLibraryPath(), c.path);
    if (c.functions) {
      EXPECT_EQ(functions.asked, std::vector<std::wstring>{L"ZNQ_UI_res.dll"});
    }
    app.ExitInstance();
  }
}

TEST_F(ModuleStart, AFailingComCallIsLoggedInsteadOfThrownWhileTheModuleRuns) {
  LookupFunctions functions;
  platform::core::SetProductDependentFunctionsInterface(&functions);
  const ComErrorHandler before = _get_com_error_handler();
  {
    CApp app;
    app.InitInstance();
    EXPECT_NO_THROW(_com_issue_error(E_FAIL));
    EXPECT_EQ(lines, std::vector<std::wstring>{L"2 unhandled com error"});
    app.ExitInstance();
  }
  // The handler was the module's: the one before it serves again.
  EXPECT_EQ(_get_com_error_handler(), before);
}

TEST_F(ModuleStart, TheEndUndoesEveryOpenSwitchToTheTextLibrary) {
  // The product's own lookup: the library lies beside the program, in the product's bin folder.
  ASSERT_NE(platform::core::GetProductDependentFunctionsInterface(), nullptr);
  CApp app;
  ASSERT_TRUE(app.InitInstance());
  ASSERT_TRUE(EnterResourceScope());
  ASSERT_TRUE(EnterResourceScope());
  ASSERT_TRUE(EnterResourceScope());
  EXPECT_EQ(ResourceScopeDepth(), 3);
  app.ExitInstance();
  EXPECT_EQ(ResourceScopeDepth(), 0);
  // Freed, not forgotten: the next text loads it again.
  EXPECT_TRUE(EnterResourceScope());
  LeaveResourceScope();
}

// The module's texts and the platform's UI strings are read from the one UI resource library
// the same way: each id gives one text, whichever of the two asks.
TEST_F(ModuleStart, TheModulesTextsAndThePlatformsUIStringsReadTheLibraryAlike) {
  CApp app;
  ASSERT_TRUE(app.InitInstance());
  HMODULE library = LoadLibraryW(GetResourceLibraryPath().c_str());
  ASSERT_TRUE(library);
  for (const int id : {rsm_strings::kChartDependency, rsm_strings::kCharacterisationDone, 14080, 1}) {
    SCOPED_TRACE(id);
    const std::wstring own = LoadResourceText(id);
    EXPECT_EQ(own, services::LoadLibraryUIString(library, static_cast<unsigned>(id)));
    EXPECT_EQ(own, services::LoadUIString(static_cast<unsigned>(id)));
  }
  EXPECT_FALSE(LoadResourceText(14080).empty()) << "a text of the library";
  EXPECT_TRUE(LoadResourceText(1).empty()) << "an id it does not hold";
  app.ExitInstance();
}

/// A host container that opens the panel or refuses it with the answer given, and keeps the
/// study while it is open.
class Container : public IZNQModelViewControlContainerForActiveX {
 public:
  explicit Container(long answer) : m_answer(answer) {}
  long OpenPanel(const CZNQString& title, const wchar_t* bitmapName, const std::shared_ptr<void>&,
                 const boost::shared_ptr<IZNQParametricStudyDlg>& study, std::shared_ptr<void>&) override {
    opened.push_back(title.str() + L" " + bitmapName);
    if (m_answer == 0) kept = study;
    return m_answer;
  }
  void PanelExists(const CZNQString& title) override { exists.push_back(title.str()); }
  boost::signals2::connection RegisterNamePredicate(std::function<bool(const wchar_t*)> p) override {
    predicate = std::move(p);
    return {};
  }
  std::vector<std::wstring> opened, exists;
  boost::shared_ptr<IZNQParametricStudyDlg> kept;
  std::function<bool(const wchar_t*)> predicate;

 private:
  long m_answer;
};

using DisplayFn = long (*)(const boost::shared_ptr<IZNQApp>&, const wchar_t*,
                           const boost::shared_ptr<IZNQModelViewControlContainerForActiveX>&);

// The product core loads the module by its name and finds its one export.
TEST(StudyModule, TheLoadedModulesExportOpensThePanelOrSaysWhyNot) {
  HMODULE module = LoadLibraryW(L"Varistad.dll");
  ASSERT_TRUE(module) << "libVaristad.so beside the test";
  auto display = reinterpret_cast<DisplayFn>(GetProcAddress(
      module,
      "_ZN6ZNQ_UI25DisplayParametricStudyDlgERKN5boost10shared_ptrI7IZNQAppEEPKwRKNS1_"
      "I39IZNQModelViewControlContainerForActiveXEE"));
  ASSERT_TRUE(display);
  // Nothing else of the controller is visible outside the module.
  EXPECT_FALSE(GetProcAddress(module, "_ZN6ZNQ_UI20SetUpResourceLibraryEv"));
  EXPECT_FALSE(GetProcAddress(module, "_Z20SetUpResourceLibraryv"));

  EXPECT_EQ(display({}, L"Fins", {}), 11);

  auto refusing = boost::make_shared<Container>(5);
  EXPECT_EQ(display({}, L"Fins", refusing), 3);
  EXPECT_EQ(refusing->opened, std::vector<std::wstring>{L"Fins IDB_DB_TREE_PARAMETRIC_STUDY_WHATIF"});
  EXPECT_TRUE(refusing->exists.empty());
  EXPECT_FALSE(refusing->predicate);

  auto container = boost::make_shared<Container>(0);
  EXPECT_EQ(display({}, L"Fins", container), 0);
  EXPECT_EQ(container->opened, std::vector<std::wstring>{L"Fins IDB_DB_TREE_PARAMETRIC_STUDY_WHATIF"});
  EXPECT_EQ(container->exists, std::vector<std::wstring>{L"Fins"});
  ASSERT_TRUE(container->predicate);
  EXPECT_TRUE(container->predicate(L"Fins"));
  EXPECT_FALSE(container->predicate(L"Fin"));
  ASSERT_TRUE(container->kept);
  // The controller answers the query for its own interface.
  boost::shared_ptr<IZNQParametricStudyDlg> self;
  boost::any request = &self;
  EXPECT_EQ(container->kept->QueryInterface(request), 0);
  EXPECT_EQ(self, container->kept);
  self.reset();
  // The panel closes: the controller goes, and the predicate no longer answers for it.
  container->kept.reset();
  EXPECT_FALSE(container->predicate(L"Fins"));
  container->predicate = nullptr;
}

// A start without the product's functions answers FALSE, and that makes the module fail to
// load: the load answers null and the module's end has run (the COM error handler its start put
// in is taken back); with the functions the next load starts it. Run in a
// process of its own, so that no earlier load of the module in this program hides the start.
TEST(StudyModuleDeathTest, AStartWithoutTheProductsFunctionsMakesTheModuleFailToLoad) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int failures = 0;
        const auto check = [&failures](bool ok, const char* what) {
          if (!ok) {
            std::fprintf(stderr, "FAILED: %s\n", what);
            ++failures;
          }
        };
        if (GetModuleHandleW(L"Varistad.dll")) {
          std::fprintf(stderr, "the module is loaded already\n");
          std::exit(3);
        }
        platform::core::IZNQProductDependentFunctions* functions =
            platform::core::GetProductDependentFunctionsInterface();
        check(functions != nullptr, "the test program installs the product's functions");
        const ComErrorHandler before = _get_com_error_handler();
        platform::core::SetProductDependentFunctionsInterface(nullptr);
        check(LoadLibraryW(L"Varistad.dll") == nullptr, "the load answers null");
        check(_get_com_error_handler() == before, "the module's end ran: its COM error handler is gone");
        // Every load starts the module afresh.
        check(LoadLibraryW(L"Varistad.dll") == nullptr, "a second load without them answers null too");
        check(_get_com_error_handler() == before, "and its end ran again");
        platform::core::SetProductDependentFunctionsInterface(functions);
        HMODULE module = LoadLibraryW(L"Varistad.dll");
        check(module != nullptr, "with the product's functions the module loads");
        check(_get_com_error_handler() != before, "and its start put its COM error handler in");
        std::exit(failures);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
