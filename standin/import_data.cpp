/*
 * Turns a plan of components, bodies and custom properties into live objects that a panel can
 * walk, and answers which data each one defines. The host hands out the model source, the model
 * its root component, and keys made by the model lead from a listed object back to its properties.
 * From these an item is built on request, and importing it leaves a record in a log. The model,
 * its components, the host and the caller share that one log, so hooks and failing owners set by
 * the caller after creation take effect at the next call.
 */
#include "standin/import_data.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

namespace standin {

namespace {

template <class T, class... I>
class Answering : public virtual IZNQUnknown, public I..., public boost::enable_shared_from_this<T>, public CZNQAPIBaseClass<T> {
 public:
  long QueryInterface(boost::any& request) override { return this->template AnswerQuery<IZNQUnknown, I...>(request); }
};

// A missing property and one with an empty value look the same to the caller.
std::wstring Property(const CustomProperties& properties, const std::wstring& name) {
  const auto found = properties.find(name);
  return found == properties.end() ? std::wstring() : found->second;
}

// The records of the properties "<prefix>.<name>", after a first record naming the data.
znq_shared_array<ImportDataRecord> Records(const CustomProperties& properties, const std::wstring& prefix,
                                           const std::wstring& firstName, const std::wstring& firstValue) {
  znq_shared_array<ImportDataRecord> records;
  ImportDataRecord first;
  first.name = CZNQString(firstName.c_str());
  first.value = CZNQString(firstValue.c_str());
  records.push_back(first);
  // The dot belongs to the prefix: with "Material." neither "Material" itself nor
  // "MaterialPerBody" becomes a record, while "Material.Density" gives the field "Density".
  const std::wstring lead = prefix + L".";
  // The map is sorted, so the records after the first come in order of property name, not in the
  // order the plan lists them.
  for (const auto& [name, value] : properties) {
    if (name.compare(0, lead.size(), lead) != 0) continue;
    ImportDataRecord record;
    const std::wstring field = name.substr(lead.size());
    record.name = CZNQString(field.c_str());
    // "?" stands for a value the host could not read; "Yes"/"No" fields are flags.
    record.error = value == L"?";
    record.isBoolean = value == L"Yes" || value == L"No";
    // Flags are rewritten as "1" for Yes and an empty value for No; "Source.Transient" = "No" thus
    // gives a boolean record with an empty value. Other values, "?" included, pass unchanged.
    record.value = CZNQString(record.isBoolean ? (value == L"Yes" ? L"1" : L"") : value.c_str());
    // rfind from position 0 can match only at the start, so this tests whether the field name
    // begins with "Default".
    record.grey = field.rfind(L"Default", 0) == 0;
    records.push_back(record);
  }
  return records;
}

bool HasPrefix(const CustomProperties& properties, const std::wstring& prefix) {
  const std::wstring lead = prefix + L".";
  for (const auto& entry : properties)
    if (entry.first.compare(0, lead.size(), lead) == 0) return true;
  return false;
}

// One importable piece of data. It holds its own copies of the strings, and an empty message means
// that it can be imported; ImportEntry relies on that.
class Item : public Answering<Item, ImportDataItem> {
 public:
  Item(int kind, std::wstring owner, std::wstring text, std::wstring message, znq_shared_array<ImportDataRecord> records)
      : kind_(kind), owner_(std::move(owner)), text_(std::move(text)), message_(std::move(message)),
        records_(std::move(records)) {}
  void GetKind(int& kind) override { kind = kind_; }
  void GetDisplayText(CZNQString& text) override { text = CZNQString(text_.c_str()); }
  void GetMessage(CZNQString& message) override { message = CZNQString(message_.c_str()); }
  void GetRecords(znq_shared_array<ImportDataRecord>& records) override { records = records_; }
  const std::wstring& Owner() const { return owner_; }
  int Kind() const { return kind_; }
  const std::wstring& Message() const { return message_; }
  // Lasting for this object: once a message is set, later imports of the same item are refused.
  // Listing the entry again makes a new item without it.
  void Fail(std::wstring message) { message_ = std::move(message); }

