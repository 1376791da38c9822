// The insert panes of the equation-goal panel: plain objects that fill the panel's flyout with
// a list or a selection box and the Cancel and Add buttons, and on Add write a reference in
// braces into the expression editor. One for goals, parameters, CAD variables, dimensions and
// areas or volumes of picked faces, bodies and components.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "common/services/panel_helpers.h"
#include "panels/results/equation_goals/eqgoal_data_files.h"
#include "platform/host/equation_goal.h"
#include "platform/host/host_services.h"
#include "study/controller/flyouts/flyout_controls.h"

namespace ParametricStudy::Flyout {
// Declarations are enough here because this header uses both types only through pointers and
// references. Code that calls into them needs their full definitions.
class Dialog;
class SelectionBox;
}  // namespace ParametricStudy::Flyout

namespace equation_goal_panel {

class CEquationGoalFrame;
class CExpressionEditorWnd;

/// Ids of the panes' buttons.
inline constexpr int kPaneCancel = 2, kPaneAdd = 41310;

// The base holds what the panes share: the host handles, the editor to write to, the button
// connections and the close callback. It stays abstract through FillFlyout, so a pane exists only
// as one of the kinds below.
class CEquationGoalPaneDialog {
 public:
  CEquationGoalPaneDialog(boost::shared_ptr<HostSelection> selection,
                          boost::shared_ptr<IZNQUIEquationGoalUserInterface> host,
                          boost::shared_ptr<IZNQGUIProject> project, CExpressionEditorWnd* editor);
  virtual ~CEquationGoalPaneDialog();
  // A copy would share the connection handles in connections_ with its source, so clearing them in
  // one object would no longer end them.
  CEquationGoalPaneDialog(const CEquationGoalPaneDialog&) = delete;
  CEquationGoalPaneDialog& operator=(const CEquationGoalPaneDialog&) = delete;
  virtual void FillFlyout(ParametricStudy::Flyout::Dialog* flyout) = 0;
  // One callback is held, so a second call replaces the first. Set it before the Cancel button can
  // be pressed, and note that storing an empty function counts as having none.
  void SetCloseCallback(std::function<void()> callback) { close_ = std::move(callback); }
  /// Cancel: the close callback (throws std::bad_function_call without one).
  long OnCancel();

 protected:
  void AddButtons(ParametricStudy::Flyout::Dialog& flyout, int title);
  // The Add handler comes in as an argument because OnAdd is not a virtual of this base; each pane
  // declares its own.
  void ConnectButtons(ParametricStudy::Flyout::Dialog& flyout, const std::function<long()>& add);
  int Message(int textId);
  /// The host selection's event source; empty without one.
  boost::shared_ptr<HostSelectionEvents> Events() const;

  boost::shared_ptr<HostSelection> selection_;
  boost::shared_ptr<IZNQUIEquationGoalUserInterface> host_;
  boost::shared_ptr<IZNQGUIProject> project_;
  // Handles of any type fit here, since shared_ptr<void> still runs the deleter of the type it was
  // made from. A derived pane's own members are destroyed before this vector, unless its
  // destructor clears the vector first.
  std::vector<boost::shared_ptr<void>> connections_;
  std::function<void()> close_;
  // Not owned: the editor must outlive the pane.
  CExpressionEditorWnd* editor_;
};

class CEquationGoalAddGoalDialog : public CEquationGoalPaneDialog {
 public:
  CEquationGoalAddGoalDialog(boost::shared_ptr<HostSelection> s, boost::shared_ptr<IZNQUIEquationGoalUserInterface> h,
                             boost::shared_ptr<IZNQGUIProject> p, CExpressionEditorWnd* e, CEquationGoalFrame* frame)
      : CEquationGoalPaneDialog(std::move(s), std::move(h), std::move(p), e), frame_(frame) {}
  void FillFlyout(ParametricStudy::Flyout::Dialog* flyout) override;
  long OnAdd();
  // A borrowed pointer, null until list_ is assigned and valid only while something still owns the
  // list box.
  IZNQParametricStudyFlyoutListBox* List() const { return list_.get(); }

 private:
  std::vector<std::pair<CZNQString, CZNQString>> goals_;
  boost::shared_ptr<IZNQParametricStudyFlyoutListBox> list_;
  // Not owned, so the frame has to outlive this pane.
  CEquationGoalFrame* frame_;
};

// This pane needs nothing beyond the base's arguments, so it inherits the constructor. Its tree is
// null and its rows are empty right after construction.
class CEquationGoalAddParameterDialog : public CEquationGoalPaneDialog {
 public:
  using CEquationGoalPaneDialog::CEquationGoalPaneDialog;
  void FillFlyout(ParametricStudy::Flyout::Dialog* flyout) override;
  long OnAdd();
  void ExpandToFeature(const wchar_t* featureId);
  void ExpandToFirstRow();
  IZNQParametricStudyFlyoutTreeListBox* Tree() const { return tree_.get(); }
  /// The rows the tree shows, in tree order.
  std::vector<const SEquationGoalParamRow*> VisibleRows() const;

