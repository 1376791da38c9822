#include "controls/internal/typelib_data.h"

#include <utility>
#include <vector>

#include "controls/controls.h"
#include "controls/internal/control_ids.h"
#include "controls/module_classes.h"
#include "platform/mfc/olectl.h"

namespace pc = platform::com;

namespace widgora {
namespace {

/// DISPIDs 100 to 199 of a control's table reach into the control for its tests and the
/// gallery; they are not part of its interface.
bool WidgoraTlbIsInterfaceMember(DISPID id) { return id < 100 || id > 199; }

/// A control's dispatch members as its own table answers them: DISPID, name and the kinds of
/// call it takes. The table knows no argument types, so none are described.
std::vector<pc::TypeMember> WidgoraTlbMembersOf(const pc::DispatchTable& table) {
  std::vector<pc::TypeMember> out;
  for (const pc::DispatchEntry& e : table.entries()) {
    if (!WidgoraTlbIsInterfaceMember(e.id)) continue;
    pc::TypeMember m;
    m.id = e.id;
    m.name = e.name;
    m.kind = e.flags;
    m.result = VT_VARIANT;
    out.push_back(std::move(m));
  }
  return out;
}

/// The members of the control class whose event interface is `events`: one object of each
/// control class of the class table is made (no window) and its table read.
std::vector<pc::TypeMember> WidgoraTlbControlMembers(const IID& events) {
  for (std::size_t k = 0; k < std::size(kModuleClasses); ++k) {
    if (kModuleClasses[k].kind == ClassKind::kPropertyPage) continue;
    IDispatch* d = nullptr;
    const pc::CreatorFn make = CreatorOf(k);
    if (!make || FAILED(make(nullptr, IID_IDispatch, reinterpret_cast<void**>(&d))) || !d) continue;
    auto* control = static_cast<mfc::COleControl*>(d);
    std::vector<pc::TypeMember> members;
    const bool match = IsEqualIID(control->EventIID(), events);
    if (match && control->DispatchMembers()) members = WidgoraTlbMembersOf(*control->DispatchMembers());
    d->Release();
    if (match) return members;
  }
  return {};
}

pc::TypeMember WidgoraTlbEvent(DISPID id, const wchar_t* name) {
  pc::TypeMember m;
  m.id = id;
  m.name = name;
  m.kind = DISPATCH_METHOD;
  m.result = VT_EMPTY;
  return m;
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
    disp.members = WidgoraTlbControlMembers(c.events);
    if (IsEqualIID(c.events, iid::kAnimationShowCtrlEvents))
      events.members = {WidgoraTlbEvent(kAnimationShowOnEnable, L"OnEnable")};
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
