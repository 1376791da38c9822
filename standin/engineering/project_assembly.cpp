/*
 * Turns a plan of components and their projects into a tree of linked host objects, and records
 * what is asked of them. The caller enters through the host object, which leads to the
 * application, its active document, the configuration and the root component; ownership runs the
 * same way, so holding the host keeps the tree alive. Listing the projects of a component takes an
 * entity from the document, and importing is done on the items listed. The host, the items and the
 * assembly's document write to one shared log.
 */
#include "standin/engineering/project_assembly.h"

#include <map>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

namespace standin {

namespace assembly_objects {

using namespace znq_model;

// An object answering a list of interfaces from its shared self pointer.
template <class T, class... I>
class Answering : public I..., public boost::enable_shared_from_this<T>, public CZNQAPIBaseClass<T> {
 public:
  long QueryInterface(boost::any& request) override { return this->template AnswerQuery<IZNQUnknown, I...>(request); }
};

class Item : public Answering<Item, IZNQProjectItem> {
 public:
  Item(ProjectPlan plan, std::shared_ptr<ProjectAssemblyLog> log) : plan_(std::move(plan)), log_(std::move(log)) {}
  void IsImported(bool& out) override { out = plan_.imported; }
  void GetName(CZNQString& out) override { out = CZNQString(plan_.name.c_str()); }
  void Import(boost::shared_ptr<IZNQUnknown>& out) override {
    out.reset();
    // The item changes before the callback runs, so a callback that stops the import finds this
    // project already imported and logged. Nothing is handed back in the out parameter.
    plan_.imported = true;
    log_->imported.push_back(plan_.name);
    if (log_->onImport) log_->onImport(plan_.name);
  }
  bool GetStatus(CZNQString& message) override {
    message = CZNQString(plan_.message.c_str());
    return plan_.problem;
  }

