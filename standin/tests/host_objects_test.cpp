// The application, host UI, document manager and project operations the study calls around a
// run: brackets, refusals, notices, configurations, scratch copies, reloads; the system
// object's calculation queue face and its disk-space answer.
#include <gtest/gtest.h>

#include "platform/base/json_text.h"
#include "platform/base/message_box.h"
#include "platform/base/text.h"
#include "standin/product_functions.h"
#include "standin/solver/safe_files.h"
#include "standin/standin_app.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

using platform::core::IZNQGUIProject;

// Reads the definition from disk and not from the project object, so comparing two of these texts
// compares the files byte for byte.
std::string Sproj(const standin::StandinProject& p) {
  std::string s;
  standin::ReadWholeFile(p.folder() / (p.stem() + ".sproj"), s);
  return s;
}

TEST(App, ActiveDocumentLimitRefusalAndBalancedBrackets) {
  Env env({}, [](Json& d) {
    d["document"]["solverLimit"] = 3;
    d["coreFaults"]["refusesRuns"] = true;
  });
  auto app = env.core->App();
  EXPECT_EQ(app->GetActiveDocument(), env.doc);
  EXPECT_EQ(platform::core::ZNQInstance(), env.core.get());
  platform::core::SolverLimitRecord record;
  // The return value is a status with 0 for success; the limit itself comes back in the record.
  EXPECT_EQ(app->GetSolverLimit(record), 0);
  EXPECT_EQ(record.limit, 3);
  EXPECT_TRUE(app->RefusesRuns());
  // 0 opens a bracket and 1 closes one, so two opens and one close leave one open.
  app->ModelChange(0);
  app->ModelChange(0);
  app->ModelChange(1);
  EXPECT_EQ(app->open_model_changes(), 1);
  app->ModelChange(1);
  app->ModelChange(1);  // a close without its open is seen
  // The surplus close does not push the count below zero. It is counted apart, and the number of
  // model changes stays at the two that were opened.
  EXPECT_EQ(app->open_model_changes(), 0);
  EXPECT_EQ(app->model_changes(), 2);
  EXPECT_EQ(app->unbalanced_model_changes(), 1);

  // An environment without scripted faults, to show that the refusal above came from the script
  // and is not the normal answer.
  Env plain;
  EXPECT_FALSE(plain.core->App()->RefusesRuns());
  EXPECT_EQ(plain.core->App()->GetSolverLimit(record), 0);
  EXPECT_GE(record.limit, 1);
}

TEST(App, MessageBoxesGoThroughThePlatformSinkAndSelectionsNotifyWhileSubscribed) {
  Env env;
  auto ui = env.core->App()->GetHostUI();
  ASSERT_TRUE(ui);
  std::vector<platform::MessageBoxRequest> seen;
  // The sink answers in place of a window, so the test does not wait for a user. The lambda refers
  // to the local list seen and must not stay installed beyond this test.
  auto previous = platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
    seen.push_back(r);
    return IDNO;
  });
  int answer = 0;
  EXPECT_EQ(ui->MessageBox(L"Delete the results?", L"Study", MB_YESNO | MB_ICONQUESTION, answer), 0);
  // Put back before the next ASSERT, which could leave the test early and would otherwise keep a
  // sink that refers to a dead list.
  platform::SetMessageBoxSink(previous);
  EXPECT_EQ(answer, IDNO);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, L"Delete the results?");
  EXPECT_EQ(seen[0].style, MB_YESNO | MB_ICONQUESTION);

  auto service = ui->SelectionService();
  ASSERT_TRUE(service);
  // The same selection seen from the host's side: the test changes it here and reads it through
  // the service interface.
  auto typed = env.core->App()->host_ui()->selection();
  int calls = 0;
  {
    // The subscription lasts as long as this object, so the inner scope decides when the notices
    // end.
    auto sub = service->Subscribe([&] { ++calls; });
    typed->SetSelection({L"CPU", L"Fins material"});
    typed->Fire();
    // Setting the selection and firing together give one notice, not two.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(service->Selection(), (std::vector<std::wstring>{L"CPU", L"Fins material"}));
  }
  typed->Fire();  // the subscription object is gone: no more notices
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(typed->subscribers(), 0u);
}

