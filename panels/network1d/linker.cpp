// The linker: a finished line as node-to-arm links for the connectivity document.
#include "panels/network1d/qualification.h"

namespace cad_abstraction::yk {
namespace {

// A node is remembered and a component clears it, so two of the same sort in a row throw. The
// fresh state is null, which makes a leading component throw as well; use one checker per line.
struct VerifyNodeComponentAlternation : ComponentVisitor {
  Node* last_node = nullptr;
  void Visit(Node& n) override {
    if (last_node) throw cad_abstraction::error("two nodes next to each other");
    last_node = &n;
  }
  void VisitComponent(Component&) override {
    if (!last_node) throw cad_abstraction::error("two components next to each other");
    last_node = nullptr;
  }
};

bool IsTransition(IEntity* e) {
  bool yes = false;
  ActIfTransition(e, [&](TransitionBase&) { yes = true; });
  return yes;
}

// The caller must set previous to the left neighbour before each Accept, as both visits read its
// id to form the link.
class Linker : public ComponentVisitor {
 public:
  Linker(bool forward, std::vector<Link>& links) : forward_(forward), links_(links) {}
  std::shared_ptr<IEntity> previous;

  void Visit(Node& n) override {
    Link link{n.GetId(), previous->GetId(), 0};
    // A transition's arms follow its own orientation, not the line's direction. For other
    // components in a forward line, the node before is on arm 1 and the node after on arm 2;
    // otherwise they swap.
    if (IsTransition(previous.get())) {
      link.arm = IsReversed(*previous) ? 1 : 2;
    } else {
      link.arm = forward_ ? 2 : 1;
    }
    links_.push_back(link);
  }
  void VisitComponent(Component& c) override {
    Link link{previous->GetId(), c.GetId(), 0};
    if (IsTransition(&c)) {
      link.arm = IsReversed(c) ? 2 : 1;
    } else {
      link.arm = forward_ ? 1 : 2;
    }
    links_.push_back(link);
  }

 private:
  bool forward_;
  std::vector<Link>& links_;
};

}  // namespace

std::vector<Link> LinkLine(const EntityLine& line) {
  if (line.size() < 3) throw cad_abstraction::error("not enough elements");
  if (!downcast<Node>(line.front())) throw cad_abstraction::error("line should begin with node");
  if (!downcast<Node>(line.back())) throw cad_abstraction::error("line should end with node");
  VerifyNodeComponentAlternation check;
  for (const auto& e : line) {
    if (!e) throw cad_abstraction::error("empty element");
    e->Accept(check);
  }
  std::vector<Link> links;
  // A line is forward when its first node has the smaller id: ends 3 and 7 are forward, 7 and 3
  // are not.
  Linker linker(line.front()->GetId() < line.back()->GetId(), links);
  for (std::size_t i = 1; i < line.size(); ++i) {
    linker.previous = line[i - 1];
    line[i]->Accept(linker);
  }
  return links;
}

// Links are assigned only once LinkLine has returned, so a failure leaves no partial list.
// Exceptions of other types pass through to the caller.
LinkOutcome TryLinkLine(const EntityLine& line) {
  LinkOutcome outcome;
  try {
    outcome.links = LinkLine(line);
    outcome.ok = true;
  } catch (const cad_abstraction::error& e) {
    outcome.error = e.what();
    cad_abstraction::znqlog(2) << e.what();
  }
  return outcome;
}

}  // namespace cad_abstraction::yk
