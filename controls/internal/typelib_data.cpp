#include "controls/internal/typelib_data.h"

#include <string_view>
#include <utility>
#include <vector>

#include "controls/internal/control_ids.h"
#include "controls/module_classes.h"

namespace pc = platform::com;

namespace widgora {
namespace {

pc::TypeMember WidgoraTlbMethod(DISPID id, const wchar_t* name, std::vector<pc::TypeParam> params) {
  pc::TypeMember m;
  m.id = id;
  m.name = name;
  m.kind = DISPATCH_METHOD;
  m.result = VT_BOOL;
  m.params = std::move(params);
  return m;
}

/// The animation show's members, numbered as its dispatch table answers them.
void DescribeAnimationShow(pc::TypeData* disp, pc::TypeData* events) {
  disp->members = {
      WidgoraTlbMethod(1, L"ShowImage2", {{L"show", VT_BOOL}}),
      WidgoraTlbMethod(2, L"LoadImage2", {{L"fileName", VT_BSTR}}),
      WidgoraTlbMethod(3, L"LoadResource2", {{L"resourceName", VT_BSTR}, {L"resourceType", VT_BSTR}}),
      WidgoraTlbMethod(4, L"StartAnimation", {}),
      WidgoraTlbMethod(6, L"SetImageSize", {{L"cx", VT_I4}, {L"cy", VT_I4}}),
  };
  pc::TypeMember enable = WidgoraTlbMethod(kAnimationShowOnEnable, L"OnEnable", {});
  enable.result = VT_EMPTY;
  events->members = {enable};
}

}  // namespace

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
    pc::TypeData events;
    events.guid = c.events;
    events.name = std::wstring(L"_D") + c.coclass + L"Events";
    events.kind = TKIND_DISPATCH;
    if (std::wstring_view(c.coclass) == L"AnimationShow") DescribeAnimationShow(&disp, &events);
    lib.types.push_back(disp);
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