TEST(Document, ManagerNoticesAndActivation) {
  Env env;
  auto manager = env.doc->Manager();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->ConfigurationNames(), (std::vector<std::wstring>{L"Default", L"Tall fins"}));
  EXPECT_EQ(manager->ConfigurationByName(L"Tall fins")->GetName(), L"Tall fins");
  // An unknown name gives a null configuration, so callers have to test the result.
  EXPECT_FALSE(manager->ConfigurationByName(L"Short fins"));
  EXPECT_EQ(manager->FullPath(), (env.dir / "standin.json").wstring());
  EXPECT_EQ(manager->Refresh(), 0);
  EXPECT_EQ(manager->RefreshAll(), 0);
  // This refresh goes through a newly fetched manager and still counts in the same record: the
  // count belongs to the document.
  EXPECT_EQ(env.doc->Manager()->Refresh(), 0);
  env.doc->FlyoutOpened();
  env.doc->FlyoutClosed();
  env.doc->NoteDimension(L"FinHeight");
  const auto r = env.doc->record();
  // Two plain refreshes; the full one is counted separately and does not add to this number.
  EXPECT_EQ(r.refreshes, 2);
  EXPECT_EQ(r.full_refreshes, 1);
  EXPECT_EQ(r.flyouts_opened, 1);
  EXPECT_EQ(r.flyouts_closed, 1);
  EXPECT_EQ(r.noted_dimensions, std::vector<std::wstring>{L"FinHeight"});

  // Only the document's own projects can be made active.
  Env other;
  // The refused call leaves the active project as it was and is not counted, which is why the
  // record shows a single activation at the end.
  EXPECT_FALSE(env.doc->ActivateProject(other.doc->Project(), 0));
  EXPECT_EQ(env.doc->ActiveProject(), env.doc->Project());
  auto copy = env.doc->CopyProject(L"");
  ASSERT_TRUE(copy);
  EXPECT_TRUE(env.doc->ActivateProject(copy, 0));
  EXPECT_EQ(env.doc->ActiveProject(), copy);
  EXPECT_EQ(env.doc->record().activations, 1);
}

TEST(Document, NewProjectInANewConfigurationBesideTheHostFolder) {
  Env env;
  auto host = env.doc->HostProject();
  const std::wstring folder = host->GetPathObject()->GetFolder();
  // NewProject returns the interface; the cast gives access to the folder and to the definition
  // file.
  auto made = std::dynamic_pointer_cast<standin::StandinProject>(
      env.doc->NewProject(host, L"PS 1", L"Geometry variation 1", folder, false, false));
  ASSERT_TRUE(made) << platform::ToUtf8(host->GetLastError());
  // The folder passed in is the host project's own, and the new project is placed next to it, not
  // inside it.
  EXPECT_EQ(made->folder(), env.dir / "PS 1");
  EXPECT_EQ(made->GetConfiguration()->GetName(), L"Geometry variation 1");
  // The new project starts as an exact copy of the host's definition.
  EXPECT_EQ(Sproj(*made), Sproj(*host));
  // The configuration now exists: the manager names it, op 42 finds it, op 6 lists the project.
  auto manager = env.doc->Manager();
  const auto names = manager->ConfigurationNames();
  EXPECT_EQ(names.back(), L"Geometry variation 1");
  auto config = manager->ConfigurationByName(L"Geometry variation 1");
  ASSERT_TRUE(config);
  const auto items = env.doc->ConfigurationItems(*config);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->GetName(), L"PS 1");
  // The host project stays in its own configuration; the new one did not displace it.
  EXPECT_EQ(env.doc->ConfigurationItems(*host->GetConfiguration())[0]->GetName(), L"heatsink");
  EXPECT_EQ(env.doc->AllItems().size(), 2u);
  // A second project in the same configuration does not add it twice.
  ASSERT_TRUE(env.doc->NewProject(host, L"PS 2", L"Geometry variation 1", folder, false, false));
  EXPECT_EQ(manager->ConfigurationNames().size(), names.size());

  // Refusals: unsafe names, unusable configuration names, anchors outside the allowed folders.
  const fs::path outside = NewTempDir("outside_new");
  // Each row breaks one rule: a name that climbs out of the folder, a name with a separator, an
  // empty configuration name, one with a line break, and an anchor outside the allowed folders.
  const struct {
    std::wstring name, configuration, folder;
  } refused[] = {{L"../up", L"Default", folder},
                 {L"a/b", L"Default", folder},
                 {L"ok", L"", folder},
                 {L"ok", L"bad\nname", folder},
                 {L"ok", L"Default", (outside / "anchor").wstring()}};
  for (const auto& c : refused) {
    SCOPED_TRACE(platform::ToUtf8(c.name + L" | " + c.configuration + L" | " + c.folder));
    EXPECT_FALSE(env.doc->NewProject(host, c.name, c.configuration, c.folder, false, false));
    EXPECT_FALSE(host->GetLastError().empty());
  }
  // Refusals must have no side effects: nothing in the outside folder, no project folder and no
  // additional configuration.
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(env.dir / "ok"));
  EXPECT_EQ(manager->ConfigurationNames().size(), names.size());
}

