/*
 * Builds a project and the host object of one equation goal from a JSON document, and works out
 * the values its expressions can refer to. A setup links both to one store: edits collect in the
 * host object's own copy of the goal, Apply checks the expression and writes the copy to the
 * store, and the project's goal list then shows it. Quantities are named by tokens in braces; the
 * map of tokens and values built from the document supplies the names Apply accepts and can be
 * passed on to evaluate an expression.
 */
#include "standin/equation_goals.h"

#include <fstream>
#include <set>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/expr/expression_parser.h"
#include "platform/units/units_converter.h"
#include "platform/znq/znq_unknown.h"
#include "standin/host_data_files.h"
#include "standin/host_selection.h"
#include "standin/solver/standin_model.h"

namespace standin {

namespace {

// Reads a member as text. A missing member gives an empty string, and one that is not a string
// gives its JSON text, so an id written as the number 12 reads as "12" and can still form a token.
std::wstring W(const Json& j, const char* key) {
  if (!j.contains(key)) return {};
  const auto& v = j[key];
  if (v.is_string()) return platform::FromUtf8(v.get<std::string>());
  return platform::FromUtf8(platform::DumpJson(v));
}
// A missing member and one that is not a number both read as 0; callers that must tell these from
// a real 0 have to check first.
double D(const Json& j, const char* key) {
  return j.contains(key) && j[key].is_number() ? j[key].get<double>() : 0.0;
}
// Returns a reference, so the document must outlive the loop over it. The empty array is static
// for the same reason, and lets callers loop without testing whether the list is there.
const Json& Arr(const Json& doc, const char* key) {
  static const Json empty = Json::array();
  return doc.contains(key) && doc[key].is_array() ? doc[key] : empty;
}

template <class T, class... I>
using Object = host_selection::Object<T, I...>;
using host_selection::Set;
using Body = host_selection::TopolBody;
using Face = host_selection::TopolFace;

class Goal : public Object<Goal, IZNQUIGoal> {
 public:
  Goal(std::wstring name, std::wstring id, int units) : name_(std::move(name)), id_(std::move(id)), units_(units) {}
  CZNQString GetName() override { return name_; }
  CZNQString GetId() override { return id_; }
  int GetUnitsType() override { return units_; }

 private:
  std::wstring name_, id_;
  int units_;
};

class Feature : public Object<Feature, IZNQUIFeature> {
 public:
  Feature(std::wstring name, std::wstring id) : name_(std::move(name)), id_(std::move(id)) {}
  CZNQString GetFeatureName() override { return name_; }
  CZNQString GetId() override { return id_; }

 private:
  std::wstring name_, id_;
};

// Joins the goals of the document, fixed when the setup is made, with the equation goals now in
// the store.
class Goals : public Object<Goals, GoalManager> {
 public:
  std::vector<boost::shared_ptr<IZNQUIGoal>> goals;
  std::shared_ptr<EquationGoalStore> store;
  void GetGoals(znq_shared_array<boost::shared_ptr<IZNQUIGoal>>& out) override {
    out = znq_shared_array<boost::shared_ptr<IZNQUIGoal>>();
    for (const auto& g : goals) out.push_back(g);
    // Equation goals are wrapped anew on each call, so a change in the store shows at the next
    // call. Two calls return different objects for the same goal; match them by id, not by
    // pointer.
    for (const auto& e : store->goals) out.push_back(boost::make_shared<Goal>(e.name, e.id, e.units));
  }
  // Looks through both kinds of goals, since it goes by the merged list. The match is exact,
  // including case; a null name counts as unused, and the first argument plays no part.
  bool IsNameUsed(const wchar_t*, const wchar_t* name) override {
    znq_shared_array<boost::shared_ptr<IZNQUIGoal>> all;
    GetGoals(all);
    for (const auto& g : all)
      if (name && g->GetName().str() == name) return true;
    return false;
  }
};

}  // namespace

class StandinEntity : public Object<StandinEntity, HostEntity> {
 public:
  StandinEntity(int type, int number, std::wstring reference, boost::shared_ptr<IZNQUnknown> topology)
      : type(type), number(number), reference(std::move(reference)), topology_(std::move(topology)) {}
  long GetType(int& out) override {
    out = type;
    return 0;
  }
  // Gives back a fresh list of one object, or an empty one with the same success code when the
  // entity has no topology.
  long GetTopology(znq_shared_array<boost::shared_ptr<IZNQUnknown>>& objects) override {
    objects = znq_shared_array<boost::shared_ptr<IZNQUnknown>>();
    if (topology_) objects.push_back(topology_);
    return 0;
  }
  int type, number;
  std::wstring reference;

