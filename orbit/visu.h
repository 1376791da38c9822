#pragma once
// Our recording stand-in of the product core's visualisation view (znq_visu.h): it keeps what
// it is asked to draw and records every call, in order, for tests and for the offscreen
// renderer. Each drawable's content lives in a VisuObject; the interface objects the factory
// hands out write into it.
#include "orbit/export.h"
#include "orbit/sphere.h"
#include "orbit/znq_visu.h"
#include "platform/winapi/types.h"

#include <boost/enable_shared_from_this.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbitelle {

using Colour = std::uint32_t;  // 0x00BBGGRR
using Vec3 = std::array<double, 3>;

enum class VisuKind { Triangulation, DisplayList, GlyphSet, Text2D, Label };

struct Arrow {
  Vec3 origin, direction;
  Colour colour;
  double length;
};

class ORBITELLE_API VisuObject {
 public:
  VisuObject(VisuKind kind, std::string name, std::vector<std::string>* log);
  VisuKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  bool IsVisible() const { return visible_; }
  void SetVisible(bool v);
  void Clear();
  void Record(const std::string& what);

  std::vector<float> segments;  // separate line segments: two x, y, z triples each
  std::shared_ptr<const SphereMesh> mesh;
  std::vector<std::uint8_t> texture;  // RGBA, textureWidth * textureHeight * 4
  int textureWidth = 0, textureHeight = 0;
  Colour colour = 0;
  std::vector<Arrow> arrows;
  Vec3 anchor{};
  std::string text;                // labels
  std::vector<std::string> lines;  // 2D text
  int lineWidth = 1;

 private:
  VisuKind kind_;
  std::string name_;
  bool visible_ = true;
  std::vector<std::string>* log_;
};

struct ToolbarItem {
  long id = 0;
  long parent = -1;  // sub-items: their drop-down item
  int style = 0;
  bool hasImage = false;
  int imageHeight = 0;
  std::wstring tooltip;
  bool checked = false;
  boost::shared_ptr<ZNQGraphics::IRawImage> image;  // what the offscreen picture draws
};

class ORBITELLE_API VisuToolbar : public IZNQVisuToolbar {
 public:
  VisuToolbar(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  bool IsVisible() const override { return visible_; }
  void SetVisible(bool v) override;
  void AddButton(long id, int style, const boost::shared_ptr<ZNQGraphics::IRawImage>& image, int flags,
                 const std::wstring& tooltip) override;
  void AddSubItem(long id, long parent, int flags, int index, const boost::shared_ptr<ZNQGraphics::IRawImage>& image,
                  int extra, const std::wstring& tooltip) override;
  bool IsChecked(long id, bool& checked) const override;
  void SetChecked(long id, bool checked) override;
  void SetPosition(int x, int y) override;
  void SetOrientation(int orientation) override;
  VisuConnection ConnectClicked(std::function<void(long)> handler) override;
  /// A click on an item, as the user makes it: the checked state of a show/hide button flips,
  /// then every connected handler hears the item's id.
  void Click(long id);
  const ToolbarItem* Item(long id) const;

  std::vector<ToolbarItem> items;
  int x = 0, y = 0, orientation = -1;

 private:
  std::string name_;
  std::vector<std::string>* log_;
  bool visible_ = false;
  std::vector<std::weak_ptr<std::function<void(long)>>> handlers_;
};

/// A picture in memory for the stand-in's bitmap look-up.
class ORBITELLE_API RawImage : public ZNQGraphics::IRawImage {
 public:
  RawImage(int w, int h, int bits, std::vector<std::uint8_t> pixels)
      : w_(w), h_(h), bits_(bits), pixels_(std::move(pixels)) {}
  int GetWidth() const override { return w_; }
  int GetHeight() const override { return h_; }
  int GetBitsPerPixel() const override { return bits_; }
  const std::uint8_t* GetPixels() const override { return pixels_.data(); }

 private:
  int w_, h_, bits_;
  std::vector<std::uint8_t> pixels_;
};

class ORBITELLE_API VisuView : public IZNQVisuView,
                               public IZNQVisuObjectFactory,
                               public IZNQVisuScene,
                               public boost::enable_shared_from_this<VisuView> {
 public:
  /// withToolbar: the view has a toolbar of its own (GetToolbar answers it). Make it with
  /// boost::make_shared: it hands itself out as its factory and scene.
  explicit VisuView(bool withToolbar = true);
  // IZNQVisuView
  boost::shared_ptr<IZNQVisuObjectFactory> GetObjectFactory() override;
  boost::shared_ptr<IZNQVisuScene> GetScene() override;
  ZNQVisu::RenderContext GetRenderContext() override { return context_; }
  IZNQVisuToolbar* GetToolbar() override { return toolbar ? toolbar.get() : nullptr; }
  // IZNQVisuObjectFactory
  boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> CreateTriangulation(const std::wstring& name) override;
  boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> CreateDisplayList() override;
  boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> CreateGlyphSet(const std::wstring& name) override;
  boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> Create2DText() override;
  boost::shared_ptr<IZNQVisuLabel> CreateLabel(const std::wstring& name) override;
  boost::shared_ptr<IZNQVisuToolbar> CreateToolbar() override;
  ZNQVisu::FontRecord GetDefaultFont() const override { return {L"DejaVu Sans", 9, 0, false, false}; }
  void CreateMeshNode(const ZNQVisu::RenderContext& context, boost::shared_ptr<ZNQVisu::IZNQMeshNodeHolder>& node,
                      boost::shared_ptr<void>& extra) override;
  boost::shared_ptr<ZNQVisu::IZNQTessData> CreateTessData() override;
  // IZNQVisuScene
  void GetLights(std::vector<ZNQGraphics::GLightSource>& out) const override { out = lights; }
  void SetLights(const std::vector<ZNQGraphics::GLightSource>& l) override;
  void SetBackground(std::int32_t top, std::int32_t bottom) override;

  /// The content object of a drawable or label by name (labels only when asked for).
  std::shared_ptr<VisuObject> Find(const std::string& name, bool label = false) const;

  std::vector<std::string> calls;
  std::vector<std::shared_ptr<VisuObject>> objects;
  std::shared_ptr<VisuToolbar> toolbar;                // the view's own toolbar, or none
  std::vector<std::shared_ptr<VisuToolbar>> toolbars;  // one-button toolbars, in creation order
  std::vector<ZNQGraphics::GLightSource> lights;
  Colour backgroundTop = 0, backgroundBottom = 0;

 private:
  std::shared_ptr<VisuObject> Make(VisuKind kind, const std::string& name);
  ZNQVisu::RenderContext context_;
};

/// A picture file as a 32-bit B, G, R, A raw image: any depth Qt reads (1-, 8-, 16-, 24-, 32-bit,
/// indexed or not) is converted by QImage itself. Null when the file cannot be read.
ORBITELLE_API boost::shared_ptr<ZNQGraphics::IRawImage> LoadRawImage(const std::string& path);

/// Wide text as UTF-8.
ORBITELLE_API std::string Utf8(const std::wstring& text);

}  // namespace orbitelle

namespace ZNQVisu {

/// The visualisation library's picture loader: the PNG resource of module as a 32-bit B, G, R, A
/// raw image; null when the module has no such resource or it does not decode.
ORBITELLE_API boost::shared_ptr<ZNQGraphics::IRawImage> LoadBitmapAsImage(const std::wstring& resourceName,
                                                                          HMODULE module);

}  // namespace ZNQVisu
