// Option rows and the transfer between the options record and the tree-dialog container.
#include "options/stabivo/option_rows.h"

#include <cstdlib>
#include <map>
#include <utility>

#include "options/stabivo/core_data.h"
#include "options/stabivo/texts.h"
#include "options/tree_dialogs/text_form.h"
#include "platform/base/message_box.h"

namespace stabivo {
namespace {

// Options travel from the record to archive bytes, then to text, then into the dialog's container,
// and back the same way. Goal rows are the exception: they are written cell by cell after the text
// is loaded and read cell by cell after it is decoded. Around this transfer, rows that don't suit
// the analysis are hidden, group collapse states are kept in the settings, and the entries are
// checked on OK. The open project and the restricted mode come from SCoreData, and a missing
// project or service is replaced by defaults or skipped.
struct GroupInfo {
  const wchar_t* name;
  bool collapsed;
};
// Index order of the stored names (spelled as the settings have always held them).
constexpr GroupInfo kGroups[kGroupCount] = {
    {L"FinishCinditions", false}, {L"GoalsCriteria", true},        {L"Notification", true},
    {L"LocalMeshSettins", false}, {L"RefinementSettings", false},  {L"AdditionalParameters", false},
    {L"FlowFreezing", false},     {L"Radiation", false},           {L"FullResults", false},
    {L"BackupFile", false},       {L"TimeStepSettings", false},    {L"SelectedParameters", false},
    {L"RefinementType", true},    {L"SavingExport", true},         {L"BRP", false}};

// Group nodes in the order they are applied and read, with the group each belongs to.
constexpr std::pair<int, int> kNodes[] = {{1, 0},    {16, 1},  {20, 2},  {29, 3},  {33, 4},  {128, 12},
                                          {45, 10},  {55, 5},  {59, 6},  {70, 7},  {71, 7},  {72, 7},
                                          {83, 8},   {117, 9}, {222, 14}, {105, 11}, {175, 13}};

// The number is parsed wide and then checked against 32 bits, so "2147483648" is refused and not
// wrapped. On failure value keeps what it had, which lets ReadGoalRows pass in a fallback.
bool ReadIntText(const CZNQString& text, std::int32_t& value) {
  long long n = 0;
  if (!znq_tree_dialogs::text_form::ParseInteger(text.str(), n) || n < INT32_MIN || n > INT32_MAX) return false;
  value = static_cast<std::int32_t>(n);
  return true;
}

std::shared_ptr<platform::core::IZNQSettingsService> Settings(const SCoreData& core) {
  return core.project ? core.project->GetSettingsService() : nullptr;
}

void ShowRefusal(const std::wstring& text) {
  platform::MessageBoxRequest r;
  r.owner = platform::GetActiveWindow();
  r.text = text;
  r.caption = BuildProductCaption();
  r.style = MB_OK;
  platform::ShowMessageBox(r);
}

}  // namespace

bool ConvertOptionsToText(const SConvergenceOptions& record, CZNQString& text) {
  // serialize serves reading as well as writing and works on a modifiable record, so the const
  // argument is copied first.
  SConvergenceOptions copy(record);
  CZNQOArchive ar;
  if (!copy.serialize(ar)) return false;
  const znq_shared_array<char> bytes(ar.bytes().begin(), ar.bytes().end());
  return znq_tree_dialogs::CreateDlgConverter()->BytesToText(0, bytes, text);
}

bool ConvertTextToOptions(const CZNQString& text, SConvergenceOptions& record) {
  auto converter = znq_tree_dialogs::CreateDlgConverter();
  // The record is input as well as output: its present bytes go to the converter along with the
  // text.
  const auto current_bytes = OptionsToBytes(record);
  const znq_shared_array<char> current(current_bytes.begin(), current_bytes.end());
  znq_shared_array<char> bytes;
  if (!converter->TextToBytes(0, text, current, bytes)) return false;
  // Read into a copy: a record half read from new bytes, half left from the old, is never kept.
  return LoadConvergenceOptions(bytes.data(), bytes.size(), record);
}

bool WriteOptionsToContainer(const Container& container, const SConvergenceOptions& record) {
  CZNQString text;
  // The goal rows follow only after the text has been loaded, so they are the last thing written
  // to the tables.
  if (!ConvertOptionsToText(record, text) || !container->LoadText(text)) return false;
  WriteGoalRows(container, record.goals);
  return true;
}

bool ReadOptionsFromContainer(const Container& container, SConvergenceOptions& record) {
  CZNQString text;
  // When either step fails the record is unchanged. On success record.goals already holds the rows
  // decoded from the text, and ReadGoalRows uses them as its source for fields without a cell.
  if (!container->SaveText(text) || !ConvertTextToOptions(text, record)) return false;
  ReadGoalRows(container, record.goals);
  return true;
}

void WriteGoalRows(const Container& c, const SConvergenceOptions::GoalGroup& goals) {
  const int n = static_cast<int>(goals.rows.size());
  // The table gets its final size first, so every cell written below has a row and rows of an
  // earlier, longer list do not remain.
  c->SetRowCount(23, n);
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const SGoalNamesInfo& row = goals.rows[k];
    // The identifier and name lists may be shorter than the rows. With 3 rows and 2 identifiers
    // the third row gets an empty one.
    const CZNQString id = k < goals.ids.size() ? goals.ids[k] : CZNQString();
    const CZNQString name = k < goals.names.size() ? goals.names[k] : CZNQString();
    c->SetTextCell(23, i, L"goal_uuid", id);
    c->SetTextCell(23, i, L"goal_name", name);
    // Type and unit are kept as decimal text in named cells, the form ReadGoalRows parses back.
    c->SetTextCell(23, i, L"goal_type", CZNQString(std::to_wstring(row.goalType)));
    c->SetTextCell(23, i, L"goal_unit", CZNQString(std::to_wstring(row.unitKind)));
    c->SetRowLabel(23, i, name);
    c->SetBoolCell(23, i, row.checked);
    c->SetIntCell(24, i, row.kindA);
    c->SetIntCell(26, i, row.kindB);
    // Item 25 holds three numbers per row, told apart by the last argument. The first two use the
    // goal's own unit and the third always uses 112, and the reader must ask with the same pairs.
    c->SetDoubleCell(25, i, row.valueA, row.unitKind, 0);
    c->SetDoubleCell(25, i, row.valueB, row.unitKind, 1);
    c->SetDoubleCell(25, i, row.valueC, 112, 2);
  }
}

