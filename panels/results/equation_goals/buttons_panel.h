// The buttons panel under the expression editor: buttons that type numbers, operators,
// functions and physical constants into the expression (the constants' buttons carry their
// values in the current unit system as tooltips), and the goal's option check box.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/mfc/afx.h"
#include "platform/mfc/ctrls.h"

class IZNQUIUnitsConverter;
class Tooltip;

namespace equation_goal_panel {

class CExpressionEditorWnd;

/// Control ids of the panel.
enum ButtonsPanelIds : int {
  kButtonsTemplate = 41227,
  kFirstPlainButton = 41229,
  kLastPlainButton = 41247,
  kFirstFunction = 41248,
  kLastFunction = 41252,
  kOptionalButton = 41253,
  kPiButton = 41254,
  kGravityButton = 41255,
  kSqrtButton = 41256,
  kGasButton = 41257,
  kSigmaButton = 41258,
  kFirstFunction2 = 41259,
  kLastFunction2 = 41263,
  kOptionCheck = 41264,
};

/// Where a button sits (row, column of its cell) when the panel has room for `columns` button
/// columns, in id order from the first plain button: the template's three blocks of three
/// columns (numbers, operators and constants, functions) side by side while they fit, else
/// stacked; below three columns the buttons follow one another in reading order.
struct ButtonCell {
  int row;
  int column;
};
std::vector<ButtonCell> ButtonCells(int columns);

/// The tooltip text of a constant's button (ids 41254, 41255, 41257, 41258) for its value in
/// the converter's unit system; empty when the constant has no valid value.
std::wstring ConstantTooltip(int id, const boost::shared_ptr<IZNQUIUnitsConverter>& units);

class CButtonsPanelWnd : public mfc::CDialog {
 public:
  CButtonsPanelWnd();
  ~CButtonsPanelWnd() override;
  using mfc::CDialog::Create;
  bool Create(mfc::CWnd* parent, CExpressionEditorWnd* editor, const boost::shared_ptr<IZNQUIUnitsConverter>& units,
              bool showOptionalButton);
  bool GetCheck();
  void SetCheck(bool state);
  int GetOverflowHeight();
  virtual void OnButton(UINT id);
  /// Lays the buttons out for the panel's width (see ButtonCells), the check box below them,
  /// with a vertical scroll bar while they do not fit the panel's height.
  void Relayout();
  int ScrollPosition() const { return scroll_; }
  const std::vector<boost::shared_ptr<Tooltip>>& Tooltips() const { return tooltips_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void DoDataExchange(mfc::CDataExchange* dx) override;

 private:
  CExpressionEditorWnd* editor_ = nullptr;
  boost::shared_ptr<IZNQUIUnitsConverter> units_;
  std::vector<boost::shared_ptr<Tooltip>> tooltips_;
  mfc::CButton check_, pi_, sigma_, sqrt_;
  mfc::CFont symbolFont_;
  int scroll_ = 0;
  int contentHeight_ = 0;
  bool layingOut_ = false;

  void ScrollTo(int position);
};

}  // namespace equation_goal_panel
