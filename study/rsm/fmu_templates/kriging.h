/* Kriging evaluation of the response-surface FMU over the design-space table of designSpace.h. */
#pragma once

#include <math.h>

typedef struct {
  fmiReal c0;
  const fmiReal* c;
  const fmiReal* theta;
  const fmiReal* p;
} krigingParams;

/* c0 + sum over the model's experiments i of c[i] exp(-sum_j theta[j] |d(e(i), q(j)) - x[j]|^p[j]). */
static inline fmiReal probeKriging(const fmiReal x[], const designSpaceParams* ds, const krigingParams* kp) {
  fmiReal y = kp->c0;
  fmiInteger i, j;
  for (i = 0; i < ds->number_of_experiments; i++) {
    const fmiInteger e = ds->get_experiment_index(i);
    fmiReal power = 0;
    for (j = 0; j < ds->number_of_parameters; j++) {
      const fmiInteger q = ds->get_parameter_index(j);
      const fmiReal d = fabs(design_space[e][q] - x[j]);
      power -= kp->theta[j] * (kp->p[j] == 2.0 ? d * d : kp->p[j] == 1.0 ? d : pow(d, kp->p[j]));
    }
    y += exp(power) * kp->c[i];
  }
  return y;
}