void ReadGoalRows(const Container& c, SConvergenceOptions::GoalGroup& goals) {
  // What the table has no column for is kept by the goal's identifier.
  std::map<std::wstring, SGoalNamesInfo> previous;
  // The loop stops at the shorter list, and for a repeated identifier emplace keeps the first row.
  for (std::size_t i = 0; i < goals.rows.size() && i < goals.ids.size(); ++i)
    previous.emplace(goals.ids[i].str(), goals.rows[i]);
  goals.rows = {};
  goals.names = {};
  goals.ids = {};
  // The lists are already empty here, so if the count can't be read the result is no goals.
  int n = 0;
  c->GetRowCount(23, n);
  for (int i = 0; i < n; ++i) {
    CZNQString id, name, type, unit;
    c->GetTextCell(23, i, L"goal_uuid", id);
    c->GetTextCell(23, i, L"goal_name", name);
    c->GetTextCell(23, i, L"goal_type", type);
    c->GetTextCell(23, i, L"goal_unit", unit);
    const auto old = previous.find(id.str());
    SGoalNamesInfo row;
    // extra has no cell, so a goal matched by identifier is the only way it survives. Type and
    // unit are taken over as fallbacks in case their cells hold no number.
    if (old != previous.end()) {
      row.extra = old->second.extra;
      row.goalType = old->second.goalType;
      row.unitKind = old->second.unitKind;
    }
    ReadIntText(type, row.goalType);
    ReadIntText(unit, row.unitKind);
    c->GetBoolCell(23, i, row.checked);
    int v = 0;
    // A failed read leaves the row's default, because v is copied only on success.
    if (c->GetIntCell(24, i, v)) row.kindA = v;
    if (c->GetIntCell(26, i, v)) row.kindB = v;
    // The numbers are read in the row's unit, so unitKind has to be settled before this point.
    c->GetDoubleCell(25, i, row.valueA, row.unitKind, 0);
    c->GetDoubleCell(25, i, row.valueB, row.unitKind, 1);
    c->GetDoubleCell(25, i, row.valueC, 112, 2);
    goals.rows.push_back(row);
    goals.names.push_back(name);
    goals.ids.push_back(id);
  }
}

