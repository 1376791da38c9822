/* Polynomial evaluation of the response-surface FMU. */
#pragma once

#include "modelDescription.h"

typedef const fmiReal* linear_t;
typedef const fmiReal (*quadratic_t)[NUMBER_OF_PARAMETERS];

typedef struct {
  fmiReal c;
  linear_t linear;
  quadratic_t quadratic;
} polynomialParams;

/* c + sum_i linear[i] x[i] + sum over i < n and j <= i of x[i] x[j] quadratic[i][j]. */
static inline fmiReal probePolynomial(const fmiReal x[], fmiInteger number_of_parameters, const polynomialParams* pp) {
  fmiReal y = pp->c;
  fmiInteger i, j;
  for (i = 0; i < number_of_parameters; i++) y += pp->linear[i] * x[i];
  for (i = 0; i < number_of_parameters; i++)
    for (j = 0; j <= i; j++) y += x[i] * x[j] * pp->quadratic[i][j];
  return y;
}
