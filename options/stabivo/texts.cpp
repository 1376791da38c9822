// The options dialog's texts.
#include "options/stabivo/texts.h"

#include <map>

#include "platform/base/text.h"
#include "platform/core/product_functions.h"

namespace stabivo {

// Supplies the wording of the options dialog and its message boxes. The module's strings and the
// platform's UI strings are two separate number spaces, each held in a constant map that is built
// on the first call and only searched after that, so an unknown number gives an empty string and
// no error. The caption and the help call ask for the product-dependent functions afresh each time
// and do without them when the pointer is null.
std::wstring ModuleString(int id) {
  static const std::map<int, std::wstring> table = {
      {16, L"Finishing"},
      {17, L"Refinement"},
      {1032, L"Solving"},
      {45, L"Saving"},
      {25, L"Values are numbers of iterations."},
      {26, L"Values are counts of cells."},
      {27, L"Values are times"},
      {34, L"__PRODUCT_NAME__ keeps these options for the next calculation of this project (__PRODUCT_NAME_BRANDED__)."},
      {56, L"The refinement cannot start after its period ends: make the start no greater than the period."},
      {82, L"(dependency)"},
  };
  auto it = table.find(id);
  return it == table.end() ? std::wstring() : it->second;
}

std::wstring UiString(int id) {
  static const std::map<int, std::wstring> table = {
      {6386, L"all goals"},
      {10041, L"Choose at least one parameter to save, or switch saving of selected parameters off."},
      {10046, L"Option"},
      {11008, L"This is not a valid value here: enter a number in the range allowed."},
      {16012, L"Goals"},
      {16147, L"Start"},
      {18428, L"Additional solver options"},
      {22003, L"Refinement needs fluid cells, solid cells or both to be chosen."},
      {44006, L"This value is already in the list."},
      {45045, L"Refinement table"},
      {45046, L"Saving table"},
      {45058, L"Value"},
      {45127, L"Time-averaging intervals"},
      {45128, L"End"},
      {45129, L"An interval must end after it starts."},
      {45130, L"An interval cannot start before the previous one ends."},
      {45172, L"Choose at least one goal."},
      {50977, L"(none)"},
  };
  auto it = table.find(id);
  return it == table.end() ? std::wstring() : it->second;
}

std::wstring BuildProductCaption() {
  auto* f = platform::core::GetProductDependentFunctionsInterface();
  if (!f) return {};
  std::wstring title = f->ProductName();
  // The cut is made at the last blank, so a name of several words loses just its final one: "Alpha
  // Beta 2020" with the version text "2021 SP1" becomes "Alpha Beta 2021 SP1". A name without a
  // blank is returned as it is, with no version added.
  const auto blank = title.rfind(L' ');
  if (blank != std::wstring::npos) title = title.substr(0, blank) + L" " + f->VersionText();
  return title;
}

void ShowHelpTopic(unsigned topic, const std::string& name) {
  if (auto* f = platform::core::GetProductDependentFunctionsInterface()) f->ShowHelp(topic, platform::FromUtf8(name));
}

}  // namespace stabivo
