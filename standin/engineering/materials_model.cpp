/*
 * Builds an in-memory model of a document with components, bodies and materials, and records what
 * its user does with it. One host object is the entry point: it leads to the materials data, from
 * there to the application, the document, its configuration and the component tree. Ownership runs
 * in that direction only, so holding the host keeps the whole model alive and no cycle forms. The
 * document, data, host and panel openers write to one shared log, which the caller receives beside
 * the host. They use it without a null test, so it must be set before their first call.
 */
#include "standin/engineering/materials_model.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

namespace standin {

namespace materials_objects {

using namespace znq_model;

// Common base of the model's objects: `T` is the derived class, needed for shared_from_this, and
// `I` the interfaces it both inherits and answers queries for. An interface added to the list is
// therefore answered without further code.
template <class T, class... I>
class Answering : public I..., public boost::enable_shared_from_this<T>, public CZNQAPIBaseClass<T> {
 public:
  long QueryInterface(boost::any& request) override { return this->template AnswerQuery<IZNQUnknown, I...>(request); }
};

// A body or a component as the host's entity: its name and its materials.
class Entity : public Answering<Entity, IZNQEntity> {
 public:
  std::wstring name;
  std::vector<GUID> materials;
};

// A body offers no interface beyond the basic one; its name and material are reached by passing it
// to the document's GetEntity.
class Body : public Answering<Body, IZNQUnknown> {
 public:
  boost::shared_ptr<Entity> entity;
};

class Component : public Answering<Component, IZNQComponent> {
 public:
  boost::shared_ptr<Entity> entity;
  znq_shared_array<ComponentPtr> children;
  znq_shared_array<boost::shared_ptr<IZNQUnknown>> bodies;
  void GetChildren(znq_shared_array<ComponentPtr>& out) override { out = children; }
  void GetName(CZNQString& out) override { out = CZNQString(entity->name.c_str()); }
  void GetBodies(int kind, znq_shared_array<boost::shared_ptr<IZNQUnknown>>& out) override {
    // Only kind 0 has bodies here; any other kind replaces `out` with an empty array.
    out = kind == 0 ? bodies : znq_shared_array<boost::shared_ptr<IZNQUnknown>>();
  }
  void GetBodyList(znq_shared_array<boost::shared_ptr<IZNQUnknown>>& out) override { out = bodies; }
};

class Configuration : public Answering<Configuration, IZNQConfiguration> {
 public:
  ComponentPtr root;
  void GetRootComponent(ComponentPtr& out) override { out = root; }
};

class Doc : public Answering<Doc, IZNQModelDoc2> {
 public:
  boost::shared_ptr<Configuration> configuration = boost::make_shared<Configuration>();
  std::shared_ptr<MaterialsLog> log;
  int GetDocumentType() override { return 2; }
  void GetEntity(EntityPtr& out, const boost::shared_ptr<IZNQUnknown>& object) override {
    // Cleared first, so an object that is neither a component nor a body of this model gives null
    // instead of the caller's old pointer.
    out.reset();
    if (auto c = boost::dynamic_pointer_cast<Component>(object)) out = c->entity;
    if (auto b = boost::dynamic_pointer_cast<Body>(object)) out = b->entity;
  }
  void GetActiveConfiguration(boost::shared_ptr<IZNQConfiguration>& out) override { out = configuration; }
  void SelectEntities(const znq_shared_array<EntityPtr>& entities, bool) override {
    std::vector<std::wstring> names;
    // Entities of another class are skipped, yet the call is still logged, with an empty list if
    // none is left. The log thus holds one entry per call.
    for (const auto& e : entities)
      if (auto own = boost::dynamic_pointer_cast<Entity>(e)) names.push_back(own->name);
    log->selections.push_back(names);
  }
  void ClearSelection() override { ++log->clears; }
};

class App : public Answering<App, IZNQCADApp> {
 public:
  ModelDocPtr doc;
  void GetActiveDocument(ModelDocPtr& out) override { out = doc; }
};

class Data : public Answering<Data, IZNQMaterialsData> {
 public:
  boost::shared_ptr<App> app;
  znq_shared_array<MaterialRecord> records;
  GUID defaultKey;
  std::shared_ptr<MaterialsLog> log;
  void GetCADApplication(boost::shared_ptr<IZNQCADApp>& out) override { out = app; }
  void GetMaterialsOf(const EntityPtr& entity, znq_shared_array<MaterialReference>& out) override {
    out = {};
    auto own = boost::dynamic_pointer_cast<Entity>(entity);
    // A null or foreign entity gives an empty list and does not reach the callback. A component's
    // entity does reach it, but has no materials, since Build gives them only to bodies.
    if (!own) return;
    // The callback runs before the references are gathered, so whatever it does happens ahead of
    // the answer.
    if (log->onEntity) log->onEntity(own->name);
    for (const GUID& g : own->materials) out.push_back(MaterialReference{g, 0});
  }
  void GetMaterials(znq_shared_array<MaterialRecord>& out) override {
    ++log->materialReads;
    out = records;
  }
  void GetDefaultMaterial(GUID& out) override { out = defaultKey; }
};

class Opener : public IZNQPanelOpener {
 public:
  std::shared_ptr<MaterialsLog> log;
  // A null name is logged as an empty string, because a std::string must not be built from null.
  void OpenPanel(const char* name, boost::any*) override { log->opened.push_back(name ? name : ""); }
};

class Host : public Answering<Host, IZNQUIMaterialsPriorities> {
 public:
  boost::shared_ptr<Data> data;
  // `original` keeps the starting order for a reset, while `current` is what GetPriorities
  // answers.
  std::vector<GUID> original, current;
  std::shared_ptr<MaterialsLog> log;
  void GetMaterialsData(boost::shared_ptr<IZNQMaterialsData>& out) override { out = data; }
  void GetPriorities(znq_shared_array<GUID>& out) override {
    out = {};
    for (const GUID& g : current) out.push_back(g);
  }
  void SetPriorities(const znq_shared_array<GUID>& order) override {
    // Every request is logged as it came, including the empty one that means "back to the
    // original". Starting from 2, 1, 3, 4, setting 1, 2, 3, 4 changes `current`; setting an empty
    // list then restores 2, 1, 3, 4, and the log has gained two entries.
    log->applied.emplace_back(order.begin(), order.end());
    if (order.empty())
      current = original;
    else
      current.assign(order.begin(), order.end());
  }
  void IsDefaultMaterial(const MaterialReference& reference, bool& isDefault) override {
    // Only the key is compared; the reference's other member plays no part.
    isDefault = reference.guid == data->defaultKey;
  }
  void GetPanelOpener(boost::shared_ptr<IZNQPanelOpener>& out) override {
    // Each call makes a new opener, but all of them write to the host's log, so the order of
    // openings is kept across them.
    auto opener = boost::make_shared<Opener>();
    opener->log = log;
    out = opener;
  }
};

// Copies a plan into components, calling itself for the children and keeping their order. The plan
// is not needed afterwards.
ComponentPtr Build(const MaterialComponentPlan& plan) {
  auto c = boost::make_shared<Component>();
  c->entity = boost::make_shared<Entity>();
  c->entity->name = plan.name;
  int i = 0;
  for (const GUID& g : plan.bodies) {
    auto b = boost::make_shared<Body>();
    b->entity = boost::make_shared<Entity>();
    // Numbering starts at 1 in each component, so two bodies of "Fins" become "Fins/Body1" and
    // "Fins/Body2". Bodies of the same material still get separate entities.
    b->entity->name = plan.name + L"/Body" + std::to_wstring(++i);
    b->entity->materials = {g};
    c->bodies.push_back(b);
  }
  for (const auto& child : plan.children) c->children.push_back(Build(child));
  return c;
}

}  // namespace materials_objects


GUID MaterialKey(std::uint32_t n) {
  GUID g;
  g.Data1 = n;
  return g;
}

MaterialsModel MakeMaterialsModel(std::vector<MaterialPlan> materials, std::vector<GUID> priorities, GUID defaultKey,
                                  MaterialComponentPlan root) {
  MaterialsModel out;
  out.log = std::make_shared<MaterialsLog>();
  auto doc = boost::make_shared<materials_objects::Doc>();
  doc->log = out.log;
  doc->configuration->root = materials_objects::Build(root);
  auto app = boost::make_shared<materials_objects::App>();
  app->doc = doc;
  auto data = boost::make_shared<materials_objects::Data>();
  data->app = app;
  data->defaultKey = defaultKey;
  data->log = out.log;
  for (const auto& m : materials) {
    MaterialRecord record;
    record.identifiers.push_back(boost::any(m.key));
    // An empty name or density leaves the property out altogether, so a reader meets a missing
    // entry, not an empty one. Both key and value are held as CZNQString, the exact type any_cast
    // has to ask for.
    if (!m.name.empty())
      record.properties.push_back(boost::make_shared<std::pair<boost::any, boost::any>>(
          boost::any(CZNQString(L"Name")), boost::any(CZNQString(m.name.c_str()))));
    if (!m.density.empty())
      record.properties.push_back(boost::make_shared<std::pair<boost::any, boost::any>>(
          boost::any(CZNQString(L"Density")), boost::any(CZNQString(m.density.c_str()))));
    data->records.push_back(record);
  }
  auto host = boost::make_shared<materials_objects::Host>();
  host->data = data;
  // Assignment runs from the right: `current` takes the moved list and `original` then copies it,
  // so both start out equal.
  host->original = host->current = std::move(priorities);
  host->log = out.log;
  out.host = host;
  return out;
}

// A ready example with six bodies in four components below a root that has none itself. Fins and
// housing have two bodies of one material each, so materials repeat across bodies.
MaterialsModel MakeHeatsinkMaterials() {
  const GUID aluminium = MaterialKey(1), copper = MaterialKey(2), pad = MaterialKey(3), plastic = MaterialKey(4);
  MaterialComponentPlan root{L"Heatsink assembly",
                             {},
                             {MaterialComponentPlan{L"Fins", {aluminium, aluminium}, {}},
                              MaterialComponentPlan{L"Heat spreader", {copper}, {}},
                              MaterialComponentPlan{L"Pad", {pad}, {}},
                              MaterialComponentPlan{L"Housing", {plastic, plastic}, {}}}};
  // The priorities put copper before aluminium, unlike the material list, so the two orders can be
  // told apart. Plastic is the default material and also comes last.
  return MakeMaterialsModel({{aluminium, L"Aluminium 6063", L"2700 kg/m^3"},
                             {copper, L"Copper", L"8960 kg/m^3"},
                             {pad, L"Thermal pad", L"3100 kg/m^3"},
                             {plastic, L"ABS plastic", L"1040 kg/m^3"}},
                            {copper, aluminium, pad, plastic}, plastic, root);
}

}  // namespace standin
