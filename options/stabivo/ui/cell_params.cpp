// The cell editor's parameter side: the parameter service taken at attach, the parameter list
// names are looked up in, and the selection dialog behind the parameter-list cells.
#include <set>

#include <boost/make_shared.hpp>

#include "options/stabivo/core_data.h"
#include "options/stabivo/params_filter.h"
#include "options/stabivo/ui/option_grid.h"

namespace stabivo {
namespace {

// The client number this editor announces itself under while it holds the service.
constexpr int kParameterClient = 44;
// The selection dialog's style and flags for the options dialog's lists.
constexpr int kDialogStyle = 10, kDialogFlags = 0;

znq_shared_array<ParameterEntry> Entries(const std::vector<platform::core::ParameterRecord>& records) {
  znq_shared_array<ParameterEntry> out;
  for (const auto& r : records) out.push_back(ParameterEntry{CZNQString(r.guid), CZNQString(r.name)});
  return out;
}

}  // namespace

void COptionCellEditor::Attach(HWND window, mfc::CWnd* dlg, const std::shared_ptr<tdl::IZNQ_DataManager>& manager) {
  dialogWindow = window;
  dialog = dlg;
  dataManager = manager;
  SCoreData& core = *SCoreData::Instance();
  if (!core.restrictedMode && core.project) {
    parameterService = core.project->GetParameterService();
    if (parameterService) {
      std::shared_ptr<platform::core::IZNQParameterDialog> d;
      if (parameterService->GetParameterDialog(d) == 0) {
        parameterDialog = std::move(d);
        parameterService->BeginUse(kParameterClient);
      } else {
        parameterService.reset();  // not begun, so not ended either
      }
    }
  }
  prmHelper = boost::make_shared<CCustomizePrmDlgHelper>();
}

COptionCellEditor::~COptionCellEditor() {
  if (parameterService) parameterService->EndUse(kParameterClient);
}

std::shared_ptr<platform::core::IZNQParameterList> COptionCellEditor::RefreshParameterList(bool force) {
  if (parameterList && !force) return parameterList;
  if (!prmHelper) return parameterList;
  // A default filter record, filled from what the project stores; the answer plays no part.
  ViewerFilter filter;
  CCustomizePrmDlgHelper::ReadProjectFilter(parameterService, filter);
  if (dataManager)
    if (auto c = dataManager->Container()) {
      c->GetItemBool(56, filter.showHidden);
      c->GetItemBool(57, filter.fluidOnly);
    }
  prmHelper->Initialize(SCoreData::Instance()->project, filter);
  std::shared_ptr<platform::core::IZNQParameterList> list;
  if (prmHelper->ShowViewer(&list) && list) parameterList = std::move(list);
  if (parameterService && parameterList) {
    bool kept = false;
    int count = 0;
    parameterService->TakeParameterList(parameterList, kept, count);
  }
  return parameterList;
}

bool COptionCellEditor::GetParameterName(const std::wstring& guid, std::wstring& name) {
  if (SCoreData::Instance()->restrictedMode) return false;
  auto list = RefreshParameterList(false);
  return list && list->FindName(guid, name);
}

std::wstring COptionCellEditor::FormatParameterList(const std::vector<std::wstring>& ids) {
  std::wstring text;
  std::set<std::wstring> written;
  for (const auto& id : ids) {
    std::wstring name;
    if (!GetParameterName(id, name) || !written.insert(name).second) continue;
    text += text.empty() ? L"(" : L", ";
    text += name;
  }
  if (!text.empty()) text += L")";
  return text;
}

bool COptionCellEditor::EditParameterList(std::vector<std::wstring>& parameters, std::vector<std::wstring>& substances) {
  if (SCoreData::Instance()->restrictedMode || !parameterDialog || !prmHelper) return false;
  RefreshParameterList(true);
  znq_shared_array<CZNQString> current;
  for (const auto& p : parameters) current.push_back(CZNQString(p));
  auto filter = boost::make_shared<DefaultParamsFilter>(current);
  auto helper = prmHelper;
  // What the user chose, as the dialog handed it over. A choice of physical parameters alone
  // is a choice too: waiting for both lists, as the helper's reader does, would drop it.
  auto chosen = std::make_shared<std::pair<std::vector<std::wstring>, std::vector<std::wstring>>>();
  bool handed = false;
  // The dialog asks the filter about each catalogue parameter through the filter's own reading
  // of a parameter.
  struct Offered : IZNQParameter {
    explicit Offered(const platform::core::ParameterRecord& r) : record(r) {}
    void GetAttribute(int, bool&) override {}
    void GetFirstProperty(bool& value) override { value = true; }
    void GetSecondProperty(bool& value) override { value = false; }
    void GetGuid(CZNQString& guid) override { guid = CZNQString(record.guid); }
    void GetIdentifier(int& id) override { id = record.identifier; }
    platform::core::ParameterRecord record;
  };
  const long answer = parameterDialog->Show(
      [filter](const platform::core::ParameterRecord& r) {
        return filter->IsParameterAllowed(boost::make_shared<Offered>(r));
      },
      [filter](const std::wstring& guid) { return filter->IsParameterSelected(CZNQString(guid)); }, kDialogStyle,
      kDialogFlags,
      [helper, chosen, &handed](const std::vector<platform::core::ParameterRecord>& physical,
                                const std::vector<platform::core::ParameterRecord>& substance) {
        helper->SetParameterLists(Entries(physical), Entries(substance));
        chosen->first.clear();
        chosen->second.clear();
        for (const auto& r : physical) chosen->first.push_back(r.guid);
        for (const auto& r : substance) chosen->second.push_back(r.guid);
        handed = true;
      });
  if (answer != 0 || !handed) return false;
  parameters = chosen->first;
  substances = chosen->second;
  return true;
}

}  // namespace stabivo