 private:
  boost::shared_ptr<IZNQParametricStudyFlyoutTreeListBox> tree_;
  std::vector<SEquationGoalParamRow> rows_;
  ParametricStudy::Flyout::Dialog* flyout_ = nullptr;
};

class CEquationGoalAddCADVariableDialog : public CEquationGoalPaneDialog {
 public:
  // The rows are copied into the pane, so the caller's vector may change or go away afterwards;
  // later changes to it do not reach the pane.
  CEquationGoalAddCADVariableDialog(boost::shared_ptr<HostSelection> s,
                                    boost::shared_ptr<IZNQUIEquationGoalUserInterface> h,
                                    boost::shared_ptr<IZNQGUIProject> p, CExpressionEditorWnd* e,
                                    const std::vector<SCadVariableRow>& rows)
      : CEquationGoalPaneDialog(std::move(s), std::move(h), std::move(p), e), rows_(rows) {}
  void FillFlyout(ParametricStudy::Flyout::Dialog* flyout) override;
  long OnAdd();
  IZNQParametricStudyFlyoutTreeListBox* Tree() const { return tree_.get(); }

 private:
  boost::shared_ptr<IZNQParametricStudyFlyoutTreeListBox> tree_;
  std::vector<SCadVariableRow> rows_;
  ParametricStudy::Flyout::Dialog* flyout_ = nullptr;
};

class CEquationGoalAddDimensionsDialog : public CEquationGoalPaneDialog {
 public:
  CEquationGoalAddDimensionsDialog(boost::shared_ptr<HostSelection> s,
                                   boost::shared_ptr<IZNQUIEquationGoalUserInterface> h,
                                   boost::shared_ptr<IZNQGUIProject> p, CExpressionEditorWnd* e, CEquationGoalFrame* frame)
      : CEquationGoalPaneDialog(std::move(s), std::move(h), std::move(p), e), frame_(frame) {}
  ~CEquationGoalAddDimensionsDialog() override;
  void FillFlyout(ParametricStudy::Flyout::Dialog* flyout) override;
  long OnHostSelectionChanged();
  long OnItemSelected();
  long OnAdd();
  ParametricStudy::Flyout::SelectionBox* Box() const;
  const std::wstring& CurrentName() const { return current_; }

 private:
  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> box_;
  // Keyed by an integer id with one name for each; assigning to an id already present overwrites
  // its name.
  std::map<int, CZNQString> names_;
  std::wstring current_;
  CEquationGoalFrame* frame_;
  bool ignoreHost_ = false;
  // At most one guard is held, and resetting or replacing the pointer ends it. Being declared
  // last, it is the first member destroyed, while the box and the names still exist.
  std::unique_ptr<services::CSelectionFilterGuard> guard_;
};

/// One picked object of the area pane.
struct SAreaPaneItem {
  int id = 0;
  CZNQString text;
  int kindCode = 0;  ///< 0 none, 1 face, 2 body or component, 3 one the classifier accepts
  // Shared ownership: the entity stays alive as long as an item, or a copy of one, refers to it.
  boost::shared_ptr<HostEntity> entity;
};

/// The quantity strings the area pane offers for a kind code under the two analysis switches,
/// without repeats.
std::vector<int> AreaQuantityStrings(int kindCode, bool solid, bool solidEx);

class CEquationGoalAddAreaDialog : public CEquationGoalPaneDialog {
 public:
  CEquationGoalAddAreaDialog(boost::shared_ptr<HostSelection> s, boost::shared_ptr<IZNQUIEquationGoalUserInterface> h,
                             boost::shared_ptr<IZNQGUIProject> p, CExpressionEditorWnd* e, CEquationGoalFrame* frame)
      : CEquationGoalPaneDialog(std::move(s), std::move(h), std::move(p), e), frame_(frame) {}
  void FillFlyout(ParametricStudy::Flyout::Dialog* flyout) override;
  long OnHostSelectionChanged();
  long OnItemSelected();
  long OnAdd();
  // The choices depend on the kind, so a change of kind needs a new fill. With both switches off,
  // kind 1 has strings 41302 and 41304, and kind 2 also has 41305 and 41307.
  void FillQuantities(int kindCode);
  ParametricStudy::Flyout::SelectionBox* Box() const;
  IZNQParametricStudyFlyoutComboBox* Quantities() const { return quantities_.get(); }
  // Returned by reference: the caller sees later refills, and must copy the texts to keep them
  // beyond the pane's life.
  const std::vector<std::wstring>& QuantityTexts() const { return quantityTexts_; }
  const std::map<int, SAreaPaneItem>& Items() const { return items_; }
  const std::wstring& CurrentName() const { return current_; }

 private:
  boost::shared_ptr<IZNQParametricStudyFlyoutComboBox> quantities_;
  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> box_;
  boost::shared_ptr<IZNQParametricStudyFlyoutStaticBox> quantityCaption_;
  std::vector<std::wstring> quantityTexts_;
  // Ordered by id, not by the order of picking, with one item for each id.
  std::map<int, SAreaPaneItem> items_;
  std::wstring current_;
  CEquationGoalFrame* frame_;
  bool ignoreHost_ = false;
};

}  // namespace equation_goal_panel
