/* Types of the FMI 1.0 model-exchange interface, written for this product from the names and
   meanings that the FMI 1.0 standard (Modelica Association project, 2010) defines for the
   platform "standard32". The standard lets anyone implement its interface; this file is our own
   text, not a copy of the standard's distributed headers. */
#ifndef fmiModelTypes_h
#define fmiModelTypes_h

#define fmiModelTypesPlatform "standard32"

typedef void* fmiComponent;
typedef unsigned int fmiValueReference;
typedef double fmiReal;
typedef int fmiInteger;
typedef char fmiBoolean;
typedef const char* fmiString;

#define fmiTrue 1
#define fmiFalse 0
#define fmiUndefinedValueReference ((fmiValueReference)(-1))

#endif