 private:
  int kind_;
  std::wstring owner_, text_, message_;
  znq_shared_array<ImportDataRecord> records_;
};

// The data of one kind that the properties define; empty when they define none.
boost::shared_ptr<ImportDataItem> MakeItem(int kind, const std::wstring& owner, const CustomProperties& properties) {
  if (kind == import_kind::kMaterial) {
    const std::wstring name = Property(properties, L"Material");
    // The name decides: "Material.Density" without a "Material" property defines no material.
    if (name.empty()) return {};
    // An unknown name still yields an item, so that it can be listed with its reason.
    // "Polycarbonate" gets the message that it is not in the database, and ImportEntry then
    // refuses it.
    const std::wstring message =
        IsKnownMaterial(name) ? std::wstring() : L"\"" + name + L"\" is not in the engineering database";
    return boost::make_shared<Item>(kind, owner, name, message, Records(properties, L"Material", L"Material", name));
  }
  if (kind == import_kind::kVolumeSource) {
    if (!HasPrefix(properties, L"Source")) return {};
    // The power serves as display text, such as "12 W"; a source without one shows "Source".
    std::wstring text = Property(properties, L"Source.Power");
    if (text.empty()) text = L"Source";
    return boost::make_shared<Item>(kind, owner, text, std::wstring(), Records(properties, L"Source", L"Volume source", owner));
  }
  if (kind == import_kind::kPcb) {
    if (!HasPrefix(properties, L"PCB")) return {};
    // Four layers read "PCB, 4 layers"; without a layer count the text is just "PCB".
    const std::wstring layers = Property(properties, L"PCB.Layers");
    const std::wstring text = layers.empty() ? std::wstring(L"PCB") : L"PCB, " + layers + L" layers";
    return boost::make_shared<Item>(kind, owner, text, std::wstring(), Records(properties, L"PCB", L"PCB", owner));
  }
  return {};
}

// Carries no interface beyond IZNQUnknown; the model and the host recognise it by dynamic_cast.
class Body : public Answering<Body> {
 public:
  explicit Body(ImportBodyPlan plan) : plan(std::move(plan)) {}
  ImportBodyPlan plan;
};

class Component : public Answering<Component, ModelComponent> {
 public:
  Component(const ImportComponentPlan& p, std::shared_ptr<ImportDataLog> log) : plan(p), log_(std::move(log)) {
    for (const auto& b : p.bodies) bodies.push_back(boost::make_shared<Body>(b));
    // The nested plans are dropped from this copy only. The bodies have just become objects, and
    // Build takes the children from the plan it was passed, so nothing is lost.
    plan.children.clear();
    plan.bodies.clear();
  }
  void GetName(CZNQString& name) override { name = CZNQString(plan.name.c_str()); }
  void GetChildren(znq_shared_array<ModelComponentPtr>& out) override {
    // Runs in the caller's thread before the list is handed over, so a hook that blocks here holds
    // up the listing.
    if (log_->onChildren) log_->onChildren(plan.name);
    out = children;
  }
  void GetBodies(int kind, znq_shared_array<boost::shared_ptr<IZNQUnknown>>& out) override {
    // The output is emptied first, so kinds other than 0 give an empty list rather than the
    // caller's old contents.
    out = {};
    if (kind == 0)
      for (const auto& body : bodies) out.push_back(body);
  }
  ImportComponentPlan plan;  ///< the component's own properties (children and bodies are objects)
  // Empty after construction; Model::Build fills it.
  znq_shared_array<ModelComponentPtr> children;
  std::vector<boost::shared_ptr<Body>> bodies;

