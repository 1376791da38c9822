/*
 * Turns a response into a normalised surface and supplies the camera, projection, label and scale
 * arithmetic around it. sampleResponse fills a grid of floats; prepareData checks such a grid,
 * chooses the z range and scales, and ends in normalizeData, which applies them. The camera
 * routines update the eye and three perpendicular unit axes in place, and the resulting view
 * matrix uses the same column-major layout that projectPoint reads. The label and tick routines
 * work on plain pixel numbers and draw nothing. No state is kept here between calls.
 */
#include "viewer/core/plot_math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "viewer/core/functions.h"
#include "viewer/core/parameters.h"

namespace plenaro {
namespace {

using Vec3 = std::array<float, 3>;

Vec3 normalised(const Vec3& v) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / len, v[1] / len, v[2] / len};
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// R^T v for R with rows right, up, back.
Vec3 toWorld(const PlotCamera& c, const Vec3& v) {
  Vec3 w;
  for (int k = 0; k < 3; ++k) w[k] = c.right[k] * v[0] + c.up[k] * v[1] + c.back[k] * v[2];
  return w;
}

// R v.
Vec3 toCamera(const PlotCamera& c, const Vec3& v) {
  auto dot = [](const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  return {dot(c.right, v), dot(c.up, v), dot(c.back, v)};
}

// The pivot is given in camera coordinates, so its world position is eye + R^T pivot. Adding
// before - after to the eye cancels the shift that the new axes cause, and that world position
// stays fixed. With a zero pivot the eye does not move.
template <typename Rotate>
void rotateAboutPivot(PlotCamera& c, Rotate rotate) {
  const Vec3 before = toWorld(c, c.pivot);
  rotate();
  const Vec3 after = toWorld(c, c.pivot);
  for (int k = 0; k < 3; ++k) c.eye[k] += before[k] - after[k];
}

}  // namespace

// Narrows without leaving the float range: a finite 1e300 becomes FLT_MAX, while an infinity stays
// infinite and NaN stays NaN. Callers can therefore still tell a huge value from a non-finite one.
float toFloat(double v) {
  if (std::isnan(v)) return NAN;
  if (v > FLT_MAX) return v == HUGE_VAL ? HUGE_VALF : FLT_MAX;
  if (v < -FLT_MAX) return v == -HUGE_VAL ? -HUGE_VALF : -FLT_MAX;
  return static_cast<float>(v);
}

void sampleResponse(DesignParameter& px, DesignParameter& py, ResponseParameter& response, int nx, int ny,
                    SampledGrid& out) {
  const float xLow = toFloat(px.lowerBound()), xHigh = toFloat(px.upperBound());
  const float yLow = toFloat(py.lowerBound()), yHigh = toFloat(py.upperBound());
  const float savedX = toFloat(px.value()), savedY = toFloat(py.value());
  // Counts below two would divide by zero; the settings already keep them in 3..100.
  nx = std::max(nx, 2);
  ny = std::max(ny, 2);
  // nx samples span nx - 1 intervals: bounds 0 and 10 with nx = 5 give a step of 2.5 and samples
  // 0, 2.5, 5, 7.5, 10. The last sample can miss the upper bound by the rounding of the additions.
  const float dx = (xHigh - xLow) / static_cast<float>(nx - 1);
  const float dy = (yHigh - yLow) / static_cast<float>(ny - 1);
  out.xSamples.resize(nx);
  out.ySamples.resize(ny);
  out.zGrid.resize(nx);
  // The samples grow by repeated float additions; each is handed on as the double it is.
  std::vector<double> xs(nx), ys(ny);
  float x = xLow;
  for (int i = 0; i < nx; ++i, x += dx) xs[i] = out.xSamples[i] = x;
  float y = yLow;
  for (int j = 0; j < ny; ++j, y += dy) ys[j] = out.ySamples[j] = y;
  std::vector<double> values;
  MyFunction* function = response.function();
  if (function && function->sampleGrid(&px, xs, &py, ys, values)) {
    for (int i = 0; i < nx; ++i) {
      out.zGrid[i].resize(ny);
      for (int j = 0; j < ny; ++j) out.zGrid[i][j] = toFloat(values[static_cast<size_t>(i) * ny + j]);
    }
  } else {
    // Point by point through the parameters, for responses over other design parameters.
    for (int i = 0; i < nx; ++i) {
      out.zGrid[i].resize(ny);
      for (int j = 0; j < ny; ++j) {
        // The response reads its inputs from the shared parameters, so both must be set before
        // value() is called. This branch leaves them at the last grid sample until the lines after
        // it set them again.
        px.setValue(xs[i]);
        py.setValue(ys[j]);
        out.zGrid[i][j] = toFloat(response.value());
      }
    }
  }
  px.setValue(savedX);
  py.setValue(savedY);
}

bool prepareData(PlotData& d, std::vector<float> xs, std::vector<float> ys, std::vector<std::vector<float>> z,
                 double responseMin, double responseMax, bool autoscale) {
  // All checks come before the first write to d, so a rejected grid leaves the previous plot data
  // as it was.
  if (xs.empty() || ys.empty() || z.size() != xs.size()) return false;
  for (float v : xs) {
    // The negated test also rejects NaN, for which both comparisons are false. It proves only that
    // the first and last samples are the extremes, which the ranges below rely on; the order in
    // between is not checked.
    if (!(v >= xs.front() && v <= xs.back())) return false;
  }
  for (float v : ys) {
    if (!(v >= ys.front() && v <= ys.back())) return false;
  }
  for (const auto& row : z) {
    if (row.size() != ys.size()) return false;
  }
  d.xSamples = std::move(xs);
  d.ySamples = std::move(ys);
  d.zGrid = std::move(z);
  d.xmin = d.xSamples.front();
  d.xmax = d.xSamples.back();
  d.ymin = d.ySamples.front();
  d.ymax = d.ySamples.back();
  // The limits start crossed, so the first finite value replaces both. If the grid holds none,
  // they stay crossed, which is how the check further down recognises that case.
  float lo = 3.4028235e38f, hi = -3.4028235e38f;
  for (const auto& row : d.zGrid) {
    for (float v : row) {
      if (!std::isfinite(v)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  d.zmin = lo;
  d.zmax = hi;
  if (!autoscale) {
    const float rlo = toFloat(responseMin), rhi = toFloat(responseMax);
    // A range the file never filled (the writer's +-1.8e308) would make every scale infinite.
    if (std::isfinite(rlo) && std::isfinite(rhi) && rlo < rhi) {
      d.zmin = rlo;
      d.zmax = rhi;
    }
  }
  if (d.zmin > d.zmax) d.zmin = d.zmax = 0.0f;  // no finite value at all
  // A flat surface would make rz zero and the division for sz infinite, so the range is widened: 0
  // becomes -0.5..0.5, and 200 becomes 190..210.
  if (d.zmin == d.zmax) {
    const float pad = d.zmin == 0.0f ? 0.5f : std::fabs(d.zmin) * 0.05f;
    d.zmin -= pad;
    d.zmax += pad;
  }
  d.rx = d.xmax - d.xmin;
  d.ry = d.ymax - d.ymin;
  d.rz = d.zmax - d.zmin;
  // An axis over an empty range shows its samples at the origin instead of at infinity.
  d.sx = d.rx > 0 ? static_cast<float>(1.0 / d.rx) : 0.0f;
  d.sy = d.ry > 0 ? static_cast<float>(1.0 / d.ry) : 0.0f;
  // The z range maps to a height of 0.75 over a base of 1 x 1. For a range of 10..40, sz is 0.025
  // and the value 25 lands at 0.375. Values outside a range taken from the response are not
  // clipped and land outside 0..0.75.
  d.sz = 0.75f / d.rz;
  normalizeData(d);
  return true;
}

// Reads the minima and scales already stored in d, so they must be set before this runs. The
// sample arrays stay unchanged, and the output arrays are resized to match them.
void normalizeData(PlotData& d) {
  d.xNorm.resize(d.xSamples.size());
  d.yNorm.resize(d.ySamples.size());
  for (size_t i = 0; i < d.xSamples.size(); ++i) d.xNorm[i] = (d.xSamples[i] - d.xmin) * d.sx;
  for (size_t j = 0; j < d.ySamples.size(); ++j) d.yNorm[j] = (d.ySamples[j] - d.ymin) * d.sy;
  d.zNorm.resize(d.zGrid.size());
  for (size_t i = 0; i < d.zGrid.size(); ++i) {
    d.zNorm[i].resize(d.zGrid[i].size());
    for (size_t j = 0; j < d.zGrid[i].size(); ++j) d.zNorm[i][j] = (d.zGrid[i][j] - d.zmin) * d.sz;
  }
}

// Runs from blue at zmin through red in the middle to yellow at zmax: t = 0.25 gives (0.5, 0, 0.5)
// and t = 0.75 gives (1, 0.5, 0). zmin and zmax must differ. t is not clamped, so values outside
// the range give components outside 0..1.
std::array<float, 3> vertexColour(double value, double zmin, double zmax) {
  const double t = (value - zmin) / (zmax - zmin);
  if (t < 0.5) return {static_cast<float>(2 * t), 0.0f, static_cast<float>(1 - 2 * t)};
  return {1.0f, static_cast<float>(2 * (t - 0.5)), 0.0f};
}

int tickCount(int samples) { return std::min(samples, 4); }

// The final division rounds up, so the label count never exceeds most when most is at least 2. Ten
// positions with most = 4 give (9 + 2) / 3 = 3, labelling 0, 3, 6 and 9; eleven give 4, labelling
// 0, 4 and 8.
int discreteLabelStep(int positions, int most) {
  if (positions <= most) return 1;
  if (most < 2) return std::max(1, positions);  // room for the first one alone
  // The step that reaches the last position from the first in at most most - 1 steps.
  return (positions - 1 + most - 2) / (most - 1);
}

// Greedy in input order, so earlier rectangles (left, top, width, height) take priority. A
// rectangle is compared only with those kept: if the second hits the first and the third hits only
// the second, the first and third remain. Touching edges do not count as overlap.
std::vector<bool> labelsKeptApart(const std::vector<std::array<double, 4>>& rectangles) {
  std::vector<bool> kept(rectangles.size(), false);
  const auto overlap = [](const std::array<double, 4>& a, const std::array<double, 4>& b) {
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
  };
  for (std::size_t i = 0; i < rectangles.size(); ++i) {
    kept[i] = true;
    for (std::size_t j = 0; j < i && kept[i]; ++j)
      if (kept[j] && overlap(rectangles[i], rectangles[j])) kept[i] = false;
  }
  return kept;
}

// The unnormalised back vector is the eye minus (0.5, 0.5, 0.375), so the camera looks at the
// centre of the 1 x 1 x 0.75 plot box. The order matters: right is built from back and is
// horizontal, and up needs both.
void PlotCamera::placeInitially() {
  eye = {1.75f, 1.75f, 1.5625f};
  back = normalised({1.25f, 1.25f, 1.1875f});
  right = normalised({-back[1], back[0], 0.0f});
  up = normalised(cross(back, right));
}

// The offsets run along the camera's own axes; positive z moves backwards, away from what is in
// view.
void PlotCamera::moveBy(float x, float y, float z) {
  for (int k = 0; k < 3; ++k) eye[k] += x * right[k] + y * up[k] + z * back[k];
}

void PlotCamera::pitch(float theta) {
  rotateAboutPivot(*this, [&] {
    const float c = std::cos(theta), s = std::sin(theta);
    // Both new axes are combinations of the two old ones, so they are built in temporaries;
    // writing up directly would feed the changed axis into back. yaw and roll do the same with
    // their pairs.
    Vec3 u, b;
    for (int k = 0; k < 3; ++k) {
      u[k] = c * up[k] - s * back[k];
      b[k] = s * up[k] + c * back[k];
    }
    up = u;
    back = b;
  });
}

void PlotCamera::yaw(float theta) {
  rotateAboutPivot(*this, [&] {
    const float c = std::cos(theta), s = std::sin(theta);
    Vec3 r, b;
    for (int k = 0; k < 3; ++k) {
      r[k] = c * right[k] - s * back[k];
      b[k] = s * right[k] + c * back[k];
    }
    right = r;
    back = b;
  });
}

// Turns right and up within the image plane; back, and with it the viewing direction, stays the
// same. A positive angle tips right towards up.
void PlotCamera::roll(float theta) {
  rotateAboutPivot(*this, [&] {
    const float c = std::cos(theta), s = std::sin(theta);
    Vec3 r, u;
    for (int k = 0; k < 3; ++k) {
      r[k] = c * right[k] + s * up[k];
      u[k] = c * up[k] - s * right[k];
    }
    right = r;
    up = u;
  });
}

void PlotCamera::orbit(const std::array<float, 3>& point, float theta, int axis) {
  const Vec3 rel{point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]};
  // Must be taken before the axes turn, because it records where the point stands in the old view.
  const Vec3 inCamera = toCamera(*this, rel);  // R_old (point - eye_old)
  const Vec3 savedPivot = pivot;
  pivot = {0, 0, 0};  // rotate the axes only; the eye is placed below
  if (axis == 0) {
    pitch(-theta);
  } else if (axis == 1) {
    yaw(-theta);
  } else {
    roll(-theta);
  }
  pivot = savedPivot;
  // Carrying the old camera coordinates through the new axes gives the offset from the new eye to
  // the point. Subtracting it keeps the point at the same place in the view and at the same
  // distance.
  const Vec3 offset = toWorld(*this, inCamera);
  for (int k = 0; k < 3; ++k) eye[k] = point[k] - offset[k];
}

// Column-major: each line of four below is one column. The last column holds -R eye, so the eye
// itself maps to the origin and the view looks along negative z.
std::array<float, 16> PlotCamera::viewMatrix() const {
  auto dot = [](const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  return {right[0],         up[0],         back[0],         0.0f,  //
          right[1],         up[1],         back[1],         0.0f,  //
          right[2],         up[2],         back[2],         0.0f,  //
          -dot(right, eye), -dot(up, eye), -dot(back, eye), 1.0f};
}

std::array<double, 16> perspectiveMatrix(double fovyDegrees, double aspect, double zNear, double zFar) {
  // Dividing by 360 halves the angle and converts it to radians in one go: 90 degrees gives tan(45
  // degrees) and f = 1.
  const double f = 1.0 / std::tan(fovyDegrees * M_PI / 360.0);
  std::array<double, 16> m{};
  m[0] = f / aspect;
  m[5] = f;
  m[10] = (zFar + zNear) / (zNear - zFar);
  // This entry makes the clip w equal to the distance in front of the eye, -z, so the later
  // division by w shrinks distant points. Depth then runs from -1 at zNear to 1 at zFar.
  m[11] = -1.0;
  m[14] = 2.0 * zFar * zNear / (zNear - zFar);
  return m;
}

bool projectPoint(const std::array<double, 16>& model, const std::array<double, 16>& projection,
                  const std::array<int, 4>& viewport, double x, double y, double z, double& wx, double& wy,
                  double& wz) {
  const double in[4] = {x, y, z, 1.0};
  double eyeCoords[4], clip[4];
  for (int r = 0; r < 4; ++r)
    eyeCoords[r] = model[r] * in[0] + model[4 + r] * in[1] + model[8 + r] * in[2] + model[12 + r];
  for (int r = 0; r < 4; ++r) {
    clip[r] = projection[r] * eyeCoords[0] + projection[4 + r] * eyeCoords[1] +
              projection[8 + r] * eyeCoords[2] + projection[12 + r] * eyeCoords[3];
  }
  // Without a usable w there is no projection, and the three outputs stay untouched. Only zero is
  // refused: with a perspective matrix, a point behind the eye has negative w and still returns
  // true.
  if (clip[3] == 0.0) return false;
  const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
  // Maps -1..1 onto the viewport (x, y, width, height): a centred point in {0, 0, 800, 600} gives
  // wx = 400 and wy = 300. wz becomes 0 at the near plane and 1 at the far one.
  wx = viewport[0] + (nx * 0.5 + 0.5) * viewport[2];
  wy = viewport[1] + (ny * 0.5 + 0.5) * viewport[3];
  wz = nz * 0.5 + 0.5;
  return true;
}

// The outer max wins, so text wider than the view starts at 0 and runs over on the right.
// Otherwise the label is pushed back: left 90, text 30 and width 100 give 70.
double labelLeftInside(double left, double textWidth, double width) {
  return std::max(0.0, std::min(left, width - textWidth));
}

namespace {

// The convex hull of points, counter-clockwise in a y-up view (monotone chain).
std::vector<ScreenPoint> convexHull(std::vector<ScreenPoint> points) {
  // The chain needs its points sorted by x and then y. Removing duplicates makes the size test
  // below count distinct points; fewer than three come back as they are.
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;
  auto cross = [](const ScreenPoint& o, const ScreenPoint& a, const ScreenPoint& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  std::vector<ScreenPoint> hull(2 * points.size());
  std::size_t k = 0;
  for (const auto& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The second pass walks back to build the other side. t keeps it from popping the end of the
  // first chain, where both sides meet.
  for (std::size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
    const auto& p = points[i - 1];
    while (k >= t && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The second pass ends on the starting point again, so the repeated last entry is dropped.
  hull.resize(k - 1);
  return hull;
}

// Every k-th tick is labelled, counted from the first, with the smallest k that keeps the
// labels (their [left, right) extents) gap pixels apart: one k per scale keeps the distances
// even.
void LabelEveryKth(std::vector<ScaleTick>& ticks, const std::vector<std::pair<int, int>>& extents, int gap) {
  // With numbers 30 pixels wide every 20 pixels and a gap of 4, k = 1 fails (20 < 34) and k = 2
  // passes (40 >= 34). If no k fits, the loop ends at k = n and only the first tick is labelled.
  const size_t n = ticks.size();
  size_t k = 1;
  for (; k < n; ++k) {
    bool apart = true;
    for (size_t i = k; i < n && apart; i += k) apart = extents[i].first >= extents[i - k].second + gap;
    if (apart) break;
  }
  for (size_t i = 0; i < n; ++i) ticks[i].labelled = i % k == 0;
}

}  // namespace

bool rectangleOverlapsOutline(double left, double top, double width, double height,
                              const std::vector<ScreenPoint>& points) {
  const std::vector<ScreenPoint> hull = convexHull(points);
  if (hull.empty()) return false;
  const ScreenPoint corners[4] = {
      {left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}};
  // Separating axes: the rectangle's two, then every edge normal of the outline.
  double lo = DBL_MAX, hi = -DBL_MAX, y0 = DBL_MAX, y1 = -DBL_MAX;
  for (const auto& p : hull) {
    lo = std::min(lo, p[0]);
    hi = std::max(hi, p[0]);
    y0 = std::min(y0, p[1]);
    y1 = std::max(y1, p[1]);
  }
  // The bounding ranges settle most distant cases cheaply. The comparisons include equality, so a
  // rectangle that merely touches the outline does not overlap it.
  if (hi <= left || lo >= left + width || y1 <= top || y0 >= top + height) return false;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const ScreenPoint& a = hull[i];
    const ScreenPoint& b = hull[(i + 1) % hull.size()];
    // A vector perpendicular to the edge. It needs no unit length, because both shapes are
    // projected on the same vector and only the order of the results counts.
    const double nx = b[1] - a[1], ny = a[0] - b[0];
    double hullLo = DBL_MAX, hullHi = -DBL_MAX, boxLo = DBL_MAX, boxHi = -DBL_MAX;
    for (const auto& p : hull) {
      const double d = p[0] * nx + p[1] * ny;
      hullLo = std::min(hullLo, d);
      hullHi = std::max(hullHi, d);
    }
    for (const auto& p : corners) {
      const double d = p[0] * nx + p[1] * ny;
      boxLo = std::min(boxLo, d);
      boxHi = std::max(boxHi, d);
    }
    // One axis with a gap proves two convex shapes apart; only when every axis shows an overlap do
    // they really intersect.
    if (boxHi <= hullLo || boxLo >= hullHi) return false;
  }
  return true;
}

ScreenPoint titleOffOutline(double left, double top, double width, double height,
                            const std::vector<ScreenPoint>& points, double limit, double viewWidth,
                            double viewHeight) {
  // A view width or height of zero or less switches off the check against that far edge; left and
  // top must still not be negative.
  auto inside = [&](double l, double t) {
    return l >= 0 && t >= 0 && (viewWidth <= 0 || l + width <= viewWidth) &&
           (viewHeight <= 0 || t + height <= viewHeight);
  };
  if (points.empty() || !rectangleOverlapsOutline(left, top, width, height, points)) return {left, top};
  double cx = 0, cy = 0;
  for (const auto& p : points) {
    cx += p[0];
    cy += p[1];
  }
  cx /= static_cast<double>(points.size());
  cy /= static_cast<double>(points.size());
  double dx = left + width / 2 - cx, dy = top + height / 2 - cy;
  const double length = std::hypot(dx, dy);
  // A title at the very centre goes up.
  if (length < 1e-9) {
    dx = 0;
    dy = -1;
  } else {
    dx /= length;
    dy /= length;
  }
  // Straight away from the centre first; where the view's edge is in the way, up or down, then
  // sideways, whichever frees it with the least move.
  const ScreenPoint directions[] = {{dx, dy},
                                    {0, dy < 0 ? -1.0 : 1.0},
                                    {0, dy < 0 ? 1.0 : -1.0},
                                    {dx < 0 ? -1.0 : 1.0, 0},
                                    {dx < 0 ? 1.0 : -1.0, 0}};
  // Distance is the outer loop, so the smallest move in whole pixels wins and the order of
  // directions only breaks ties. Each try that lies inside the view builds the hull again, so the
  // cost grows with limit.
  for (double moved = 1; moved <= limit; moved += 1) {
    for (const auto& d : directions) {
      const double l = left + d[0] * moved, t = top + d[1] * moved;
      if (inside(l, t) && !rectangleOverlapsOutline(l, t, width, height, points)) return {l, t};
    }
  }
  // No free place was found within limit: the title goes the full distance away from the centre,
  // without a check for the view or the outline.
  return {left + dx * limit, top + dy * limit};
}

// Rounds the raw step to 1, 2, 5 or 10 times a power of ten. For 0..100 in 8 divisions, raw is
// 12.5, p is 10 and r is 1.25, so the step is 10 and the tick count differs from divisions.
// maximum must exceed minimum.
double scaleStep(double minimum, double maximum, int divisions) {
  const double raw = (maximum - minimum) / divisions;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  const double r = raw / p;
  if (r < 1.5) return p;
  if (r < 3) return 2 * p;
  if (r < 7) return 5 * p;
  return 10 * p;
}

std::vector<ScaleTick> scaleTicks(double minimum, double maximum, int divisions, int width,
                                  const std::function<int(double)>& textWidth) {
  std::vector<ScaleTick> ticks;
  if (!(maximum > minimum)) return ticks;
  const double step = scaleStep(minimum, maximum, divisions);
  if (!(step > 0) || !std::isfinite(step)) return ticks;
  std::vector<std::pair<int, int>> extents;  // drawn left and right end of each number
  int guard = 0;
  // Starts at the first multiple of step at or above minimum: 3 with step 5 starts at 5. The guard
  // ends the loop even where step is too small to change t.
  for (double t = std::ceil(minimum / step) * step; t <= maximum && guard < 1000; t += step, ++guard) {
    ScaleTick tick;
    // Repeated addition leaves a rounding crumb where the scale crosses zero; it reads as 0.
    tick.value = std::fabs(t) < step * 1e-9 ? 0.0 : t;
    // The scale runs from pixel 1 to width - 1: with width 202 and a range of 0..100, the value 50
    // lands at 101.
    tick.x = static_cast<int>(std::trunc((width - 2) * (t - minimum) / (maximum - minimum))) + 1;
    const int h = tick.x - 1;
    tick.boxLeft = h - 19;
    tick.boxRight = h + 20;
    // The number's box is 40 pixels wide around the tick. At either end it is moved inside the
    // scale, and the text is aligned to that edge instead of being centred.
    if (tick.boxLeft < 0) {
      tick.boxLeft = 0;
      tick.boxRight = 39;
      tick.align = -1;
    } else if (tick.boxRight > width - 1) {
      tick.boxLeft = width - 40;
      tick.boxRight = width - 1;
      tick.align = 1;
    }
    const int tw = textWidth(t);
    int left = tick.boxLeft + (40 - tw) / 2;
    if (tick.align < 0) left = tick.boxLeft;
    if (tick.align > 0) left = tick.boxRight + 1 - tw;
    // The right end is exclusive, as LabelEveryKth expects, so the difference between the two is
    // the text width.
    extents.emplace_back(left, left + tw);
    ticks.push_back(tick);
  }
  LabelEveryKth(ticks, extents, 4);
  return ticks;
}

std::vector<ScaleTick> discreteScaleTicks(int first, int last, int width, int from, int to,
                                          const std::function<int(int)>& textWidth) {
  std::vector<ScaleTick> ticks;
  if (last < first || width < 2 || to < from) return ticks;
  std::vector<std::pair<int, int>> extents;
  for (int position = first; position <= last; ++position) {
    ScaleTick tick;
    tick.value = position;
    // A single position stands in the middle.
    const double at = last > first ? static_cast<double>(position - first) / (last - first) : 0.5;
    // Spreads the positions evenly over from..to: positions 0..4 over pixels 10..110 put position
    // 1 at 35.
    tick.x = from + static_cast<int>(std::lround((to - from) * at));
    // Capping the text width at the scale's width keeps width - tw from going negative; std::clamp
    // requires its lower limit not to exceed the upper one.
    const int tw = std::min(textWidth(position), width);
    tick.boxLeft = std::clamp(tick.x - tw / 2, 0, width - tw);
    tick.boxRight = tick.boxLeft + tw - 1;
    extents.emplace_back(tick.boxLeft, tick.boxRight + 1);
    ticks.push_back(tick);
  }
  LabelEveryKth(ticks, extents, 6);
  return ticks;
}

// Rounds to the nearest step: 2.5 in 0..10 with 100 steps gives 25. The bounds must differ, and a
// value outside them gives a position outside 0..steps.
int sliderPosition(double value, double minimum, double maximum, int steps) {
  return static_cast<int>(std::lround((value - minimum) / (maximum - minimum) * steps));
}

// The reverse of sliderPosition, except that positions beyond either end return that bound.
// Position 75 of 100 over 0..10 gives 10 - 0.25 * 10 = 7.5. steps must not be zero.
double sliderValueAt(int position, int steps, double minimum, double maximum) {
  const double t = static_cast<double>(position) / steps;
  if (t <= 0.0) return minimum;
  if (t >= 1.0) return maximum;
  // Interpolating from the nearer end keeps both ends exact and the result monotonic.
  return t < 0.5 ? minimum + t * (maximum - minimum) : maximum - (1.0 - t) * (maximum - minimum);
}

}  // namespace plenaro
