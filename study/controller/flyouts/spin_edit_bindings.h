// The numeric fields of the study flyouts: a spin edit of the pane bound to a value, which it
// shows in display units, reads back, rewrites when the user leaves it and steps by one unit
// of its last digit. Absolute values, differences (a unit's zero offset cancels) and whole
// numbers. A binding stays at its address once created: its handlers refer to it.
#pragma once

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "study/controller/flyouts/flyout_controls.h"

class CNumber;

class CSpinEditBindingBase {
 public:
  CSpinEditBindingBase() = default;
  CSpinEditBindingBase(const CSpinEditBindingBase&) = delete;
  CSpinEditBindingBase& operator=(const CSpinEditBindingBase&) = delete;
  /// Adds the spin edit to the pane with its icon and tooltip and connects its signals.
  bool Create(IZNQParametricStudyFlyout* pane, int iconKind, const wchar_t* tooltip);
  IZNQParametricStudyFlyoutSpinEdit* Control() const { return m_control.get(); }

 protected:
  virtual ~CSpinEditBindingBase() = default;
  virtual void OnValueEntered() = 0;
  virtual void OnStep(bool up) = 0;
  bool ReadText(CZNQString& text) const;
  bool WriteText(const CZNQString& text) const;

  boost::shared_ptr<IZNQParametricStudyFlyoutSpinEdit> m_control;
  std::vector<FlyoutConnection> m_connections;
};

/// A value in the study's units.
class CSpinEdit_AbsoluteParam : public CSpinEditBindingBase {
 public:
  explicit CSpinEdit_AbsoluteParam(std::shared_ptr<const CNumber> number) : m_number(std::move(number)) {}
  bool GetValue(double& value) const;
  bool SetValue(double value) const;
  void OnValueEntered() override;
  void OnStep(bool up) override;

 protected:
  std::shared_ptr<const CNumber> m_number;
};

/// A difference of values (a step, a deviation).
class CSpinEdit_RelativeParam : public CSpinEdit_AbsoluteParam {
 public:
  using CSpinEdit_AbsoluteParam::CSpinEdit_AbsoluteParam;
  bool GetValue(double& value) const;
  bool SetValue(double value) const;
  void OnValueEntered() override;
  void OnStep(bool up) override;
};

/// A whole number.
class CSpinEdit_IntegerParam : public CSpinEditBindingBase {
 public:
  bool GetValue(int& value) const;
  bool SetValue(int value) const;
  void OnValueEntered() override;
  void OnStep(bool up) override;
};
