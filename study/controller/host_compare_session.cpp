// The study's compare session over the host project's comparer: the controller speaks its own
// few operations, this object turns them into the comparer's project lists, sets and features.
#include <boost/make_shared.hpp>

#include "platform/core/comparer.h"
#include "study/controller/compare_session.h"

namespace {

// Adapter that lets the controller hold a comparer feature through the study's own interface. Each
// call goes straight to the wrapped object and nothing is cached, so a change made through one
// wrapper shows in any other wrapper of the same feature. The session makes new wrappers on each
// query; to tell whether two stand for the same feature, compare their GetComparerFeature()
// results, not the wrapper pointers.
class HostFeature : public IZNQCompareFeature {
 public:
  explicit HostFeature(std::shared_ptr<znq_compare::IZNQCompareFeature> feature) : m_feature(std::move(feature)) {}
  std::wstring GetDisplayName() override { return m_feature->GetDisplayName(); }
  bool IsIncluded() override { return m_feature->IsIncluded(); }
  void SetIncluded(bool included) override { m_feature->SetIncluded(included); }
  bool IsMissing() override { return m_feature->IsMissing(); }
  int GetKind() override { return m_feature->GetKind(); }
  std::shared_ptr<znq_compare::IZNQCompareFeature> GetComparerFeature() override { return m_feature; }
  std::wstring GetGroupName() override { return m_feature->GetGroupName(); }
  int GetAvailability() override { return m_feature->GetAvailability(); }
  std::shared_ptr<znq_compare::IZNQProjectEntry> GetProjectEntry(const std::wstring& identity) override {
    return m_feature->GetProjectEntry(identity);
  }
  std::wstring GetIdentity() override { return m_feature->GetIdentity(); }
  void SetMissing(bool missing) override { m_feature->SetMissing(missing); }

 private:
  // Must not be null, because the forwarding methods dereference it unchecked; the session tests
  // each pointer before wrapping it.
  std::shared_ptr<znq_compare::IZNQCompareFeature> m_feature;
};

// Holds the comparer beside its session because project lists are made by the comparer but handed
// to the session. Methods with no logic of their own forward unchanged; SetProjectList and
// RefreshFrom are the ones that assemble something first.
class HostCompareSession : public IZNQCompareSession {
 public:
  HostCompareSession(std::shared_ptr<znq_compare::IZNQComparer> comparer,
                     std::shared_ptr<znq_compare::IZNQCompareSession> session)
      : m_comparer(std::move(comparer)), m_session(std::move(session)) {}

