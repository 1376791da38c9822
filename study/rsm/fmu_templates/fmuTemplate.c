/* The FMI 1.0 model-exchange functions of the response-surface FMU, over the functions that the
   generated model source defines: setStartValues, initialize, getReal and eventUpdate. Every
   value reference is checked against NUMBER_OF_REALS; every pointer argument against NULL. */

static fmiBoolean invalidComponent(ModelInstance* comp) { return comp == NULL || comp->r == NULL; }

/* Errors go to the logger even while loggingOn is off; lesser statuses need the flag. A NULL comp
   or a missing logger makes the call do nothing. */
static void logStatus(ModelInstance* comp, fmiStatus status, const char* message) {
  if (comp && comp->functions.logger && (comp->loggingOn || status >= fmiError)) {
    /* The message travels as the argument of "%s", so a percent sign in it is not taken for a
       format directive. */
    comp->functions.logger((fmiComponent)comp, comp->instanceName, status, "log", "%s", message);
  }
}

/* Checks the whole list before the caller touches r, so fmiSetReal writes all of its values or
   none. With NUMBER_OF_REALS at 5, references 0 to 4 pass and 5 is logged and refused. An empty
   list passes even when vr is NULL. */
static fmiBoolean validReferences(ModelInstance* comp, const fmiValueReference vr[], size_t nvr) {
  size_t i;
  if (nvr > 0 && vr == NULL) return fmiFalse;
  for (i = 0; i < nvr; i++) {
    /* The reference type is unsigned, so this one comparison covers the range;
       fmiUndefinedValueReference, the largest value, fails it too. */
    if (vr[i] >= NUMBER_OF_REALS) {
      logStatus(comp, fmiError, "value reference out of range");
      return fmiFalse;
    }
  }
  return fmiTrue;
}

/* Returns a copy that belongs to the instance and is released with the matching freeMemory
   callback, or NULL when the allocation fails. The size includes the terminator: "ab" takes 3
   bytes. */
static char* copyText(const fmiCallbackFunctions* functions, const char* text) {
  size_t n = strlen(text) + 1;
  char* copy = (char*)functions->allocateMemory(n, sizeof(char));
  if (copy) memcpy(copy, text, n);
  return copy;
}

DllExport const char* fmiGetModelTypesPlatform(void) { return fmiModelTypesPlatform; }

DllExport const char* fmiGetVersion(void) { return fmiVersion; }

/* Builds the instance from the caller's memory callbacks alone and returns NULL on failure, with
   everything taken so far given back. The caller ends a successful instance with
   fmiFreeModelInstance. */
DllExport fmiComponent fmiInstantiateModel(fmiString instanceName, fmiString GUID,
                                           fmiCallbackFunctions functions, fmiBoolean loggingOn) {
  ModelInstance* comp;
  if (!functions.allocateMemory || !functions.freeMemory) return NULL;
  /* The GUID ties the library to the model description it was built with, so a mismatch is refused
     before anything is allocated. */
  if (!instanceName || !instanceName[0] || !GUID || strcmp(GUID, MODEL_GUID) != 0) {
    /* logStatus needs an instance, and none exists yet, so the logger is called directly, with "?"
       standing in for a NULL name. */
    if (functions.logger) functions.logger(NULL, instanceName ? instanceName : "?", fmiError, "error",
                                           "missing instance name or wrong GUID");
    return NULL;
  }
  comp = (ModelInstance*)functions.allocateMemory(1, sizeof(ModelInstance));
  if (!comp) return NULL;
  comp->r = (fmiReal*)functions.allocateMemory(NUMBER_OF_REALS, sizeof(fmiReal));
  comp->instanceName = copyText(&functions, instanceName);
  comp->GUID = copyText(&functions, GUID);
  /* The three allocations are tested together so that a single branch can undo whichever of them
     succeeded, before the instance itself is released. */
  if (!comp->r || !comp->instanceName || !comp->GUID) {
    if (comp->r) functions.freeMemory(comp->r);
    if (comp->instanceName) functions.freeMemory((void*)comp->instanceName);
    if (comp->GUID) functions.freeMemory((void*)comp->GUID);
    functions.freeMemory(comp);
    return NULL;
  }
  /* The callbacks are stored by value because later calls, up to the final release, allocate, free
     and log through them. */
  comp->functions = functions;
  comp->loggingOn = loggingOn;
  comp->time = 0;
  comp->state = modelInstantiated;
  memset(&comp->eventInfo, 0, sizeof comp->eventInfo);
  /* The zeroed store is what tells distanceLogColumn that nothing is allocated yet; it makes its
     arrays on first use, and fmiFreeModelInstance skips those still NULL. */
  memset(&comp->distanceLogs, 0, sizeof comp->distanceLogs);
  /* Start values come last, when r is allocated and the other fields are set. */
  setStartValues(comp);
  return (fmiComponent)comp;
}

