#include "controls/internal/typelib_data.h"

#include <span>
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

/// Parameters as a member or an event declares them.
std::vector<pc::TypeParam> WidgoraTlbParams(const pc::DispatchParam* params, std::size_t count) {
  std::vector<pc::TypeParam> out;
  for (std::size_t i = 0; i < count && params[i].vt != VT_EMPTY; ++i)
    out.push_back({params[i].name ? params[i].name : L"", params[i].vt});
  return out;
}

/// A control's dispatch members as its own table answers them: DISPID, name, the kinds of call
/// it takes and the types it declares. A member that declares none is described as taking
/// anything and answering a VARIANT; a declared void result is described as none (VT_EMPTY).
std::vector<pc::TypeMember> WidgoraTlbMembersOf(const pc::DispatchTable& table) {
  std::vector<pc::TypeMember> out;
  for (const pc::DispatchEntry& e : table.entries()) {
    if (!WidgoraTlbIsInterfaceMember(e.id)) continue;
    pc::TypeMember m;
    m.id = e.id;
    m.name = e.name;
    m.kind = e.flags;
    m.result = VT_VARIANT;
    if (e.types.described()) {
      m.result = e.types.result == VT_VOID ? VARTYPE{VT_EMPTY} : e.types.result;
      m.params = WidgoraTlbParams(e.types.params, pc::DispatchTypes::kMaxParams);
    }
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

/// The events a control fires, from the table its firing code names them by.
std::vector<pc::TypeMember> WidgoraTlbEvents(std::span<const ControlEvent> fired) {
  std::vector<pc::TypeMember> out;
  for (const ControlEvent& e : fired) {
    pc::TypeMember m;
    m.id = e.id;
    m.name = e.name;
    m.kind = DISPATCH_METHOD;
    m.result = VT_EMPTY;
    m.params = WidgoraTlbParams(e.params, std::size(e.params));
    out.push_back(std::move(m));
  }
  return out;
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
    events.members = WidgoraTlbEvents(c.fired);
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
