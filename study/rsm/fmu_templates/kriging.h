/* Kriging evaluation of the response-surface FMU over the design-space table of designSpace.h. */
#pragma once

#include <math.h>

typedef struct {
  fmiReal c0;
  const fmiReal* c;
  const fmiReal* theta;
  const fmiReal* p;
} krigingParams;

/* c0 + sum over the model's experiments i of c[i] exp(-sum_j theta[j] |d(e(i), q(j)) - x[j]|^p[j]).
   The parameter indexes are gathered once per call, the experiment's row once per experiment. */
static inline fmiReal probeKriging(const fmiReal x[], const designSpaceParams* ds, const krigingParams* kp) {
  fmiInteger q[NUMBER_OF_PARAMETERS];
  fmiReal y = kp->c0;
  fmiInteger i, j;
  if (ds->number_of_parameters > NUMBER_OF_PARAMETERS) return 0.0;
  for (j = 0; j < ds->number_of_parameters; j++) q[j] = ds->get_parameter_index(j);
  for (i = 0; i < ds->number_of_experiments; i++) {
    const fmiReal* row = design_space[ds->get_experiment_index(i)];
    fmiReal power = 0;
    for (j = 0; j < ds->number_of_parameters; j++) {
      const fmiReal d = fabs(row[q[j]] - x[j]);
      const fmiReal p = kp->p[j];
      power -= kp->theta[j] * (p == 2.0 ? d * d : p == 1.0 ? d : pow(d, p));
    }
    y += exp(power) * kp->c[i];
  }
  return y;
}
