// A horizontal slider that holds a set of markers instead of one thumb: a click on the free
// channel adds one, markers are dragged along it, dragged out of the control to remove, and
// edited exactly in a small editor by a right click. Positions mean nothing to the slider; its
// owner gives them values, texts, limits and snapping. A balloon hint shows a marker's value.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/afx.h"

namespace motiqa {

/// The cursor of the resource library shown while a dragged marker is outside the slider.
constexpr UINT kCursorRemove = 234;

class CMultiSlider;

class CMultiSliderOwner {
 public:
  virtual ~CMultiSliderOwner() = default;
  virtual bool ParseValue(CMultiSlider* s, const mfc::CString& text, double& value) = 0;
  virtual int FormatValue(CMultiSlider* s, double value, mfc::CString& out) = 0;
  virtual void FormatPosition(mfc::CString& out, CMultiSlider* s, double position, bool withUnit, bool second,
                              int id) = 0;
  virtual double GetMaxValue(CMultiSlider* s) = 0;
  virtual double GetMinValue(CMultiSlider* s) = 0;
  virtual double PositionToValue(CMultiSlider* s, double position) = 0;
  virtual double ValueToPosition(CMultiSlider* s, double value) = 0;
  virtual void OnMarkerRemoved(CMultiSlider*, int, int) {}
  virtual void OnMarkerPlaced(CMultiSlider*, double, int&) {}
  virtual void OnMarkersChanged() {}
  virtual double SnapPosition(double p) { return p; }
  virtual LRESULT OnMouseReleased(CMultiSlider*) { return 0; }
};

/// The balloon hint: a tool window with lines of text.
class CBubble : public mfc::CWnd {
 public:
  ~CBubble() override;
  using mfc::CWnd::Create;
  /// The hidden hint window, owned by owner's window (none when it has none yet).
  BOOL Create(mfc::CWnd* owner, bool shadow);
  void Show(POINT at, const mfc::CString& text);
  void Hide();
  /// How many times the bubble was really shown (a repeat of the same text and place is not).
  int showCount = 0;
  bool Centred() const { return centred_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Layout(const mfc::CString& text);
  std::vector<mfc::CString> lines_;
  mfc::CString text_;
  POINT at_{-32768, -32768};
  int lineHeight_ = 0, extra_ = 0;
  bool shadow_ = false, centred_ = true, holdsShadow_ = false;
};

/// The slider's mapping between positions on [m, M] and pixels of the active channel [L, R]:
/// p -> round((p - m) / (M - m) * (R - L) + L), x -> round to 0.1 of (x - L) / (R - L) * (M - m) + m.
/// An empty channel or scale maps everything onto its start.
int SliderPixelOfPosition(double p, double m, double M, int L, int R);
double SliderPositionOfPixel(int x, double m, double M, int L, int R);
/// The step between drawn ticks for a trackbar that reports `ticks` ticks; 0 (no ticks drawn)
/// below two ticks.
int SliderTickStep(double m, double M, int ticks);

/// The exact value of a marker, typed (template 233, edit 223): the owner parses the text and
/// words the limits; a wrong text or a value out of the limits keeps the editor open.
class CEditInterval : public mfc::CDialog {
 public:
  CEditInterval(CMultiSlider* slider, CMultiSliderOwner* owner, const mfc::CString& text, double low, double high,
                double value);
  mfc::CString text;
  double value;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CMultiSlider* slider_;
  CMultiSliderOwner* owner_;
  double low_, high_;
};

/// One thumb of the multi-thumb slider: its scale position, its body and two tips, and the
/// owner's number for it.
class CMarker : public mfc::CObject {
 public:
  double position = -1.0;
  RECT body{}, rightTip{}, leftTip{};
  int id = -1;
};

class CMultiSlider : public mfc::CSliderCtrl {
 public:
  CMultiSlider(CMultiSliderOwner* owner, int minMarkers, int maxMarkers);
  ~CMultiSlider() override;
  void SetScaleRange(double minimum, double maximum);
  void Layout();
  bool AddMarker(double position, int id);
  int GetMarkerCount() const { return static_cast<int>(markers_.size()); }
  int GetMarkerPositions(std::vector<double>& out) const;
  virtual void FormatLabel(mfc::CString& out, double position, bool withUnit, bool second, int id);
  const std::list<std::unique_ptr<CMarker>>& Markers() const { return markers_; }
  RECT ActiveChannel() const { return active_; }
  int TickStep() const { return tickStep_; }
  CBubble& Hint() { return hint_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  int PixelOf(double p) const;
  double PositionOf(int x) const;
  void PlaceMarker(CMarker& m);
  CMarker* HitTest(POINT p);
  int InsertMarkerSorted(std::unique_ptr<CMarker> m);
  void RemoveMarker(CMarker* m);
  void Paint(HDC dc);
  void OnLButtonDown(POINT p);
  void OnMouseMove(POINT p);
  LRESULT OnLButtonUp(POINT p);
  void OnRButtonUp(POINT p);
  CMultiSliderOwner* owner_;
  int minMarkers_, maxMarkers_;
  std::list<std::unique_ptr<CMarker>> markers_;
  double m_ = -1.7976931348623157e308, M_ = 1.7976931348623157e308;
  int tickStep_ = 0;
  RECT client_{}, channel_{}, thumb_{}, active_{};
  bool initialised_ = false;
  std::unique_ptr<CMarker> pending_;
  CMarker* dragged_ = nullptr;
  CMarker* hovered_ = nullptr;
  RECT hover_{};
  CBubble hint_;
  HFONT font_ = nullptr;  // the labels' (Arial, 12 pixels), made at the first paint
  void ShowHintAtCursor(const CMarker& m);
  RECT LabelRect(const CMarker& m) const;
};

}  // namespace motiqa
