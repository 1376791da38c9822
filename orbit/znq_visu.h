#pragma once
// The product core's visualisation interfaces as the orbital view uses them: the 3D view with
// its object factory, scene and toolbar; the drawables (triangulation, display list, glyph set,
// 2D text) and text labels; the mesh node a display list's content is built in; raw images;
// and the orbit source. The product core implements them; visu.h holds our recording stand-in.
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZNQGraphics {

/// A picture: rows top to bottom, pixels of GetBitsPerPixel() / 8 bytes in B, G, R(, A) order.
struct IRawImage {
  virtual ~IRawImage() = default;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual int GetBitsPerPixel() const = 0;
  virtual const std::uint8_t* GetPixels() const = 0;
};

struct GLightSource {
  std::int32_t kind = 0;
  std::int32_t colour = 0;  // COLORREF
  float ambient = 0, diffuse = 0, specular = 0;
  float x = 0, y = 0, z = 0;
  bool directional = false;
  std::int32_t reserved0 = 0;
  std::int32_t reserved1 = 0, reserved2 = 0;
  float spotCutoff = 180.0f;
  float attenuation = 1.0f;
  std::int32_t reserved3 = 0, reserved4 = 0;
  std::int32_t reserved5 = 0;
};

struct ITexture;

struct GTexDef {
  std::wstring name;
  boost::shared_ptr<ITexture> texture;
  double offset[3] = {0.0, 0.0, 0.0};
  double scale[3] = {1.0, 1.0, 1.0};
};

}  // namespace ZNQGraphics

namespace ZNQVisu {

struct IZNQVisualizationObject {
  virtual ~IZNQVisualizationObject() = default;
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
};

/// Vertex, normal and texture-coordinate arrays of a tessellated surface.
struct IZNQTessData {
  virtual ~IZNQTessData() = default;
  virtual void SetNormalMode(int mode) = 0;
  virtual void SetVertices(std::vector<float> xyz) = 0;
  virtual void SetNormals(std::vector<float> xyz) = 0;
  virtual const std::vector<float>& GetVertices() const = 0;
  virtual const std::vector<float>& GetNormals() const = 0;
};

struct IZNQTriangulationVisu : IZNQVisualizationObject {
  /// kind 2: separate line segments, two x, y, z vertices each.
  virtual void SetGeometry(std::vector<float> xyz, std::int32_t colour, int kind) = 0;
  virtual void SetTessellation(const boost::shared_ptr<IZNQTessData>& tess, std::int32_t colour) = 0;
  virtual void SetLineWidth(int width) = 0;
  virtual void Clear() = 0;
};

struct IZNQGlyphSet : IZNQVisualizationObject {
  virtual void AddArrow(const float origin[3], const float direction[3], std::int32_t colour, float length) = 0;
  virtual void SetGlyphMode(int mode) = 0;
  virtual void SetArrowShape(int segments, float radius, float factor, float head, bool solid) = 0;
  virtual void SetGlyphFlag(bool flag) = 0;
  virtual void SetLineWidth(int width) = 0;
  virtual void SetGlyphOption(bool option) = 0;
  virtual void Clear() = 0;
};

struct BoundingBox {
  float min[3] = {0, 0, 0};
  float max[3] = {0, 0, 0};
};

using RenderContext = std::shared_ptr<void>;
struct IZNQAppearance;

struct IZNQDLVisu : IZNQVisualizationObject {
  virtual void SetContent(const boost::shared_ptr<IZNQAppearance>& appearance, const BoundingBox& box,
                          const RenderContext& context) = 0;
  virtual void Clear() = 0;
};

struct FontRecord {
  std::wstring face;
  std::int32_t size = 0;
  std::int32_t colour = 0;
  bool bold = false, italic = false;
};

struct TextStyle {
  bool frame = false;
  FontRecord font;
  float factor = 1.0f;
  std::int32_t alignment = 0;
  std::uint8_t reserved[16] = {};
  std::int32_t layer = 0;
  bool shadow = false;
};

struct TextPlacement {
  std::int32_t x = 0, y = 0;
  std::uint8_t reserved[8] = {};
};

struct IZNQ2DTextVisu : IZNQVisualizationObject {
  virtual void AddLine(const std::wstring& line) = 0;
  virtual TextStyle GetTextStyle() const = 0;
  virtual void SetTextStyle(const TextStyle& style) = 0;
  virtual void SetPlacement(int corner, const TextPlacement& at) = 0;
  // Three settings of the text box: a frame, a filled background, smoothed glyphs.
  virtual void SetFramed(bool on) = 0;
  virtual void SetFilled(bool on) = 0;
  virtual void SetSmooth(bool on) = 0;
  virtual void Clear() = 0;
};

// ---- The node a display list's content is built in ----

struct IZNQVertexBuffer {
  virtual ~IZNQVertexBuffer() = default;
  /// 3: a triangle list.
  virtual void SetPrimitiveKind(int kind) = 0;
  /// Tags: -1 positions, -2 normals, -4 texture coordinates.
  virtual void SetAttribute(int tag, std::vector<float> values, int components, int flags) = 0;
  virtual void Commit() = 0;
};

struct IZNQGeometry {
  virtual ~IZNQGeometry() = default;
  virtual boost::shared_ptr<IZNQVertexBuffer> GetVertexBuffer() = 0;
  virtual void Finish() = 0;
};

struct Material {
  std::int32_t colour = 0;
  std::vector<ZNQGraphics::GTexDef> textures;
};

struct IZNQAppearance {
  virtual ~IZNQAppearance() = default;
  virtual void SetGeometry(const boost::shared_ptr<IZNQGeometry>& geometry) = 0;
  virtual Material& GetMaterial() = 0;
};

struct IZNQMeshNode {
  virtual ~IZNQMeshNode() = default;
  virtual void CreateGeometry(boost::shared_ptr<IZNQGeometry>& geometry) = 0;
  virtual void CreateAppearance(boost::shared_ptr<IZNQAppearance>& appearance) = 0;
  virtual void CreateTexture(boost::shared_ptr<ZNQGraphics::ITexture>& texture, int kind) = 0;
};

struct IZNQMeshNodeHolder {
  virtual ~IZNQMeshNodeHolder() = default;
  virtual boost::weak_ptr<IZNQMeshNode> GetNode() = 0;
};

}  // namespace ZNQVisu

