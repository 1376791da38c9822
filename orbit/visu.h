#pragma once
// A small visualisation view of our own that keeps what it is asked to draw and records every
// call, in order: the scene the orbital view fills, read back by tests and by the offscreen
// renderer.
#include "orbit/export.h"
#include "orbit/sphere.h"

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
  // Triangulation: separate line segments (two x, y, z triples each) or a tessellated mesh.
  void SetSegments(std::vector<float> xyz, Colour c);
  void SetMesh(std::shared_ptr<const SphereMesh> mesh, Colour c);
  // Glyph set.
  void AddArrow(const Arrow& a);
  // Label: a text at a 3D point.
  void SetAnchor(Vec3 p);
  void SetText(std::string text);
  // 2D text: lines in the corner of the view.
  void AddLine(std::string line);

  std::vector<float> segments;
  std::shared_ptr<const SphereMesh> mesh;
  std::vector<std::uint8_t> texture;  // RGBA, textureWidth * textureHeight * 4
  int textureWidth = 0, textureHeight = 0;
  Colour colour = 0;
  std::vector<Arrow> arrows;
  Vec3 anchor{};
  std::string text;
  std::vector<std::string> lines;

 private:
  void Record(const std::string& what);
  VisuKind kind_;
  std::string name_;
  bool visible_ = true;
  std::vector<std::string>* log_;
};

struct Light {
  Vec3 direction;
  Colour colour;
  bool directional;  // shines along `direction`; otherwise lights every face alike
};

struct ToolbarButton {
  int id;
  std::string bitmap;
  int x, y;
  bool checked;
};

class ORBITELLE_API VisuView {
 public:
  std::shared_ptr<VisuObject> Create(VisuKind kind, const std::string& name);
  void AddButton(int id, const std::string& bitmap, int x, int y);
  ToolbarButton* Button(int id);
  void SetLights(std::vector<Light> lights);
  void SetBackground(Colour top, Colour bottom);

  std::vector<std::string> calls;
  std::vector<std::shared_ptr<VisuObject>> objects;
  std::vector<ToolbarButton> buttons;
  std::vector<Light> lights;
  Colour backgroundTop = 0, backgroundBottom = 0;
};

}  // namespace orbitelle