TEST(Project, PrepareRunRefusesOnlyWhenScripted) {
  for (const bool refuses : {false, true}) {
    SCOPED_TRACE(refuses);
    Env env({}, [&](Json& d) { d["coreFaults"]["prepareRefuses"] = refuses; });
    auto host = env.doc->HostProject();
    EXPECT_EQ(host->PrepareRun(0, 0, 0, false, false, false), !refuses);
    EXPECT_EQ(host->GetLastError().empty(), !refuses);
    // The attempt is counted whether or not it is refused.
    EXPECT_EQ(host->record().prepares, 1);
  }
}

TEST(Project, ScratchCopyRestoresTheValuesAppliedOverIt) {
  Env env;
  auto host = env.doc->HostProject();
  const std::string original = Sproj(*host);
  auto scratch = env.doc->CopyProject(L"");
  // The scratch copy must be taken before the values are applied, as it is the source they are
  // restored from.
  ASSERT_TRUE(scratch);
  const fs::path file = env.core->PrivateFolder() / "PSOUT1.txt";
  // A minimal parameter file that changes one dimension, found by document and name, from 0.02 to
  // 0.03.
  ASSERT_TRUE(standin::WriteFileAtomic(
      file,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings product=\"VELTRA\" version =\"1\">\n"
      "<Dimensions index=\"0\">\n<DocumentName value=\"Heatsink.part\"/>\n<Name value=\"FinHeight\"/>\n"
      "<Value value=\"0.03\"/>\n</Dimensions>\n</settings>\n"));
  ASSERT_TRUE(host->ApplyParameterFile(file.wstring(), L"", 1));
  double v = 0;
  ASSERT_TRUE(host->GetModelValue(L"Heatsink.part", L"FinHeight", v));
  EXPECT_EQ(v, 0.03);
  // The user's own project file never holds a study's value, not even while it is applied.
  EXPECT_EQ(Sproj(*host), original);
  ASSERT_TRUE(host->RestoreFromScratchCopy(scratch));
  EXPECT_EQ(Sproj(*host), original);
  ASSERT_TRUE(host->GetModelValue(L"Heatsink.part", L"FinHeight", v));
  EXPECT_EQ(v, 0.02);
  // A missing copy and the project itself are both refused as a source. Neither attempt is
  // counted, so the record keeps one restore.
  EXPECT_FALSE(host->RestoreFromScratchCopy(nullptr));
  EXPECT_FALSE(host->RestoreFromScratchCopy(host));
  EXPECT_EQ(host->record().restores, 1);
}

TEST(Project, ReloadReadsTheDefinitionCopiedIntoTheFolder) {
  Env env;
  auto host = env.doc->HostProject();
  Json edited = platform::ParseJson<Json>(Sproj(*host));
  edited["dimensions"][0]["value"] = 0.05;
  // Written straight to the project's folder behind the object's back; the object learns of it
  // only through Reload.
  ASSERT_TRUE(standin::WriteFileAtomic(host->folder() / "heatsink.sproj", platform::DumpJson(edited)));
  ASSERT_TRUE(host->Reload());
  double v = 0;
  // With an empty document name the dimension is found by its own name alone.
  ASSERT_TRUE(host->GetModelValue(L"", L"FinHeight", v));
  EXPECT_EQ(v, 0.05);
  // A definition that does not load keeps the values.
  ASSERT_TRUE(standin::WriteFileAtomic(host->folder() / "heatsink.sproj", "{\"goals\": 7}"));
  EXPECT_FALSE(host->Reload());
  EXPECT_FALSE(host->GetLastError().empty());
  ASSERT_TRUE(host->GetModelValue(L"", L"FinHeight", v));
  EXPECT_EQ(v, 0.05);
  // A reload that fails counts as well, so this is the number of attempts and not of successes.
  EXPECT_EQ(host->record().reloads, 2);
  host->PrepareDesignTableTargets();
  EXPECT_EQ(host->record().design_table_preparations, 1);
}

