/* Kriging evaluation of the response-surface FMU over the design-space table of designSpace.h. */
#pragma once

#include <math.h>
#include <string.h>

typedef struct {
  fmiReal c0;
  const fmiReal* c;
  const fmiReal* theta;
  const fmiReal* p;
} krigingParams;

/* The column of log |d(e, q) - xq| over every experiment e, from the instance's store (computed
   when xq differs from the value it was computed for); NULL when there is no store. */
static inline const fmiReal* distanceLogColumn(ModelInstance* comp, fmiInteger q, fmiReal xq) {
  DistanceLogs* c;
  if (!comp) return NULL;
  c = &comp->distanceLogs;
  fmiReal* column;
  fmiInteger e;
  if (q < 0 || q >= NUMBER_OF_PARAMETERS || c->failed) return NULL;
  if (!c->logs) {
    c->logs = (fmiReal*)comp->functions.allocateMemory((size_t)NUMBER_OF_EXPERIMENTS * NUMBER_OF_PARAMETERS,
                                                       sizeof(fmiReal));
    c->at = (fmiReal*)comp->functions.allocateMemory(NUMBER_OF_PARAMETERS, sizeof(fmiReal));
    c->known = (char*)comp->functions.allocateMemory(NUMBER_OF_PARAMETERS, sizeof(char));
    if (!c->logs || !c->at || !c->known) {
      if (c->logs) comp->functions.freeMemory(c->logs);
      if (c->at) comp->functions.freeMemory(c->at);
      if (c->known) comp->functions.freeMemory(c->known);
      c->logs = c->at = NULL;
      c->known = NULL;
      c->failed = fmiTrue;
      return NULL;
    }
    memset(c->known, 0, NUMBER_OF_PARAMETERS);
  }
  column = c->logs + (size_t)q * NUMBER_OF_EXPERIMENTS;
  /* Compared bit for bit: a NaN input is computed afresh, -0 and +0 are told apart. */
  if (!c->known[q] || memcmp(&c->at[q], &xq, sizeof xq) != 0) {
    for (e = 0; e < NUMBER_OF_EXPERIMENTS; e++) column[e] = log(fabs(design_space[e][q] - xq));
    c->at[q] = xq;
    c->known[q] = 1;
  }
  return column;
}

/* c0 + sum over the model's experiments i of c[i] exp(-sum_j theta[j] |d(e(i), q(j)) - x[j]|^p[j]).
   The parameter indexes are gathered once per call, the experiment's row once per experiment.
   |d|^p for p other than 1 and 2 is exp(p log |d|), with the logarithms shared by the responses of
   one input point: pow took most of the time, and exp(p log |d|) is as exact as the model needs
   (a few units in the last place). The store is the instance being probed (probe.h); without it, pow. */
static inline fmiReal probeKriging(const fmiReal x[], const designSpaceParams* ds, const krigingParams* kp) {
  ModelInstance* comp = probingInstance;
  fmiInteger q[NUMBER_OF_PARAMETERS];
  const fmiReal* logs[NUMBER_OF_PARAMETERS];
  fmiReal y = kp->c0;
  fmiInteger i, j;
  if (ds->number_of_parameters > NUMBER_OF_PARAMETERS) return 0.0;
  for (j = 0; j < ds->number_of_parameters; j++) {
    const fmiReal p = kp->p[j];
    q[j] = ds->get_parameter_index(j);
    logs[j] = p == 2.0 || p == 1.0 || !(p > 0.0) ? NULL : distanceLogColumn(comp, q[j], x[j]);
  }
  for (i = 0; i < ds->number_of_experiments; i++) {
    const fmiInteger e = ds->get_experiment_index(i);
    const fmiReal* row = design_space[e];
    fmiReal power = 0;
    for (j = 0; j < ds->number_of_parameters; j++) {
      const fmiReal d = fabs(row[q[j]] - x[j]);
      const fmiReal p = kp->p[j];
      power -= kp->theta[j] * (p == 2.0   ? d * d
                               : p == 1.0 ? d
                               : logs[j]  ? exp(p * logs[j][e])
                                          : pow(d, p));
    }
    y += exp(power) * kp->c[i];
  }
  return y;
}
