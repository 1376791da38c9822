/*
 * Keeps the panel's wording in one table keyed by numeric id and shows message boxes from it.
 * Message takes its body from Text and its title from Caption, and neither lookup fails: an
 * unknown id or a missing product name gives an empty string, so a mistyped id shows as a blank
 * text.
 */
#include "panels/results/equation_goals/eqgoal_texts.h"

#include <map>

#include "identity/pathora.h"
#include "platform/base/message_box.h"

namespace equation_goal_panel {

std::wstring Text(int id) {
  // Built on the first call and only read afterwards. The values point to string literals, which
  // live as long as the program.
  static const std::map<int, const wchar_t*> texts{
      {156, L"Choose a parameter, not a group heading."},
      {5044, L"Copy"},
      {184, L"Delete"},
      {6295, L"Parameter"},
      {6296, L"Dimension"},
      {7054, L"Select all"},
      {10025, L"User parameters"},
      {12040, L"This name is used by another goal or holds a character a goal name cannot hold (@ / { } :)."},
      {12049, L"dependent"},
      {13082, L"Cancel"},
      {13603, L"Face"},
      {14003, L"CAD variable"},
      {14009, L"Goal"},
      {41221, L"Goal\nInsert a reference to a project goal"},
      {41223, L"Area or volume"},
      {41224, L"Undo\nUndo the last change of the expression"},
      {41225, L"Equation Goal"},
      {41255, L"Type an expression, or insert goals and parameters from the toolbar"},
      {41302, L"Fluid area"},
      {41303, L"Solid area"},
      {41304, L"CAD area"},
      {41305, L"Fluid volume"},
      {41306, L"Solid volume"},
      {41307, L"CAD volume"},
      {41308, L"Faces, bodies or components"},
      {41310, L"Quantity"},
      {41321, L"Goal name"},
      {41322, L"Units: "},
      {41324, L"No units"},
      {41325, L"The project has no goals to insert."},
      {41326, L"Give the goal a name."},
      {41327, L"The expression is empty."},
      {41328, L"Clear all"},
      {41329, L"Undo"},
      {41330, L"Cut"},
      {41331, L"Paste"},
      {41332, L"Close without saving the goal"},
      {41333, L"A goal cannot refer to itself."},
      {41334, L"Unresolved"},
      {41335, L"The project did not accept the goal. Check that every reference in the expression names a goal, "
              L"parameter or variable of the project, and that the expression is complete."},
      {41627, L"Gravitational acceleration"},
      {41628, L"Universal gas constant"},
      {41629, L"Stefan-Boltzmann constant"},
      {6518, L"CAD var\nInsert a reference to a CAD variable"},
  };
  // The map is const, so the lookup uses find, which adds no entry for an unknown id.
  const auto found = texts.find(id);
  return found == texts.end() ? std::wstring() : std::wstring(found->second);
}

std::wstring Caption() {
  const wchar_t* name = ::PrjNameEx();
  // Building a std::wstring from a null pointer is undefined, so a null name is turned into an
  // empty caption first.
  return name ? name : L"";
}

int Message(HWND owner, int textId, unsigned style) {
  // The two temporary strings live until MessageBoxW returns, so their pointers stay valid while
  // the box is open. The style is passed on unchanged and the box's result goes back to the
  // caller.
  return ::MessageBoxW(owner, Text(textId).c_str(), Caption().c_str(), style);
}

}  // namespace equation_goal_panel
