// Where the controls of the CAD-to-1D options column stand.
#include "panels/engineering/cad_to_1d/options_layout.h"

#include "common/services/product_settings.h"
#include "panels/engineering/cad_to_1d/options_values.h"

namespace engineering::cad_to_1d {

// Works out the pixel rectangles of the options column from top to bottom, without touching a
// window. LayoutOptions stacks the rows using the scaled lengths, and OptionsHeight reads the
// needed height back from the finished map, so both need the same metrics. At and ForScreen list
// the same six fields: a length left out of one loop would stay unscaled there.
OptionsMetrics OptionsMetrics::At(int logPixels) {
  OptionsMetrics m;
  for (int* v : {&m.margin, &m.row, &m.tall, &m.spin, &m.label, &m.image})
    *v = services::ScaleForDpiAt(*v, true, logPixels);
  return m;
}

OptionsMetrics OptionsMetrics::ForScreen() {
  OptionsMetrics m;
  for (int* v : {&m.margin, &m.row, &m.tall, &m.spin, &m.label, &m.image}) *v = services::ScaleForDpi(*v);
  return m;
}

std::map<int, RECT> LayoutOptions(int width, const OptionsMetrics& m, bool oneTolerance, int mode) {
  std::map<int, RECT> out;
  const int left = m.margin;
  const int right = width - m.margin > left ? width - m.margin : left;
  const int w = right - left;
  // At width 230 and margin 6 the column runs from 6 to 224: halves 6 to 112 and 118 to 224, the
  // right one split into 118 to 168 and 174 to 224.
  const int leftHalfRight = left + (w - m.margin) / 2;
  const int rightHalfLeft = left + (w + m.margin) / 2;
  const int rightQuarter = rightHalfLeft + (right - rightHalfLeft + m.margin) / 2;
  const int leftQuarterRight = rightHalfLeft + (right - rightHalfLeft - m.margin) / 2;
  int top = m.margin;
  auto row = [&](int height) {
    const int t = top;
    top += height + m.margin;
    return t;
  };
  int t = row(m.row);
  out[kFindBodies] = {left, t, right, t + m.row};
  t = row(m.row);
  out[kFluidVolumes] = {left, t, right, t + m.row};
  t = row(m.tall);
  out[kPicture] = {left, t, left + m.image, t + m.image};
  out[kFaceList] = {left + m.image + m.margin, t, right, t + m.tall};
  t = row(m.row);
  out[kLengthLabel] = {left, t, leftHalfRight, t + m.row};
  out[kLengthEdit] = {rightHalfLeft, t, right - m.spin, t + m.row};
  out[kLengthSpin] = {right - m.spin, t, right, t + m.row};
  t = row(m.row);
  out[kToleranceLabel] = {left, t, leftHalfRight, t + m.row};
  out[kOneTolerance] = {rightHalfLeft, t, leftQuarterRight, t + m.row};
  out[kSevenTolerances] = {rightQuarter, t, right, t + m.row};
  if (oneTolerance) {
    // Labels and slider stand only half a margin apart, so this branch advances `top` itself
    // instead of calling row. With the default lengths it goes from 168 to 215; the single button
    // would end at 196.
    const int labels = top;
    out[kLevelLow] = {left, labels, leftHalfRight, labels + m.label};
    out[kLevelHigh] = {rightHalfLeft, labels, right, labels + m.label};
    const int slider = labels + m.label + m.margin / 2;
    out[kLevelSlider] = {left, slider, right, slider + m.row};
    top = slider + m.row + m.margin;
  } else {
    t = row(m.row);
    out[kEditTolerances] = {left, t, right, t + m.row};
  }
  t = row(m.row);
  out[kBuildNetwork] = {left, t, right, t + m.row};
  if (mode == 1) {
    t = row(m.row);
    out[kUseCadFaces] = {rightHalfLeft, t, right, t + m.row};
  }
  t = row(m.row);
  out[kExport] = {left, t, right, t + m.row};
  return out;
}

RECT DialogOkRect(const RECT& client, int margin, int row) {
  const int right = client.right - margin;
  int left = client.left + margin;
  // For a client from 0 to 230 and margin 6, left goes from 6 to 118 to 174, with right at 224.
  for (int i = 0; i < 2; ++i) left += (right - left + margin) / 2;
  return {left, client.bottom - row - margin, right, client.bottom - margin};
}

int OptionsHeight(const std::map<int, RECT>& rects, const OptionsMetrics& m) {
  int bottom = 0;
  // Takes the lowest bottom of all rectangles, so the map's id order does not matter; an empty map
  // gives just the margin.
  for (const auto& [id, r] : rects)
    if (r.bottom > bottom) bottom = r.bottom;
  return bottom + m.margin;
}

}  // namespace engineering::cad_to_1d
