// Feeds a settings text to the study's entity readers. The text's "Globals" section gives the
// units state, its "Group" and "Feature" lists what parameters refer to, "Mode" the study mode;
// every "Variation", "Parameter" and "Goal" node is read, then used: values generated and
// tested, rows and texts built, saved again. Nothing may crash, hang or read past a list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <boost/make_shared.hpp>

#include "platform/base/text.h"
#include "fileio/project_settings.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/material.h"
#include "study/model/numeric_parameter.h"
#include "study/model/param_value.h"
#include "study/model/study_context.h"

namespace {

// Builds a small fixed material tree: an unnamed root without a parent, the folder Metals below it
// and Copper in that folder. Each child is built with its parent and then added to it, so both
// directions are linked.
boost::shared_ptr<CMaterialGroup> Database() {
  auto root = boost::make_shared<CMaterialGroup>(L"", boost::weak_ptr<CMaterialGroup>(), 5);
  auto folder = boost::make_shared<CMaterialGroup>(L"Metals", root, 5);
  root->AddSubGroup(folder, 5);
  folder->AddMaterial(boost::make_shared<CMaterial>(L"Copper", L"{CU}", folder));
  return root;
}

// Takes the parameter through display, value generation and saving. Null is accepted, since the
// caller passes on whatever the loader returned.
void Use(const boost::shared_ptr<CParameter>& parameter, CStudySaver& saver) {
  if (!parameter) return;
  VaristadParameterRow row;
  parameter->GetListRow(row);
  parameter->GetNameWithUnits();
  const ParamValueArray values = parameter->GetValues();
  // However large a range the input describes, the generated list must stay within
  // kMaxVariationValues.
  if (values.size() > static_cast<std::size_t>(kMaxVariationValues)) __builtin_trap();
  for (const auto& value : values) {
    // Single entries of the list may be null.
    if (!value) continue;
    value->GetText(true);
    value->GetHintText();
  }
  // The cast gives null for other kinds of parameter, which skip these steps.
  if (auto numeric = boost::dynamic_pointer_cast<CNumericParameter>(parameter)) {
    for (double v : {0.0, -1.0, 1e10, -2.5}) numeric->CheckValue(v);
    numeric->GetLimitsText();
    // Comes after the rows and values were taken from the loaded variation, so a numeric parameter
    // is saved below after the requested change to discrete.
    numeric->ChangeVariationKind(vtDiscrete);
  }
  saver.SaveStudyParameter(parameter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  CZNQProjectSettings tree;
  tree.LoadFromText(text);

  const auto database = Database();
  // The callback hands out the same tree whatever number it is asked with. It captures database by
  // reference, so database is declared before the loader and outlives it.
  CStudyLoader loader([&](boost::shared_ptr<CMaterialGroup>& out, long) { out = database; });
  loader.SetUnitsFactory([] { return znq_units::MakeUnitsConverter(); });
  CZNQProjectSettings globals;
  tree.GetChild(L"Globals", globals, 0);
  loader.SetGlobals(globals);
  // Initialised because the result of GetInt is not checked.
  int mode = 0;
  tree.GetInt(L"Mode", mode);
  loader.SetStudyMode(mode);

  std::vector<CZNQProjectSettings> nodes;
  // Groups and features are registered before any parameter is read, because parameters refer to
  // them.
  tree.GetChildren(L"Group", nodes);
  for (const auto& node : nodes) loader.AddGroup(LoadGroup(loader, node));
  nodes.clear();
  tree.GetChildren(L"Feature", nodes);
  for (const auto& node : nodes) loader.AddFeature(LoadFeature(loader, node));

  CStudySaver saver;
  // The saver gets the same mode as the loader.
  saver.SetStudyMode(mode);
  nodes.clear();
  tree.GetChildren(L"Variation", nodes);
  for (const auto& node : nodes) {
    if (auto variation = LoadVariation(loader, node)) {
      CZNQString message;
      variation->Validate(message);
      // The same limit as in Use, here for variations that belong to no parameter.
      if (variation->GetValues().size() > static_cast<std::size_t>(kMaxVariationValues)) __builtin_trap();
      CZNQProjectSettings again;
      variation->Save(saver, again);
    }
  }
  nodes.clear();
  tree.GetChildren(L"Parameter", nodes);
  for (const auto& node : nodes) {
    auto parameter = LoadStudyParameter(loader, node);
    // Registered before the null check, which is left to Use.
    loader.AddParameter(parameter);
    Use(parameter, saver);
  }
  nodes.clear();
  tree.GetChildren(L"Goal", nodes);
  for (const auto& node : nodes) {
    // A node that gives no goal is skipped.
    if (auto goal = LoadGoal(loader, node)) {
      VaristadCriteriaRow row;
      goal->GetCriteriaRow(row);
      saver.SaveStudyGoal(goal);
    }
  }
  return 0;
}
