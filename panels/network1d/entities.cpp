/*
 * Gives the network's entities their behaviour on top of double dispatch: Accept hands an entity
 * to a visitor as its own class, and the visitors here reduce that to a component, a transition or
 * a junction. The downcasts run a catching visitor over an entity and return the pointer it kept,
 * so no run-time type information is needed. Constructors reject unusable coordinates and
 * diameters by throwing, so an entity with those faults never comes into being. Entities owns the
 * lines and junctions and indexes their components by id once, while it is built.
 */
#include "panels/network1d/entities.h"

#include <atomic>
#include <cmath>
#include <numbers>
#include <sstream>

#include "platform/base/text.h"

namespace cad_abstraction::yk {

// Only NaN is refused; an infinite coordinate passes this check.
Node::Node(double x, double y, double z) : point_{x, y, z} {
  if (std::isnan(x) || std::isnan(y) || std::isnan(z)) {
    std::ostringstream text;
    text << "Could not create a node with coordinates: " << x << "," << y << "," << z;
    throw cad_abstraction::error(text.str());
  }
}

namespace {
std::atomic<std::uint64_t> g_components_made{0};
}  // namespace

// The counter is raised before it is read, so the first component gets 1 and no two share a
// number, even when made on several threads. JunctionMap depends on this: keys with equal numbers
// would count as one junction.
Component::Component(std::vector<Sample>&& samples)
    : samples_(std::move(samples)), creation_order_(++g_components_made) {}

// The faults are gathered before throwing, so one message can hold several. A major diameter of 0
// with a minor of 0.05 reports both the zero and the wrong order; equal nonzero diameters pass.
TransitionBase::TransitionBase(double major_diameter, double minor_diameter,
                               std::vector<Sample>&& samples)
    : Component(std::move(samples)), major_diameter_(major_diameter), minor_diameter_(minor_diameter) {
  std::ostringstream faults;
  if (minor_diameter == 0.0) faults << "minor_diameter == 0.0" << '\n';
  if (major_diameter == 0.0) faults << "major_diameter == 0.0" << '\n';
  if (minor_diameter > major_diameter) {
    faults << "minor_diameter (" << minor_diameter << ") " << "is bigger than "
           << "major_diameter (" << major_diameter << ")" << '\n';
  }
  if (!faults.str().empty()) throw cad_abstraction::error(faults.str());
}

AbruptTransition::AbruptTransition(double major_diameter, double minor_diameter,
                                   const Sample& entry, const Sample& exit)
    : TransitionBase(major_diameter, minor_diameter, std::vector<Sample>{entry, exit}) {}

void Node::Accept(Visitor& v) { v.Visit(*this); }
void Pipe::Accept(Visitor& v) { v.Visit(*this); }
void Bend::Accept(Visitor& v) { v.Visit(*this); }
void Mitre::Accept(Visitor& v) { v.Visit(*this); }
void AbruptTransition::Accept(Visitor& v) { v.Visit(*this); }
void GradualTransition::Accept(Visitor& v) { v.Visit(*this); }
void T_Junction::Accept(Visitor& v) { v.Visit(*this); }
void Y_Junction::Accept(Visitor& v) { v.Visit(*this); }

std::string Junction::GetDescription(const TextOf& text_of) const {
  std::string text = "Junction";
  if (text_of) text = platform::ToUtf8(text_of(45352).str());
  return text + ": " + GetShapeText();
}

// The branch angle is an index into the table, not degrees: 0 gives "T (90°)" and 3 gives "T
// (30°)". Any other value gives an empty string. The two escaped bytes are the degree sign in
// UTF-8, so callers must treat the result as UTF-8.
std::string T_Junction::GetShapeText() const {
  static const char* const kAngles[] = {"90", "60", "45", "30"};
  if (branch_angle_ < 0 || branch_angle_ > 3) return {};
  return std::string("T (") + kAngles[branch_angle_] + "\xC2\xB0)";
}

std::string Y_Junction::GetShapeText() const {
  auto area = [](double d) { return std::numbers::pi * d * d / 4; };
  // Compares the area of both minor legs together with that of the principal leg; 1.5 lies midway
  // between the two ideal ratios, 1 and 2. Legs of 0.7 on a principal of 1.0 give 0.98, the summed
  // form; legs of 1.0 give 2, the equal form.
  const bool summed = 2 * area(minor_leg_diameter_) / area(principal_leg_diameter_) < 1.5;
  return std::string("Y (") + (summed ? "A1 + A2 = A3" : "A1 = A2 = A3") + ")";
}

void ComponentVisitor::Visit(Y_Junction& e) { VisitComponent(e); }
void ComponentVisitor::Visit(T_Junction& e) { VisitComponent(e); }
void ComponentVisitor::Visit(GradualTransition& e) { VisitComponent(e); }
void ComponentVisitor::Visit(AbruptTransition& e) { VisitComponent(e); }
void ComponentVisitor::Visit(Mitre& e) { VisitComponent(e); }
void ComponentVisitor::Visit(Bend& e) { VisitComponent(e); }
void ComponentVisitor::Visit(Pipe& e) { VisitComponent(e); }

void TransitionVisitor::Visit(GradualTransition& e) { VisitTransition(e); }
void TransitionVisitor::Visit(AbruptTransition& e) { VisitTransition(e); }

namespace {

// Overrides the one overload for T and leaves the rest empty, so found stays null for other
// classes. The override hides the other overloads by name, but Accept calls through Visitor& and
// still reaches them.
template <class T>
struct Catcher : EmptyVisitor {
  T* found = nullptr;
  void Visit(T& e) override { found = &e; }
};

struct ComponentCatcher : ComponentVisitor {
  Component* found = nullptr;
  void VisitComponent(Component& c) override { found = &c; }
};

struct JunctionCatcher : EmptyVisitor {
  Junction* found = nullptr;
  void Visit(T_Junction& e) override { found = &e; }
  void Visit(Y_Junction& e) override { found = &e; }
};

// The result points at the entity itself, not into the visitor, so it outlives v. A null entity is
// never visited and yields null.
template <class V>
auto Catch(IEntity* entity) {
  V v;
  if (entity) entity->Accept(v);
  return v.found;
}

}  // namespace

template <>
Node* downcast<Node>(IEntity* e) { return Catch<Catcher<Node>>(e); }
template <>
Pipe* downcast<Pipe>(IEntity* e) { return Catch<Catcher<Pipe>>(e); }
template <>
Bend* downcast<Bend>(IEntity* e) { return Catch<Catcher<Bend>>(e); }
template <>
Mitre* downcast<Mitre>(IEntity* e) { return Catch<Catcher<Mitre>>(e); }
template <>
GradualTransition* downcast<GradualTransition>(IEntity* e) {
  return Catch<Catcher<GradualTransition>>(e);
}
template <>
AbruptTransition* downcast<AbruptTransition>(IEntity* e) {
  return Catch<Catcher<AbruptTransition>>(e);
}
template <>
Component* downcast<Component>(IEntity* e) { return Catch<ComponentCatcher>(e); }
template <>
Junction* downcast<Junction>(IEntity* e) { return Catch<JunctionCatcher>(e); }

void ActIfTransition(IEntity* entity, const std::function<void(TransitionBase&)>& act) {
  struct Act : TransitionVisitor {
    const std::function<void(TransitionBase&)>& act;
    explicit Act(const std::function<void(TransitionBase&)>& a) : act(a) {}
    void VisitTransition(TransitionBase& t) override { act(t); }
  } visitor(act);
  if (entity) entity->Accept(visitor);
}

// Accept takes a non-const entity, hence the cast; the catcher only records the pointer. The empty
// sequence is static so that the returned reference stays valid after the call.
const std::vector<Sample>& GetComponentSamples(const IEntity* entity) {
  static const std::vector<Sample> kNone;
  auto* component = downcast<Component>(const_cast<IEntity*>(entity));
  return component ? component->samples() : kNone;
}

// Joining [a, b] with [b, c] gives [a, b, c], so the shared point is not doubled. At most one
// sample is dropped, and none when either sequence is empty.
std::vector<Sample> JoinSamples(const std::vector<Sample>& first, const std::vector<Sample>& second) {
  std::vector<Sample> joined = first;
  joined.reserve(first.size() + second.size());
  auto it = second.begin();
  if (it != second.end() && !joined.empty() && joined.back() == *it) ++it;
  joined.insert(joined.end(), it, second.end());
  return joined;
}

// The joined sequence is built apart and then assigned, so tail may be samples itself. References
// into samples do not survive the call.
void AppendSamples(std::vector<Sample>& samples, const std::vector<Sample>& tail) {
  samples = JoinSamples(samples, tail);
}

bool operator==(const Link& a, const Link& b) {
  return a.node_id == b.node_id && a.component_id == b.component_id && a.arm == b.arm;
}

// components_ is filled from the other two members, so it must stay declared after them in the
// class.
Entities::Entities(EntityLines&& lines, JunctionMap&& junctions)
    : lines_(std::move(lines)), junctions_(std::move(junctions)), components_(PopulateComponentMap()) {}

ComponentMap Entities::PopulateComponentMap() const {
  struct Filler : ComponentVisitor {
    ComponentMap map{8};
    Filler() { map.max_load_factor(1.0f); }
    // emplace keeps the entry already there, so with a duplicate id the component met first wins,
    // and lines are walked before junctions. Ids must be set before Entities is built, since a
    // later SetId does not move the entry.
    void VisitComponent(Component& c) override { map.emplace(c.GetId(), &c); }
  } filler;
  for (const auto& line : lines_) {
    for (const auto& entity : line) {
      if (entity) entity->Accept(filler);
    }
  }
  for (const auto& [junction, links] : junctions_) {
    if (junction) junction->Accept(filler);
  }
  // A member of a local object is not moved implicitly; without std::move the map would be copied.
  return std::move(filler.map);
}

Component* Entities::FindComponent(int id) const {
  auto it = components_.find(id);
  return it == components_.end() ? nullptr : it->second;
}

// The sink and the text source are held by reference, so both callables must outlive the
// describer.
void EntityDescriber::Emit(const Entity& e, const CZNQString& text) {
  ComponentDescription description;
  description.id = e.GetId();
  description.text = text;
  sink_(description);
}

void EntityDescriber::Visit(Pipe& e) { Emit(e, text_of_(313)); }
void EntityDescriber::Visit(Bend& e) { Emit(e, text_of_(312)); }
void EntityDescriber::Visit(Mitre& e) { Emit(e, text_of_(314)); }
void EntityDescriber::Visit(AbruptTransition& e) { Emit(e, text_of_(343)); }
void EntityDescriber::Visit(GradualTransition& e) { Emit(e, text_of_(344)); }
// Junction rows show the shape text instead of a resource text, converted from UTF-8 because of
// the degree sign.
void EntityDescriber::Visit(T_Junction& e) { Emit(e, CZNQString(platform::FromUtf8(e.GetShapeText()))); }
void EntityDescriber::Visit(Y_Junction& e) { Emit(e, CZNQString(platform::FromUtf8(e.GetShapeText()))); }

}  // namespace cad_abstraction::yk