DllExport void fmiFreeModelInstance(fmiComponent c) {
  ModelInstance* comp = (ModelInstance*)c;
  fmiCallbackFreeMemory freeMemory;
  if (!comp) return;
  /* The callback is copied out first because it is stored inside the block that the last call
     releases. The members must go before comp, since their pointers are read from it. */
  freeMemory = comp->functions.freeMemory;
  if (comp->r) freeMemory(comp->r);
  if (comp->instanceName) freeMemory((void*)comp->instanceName);
  if (comp->GUID) freeMemory((void*)comp->GUID);
  if (comp->distanceLogs.logs) freeMemory(comp->distanceLogs.logs);
  if (comp->distanceLogs.at) freeMemory(comp->distanceLogs.at);
  if (comp->distanceLogs.known) freeMemory(comp->distanceLogs.known);
  freeMemory(comp);
}

DllExport fmiStatus fmiSetDebugLogging(fmiComponent c, fmiBoolean loggingOn) {
  ModelInstance* comp = (ModelInstance*)c;
  if (invalidComponent(comp)) return fmiError;
  comp->loggingOn = loggingOn;
  return fmiOK;
}

DllExport fmiStatus fmiSetTime(fmiComponent c, fmiReal time) {
  ModelInstance* comp = (ModelInstance*)c;
  if (invalidComponent(comp)) return fmiError;
  comp->time = time;
  return fmiOK;
}

/* Writes the first nx states into r at the references listed in STATES; fewer than
   NUMBER_OF_STATES is accepted, more is an error. */
DllExport fmiStatus fmiSetContinuousStates(fmiComponent c, const fmiReal x[], size_t nx) {
  ModelInstance* comp = (ModelInstance*)c;
  /* The extra element keeps the array legal in C when the model has no states, since an array of
     length zero is not. */
  fmiValueReference states[NUMBER_OF_STATES + 1] = STATES;
  size_t i;
  if (invalidComponent(comp) || nx > NUMBER_OF_STATES || (nx > 0 && !x)) return fmiError;
  for (i = 0; i < nx; i++) comp->r[states[i]] = x[i];
  return fmiOK;
}

/* The model never asks for an event update after a step, so the flag is always cleared. */
DllExport fmiStatus fmiCompletedIntegratorStep(fmiComponent c, fmiBoolean* callEventUpdate) {
  ModelInstance* comp = (ModelInstance*)c;
  if (invalidComponent(comp) || !callEventUpdate) return fmiError;
  *callEventUpdate = fmiFalse;
  return fmiOK;
}

DllExport fmiStatus fmiSetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiReal value[]) {
  ModelInstance* comp = (ModelInstance*)c;
  size_t i;
  if (invalidComponent(comp) || !validReferences(comp, vr, nvr) || (nvr > 0 && !value)) return fmiError;
  /* If a reference occurs twice in vr, the later value stays. */
  for (i = 0; i < nvr; i++) comp->r[vr[i]] = value[i];
  return fmiOK;
}

DllExport fmiStatus fmiSetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                  const fmiInteger value[]) {
  (void)vr;
  (void)value;
  /* Only real variables can be set, so an empty request succeeds and a request for one or more
     integers is an error. The other integer, boolean and string functions follow the same rule. */
  return invalidComponent((ModelInstance*)c) || nvr > 0 ? fmiError : fmiOK;
}

DllExport fmiStatus fmiSetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                  const fmiBoolean value[]) {
  (void)vr;
  (void)value;
  return invalidComponent((ModelInstance*)c) || nvr > 0 ? fmiError : fmiOK;
}

DllExport fmiStatus fmiSetString(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiString value[]) {
  (void)vr;
  (void)value;
  return invalidComponent((ModelInstance*)c) || nvr > 0 ? fmiError : fmiOK;
}

DllExport fmiStatus fmiInitialize(fmiComponent c, fmiBoolean toleranceControlled, fmiReal relativeTolerance,
                                  fmiEventInfo* eventInfo) {
  ModelInstance* comp = (ModelInstance*)c;
  (void)toleranceControlled;
  (void)relativeTolerance;
  if (invalidComponent(comp) || !eventInfo) return fmiError;
  memset(eventInfo, 0, sizeof *eventInfo);
  /* Defaults are set before initialize runs, so that whatever it writes to eventInfo stands; the
     copy kept in the instance is taken afterwards. */
  eventInfo->iterationConverged = fmiTrue;
  initialize(comp, eventInfo);
  comp->eventInfo = *eventInfo;
  comp->state = modelInitialized;
  return fmiOK;
}

