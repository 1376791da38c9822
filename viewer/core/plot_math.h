// What a 3D plot computes without a window: the sample grid of a response over two design
// parameters, the data set mapped into the plot box, the camera and projection, ticks,
// the colour map, and the scale steps and positions of the design-parameter slider.
#pragma once

#include <array>
#include <functional>
#include <vector>

namespace plenaro {

class DesignParameter;
class ResponseParameter;

/// Conversion to float that saturates instead of overflowing.
float toFloat(double v);

/// Samples of one response over a grid of two design parameters.
struct SampledGrid {
  std::vector<float> xSamples;
  std::vector<float> ySamples;
  std::vector<std::vector<float>> zGrid;  ///< one row per x sample, one value per y sample
};

/// Samples response over nx x ny points spanning the bounds of px and py, the other design
/// parameters at their current values; px and py get back their values (at float precision).
void sampleResponse(DesignParameter& px, DesignParameter& py, ResponseParameter& response, int nx, int ny,
                    SampledGrid& out);

/// A data set mapped into the plot box x, y in [0, 1], z in [0, 0.75].
struct PlotData {
  std::vector<float> xSamples, ySamples;
  std::vector<std::vector<float>> zGrid;
  std::vector<float> xNorm, yNorm;
  std::vector<std::vector<float>> zNorm;
  float xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
  float rx = 0, ry = 0, rz = 0, sx = 0, sy = 0, sz = 0;
};

/// Checks and maps a data set; false (data untouched) when its shape is inconsistent.
/// With autoscale off the z range is [responseMin, responseMax]; an empty or non-finite
/// range falls back to the data's range, and a zero range is widened so scales stay finite.
bool prepareData(PlotData& data, std::vector<float> xSamples, std::vector<float> ySamples,
                 std::vector<std::vector<float>> zGrid, double responseMin, double responseMax,
                 bool autoscale);
/// Maps the samples and the grid into the box with the data's bounds and scales: xNorm, yNorm
/// and zNorm.
void normalizeData(PlotData& data);

/// Colour of a value between the shown bounds: blue, red at the middle, yellow at the top.
std::array<float, 3> vertexColour(double value, double zmin, double zmax);

/// Number of ticks on an axis with the given number of samples (at most 4).
int tickCount(int samples);

/// The plot camera: rows right, up, back of the world-to-camera rotation, the eye, a pivot.
struct PlotCamera {
  std::array<float, 3> right{1, 0, 0}, up{0, 1, 0}, back{0, 0, 1};
  std::array<float, 3> eye{0, 0, 0};
  std::array<float, 3> pivot{0, 0, 2.4142f};

  /// The start view of the first data set: looking at the box centre from (1.75, 1.75, 1.5625).
  void placeInitially();
  void moveBy(float x, float y, float z);
  void pitch(float theta);
  void yaw(float theta);
  void roll(float theta);
  /// Turns about a world point so that it keeps its camera coordinates.
  void orbit(const std::array<float, 3>& point, float theta, int axis);
  /// The model-view matrix, column-major.
  std::array<float, 16> viewMatrix() const;
};

/// The plot's vertical field of view in degrees, whatever the window's shape.
inline constexpr double kPlotFieldOfView = 45.0;
/// gluPerspective's matrix, column-major.
std::array<double, 16> perspectiveMatrix(double fovyDegrees, double aspect, double zNear, double zFar);
/// gluProject: window coordinates (origin bottom-left) of a world point; false when w is 0.
bool projectPoint(const std::array<double, 16>& model, const std::array<double, 16>& projection,
                  const std::array<int, 4>& viewport, double x, double y, double z, double& wx, double& wy,
                  double& wz);

/// Left end of a text of textWidth pixels meant to start at left, moved just enough to lie
/// inside a view width pixels wide (a text wider than the view starts at 0).
double labelLeftInside(double left, double textWidth, double width);

/// A screen point, x to the right and y down, in pixels.
using ScreenPoint = std::array<double, 2>;
/// Whether the rectangle left, top, width, height overlaps the convex outline of points.
bool rectangleOverlapsOutline(double left, double top, double width, double height,
                              const std::vector<ScreenPoint>& points);
/// Where a title of width x height pixels meant at left, top goes to lie off the plot, whose
/// drawing lies inside the convex outline of points: moved a pixel at a time straight away
/// from the outline's centre, or where the view (viewWidth x viewHeight; 0 for no edge) is in
/// the way up, down or sideways, until it no longer overlaps, never further than limit pixels;
/// where it is when it lies off already. Its new left and top.
ScreenPoint titleOffOutline(double left, double top, double width, double height,
                            const std::vector<ScreenPoint>& points, double limit, double viewWidth = 0,
                            double viewHeight = 0);

/// Every how many positions a discrete axis of `positions` positions (0, 1, ...) is labelled so
/// that at most `most` labels show, the first and the last among them where a step allows: 1
/// when all fit.
int discreteLabelStep(int positions, int most);
/// Which of the rectangles (left, top, width, height) to draw so that no two drawn ones overlap:
/// each in turn unless it overlaps one kept before it.
std::vector<bool> labelsKeptApart(const std::vector<std::array<double, 4>>& rectangles);

/// Tick step of a scale: 1, 2, 5 or 10 times a power of ten, aiming at divisions steps.
double scaleStep(double minimum, double maximum, int divisions);
/// One tick of the slider's scale and the place of its number.
struct ScaleTick {
  double value = 0;
  int x = 0;                      ///< the tick line's x position
  int boxLeft = 0, boxRight = 0;  ///< the 40-pixel box of its number (inclusive)
  int align = 0;                  ///< -1 left, 0 centred, 1 right within the box
  bool labelled = true;           ///< false for a number left out to keep the shown ones apart
};
/// Ticks of a scale width pixels wide, accumulated from the first multiple of the step (a
/// tick at zero reads 0, not the rounding left by the additions). Every k-th number is
/// shown, from the first, with the smallest k at which no shown number touches the one
/// before it (textWidth gives its drawn width), so the shown numbers stand evenly.
std::vector<ScaleTick> scaleTicks(double minimum, double maximum, int divisions, int width,
                                  const std::function<int(double)>& textWidth);
/// Ticks of a discrete scale width pixels wide: one at each whole position first..last, spread
/// from x = from to x = to (the centres of a slider's handle at its ends), each with a box as
/// wide as its label (textWidth), centred on the tick and pushed inside the scale's ends. Every
/// k-th label is shown, from the first, with the smallest k at which no shown label touches the
/// one before.
std::vector<ScaleTick> discreteScaleTicks(int first, int last, int width, int from, int to,
                                          const std::function<int(int)>& textWidth);
/// Integer position 0..steps of value in [minimum, maximum], halves away from zero.
int sliderPosition(double value, double minimum, double maximum, int steps);
/// The value at position/steps, exact at both ends and monotonic.
double sliderValueAt(int position, int steps, double minimum, double maximum);

}  // namespace plenaro