std::wstring GetCriteriaUnitName(int code) {
  static const wchar_t* names[] = {L"volumes", L"iterations", L"phys_time", L"wall_clock", L"percentage"};
  return code >= 0 && code < 5 ? names[code] : L"";
}

void RemovePhysicalTimeUnit(const Container& c, platform::core::IZNQAnalysis& analysis) {
  // Physical time remains a choice only for a time-dependent analysis; otherwise it is taken out
  // of each list that offers it.
  if (analysis.IsTimeDependent()) return;
  const CZNQString phys(GetCriteriaUnitName(2));
  for (int id : {19, 37, 62, 66, 138, 158, 190, 171, 195, 85, 89, 94}) c->RemoveChoice(id, phys);
}

// Rows are only hidden here and never shown again, so a changed analysis calls for a container
// whose rows are visible. The container must also hold its values already, since one rule reads an
// item's text. Most conditions state when a row applies and are then negated.
void ApplyRowVisibility(const Container& c, const SCoreData& core) {
  auto hide = [&](std::initializer_list<int> ids) {
    for (int id : ids) c->HideItem(id);
  };
  auto range = [&](int from, int to) {
    for (int id = from; id <= to; ++id) c->HideItem(id);
  };
  std::shared_ptr<platform::core::IZNQAnalysis> analysis = core.project ? core.project->GetAnalysis() : nullptr;
  // A default object answers the questions when there is no analysis, which saves a null check in
  // each rule. The configuration below is treated likewise.
  if (!analysis) analysis = std::make_shared<platform::core::IZNQAnalysis>();
  auto settings = Settings(core);
  std::shared_ptr<platform::core::IZNQProductConfiguration> config =
      settings ? settings->GetProductConfiguration() : nullptr;
  if (!config) config = std::make_shared<platform::core::IZNQProductConfiguration>();
  auto& a = *analysis;
  auto& p = *config;
  const bool restricted = core.restrictedMode;
  const bool td = a.IsTimeDependent();
  const bool comp = a.IsCompressible();
  const bool rad = a.IsRadiationEnabled();
  const int model = a.GetRadiationModel();
  const int traitB = p.GetTraitValueB();
  const int mode = a.GetModeValue();

  if (!td) hide({5});                                                      // 1
  hide({127});                                                             // 2
  if (!rad || model == 1) hide({128, 129, 130});                           // 3
  if (td) hide({135});                                                     // 4
  else {
    hide({46});
    if (!p.TraitF()) hide({45, 135});
  }
  if (!(td && a.TestA() && !a.TestE())) hide({48});                         // 5
  if (!(p.TraitB() && comp)) hide({140});                                   // 6
  if (!(td && !a.TestF() && !comp && !a.TestE())) hide({49, 50, 51, 52, 53});  // 7
  // The result is kept because row 57 depends on it: 57 can stay only where 56 does.
  const bool row56 = !restricted && traitB == 2 && !a.TestE() && !comp && p.TraitC();
  if (!row56) hide({56});                                                   // 8
  // The variable counts as set with any value, even an empty one.
  if (!(std::getenv("QVD_FLUX_AT_COMP_DOM") && a.TestA())) hide({141});     // 9
  if (!(row56 && p.TraitA())) hide({57});                                   // 10
  if (restricted) hide({98, 99, 101, 103});                                 // 11
  if (!td) hide({54});                                                      // 12
  if (!(a.TestI() && !restricted && !a.TestG())) hide({119, 124, 125});     // 13
  if (!(a.TestA() && std::getenv("QVD_SHOW_1ST_ORDER_APPX_IN_SOLID"))) hide({134});  // 14
  if (!(a.TestJ() && !restricted)) hide({139});                             // 15
  const bool freezing = traitB == 2 && p.TraitD() && !a.TestE() && !a.TestG();  // 16
  if (freezing) {
    if (!td) hide({67});
  } else {
    hide({59, 60, 61, 63, 64, 65, 67, 58});
  }
  // Models 0, 1 and 2 each keep their own node, 70, 71 or 72. With g true and model 1, for
  // example, 71 and 79 stay while 70, 73, 75, 77, 72, 81 and 95 go. Any other model hides all
  // three sets and also 69, 114 and 115.
  const bool g = rad && traitB == 2;                                        // 17
  if (!(g && model == 0)) hide({70, 73, 75, 77});
  if (restricted) {
    hide({75});
    CZNQString dir;
    if (c->GetItemText(76, dir) && dir.str() == L"rad_backward") hide({128, 129, 130});
  }
  if (!(g && model == 1)) hide({71, 79});
  if (!(g && model == 2)) hide({72, 81, 95});
  if (!g || model < 0 || model > 2) hide({69, 114, 115});
  if (a.TestB()) {                                                           // 18
    if (a.TestC()) hide({159, 160, 161, 162});
  } else {
    // Both ends of a range are hidden. The first one includes 159 to 162, which the branch above
    // hides only with TestC.
    range(142, 164);
    range(188, 192);
    range(198, 211);
  }
  if (!a.TestH()) {                                                          // 19
    range(165, 173);
    range(193, 196);
  }
  if (mode == 0 || restricted) range(177, 187);                              // 20
  // Mode 0 and restricted mode remove the whole block. Mode 5 keeps 213 to 221, less 217 when
  // TestD holds, and the other modes keep 212 to 221 without 214 to 217.
  if (mode == 0 || restricted) {                                             // 21
    range(212, 221);
    hide({226});
  } else if (mode == 5) {
    hide({174, 175, 176, 183, 184, 186, 212});
    if (a.TestD()) hide({217});
  } else {
    hide({214, 215, 216, 217});
  }
  if (!p.TraitE()) hide({222, 225, 223, 224});                               // 22
  if (!(!restricted && td)) hide({116, 105, 106, 107, 109, 110});            // 23
  if (mode == 0 || restricted) hide({174, 175, 176});                        // 24
}

