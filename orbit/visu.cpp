#include "orbit/visu.h"

#include <utility>

namespace orbitelle {

VisuObject::VisuObject(VisuKind kind, std::string name, std::vector<std::string>* log)
    : kind_(kind), name_(std::move(name)), log_(log) {}

void VisuObject::Record(const std::string& what) {
  if (log_) log_->push_back(what + " " + name_);
}

void VisuObject::SetVisible(bool v) {
  if (v != visible_) Record(v ? "show" : "hide");
  visible_ = v;
}

void VisuObject::Clear() {
  segments.clear();
  mesh.reset();
  texture.clear();
  textureWidth = textureHeight = 0;
  arrows.clear();
  lines.clear();
  Record("clear");
}

void VisuObject::SetSegments(std::vector<float> xyz, Colour c) {
  segments = std::move(xyz);
  colour = c;
  Record("segments");
}

void VisuObject::SetMesh(std::shared_ptr<const SphereMesh> m, Colour c) {
  mesh = std::move(m);
  colour = c;
  Record("mesh");
}

void VisuObject::AddArrow(const Arrow& a) { arrows.push_back(a); }

void VisuObject::SetAnchor(Vec3 p) { anchor = p; }

void VisuObject::SetText(std::string t) { text = std::move(t); }

void VisuObject::AddLine(std::string line) { lines.push_back(std::move(line)); }

std::shared_ptr<VisuObject> VisuView::Create(VisuKind kind, const std::string& name) {
  static const char* const kinds[] = {"triangulation", "display-list", "glyph-set", "text-2d", "label"};
  calls.push_back(std::string("create ") + kinds[static_cast<int>(kind)] + " " + name);
  auto object = std::make_shared<VisuObject>(kind, name, &calls);
  objects.push_back(object);
  return object;
}

void VisuView::AddButton(int id, const std::string& bitmap, int x, int y) {
  calls.push_back("button " + std::to_string(id) + " " + bitmap);
  buttons.push_back({id, bitmap, x, y, true});
}

ToolbarButton* VisuView::Button(int id) {
  for (auto& b : buttons)
    if (b.id == id) return &b;
  return nullptr;
}

void VisuView::SetLights(std::vector<Light> l) {
  calls.push_back("lights " + std::to_string(l.size()));
  lights = std::move(l);
}

void VisuView::SetBackground(Colour top, Colour bottom) {
  calls.push_back("background");
  backgroundTop = top;
  backgroundBottom = bottom;
}

}  // namespace orbitelle
