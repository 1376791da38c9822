/* The FMI 1.0 model-exchange functions, written for this product from the function names,
   arguments and meanings that the FMI 1.0 standard (Modelica Association project, 2010)
   defines. Every function name carries the model identifier as prefix. Our own text, not a
   copy of the standard's distributed headers. */
#ifndef fmiModelFunctions_h
#define fmiModelFunctions_h

#include "fmiModelTypes.h"
#include <stdlib.h>

/* Declares the FMI 1.0 model-exchange functions of one model, with the callback and event records
   they exchange with the importing tool. The macros give each function name the prefix in
   MODEL_IDENTIFIER, so several such models can be linked into one program without clashing; the
   including source must define it before the prototypes are reached. An importer instantiates a
   component, initialises it, then alternates between setting time, states and inputs and reading
   derivatives and outputs, and finally terminates and frees it. The component handle ties these
   calls together. */
#define fmiPaste(a, b) a##b
/* The extra level is needed because operands of ## are not expanded: pasting directly would give
   names that begin with the word MODEL_IDENTIFIER itself. */
#define fmiPasteB(a, b) fmiPaste(a, b)
#define fmiFullName(name) fmiPasteB(MODEL_IDENTIFIER, name)

#if defined(_WIN32)
#define DllExport __declspec(dllexport)
#else
/* Keeps the functions exported even when the library is built with hidden visibility by default. */
#define DllExport __attribute__((visibility("default")))
#endif

#define fmiVersion "1.0"

/* The values rise with severity from fmiOK = 0 to fmiFatal = 4, so the order of the names matters
   to callers built separately. */
typedef enum { fmiOK, fmiWarning, fmiDiscard, fmiError, fmiFatal } fmiStatus;

typedef void (*fmiCallbackLogger)(fmiComponent c, fmiString instanceName, fmiStatus status,
                                  fmiString category, fmiString message, ...);
/* Takes a count and an element size, as calloc does; what it returns is to be released through the
   matching freeMemory callback. */
typedef void* (*fmiCallbackAllocateMemory)(size_t nobj, size_t size);
typedef void (*fmiCallbackFreeMemory)(void* obj);

typedef struct {
  fmiCallbackLogger logger;
  fmiCallbackAllocateMemory allocateMemory;
  fmiCallbackFreeMemory freeMemory;
} fmiCallbackFunctions;

/* Filled in through the pointer given to fmiInitialize and fmiEventUpdate. nextEventTime has a
   meaning only while upcomingTimeEvent is true. */
typedef struct {
  fmiBoolean iterationConverged;
  fmiBoolean stateValueReferencesChanged;
  fmiBoolean stateValuesChanged;
  fmiBoolean terminateSimulation;
  fmiBoolean upcomingTimeEvent;
  fmiReal nextEventTime;
} fmiEventInfo;

/* The underscore in the argument becomes the separator: with the identifier Veltra_RSMFmu this
   name turns into Veltra_RSMFmu_fmiGetModelTypesPlatform. These definitions must stand before the
   prototypes, which would otherwise declare unprefixed functions. */