  void SetFolder(const std::wstring& folder) override { m_session->SetFolder(folder); }
  void Save(int flags) override { m_session->Save(flags); }
  int Load(int flags, bool update, int reserved) override { return m_session->Load(flags, update, reserved); }
  // A null pointer becomes an empty optional, while an empty string stays a real value, so the two
  // reach the comparer as different requests.
  void Forget(const wchar_t* identity) override {
    m_session->Forget(identity ? std::optional<std::wstring>(identity) : std::nullopt);
  }
  void SetProjects(const std::vector<CompareProject>& projects) override { SetProjectList({L"", L"", projects}); }
  // Puts all projects, in the order given, into a single group made from the configuration. The
  // session receives the list only after it has been filled.
  void SetProjectList(const CompareProjectList& projects) override {
    auto list = m_comparer->CreateProjectList();
    if (!list) return;
    // The list carries the set the session already holds; RefreshFrom, in contrast, gives its list
    // the fresh session's set.
    list->SetProjectSet(m_session->GetProjectSet());
    list->SetModelPath(projects.modelPath);
    // Without a group the projects are left out, but the list is still handed over with its set
    // and model path.
    if (auto group = list->AddGroup(projects.configuration))
      for (const auto& p : projects.projects)
        group->AddProject(p.identity, p.label, p.resultsFile, p.projectFile, L"", L"");
    m_session->SetProjectList(list, kProjectListKind, 0);
  }
  // Brings this session to the state of a fresh one: read both sets, collect their differences,
  // hand over a list that knows both sets, then apply the changes.
  void RefreshFrom(IZNQCompareSession& fresh) override {
    const auto freshSession = fresh.GetComparerSession();
    if (!freshSession) return;
    const auto newSet = freshSession->GetProjectSet();
    // Read before SetProjectList below, since this set is both the base the differences are
    // measured from and the list's previous set.
    const auto currentSet = m_session->GetProjectSet();
    std::vector<std::wstring> changes;
    // With either set missing, changes stays empty and ApplyChanges still runs with the empty
    // list.
    if (currentSet && newSet) currentSet->CollectChanges(*newSet, changes);
    if (auto list = m_comparer->CreateProjectList()) {
      list->SetProjectSet(newSet);
      list->SetPreviousProjectSet(currentSet);
      m_session->SetProjectList(list, kProjectListKind, 0);
    }
    m_session->ApplyChanges(changes, freshSession);
  }
  // Null when the comparer finds nothing; otherwise a new wrapper on each call.
  boost::shared_ptr<IZNQCompareFeature> FindFeature(const std::wstring& identity) override {
    const auto feature = m_session->FindFeature(identity);
    return feature ? boost::make_shared<HostFeature>(feature) : nullptr;
  }
  // The goals feature takes the names when it is a goal plot too.
  void SetGoalNames(const std::vector<std::wstring>& names) override {
    const auto goals = m_session->GetFeatures(kGoalsFeature);
    if (goals.empty()) return;
    // Only the first goals feature is considered. The cast gives null for a null entry or for
    // another kind of feature, and the names are then dropped.
    if (auto plot = std::dynamic_pointer_cast<znq_compare::IZNQCompareGoalPlot>(goals.front())) plot->SetGoalNames(names);
  }
  void SetParameterGrid(const std::shared_ptr<znq_controls::IZNQGridData>& grid) override {
    m_session->SetParameterGrid(grid);
  }
  std::vector<boost::shared_ptr<IZNQCompareFeature>> GetFeatures(int kind) override {
    std::vector<boost::shared_ptr<IZNQCompareFeature>> out;
    // Null entries are dropped and the order is kept, so positions in the result may differ from
    // the comparer's own.
    for (const auto& feature : m_session->GetFeatures(kind))
      if (feature) out.push_back(boost::make_shared<HostFeature>(feature));
    return out;
  }
  std::vector<boost::shared_ptr<IZNQCompareFeature>> GetAllFeatures() override {
    std::vector<boost::shared_ptr<IZNQCompareFeature>> out;
    for (const auto& feature : m_session->GetAllFeatures())
      if (feature) out.push_back(boost::make_shared<HostFeature>(feature));
    return out;
  }
  void SetProgressControl(const boost::weak_ptr<IZNQProgressControl>&) override {
    // The comparer takes the panel's progress control only as its own object, which a
    // windowless panel does not have.
    m_session->SetProgressControl(std::weak_ptr<void>());
  }
  bool ExportResults(const std::wstring& folder, const std::wstring& identity, const std::wstring& label) override {
    return m_session->ExportResults(folder, identity, label);
  }
  void SaveAllResultsToFolder(int mode) override { m_session->SaveAllResultsToFolder(mode); }
  void SetCompareFlag(bool compare) override { m_session->SetCompareFlag(compare); }
  int UpdateScenario(int row) override { return m_session->UpdateScenario(row, false, true); }
  // RefreshFrom uses this to reach the comparer session behind another study session.
  std::shared_ptr<znq_compare::IZNQCompareSession> GetComparerSession() override { return m_session; }
  void SetSort(bool sort) override { m_session->SetSort(sort); }
  void GetSort(bool& sort) override { m_session->GetSort(sort); }
  void SetExpandAll(bool expand) override { m_session->SetExpandAll(expand); }
  void GetExpandAll(bool& expand) override { m_session->GetExpandAll(expand); }

 private:
  // The kind of project list the study hands over.
  static constexpr int kProjectListKind = 7;
  std::shared_ptr<znq_compare::IZNQComparer> m_comparer;
  std::shared_ptr<znq_compare::IZNQCompareSession> m_session;
};

}  // namespace

// Gives null without a comparer or when the comparer makes no session, so a HostCompareSession
// made here has both of its pointers set.
boost::shared_ptr<IZNQCompareSession> MakeHostCompareSession(
    const std::shared_ptr<znq_compare::IZNQComparer>& comparer, bool fresh) {
  if (!comparer) return {};
  bool made = false;
  auto session = fresh ? comparer->CreateFreshSession() : comparer->CreateSession(made);
  if (!session) return {};
  return boost::make_shared<HostCompareSession>(comparer, session);
}
