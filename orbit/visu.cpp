/*
 * Implements a visualization view that keeps what it is told in memory instead of drawing it.
 * VisuView acts as both factory and scene: its Make creates a VisuObject, stores it in objects and
 * hands it to a Recorded drawable, which writes the caller's data into it. Many calls also append
 * a line of text to the view's calls list, so content and call order can both be read back.
 * Objects and toolbars hold a plain pointer to that list, so the view must outlive whatever still
 * logs through them. Image loaders for files and module resources supply the toolbar pictures.
 */
#include "orbit/visu.h"
#include "platform/winapi/module.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <utility>

namespace orbitelle {

std::string Utf8(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

namespace {

// Packs the pixels without row padding in the byte order blue, green, red, alpha; opaque red
// becomes 0, 0, 255, 255. Both callers reject a null image beforehand.
boost::shared_ptr<ZNQGraphics::IRawImage> ToRawImage(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  std::vector<std::uint8_t> bytes(std::size_t(argb.width()) * argb.height() * 4);
  for (int y = 0; y < argb.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      // In an image 5 wide, pixel (2, 1) starts at byte (1 * 5 + 2) * 4 = 28. The size_t cast
      // keeps the product out of int arithmetic.
      std::uint8_t* px = &bytes[(std::size_t(y) * argb.width() + x) * 4];
      px[0] = std::uint8_t(qBlue(row[x]));
      px[1] = std::uint8_t(qGreen(row[x]));
      px[2] = std::uint8_t(qRed(row[x]));
      px[3] = std::uint8_t(qAlpha(row[x]));
    }
  }
  return boost::make_shared<RawImage>(argb.width(), argb.height(), 32, std::move(bytes));
}

}  // namespace

boost::shared_ptr<ZNQGraphics::IRawImage> LoadRawImage(const std::string& path) {
  QImage image;
  if (!image.load(QString::fromStdString(path)) || image.isNull()) return nullptr;
  return ToRawImage(image);
}

}  // namespace orbitelle

namespace ZNQVisu {

boost::shared_ptr<ZNQGraphics::IRawImage> LoadBitmapAsImage(const std::wstring& resourceName, HMODULE module) {
  // FindResourceW takes a null module to mean the running executable, so null is turned away here
  // instead of searching the wrong place.
  if (!module || resourceName.empty()) return nullptr;
  HRSRC found = FindResourceW(module, resourceName.c_str(), L"PNG");
  if (!found) return nullptr;
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
  if (!bytes) return nullptr;
  // fromRawData wraps the resource bytes without copying them, so they have to stay mapped until
  // decoding ends, which happens within this statement.
  const QImage image = QImage::fromData(
      QByteArray::fromRawData(bytes, static_cast<qsizetype>(SizeofResource(module, found))), "PNG");
  return image.isNull() ? nullptr : orbitelle::ToRawImage(image);
}

}  // namespace ZNQVisu

namespace orbitelle {

// ---- Content ----

VisuObject::VisuObject(VisuKind kind, std::string name, std::vector<std::string>* log)
    : kind_(kind), name_(std::move(name)), log_(log) {}

// Puts the object's name last: "line-width 2" on an object named "axis" logs "line-width 2 axis".
// Display lists and 2D texts are created with an empty name, so their entries end in a space.
// Without a log nothing is recorded.
void VisuObject::Record(const std::string& what) {
  if (log_) log_->push_back(what + " " + name_);
}

void VisuObject::SetVisible(bool v) {
  // Compared before the assignment, so only a real change is logged; repeating the current state
  // adds no entry.
  if (v != visible_) Record(v ? "show" : "hide");
  visible_ = v;
}

// Empties the drawn content only. Colour, line width, anchor, label text and visibility keep their
// values.
void VisuObject::Clear() {
  segments.clear();
  mesh.reset();
  texture.clear();
  textureWidth = textureHeight = 0;
  arrows.clear();
  lines.clear();
  Record("clear");
}

namespace {

// ---- The drawables the factory hands out: each writes into its content object ----

template <class Interface>
class RecordedDrawable : public Interface {
 public:
  // The content object is shared with the view's objects list, so it can still be inspected after
  // the caller has released the drawable. It must not be null, since the methods use it unchecked.
  explicit RecordedDrawable(std::shared_ptr<VisuObject> data) : data_(std::move(data)) {}
  bool IsVisible() const override { return data_->IsVisible(); }
  void SetVisible(bool v) override { data_->SetVisible(v); }

