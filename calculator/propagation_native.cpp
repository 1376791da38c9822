// A worked-out propagation made into machine code: the tape's operations in a routine.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "calculator/catalogue.h"
#include "calculator/propagation_plan.h"
#include "calculator/relations.h"
#include "platform/expr/native_code.h"

namespace numaro {

// The tape's operations in its order, each as the tape does it. Where the tape would take its
// rare path (a value the written form cannot carry, a formula short of values) the code exits
// before the operation and the tape does it; what the code stored of it by then, the tape
// stores again alike. A value of a parameter is kept in the parameter alone, which the array
// mirrors: the array is brought up to date where it is read, before a solver or relation is
// called and when the tape takes over (SyncValues), so the code stores each value once and
// reads what it has just stored from its register.
std::unique_ptr<teq_expr::native::Code> CNumaroDoc::Plan::Translate(Plan& plan) {
  using teq_expr::native::Routine;
  Routine r;
  double* const values = plan.values.data();
  char* const defined = plan.defined.data();
  const std::size_t count = plan.values.size();
  // A solver's result is tested once, after its operation: one the written form cannot carry
  // hands the rest to the tape, so the sums that read it need not test it again.
  std::vector<char> tested(count, 0);
  // The value each register holds (-1: none). Registers are taken in turn,
  // so the values of the last operations stay in theirs; `pinned` keeps those the current
  // operation still needs.
  std::array<std::int64_t, Routine::registers> held;
  held.fill(-1);
  int next = 0;
  unsigned pinned = 0;
  auto take = [&] {
    int reg = next;
    while ((pinned >> reg & 1u) != 0) reg = (reg + 1) % Routine::registers;
    next = (reg + 1) % Routine::registers;
    pinned |= 1u << reg;
    held[static_cast<std::size_t>(reg)] = -1;
    return reg;
  };
  auto index_of = [&](const double* at) -> std::int64_t {
    return at >= values && at < values + count ? at - values : -1;
  };
  // Where a value is kept while the code runs: its parameter, or the array for one without.
  auto home = [&](std::size_t v) -> const double* {
    return plan.cells[v] != nullptr ? &plan.cells[v]->m_dValue : values + v;
  };
  auto holds = [&](int reg, std::uint32_t value) {
    for (auto& h : held)
      if (h == value) h = -1;
    held[static_cast<std::size_t>(reg)] = value;
  };
  // A register holding the value at `at`, tested first when `plain` asks and it may not be.
  auto read = [&](const double* at, bool plain, int code) {
    const std::int64_t v = index_of(at);
    int reg = -1;
    for (int k = 0; k < Routine::registers && v >= 0; ++k)
      if (held[static_cast<std::size_t>(k)] == v) reg = k;
    if (reg < 0) {
      reg = take();
      r.Load(reg, v >= 0 ? home(static_cast<std::size_t>(v)) : at);
      held[static_cast<std::size_t>(reg)] = v;
    }
    pinned |= 1u << reg;
    if (plain && (v < 0 || !tested[static_cast<std::size_t>(v)])) {
      r.ExitIfNotPlain(reg, code);
      if (v >= 0) tested[static_cast<std::size_t>(v)] = 1;  // past the test it is plain
    }
    return reg;
  };
  // The array's copy of a value, for a solver that reads it there.
  auto copy_to_array = [&](std::uint32_t value) {
    const int reg = take();
    r.Load(reg, home(value));
    r.Store(reg, values + value);
    holds(reg, value);
  };
  auto store = [&](int reg, std::uint32_t value, CParameter* target) {
    holds(reg, value);  // target is the value's parameter
    r.Store(reg, &target->m_dValue);
    r.SetByte(&target->m_bDefined, 1);
  };
  auto sum = [&](const Op& op, int code, std::uint32_t value, CParameter* target) {
    const int a = read(op.a, true, code);
    const int b = read(op.b, true, code);
    const int to = take();
    r.Move(to, a);
    r.Add(to, b);
    store(to, value, target);
    tested[value] = 0;
  };
  for (const std::uint32_t v : plan.loaded) r.CopyByte(&plan.cells[v]->m_bDefined, defined + v);
  for (std::size_t k = 0; k < plan.tape.size(); ++k) {
    const Op& op = plan.tape[k];
    const int code = static_cast<int>(k);
    pinned = 0;
    switch (op.kind) {
      case OpKind::pass:
        for (auto& h : held)
          if (h == op.value) h = -1;
        tested[op.value] = 0;
        r.CopyByte(&op.target->m_bDefined, defined + op.value);
        break;
      case OpKind::sum2: sum(op, code, op.value, op.target); break;
      case OpKind::relation:
        r.CallHelper(&RelationHelper, op.step, code);
        held.fill(-1);
        tested[op.value] = 0;
        break;
      case OpKind::sum2_solve: sum(op, code, op.sum_value, op.sum_target); [[fallthrough]];
      case OpKind::solve:
      case OpKind::solve_passed: {
        const auto fold = FoldOf(*op.kind_of, op.unknown);
        // A value only this solve reads is loaded by it; done in registers, it stays in its
        // register, kept for the operation.
        const bool keep_fetched = fold && op.fetches_end - op.fetches_begin <= 6;
        unsigned fetched = 0;
        pinned = 0;
        for (std::uint32_t f = op.fetches_begin; f < op.fetches_end; ++f) {
          const Fetch& fetch = plan.fetches[f];
          tested[fetch.value] = 0;
          if (keep_fetched) {
            const int reg = take();
            r.Load(reg, &fetch.cell->m_dValue);
            holds(reg, fetch.value);
            fetched |= 1u << reg;
          }
          r.ExitIfZero(&fetch.cell->m_bDefined, code);
        }
        for (std::uint32_t c = op.checks_begin; c < op.checks_end; ++c) r.ExitIfZero(defined + plan.checks[c], code);
        pinned = fetched;
        int result = 0;
        if (fold) {
          // The solver's own operations in its order on the values in registers: the same bits.
          const double* const params = values + op.params;
          const int first = read(params + fold->first, false, code);
          result = take();
          r.Move(result, first);
          for (std::uint8_t s = 0; s < fold->count; ++s) {
            pinned = fetched | 1u << result;
            const int x = read(params + fold->steps[s].index, false, code);
            switch (fold->steps[s].op) {
              case '+': r.Add(result, x); break;
              case '-': r.Subtract(result, x); break;
              case '*': r.Multiply(result, x); break;
              default: r.Divide(result, x); break;
            }
          }
        } else {
          for (std::uint32_t i = 0; i < plan.steps[op.step].params_count; ++i)
            if (static_cast<std::int32_t>(i) != op.unknown) {
              pinned = 0;
              copy_to_array(op.params + i);
            }
          r.CallSolver(op.solve, op.unknown, values + op.params, 0);
          held.fill(-1);
        }
        store(result, op.value, op.target);
        // Where two NaNs meet, which one's bits a product or sum keeps depends on the operand
        // order the compiler chose for the solver: the tape does such an operation again with
        // the solver itself. Every other result is the solver's to the bit.
        r.ExitIfNotPlain(result, fold ? code : code + 1);
        tested[op.value] = 1;
        break;
      }
    }
  }
  r.Return(static_cast<int>(plan.tape.size()));
  return r.Finish();
}

void CNumaroDoc::Plan::SyncValues(Plan& plan) {
  for (std::size_t v = 0; v < plan.cells.size(); ++v)
    if (plan.cells[v] != nullptr) plan.values[v] = plan.cells[v]->m_dValue;
}

void CNumaroDoc::Plan::SyncValues(Plan& plan, const PlanStep& step) {
  const double* const values = plan.values.data();
  for (std::uint32_t k = step.slots_begin; k < step.slots_end; ++k) {
    const double* at = plan.slots[k];
    if (at < values || at >= values + plan.values.size()) continue;  // read from the document
    const auto v = static_cast<std::size_t>(at - values);
    if (plan.cells[v] != nullptr) plan.values[v] = plan.cells[v]->m_dValue;
  }
}

int CNumaroDoc::Plan::RelationHelper(void* context, std::uint32_t step) noexcept {
  // An exception cannot pass through machine code: the tape does the step again and lets it go.
  const auto* c = static_cast<const Context*>(context);
  SyncValues(*c->plan, c->plan->steps[step]);
  try {
    c->document->RunRelation(*c->plan, c->plan->steps[step]);
    return 0;
  } catch (...) {
    return 1;
  }
}

}  // namespace numaro
