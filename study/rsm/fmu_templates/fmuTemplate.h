/* Model instance of the response-surface FMU and the functions that the generated model source
   provides. Included by the generated model source after modelDescription.h. */
#ifndef fmuTemplate_h
#define fmuTemplate_h

#include <string.h>

#include "fmiModelFunctions.h"

typedef enum { modelInstantiated = 1, modelInitialized = 2, modelTerminated = 4, modelError = 8 } ModelState;

/* Logarithms of the distances of the current inputs to the design table, kept per design parameter
   while that input is unchanged: every kriging response of one input point needs the same ones
   (see kriging.h). Made on first use; failed is set when memory ran out. */
typedef struct {
  fmiReal* logs; /* [parameter * NUMBER_OF_EXPERIMENTS + experiment] */
  fmiReal* at;   /* [parameter]: the input value that the column was computed for */
  char* known;   /* [parameter] */
  fmiBoolean failed;
} DistanceLogs;

typedef struct {
  fmiReal* r;
  fmiReal time;
  fmiString instanceName;
  fmiString GUID;
  fmiCallbackFunctions functions;
  fmiBoolean loggingOn;
  ModelState state;
  fmiEventInfo eventInfo;
  DistanceLogs distanceLogs;
} ModelInstance;

#endif