#define fmiGetModelTypesPlatform fmiFullName(_fmiGetModelTypesPlatform)
#define fmiGetVersion fmiFullName(_fmiGetVersion)
#define fmiInstantiateModel fmiFullName(_fmiInstantiateModel)
#define fmiFreeModelInstance fmiFullName(_fmiFreeModelInstance)
#define fmiSetDebugLogging fmiFullName(_fmiSetDebugLogging)
#define fmiSetTime fmiFullName(_fmiSetTime)
#define fmiSetContinuousStates fmiFullName(_fmiSetContinuousStates)
#define fmiCompletedIntegratorStep fmiFullName(_fmiCompletedIntegratorStep)
#define fmiSetReal fmiFullName(_fmiSetReal)
#define fmiSetInteger fmiFullName(_fmiSetInteger)
#define fmiSetBoolean fmiFullName(_fmiSetBoolean)
#define fmiSetString fmiFullName(_fmiSetString)
#define fmiInitialize fmiFullName(_fmiInitialize)
#define fmiGetDerivatives fmiFullName(_fmiGetDerivatives)
#define fmiGetEventIndicators fmiFullName(_fmiGetEventIndicators)
#define fmiGetReal fmiFullName(_fmiGetReal)
#define fmiGetInteger fmiFullName(_fmiGetInteger)
#define fmiGetBoolean fmiFullName(_fmiGetBoolean)
#define fmiGetString fmiFullName(_fmiGetString)
#define fmiEventUpdate fmiFullName(_fmiEventUpdate)
#define fmiGetContinuousStates fmiFullName(_fmiGetContinuousStates)
#define fmiGetNominalContinuousStates fmiFullName(_fmiGetNominalContinuousStates)
#define fmiGetStateValueReferences fmiFullName(_fmiGetStateValueReferences)
#define fmiTerminate fmiFullName(_fmiTerminate)

DllExport const char* fmiGetModelTypesPlatform(void);
DllExport const char* fmiGetVersion(void);
/* The importer passes the guid from modelDescription.xml, which WriteModelDescription writes with
   braces around it. The callbacks come by value, as a struct. */
DllExport fmiComponent fmiInstantiateModel(fmiString instanceName, fmiString GUID,
                                           fmiCallbackFunctions functions, fmiBoolean loggingOn);
DllExport void fmiFreeModelInstance(fmiComponent c);
DllExport fmiStatus fmiSetDebugLogging(fmiComponent c, fmiBoolean loggingOn);
DllExport fmiStatus fmiSetTime(fmiComponent c, fmiReal time);
/* nx is the number of continuous states, which the model description sets to the number of
   outputs. */
DllExport fmiStatus fmiSetContinuousStates(fmiComponent c, const fmiReal x[], size_t nx);
DllExport fmiStatus fmiCompletedIntegratorStep(fmiComponent c, fmiBoolean* callEventUpdate);
/* The two arrays run in parallel: value[i] belongs to the variable vr[i], and nvr is the length of
   both. In a model with two outputs, reference 4 is the first input. */
DllExport fmiStatus fmiSetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiReal value[]);
DllExport fmiStatus fmiSetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                  const fmiInteger value[]);
DllExport fmiStatus fmiSetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                  const fmiBoolean value[]);
DllExport fmiStatus fmiSetString(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiString value[]);
DllExport fmiStatus fmiInitialize(fmiComponent c, fmiBoolean toleranceControlled, fmiReal relativeTolerance,
                                  fmiEventInfo* eventInfo);
DllExport fmiStatus fmiGetDerivatives(fmiComponent c, fmiReal derivatives[], size_t nx);
/* The model description declares no event indicators, so ni is 0 for an importer that follows it. */
DllExport fmiStatus fmiGetEventIndicators(fmiComponent c, fmiReal eventIndicators[], size_t ni);
DllExport fmiStatus fmiGetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiReal value[]);
DllExport fmiStatus fmiGetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiInteger value[]);
DllExport fmiStatus fmiGetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiBoolean value[]);
DllExport fmiStatus fmiGetString(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiString value[]);
DllExport fmiStatus fmiEventUpdate(fmiComponent c, fmiBoolean intermediateResults, fmiEventInfo* eventInfo);
DllExport fmiStatus fmiGetContinuousStates(fmiComponent c, fmiReal states[], size_t nx);
DllExport fmiStatus fmiGetNominalContinuousStates(fmiComponent c, fmiReal x_nominal[], size_t nx);
/* Relates a position in the state vector to a variable, since the state arrays themselves carry no
   value references. */
DllExport fmiStatus fmiGetStateValueReferences(fmiComponent c, fmiValueReference vrx[], size_t nx);
DllExport fmiStatus fmiTerminate(fmiComponent c);

#endif
