// The one-dimensional network: nodes and the components between them (pipe, bend, mitre,
// abrupt and gradual transition, T and Y junction), the visitors every stage inspects them
// through, the links that tie a node to a component's arm, and the network container.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/raii.h"
#include "panels/cad_abstraction/sample.h"
#include "platform/znq/znq_string.h"

namespace cad_abstraction {

/// One row of the component grid: the component's id and its text.
struct ComponentDescription {
  int id = -1;
  CZNQString text;
};

namespace yk {

class Visitor;
class Node;
class Pipe;
class Bend;
class Mitre;
class AbruptTransition;
class GradualTransition;
class T_Junction;
class Y_Junction;
class Component;
class TransitionBase;

/// Resource text by numeric code (component names in the grid).
using TextOf = std::function<CZNQString(int)>;

struct IEntity : cad_abstraction::Raii {
  virtual ~IEntity() = default;
  virtual void Accept(Visitor& visitor) = 0;
  virtual int GetId() const = 0;
  virtual IEntity& SetId(int id) = 0;
};

class Entity : public IEntity {
 public:
  int GetId() const override { return id_; }
  IEntity& SetId(int id) override {
    id_ = id;
    return *this;
  }

 private:
  int id_ = 0;
};

class Node : public Entity {
 public:
  /// Throws cad_abstraction::error when a coordinate is NaN.
  Node(double x, double y, double z);
  explicit Node(const Point3& point) : Node(point[0], point[1], point[2]) {}
  void Accept(Visitor& visitor) override;
  const Point3& point() const { return point_; }

 private:
  Point3 point_;
};

class Component : public Entity {
 public:
  const std::vector<Sample>& samples() const { return samples_; }
  std::vector<Sample>& samples() { return samples_; }
  /// Rises with every component made in the process: orders junctions by creation.
  std::uint64_t creation_order() const { return creation_order_; }

 protected:
  explicit Component(std::vector<Sample>&& samples);

 private:
  std::vector<Sample> samples_;
  std::uint64_t creation_order_;
};

class Pipe : public Component {
 public:
  Pipe(double length, double diameter, std::vector<Sample>&& samples)
      : Component(std::move(samples)), length_(length), diameter_(diameter) {}
  void Accept(Visitor& visitor) override;
  double length() const { return length_; }
  double diameter() const { return diameter_; }

 private:
  double length_;
  double diameter_;
};

class Bend : public Component {
 public:
  Bend(double angle, double radius_over_diameter, double diameter, std::vector<Sample>&& samples)
      : Component(std::move(samples)),
        angle_(angle),
        radius_over_diameter_(radius_over_diameter),
        diameter_(diameter) {}
  void Accept(Visitor& visitor) override;
  double angle() const { return angle_; }
  double radius_over_diameter() const { return radius_over_diameter_; }
  double diameter() const { return diameter_; }

 private:
  double angle_;
  double radius_over_diameter_;
  double diameter_;
};

class Mitre : public Component {
 public:
  Mitre(double angle, double diameter, std::vector<Sample>&& samples)
      : Component(std::move(samples)), angle_(angle), diameter_(diameter) {}
  void Accept(Visitor& visitor) override;
  double angle() const { return angle_; }
  double diameter() const { return diameter_; }

 private:
  double angle_;
  double diameter_;
};

class TransitionBase : public Component {
 public:
  double major_diameter() const { return major_diameter_; }
  double minor_diameter() const { return minor_diameter_; }

 protected:
  /// Throws cad_abstraction::error listing every fault of the two diameters.
  TransitionBase(double major_diameter, double minor_diameter, std::vector<Sample>&& samples);

 private:
  double major_diameter_;
  double minor_diameter_;
};

class AbruptTransition : public TransitionBase {
 public:
  AbruptTransition(double major_diameter, double minor_diameter, const Sample& entry,
                   const Sample& exit);
  void Accept(Visitor& visitor) override;
};

class GradualTransition : public TransitionBase {
 public:
  GradualTransition(double major_diameter, double minor_diameter, double length,
                    std::vector<Sample>&& samples)
      : TransitionBase(major_diameter, minor_diameter, std::move(samples)), length_(length) {}
  void Accept(Visitor& visitor) override;
  double length() const { return length_; }

 private:
  double length_;
};

class Junction : public Component {
 public:
  /// "Junction" (or the resource text 45352 when text_of holds one), ": ", the shape text.
  virtual std::string GetDescription(const TextOf& text_of) const;
  virtual std::string GetShapeText() const = 0;
  /// The junction's position: its one sample's point.
  const Point3& position() const { return samples().front().Coord().Value; }

 protected:
  explicit Junction(const Sample& point) : Component(std::vector<Sample>{point}) {}
};

class T_Junction : public Junction {
 public:
  T_Junction(const Sample& point, int branch_angle, double through_diameter,
             double branch_diameter)
      : Junction(point),
        branch_angle_(branch_angle),
        through_diameter_(through_diameter),
        branch_diameter_(branch_diameter) {}
  void Accept(Visitor& visitor) override;
  std::string GetShapeText() const override;
  int branch_angle() const { return branch_angle_; }
  double through_diameter() const { return through_diameter_; }
  double branch_diameter() const { return branch_diameter_; }

 private:
  int branch_angle_;
  double through_diameter_;
  double branch_diameter_;
};

class Y_Junction : public Junction {
 public:
  Y_Junction(const Sample& point, double minor_arms_angle, double principal_leg_diameter,
             double minor_leg_diameter)
      : Junction(point),
        minor_arms_angle_(minor_arms_angle),
        principal_leg_diameter_(principal_leg_diameter),
        minor_leg_diameter_(minor_leg_diameter) {}
  void Accept(Visitor& visitor) override;
  std::string GetShapeText() const override;
  double minor_arms_angle() const { return minor_arms_angle_; }
  double principal_leg_diameter() const { return principal_leg_diameter_; }
  double minor_leg_diameter() const { return minor_leg_diameter_; }

