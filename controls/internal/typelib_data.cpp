#include "controls/internal/typelib_data.h"

#include "controls/internal/control_ids.h"
#include "controls/module_classes.h"

namespace pc = platform::com;

namespace widgora {

pc::TypeLibData WidgoraTypeLib() {
  pc::TypeLibData lib;
  lib.libid = kWidgoraLibId;
  lib.major = 1;
  lib.minor = 0;
  lib.name = L"WIDGORALib";
  lib.doc = L"Widgora ActiveX Control module";
  for (const ControlInterfaces& c : kControlInterfaces) {
    pc::TypeData disp;
    disp.guid = c.dispatch;
    disp.name = std::wstring(L"_D") + c.coclass;
    disp.kind = TKIND_DISPATCH;
    lib.types.push_back(disp);
    pc::TypeData events;
    events.guid = c.events;
    events.name = std::wstring(L"_D") + c.coclass + L"Events";
    events.kind = TKIND_DISPATCH;
    lib.types.push_back(events);
    pc::TypeData co;
    co.guid = c.coclass_id;
    co.name = c.coclass;
    co.kind = TKIND_COCLASS;
    co.implemented = {{c.dispatch, IMPLTYPEFLAG_FDEFAULT},
                      {c.events, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
    lib.types.push_back(co);
  }
  pc::TypeData style;
  style.guid = kDisplayStyleEnum;
  style.name = L"TEQControlDisplayStyle";
  style.kind = TKIND_ENUM;
  const wchar_t* names[] = {L"TEQDisplayStyle_Kadmill", L"TEQDisplayStyle_Brastow",
                            L"TEQDisplayStyle_Quillon"};
  for (int i = 0; i < 3; ++i) {
    pc::TypeMember m;
    m.name = names[i];
    m.kind = 0;
    m.value = i;
    style.members.push_back(m);
  }
  lib.types.push_back(style);
  return lib;
}

}  // namespace widgora
