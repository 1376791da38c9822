// The stand-in CAD host's 3D view as the PCB panel's viewer.
#include "panels/engineering/lintra/host_board_viewer.h"

#include <boost/signals2/signal.hpp>

#include "platform/cadhost/host_api.h"

namespace engineering::lintra {
namespace {

// The outline's colour: the preview's own light fill would vanish on the view's background.
constexpr unsigned kOutlineColour = 0x000080FF;  // orange (0x00BBGGRR)

// A drawing of the view that is there while shown.
class Drawn {
 public:
  // The reference taken here pairs with the Release in the destructor, so the view outlives each
  // drawing made in it.
  explicit Drawn(cadhost::IModelViewQOV* view) : view_(view) {
    if (view_) view_->AddRef();
  }
  // The polyline is removed while the reference is still held; after Release the view might be
  // gone and could not be asked.
  ~Drawn() {
    Remove();
    if (view_) view_->Release();
  }
  // A copy would hold the same drawing id and release a reference it never took.
  Drawn(const Drawn&) = delete;
  Drawn& operator=(const Drawn&) = delete;
  // Only one id is kept, so the previous polyline goes first; otherwise it would stay in the view
  // with nothing left to remove it by.
  void Polyline(const double* points, long count, unsigned colour) {
    Remove();
    if (view_) view_->DrawPolyline(count, points, colour, &id_);
  }
  // Id 0 stands for nothing drawn, which makes a second call do nothing.
  void Remove() {
    if (view_ && id_) view_->RemoveDrawing(id_);
    id_ = 0;
  }

 private:
  cadhost::IModelViewQOV* view_;
  long id_ = 0;
};

class CylinderObject : public IBoardObject {
 public:
  // Keeps just the two ends of the axis, the radius is not used: base z 0 with axis z -1 and
  // height 0.5 gives ends at z 0 and z -0.5.
  CylinderObject(cadhost::IModelViewQOV* view, const Cylinder& c, int colour) : drawn_(view), colour_(colour) {
    for (std::size_t k = 0; k < 3; ++k) {
      axis_[k] = c.base[k];
      axis_[k + 3] = c.base[k] + c.axis[k] * c.height;
    }
  }
  void Show(bool show) override {
    if (show)
      drawn_.Polyline(axis_.data(), 2, static_cast<unsigned>(colour_));
    else
      drawn_.Remove();
  }

 private:
  Drawn drawn_;
  int colour_;
  std::array<double, 6> axis_{};
};

class PreviewObject : public IRectanglePreview {
 public:
  PreviewObject(cadhost::IModelViewQOV* view) : drawn_(view) {}
  void Show(bool show) override {
    shown_ = show;
    Draw();
  }
  void Setup() override {}
  void SetLook(int, unsigned, float) override {}
  void SetLineLook(int, float) override {}
  boost::signals2::connection ConnectMoved(std::function<void()> callback) override {
    return moved_.connect(std::move(callback));
  }
  void SetRectangle(const RectangleRecord& r) override {
    rectangle_ = r;
    placed_ = true;
    Draw();
  }
  bool GetRectangle(RectangleRecord& r) override {
    r = rectangle_;
    return placed_;
  }

 private:
  // Needs both flags, so Show and SetRectangle may come in either order, and hiding keeps the
  // rectangle for the next Show.
  void Draw() {
    if (!shown_ || !placed_) {
      drawn_.Remove();
      return;
    }
    const auto outline = RectangleOutline(rectangle_);
    drawn_.Polyline(outline.data(), 5, kOutlineColour);
  }
  Drawn drawn_;
  RectangleRecord rectangle_{};
  bool shown_ = false, placed_ = false;
  boost::signals2::signal<void()> moved_;
};

class HostBoardViewer : public IBoardViewer {
 public:
  // The view must not be null here; MakeHostBoardViewer tests it before constructing.
  explicit HostBoardViewer(cadhost::IModelViewQOV* view) : view_(view) { view_->AddRef(); }
  ~HostBoardViewer() override { view_->Release(); }
  HostBoardViewer(const HostBoardViewer&) = delete;
  HostBoardViewer& operator=(const HostBoardViewer&) = delete;
  void BeginUpdate() override {}
  void EndUpdate() override { view_->Redraw(); }
  // Swaps the outer bytes and keeps green: red 0xFF0000 becomes 0x0000FF.
  std::shared_ptr<IBoardObject> CreateCylinder(const Cylinder& cylinder, int colour) override {
    // The view takes 0x00BBGGRR; the panel gives 0xRRGGBB.
    const int bgr = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    return std::make_shared<CylinderObject>(view_, cylinder, bgr);
  }
  // The stand-in's view keeps its own direction.
  void OrientViews(const std::array<double, 9>&, const std::optional<std::array<double, 6>>&) override {}
  std::shared_ptr<IRectanglePreview> CreateRectanglePreview(const std::wstring&) override {
    return std::make_shared<PreviewObject>(view_);
  }
  void Redraw() override { view_->Redraw(); }

 private:
  cadhost::IModelViewQOV* view_;
};

}  // namespace

// Expects a unit normal and a unit x axis at right angles, as nothing is normalised here. With
// normal (0,0,1) and x axis (1,0,0) the y axis comes out as (0,1,0); width 4 and height 2 around
// the origin give (-2,-1), (2,-1), (2,1), (-2,1) and (-2,-1) again.
std::array<double, 15> RectangleOutline(const RectangleRecord& r) {
  const std::array<double, 3> n{r[3], r[4], r[5]}, x{r[6], r[7], r[8]};
  // The rectangle's y axis: the normal across its x axis.
  const std::array<double, 3> y{n[1] * x[2] - n[2] * x[1], n[2] * x[0] - n[0] * x[2], n[0] * x[1] - n[1] * x[0]};
  const double hw = r[10] / 2, hh = r[9] / 2;
  const double signs[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  std::array<double, 15> out{};
  for (std::size_t c = 0; c < 5; ++c)
    for (std::size_t k = 0; k < 3; ++k)
      out[c * 3 + k] = r[k] + signs[c][0] * hw * x[k] + signs[c][1] * hh * y[k];
  return out;
}

std::shared_ptr<IBoardViewer> MakeHostBoardViewer(cadhost::IModelViewQOV* view) {
  return view ? std::make_shared<HostBoardViewer>(view) : nullptr;
}

}  // namespace engineering::lintra
