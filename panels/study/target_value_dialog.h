// The target-value wizard of a goal: a modal dialog with one page per kind of target (a
// constant, a table over the study's varied parameter, a formula of it), OK, Cancel and Help.
// Templates and texts come from the study panel's resource library; values are shown and read
// only through the functions the controller hands over, so the wizard knows no units.
#pragma once

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "platform/mfc/afx.h"
#include "study/controller/target_value.h"

class ExpressionParser;
namespace FlexGrid {
class IFlexGrid;
}

namespace ParametricStudy {

/// A text of the wizard: the panel's resource library first, the panel's own texts after.
std::wstring TargetValueText(int id);
/// The panel's resource library ("StudyPanel_res.dll"), loaded on first need; null when missing.
HINSTANCE StudyPanelResources();

namespace TargetValue {

class Dialog;

/// The constant page (template 7037): kind combo 7020 and value edit 7025.
class Page1 : public mfc::CDialog {
 public:
  explicit Page1(Dialog& dialog) : m_dialog(dialog) {}
  bool Make(mfc::CWnd* parent);
  BOOL OnInitDialog() override;
  /// The value typed: true and out set when ParseValue accepts it.
  bool ReadValue(double& out) const;
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }

 protected:
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Layout();
  Dialog& m_dialog;
};

/// The table page (template 7038): kind combo 7020, the grid of points, add row 7014 and
/// remove row 7015.
class Page2 : public mfc::CDialog {
 public:
  explicit Page2(Dialog& dialog);
  ~Page2() override;
  bool Make(mfc::CWnd* parent);
  BOOL OnInitDialog() override;
  /// The grid wrapper; null when the grid could not be made.
  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }
  /// Rows in parameter order, the first of equal parameter values kept; false (after a message
  /// for a cell that does not read) when there are fewer than two points.
  bool Validate(znq_shared_array<ZNQ2DPoint>& table);
  void AddRow();
  void RemoveRow();
  /// Inserts the clipboard's lines below the selection and empties the clipboard.
  void Paste();
  /// The context menu at a screen point, and the chosen command carried out.
  void ContextMenu(POINT screen);
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }

 protected:
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void SetUpGrid();
  void ShowTable();
  void EditStarted(int row, int col);
  void EditEnded(int row, int col);
  void Layout();
  Dialog& m_dialog;
  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
  std::wstring m_editText;
};

/// The formula page (template 7039): kind combo 7020, formula edit 7025, variables list 7028,
/// insert button 7019 and the calculator buttons 7001-7036.
class Page3 : public mfc::CDialog {
 public:
  explicit Page3(Dialog& dialog);
  ~Page3() override;
  bool Make(mfc::CWnd* parent);
  BOOL OnInitDialog() override;
  /// True with the formula text when the expression parser accepts it over the parameter.
  bool Validate(std::wstring& formula);
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }

 protected:
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Insert(const std::wstring& text);
  void InsertVariable();
  void Layout();
  Dialog& m_dialog;
  boost::shared_ptr<ExpressionParser> m_parser;
};

/// The wizard (template 7049). It edits copies of the caller's record; Result() holds them,
/// the kind on show's part replaced when OK succeeded.
class Dialog : public mfc::CDialog {
 public:
  Dialog(const VaristadTargetValueCallbacks& callbacks, const VaristadTargetValue& target,
         mfc::CWnd* parent = nullptr);
  ~Dialog() override;
  /// Runs the wizard modally with the panel's resources selected; IDOK, IDCANCEL or -1.
  INT_PTR DoModal() override;
  /// The wizard as a modeless window (pictures of it); false when it cannot be made.
  bool CreateModeless(mfc::CWnd* parent);

  const VaristadTargetValue& Result() const { return m_target; }
  /// The kind on show: 0 constant, 1 table, 2 formula.
  int Kind() const { return m_kind; }
  /// Shows the page of a kind; the table and formula kinds fall back to the constant without
  /// a parameter name.
  void ShowPage(int kind);
  Page1& Constant() { return m_page1; }
  Page2& Table() { return m_page2; }
  Page3& Formula() { return m_page3; }
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }

  // The caller's functions; an empty one answers false and leaves its output alone.
  void ShowMessage(const std::wstring& text) const;
  bool FormatValue(double v, CZNQString& out) const;
  bool ParseValue(const wchar_t* text, double& out) const;
  bool FormatArgument(double v, CZNQString& out) const;
  bool ParseArgument(const wchar_t* text, double& out) const;
  bool ArgumentName(CZNQString& out) const;

  /// OK: checks the page on show; ends the dialog when it holds.
  void Confirm();
  void Help();

  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnOK() override { Confirm(); }

 private:
  void Layout();
  VaristadTargetValueCallbacks m_callbacks;
  VaristadTargetValue m_target;
  int m_kind = 0;
  bool m_modeless = false;
  Page1 m_page1;
  Page2 m_page2;
  Page3 m_page3;
};

}  // namespace TargetValue

/// The study frame's modal run: outcome 0 and target replaced (kind, value, table and formula)
/// when the user confirmed; outcome 3 and target untouched otherwise.
void RunTargetValueDialog(HWND parent, const VaristadTargetValueCallbacks& callbacks, VaristadTargetValue& target,
                          int& outcome);

}  // namespace ParametricStudy