 protected:
  std::shared_ptr<VisuObject> data_;
};

class RecordedTessData : public ZNQVisu::IZNQTessData {
 public:
  void SetNormalMode(int mode) override { normalMode = mode; }
  void SetVertices(std::vector<float> xyz) override { vertices = std::move(xyz); }
  void SetNormals(std::vector<float> xyz) override { normals = std::move(xyz); }
  const std::vector<float>& GetVertices() const override { return vertices; }
  const std::vector<float>& GetNormals() const override { return normals; }
  int normalMode = 0;
  std::vector<float> vertices, normals;
};

class RecordedTriangulation : public RecordedDrawable<ZNQVisu::IZNQTriangulationVisu> {
 public:
  using RecordedDrawable::RecordedDrawable;
  void SetGeometry(std::vector<float> xyz, std::int32_t colour, int kind) override {
    // Coordinates are kept for kind 2 only. Another kind empties the earlier segments, though the
    // call and its kind are still logged.
    data_->segments = kind == 2 ? std::move(xyz) : std::vector<float>{};
    data_->colour = static_cast<Colour>(colour);
    data_->Record("geometry " + std::to_string(kind));
  }
  void SetTessellation(const boost::shared_ptr<ZNQVisu::IZNQTessData>& tess, std::int32_t colour) override {
    // Null tessellation data still installs a mesh, just an empty one. Otherwise the arrays are
    // copied, so later changes to the tessellation data do not reach the mesh.
    auto mesh = std::make_shared<SphereMesh>();
    if (tess) {
      mesh->positions = tess->GetVertices();
      mesh->normals = tess->GetNormals();
    }
    data_->mesh = std::move(mesh);
    data_->colour = static_cast<Colour>(colour);
    data_->Record("tessellation");
  }
  void SetLineWidth(int width) override {
    data_->lineWidth = width;
    data_->Record("line-width " + std::to_string(width));
  }
  void Clear() override { data_->Clear(); }
};

class RecordedGlyphSet : public RecordedDrawable<ZNQVisu::IZNQGlyphSet> {
 public:
  using RecordedDrawable::RecordedDrawable;
  // Arrows collect until Clear and are not logged one by one; the arrows list is the only trace of
  // them.
  void AddArrow(const float o[3], const float d[3], std::int32_t colour, float length) override {
    data_->arrows.push_back({{o[0], o[1], o[2]}, {d[0], d[1], d[2]}, static_cast<Colour>(colour), length});
  }
  void SetGlyphMode(int mode) override { data_->Record("glyph-mode " + std::to_string(mode)); }
  void SetArrowShape(int segments, float radius, float factor, float head, bool solid) override {
    // QString::number keeps the floats short, 0.5 as "0.5" where std::to_string gives "0.500000".
    // Arguments 12, 0.5, 2, 0.25, true log "arrow-shape 12 0.5 2 0.25 1" and the name.
    data_->Record("arrow-shape " + std::to_string(segments) + " " + QString::number(radius).toStdString() + " " +
                  QString::number(factor).toStdString() + " " + QString::number(head).toStdString() + " " +
                  (solid ? "1" : "0"));
  }
  void SetGlyphFlag(bool flag) override { data_->Record(std::string("glyph-flag ") + (flag ? "1" : "0")); }
  void SetLineWidth(int width) override {
    data_->lineWidth = width;
    data_->Record("line-width " + std::to_string(width));
  }
  void SetGlyphOption(bool option) override { data_->Record(std::string("glyph-option ") + (option ? "1" : "0")); }
  void Clear() override { data_->Clear(); }
};

class RecordedTexture : public ZNQGraphics::ITexture {
 public:
  void SetImage(int w, int h, std::vector<std::uint8_t> rgba, int) override {
    width = w;
    height = h;
    pixels = std::move(rgba);
  }
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

// Sorts attribute arrays by tag: -1 positions, -2 normals, -4 texture coordinates. Other tags lose
// their values but still appear in order. A repeated tag replaces the values and is listed twice.
class RecordedVertexBuffer : public ZNQVisu::IZNQVertexBuffer {
 public:
  void SetPrimitiveKind(int k) override { kind = k; }
  void SetAttribute(int tag, std::vector<float> values, int, int) override {
    // The three tags exclude each other, so values is moved from at most once.
    if (tag == -1) positions = std::move(values);
    if (tag == -2) normals = std::move(values);
    if (tag == -4) texCoords = std::move(values);
    order.push_back(tag);
  }
  void Commit() override { committed = true; }
  int kind = 0;
  bool committed = false;
  std::vector<int> order;
  std::vector<float> positions, normals, texCoords;
};

class RecordedGeometry : public ZNQVisu::IZNQGeometry {
 public:
  boost::shared_ptr<ZNQVisu::IZNQVertexBuffer> GetVertexBuffer() override { return buffer; }
  void Finish() override { finished = true; }
  // Held by its concrete type so that RecordedDisplayList can read the arrays back; callers of
  // GetVertexBuffer get this same buffer through the interface.
  boost::shared_ptr<RecordedVertexBuffer> buffer = boost::make_shared<RecordedVertexBuffer>();
  bool finished = false;
};

class RecordedAppearance : public ZNQVisu::IZNQAppearance {
 public:
  void SetGeometry(const boost::shared_ptr<ZNQVisu::IZNQGeometry>& g) override { geometry = g; }
  ZNQVisu::Material& GetMaterial() override { return material; }
  boost::shared_ptr<ZNQVisu::IZNQGeometry> geometry;
  ZNQVisu::Material material;
};

// Serves as node and holder in one object. GetNode gives out a weak pointer, so self supplies the
// strong reference behind it. That makes the object own itself until CreateMeshNode's deleter
// resets self.
class RecordedMeshNode : public ZNQVisu::IZNQMeshNode, public ZNQVisu::IZNQMeshNodeHolder {
 public:
  void CreateGeometry(boost::shared_ptr<ZNQVisu::IZNQGeometry>& g) override { g = boost::make_shared<RecordedGeometry>(); }
  void CreateAppearance(boost::shared_ptr<ZNQVisu::IZNQAppearance>& a) override {
    a = boost::make_shared<RecordedAppearance>();
  }
  void CreateTexture(boost::shared_ptr<ZNQGraphics::ITexture>& t, int) override { t = boost::make_shared<RecordedTexture>(); }
  boost::weak_ptr<ZNQVisu::IZNQMeshNode> GetNode() override { return self; }
  boost::shared_ptr<ZNQVisu::IZNQMeshNode> self;  // the holder keeps the node
};

class RecordedDisplayList : public RecordedDrawable<ZNQVisu::IZNQDLVisu> {
 public:
  using RecordedDrawable::RecordedDrawable;
  // Copies the finished appearance into the content object: mesh, bounding box, colour and
  // texture. Later changes to the buffers therefore have no effect until SetContent is called
  // again.
  void SetContent(const boost::shared_ptr<ZNQVisu::IZNQAppearance>& appearance, const ZNQVisu::BoundingBox& box,
                  const ZNQVisu::RenderContext&) override {
    // A null appearance, or one of another class, leaves the old content in place and logs
    // nothing.
    auto* a = dynamic_cast<RecordedAppearance*>(appearance.get());
    if (!a) return;
    auto mesh = std::make_shared<SphereMesh>();
    // Arrays are taken only after both Commit on the buffer and Finish on the geometry. If either
    // is missing, the mesh stays empty while box, colour and texture are still recorded.
    if (auto* g = dynamic_cast<RecordedGeometry*>(a->geometry.get()); g && g->finished && g->buffer->committed) {
      mesh->positions = g->buffer->positions;
      mesh->normals = g->buffer->normals;
      mesh->texCoords = g->buffer->texCoords;
    }
    std::copy(box.min, box.min + 3, mesh->boxMin.begin());
    std::copy(box.max, box.max + 3, mesh->boxMax.begin());
    data_->mesh = std::move(mesh);
    data_->colour = static_cast<Colour>(a->material.colour);
    // Cleared first so that an appearance without textures does not keep the previous picture.
    // With several textures, the last one in the list remains.
    data_->texture.clear();
    data_->textureWidth = data_->textureHeight = 0;
    for (const auto& def : a->material.textures)
      if (auto* t = dynamic_cast<RecordedTexture*>(def.texture.get())) {
        data_->texture = t->pixels;
        data_->textureWidth = t->width;
        data_->textureHeight = t->height;
      }
    data_->Record("content");
  }
  void Clear() override { data_->Clear(); }
};

class RecordedText2D : public RecordedDrawable<ZNQVisu::IZNQ2DTextVisu> {
 public:
  using RecordedDrawable::RecordedDrawable;
  void AddLine(const std::wstring& line) override { data_->lines.push_back(Utf8(line)); }
  ZNQVisu::TextStyle GetTextStyle() const override { return style_; }
  // The whole style is kept so that a caller can get it, change one field and set it again; the
  // content object receives only the font colour.
  void SetTextStyle(const ZNQVisu::TextStyle& s) override {
    style_ = s;
    data_->colour = static_cast<Colour>(s.font.colour);
  }
  void SetPlacement(int corner, const ZNQVisu::TextPlacement& at) override {
    // Here the anchor holds the two placement values with z set to 0, whereas RecordedLabel stores
    // a 3D point in the same field.
    data_->anchor = {double(at.x), double(at.y), 0};
    data_->Record("placement " + std::to_string(corner) + " " + std::to_string(at.x) + " " + std::to_string(at.y));
  }
  void SetFramed(bool on) override { data_->Record(std::string("framed ") + (on ? "1" : "0")); }
  void SetFilled(bool on) override { data_->Record(std::string("filled ") + (on ? "1" : "0")); }
  void SetSmooth(bool on) override { data_->Record(std::string("smooth ") + (on ? "1" : "0")); }
  void Clear() override { data_->Clear(); }