TEST(Project, ItemsMeasurementTimeAndTakingUpResults) {
  Env env({}, [](Json& d) {
    // An arm's kind minus 200 gives the item's kind, so 201 becomes 1. A boundaryType replaces
    // that result: Wall would be 2 but is reported as 201.
    d["arms"] = Json::array({{{"name", "Inlet"}, {"id", 1}, {"kind", 200}},
                             {{"name", "Outlet"}, {"id", 2}, {"kind", 201}},
                             {{"name", "Wall"}, {"id", 3}, {"kind", 202}, {"boundaryType", 201}}});
  });
  auto host = env.doc->HostProject();
  const auto items = host->Items(1, 0);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1]->GetName(), L"Outlet");
  EXPECT_EQ(items[1]->GetKind(), 1);
  EXPECT_EQ(items[2]->GetKind(), 201);  // given outright
  // The measurement time: the input's time settings, time-dependent over 60 s.
  const auto input = host->GetInput();
  ASSERT_TRUE(input);
  const auto time = input->GetTimeSettings();
  ASSERT_TRUE(time);
  EXPECT_TRUE(time->IsTimeDependent());
  EXPECT_EQ(time->GetPhysicalTime(), 60);
  auto setup = host->GetSetup();
  // Taking up results before a run is refused and not counted, so the record shows 1 at the end.
  EXPECT_FALSE(setup->TakeUpResults());  // nothing computed yet
  auto calc = env.RunToEnd();
  ASSERT_TRUE(calc);
  EXPECT_TRUE(setup->TakeUpResults());
  EXPECT_EQ(host->record().results_taken, 1);
}

TEST(Project, ArmKindsAtTheEndsOfTheRangeGiveItemKinds) {
  // The subtraction of 200 must not overflow: the smallest int stays the smallest int, and
  // -2147483448 lands exactly on it. The smallest value is written as -2147483647 - 1 because the
  // literal 2147483648 does not fit an int.
  const struct {
    int arm;
    int item;
  } cases[] = {
      {200, 0}, {2147483647, 2147483447}, {-2147483647 - 1, -2147483647 - 1}, {-2147483448, -2147483647 - 1}};
  Env env({}, [&](Json& d) {
    d["arms"] = Json::array();
    for (const auto& c : cases) d["arms"].push_back({{"name", "Arm"}, {"kind", c.arm}});
  });
  const auto items = env.doc->HostProject()->Items(1, 0);
  // Checked first, as the loop below uses the item index to read the table of cases.
  ASSERT_EQ(items.size(), std::size(cases));
  for (std::size_t i = 0; i < items.size(); ++i)
    EXPECT_EQ(items[i]->GetKind(), cases[i].item) << cases[i].arm;
}

TEST(System, FreeBytesAreScriptedOrAskedOfTheFileSystem) {
  Env scripted({}, [](Json& d) { d["coreFaults"]["freeBytes"] = 4096; });
  EXPECT_EQ(scripted.core->FreeBytes(scripted.dir.wstring()), std::optional<std::uint64_t>(4096));
  // Without the scripted number the core has to ask the file system.
  Env real({}, [](Json& d) { d["coreFaults"].erase("freeBytes"); });
  const auto free = real.core->FreeBytes(real.dir.wstring());
  ASSERT_TRUE(free);
  // Other processes write to the same disk meanwhile: the two readings agree within a margin.
  const std::uint64_t now = fs::space(real.dir).available;
  // The smaller reading is subtracted from the larger, because an unsigned difference the other
  // way round would wrap to a huge number. The margin is 256 MiB.
  EXPECT_LT(*free > now ? *free - now : now - *free, std::uint64_t{256} << 20);
  // A folder that does not exist gives an empty answer, not 0 bytes, so a full disk and a wrong
  // path can be told apart.
  EXPECT_FALSE(real.core->FreeBytes((real.dir / "no such folder").wstring()));
}

