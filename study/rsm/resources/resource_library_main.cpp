// The resource-only library of the study module's user-interface texts: one exported lookup.
#include "study/rsm/resources/ui_texts.h"

extern "C" __attribute__((visibility("default"))) const wchar_t* tarnwell_resource_text(int id) {
  if (const wchar_t* text = RsmOwnText(id)) return text;
  return FlyoutOwnText(id);
}
