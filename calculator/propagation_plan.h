// The plan of a propagation (see propagation.cpp), shared by its portable run and its
// translation to machine code.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "calculator/catalogue.h"
#include "calculator/relation_eval.h"
#include "calculator/relations.h"
#include "platform/expr/native_code.h"

namespace numaro {

// A propagation worked out once for a set of changed cells: every cell it reaches,
// each once, in dependency order, with its relation compiled. The values of the
// parameters it touches sit side by side in one array, each formula's parameters
// together in list order so that its solver reads them in place. A run loads the
// values no step writes when it starts and a step's own value when the step passes
// it by; every value computed goes to the document at once, so whatever reads the
// document part-way (a relation written out and evaluated) finds it current. The
// plan holds addresses into the document, so it is used only while nothing has been
// relinked, re-labelled or added since.
struct CNumaroDoc::PlanStep {
  std::int32_t row = 0, col = 0;
  CParameter* target = nullptr;  // the parameter at (row, col), if any
  std::int32_t value = -1;       // the index of its value
  bool seed = false;
  bool constants_only = false;  // a compiled relation without references
  std::uint32_t sources_begin = 0, sources_end = 0;  // steps whose change makes this a relation target
  std::uint32_t inputs_begin = 0, inputs_end = 0;    // steps of the formula's other parameters
  std::uint32_t terms_begin = 0, terms_end = 0;      // a relation of sums: its terms
  std::int32_t program = -1;                          // another compiled relation; -1: written out
  std::uint32_t slots_begin = 0, slots_end = 0;  // a compiled relation's references
  std::uint32_t params_begin = 0, params_count = 0;  // the formula's values, in list order
  std::int32_t unknown = -1;                          // the list index of its column 2
  SolveFn solve = nullptr;                            // set when the step solves a formula
  const FormulaKind* kind = nullptr;                  // and the formula's kind
};

struct CNumaroDoc::Plan {
  using Step = PlanStep;
  struct Term {
    const double* at;  // null: the number
    double number;
    bool subtract;
  };
  std::vector<Node> seeds;
  CParameter* seed_target = nullptr;  // the parameter of a single seed
  std::uint64_t revision = 0;
  std::size_t sizes[4] = {};
  std::vector<Step> steps;
  std::vector<std::uint32_t> links;  // the sources and inputs lists of the steps
  std::vector<RelationProgram> programs;
  std::vector<Term> terms;
  std::vector<const double*> slots;
  std::vector<double> values;
  std::vector<char> defined;
  std::vector<CParameter*> cells;     // the parameter of each value; null: a reference that reads 0
  std::vector<std::uint32_t> loaded;  // the values no step writes
  // The run when every formula can solve: which steps change, and what each does.
  // sum2_solve: a sum of two values into a parameter of the formula that the next step
  // solves, the lattice's common pair, as one operation.
  enum class OpKind : std::uint8_t { pass, sum2, relation, solve, solve_passed, sum2_solve };
  struct Op {
    OpKind kind;
    std::int32_t unknown = -1;  // solve: the list index of the unknown
    std::uint32_t step = 0;
    std::uint32_t value = 0;                         // the value the operation writes or loads
    std::uint32_t checks_begin = 0, checks_end = 0;  // solve: values that may be undefined
    std::uint32_t fetches_begin = 0, fetches_end = 0;  // solve: values only it reads, loaded by it
    std::uint32_t params = 0;                        // solve: the formula's first value
    CParameter* target = nullptr;
    const double* a = nullptr;  // sum2: the two values added
    const double* b = nullptr;
    SolveFn solve = nullptr;
    const FormulaKind* kind_of = nullptr;  // solve: the formula's kind
    // sum2_solve: the sum's own step, value and parameter (the fields above are the solve's)
    std::uint32_t sum_step = 0, sum_value = 0;
    CParameter* sum_target = nullptr;
  };
  std::vector<std::uint32_t> checks;
  struct Fetch {
    const CParameter* cell;
    std::uint32_t value;
  };
  std::vector<Fetch> fetches;
  std::vector<Op> tape;
  std::vector<char> static_changed;
  std::vector<char> changed;  // the marks of a run that leaves the tape
  // The tape as machine code, null where none could be made. It returns the index of the
  // operation the tape goes on with (the tape's size when it ran to the end).
  std::unique_ptr<teq_expr::native::Code> native;
  // Made at the second run: a plan run once (the structure changes again) is not worth it.
  std::uint32_t runs = 0;

  struct Context {
    CNumaroDoc* document;
    Plan* plan;
  };
  static std::unique_ptr<teq_expr::native::Code> Translate(Plan& plan);
  static int RelationHelper(void* context, std::uint32_t step) noexcept;
  // The array brought up to date with the parameters, which the machine code writes alone:
  // every value, or those a step's relation reads.
  static void SyncValues(Plan& plan);
  static void SyncValues(Plan& plan, const PlanStep& step);
  static void RunTape(CNumaroDoc& document, Plan& plan, std::size_t first);
};

}  // namespace numaro
