#include "standin/components/standin_components.h"

#include <sstream>

#include <boost/property_tree/xml_parser.hpp>

namespace standin_components {

namespace {
using wptree = boost::property_tree::wptree;

wptree Mesh(bool disabled, bool locked) {
  wptree m;
  m.put(L"is_disabled", disabled);
  m.put(L"is_locked", locked);
  return m;
}

wptree Part(const std::wstring& name, const std::wstring& guid, double volume, const wchar_t* picture = L"IDB_CE_PART") {
  wptree c;
  c.put(L"name", name);
  c.put(L"guid", guid);
  c.put(L"volume", volume);
  c.put(L"picture", picture);
  c.add_child(L"bcf_mesh", Mesh(false, false));
  c.add_child(L"structural_mesh", Mesh(true, false));
  return c;
}

wptree Body(const std::wstring& guid, const std::wstring& name, double volume, const double* temperature = nullptr) {
  wptree b = Part(name, guid, volume, L"IDB_CE_BODY");
  if (temperature) b.put(L"temperature", *temperature);
  return b;
}

wptree Parameter(const std::wstring& name, int type) {
  wptree p;
  p.put(L"name", name);
  p.put(L"type", type);
  return p;
}

wptree MaterialParameter(const std::wstring& material, const std::wstring& path) {
  wptree p = Parameter(L"Material", 1333);
  p.put(L"value", material);
  p.put(L"path", path);
  return p;
}

wptree NumberParameter(const std::wstring& name, double value, int unit, int type = 1336) {
  wptree p = Parameter(name, type);
  p.put(L"value", value);
  p.put(L"unit", unit);
  return p;
}

wptree Feature(const std::wstring& guid, const std::wstring& name, std::initializer_list<std::wstring> on,
               const wptree& parameter, int sourceType = -1) {
  wptree f;
  f.put(L"guid", guid);
  f.put(L"name", name);
  f.put(L"read_only", false);
  f.put(L"picture", L"IDB_CE_SOURCE");
  if (sourceType >= 0) f.put(L"type", sourceType);
  for (const auto& e : on) f.add(L"topol_entity", e);
  f.add_child(L"parameter", parameter);
  return f;
}

wptree DbMaterial(const std::wstring& name, const std::wstring& path, double conductivity) {
  wptree m;
  m.put(L"name", name);
  m.put(L"path", path);
  m.add_child(L"parameter", NumberParameter(L"Thermal conductivity", conductivity, 42));
  return m;
}

wptree Section(const wchar_t* item, const wptree& templateFeature, std::initializer_list<wptree> materials,
               std::initializer_list<wptree> features) {
  wptree s;
  wptree t;
  t.add_child(item, templateFeature);
  s.add_child(L"template", t);
  if (materials.size()) {
    wptree db;
    for (const auto& m : materials) db.add_child(L"db_material", m);
    s.add_child(L"db_materials", db);
  }
  for (const auto& f : features) s.add_child(item, f);
  return s;
}

const std::wstring kMetals = L"Engineering Database/Solids/Metals";
const std::wstring kBoards = L"Engineering Database/PCBs";
}  // namespace

wptree Content(Model model) {
  wptree content;
  if (model == Model::Heatsink) {
    wptree top = Part(L"Heatsink", L"HS-TOP", 30e-6, L"IDB_CE_ASSEMBLY");
    top.add_child(L"component", Part(L"Heatsink/Base", L"HS-BASE", 8e-6));
    wptree fins = Part(L"Heatsink/Fins", L"HS-FINS", 16e-6);
    fins.add_child(L"body", Body(L"HS-FIN-1", L"Heatsink/Fins/Fin 1", 8e-6));
    fins.add_child(L"body", Body(L"HS-FIN-2", L"Heatsink/Fins/Fin 2", 8e-6));
    top.add_child(L"component", fins);
    wptree cpu = Part(L"Heatsink/CPU", L"HS-CPU", 2e-6);
    const double hot = 358.15;
    cpu.add_child(L"body", Body(L"HS-CPU-DIE", L"Heatsink/CPU/Die", 2e-6, &hot));
    cpu.put_child(L"bcf_mesh", Mesh(false, true));
    top.add_child(L"component", cpu);
    top.add_child(L"component", Part(L"Heatsink/Board", L"HS-PCB", 4e-6));
    content.add_child(L"component", top);
    content.put(L"components_names_reversed", false);

    wptree solidTemplate = Feature(L"", L"Default material", {}, MaterialParameter(L"Aluminium", kMetals));
    content.add_child(L"solid_material_conditions",
                      Section(L"solid_material_condition", solidTemplate,
                              {DbMaterial(L"Aluminium", kMetals, 200), DbMaterial(L"Copper", kMetals, 390)},
                              {Feature(L"SMC-FINS", L"Fins material", {L"HS-FINS"}, MaterialParameter(L"Copper", kMetals))}));
    wptree powerTemplate = Feature(L"", L"Heat source", {}, NumberParameter(L"Heat power", 0, 8), 1);
    content.add_child(L"volume_sources",
                      Section(L"volume_source", powerTemplate, {},
                              {Feature(L"VS-CPU", L"CPU power", {L"HS-CPU"}, NumberParameter(L"Heat power", 10, 8), 1)}));
    wptree fluxTemplate = Feature(L"", L"Surface source", {}, NumberParameter(L"Heat power", 0, 8), 1);
    content.add_child(L"surface_sources",
                      Section(L"surface_source", fluxTemplate, {},
                              {Feature(L"SS-LID", L"Lid heat", {L"HS-BASE"}, NumberParameter(L"Heat power", 2.5, 8), 1)}));
    wptree pcbTemplate = Feature(L"", L"PCB", {}, MaterialParameter(L"FR4 board", kBoards));
    content.add_child(L"pcbs", Section(L"pcb", pcbTemplate, {DbMaterial(L"FR4 board", kBoards, 0.3)},
                                       {Feature(L"PCB-1", L"Main board", {L"HS-PCB"}, MaterialParameter(L"FR4 board", kBoards))}));
  } else {
    wptree top = Part(L"Enclosure", L"EN-TOP", 1e-3, L"IDB_CE_ASSEMBLY");
    wptree fan = Part(L"Enclosure/Fan unit", L"EN-FAN", 3e-4, L"IDB_CE_ASSEMBLY");
    fan.add_child(L"component", Part(L"Enclosure/Fan unit/Rotor", L"EN-ROTOR", 1e-4));
    fan.add_child(L"component", Part(L"Enclosure/Fan unit/Hub", L"EN-HUB", 2e-4));
    top.add_child(L"component", fan);
    wptree board = Part(L"Enclosure/Board unit", L"EN-BOARD", 4e-4, L"IDB_CE_ASSEMBLY");
    board.add_child(L"component", Part(L"Enclosure/Board unit/Board", L"EN-PCB", 3e-4));
    wptree chip = Part(L"Enclosure/Board unit/Chip", L"EN-CHIP", 1e-4);
    chip.put(L"temperature", 330.0);
    board.add_child(L"component", chip);
    top.add_child(L"component", board);
    top.add_child(L"component", Part(L"Enclosure/Housing", L"EN-HOUSING", 3e-4));
    content.add_child(L"component", top);
    wptree solidTemplate = Feature(L"", L"Default material", {}, MaterialParameter(L"Aluminium", kMetals));
    content.add_child(L"solid_material_conditions",
                      Section(L"solid_material_condition", solidTemplate,
                              {DbMaterial(L"Aluminium", kMetals, 200), DbMaterial(L"Steel", kMetals, 45)},
                              {Feature(L"SMC-HOUSING", L"Housing steel", {L"EN-HOUSING"}, MaterialParameter(L"Steel", kMetals))}));
    wptree powerTemplate = Feature(L"", L"Heat source", {}, NumberParameter(L"Heat power", 0, 8), 1);
    content.add_child(L"volume_sources",
                      Section(L"volume_source", powerTemplate, {},
                              {Feature(L"VS-BOARD", L"Board power", {L"EN-BOARD"}, NumberParameter(L"Heat power", 4, 8), 1)}));
  }
  return content;
}

std::wstring ContentXml(Model model) {
  std::wostringstream out;
  boost::property_tree::write_xml(out, Content(model));
  return out.str();
}

namespace {
// A component of one body with six faces numbered on from next.
GeometryComponent Solid(const std::wstring& component, const std::wstring& body, int& next) {
  GeometryBody b{body, {}};
  for (int f = 0; f < 6; ++f) b.faces.push_back(next++);
  return GeometryComponent{component, {}, {b}};
}
int FaceCount(const GeometryComponent& c) {
  int n = 0;
  for (const auto& child : c.children) n += FaceCount(child);
  for (const auto& b : c.bodies) n += static_cast<int>(b.faces.size());
  return n;
}
}  // namespace

GeometryComponent Geometry(Model model) {
  int next = 1;
  if (model == Model::Heatsink) {
    GeometryComponent top{L"Heatsink", {}, {}};
    top.children.push_back(Solid(L"Base", L"Base", next));
    GeometryComponent fins = Solid(L"Fins", L"Fin 1", next);
    fins.bodies.push_back(Solid(L"", L"Fin 2", next).bodies.front());
    top.children.push_back(fins);
    top.children.push_back(Solid(L"CPU", L"Die", next));
    top.children.push_back(Solid(L"Board", L"Board", next));
    return top;
  }
  // Two parts of the fan unit hold a body of the same name.
  GeometryComponent top{L"Enclosure", {}, {}};
  GeometryComponent fan{L"Fan unit", {}, {}};
  fan.children.push_back(Solid(L"Rotor", L"Body", next));
  fan.children.push_back(Solid(L"Hub", L"Body", next));
  top.children.push_back(fan);
  GeometryComponent board{L"Board unit", {}, {}};
  board.children.push_back(Solid(L"Board", L"Board", next));
  board.children.push_back(Solid(L"Chip", L"Chip", next));
  top.children.push_back(board);
  top.children.push_back(Solid(L"Housing", L"Housing", next));
  return top;
}

std::wstring FaceDisplayName(Model model, int faceId) {
  if (faceId < 1 || faceId >= FaceCount(Geometry(model))) return {};
  return L"Face" + std::to_wstring(faceId);
}

wptree LargeContent(int n) {
  wptree content;
  wptree top = Part(L"Model", L"M-TOP", n * 1e-6, L"IDB_CE_ASSEMBLY");
  const int groups = std::max(1, n / 10);
  for (int g = 0; g < groups; ++g) {
    const std::wstring gname = L"Model/Group " + std::to_wstring(g);
    wptree group = Part(gname, L"G-" + std::to_wstring(g), 9e-6, L"IDB_CE_ASSEMBLY");
    for (int p = 0; p < 9; ++p)
      group.add_child(L"component", Part(gname + L"/Item " + std::to_wstring(p), L"P-" + std::to_wstring(g) + L"-" + std::to_wstring(p), 1e-6));
    top.add_child(L"component", group);
  }
  content.add_child(L"component", top);
  wptree solidTemplate = Feature(L"", L"Default material", {}, MaterialParameter(L"Aluminium", kMetals));
  content.add_child(L"solid_material_conditions",
                    Section(L"solid_material_condition", solidTemplate,
                            {DbMaterial(L"Aluminium", kMetals, 200), DbMaterial(L"Copper", kMetals, 390)},
                            {Feature(L"SMC-G0", L"Group material", {L"G-0"}, MaterialParameter(L"Copper", kMetals))}));
  wptree powerTemplate = Feature(L"", L"Heat source", {}, NumberParameter(L"Heat power", 0, 8), 1);
  content.add_child(L"volume_sources",
                    Section(L"volume_source", powerTemplate, {},
                            {Feature(L"VS-G1", L"Group power", {L"G-1"}, NumberParameter(L"Heat power", 9, 8), 1)}));
  return content;
}

}  // namespace standin_components
