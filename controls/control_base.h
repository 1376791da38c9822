// The shell every control of the module is built on: a COleControl whose window makes its
// parts on creation, lays them out on every size change and hands child notifications to the
// control; plus small helpers for the controls' dispatch tables.
#pragma once

#include <string>

#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/mfc/olectl.h"

namespace widgora {

/// One control class's identity.
struct ControlIdentity {
  const CLSID* clsid;
  const IID* events;
  const wchar_t* type_name;
};

class WidgoraControl : public mfc::COleControl {
 public:
  explicit WidgoraControl(const ControlIdentity& id) : identity_(id) {}
  const CLSID& ControlClassID() const override { return *identity_.clsid; }
  const IID& EventIID() const override { return *identity_.events; }
  mfc::CString TypeName() const override { return identity_.type_name; }

 protected:
  /// The parts, after the window exists (false ends the creation).
  virtual bool CreateParts() { return true; }
  /// Places the parts in a client area of w x h pixels.
  virtual void LayoutParts(int w, int h) {
    (void)w;
    (void)h;
  }
  /// A child's WM_COMMAND or WM_NOTIFY (and any message the control wants first); true when
  /// handled, with *result set.
  virtual bool OnChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    (void)msg;
    (void)wp;
    (void)lp;
    (void)result;
    return false;
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  /// The client size now.
  SIZE ClientSize() const;

 private:
  ControlIdentity identity_;
};

/// Keeps GDI+ started while it lives (the module's first user starts it, its last shuts it down).
class GdiplusUser {
 public:
  GdiplusUser();
  ~GdiplusUser();
  GdiplusUser(const GdiplusUser&) = delete;
  GdiplusUser& operator=(const GdiplusUser&) = delete;
};

// ---- dispatch helpers ---------------------------------------------------------------------------

/// Argument i (caller's order) as a long / string / bool; false when missing or not convertible.
bool DispLong(DISPPARAMS* p, UINT i, long* out);
bool DispText(DISPPARAMS* p, UINT i, std::wstring* out);
/// A colour argument's 32 bits, whether the host passes it signed or unsigned (0xFF000000, the
/// default colour, is negative as a long); false when missing or not a 32-bit number.
bool DispColor(DISPPARAMS* p, UINT i, COLORREF* out);
/// The value of a property put as a colour, signed or unsigned as for DispColor.
bool PutColor(DISPPARAMS* p, COLORREF* out);
/// The value of a property put as a long.
bool PutLong(DISPPARAMS* p, long* out);
void RetLong(VARIANT* r, long v);
void RetBool(VARIANT* r, bool v);
/// A colour as an unsigned 32-bit number.
void RetColor(VARIANT* r, COLORREF c);
void RetText(VARIANT* r, const std::wstring& s);
/// The shift argument of the key-down event: 1 Shift, 2 Ctrl, 4 Alt, as they are held now.
short KeyShiftState();

}  // namespace widgora
