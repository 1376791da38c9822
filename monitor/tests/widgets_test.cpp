// The widget layer and the page bases: JSON models read by pointer (checked against jq),
// writes and their change records, page lifetimes and dialog hosts.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "monitor/panelor/pages.h"
#include "monitor/tests/standins.h"
#include "platform/base/json_text.h"

namespace panelor_test {
namespace {

using ui_widgets::Json;

// Builds a page whose one model, "uiModel", is ui. MakeForm has no form of its own for the name
// "Any", so tests that use it look at the model layer and not at a particular layout.
std::shared_ptr<ui_widgets::IPageWidget> Build(const std::string& name, const Json& ui) {
  return Vexui::createWidgetsBuilder()->Build(name, nullptr, {{"uiModel", ui}});
}

// Gives what the command prints to its standard output, less the newlines at its end. The exit
// status is dropped: a command that fails silently, one that prints nothing and a pipe that can't
// be opened all give an empty string.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(PageWidget, PointersReadAsRfc6901SaysAndAsJqAgrees) {
  // "command -v" prints nothing for a program it can't find, so an empty answer skips the test
  // instead of failing it.
  if (Shell("command -v jq").empty()) GTEST_SKIP() << "jq is not installed";
  const Json doc =
      platform::ParseJson<Json>(R"({"foo": ["bar", "baz"], "": 0, "a/b": 1, "c%d": 2, "e^f": 3, "g|h": 4,
    "i\\j": 5, "k\"l": 6, " ": 7, "m~n": 8})");
  auto page = Build("Any", doc);
  // The process id in the name keeps test runs at the same time from sharing files.
  const auto dir = std::filesystem::temp_directory_path() / ("panelor_jq_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary, closed at the end of this statement, so the whole document is on
  // disk before jq opens it.
  std::ofstream(dir / "doc.json") << platform::DumpJson(doc);
  const char* pointers[] = {"", "/foo", "/foo/0", "/", "/a~1b", "/c%d", "/e^f", "/g|h", "/i\\j", "/k\"l", "/ ", "/m~0n"};
  for (const char* pointer : pointers) {
    // jq's path of the pointer: its tokens unescaped (~1 to "/", then ~0 to "~"), numbers as indexes.
    Json path = Json::array();
    const Json::json_pointer p(pointer);
    std::string rest = pointer;
    // at stands on the slash before the current token. For "/foo/0" the first turn takes "foo" and
    // moves at to 4, the second takes "0" and ends. "/" gives one empty token, while "" never
    // enters the loop and leaves the path [], which jq answers with the whole document.
    for (std::size_t at = 0; at < rest.size();) {
      const std::size_t next = rest.find('/', at + 1);
      std::string token = rest.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      // ~1 has to go first: "~01" means the text "~1", and undoing ~0 before it would leave a "~1"
      // that then turned into a slash.
      for (std::size_t i; (i = token.find("~1")) != std::string::npos;) token.replace(i, 2, "/");
      for (std::size_t i; (i = token.find("~0")) != std::string::npos;) token.replace(i, 2, "~");
      // Digits count as an index only below "/foo", the one array in the document; elsewhere they
      // would be the key of an object and must stay text.
      if (!token.empty() && token.find_first_not_of("0123456789") == std::string::npos && rest.substr(0, at) == "/foo")
        path.push_back(std::stoi(token));
      else
        path.push_back(token);
      if (next == std::string::npos) break;
      at = next;
    }
    std::ofstream(dir / "path.json") << platform::DumpJson(path);
    // The path reaches jq through a file because its quotes, backslashes and spaces would need
    // escaping in the shell. --slurpfile collects the file's values in an array, hence $p[0].
    const std::string jq = Shell("jq -c --slurpfile p '" + (dir / "path.json").string() + "' 'getpath($p[0])' '" +
                               (dir / "doc.json").string() + "'");
    // jq's text is parsed and dumped again, so both sides are formatted by the same code and only
    // the values can differ.
    EXPECT_EQ(platform::DumpJson(page->Read("uiModel", pointer)),
              platform::DumpJson(platform::ParseJson<Json>(jq)))
        << pointer;
  }
  std::filesystem::remove_all(dir);
  // A key that isn't there, a pointer without its leading slash and an unknown model all read as
  // null; none of them throws.
  EXPECT_TRUE(page->Read("uiModel", "/missing").is_null());
  EXPECT_TRUE(page->Read("uiModel", "no slash").is_null());
  EXPECT_TRUE(page->Read("other", "").is_null());
}

TEST(PageWidget, WritesReportTheirChangeAndNeverCreateLevels) {
  auto page = Build("Any", Json{{"a", {{"b", 1}}}, {"list", {1, 2}}});
  std::vector<std::string> changes;
  auto c = page->ConnectModelChanged(
      "uiModel", [&](const Json& change) { changes.push_back(platform::DumpJson(change)); });
  // The cases run in order and build on each other: "/a/b" changes the object that "a" has just
  // put in place. "/list/2" is accepted because the list has two entries, so 2 is its end and the
  // write appends; 9 lies beyond it. A path without a leading slash is taken as one key, even with
  // a slash inside.
  struct Case {
    const char* path;
    Json value;
    bool ok;
  } cases[] = {
      {"a", Json{{"b", 2}}, true},  {"/a/b", 3, true},  {"/a/c", 4, true}, {"/list/2", 3, true},
      {"/list/9", 1, false},        {"/list/x", 1, false}, {"/x/y/z", 1, false},
      {"/Features/Features_BC/99999999", 1, false}, {"k/ey", 5, true},
      // Text that is not UTF-8 is refused whole, in the path, a value, a key or deep in a list.
      {"/\xc3\xc3", 1, false}, {"/a/b", "F\xeb", false}, {"/a/d", Json{{"\xff", 1}}, false},
      {"", Json{{"z", {"ok", "\xc3"}}}, false},
  };
  for (const auto& w : cases) EXPECT_EQ(page->Write("uiModel", w.path, w.value), w.ok) << w.path;
  // Five writes succeed and five records arrive, so a refused write reports nothing. Records carry
  // the pointer form of the path: "a" comes back as "/a" and "k/ey" as "/k~1ey".
  EXPECT_EQ(changes, (std::vector<std::string>{R"({"path":"/a","value":{"b":2}})", R"({"path":"/a/b","value":3})",
                                               R"({"path":"/a/c","value":4})", R"({"path":"/list/2","value":3})",
                                               R"({"path":"/k~1ey","value":5})"}));
  // The refused writes left no trace, and new members stand after the old ones.
  EXPECT_EQ(platform::DumpJson(page->Read("uiModel", "")), R"({"a":{"b":3,"c":4},"list":[1,2,3],"k/ey":5})");
  EXPECT_TRUE(page->Write("uiModel", "/a/b", "\xc3\xbc"));  // "ü" is UTF-8
  EXPECT_TRUE(page->Write("uiModel", "", Json{{"z", 1}}));
  EXPECT_EQ(page->Read("uiModel", "/z"), 1);
}

TEST(PageWidget, ACommandHandlersErrorStaysInTheCommand) {
  auto page = Build("Any", Json::object());
  int calls = 0;
  auto c1 = page->ConnectCommand("go", [&](const Json& arg) {
    ++calls;
    // at() throws on the empty object. The count goes up before it, which proves that the handler
    // ran and that RaiseCommand kept the exception to itself.
    static_cast<void>(arg.at("missing"));
  });
  page->RaiseCommand("go", Json::object());
  // A command without a handler is simply ignored.
  page->RaiseCommand("nobody", Json::object());
  EXPECT_EQ(calls, 1);
}

TEST(PublishToUiModel, WritesEveryMemberInOrder) {
  auto page = Build("Any", Json::object());
  std::vector<std::string> paths;
  auto c = page->ConnectModelChanged("uiModel", [&](const Json& change) { paths.push_back(change["path"]); });
  Panelor::PublishToUiModel(page, Json::object());
  EXPECT_TRUE(paths.empty());
  Panelor::PublishToUiModel(page, Json{{"b", 1}, {"a", 2}});
  // "b" comes before "a": members are written in the order of the document, not sorted.
  EXPECT_EQ(paths, (std::vector<std::string>{"/b", "/a"}));
  Panelor::PublishToUiModel(page, Json());
  // Null has no members and passes quietly. An array has elements but no keys, and asking its
  // iterator for a key makes the JSON library throw invalid_iterator.
  EXPECT_THROW(Panelor::PublishToUiModel(page, Json::array({1})), Json::invalid_iterator);
}

// BuildPage reports success in either case; store decides whether it leaves a widget behind. This
// separates its return value from what Create has to check.
struct CountingView : Panelor::SinglePageView {
  int builds = 0;
  bool store = true;
  bool BuildPage(const std::shared_ptr<ui_widgets::IGUIWidgetsBuilder>& builder) override {
    ++builds;
    if (store) widget_ = builder->Build("Any", nullptr, {});
    return true;
  }
};

TEST(SinglePageView, CreateOnceAndOnlyWithAWidget) {
  auto window = Vexui::createTopLevelWindow(L"single");
  auto view = std::make_shared<CountingView>();
  // Without a window Create gives up before it calls BuildPage, as the count of 0 shows.
  EXPECT_FALSE(view->Create(nullptr));
  EXPECT_EQ(view->builds, 0);
  EXPECT_TRUE(view->Create(window));
  // A second Create succeeds too, but keeps the page that is already built.
  EXPECT_TRUE(view->Create(window));
  EXPECT_EQ(view->builds, 1);
  auto empty = std::make_shared<CountingView>();
  empty->store = false;
  // BuildPage returned true here, yet Create fails because widget_ was never set.
  EXPECT_FALSE(empty->Create(window));
  window->Close();
}

struct CountingPage : Panelor::PMDialog {
  int builds = 0;
  bool BuildPage() override {
    ++builds;
    return true;
  }
};

TEST(PMDialog, OwnsItselfUntilItsWindowCloses) {
  auto window = Vexui::createTopLevelWindow(L"page");
  auto page = std::make_shared<CountingPage>();
  EXPECT_TRUE(page->Create(window));
  EXPECT_TRUE(page->Create(window));
  EXPECT_EQ(page->builds, 1);
  std::weak_ptr<CountingPage> weak = page;
  // This drops the test's own reference. The page lives on, so Create must have left a strong
  // reference somewhere, and closing the window has to release it.
  page.reset();
  EXPECT_FALSE(weak.expired());
  window->Close();
  EXPECT_TRUE(weak.expired());
}

struct Root : Panelor::RootPage {
  int builds = 0;
  bool BuildPage(const std::shared_ptr<ui_widgets::IGUIWidgetsBuilder>& builder) override {
    ++builds;
    widget = builder->Build("Any", nullptr, {});
    return true;
  }
};

TEST(DialogHost, OneHostPerWindowAndPagesCloseWithIt) {
  auto window = Vexui::createTopLevelWindow(L"host");
  auto host = Panelor::Dialog::GetOrCreate(window);
  EXPECT_EQ(Panelor::Dialog::GetOrCreate(window), host);
  auto page = std::make_shared<Root>();
  // ShowPage refuses a page the host doesn't know; AddPage has to come first.
  EXPECT_FALSE(host->ShowPage(page));  // not added yet
  host->AddPage(page);
  EXPECT_TRUE(host->ShowPage(page));
  EXPECT_TRUE(host->ShowPage(page));
  EXPECT_EQ(page->builds, 1);
  int closed = 0;
  auto c = page->closed.connect([&] { ++closed; });
  // From here on only weak references are kept, so that nothing in the test holds up the host or
  // the page. Closing the window must then signal closed exactly once and free both.
  std::weak_ptr<Panelor::Dialog> weak_host = host;
  std::weak_ptr<Root> weak_page = page;
  host.reset();
  page.reset();
  window->Close();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(weak_page.expired());
  EXPECT_TRUE(weak_host.expired());
  auto window2 = Vexui::createTopLevelWindow(L"host2");
  EXPECT_TRUE(Panelor::Dialog::GetOrCreate(window2));
  window2->Close();
}

TEST(VisuFactory, TheExportGivesTheLayersFactory) {
  auto factory = Vexui::createVisuWidgetFactory();
  ASSERT_TRUE(factory);
  const auto names = factory->ModelNames();
  // These are the names MakeForm compares against. The factory may list more; only a missing one
  // fails.
  for (const char* name : {"MonitorTopBar", "MonitorGoalsPlotView", "GoalsSelectionDialog", "IQARNMainDialog", "IQARNLibrary"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// Every form builds over models of any shape and takes writes of any value at its keys: the
// model comes from outside and may be anything.
TEST(Forms, ModelsOfAnyShapeNeitherThrowNorCrash) {
  const char* names[] = {"MonitorTopBar", "MonitorGoalsPlotView", "GoalsSelectionDialog", "IQARNMainDialog", "IQARNLibrary"};
  // The shapes go from plain scalars to objects that have the expected keys with the wrong types
  // beneath them, such as a text where a list belongs.
  const Json shapes[] = {
      Json(),
      Json("text"),
      Json(3),
      Json::array({1, "x", nullptr}),
      platform::ParseJson<Json>(
          R"({"substances":"no list","projectPresets":{"library":"no list","recent":[3,{"projects":{"a":1}}]},
                                        "presets":[1],"out":7,"title":{"a":1}})"),
      platform::ParseJson<Json>(
          R"({"substances":[{"title":2,"features":[{"header":[],"param":{"value":{"source":"projectModel","sourcePath":7}},
                                        "selector":{"items":"none"}}]}],"Features_BC":{"library":["x",2,null]},"presets":{"x":"no record"}})")};
  const Json values[] = {Json(), Json("x"), Json::array(), Json::object(), Json(-1)};
  const char* paths[] = {"", "/substances", "/substances/0/features/0/selector", "/presets", "/projectPresets",
                         "/out/selectedTemplateId", "/hasProject", "/calculation", "/chartAbscissaNames"};
  for (const char* name : names)
    for (const auto& shape : shapes) {
      SCOPED_TRACE(std::string(name) + " " + platform::DumpJson(shape));
      auto page = Vexui::createWidgetsBuilder()->Build(name, nullptr, {{"uiModel", shape}, {"projectModel", shape}});
      ASSERT_TRUE(page && page->Widget());
      for (const char* path : paths)
        for (const auto& value : values) {
          // The results are ignored, as many of these writes may rightly be refused; what counts
          // is that none throws. Each page takes 9 paths times 5 values in two models, 90 writes,
          // and there are 5 times 6 pages.
          page->Write("uiModel", path, value);
          page->Write("projectModel", path, value);
        }
    }
}

}  // namespace
}  // namespace panelor_test

namespace panelor_test {
namespace {

// Four views side by side in the bottom area of a narrow frame each keep room for their tables.
TEST(MainFrame, DockPanelsSideBySideKeepTheirMinimumWidth) {
  auto frame = Vexui::createEmbededMainFrame(nullptr);
  ASSERT_TRUE(frame);
  std::vector<QWidget*> containers;
  for (int i = 0; i < 4; ++i) {
    auto panel = frame->NewDockPanel(0);
    panel->SetTitle(L"view " + std::to_wstring(i));
    containers.push_back(panel->ParentWindow()->Container());
  }
  // An even split of 700 would give each of the four panels 175 at most, less than the 200 asked
  // for below, so the panels' minimum has to win over the requested size.
  frame->Window()->resize(700, 500);
  // Layout and show events are queued; without this the widths and visibility read below would be
  // those from before the resize.
  QApplication::processEvents();
  for (QWidget* c : containers) {
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isVisible());
    EXPECT_GE(c->width(), 200);
  }
  frame->Close();
}

}  // namespace
}  // namespace panelor_test