 private:
  std::shared_ptr<ImportDataLog> log_;
};

// Identity of a component or body. GetKey makes a new key at each call, so keys must be compared
// with IsSame, not by pointer.
class Key : public Answering<Key, ModelItemKey> {
 public:
  Key(const void* node, std::wstring name, ModelComponentPtr component)
      : node(node), name(std::move(name)), component_(std::move(component)) {}
  bool IsSame(const ModelItemKeyPtr& other) override {
    // A null key or one of another class casts to null and counts as different.
    const auto* key = dynamic_cast<const Key*>(other.get());
    return key && key->node == node;
  }
  void GetComponent(ModelComponentPtr& out) override { out = component_; }
  // Used only as an address to compare, never dereferenced. A component's key also holds the
  // component and keeps it alive; a body's key does not hold its body.
  const void* node;
  std::wstring name;

 private:
  ModelComponentPtr component_;
};

class BodyRef : public Answering<BodyRef, DocumentBodyRef> {
 public:
  explicit BodyRef(boost::shared_ptr<IZNQUnknown> body) : body_(std::move(body)) {}
  void GetBody(boost::shared_ptr<IZNQUnknown>& out) override { out = body_; }

 private:
  boost::shared_ptr<IZNQUnknown> body_;
};

class Model : public Answering<Model, ImportModel, ImportModelRoot, ImportModelSource> {
 public:
  Model(const ImportModelPlan& plan, std::shared_ptr<ImportDataLog> log) : plan_(plan), log_(std::move(log)) {
    root_ = Build(plan.root);
    // The tree now lives in the component objects; the kept plan serves only for the path,
    // document type, kinds and log settings.
    plan_.root = {};
  }
  int GetDocumentType() override { return plan_.documentType; }
  void GetRoot(boost::shared_ptr<ImportModelRoot>& out) override {
    // Shares ownership with the model itself, so the returned interface keeps the whole model
    // alive. This needs a model already owned by a shared_ptr and would fail inside the
    // constructor.
    out = boost::shared_ptr<ImportModelRoot>(shared_from_this(), static_cast<ImportModelRoot*>(this));
  }
  void GetRootComponent(ModelComponentPtr& out) override { out = root_; }
  void GetDocumentBodies(znq_shared_array<boost::shared_ptr<DocumentBodyRef>>& out) override {
    out = {};
    // Takes the root's own bodies whatever the document type; bodies of child components are not
    // included.
    for (const auto& body : root_->bodies) out.push_back(boost::make_shared<BodyRef>(body));
  }
  ModelItemKeyPtr GetKey(const boost::shared_ptr<IZNQUnknown>& object) override {
    if (auto* component = dynamic_cast<Component*>(object.get())) {
      // The flag counts for this object alone: in the sample "Cable" has no key, yet its child
      // "Plug" gets one.
      if (!component->plan.known) return {};
      return boost::make_shared<Key>(component, component->plan.name,
                                     boost::dynamic_pointer_cast<ModelComponent>(component->shared_from_this()));
    }
    if (auto* body = dynamic_cast<Body*>(object.get())) {
      if (!body->plan.known) return {};
      // No component goes with a body's key, so GetItemEntry finds nothing for it and body data
      // must be asked for through GetBodyEntry.
      return boost::make_shared<Key>(body, body->plan.name, ModelComponentPtr());
    }
    return {};
  }
  void SetTopLevelLookup(bool on) override {
    // Counts only the calls that switch the lookup on.
    if (on) ++log_->topLevelLookups;
  }
  void GetPathName(CZNQString& path) override { path = CZNQString(plan_.path.c_str()); }
  void SelectInHost(const znq_shared_array<ModelItemKeyPtr>& keys, bool, int& result) override {
    std::vector<std::wstring> names;
    // Null and foreign keys are skipped, so the result may be smaller than the number of keys. A
    // selection without names is still logged.
    for (const auto& key : keys)
      if (auto* k = dynamic_cast<Key*>(key.get())) names.push_back(k->name);
    log_->selections.push_back(names);
    result = static_cast<int>(names.size());
  }
  boost::shared_ptr<ImportModel> GetModel() override {
    return boost::shared_ptr<ImportModel>(shared_from_this(), static_cast<ImportModel*>(this));
  }
  const ImportModelPlan& Plan() const { return plan_; }