 private:
  ZNQVisu::TextStyle style_;
};

class RecordedLabel : public RecordedDrawable<IZNQVisuLabel> {
 public:
  using RecordedDrawable::RecordedDrawable;
  // Text and anchor go into the content object without a log entry, unlike the option, mode and
  // style calls below.
  void SetText(const std::wstring& text) override { data_->text = Utf8(text); }
  void SetAnchor(double x, double y, double z) override { data_->anchor = {x, y, z}; }
  void EnableOption(bool on) override { data_->Record(std::string("option ") + (on ? "1" : "0")); }
  void SetMode(int mode) override { data_->Record("mode " + std::to_string(mode)); }
  void SetBaseStyle(const LabelStyle&) override { data_->Record("base-style"); }
  void SetStyle(const LabelStyle& s) override {
    data_->colour = static_cast<Colour>(s.font.colour);
    data_->Record("style");
  }
};

}  // namespace

// ---- Toolbars ----

void VisuToolbar::SetVisible(bool v) {
  // Logs every call, even when the state does not change, unlike VisuObject::SetVisible.
  visible_ = v;
  if (log_) log_->push_back(std::string(v ? "show " : "hide ") + name_);
}

void VisuToolbar::AddButton(long id, int style, const boost::shared_ptr<ZNQGraphics::IRawImage>& image, int,
                            const std::wstring& tooltip) {
  // Parent -1 marks a top-level button. Without an image the item is still added, with height 0.
  // Ids are not checked for duplicates: Item finds the first match, while SetChecked and Click act
  // on all of them.
  items.push_back({id, -1, style, bool(image), image ? image->GetHeight() : 0, tooltip, false, image});
  if (log_) log_->push_back(name_ + " button " + std::to_string(id) + " style " + std::to_string(style));
}

void VisuToolbar::AddSubItem(long id, long parent, int, int index, const boost::shared_ptr<ZNQGraphics::IRawImage>& image,
                             int, const std::wstring& tooltip) {
  // Style 0 means Click does not toggle a sub-item. The index is only logged; the item goes to the
  // end of items whatever its value.
  items.push_back({id, parent, 0, bool(image), image ? image->GetHeight() : 0, tooltip, false, image});
  if (log_)
    log_->push_back(name_ + " sub-item " + std::to_string(id) + " of " + std::to_string(parent) + " at " +
                    std::to_string(index));
}

const ToolbarItem* VisuToolbar::Item(long id) const {
  for (const auto& i : items)
    if (i.id == id) return &i;
  return nullptr;
}

// The return value tells whether the id exists, not whether it is checked. For an unknown id,
// checked is left untouched.
bool VisuToolbar::IsChecked(long id, bool& checked) const {
  const ToolbarItem* i = Item(id);
  if (!i) return false;
  checked = i->checked;
  return true;
}

void VisuToolbar::SetChecked(long id, bool checked) {
  for (auto& i : items)
    if (i.id == id) i.checked = checked;
}

void VisuToolbar::SetPosition(int px, int py) {
  x = px;
  y = py;
}

void VisuToolbar::SetOrientation(int o) { orientation = o; }

// The toolbar keeps only a weak reference, so the returned connection owns the handler. Dropping
// its last copy disconnects it, and a caller that ignores the result is never notified.
VisuConnection VisuToolbar::ConnectClicked(std::function<void(long)> handler) {
  auto kept = std::make_shared<std::function<void(long)>>(std::move(handler));
  handlers_.push_back(kept);
  return kept;
}

void VisuToolbar::Click(long id) {
  // Toggled before the handlers run, so a handler that asks IsChecked sees the new state. Only
  // style 1 toggles, but handlers are called for every id, even an unknown one.
  for (auto& i : items)
    if (i.id == id && i.style == 1) i.checked = !i.checked;
  // Loops over a copy so that a handler may connect another one without disturbing the iteration;
  // the newcomer first hears the next click. The locked pointer keeps a handler alive even if it
  // drops its own connection while running.
  for (const auto& weak : std::vector<std::weak_ptr<std::function<void(long)>>>(handlers_))
    if (auto h = weak.lock()) (*h)(id);
}

// ---- The view ----

VisuView::VisuView(bool withToolbar) : context_(std::make_shared<int>(0)) {
  if (withToolbar) toolbar = std::make_shared<VisuToolbar>("view-toolbar", &calls);
}

// The view is its own factory and scene, so a boost::shared_ptr must already own it when these are
// called. The returned pointers then keep the whole view alive.
boost::shared_ptr<IZNQVisuObjectFactory> VisuView::GetObjectFactory() { return shared_from_this(); }

boost::shared_ptr<IZNQVisuScene> VisuView::GetScene() { return shared_from_this(); }

std::shared_ptr<VisuObject> VisuView::Make(VisuKind kind, const std::string& name) {
  // Indexed by the enum value, so the names must stay in the order of VisuKind and a new kind
  // needs an entry here.
  static const char* const kinds[] = {"triangulation", "display-list", "glyph-set", "text-2d", "label"};
  // For a glyph set named "axes" this logs "create glyph-set axes", ahead of any entry from the
  // object itself.
  calls.push_back(std::string("create ") + kinds[static_cast<int>(kind)] + " " + name);
  auto object = std::make_shared<VisuObject>(kind, name, &calls);
  objects.push_back(object);
  return object;
}

boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> VisuView::CreateTriangulation(const std::wstring& name) {
  return boost::make_shared<RecordedTriangulation>(Make(VisuKind::Triangulation, Utf8(name)));
}

boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> VisuView::CreateDisplayList() {
  return boost::make_shared<RecordedDisplayList>(Make(VisuKind::DisplayList, ""));
}

boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> VisuView::CreateGlyphSet(const std::wstring& name) {
  return boost::make_shared<RecordedGlyphSet>(Make(VisuKind::GlyphSet, Utf8(name)));
}

boost::shared_ptr<ZNQVisu::IZNQVisualizationObject> VisuView::Create2DText() {
  return boost::make_shared<RecordedText2D>(Make(VisuKind::Text2D, ""));
}

boost::shared_ptr<IZNQVisuLabel> VisuView::CreateLabel(const std::wstring& name) {
  return boost::make_shared<RecordedLabel>(Make(VisuKind::Label, Utf8(name)));
}

boost::shared_ptr<IZNQVisuToolbar> VisuView::CreateToolbar() {
  // Numbered by the count before insertion, so the first toolbar is "toolbar-0".
  auto t = std::make_shared<VisuToolbar>("toolbar-" + std::to_string(toolbars.size()), &calls);
  toolbars.push_back(t);
  calls.push_back("create toolbar");
  // The stand-in keeps the toolbar for inspection; the caller's pointer shares it.
  return boost::shared_ptr<IZNQVisuToolbar>(t.get(), [keep = t](IZNQVisuToolbar*) mutable { keep.reset(); });
}

void VisuView::CreateMeshNode(const ZNQVisu::RenderContext&, boost::shared_ptr<ZNQVisu::IZNQMeshNodeHolder>& node,
                              boost::shared_ptr<void>& extra) {
  auto n = boost::make_shared<RecordedMeshNode>();
  // Creates a reference cycle on purpose, which only the deleter below breaks; without its
  // self.reset() the node would never be freed.
  n->self = n;  // released with the holder's last owner below
  node = boost::shared_ptr<ZNQVisu::IZNQMeshNodeHolder>(n.get(), [n](ZNQVisu::IZNQMeshNodeHolder*) mutable {
    n->self.reset();
    n.reset();
  });
  extra.reset();
  calls.push_back("create mesh-node");
}

boost::shared_ptr<ZNQVisu::IZNQTessData> VisuView::CreateTessData() { return boost::make_shared<RecordedTessData>(); }

void VisuView::SetLights(const std::vector<ZNQGraphics::GLightSource>& l) {
  // The log holds only the number of lights; the lights themselves are in the lights member,
  // replaced as a whole by each call.
  calls.push_back("lights " + std::to_string(l.size()));
  lights = l;
}

void VisuView::SetBackground(std::int32_t top, std::int32_t bottom) {
  calls.push_back("background");
  backgroundTop = static_cast<Colour>(top);
  backgroundBottom = static_cast<Colour>(bottom);
}

std::shared_ptr<VisuObject> VisuView::Find(const std::string& name, bool label) const {
  for (const auto& o : objects)
    if (o->Name() == name && (o->Kind() == VisuKind::Label) == label) return o;
  return nullptr;
}

}  // namespace orbitelle
