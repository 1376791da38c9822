/* Gathers the model's inputs from the instance and evaluates a response. */
#pragma once

typedef fmiReal (*probeFn)(ModelInstance* comp, const fmiReal x[]);

/* Evaluates probe at all inputs of the model. */
static inline fmiReal setParametersAndProbe(ModelInstance* comp, probeFn probe_callback) {
  fmiReal x[NUMBER_OF_INPUTS];
  setParameters(comp, x);
  return probe_callback(comp, x);
}

/* Evaluates probe at the inputs that ds selects (ds->get_parameter_index(i) is the position in the
   input vector of the model's parameter i). */
static inline fmiReal setSubParametersAndProbe(ModelInstance* comp, const designSpaceParams* ds, probeFn probe_callback) {
  const fmiValueReference refs[NUMBER_OF_INPUTS] = PARAMS;
  fmiReal x[NUMBER_OF_INPUTS];
  fmiInteger i;
  if (ds->number_of_parameters > NUMBER_OF_INPUTS) return 0.0;
  for (i = 0; i < ds->number_of_parameters; i++) {
    const fmiInteger q = ds->get_parameter_index(i);
    if (q < 0 || q >= NUMBER_OF_INPUTS) return 0.0;
    x[i] = comp->r[refs[q]];
  }
  return probe_callback(comp, x);
}
