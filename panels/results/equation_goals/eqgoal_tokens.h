// References in an equation goal's expression: the editor shows each as a token in braces with a
// name the user reads, the product core stores it with the object's identifier. The token map
// pairs the two forms; the conversions work token by token, so a replacement never reaches into
// another token or into text between tokens.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "panels/results/equation_goals/eqgoal_data_files.h"
#include "platform/znq/znq_shared_array.h"

namespace equation_goal_panel {

/// ":" + text + "}": the part of a token after its first colon.
std::wstring MakeTokenTail(const std::wstring& text);
/// The text without its first and last character (empty for shorter texts).
std::wstring StripTokenEnds(const std::wstring& text);
/// "{" + text + "}".
std::wstring WrapInBraces(const std::wstring& text);
/// Whether the text is a UUID (8-4-4-4-12 hexadecimal digits, braces allowed around it).
bool IsUUID(const std::wstring& text);
/// "%8.3e" of the value.
std::wstring FormatParameterValue(double value);
/// Whether a goal name is acceptable apart from its uniqueness: not empty, and without "@", "/",
/// "{", "}" or ":", which would break the references that name it.
bool IsGoalNameWellFormed(const std::wstring& name);

/// The six area and volume quantities: display text (resource strings 41302-41307) and key.
const std::vector<std::pair<std::wstring, std::wstring>>& AreaQuantities();

class ReferenceTokens {
 public:
  ReferenceTokens();
  /// Adds a pair; false (nothing added) when either side is in the map already.
  bool Add(const std::wstring& display, const std::wstring& internal);
  /// A tail pair (name and internal text, each made a tail) whose display tail counts as used,
  /// also when the pair was not added.
  void AddUsedTail(const std::wstring& displayName, const std::wstring& internalName);
  /// The host's references: pairs up to the shorter of the two lists.
  void AddHostReferences(const znq_shared_array<CZNQString>& internalNames,
                         const znq_shared_array<CZNQString>& displayNames);
  void AddGoal(const std::wstring& name, const std::wstring& id);
  /// A parameter row of kind 1; valueText is the value part of a feature parameter's token.
  void AddParameterRow(const SEquationGoalParamRow& row, const std::wstring& valueText);

  /// What the conversions need of the frame besides the map.
  struct Context {
    const std::vector<SCadVariableRow>* cadRows = nullptr;
    std::vector<CZNQString>* dimensionNames = nullptr;
    /// Loads the CAD variable rows when an internal text names one (may be empty).
    std::function<void()> loadCadVariables;
    std::function<bool(const std::wstring&)> hasDimension;
  };
  std::wstring ToInternal(const std::wstring& display, const Context& context) const;
  std::wstring ToDisplay(const std::wstring& internal, const Context& context) const;
  /// The references reported on apply: every used tail that is in the map, stripped of its ends.
  void ReportedReferences(znq_shared_array<CZNQString>& internalNames, znq_shared_array<CZNQString>& displayNames) const;
  /// The internal text (stripped) of an activated reference name; empty when it is not a used tail.
  std::wstring FindActivated(const std::wstring& name) const;

  /// The marker of an unresolved reference (resource string 41334).
  const std::wstring& Marker() const { return marker_; }
  const std::map<std::wstring, std::wstring>& ByDisplay() const { return byDisplay_; }
  const std::vector<std::wstring>& UsedReferences() const { return used_; }

 private:
  std::map<std::wstring, std::wstring> byDisplay_, byInternal_;
  std::vector<std::wstring> used_;
  std::wstring marker_;
};

/// The tokens of a text: each "{...}" from a "{" to the next "}" (an unmatched "{" ends them),
/// with the text between as plain parts. Joined again they give the text.
struct TextPart {
  std::wstring text;
  bool token = false;
};
std::vector<TextPart> SplitTokens(const std::wstring& text);

}  // namespace equation_goal_panel