 private:
  boost::shared_ptr<IZNQUnknown> topology_;
};

// The host's selection, its calls kept in its own log.
class StandinHostSelection : public host_selection::Selection {
 public:
  StandinHostSelection() : host_selection::Selection(log) {}
  std::vector<std::string> log;
};

namespace {

class Provider : public Object<Provider, IZNQHostSelectionProvider> {
 public:
  boost::shared_ptr<HostSelection> selection;
  boost::shared_ptr<HostSelection> GetHostSelection() override { return selection; }
};

class ProjectEvents : public Object<ProjectEvents, IZNQProjectSelectionEvents> {
 public:
  boost::signals2::signal<void(const boost::shared_ptr<IZNQUnknown>&, bool&)> signal;
  boost::signals2::connection Connect(const Slot& slot) override { return signal.connect(slot); }
};

// One object answers for the settings, the options, their flags and the body check, so the project
// can return the same pointer for three of its getters.
class Settings : public Object<Settings, AnalysisSettings, OptionsRoot, OptionFlags, BodyClassifier> {
 public:
  bool HasSolidQuantities() override { return true; }
  bool HasSolidQuantitiesEx() override { return false; }
  bool IsSecondMode() override { return false; }
  // The pointer shares the count of the object that already owns itself. Making a new shared
  // pointer from the raw address would start a second count and delete the object twice.
  boost::shared_ptr<OptionFlags> GetOptionFlags() override { return boost::shared_ptr<OptionFlags>(shared_from_this(), this); }
  bool IsModeChoiceEnabled() override { return false; }
  // The heatsink's body is solid: the analysis takes it in.
  long Accepts(const boost::shared_ptr<HostEntity>&, int, bool& accepted) override {
    accepted = true;
    return 0;
  }
};

class Project : public Object<Project, IZNQGUIProject> {
 public:
  Json doc;
  boost::shared_ptr<Goals> goals = boost::make_shared<Goals>();
  boost::shared_ptr<IZNQUIUnitsConverter> units = znq_units::MakeUnitsConverter();
  boost::shared_ptr<ProjectEvents> events = boost::make_shared<ProjectEvents>();
  boost::shared_ptr<Settings> settings = boost::make_shared<Settings>();
  std::vector<boost::shared_ptr<StandinEntity>> entities;

  boost::shared_ptr<IZNQFeatureList> GetFeatureList() override { return {}; }
  boost::shared_ptr<GoalManager> GetGoalManager() override { return goals; }
  boost::shared_ptr<IZNQUIUnitsConverter> GetUnitsConverter() override { return units; }
  // A quantity counts as available when the units converter has a name for it.
  bool IsQuantityAvailable(int quantity) override { return !units->GetUnitsName(quantity).empty(); }
  boost::shared_ptr<IZNQProjectSelectionEvents> GetSelectionEvents() override { return events; }
  long WriteDataFile(const wchar_t* path, int request) override {
    return WriteHostDataFile(doc, "Default", request, platform::PathFromWide(path ? path : L"")) ? 0 : znq_result::failed;
  }
  long GetReferenceText(const boost::shared_ptr<IZNQUnknown>& object, CZNQString& text, int) override {
    // Objects are matched by address. The cast goes through HostEntity, the route FindObject uses
    // too, because an object with several interfaces can have more than one base address; an
    // object returned by FindObject is therefore recognised here. A null or unknown object clears
    // the text and fails.
    for (const auto& e : entities)
      if (object && static_cast<IZNQUnknown*>(static_cast<HostEntity*>(e.get())) == object.get()) {
        text = e->reference;
        return 0;
      }
    text = CZNQString();
    return znq_result::failed;
  }
  // The reverse of GetReferenceText: "FACE:Heatsink-1:3" leads to the third face. The text must
  // match in full, and an unknown one gives null.
  boost::shared_ptr<IZNQUnknown> FindObject(const CZNQString& text) override {
    for (const auto& e : entities)
      if (e->reference == text.str()) return boost::shared_ptr<IZNQUnknown>(e, static_cast<HostEntity*>(e.get()));
    return {};
  }
  bool HasDimension(const CZNQString& name) override {
    for (const auto& d : Arr(doc, "dimensions"))
      if (W(d, "name") == name.str()) return true;
    return false;
  }
  boost::shared_ptr<AnalysisSettings> GetAnalysisSettings() override { return settings; }
  boost::shared_ptr<OptionsRoot> GetOptionsRoot() override { return settings; }
  boost::shared_ptr<BodyClassifier> GetBodyClassifier() override { return settings; }
};

// Holds the goal being edited. The setters change this copy alone, so the store keeps its earlier
// state until Apply succeeds.
class Host : public Object<Host, IZNQUIEquationGoalUserInterface> {
 public:
  std::shared_ptr<EquationGoalStore> store;
  EquationGoalRecord goal;
  bool existing = false;
  boost::shared_ptr<Provider> provider = boost::make_shared<Provider>();
  std::function<std::map<std::wstring, double>()> tokens;
  std::vector<std::wstring> references;  ///< of the model's faces and bodies

