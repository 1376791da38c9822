// Propagation of a change through the document: the plan worked out once per set of
// changed cells and structure, and its runs.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "calculator/catalogue.h"
#include "calculator/propagation_plan.h"
#include "calculator/relation_eval.h"
#include "calculator/relations.h"
#include "platform/expr/native_code.h"

namespace numaro {

CNumaroDoc::CNumaroDoc() = default;
CNumaroDoc::~CNumaroDoc() = default;
CNumaroDoc::CNumaroDoc(CNumaroDoc&&) noexcept = default;
CNumaroDoc& CNumaroDoc::operator=(CNumaroDoc&&) noexcept = default;

bool CNumaroDoc::PlanCurrent(const Plan& plan) const {
  return plan.revision == revision_ && plan.sizes[0] == formulas.size() && plan.sizes[1] == modules.size() &&
         plan.sizes[2] == cells.size() && plan.sizes[3] == relations.size();
}

std::unique_ptr<CNumaroDoc::Plan> CNumaroDoc::MakePlan(std::span<const Node> seeds) {
  auto plan = std::make_unique<Plan>();
  plan->seeds.assign(seeds.begin(), seeds.end());
  if (seeds.size() == 1) plan->seed_target = BlockParameter(seeds[0].row, seeds[0].col);
  plan->revision = revision_;
  plan->sizes[0] = formulas.size();
  plan->sizes[1] = modules.size();
  plan->sizes[2] = cells.size();
  plan->sizes[3] = relations.size();

  using Key = std::pair<std::int32_t, std::int32_t>;
  std::map<Key, std::vector<const CRelCells*>> from_source, to_target;
  for (const auto& r : relations) {
    if (r->m_pSrcCell != nullptr) continue;
    from_source[{r->m_nSrcRow, r->m_nSrcCol}].push_back(r.get());
    to_target[{r->m_nDstRow, r->m_nDstCol}].push_back(r.get());
  }
  std::map<std::int32_t, CFormula*> formula_at;
  for (const auto& f : formulas) formula_at.try_emplace(f->m_nRow, f.get());
  auto successors_of = [&](Node n) {
    std::vector<Node> out;
    if (auto it = from_source.find({n.row, n.col}); it != from_source.end())
      for (const CRelCells* r : it->second) out.push_back({r->m_nDstRow, r->m_nDstCol});
    if (n.col != 2 && formula_at.contains(n.row)) out.push_back({n.row, 2});
    return out;
  };
  // Everything reachable from the changed cells, then Kahn's order over it; cells
  // on a cycle (only a hostile file has one) never become ready and are left alone.
  std::map<Key, std::vector<Node>> successors;
  std::vector<Node> stack(seeds.begin(), seeds.end());
  while (!stack.empty()) {
    const Node n = stack.back();
    stack.pop_back();
    if (successors.contains({n.row, n.col})) continue;
    auto next = successors_of(n);
    for (const Node& s : next) stack.push_back(s);
    successors.emplace(Key{n.row, n.col}, std::move(next));
  }
  std::map<Key, int> in_degree;
  for (const auto& [key, next] : successors) {
    in_degree.try_emplace(key, 0);
    for (const Node& s : next) ++in_degree[{s.row, s.col}];
  }
  std::vector<Key> ready, order;
  for (const auto& [key, degree] : in_degree)
    if (degree == 0) ready.push_back(key);
  while (!ready.empty()) {
    const Key key = ready.back();
    ready.pop_back();
    order.push_back(key);
    for (const Node& s : successors[key])
      if (--in_degree[{s.row, s.col}] == 0) ready.push_back({s.row, s.col});
  }

  // The values: every solved formula's parameters as one block, then each other parameter
  // the steps write or read.
  std::map<const CParameter*, std::int32_t> value_of;
  std::int32_t zero = -1;  // a reference to a block without such a parameter reads 0
  auto value_index = [&](CParameter* p) {
    if (p == nullptr) {
      if (zero < 0) {
        zero = static_cast<std::int32_t>(plan->cells.size());
        plan->cells.push_back(nullptr);
      }
      return zero;
    }
    auto [it, added] = value_of.try_emplace(p, static_cast<std::int32_t>(plan->cells.size()));
    if (added) plan->cells.push_back(p);
    return it->second;
  };
  for (const Key& key : order)
    if (key.second == 2 && formula_at.contains(key.first)) {
      const CFormula* f = formula_at[key.first];
      for (int i = 0; i < f->m_nCount; ++i) value_index(f->m_pParams[static_cast<std::size_t>(i)].get());
    }

  std::map<Key, std::uint32_t> step_of;
  for (const Key& key : order) step_of.emplace(key, static_cast<std::uint32_t>(step_of.size()));
  std::set<Key> seed_keys;
  for (const Node& n : seeds) seed_keys.insert({n.row, n.col});
  std::vector<std::int32_t> slot_values;  // the value of each slot, made addresses once the array stands
  struct TermAt {
    std::int32_t value;  // -1: the number
    double number;
    bool subtract;
  };
  std::vector<TermAt> term_values;
  // Whether a value holds the document's value whenever a step `before` reads it: no step
  // writes it, or an earlier one does. Other references (a label naming a cell that it
  // has no record of) read the document itself.
  std::vector<std::int32_t> written_by;  // per value: the step that writes it, -1: none
  for (const Key& key : order) {
    if (CParameter* p = BlockParameter(key.first, key.second)) {
      const std::int32_t v = value_index(p);
      written_by.resize(plan->cells.size(), -1);
      written_by[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(step_of[key]);
    }
  }
  auto readable = [&](std::int32_t v, std::uint32_t before) {
    return static_cast<std::size_t>(v) >= written_by.size() || written_by[static_cast<std::size_t>(v)] < 0 ||
           static_cast<std::uint32_t>(written_by[static_cast<std::size_t>(v)]) < before;
  };
  std::vector<const double*> document_slots;  // slots that read the document, by -2 - i in slot_values
  for (const Key& key : order) {
    Plan::Step step;
    const std::uint32_t index = static_cast<std::uint32_t>(plan->steps.size());
    step.row = key.first;
    step.col = key.second;
    step.seed = seed_keys.contains(key);
    step.target = BlockParameter(step.row, step.col);
    if (step.target != nullptr) step.value = value_index(step.target);
    step.sources_begin = static_cast<std::uint32_t>(plan->links.size());
    if (auto it = to_target.find(key); it != to_target.end())
      for (const CRelCells* r : it->second)
        if (auto at = step_of.find({r->m_nSrcRow, r->m_nSrcCol}); at != step_of.end()) plan->links.push_back(at->second);
    step.sources_end = static_cast<std::uint32_t>(plan->links.size());
    step.inputs_begin = step.inputs_end = step.sources_end;
    if (step.col == 2 && formula_at.contains(step.row)) {
      const CFormula* formula = formula_at[step.row];
      for (int i = 0; i < formula->m_nCount; ++i) {
        const std::int32_t c = formula->m_pParams[static_cast<std::size_t>(i)]->m_nCol;
        if (c == 2) continue;
        if (auto at = step_of.find({step.row, c}); at != step_of.end()) plan->links.push_back(at->second);
      }
      step.inputs_end = static_cast<std::uint32_t>(plan->links.size());
      step.params_begin = static_cast<std::uint32_t>(value_index(formula->m_pParams[0].get()));
      step.params_count = static_cast<std::uint32_t>(formula->m_nCount);
      for (int i = 0; i < formula->m_nCount; ++i)
        if (formula->m_pParams[static_cast<std::size_t>(i)]->m_nCol == 2) step.unknown = i;
      if (step.unknown >= 0) {
        step.solve = formula->Kind().solve;
        step.kind = &formula->Kind();
      }
    }
    // The relation compiled, its references bound to the values RelationValue reads.
    if (step.target != nullptr && step.sources_end > step.sources_begin &&
        step.target->m_strLabel.find('=') != std::string::npos) {
      RelationProgram program;
      bool bound = program.Compile(step.target->RelationText());
      const std::size_t slots_begin = slot_values.size();
      for (const auto& ref : program.References()) {
        if (!bound) break;
        if (ref.col == 1) {
          bound = false;  // read from the grid each time
        } else if (CParameter* src = BlockParameter(ref.row - 1, ref.col)) {
          const std::int32_t v = value_index(src);
          if (readable(v, index)) {
            slot_values.push_back(v);
          } else {
            slot_values.push_back(-2 - static_cast<std::int32_t>(document_slots.size()));
            document_slots.push_back(&src->m_dValue);
          }
        } else if (FindFormula(ref.row - 1) != nullptr || FindModule(ref.row - 1) != nullptr) {
          slot_values.push_back(value_index(nullptr));
        } else {
          bound = false;  // a free cell's number is read from its text each time
        }
      }
      if (bound) {
        step.constants_only = program.References().empty();
        step.slots_begin = static_cast<std::uint32_t>(slots_begin);
        step.slots_end = static_cast<std::uint32_t>(slot_values.size());
        const auto sum = program.SumTerms();
        step.terms_begin = static_cast<std::uint32_t>(term_values.size());
        for (const RelationProgram::SumTerm& t : sum)
          term_values.push_back({t.slot < 0 ? -1 : static_cast<std::int32_t>(slots_begin) + t.slot, t.value,
                                 t.subtract});
        step.terms_end = static_cast<std::uint32_t>(term_values.size());
        if (sum.empty()) {
          step.program = static_cast<std::int32_t>(plan->programs.size());
          plan->programs.push_back(std::move(program));
        }
      } else {
        slot_values.resize(slots_begin);
      }
    }
    plan->steps.push_back(step);
  }
  // The array stands: slots and terms become addresses.
  const std::size_t count = plan->cells.size();
  plan->values.assign(count, 0.0);
  plan->defined.assign(count, 0);
  written_by.resize(count, -1);
  for (std::size_t v = 0; v < count; ++v)
    if (plan->cells[v] != nullptr && written_by[v] < 0) plan->loaded.push_back(static_cast<std::uint32_t>(v));
  auto address = [&](std::int32_t v) -> const double* {
    return v >= 0 ? &plan->values[static_cast<std::size_t>(v)] : document_slots[static_cast<std::size_t>(-2 - v)];
  };
  for (std::int32_t v : slot_values) plan->slots.push_back(address(v));
  for (const TermAt& t : term_values)
    plan->terms.push_back({t.value < 0 ? nullptr : plan->slots[static_cast<std::size_t>(t.value)], t.number,
                           t.subtract});
  plan->changed.assign(plan->steps.size(), 0);
  // The tape: each step's work when every formula solves, so that which steps change is
  // known now. A sum of two values, the lattice's common relation, has its own operation, and
  // a solve tests only the values that an operation before it may have left undefined.
  plan->static_changed.assign(plan->steps.size(), 0);
  std::vector<char> surely_defined(plan->cells.size(), 0);
  // A value no step writes and no relation reads (a formula's other parameters, typically) is
  // loaded by the solve that reads it, just before it is needed, instead of when the run starts.
  std::vector<char> load_at_start(plan->cells.size(), 0);
  for (const std::uint32_t v : plan->loaded) load_at_start[v] = 1;
  for (const std::int32_t v : slot_values)
    if (v >= 0) load_at_start[static_cast<std::size_t>(v)] = 2;  // read by a relation: stays
  for (std::size_t i = 0; i < plan->steps.size(); ++i) {
    const Plan::Step& step = plan->steps[i];
    const auto op = [&](Plan::OpKind kind) {
      Plan::Op o;
      o.kind = kind;
      o.step = static_cast<std::uint32_t>(i);
      o.value = static_cast<std::uint32_t>(step.value);
      o.target = step.target;
      if (kind == Plan::OpKind::sum2) {
        o.a = plan->terms[step.terms_begin].at;
        o.b = plan->terms[step.terms_begin + 1].at;
      }
      if (kind == Plan::OpKind::solve || kind == Plan::OpKind::solve_passed) {
        o.unknown = step.unknown;
        o.params = step.params_begin;
        o.solve = step.solve;
        o.kind_of = step.kind;
        o.checks_begin = static_cast<std::uint32_t>(plan->checks.size());
        o.fetches_begin = static_cast<std::uint32_t>(plan->fetches.size());
        for (std::uint32_t k = 0; k < step.params_count; ++k) {
          const std::uint32_t v = step.params_begin + k;
          if (static_cast<std::int32_t>(k) == step.unknown || surely_defined[v]) continue;
          if (load_at_start[v] == 1) {
            load_at_start[v] = 0;
            plan->fetches.push_back({plan->cells[v], v});
          } else {
            plan->checks.push_back(v);
          }
        }
        o.checks_end = static_cast<std::uint32_t>(plan->checks.size());
        o.fetches_end = static_cast<std::uint32_t>(plan->fetches.size());
      }
      if (kind != Plan::OpKind::pass) surely_defined[static_cast<std::size_t>(step.value)] = 1;
      if (kind == Plan::OpKind::solve_passed && !plan->tape.empty()) {
        const Plan::Op& last = plan->tape.back();
        if (last.kind == Plan::OpKind::sum2 && last.value >= step.params_begin &&
            last.value < step.params_begin + step.params_count) {
          o.kind = Plan::OpKind::sum2_solve;
          o.a = last.a;
          o.b = last.b;
          o.sum_step = last.step;
          o.sum_value = last.value;
          o.sum_target = last.target;
          plan->tape.back() = o;
          return;
        }
      }
      plan->tape.push_back(o);
    };
    char& changed = plan->static_changed[i];
    changed = step.seed ? 1 : 0;
    if (step.target == nullptr) continue;
    if (step.seed) {
      op(Plan::OpKind::pass);
      continue;
    }
    bool is_target = false, input_changed = false;
    for (std::uint32_t k = step.sources_begin; k < step.sources_end; ++k)
      is_target = is_target || plan->static_changed[plan->links[k]];
    for (std::uint32_t k = step.inputs_begin; k < step.inputs_end; ++k)
      input_changed = input_changed || plan->static_changed[plan->links[k]];
    const Plan::Term* t = plan->terms.data() + step.terms_begin;
    if (!is_target)
      op(step.solve != nullptr && input_changed ? Plan::OpKind::solve_passed : Plan::OpKind::pass);
    else if (step.terms_end - step.terms_begin == 2 && t[0].at != nullptr && t[1].at != nullptr && !t[1].subtract)
      op(Plan::OpKind::sum2);
    else
      op(Plan::OpKind::relation);
    if (is_target && step.solve != nullptr && input_changed) op(Plan::OpKind::solve);
    changed = is_target || (step.solve != nullptr && input_changed) ? 1 : 0;
  }
  std::erase_if(plan->loaded, [&](std::uint32_t v) { return load_at_start[v] == 0; });
  return plan;
}

namespace {
// A value the written form of a relation cannot carry as a plain number (not finite,
// negative zero): such a relation is written out and evaluated instead.
inline bool Unwritable(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  return (bits & 0x7ff0000000000000ULL) == 0x7ff0000000000000ULL || bits == 0x8000000000000000ULL;
}
}  // namespace

// The step's parameter as the document holds it, for the steps after it.
inline void CNumaroDoc::LoadStep(Plan& plan, const Plan::Step& step) {
  plan.values[static_cast<std::size_t>(step.value)] = step.target->m_dValue;
  plan.defined[static_cast<std::size_t>(step.value)] = step.target->m_bDefined ? 1 : 0;
}

inline void CNumaroDoc::StoreStep(Plan& plan, const Plan::Step& step, double value) {
  plan.values[static_cast<std::size_t>(step.value)] = value;
  plan.defined[static_cast<std::size_t>(step.value)] = 1;
  step.target->m_dValue = value;
  step.target->m_bDefined = true;
}

void CNumaroDoc::RunRelation(Plan& plan, const Plan::Step& step) {
  double value = 0.0;
  bool done = false;
  if (step.terms_end > step.terms_begin) {
    // Run's fold of a sum, read from the array.
    done = true;
    for (std::uint32_t k = step.terms_begin; k < step.terms_end && done; ++k) {
      const Plan::Term& t = plan.terms[k];
      double x = t.number;
      if (t.at != nullptr) {
        x = *t.at;
        done = !Unwritable(x);
      }
      value = k == step.terms_begin ? x : (t.subtract ? value - x : value + x);
    }
  } else if (step.program >= 0) {
    done = plan.programs[static_cast<std::size_t>(step.program)].Run(plan.slots.data() + step.slots_begin, value);
  }
  if (!done)
    value = RelationValue(step.row, step.col);
  else if (step.constants_only && constant_to_base)
    value = constant_to_base(step.target->m_nUnitKind, value);  // typed in the display unit
  StoreStep(plan, step, value);
}

bool CNumaroDoc::RunSolve(Plan& plan, const Plan::Step& step) {
  // The formula solves its unknown once every other parameter is defined.
  const char* const known_of = plan.defined.data() + step.params_begin;
  std::uint32_t known = 0;
  for (std::uint32_t k = 0; k < step.params_count; ++k)
    known += (known_of[k] != 0 && static_cast<std::int32_t>(k) != step.unknown) ? 1u : 0u;
  if (known + 1 < step.params_count) return false;
  StoreStep(plan, step, step.solve(step.unknown, plan.values.data() + step.params_begin));
  return true;
}

void CNumaroDoc::RunPlan(Plan& plan) {
  std::size_t first = 0;
  if (native_plans && plan.runs < 2 && ++plan.runs == 2) plan.native = Plan::Translate(plan);
  if (plan.native != nullptr && native_plans) {
    Plan::Context context{this, &plan};
    first = static_cast<std::size_t>(
        reinterpret_cast<teq_expr::native::Routine::Entry>(const_cast<void*>(plan.native->address()))(&context));
    if (first >= plan.tape.size()) return;
    Plan::SyncValues(plan);
  } else {
    for (const std::uint32_t v : plan.loaded) {
      plan.values[v] = plan.cells[v]->m_dValue;
      plan.defined[v] = plan.cells[v]->m_bDefined ? 1 : 0;
    }
  }
  Plan::RunTape(*this, plan, first);
}

// The tape from operation `first` on, the values it does not write loaded already.
void CNumaroDoc::Plan::RunTape(CNumaroDoc& document, Plan& plan, std::size_t first) {
  double* const values = plan.values.data();
  char* const defined = plan.defined.data();
  CParameter* const* const cells_of = plan.cells.data();
  // The steps as they run when every formula can solve: no marks to keep or test.
  const std::uint32_t* const checks = plan.checks.data();
  const Plan::Fetch* const fetches = plan.fetches.data();
  // A value the tape writes is defined, and no later solve tests it (see MakePlan), so only the
  // document is told; the marks below read the flags again from it.
  auto store = [&](const Plan::Op& op, double value) {
    values[op.value] = value;
    op.target->m_dValue = value;
    op.target->m_bDefined = true;
  };
  for (std::size_t k = first; k < plan.tape.size(); ++k) {
    const Plan::Op& op = plan.tape[k];
    switch (op.kind) {
      case Plan::OpKind::pass:
        values[op.value] = op.target->m_dValue;
        defined[op.value] = op.target->m_bDefined ? 1 : 0;
        break;
      case Plan::OpKind::sum2: {
        const double x = *op.a, y = *op.b;
        // One test for both, without a branch between them.
        if (static_cast<unsigned>(Unwritable(x)) | static_cast<unsigned>(Unwritable(y))) [[unlikely]] {
          const Plan::Step& step = plan.steps[op.step];
          store(op, document.RelationValue(step.row, step.col));
        } else {
          store(op, x + y);
        }
        break;
      }
      case Plan::OpKind::relation: document.RunRelation(plan, plan.steps[op.step]); break;
      case Plan::OpKind::sum2_solve: {
        const double x = *op.a, y = *op.b;
        double sum = x + y;
        // One test for both, without a branch between them.
        if (static_cast<unsigned>(Unwritable(x)) | static_cast<unsigned>(Unwritable(y))) [[unlikely]] {
          const Plan::Step& step = plan.steps[op.sum_step];
          sum = document.RelationValue(step.row, step.col);
        }
        values[op.sum_value] = sum;
        op.sum_target->m_dValue = sum;
        op.sum_target->m_bDefined = true;
      }
        [[fallthrough]];
      case Plan::OpKind::solve:
      case Plan::OpKind::solve_passed: {
        bool ready = true;
        for (std::uint32_t k = op.fetches_begin; k < op.fetches_end; ++k) {
          const Plan::Fetch& f = fetches[k];
          values[f.value] = f.cell->m_dValue;
          ready &= f.cell->m_bDefined;
        }
        for (std::uint32_t k = op.checks_begin; k < op.checks_end; ++k) ready &= defined[checks[k]] != 0;
        if (ready) [[likely]] {
          // A solver reads the other parameters only, so the unknown's old value is not loaded.
          store(op, op.solve(op.unknown, values + op.params));
          break;
        }
        // A formula short of values changes nothing: from here on the marks decide.
        if (op.kind != Plan::OpKind::solve) LoadStep(plan, plan.steps[op.step]);
        for (std::size_t v = 0; v < plan.cells.size(); ++v)
          if (cells_of[v] != nullptr) defined[v] = cells_of[v]->m_bDefined ? 1 : 0;
        for (const Plan::Fetch& f : plan.fetches) values[f.value] = f.cell->m_dValue;
        char* const changed = plan.changed.data();
        std::copy(plan.static_changed.begin(), plan.static_changed.begin() + op.step, changed);
        changed[op.step] = op.kind == Plan::OpKind::solve ? 1 : 0;
        document.RunSteps(plan, op.step + 1);
        return;
      }
    }
  }
}

void CNumaroDoc::RunSteps(Plan& plan, std::size_t first) {
  char* const changed = plan.changed.data();
  const std::uint32_t* const links = plan.links.data();
  for (std::size_t i = first; i < plan.steps.size(); ++i) {
    const Plan::Step& step = plan.steps[i];
    changed[i] = step.seed ? 1 : 0;
    if (step.target == nullptr) continue;
    if (step.seed) {
      LoadStep(plan, step);
      continue;
    }
    bool is_target = false;
    for (std::uint32_t k = step.sources_begin; k < step.sources_end && !is_target; ++k) is_target = changed[links[k]];
    if (is_target) {
      RunRelation(plan, step);
      changed[i] = 1;
    } else {
      LoadStep(plan, step);
    }
    if (step.solve == nullptr) continue;
    bool input_changed = false;
    for (std::uint32_t k = step.inputs_begin; k < step.inputs_end && !input_changed; ++k)
      input_changed = changed[links[k]];
    if (input_changed && RunSolve(plan, step)) changed[i] = 1;
  }
}

CNumaroDoc::Plan* CNumaroDoc::FindPlan(std::span<const Node> seeds) {
  for (const auto& p : plans_)
    if (std::equal(p->seeds.begin(), p->seeds.end(), seeds.begin(), seeds.end())) {
      if (PlanCurrent(*p)) return p.get();
      break;
    }
  // Plans that are no longer current go when one is missed; until then none is run.
  std::erase_if(plans_, [&](const std::unique_ptr<Plan>& p) { return !PlanCurrent(*p); });
  return nullptr;
}

CNumaroDoc::Plan& CNumaroDoc::AddPlan(std::span<const Node> seeds) {
  // A handful of seed sets recur (the cells the user edits); others are dropped first.
  if (plans_.size() >= 16) plans_.erase(plans_.begin());
  plans_.push_back(MakePlan(seeds));
  return *plans_.back();
}

void CNumaroDoc::Propagate(std::span<const Node> seeds) {
  if (seeds.empty()) return;
  Plan* plan = FindPlan(seeds);
  RunPlan(plan != nullptr ? *plan : AddPlan(seeds));
}

void CNumaroDoc::SetBlockValue(std::int32_t header_row, std::int32_t col, double value) {
  const Node seed{header_row, col};
  // A change repeated finds its plan, and the plan its parameter, without a search of the lists.
  Plan* plan = FindPlan({&seed, 1});
  CParameter* p = plan != nullptr ? plan->seed_target : BlockParameter(header_row, col);
  if (p == nullptr) return;
  p->m_dValue = value;
  p->m_bDefined = true;
  RunPlan(plan != nullptr ? *plan : AddPlan({&seed, 1}));
}

}  // namespace numaro
