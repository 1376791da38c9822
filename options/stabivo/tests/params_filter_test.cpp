// The default parameter filter and the parameter customisation helper.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "options/stabivo/params_filter.h"
#include "options/stabivo/prm_helper.h"
#include "options/stabivo/tests/fakes.h"

namespace stabivo {
namespace {

struct FakeParameter : IZNQParameter {
  bool attr23 = false, attr22 = false, first = true, second = false, silent_first = false;
  std::wstring guid = L"11111111-2222-3333-4444-555555555555";
  int id = 1;
  void GetAttribute(int n, bool& v) override { v = n == 23 ? attr23 : attr22; }
  void GetFirstProperty(bool& v) override {
    if (!silent_first) v = first;
  }
  void GetSecondProperty(bool& v) override { v = second; }
  void GetGuid(CZNQString& g) override { g = CZNQString(guid); }
  void GetIdentifier(int& i) override { i = id; }
};

boost::shared_ptr<DefaultParamsFilter> MakeFilter(std::initializer_list<const wchar_t*> ids) {
  znq_shared_array<CZNQString> list;
  for (auto* id : ids) list.push_back(CZNQString(id));
  return boost::shared_ptr<DefaultParamsFilter>(new DefaultParamsFilter(list));
}

TEST(ParamsFilter, AllowedTable) {
  struct Case {
    const char* what;
    void (*set)(FakeParameter&);
    bool allowed;
  } cases[] = {
      {"plain", [](FakeParameter&) {}, true},
      {"attribute 23 whatever else", [](FakeParameter& p) { p.attr23 = true, p.id = 347; }, false},
      {"attribute 22", [](FakeParameter& p) { p.attr22 = true; }, false},
      {"no first property", [](FakeParameter& p) { p.first = false; }, false},
      {"first property unanswered counts as false", [](FakeParameter& p) { p.silent_first = true; }, false},
      {"second property", [](FakeParameter& p) { p.second = true; }, false},
      {"entry 6 in lower case", [](FakeParameter& p) { p.guid = L"c17b44db-9d30-467f-9c70-ba345db9b8b2"; }, false},
      {"entry 1 as stored", [](FakeParameter& p) { p.guid = L"46096123-A86C-43C8-B809-DB1C7CB2E6AA"; }, false},
      {"entry 12 braced", [](FakeParameter& p) { p.guid = L"{541134BE-3D67-4B15-ADEE-531D05E8AF0D}"; }, false},
      {"345", [](FakeParameter& p) { p.id = 345; }, false},
      {"346", [](FakeParameter& p) { p.id = 346; }, false},
      {"361", [](FakeParameter& p) { p.id = 361; }, false},
      {"367", [](FakeParameter& p) { p.id = 367; }, false},
      {"347", [](FakeParameter& p) { p.id = 347; }, true},
      {"360", [](FakeParameter& p) { p.id = 360; }, true},
      {"368", [](FakeParameter& p) { p.id = 368; }, true},
  };
  auto filter = MakeFilter({});
  for (const auto& c : cases) {
    auto p = boost::make_shared<FakeParameter>();
    c.set(*p);
    EXPECT_EQ(filter->IsParameterAllowed(p), c.allowed) << c.what;
  }
  EXPECT_FALSE(filter->IsParameterAllowed(nullptr));
}

TEST(ParamsFilter, SelectionComparesTheTextsAsStored) {
  EXPECT_FALSE(MakeFilter({})->IsParameterSelected(CZNQString(L"A")));
  auto f = MakeFilter({L"ABC-1", L"{DEF-2}"});
  EXPECT_TRUE(f->IsParameterSelected(CZNQString(L"ABC-1")));
  EXPECT_FALSE(f->IsParameterSelected(CZNQString(L"abc-1"))) << "case as stored";
  EXPECT_TRUE(f->IsParameterSelected(CZNQString(L"{DEF-2}")));
  EXPECT_FALSE(f->IsParameterSelected(CZNQString(L"DEF-2"))) << "braces as stored";
  EXPECT_FALSE(f->IsParameterSelected(CZNQString(L"ABC-2")));
}

TEST(ParamsFilter, QueryAnswersAndNeverThrows) {
  auto f = MakeFilter({});
  boost::shared_ptr<IZNQParameterFilter> as_filter;
  boost::any request(&as_filter);
  EXPECT_EQ(f->QueryInterface(request), 0);
  EXPECT_EQ(as_filter.get(), f.get());
  int unrelated = 5;
  boost::any other(unrelated);
  EXPECT_EQ(f->QueryInterface(other), 2);
  EXPECT_EQ(boost::any_cast<int>(other), 5);
  EXPECT_EQ(f->Reserved(), 2);
  // Not owned by a shared pointer: a failure code, not an exception through the interface.
  DefaultParamsFilter loose{znq_shared_array<CZNQString>()};
  boost::shared_ptr<IZNQUnknown> unknown;
  boost::any r2(&unknown);
  long result = 0;
  EXPECT_NO_THROW(result = loose.QueryInterface(r2));
  EXPECT_EQ(result, 3);
}

struct RecordingViewer : IZNQViewer {
  static inline int made = 0;
  static inline long answer = 0;
  static inline ViewerFilter last_filter;
  static inline ViewerProductOptions last_options;
  void SetFilter(const ViewerFilter& f) override { last_filter = f; }
  void SetProductOptions(const ViewerProductOptions& o) override { last_options = o; }
  long Show(void*) override { return answer; }
};
boost::shared_ptr<IZNQViewer> MakeRecordingViewer(bool) {
  ++RecordingViewer::made;
  return boost::make_shared<RecordingViewer>();
}

TEST(PrmHelper, RefusesBeforeInitialiseAndKeepsTheFilter) {
  RecordingViewer::made = 0;  // counted from this test's start, whatever ran before
  SetViewerFactory(MakeRecordingViewer);
  auto helper = boost::make_shared<CCustomizePrmDlgHelper>();
  ViewerFilter out;
  out.mode = 9;
  EXPECT_FALSE(helper->GetFilter(out));
  EXPECT_EQ(out.mode, 9);
  EXPECT_FALSE(helper->ShowViewer(nullptr));
  ViewerFilter f;
  f.mode = 3;
  helper->Initialize(nullptr, f);
  for (bool flag : helper->productOptions().flags) EXPECT_FALSE(flag);
  EXPECT_EQ(helper->productOptions().value, 0);
  ASSERT_TRUE(helper->GetFilter(out));
  EXPECT_EQ(out.mode, 3);
  RecordingViewer::answer = 0;
  EXPECT_TRUE(helper->ShowViewer(nullptr));
  EXPECT_EQ(RecordingViewer::last_filter.mode, 3);
  RecordingViewer::answer = 1;
  EXPECT_FALSE(helper->ShowViewer(nullptr));
  EXPECT_EQ(RecordingViewer::made, 1) << "one viewer for the helper's life";
  SetViewerFactory(nullptr);
  auto without = boost::make_shared<CCustomizePrmDlgHelper>();
  without->Initialize(nullptr, f);
  EXPECT_FALSE(without->ShowViewer(nullptr));
}

TEST(PrmHelper, ProductOptionsInTheViewersOrderAndLists) {
  SetViewerFactory(MakeRecordingViewer);
  auto project = std::make_shared<stabivo_test::FakeProject>();
  auto& c = *project->settings->config;
  c.traitI = true, c.traitG = false, c.traitK = true, c.valueA = 42;
  auto helper = boost::make_shared<CCustomizePrmDlgHelper>();
  helper->Initialize(project, ViewerFilter{});
  const auto& o = RecordingViewer::last_options;
  EXPECT_TRUE(o.flags[0]);   // TraitI first
  EXPECT_FALSE(o.flags[3]);  // TraitG fourth
  EXPECT_FALSE(o.flags[4]);  // always false
  EXPECT_TRUE(o.flags[6]);   // TraitK last
  EXPECT_EQ(o.value, 42);
  znq_shared_array<ParameterEntry> a{ParameterEntry{CZNQString(L"g"), CZNQString(L"n")}}, empty, x, y;
  helper->SetParameterLists(a, empty);
  EXPECT_FALSE(helper->GetParameterLists(x, y));
  helper->SetParameterLists(a, a);
  ASSERT_TRUE(helper->GetParameterLists(x, y));
  EXPECT_TRUE(x.shares_with(a));
  int unrelated = 1;
  boost::any other(unrelated);
  EXPECT_EQ(helper->QueryInterface(other), 2);
  SetViewerFactory(nullptr);
}

// The project's stored filter comes through the service's source and set; without any of them
// the record stays as it was made.
TEST(ReadProjectFilter, ReadsTheSetsFilterThroughTheServicesSource) {
  struct Set : platform::core::IZNQParameterSet {
    bool answer = true;
    bool ReadFilter(std::vector<std::wstring>& parameters, std::vector<std::wstring>& substances,
                    std::vector<std::wstring>& components, std::vector<std::wstring>& groups, bool& showHidden,
                    bool& fluidOnly, int& mode) override {
      parameters = {L"p"};
      substances = {L"s1", L"s2"};
      components = {L"c"};
      groups = {L"g"};
      showHidden = true;
      fluidOnly = true;
      mode = 3;
      return answer;
    }
  };
  struct Source : platform::core::IZNQParameterSource {
    std::shared_ptr<platform::core::IZNQParameterSet> set;
    std::shared_ptr<platform::core::IZNQParameterSet> GetParameterSet() override { return set; }
  };
  struct Service : platform::core::IZNQParameterService {
    std::shared_ptr<platform::core::IZNQParameterSource> source;
    std::shared_ptr<platform::core::IZNQParameterSource> GetParameterSource() override { return source; }
    void BeginUse(int) override {}
    void EndUse(int) override {}
    long GetParameterDialog(std::shared_ptr<platform::core::IZNQParameterDialog>&) override { return 1; }
    std::shared_ptr<platform::core::IZNQParameterList> BuildParameterList() override { return nullptr; }
    void TakeParameterList(const std::shared_ptr<platform::core::IZNQParameterList>&, bool&, int&) override {}
  };
  auto service = std::make_shared<Service>();
  ViewerFilter filter;
  EXPECT_FALSE(CCustomizePrmDlgHelper::ReadProjectFilter(service, filter)) << "no source";
  EXPECT_FALSE(CCustomizePrmDlgHelper::ReadProjectFilter(nullptr, filter)) << "no service";
  auto source = std::make_shared<Source>();
  service->source = source;
  EXPECT_FALSE(CCustomizePrmDlgHelper::ReadProjectFilter(service, filter)) << "no set";
  EXPECT_TRUE(filter.parameters.empty());
  auto set = std::make_shared<Set>();
  source->set = set;
  ASSERT_TRUE(CCustomizePrmDlgHelper::ReadProjectFilter(service, filter));
  ASSERT_EQ(filter.parameters.size(), 1u);
  EXPECT_EQ(filter.parameters[0].str(), L"p");
  EXPECT_EQ(filter.substances.size(), 2u);
  EXPECT_EQ(filter.components.size(), 1u);
  EXPECT_EQ(filter.groups.size(), 1u);
  EXPECT_TRUE(filter.showHidden);
  EXPECT_TRUE(filter.fluidOnly);
  EXPECT_EQ(filter.mode, 3);
  set->answer = false;
  EXPECT_FALSE(CCustomizePrmDlgHelper::ReadProjectFilter(service, filter));
}

}  // namespace
}  // namespace stabivo
