// Small editing pieces the flyouts share: a numeric edit (a number between limits, rejected
// text reported), the slide-spin frame (a label, a slider and a numeric edit kept in step for
// one value) and the time-scale frame of the animation-type flyout.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/core/animation.h"
#include "platform/mfc/afx.h"

namespace motiqa {

/// A numeric edit: text that parses as a number, clamped to its limits when it loses the
/// focus. Its parent hears WM_COMMAND 1234 (value changed) and 1235 (text rejected).
class CSISpinEdit : public mfc::CEdit {
 public:
  void SetLimits(double minimum, double maximum) {
    min_ = minimum;
    max_ = maximum;
  }
  double Minimum() const { return min_; }
  double Maximum() const { return max_; }
  /// Shows the value (clamped); notify: the parent hears 1234.
  void SetValue(double value, bool notify = false);
  /// False (and 1235 to the parent) when the text is not a number.
  bool Validate();
  double Value() const { return value_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  double min_ = -1e308, max_ = 1e308, value_ = 0;
};

/// The slider position (0..100) of a value on [minimum, maximum]; 0 for an empty range.
int SlidePosition(double value, double minimum, double maximum);

class CSlideSpinFrame : public mfc::CDialog {
 public:
  explicit CSlideSpinFrame(mfc::CWnd* owner) : mfc::CDialog(229), owner_(owner) {}
  bool CreateAt(POINT at, const mfc::CString& label, int unitKind, double minimum, double maximum, double value);
  bool GetValue(double& value);
  CSISpinEdit& Edit() { return edit_; }
  mfc::CSliderCtrl& Slider() { return slider_; }

 protected:
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  CSISpinEdit edit_;
  mfc::CSliderCtrl slider_;
  mfc::CStatic label_;
  mfc::CWnd* owner_;
  double minimum_ = 0, maximum_ = 0;
};

/// The time-scale frame: mode (none, by item, fixed) with the item and the values.
class CTimeScaleFrame : public mfc::CDialog {
 public:
  /// The holder is asked of object; doc lists the items the scale may follow.
  CTimeScaleFrame(const boost::shared_ptr<IZNQUnknown>& object, const boost::shared_ptr<IZNQPostDoc>& doc);
  bool CreateAt(mfc::CWnd* parent, int x, int y);
  /// Writes the dialog into the holder; false (nothing written) when a value is refused.
  bool Apply();
  int Mode() const { return mode_; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

 private:
  void OnModeChanged();
  int mode_ = 0;
  CSISpinEdit item_, fixed_;
  boost::shared_ptr<IZNQTimeScaleHolder> holder_;
  boost::shared_ptr<IZNQPostDoc> doc_;
  std::vector<CZNQString> names_;  ///< index-aligned with the item combo box
};

}  // namespace motiqa
