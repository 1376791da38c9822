/* Gathers the model's inputs from the instance and evaluates a response. */
#pragma once

typedef fmiReal (*probeFn)(const fmiReal x[]);

/* The instance whose response is being evaluated, one per thread: the kriging evaluation keeps its
   per-instance distance store there, and the probe functions take the inputs alone. */
#if defined(_MSC_VER)
#define FMU_PROBE_THREAD_LOCAL __declspec(thread)
#elif defined(__GNUC__)
#define FMU_PROBE_THREAD_LOCAL __thread
#else
#define FMU_PROBE_THREAD_LOCAL
#endif
static FMU_PROBE_THREAD_LOCAL ModelInstance* probingInstance = NULL;

static inline fmiReal probeWithInstance(ModelInstance* comp, probeFn probe_callback, const fmiReal x[]) {
  ModelInstance* outer = probingInstance;
  fmiReal y;
  probingInstance = comp;
  y = probe_callback(x);
  probingInstance = outer;
  return y;
}

/* Evaluates probe at all inputs of the model. The input vector is sized by the model's PARAMS list,
   which holds one value reference per input. */
static inline fmiReal setParametersAndProbe(ModelInstance* comp, probeFn probe_callback) {
  const fmiValueReference refs[] = PARAMS;
  fmiReal x[sizeof refs / sizeof refs[0]];
  (void)refs;
  setParameters(comp, x);
  return probeWithInstance(comp, probe_callback, x);
}

/* Evaluates probe at the inputs that ds selects (ds->get_parameter_index(i) is the position in the
   input vector of the model's parameter i). */
static inline fmiReal setSubParametersAndProbe(ModelInstance* comp, const designSpaceParams* ds, probeFn probe_callback) {
  const fmiValueReference refs[] = PARAMS;
  const fmiInteger inputs = (fmiInteger)(sizeof refs / sizeof refs[0]);
  fmiReal x[sizeof refs / sizeof refs[0]];
  fmiInteger i;
  if (ds->number_of_parameters > inputs) return 0.0;
  for (i = 0; i < ds->number_of_parameters; i++) {
    const fmiInteger q = ds->get_parameter_index(i);
    if (q < 0 || q >= inputs) return 0.0;
    x[i] = comp->r[refs[q]];
  }
  return probeWithInstance(comp, probe_callback, x);
}