std::wstring GetGroupName(int index) { return index >= 0 && index < kGroupCount ? kGroups[index].name : L""; }

znq_shared_array<bool> DefaultCollapseStates() {
  std::vector<bool> flags;
  for (const auto& g : kGroups) flags.push_back(g.collapsed);
  return znq_shared_array<bool>(flags.begin(), flags.end());
}

bool LoadGroupCollapseStates(platform::core::IZNQSettingsService& settings, std::vector<bool>& flags) {
  bool found = false;
  // Entries already in flags act as defaults: a setting that can't be read leaves its entry alone.
  // The result is true once at least one was found.
  flags.resize(kGroupCount);
  for (int i = 0; i < kGroupCount; ++i) {
    bool v = flags[static_cast<std::size_t>(i)];
    if (settings.ReadBool(GetGroupName(i), kCollapseKey, v)) {
      flags[static_cast<std::size_t>(i)] = v;
      found = true;
    }
  }
  return found;
}

bool StoreGroupCollapseStates(platform::core::IZNQSettingsService& settings, const std::vector<bool>& flags) {
  // The loop respects both lengths and stops at the first write that fails, with the earlier
  // groups already stored.
  for (int i = 0; i < kGroupCount && i < static_cast<int>(flags.size()); ++i)
    if (!settings.WriteBool(GetGroupName(i), kCollapseKey, flags[static_cast<std::size_t>(i)])) return false;
  return true;
}