DllExport fmiStatus fmiGetDerivatives(fmiComponent c, fmiReal derivatives[], size_t nx) {
  ModelInstance* comp = (ModelInstance*)c;
  fmiValueReference states[NUMBER_OF_STATES + 1] = STATES;
  size_t i;
  if (invalidComponent(comp) || nx > NUMBER_OF_STATES || (nx > 0 && !derivatives)) return fmiError;
  /* The derivative of a state is expected at the reference directly after it: a state at reference
     3 has its derivative read from 4. The generated model must keep this numbering. */
  for (i = 0; i < nx; i++) derivatives[i] = getReal(comp, states[i] + 1);
  return fmiOK;
}

DllExport fmiStatus fmiGetEventIndicators(fmiComponent c, fmiReal eventIndicators[], size_t ni) {
  (void)eventIndicators;
  /* The model has no event indicators, so only ni of 0 is valid. */
  return invalidComponent((ModelInstance*)c) || ni > 0 ? fmiError : fmiOK;
}

DllExport fmiStatus fmiGetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiReal value[]) {
  ModelInstance* comp = (ModelInstance*)c;
  size_t i;
  if (invalidComponent(comp) || !validReferences(comp, vr, nvr) || (nvr > 0 && !value)) return fmiError;
  /* Reading goes through getReal of the generated model source, whereas fmiSetReal stores into r
     directly. */
  for (i = 0; i < nvr; i++) value[i] = getReal(comp, vr[i]);
  return fmiOK;
}

DllExport fmiStatus fmiGetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiInteger value[]) {
  (void)vr;
  (void)value;
  return invalidComponent((ModelInstance*)c) || nvr > 0 ? fmiError : fmiOK;
}

DllExport fmiStatus fmiGetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiBoolean value[]) {
  (void)vr;
  (void)value;
  return invalidComponent((ModelInstance*)c) || nvr > 0 ? fmiError : fmiOK;
}

DllExport fmiStatus fmiGetString(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiString value[]) {
  (void)vr;
  (void)value;
  return invalidComponent((ModelInstance*)c) || nvr > 0 ? fmiError : fmiOK;
}

DllExport fmiStatus fmiEventUpdate(fmiComponent c, fmiBoolean intermediateResults, fmiEventInfo* eventInfo) {
  ModelInstance* comp = (ModelInstance*)c;
  (void)intermediateResults;
  if (invalidComponent(comp) || !eventInfo) return fmiError;
  /* The flags are reset before eventUpdate, so a value left from an earlier call cannot pass for a
     new event; eventUpdate then raises what applies. */
  eventInfo->iterationConverged = fmiTrue;
  eventInfo->stateValueReferencesChanged = fmiFalse;
  eventInfo->stateValuesChanged = fmiFalse;
  eventInfo->terminateSimulation = fmiFalse;
  eventInfo->upcomingTimeEvent = fmiFalse;
  eventUpdate(comp, eventInfo);
  return fmiOK;
}

DllExport fmiStatus fmiGetContinuousStates(fmiComponent c, fmiReal states[], size_t nx) {
  ModelInstance* comp = (ModelInstance*)c;
  fmiValueReference refs[NUMBER_OF_STATES + 1] = STATES;
  size_t i;
  if (invalidComponent(comp) || nx > NUMBER_OF_STATES || (nx > 0 && !states)) return fmiError;
  for (i = 0; i < nx; i++) states[i] = getReal(comp, refs[i]);
  return fmiOK;
}

DllExport fmiStatus fmiGetNominalContinuousStates(fmiComponent c, fmiReal x_nominal[], size_t nx) {
  size_t i;
  if (invalidComponent((ModelInstance*)c) || nx > NUMBER_OF_STATES || (nx > 0 && !x_nominal)) return fmiError;
  /* Each state gets the nominal value 1, which leaves the solver's tolerances unscaled. */
  for (i = 0; i < nx; i++) x_nominal[i] = 1;
  return fmiOK;
}

DllExport fmiStatus fmiGetStateValueReferences(fmiComponent c, fmiValueReference vrx[], size_t nx) {
  fmiValueReference refs[NUMBER_OF_STATES + 1] = STATES;
  size_t i;
  if (invalidComponent((ModelInstance*)c) || nx > NUMBER_OF_STATES || (nx > 0 && !vrx)) return fmiError;
  /* The order is that of STATES, the same that the functions for state values and derivatives use,
     so index i means the same state in all of them. */
  for (i = 0; i < nx; i++) vrx[i] = refs[i];
  return fmiOK;
}

DllExport fmiStatus fmiTerminate(fmiComponent c) {
  ModelInstance* comp = (ModelInstance*)c;
  if (invalidComponent(comp)) return fmiError;
  /* Only the state is marked here; memory stays with the instance until fmiFreeModelInstance. */
  comp->state = modelTerminated;
  return fmiOK;
}