TEST(System, CalculationQueueFaceStartsFromTheConfigurationAndAnotherCoreConnects) {
  standin::CoreOptions o;
  // With gates in use the run waits until it is released, which keeps it alive while the second
  // core connects.
  o.use_gates = true;
  Env env(o);
  const auto rc = env.doc->HostProject()->GetSetup()->PrepareRunConfiguration(L"", 0, 1, true, L"", false);
  ASSERT_EQ(rc.status, 0);
  // Outside the allowed folders, or remote: refused.
  EXPECT_NE(env.core->CreateCalculation()->Start(L"/etc/passwd", 1, false, true, false, "", 0), 0);
  // A machine name with a port means a remote run, which is refused even though the path itself is
  // acceptable.
  EXPECT_NE(env.core->CreateCalculation()->Start(rc.path, 1, false, true, false, "cluster7", 4242), 0);
  auto calc = env.core->CreateCalculation();
  ASSERT_EQ(calc->Start(rc.path, 1, false, true, false, "", 0), 0);
  // The calculation takes its identity from the prepared configuration; by this identity the
  // second core finds it.
  EXPECT_TRUE(calc->GetGuid() == *platform::GuidFromString(rc.identity));
  EXPECT_GT(calc->GetSolverProcessId(), 0);

  // A second core of the same user finds it through the list of running calculations.
  standin::CoreOptions o2;
  // Both cores must use the same runtime folder, as the list of running calculations is shared
  // through it.
  o2.runtime_dir = env.dir / "runtime";
  // Declared before the core that uses it, so it is destroyed after that core.
  platform::runtime::Executor executor2;
  standin::StandinCore other(o2, executor2);
  // A new identity belongs to no running calculation, so there is nothing to connect to.
  EXPECT_FALSE(other.ConnectCalculation("", 0, platform::NewGuid()));
  EXPECT_FALSE(other.ConnectCalculation("cluster7", 4242, calc->GetGuid()));
  auto attached = other.ConnectCalculation("", 0, calc->GetGuid());
  ASSERT_TRUE(attached);
  EXPECT_EQ(attached->GetSolverProcessId(), calc->GetSolverProcessId());
  EXPECT_TRUE(attached->GetGuid() == calc->GetGuid());
  // An attached calculation is already running and cannot be started a second time.
  EXPECT_FALSE(attached->Start());
  // Atomic because the notice may arrive on another thread while the test waits. The -1 shows that
  // no code has come yet.
  std::atomic<int> code{-1}, calls{0};
  attached->SubscribeFinished([&](int c) {
    code = c;
    ++calls;
  });
  // Released only after the subscription is in place; otherwise the run could end before anyone
  // listens.
  std::dynamic_pointer_cast<standin::StandinCalculation>(calc)->ReleaseGate();
  ASSERT_TRUE(env.Wait(std::dynamic_pointer_cast<standin::StandinCalculation>(calc)));
  auto typed = std::dynamic_pointer_cast<standin::StandinCalculation>(attached);
  // The attached side learns of the end by itself, perhaps a little later than the starting side,
  // so it is waited for separately.
  ASSERT_TRUE(typed->WaitFinished(std::chrono::seconds(10)));
  EXPECT_EQ(code.load(), 0);
  // The end must be reported once, not once for each way of noticing it.
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(typed->outcome(), platform::core::Outcome::kSolved);
}

}  // namespace
}  // namespace standin_test