 private:
  // Builds the tree depth first and keeps the plan's order of children.
  boost::shared_ptr<Component> Build(const ImportComponentPlan& plan) {
    auto component = boost::make_shared<Component>(plan, log_);
    for (const auto& child : plan.children) component->children.push_back(Build(child));
    return component;
  }
  ImportModelPlan plan_;
  std::shared_ptr<ImportDataLog> log_;
  boost::shared_ptr<Component> root_;
};

class Host : public Answering<Host, IZNQUIImportDataFromModel> {
 public:
  Host(boost::shared_ptr<Model> model, std::shared_ptr<ImportDataLog> log) : model_(std::move(model)), log_(std::move(log)) {}
  void GetModelSource(boost::shared_ptr<ImportModelSource>& source) override {
    // Tied to the model's ownership, not the host's, so the source stays valid after the host is
    // released.
    source = boost::shared_ptr<ImportModelSource>(model_, static_cast<ImportModelSource*>(model_.get()));
  }
  void GetKinds(znq_shared_array<int>& kinds) override { kinds = znq_shared_array<int>(model_->Plan().kinds); }
  void GetItemEntry(const ModelItemKeyPtr& key, int kind, ImportDataEntry& entry) override {
    ModelComponentPtr component;
    if (key) key->GetComponent(component);
    auto* c = dynamic_cast<Component*>(component.get());
    // With no key, or the key of a body, the entry is left as the caller passed it.
    if (!c) return;
    entry.item = MakeItem(kind, c->plan.name, c->plan.properties);
  }
  void GetBodyEntry(const boost::shared_ptr<IZNQUnknown>& body, const CZNQString&, ImportDataEntry& entry,
                    CZNQString& rowText) override {
    auto* b = dynamic_cast<Body*>(body.get());
    if (!b) return;
    rowText = CZNQString(b->plan.name.c_str());
    // Bodies offer material data only; source or PCB properties on a body are not listed.
    entry.item = MakeItem(import_kind::kMaterial, b->plan.name, b->plan.properties);
  }
  bool HasPerBodyData(const ModelItemKeyPtr& key) override {
    ModelComponentPtr component;
    if (key) key->GetComponent(component);
    auto* c = dynamic_cast<Component*>(component.get());
    // Only the exact value "Yes" counts; a null key or a body's key gives false.
    return c && Property(c->plan.properties, L"MaterialPerBody") == L"Yes";
  }
  void GetComponentBodyGroup(const ModelItemKeyPtr& key, CZNQString& group) override {
    auto* k = dynamic_cast<Key*>(key.get());
    // The joined string is a temporary that lives until the end of this statement, so its c_str()
    // must be consumed here and not kept in a pointer.
    group = CZNQString(k ? (L"Bodies of " + k->name).c_str() : L"Bodies");
  }
  void GetDocumentBodyGroup(const boost::shared_ptr<ImportModel>&, CZNQString& group) override {
    group = CZNQString(L"Part bodies");
  }
  // Succeeds only if the item has no message, its owner is not among the failing ones and at least
  // one target key is recognised.
  void ImportEntry(const boost::shared_ptr<ImportDataItem>& item, const znq_shared_array<ModelItemKeyPtr>& targets,
                   bool& ok) override {
    auto* i = dynamic_cast<Item*>(item.get());
    ok = false;
    // A null or foreign item reports failure without a log record and without running the hook.
    if (!i) return;
    ImportDataLog::Import record;
    record.owner = i->Owner();
    record.kind = i->Kind();
    for (const auto& key : targets)
      if (auto* k = dynamic_cast<Key*>(key.get())) record.targets.push_back(k->name);
    ok = i->Message().empty() && !log_->failing.count(i->Owner()) && !record.targets.empty();
    // An existing message is kept, so an unknown material still shows its own reason. An import
    // without recognised targets also ends up here and marks the item as failed.
    if (!ok && i->Message().empty()) i->Fail(L"The data of " + i->Owner() + L" could not be applied");
    record.ok = ok;
    log_->imports.push_back(record);
    // Runs after the record is stored, so the hook already finds this import at the end of the
    // log.
    if (log_->onImport) log_->onImport(record.owner);
  }
  void EndImport() override { ++log_->endImports; }
  void GetLogFile(bool& write, CZNQString& path) override {
    write = model_->Plan().writeLog;
    path = CZNQString(model_->Plan().logPath.c_str());
  }

