// The parameter customisation helper.
#include "options/stabivo/prm_helper.h"

#include <boost/smart_ptr/bad_weak_ptr.hpp>
#include <boost/smart_ptr/make_shared.hpp>

#include "options/stabivo/core_data.h"
#include "platform/base/product_log.h"

namespace stabivo {
namespace {

// The viewer over the open project's parameter service: its Show puts the whole catalogue's
// list into a `std::shared_ptr<platform::core::IZNQParameterList>`. Without a project, a
// service or a place to put the list it shows nothing and answers 1.
class CatalogueViewer : public IZNQViewer {
 public:
  void SetFilter(const ViewerFilter&) override {}
  void SetProductOptions(const ViewerProductOptions&) override {}
  long Show(void* argument) override {
    auto project = SCoreData::Instance()->project;
    auto service = project ? project->GetParameterService() : nullptr;
    if (!argument || !service) return 1;
    auto list = service->BuildParameterList();
    if (!list) return 1;
    *static_cast<std::shared_ptr<platform::core::IZNQParameterList>*>(argument) = std::move(list);
    return 0;
  }
};

boost::shared_ptr<IZNQViewer> MakeCatalogueViewer(bool) { return boost::make_shared<CatalogueViewer>(); }
ViewerFactory g_factory = MakeCatalogueViewer;

}  // namespace

void SetViewerFactory(ViewerFactory factory) { g_factory = factory ? factory : MakeCatalogueViewer; }

void CCustomizePrmDlgHelper::SetParameterLists(const znq_shared_array<ParameterEntry>& first,
                                               const znq_shared_array<ParameterEntry>& second) {
  firstList_ = first;
  secondList_ = second;
}

bool CCustomizePrmDlgHelper::ShowViewer(void* argument) {
  auto viewer = GetViewer();
  if (!viewer || !initialized_) return false;
  viewer->SetFilter(filter_);
  return viewer->Show(argument) == 0;
}

bool CCustomizePrmDlgHelper::ReadProjectFilter(const std::shared_ptr<platform::core::IZNQParameterService>& service,
                                               ViewerFilter& filter) {
  const auto source = service ? service->GetParameterSource() : nullptr;
  const auto set = source ? source->GetParameterSet() : nullptr;
  if (!set) return false;
  std::vector<std::wstring> parameters, substances, components, groups;
  bool showHidden = filter.showHidden, fluidOnly = filter.fluidOnly;
  int mode = filter.mode;
  const bool read = set->ReadFilter(parameters, substances, components, groups, showHidden, fluidOnly, mode);
  if (!read) return false;
  const auto toShared = [](const std::vector<std::wstring>& list) {
    znq_shared_array<CZNQString> out;
    for (const auto& s : list) out.push_back(CZNQString(s));
    return out;
  };
  filter.parameters = toShared(parameters);
  filter.substances = toShared(substances);
  filter.components = toShared(components);
  filter.groups = toShared(groups);
  filter.showHidden = showHidden;
  filter.fluidOnly = fluidOnly;
  filter.mode = mode;
  return true;
}

bool CCustomizePrmDlgHelper::GetFilter(ViewerFilter& filter) {
  if (!initialized_) return false;
  filter = filter_;
  return true;
}

bool CCustomizePrmDlgHelper::GetParameterLists(znq_shared_array<ParameterEntry>& first,
                                               znq_shared_array<ParameterEntry>& second) {
  if (firstList_.empty() || secondList_.empty()) return false;
  first = firstList_;
  second = secondList_;
  return true;
}

void CCustomizePrmDlgHelper::Initialize(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                                        const ViewerFilter& filter) {
  ViewerProductOptions o;
  if (project) {
    auto settings = project->GetSettingsService();
    auto config = settings ? settings->GetProductConfiguration() : nullptr;
    if (config) {
      o.value = config->GetTraitValueA();
      o.flags[0] = config->TraitI();
      o.flags[1] = config->TraitA();
      o.flags[2] = config->TraitH();
      o.flags[3] = config->TraitG();
      o.flags[4] = false;
      o.flags[5] = config->TraitJ();
      o.flags[6] = config->TraitK();
    }
  }
  options_ = o;
  if (auto viewer = GetViewer()) viewer->SetProductOptions(o);
  filter_ = filter;
  initialized_ = true;
}

boost::shared_ptr<IZNQViewer> CCustomizePrmDlgHelper::GetViewer() {
  if (!viewer_) viewer_ = g_factory(true);
  return viewer_;
}

long CCustomizePrmDlgHelper::QueryInterface(boost::any& request) {
  try {
    return AnswerQuery<IZNQCustomizePrmDlgHelper, IZNQUnknown>(request);
  } catch (const boost::bad_weak_ptr&) {
    platform::WriteProductLog(1, std::string_view("CCustomizePrmDlgHelper::QueryInterface: not owned by a shared pointer"));
    return znq_result::failed;
  }
}

}  // namespace stabivo