namespace standin_test {
namespace {

TEST(Postprocessor, SummaryItemsAnswerGoalAveragesAndSolverFigures) {
  Env env;
  auto post = env.core->GetPostprocessor();
  ASSERT_TRUE(post);
  // Not every number names an object: 37 gives null, while 38 gives the summary.
  EXPECT_FALSE(post->GetObject(37));
  auto summary = post->GetObject(38);
  ASSERT_TRUE(summary);
  EXPECT_FALSE(post->OpenResults(env.doc->HostProject()->folder().wstring()));  // nothing computed yet
  auto calc = env.RunToEnd();
  auto results = post->OpenResults(calc->folder().wstring());
  ASSERT_TRUE(results);
  // Starts from an empty list, so that exactly the tags below can be answered.
  summary->Clear();
  for (const wchar_t* tag : {L"Thermal Resistance", L"iterations", L"cells", L"No such goal"})
    summary->AddItem(tag);
  auto exporter = results->CreateExporter(*summary);
  ASSERT_TRUE(exporter);
  std::wstring text;
  ASSERT_TRUE(exporter->GetValue(L"Thermal Resistance", text));
  // The expected resistance follows from the input: 0.5 + 60 / 48 + 0.00002 = 1.75002, where 48 is
  // 200 * 12 * 0.02.
  EXPECT_NEAR(std::stod(platform::ToUtf8(text)), 0.5 + 60 / (200.0 * 12 * 0.02) + 0.004 / 200, 1e-12);
  ASSERT_TRUE(exporter->GetValue(L"iterations", text));
  EXPECT_EQ(text, L"40");
  ASSERT_TRUE(exporter->GetValue(L"cells", text));
  std::string mesh;
  ASSERT_TRUE(standin::ReadWholeFile(calc->folder() / "heatsink.msh", mesh));
  // The newline in the search text ends the number, so a count of 12 is not found inside 120.
  EXPECT_NE(mesh.find("cells=" + platform::ToUtf8(text) + "\n"), std::string::npos);
  // Listing a tag does not make it known; an unknown one is refused when its value is asked for.
  EXPECT_FALSE(exporter->GetValue(L"No such goal", text));
  // Only the items the summary lists are answered.
  summary->Clear();
  // The exporter is created anew from the shortened list, and a goal that it answered before is no
  // longer available.
  summary->AddItem(L"iterations");
  EXPECT_FALSE(results->CreateExporter(*summary)->GetValue(L"Thermal Resistance", text));
}

}  // namespace
}  // namespace standin_test

namespace standin_test {
namespace {

TEST(ProductFunctions, FoldersNamesVariantAndKeyAreHandedOutWithTheCore) {
  // The interface is global to the process, so the present one is kept and put back at the end for
  // the tests that follow.
  auto* before = platform::core::GetProductDependentFunctionsInterface();
  // Cleared first, so the pointer found below must have been installed by the new core.
  platform::core::SetProductDependentFunctionsInterface(nullptr);
  {
    Env env;
    auto* f = platform::core::GetProductDependentFunctionsInterface();
    ASSERT_EQ(f, env.core->ProductFunctions().get());
    // On Linux this link leads to the running program; the installation folder is expected one
    // level above its folder.
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(f->BinFolder(), bin.wstring());
    EXPECT_EQ(f->InstallationFolder(), bin.parent_path().wstring());
    std::wstring path;
    ASSERT_EQ(f->GetModulePath(L"standin-solver", path), 0);
    EXPECT_TRUE(fs::exists(path));
    // A name that climbs out of the folder is refused even though a module of that name exists.
    EXPECT_NE(f->GetModulePath(L"../standin-solver", path), 0);
    int variant = 0;
    ASSERT_TRUE(f->GetProductVariant(variant));
    EXPECT_EQ(variant, 8);
    env.core->ProductFunctions()->SetProductVariant(2);
    ASSERT_TRUE(f->GetProductVariant(variant));
    EXPECT_EQ(variant, 2);
    // A negative number stands for no variant, and the query then fails instead of handing it out.
    env.core->ProductFunctions()->SetProductVariant(-1);
    EXPECT_FALSE(f->GetProductVariant(variant));
    std::wstring key;
    ASSERT_EQ(f->GetRegistryKey(key), 0);
    // With a start position of 0, rfind can match only at the beginning, so this is a test for the
    // prefix.
    EXPECT_EQ(key.rfind(L"SOFTWARE\\", 0), 0u);
    f->ShowHelp(42, L"parametric study");
    ASSERT_EQ(env.core->ProductFunctions()->help_requests().size(), 1u);
    EXPECT_FALSE(f->ProductName().empty());
  }
  EXPECT_EQ(platform::core::GetProductDependentFunctionsInterface(), nullptr);  // went with the core
  platform::core::SetProductDependentFunctionsInterface(before);
}

}  // namespace
}  // namespace standin_test