 private:
  boost::shared_ptr<Model> model_;
  std::shared_ptr<ImportDataLog> log_;
};

}  // namespace

bool IsKnownMaterial(const std::wstring& name) {
  // Built once at the first call. Names must match exactly, including case: "copper" is not known.
  static const std::set<std::wstring> known{L"Aluminium", L"Copper", L"Steel", L"FR4", L"Polyamide", L"Kühlpaste"};
  return known.count(name) > 0;
}

ImportDataHost MakeImportDataHost(const ImportModelPlan& plan) {
  auto log = std::make_shared<ImportDataLog>();
  auto model = boost::make_shared<Model>(plan, log);
  ImportDataHost out;
  out.host = boost::make_shared<Host>(model, log);
  out.log = log;
  return out;
}

// Covers the different outcomes of a listing: several kinds on one component, a refused material,
// materials per body, a component without a key and one without data.
ImportModelPlan SampleImportAssembly() {
  const CustomProperties aluminium{{L"Material", L"Aluminium"},
                                   {L"Material.Conductivity", L"237 W/(m*K)"},
                                   {L"Material.Density", L"2700 kg/m^3"}};
  const CustomProperties steel{{L"Material", L"Steel"},
                               {L"Material.Conductivity", L"16 W/(m*K)"},
                               {L"Material.Density", L"7900 kg/m^3"}};
  ImportModelPlan plan;
  plan.path = L"C:\\models\\enclosure.rev2\\enclosure.asm";
  plan.root.name = L"";
  ImportComponentPlan housing{L"Housing", aluminium, {}, {}};
  // Defines both a volume source and a PCB but no material: "PCB.Dielectric" and "PCB.Conductor"
  // are only records of the PCB item.
  ImportComponentPlan board{L"Board",
                            {{L"PCB.Layers", L"4"},
                             {L"PCB.Conductor", L"Copper"},
                             {L"PCB.Dielectric", L"FR4"},
                             {L"Source.Power", L"12 W"},
                             {L"Source.Transient", L"No"}},
                            {},
                            {}};
  ImportComponentPlan fan{L"Fan", steel, {}, {}};
  fan.children.push_back({L"Fan/Rotor", {{L"Material", L"Polycarbonate"}}, {}, {}});
  fan.children.push_back({L"Fan/Frame", steel, {}, {}});
  // The component has a material of its own besides those of its bodies, so GetItemEntry still
  // returns "Copper" for it; HasPerBodyData tells the caller to ask per body.
  ImportComponentPlan sink{L"Heat sink", {{L"MaterialPerBody", L"Yes"}, {L"Material", L"Copper"}}, {}, {}};
  sink.bodies.push_back({L"Base", {{L"Material", L"Copper"}, {L"Material.Conductivity", L"398 W/(m*K)"}}});
  sink.bodies.push_back({L"Fins", aluminium});
  ImportComponentPlan cable{L"Cable", {}, {}, {}};
  cable.known = false;
  cable.children.push_back({L"Plug", {{L"Material", L"Copper"}}, {}, {}});
  ImportComponentPlan screw{L"Screw", {}, {}, {}};
  // The components are copied here, so changes to the local variables must come before this line.
  plan.root.children = {housing, board, fan, sink, cable, screw};
  return plan;
}

}  // namespace standin
