/* Model instance of the response-surface FMU and the functions that the generated model source
   provides. Included by the generated model source after modelDescription.h. */
#ifndef fmuTemplate_h
#define fmuTemplate_h

#include <string.h>

#include "fmiModelFunctions.h"

typedef enum { modelInstantiated = 1, modelInitialized = 2, modelTerminated = 4, modelError = 8 } ModelState;

typedef struct {
  fmiReal* r;
  fmiReal time;
  fmiString instanceName;
  fmiString GUID;
  fmiCallbackFunctions functions;
  fmiBoolean loggingOn;
  ModelState state;
  fmiEventInfo eventInfo;
} ModelInstance;

#endif