 private:
  double minor_arms_angle_;
  double principal_leg_diameter_;
  double minor_leg_diameter_;
};

// Visitors. The overload order is the dispatch order of the whole network model.
class Visitor : public cad_abstraction::Raii {
 public:
  virtual ~Visitor() = default;
  virtual void Visit(Y_Junction& e) = 0;
  virtual void Visit(T_Junction& e) = 0;
  virtual void Visit(GradualTransition& e) = 0;
  virtual void Visit(AbruptTransition& e) = 0;
  virtual void Visit(Mitre& e) = 0;
  virtual void Visit(Bend& e) = 0;
  virtual void Visit(Pipe& e) = 0;
  virtual void Visit(Node& e) = 0;
};

class EmptyVisitor : public Visitor {
 public:
  void Visit(Y_Junction&) override {}
  void Visit(T_Junction&) override {}
  void Visit(GradualTransition&) override {}
  void Visit(AbruptTransition&) override {}
  void Visit(Mitre&) override {}
  void Visit(Bend&) override {}
  void Visit(Pipe&) override {}
  void Visit(Node&) override {}
};

class ComponentVisitor : public EmptyVisitor {
 public:
  void Visit(Y_Junction& e) override;
  void Visit(T_Junction& e) override;
  void Visit(GradualTransition& e) override;
  void Visit(AbruptTransition& e) override;
  void Visit(Mitre& e) override;
  void Visit(Bend& e) override;
  void Visit(Pipe& e) override;
  void Visit(Node&) override {}
  virtual void VisitComponent(Component& component) = 0;
};

class TransitionVisitor : public EmptyVisitor {
 public:
  void Visit(GradualTransition& e) override;
  void Visit(AbruptTransition& e) override;
  virtual void VisitTransition(TransitionBase& transition) = 0;
};

/// The entity as T, or null for null or another class (no run-time type information).
template <class T>
T* downcast(IEntity* entity);
template <>
Node* downcast<Node>(IEntity* entity);
template <>
Component* downcast<Component>(IEntity* entity);
template <>
Pipe* downcast<Pipe>(IEntity* entity);
template <>
Bend* downcast<Bend>(IEntity* entity);
template <>
Mitre* downcast<Mitre>(IEntity* entity);
template <>
GradualTransition* downcast<GradualTransition>(IEntity* entity);
template <>
AbruptTransition* downcast<AbruptTransition>(IEntity* entity);
template <>
Junction* downcast<Junction>(IEntity* entity);

template <class T>
T* downcast(const std::shared_ptr<IEntity>& entity) {
  return downcast<T>(entity.get());
}

/// Calls act(TransitionBase&) when the entity is an abrupt or gradual transition.
void ActIfTransition(IEntity* entity, const std::function<void(TransitionBase&)>& act);

/// The component's samples; one shared empty sequence for a node or null.
const std::vector<Sample>& GetComponentSamples(const IEntity* entity);

/// `first`, then `second` without its first sample when that equals the last one so far.
std::vector<Sample> JoinSamples(const std::vector<Sample>& first, const std::vector<Sample>& second);
void AppendSamples(std::vector<Sample>& samples, const std::vector<Sample>& tail);

/// Ties one node to one arm of one component.
struct Link {
  int node_id = 0;
  int component_id = 0;
  int arm = 0;
};
bool operator==(const Link& a, const Link& b);

using EntityLine = std::vector<std::shared_ptr<IEntity>>;
using EntityLines = std::vector<EntityLine>;
/// Junctions in the order they were made, so that every export of one network lists them alike
/// (an order by address would change from run to run).
struct ByCreation {
  bool operator()(const std::shared_ptr<Component>& a, const std::shared_ptr<Component>& b) const {
    return a->creation_order() < b->creation_order();
  }
};
using JunctionMap = std::map<std::shared_ptr<Component>, std::vector<Link>, ByCreation>;
using ComponentMap = std::unordered_map<int, Component*>;

class Entities : public cad_abstraction::Raii {
 public:
  Entities(EntityLines&& lines, JunctionMap&& junctions);
  virtual ~Entities() = default;
  /// Component by id, first met in line order before the junctions; null when absent.
  Component* FindComponent(int id) const;
  const EntityLines& lines() const { return lines_; }
  const JunctionMap& junctions() const { return junctions_; }
  ComponentMap PopulateComponentMap() const;

 private:
  EntityLines lines_;
  JunctionMap junctions_;
  ComponentMap components_;
};

/// Fills the component grid: one description per component, none for nodes.
class EntityDescriber : public EmptyVisitor {
 public:
  EntityDescriber(const std::function<void(const ComponentDescription&)>& sink,
                  const TextOf& text_of)
      : sink_(sink), text_of_(text_of) {}
  void Visit(Y_Junction& e) override;
  void Visit(T_Junction& e) override;
  void Visit(GradualTransition& e) override;
  void Visit(AbruptTransition& e) override;
  void Visit(Mitre& e) override;
  void Visit(Bend& e) override;
  void Visit(Pipe& e) override;

 private:
  void Emit(const Entity& e, const CZNQString& text);
  const std::function<void(const ComponentDescription&)>& sink_;
  const TextOf& text_of_;
};

}  // namespace yk
}  // namespace cad_abstraction