void ApplyGroupCollapseStates(const Container& c, const SCoreData& core, bool skipRead) {
  std::vector<bool> flags = DefaultCollapseStates().to_vector();
  // With skipRead, or without a settings service, the built-in defaults apply.
  if (!skipRead)
    if (auto s = Settings(core)) LoadGroupCollapseStates(*s, flags);
  // Several nodes can share a group: 70, 71 and 72 all take flag 7.
  for (const auto& [node, group] : kNodes) c->SetCollapsed(node, flags[static_cast<std::size_t>(group)]);
}

void SaveGroupCollapseStates(const Container& c, const SCoreData& core) {
  std::vector<bool> flags = DefaultCollapseStates().to_vector();
  for (const auto& [node, group] : kNodes) {
    bool v = false;
    // A node the container can't report leaves the default in place. Where nodes share a group the
    // last one read decides, so 72 wins over 70 and 71.
    if (c->GetCollapsed(node, v)) flags[static_cast<std::size_t>(group)] = v;
  }
  if (auto s = Settings(core)) StoreGroupCollapseStates(*s, flags);
}

bool ValidateOptionsOnOk(const Container& c) {
  CZNQString strategy;
  double start = 0, period = 0;
  // The comparison counts only for the periodical strategy and when both numbers can be read. A
  // start of 20 with a period of 10 is refused, while equal values pass.
  if (c->GetItemText(36, strategy) && strategy.str() == L"periodical" && c->GetItemNumber(39, start) &&
      c->GetItemNumber(43, period) && start > period) {
    ShowRefusal(ModuleString(56));
    return false;
  }
  int cycles = 0;
  if (c->GetItemInt(27, cycles) && cycles != 0) {
    auto chosen = [&](int id) {
      int v = 0;
      return !c->GetItemInt(id, v) || v != 0;  // an item the dialog lacks counts as chosen
    };
    // With a nonzero cycle count at least one of the two items must be nonzero; the refusal needs
    // both to be readable and zero.
    if (!chosen(129) && !chosen(130)) {
      ShowRefusal(UiString(22003));
      return false;
    }
  }
  bool save_selected = false;
  if (c->GetItemBool(107, save_selected) && save_selected) {
    znq_shared_array<CZNQString> ids;
    // Saving selected parameters needs a selection. Only a list that was read and is empty
    // refuses; one that can't be read passes.
    if (c->GetStrings(106, L"params_guids", ids) && ids.empty()) {
      ShowRefusal(UiString(10041));
      return false;
    }
  }
  return true;
}

OptionsReset::OptionsReset(SConvergenceOptions loaded, Container container)
    : loaded_(std::move(loaded)), container_(std::move(container)) {}

void OptionsReset::operator()(int level, int flag) const {
  SCoreData& core = *SCoreData::Instance();
  std::shared_ptr<platform::core::IZNQAnalysis> analysis = core.project ? core.project->GetAnalysis() : nullptr;
  const bool compressible = analysis && analysis->IsCompressible();
  const bool k = analysis && analysis->TestK();
  // Each reset starts from a fresh copy of the loaded options, so resetting to level 3 and then to
  // 7 gives the same as going to 7 directly.
  SConvergenceOptions copy(loaded_);
  copy.ResetNumerics(flag != 0, level, compressible, k);
  WriteOptionsToContainer(container_, copy);
  // The final argument skips the stored collapse states, so a reset also returns the groups to
  // their built-in defaults.
  ApplyGroupCollapseStates(container_, core, true);
}

}  // namespace stabivo
