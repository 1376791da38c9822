/* Functions of the model source that the FMI functions call. */
#pragma once

void setStartValues(ModelInstance* comp);
void initialize(ModelInstance* comp, fmiEventInfo* eventInfo);
fmiReal getReal(ModelInstance* comp, fmiValueReference vr);
void eventUpdate(ModelInstance* comp, fmiEventInfo* eventInfo);