namespace ZNQGraphics {

struct ITexture {
  virtual ~ITexture() = default;
  /// RGBA bytes, rows top to bottom.
  virtual void SetImage(int width, int height, std::vector<std::uint8_t> rgba, int flags) = 0;
};

}  // namespace ZNQGraphics

/// The label style record (the visualisation library's; the scene passes the values).
struct LabelStyle {
  bool opaque = false;
  std::int32_t mode = 0;
  bool framed = false;
  ZNQVisu::FontRecord font;
  std::int32_t background = 0;
  std::int32_t frameColour = 0;
  std::int32_t offset = 0;
  bool pinned = false;
  float factor = 0.0f;
  bool fixedSize = false;
  bool depthTest = false;
  bool scaled = false;
};

/// A text anchored at a 3D point of the scene.
struct IZNQVisuLabel : ZNQVisu::IZNQVisualizationObject {
  virtual void SetText(const std::wstring& text) = 0;
  virtual void SetAnchor(double x, double y, double z) = 0;
  virtual void EnableOption(bool on) = 0;
  virtual void SetMode(int mode) = 0;
  virtual void SetBaseStyle(const LabelStyle& style) = 0;
  virtual void SetStyle(const LabelStyle& style) = 0;
};

/// A connection of a toolbar's click signal; the click handler stays connected while it lives.
using VisuConnection = std::shared_ptr<void>;

struct IZNQVisuToolbar : ZNQVisu::IZNQVisualizationObject {
  virtual void AddButton(long id, int style, const boost::shared_ptr<ZNQGraphics::IRawImage>& image, int flags,
                         const std::wstring& tooltip) = 0;
  virtual void AddSubItem(long id, long parent, int flags, int index,
                          const boost::shared_ptr<ZNQGraphics::IRawImage>& image, int extra,
                          const std::wstring& tooltip) = 0;
  virtual bool IsChecked(long id, bool& checked) const = 0;
  virtual void SetChecked(long id, bool checked) = 0;
  virtual void SetPosition(int x, int y) = 0;
  virtual void SetOrientation(int orientation) = 0;
  virtual VisuConnection ConnectClicked(std::function<void(long)> handler) = 0;
};

struct IZNQVisuScene {
  virtual ~IZNQVisuScene() = default;
  virtual void GetLights(std::vector<ZNQGraphics::GLightSource>& lights) const = 0;
  virtual void SetLights(const std::vector<ZNQGraphics::GLightSource>& lights) = 0;
  virtual void SetBackground(std::int32_t colour1, std::int32_t colour2) = 0;
};

struct IZNQVisuObjectFactory {
  virtual ~IZNQVisuObjectFactory() = default;
  virtual boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> CreateTriangulation(const std::wstring& name) = 0;
  virtual boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> CreateDisplayList() = 0;
  virtual boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> CreateGlyphSet(const std::wstring& name) = 0;
  virtual boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> Create2DText() = 0;
  virtual boost::shared_ptr<IZNQVisuLabel> CreateLabel(const std::wstring& name) = 0;
  virtual boost::shared_ptr<IZNQVisuToolbar> CreateToolbar() = 0;
  virtual ZNQVisu::FontRecord GetDefaultFont() const = 0;
  virtual void CreateMeshNode(const ZNQVisu::RenderContext& context,
                              boost::shared_ptr<ZNQVisu::IZNQMeshNodeHolder>& node,
                              boost::shared_ptr<void>& extra) = 0;
  virtual boost::shared_ptr<ZNQVisu::IZNQTessData> CreateTessData() = 0;
};

struct IZNQVisuView {
  virtual ~IZNQVisuView() = default;
  virtual boost::shared_ptr<IZNQVisuObjectFactory> GetObjectFactory() = 0;
  virtual boost::shared_ptr<IZNQVisuScene> GetScene() = 0;
  virtual ZNQVisu::RenderContext GetRenderContext() = 0;
  virtual IZNQVisuToolbar* GetToolbar() = 0;
};

/// The orbit's constant parameters (the source fills them; the caller zeroes the sun first).
struct SOrbitParameters {
  double sunX = 0, sunY = 0, sunZ = 0;
  double lengthUnit = 0;
  double period = 0;
  double glyphLength = 0;
  double eccentricity = 0;
  double meanAnomaly0 = 0;
};

/// The module's state at one time after the start.
struct SOrbitState {
  double position[3] = {0, 0, 0};
  double aligned[3] = {0, 0, 0};
  double constrained[3] = {0, 0, 0};
  double axisX[3] = {0, 0, 0};
  double axisY[3] = {0, 0, 0};
  double axisZ[3] = {0, 0, 0};
  double eccentricAnomaly = 0;
};

struct IZNQOrbitSource {
  virtual ~IZNQOrbitSource() = default;
  virtual int GetOrbitParameters(SOrbitParameters& parameters) = 0;
  /// t: seconds after the start.
  virtual int GetState(double t, SOrbitState& state) = 0;
};