 private:
  ProjectPlan plan_;
  std::shared_ptr<ProjectAssemblyLog> log_;
};

class Doc;

class Component : public Answering<Component, IZNQComponent> {
 public:
  std::wstring name;
  boost::shared_ptr<IZNQUnknown> model;
  boost::shared_ptr<IZNQModelDoc2> doc;
  znq_shared_array<ComponentPtr> children;
  znq_shared_array<ProjectItemPtr> projects;
  void GetChildren(znq_shared_array<ComponentPtr>& out) override { out = children; }
  void GetName(CZNQString& out) override { out = CZNQString(name.c_str()); }
  void GetModelDoc(boost::shared_ptr<IZNQModelDoc2>& out) override { out = doc; }
  void GetReferencedModel(boost::shared_ptr<IZNQUnknown>& out) override { out = model; }
};

class Entity : public Answering<Entity, IZNQEntity> {
 public:
  explicit Entity(ComponentPtr c) : component(std::move(c)) {}
  void GetComponent(ComponentPtr& out) override { out = component; }
  ComponentPtr component;
};

// Has no behaviour of its own: its identity is what counts, since components that are instances of
// one model point to the same object.
class Model : public Answering<Model, IZNQUnknown> {};

class Configuration : public Answering<Configuration, IZNQConfiguration> {
 public:
  ComponentPtr root;
  void GetRootComponent(ComponentPtr& out) override { out = root; }
};

class Doc : public Answering<Doc, IZNQModelDoc2> {
 public:
  int type = 1;
  std::wstring path;
  boost::shared_ptr<Configuration> configuration;
  std::shared_ptr<ProjectAssemblyLog> log;
  std::map<IZNQComponent*, EntityPtr> entities;
  bool lookup = false;
  int GetDocumentType() override { return type; }
  void GetEntity(EntityPtr& out, const boost::shared_ptr<IZNQUnknown>& object) override {
    out.reset();
    auto component = QueryZNQInterface<IZNQComponent>(object);
    if (!component) return;
    // The root's entity is found only while the look-up is on, as the host requires.
    if (configuration && configuration->root == component && !lookup) return;
    // The entity is kept, so asking again for a component returns the same object and callers can
    // compare pointers. The raw pointer is a sound key because the stored entity owns its
    // component, whose address therefore can't be reused while the entry exists.
    auto& entity = entities[component.get()];
    if (!entity) entity = boost::make_shared<Entity>(component);
    out = entity;
  }
  void GetActiveConfiguration(boost::shared_ptr<IZNQConfiguration>& out) override { out = configuration; }
  void SelectEntities(const znq_shared_array<EntityPtr>& selected, bool append) override {
    std::vector<std::wstring> names;
    // Each log entry holds the full selection, so appending starts from the names of the last one:
    // after Fan-1, appending Fan-2 logs a new entry with both. A null entity is logged as an empty
    // name.
    if (append && log && !log->selections.empty()) names = log->selections.back();
    for (const auto& e : selected) {
      ComponentPtr c;
      if (e) e->GetComponent(c);
      CZNQString name;
      if (c) c->GetName(name);
      names.push_back(name.str());
    }
    if (log) log->selections.push_back(names);
  }
  void GetPathName(CZNQString& out) override { out = CZNQString(path.c_str()); }
  void SetRootEntityLookup(bool on) override {
    lookup = on;
    // Counts switching on, not off; a caller that pairs the two calls adds one per pair.
    if (on && log) ++log->lookups;
  }
};

class App : public Answering<App, IZNQCADApp> {
 public:
  ModelDocPtr doc;
  void GetActiveDocument(ModelDocPtr& out) override { out = doc; }
};

class Host : public Answering<Host, IZNQUIImportProjectFromComponent> {
 public:
  boost::shared_ptr<App> app;
  std::shared_ptr<ProjectAssemblyLog> log;
  void GetProjects(const EntityPtr& entity, znq_shared_array<ProjectItemPtr>& out) override {
    // Cleared first, so a null entity or a component of another class yields an empty list. The
    // callback is reached only for a component that was recognised, before its projects are handed
    // out.
    out = {};
    ComponentPtr c;
    if (entity) entity->GetComponent(c);
    auto component = boost::dynamic_pointer_cast<Component>(c);
    if (!component) return;
    if (log->onList) log->onList(component->name);
    out = component->projects;
  }
  void GetCADApplication(boost::shared_ptr<IZNQCADApp>& out) override { out = app; }
  void BeginImport() override { ++log->begins; }
  void EndImport() override { ++log->ends; }
  void OpenDocument(const CZNQString& path) override { log->opened.push_back(path.str()); }
};

// Builds one component and, depth first, everything below it. The map of models is shared by the
// whole recursion, which is how instances in different branches find each other.
boost::shared_ptr<Component> Build(const ComponentPlan& plan, std::map<std::string, boost::shared_ptr<IZNQUnknown>>& models,
                                   const std::shared_ptr<ProjectAssemblyLog>& log) {
  auto c = boost::make_shared<Component>();
  c->name = plan.name;
  // Components with equal model text get one Model object; without that text the key is made from
  // the component's name. The reference stays usable because a std::map does not move its
  // elements.
  auto& model = models[plan.model.empty() ? "model of " + std::string(plan.name.begin(), plan.name.end()) : plan.model];
  if (!model) model = boost::make_shared<Model>();
  c->model = model;
  // The document is made per component, even for instances: Fan-1 and Fan-2 share a model and the
  // path /models/fan.part but have separate documents. These documents have no log and no
  // configuration, so selections in them go unrecorded and the root check in GetEntity does not
  // apply.
  auto doc = boost::make_shared<Doc>();
  doc->path = L"/models/" + (plan.model.empty() ? plan.name : std::wstring(plan.model.begin(), plan.model.end())) + L".part";
  c->doc = doc;
  for (const auto& p : plan.projects) c->projects.push_back(boost::make_shared<Item>(p, log));
  for (const auto& child : plan.children) c->children.push_back(Build(child, models, log));
  return c;
}

}  // namespace assembly_objects


ProjectAssembly MakeProjectAssembly(const ComponentPlan& root, const std::wstring& path, int documentType) {
  ProjectAssembly out;
  out.log = std::make_shared<ProjectAssemblyLog>();
  std::map<std::string, boost::shared_ptr<IZNQUnknown>> models;
  auto doc = boost::make_shared<assembly_objects::Doc>();
  doc->type = documentType;
  doc->path = path;
  doc->log = out.log;
  doc->configuration = boost::make_shared<assembly_objects::Configuration>();
  // The log must exist by now, because the project items take their pointer to it while the tree
  // is built. The map of models can go at the end of this function, as the components own their
  // models.
  doc->configuration->root = assembly_objects::Build(root, models, out.log);
  auto app = boost::make_shared<assembly_objects::App>();
  app->doc = doc;
  auto host = boost::make_shared<assembly_objects::Host>();
  host->app = app;
  host->log = out.log;
  out.host = host;
  return out;
}

ComponentPlan HeatsinkAssemblyPlan() {
  ComponentPlan fan{L"Fan-1", "fan", {{L"Fan curve", false, L"", false}, {L"Fan noise", false, L"", false}}, {}};
  // The copies keep the model text "fan", which makes the three fans instances of one model. Their
  // projects are copied too and become separate items, so importing the fan curve from Fan-1
  // leaves the one of Fan-2 not imported.
  ComponentPlan fan2 = fan, fan3 = fan;
  fan2.name = L"Fan-2";
  fan3.name = L"Fan-3";
  ComponentPlan housing{L"Housing", "housing", {}, {ComponentPlan{L"Bracket", "bracket", {}, {}},
                                                    ComponentPlan{L"Housing/Vent", "vent",
                                                                  {{L"Vent flow", false, L"Needs the fan curve", true}}, {}}}};
  return ComponentPlan{L"",
                       "assembly",
                       {},
                       {ComponentPlan{L"Board",
                                      "board",
                                      {{L"Board thermal", true, L"Imported", false}, {L"Board cold plate", false, L"", false}},
                                      {}},
                        fan, fan2, fan3, housing, ComponentPlan{L"Cable", "cable", {}, {}}}};
}

}  // namespace standin