  long GetExpression(CZNQString& expression) override {
    expression = goal.expression;
    return 0;
  }
  long SetExpression(const wchar_t* expression) override {
    goal.expression = expression ? expression : L"";
    return 0;
  }
  long Apply() override {
    // A goal whose expression names something the project does not know, or does not compile,
    // is refused: the panel stays open.
    auto parser = CreateExpressionParser();
    // The tokens are fetched anew here, which reads the document again, so names added to it since
    // the panel opened are accepted. The values do not matter at this point, just the names.
    for (const auto& [token, value] : tokens()) parser->Declare(token.c_str());
    // Areas and volumes of the model's faces and bodies are the core's to measure.
    for (const auto& reference : references)
      for (const wchar_t* key : {L"FLUID_AREA", L"SOLID_AREA", L"CAD_AREA", L"FLUID_VOLUME", L"SOLID_VOLUME", L"CAD_VOLUME"})
        parser->Declare((L"{" + std::wstring(key) + L":" + reference + L"}").c_str());
    // On refusal the store is untouched and the edited copy is kept, so the user can correct the
    // expression and apply again.
    if (goal.expression.empty() || !parser->Check(goal.expression.c_str())) return znq_result::failed;
    // The id decides between replacing and adding. A new goal is added by its first Apply and
    // replaced by later ones, so applying twice does not leave two goals.
    for (auto& stored : store->goals)
      if (stored.id == goal.id) {
        stored = goal;
        return 0;
      }
    store->goals.push_back(goal);
    return 0;
  }
  // There is nothing to undo, since unapplied edits live in this object; a goal already applied
  // stays in the store.
  long Cancel() override { return 0; }
  long GetSelectionProvider(boost::shared_ptr<IZNQHostSelectionProvider>& out) override {
    out = provider;
    return 0;
  }
  long GetOptionalButtonFlag(bool& show) override {
    show = true;
    return 0;
  }
  long GetToolbarFlag(bool& flag) override {
    flag = false;
    return 0;
  }
  long GetUnitsType(int& units) override {
    units = goal.units;
    return 0;
  }
  long SetUnitsType(int units) override {
    goal.units = units;
    return 0;
  }
  // Replaces the earlier references with pairs matched by position. The loop ends at the shorter
  // list, so three internal names with two display names give two pairs.
  long SetReferences(const znq_shared_array<CZNQString>& internalNames, const znq_shared_array<CZNQString>& displayNames) override {
    goal.references.clear();
    for (std::size_t i = 0; i < std::min(internalNames.size(), displayNames.size()); ++i)
      goal.references.emplace_back(internalNames[i].str(), displayNames[i].str());
    return 0;
  }
  long GetReferences(znq_shared_array<CZNQString>& internalNames, znq_shared_array<CZNQString>& displayNames) override {
    for (const auto& [internal, display] : goal.references) {
      internalNames.push_back(CZNQString(internal));
      displayNames.push_back(CZNQString(display));
    }
    return 0;
  }
  long GetOption(bool& option) override {
    option = goal.option;
    return 0;
  }
  long SetOption(bool option) override {
    goal.option = option;
    return 0;
  }
  long GetName(CZNQString& name) override {
    name = goal.name;
    return 0;
  }
  long SetName(const wchar_t* name) override {
    goal.name = name ? name : L"";
    return 0;
  }
  long GetGoalId(CZNQString& id) override {
    id = goal.id;
    return 0;
  }
  // An entity of another class, or a null one, gives an empty list and still reports success.
  long GetEntityNumbers(const boost::shared_ptr<HostEntity>& entity, znq_shared_array<int>& numbers) override {
    numbers = znq_shared_array<int>();
    if (auto* e = dynamic_cast<StandinEntity*>(entity.get())) numbers.push_back(e->number);
    return 0;
  }
};

// Returns no value when the file can't be opened or does not parse, with the reason in the error
// text. Parser exceptions end here, so callers need just one test.
std::optional<Json> ReadDocument(const std::filesystem::path& document, std::string& error) {
  std::ifstream in(document);
  if (!in) {
    error = "cannot read " + document.string();
    return std::nullopt;
  }
  try {
    return platform::ParseJson<Json>(in);
  } catch (const std::exception& e) {
    error = std::string("the document is no JSON: ") + e.what();
    return std::nullopt;
  }
}

}  // namespace

// Wires up a setup for editing the stored goal with the given id, or for a new goal when the id is
// empty or not in the store. Passing the same store to later setups carries the goals over; a null
// store is replaced by an empty one. An unreadable document gives no setup.
std::optional<EquationGoalSetup> MakeEquationGoalSetup(const std::filesystem::path& document,
                                                       std::shared_ptr<EquationGoalStore> store,
                                                       const std::wstring& editedId, std::string& error) {
  auto doc = ReadDocument(document, error);
  if (!doc) return std::nullopt;
  if (!store) store = std::make_shared<EquationGoalStore>();
  auto project = boost::make_shared<Project>();
  project->doc = std::move(*doc);
  project->goals->store = store;
  for (const auto& g : Arr(project->doc, "goals"))
    project->goals->goals.push_back(
        boost::make_shared<Goal>(W(g, "name"), W(g, "uuid"), g.contains("kind") ? g["kind"].get<int>() : 42));
  // The six faces and the body entity share this one body object, so going from a face to its body
  // arrives at the object that the body entity holds.
  auto body = boost::make_shared<Body>(L"Heatsink-1");
  for (int n = 1; n <= 6; ++n)
    project->entities.push_back(boost::make_shared<StandinEntity>(2, n, L"FACE:Heatsink-1:" + std::to_wstring(n),
                                                                  boost::make_shared<Face>(body)));
  project->entities.push_back(boost::make_shared<StandinEntity>(76, 1, L"BODY:Heatsink-1", body));
  auto host = boost::make_shared<Host>();
  host->store = store;
  // The path is copied for the callback, which lives as long as the host object and so outlasts
  // the argument.
  const auto path = document;
  host->tokens = [path] { return EquationGoalValues(path, {}); };
  for (const auto& stored : store->goals)
    if (!editedId.empty() && stored.id == editedId) {
      host->goal = stored;
      host->existing = true;
    }
  if (!host->existing) {
    // The number follows the size of the store: the first goal gets EQ-1, and with two stored
    // goals the next is EQ-3. Goals must therefore not be taken out of the store between setups,
    // or an id could come back and Apply would replace the goal that has it.
    host->goal.id = L"EQ-" + std::to_wstring(store->goals.size() + 1);
  }
  // Must come after the entities are added, as Apply accepts areas and volumes for the references
  // copied here and no others.
  for (const auto& e : project->entities) host->references.push_back(e->reference);
  auto selection = boost::make_shared<StandinHostSelection>();
  host->provider->selection = selection;
  EquationGoalSetup setup;
  setup.project = project;
  setup.hostObject = host;
  setup.selection = selection;
  setup.store = store;
  for (const auto& e : project->entities) setup.entities.push_back(e);
  return setup;
}

// The entity is added before the change is announced, so a listener that reads the picked list
// finds it there.
void EquationGoalSetup::Pick(const boost::shared_ptr<HostEntity>& entity) {
  if (!selection) return;
  selection->picked.push_back(entity);
  selection->changed();
}

// Plays a selection made in the project by raising its event. The listeners can set the flag, but
// its value is not passed back to the caller.
void EquationGoalSetup::SelectInProject(const boost::shared_ptr<IZNQUnknown>& object) {
  auto* p = dynamic_cast<Project*>(project.get());
  bool flag = false;
  if (p) p->events->signal(object, flag);
}

// Searches the goals of the document by exact name and returns the first match, or null. Equation
// goals in the store are not searched.
boost::shared_ptr<IZNQUnknown> EquationGoalSetup::Goal(const std::wstring& name) const {
  auto* p = dynamic_cast<Project*>(project.get());
  if (!p) return {};
  for (const auto& g : p->goals->goals)
    if (g->GetName().str() == name) return g;
  return {};
}

// Finds a feature by its id in the document's groups and wraps it in a new object on each call.
// The class is named with its namespace because inside this method the plain name means the method
// itself.
boost::shared_ptr<IZNQUnknown> EquationGoalSetup::Feature(const std::wstring& id) const {
  auto* p = dynamic_cast<Project*>(project.get());
  if (!p) return {};
  for (const auto& group : Arr(p->doc, "features"))
    for (const auto& item : Arr(group, "items"))
      if (W(item, "uuid") == id) return boost::make_shared<standin::Feature>(W(item, "name"), id);
  return {};
}

std::vector<std::string> EquationGoalSetup::SelectionLog() const { return selection ? selection->log : std::vector<std::string>(); }

// Builds the map from token to value. A document that can't be read gives an empty map, and the
// reason is dropped.
std::map<std::wstring, double> EquationGoalValues(const std::filesystem::path& document,
                                                  const std::map<std::wstring, double>& finalGoalValuesByName) {
  std::map<std::wstring, double> values;
  std::string error;
  const auto doc = ReadDocument(document, error);
  if (!doc) return values;
  for (const auto& g : Arr(*doc, "goals")) {
    // The final value is looked up by the goal's name, but the token is made from its id. A goal
    // Tmax with id g1 and a final value of 85 gives {g1} = 85; without a final value the token is
    // still there, at 0.
    const auto found = finalGoalValuesByName.find(W(g, "name"));
    values[L"{" + W(g, "uuid") + L"}"] = found == finalGoalValuesByName.end() ? 0.0 : found->second;
  }
  for (const auto& u : Arr(*doc, "userParameters")) values[L"{" + W(u, "uuid") + L"}"] = D(u, "value");
  for (const auto& d : Arr(*doc, "dimensions")) values[L"{DIMENSION:" + W(d, "name") + L"}"] = D(d, "value");
  // A variable's token names its document as well, such as {CAD_VARIABLE:Fan:width}, so variables
  // of the same name in two documents stay apart.
  for (const auto& v : Arr(*doc, "variables"))
    values[L"{CAD_VARIABLE:" + W(v, "document") + L":" + W(v, "name") + L"}"] = D(v, "value");
  // Feature tokens join the group's type, the item's id, and the parameter's type and id.
  // Parameters without a numeric value are left out, unlike the lists above, where such a value
  // becomes 0 and the token remains.
  for (const auto& group : Arr(*doc, "features"))
    for (const auto& item : Arr(group, "items"))
      for (const auto& p : Arr(item, "parameters"))
        if (p.contains("value") && p["value"].is_number())
          values[L"{" + W(group, "type") + L":" + W(item, "uuid") + L":" + W(p, "type") + L":" + W(p, "id") + L"}"] =
              D(p, "value");
  return values;
}

std::optional<double> EvaluateEquationGoal(const std::wstring& expression, const std::map<std::wstring, double>& values,
                                           std::string& error) {
  auto parser = CreateExpressionParser();
  // The tokens are declared and given their values before compiling, so that the compiler knows
  // the names it meets in the expression.
  for (const auto& [token, value] : values) {
    parser->Declare(token.c_str());
    parser->Set(token.c_str(), value);
  }
  const auto compiled = parser->Compile(expression.c_str());
  if (!compiled) {
    error = "the expression does not compile";
    return std::nullopt;
  }
  const ExpressionValue result = parser->Evaluate(compiled, nullptr);
  // An expression can compile and still yield no valid number, so this is tested separately and
  // has its own message. The value is read only after this test.
  if (!result.valid) {
    error = "the expression has no value";
    return std::nullopt;
  }
  return result.value;
}

}  // namespace standin
