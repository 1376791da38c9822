// The project's parameter service: its catalogue with the project's substances, lists looked
// up by GUID however the GUID is written, clients counted, and the selection dialog only where
// a user-interface module installed one.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/calculation_control.h"
#include "standin/parameter_service.h"
#include "standin/standin_core.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

TEST(ParameterService, ListsFindNamesWithOrWithoutBracesInAnyCase) {
  standin::StandinParameterService service(standin::ParameterCatalogue({}));
  auto list = service.BuildParameterList();
  ASSERT_NE(list, nullptr);
  struct Case {
    const wchar_t* guid;
    bool found;
    const wchar_t* name;
  };
  const Case cases[] = {
      {L"{88A4B00C-3C32-4822-94C2-4682145D4F95}", true, L"Pressure"},
      {L"88A4B00C-3C32-4822-94C2-4682145D4F95", true, L"Pressure"},
      {L"{f29a5b7a-dc60-4D0A-91f3-b3e0a073a6d9}", true, L"Temperature"},
      {L"{00000000-0000-0000-0000-000000000000}", false, L"unchanged"},
      {L"", false, L"unchanged"},
  };
  for (const auto& c : cases) {
    std::wstring name = L"unchanged";
    EXPECT_EQ(list->FindName(c.guid, name), c.found) << c.guid;
    EXPECT_EQ(name, c.name) << c.guid;
  }
}

TEST(ParameterService, TheProjectsSubstancesAddOneMassFractionEach) {
  Env env({}, [](Json& doc) { doc["analysis"]["fluids"] = Json::array({"Air", "Water"}); });
  auto service = env.doc->HostProject()->GetParameterService();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service, env.doc->HostProject()->GetParameterService()) << "kept while the project lives";
  const auto all = service->BuildParameterList()->Parameters();
  std::set<std::wstring> guids;
  std::vector<std::wstring> substances;
  for (const auto& p : all) {
    guids.insert(p.guid);
    if (p.substance) substances.push_back(p.name);
  }
  EXPECT_EQ(guids.size(), all.size()) << "every parameter has its own GUID";
  EXPECT_EQ(substances, (std::vector<std::wstring>{L"Mass Fraction of Air", L"Mass Fraction of Water"}));
}

TEST(ParameterService, ClientsAndTheDialogFactory) {
  standin::StandinParameterService service(standin::ParameterCatalogue({}));
  service.BeginUse(44);
  service.BeginUse(44);
  service.EndUse(44);
  EXPECT_EQ(service.clients(), (std::multiset<int>{44}));
  service.EndUse(7);  // a client that never began changes nothing
  EXPECT_EQ(service.clients(), (std::multiset<int>{44}));

  std::shared_ptr<platform::core::IZNQParameterDialog> dialog;
  standin::SetParameterDialogFactory(nullptr);
  EXPECT_NE(service.GetParameterDialog(dialog), 0);
  EXPECT_EQ(dialog, nullptr);

  struct Picker : platform::core::IZNQParameterDialog {
    long Show(const Allowed&, const Selected&, int, int, const Chosen&) override { return 0; }
  };
  std::size_t catalogue_size = 0;
  standin::SetParameterDialogFactory([&](std::vector<platform::core::ParameterRecord> catalogue) {
    catalogue_size = catalogue.size();
    return std::make_shared<Picker>();
  });
  EXPECT_EQ(service.GetParameterDialog(dialog), 0);
  EXPECT_NE(dialog, nullptr);
  EXPECT_EQ(catalogue_size, service.BuildParameterList()->Parameters().size());
  standin::SetParameterDialogFactory(nullptr);

  bool kept = false;
  int count = -1;
  service.TakeParameterList(service.BuildParameterList(), kept, count);
  EXPECT_TRUE(kept);
  EXPECT_EQ(count, static_cast<int>(catalogue_size));
}

}  // namespace
}  // namespace standin_test
