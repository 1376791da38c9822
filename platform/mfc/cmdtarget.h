// Message maps and command routing. A class's map is a static table of entries; each entry
// carries a small thunk that calls the member with the message's arguments unpacked, so a map
// is checked by the compiler and costs one indirect call to dispatch.
#pragma once

#include <cstdint>

#include "platform/comctl/comctl.h"
#include "platform/mfc/object.h"
#include "platform/mfc/types.h"

namespace mfc {

// Ties messages and commands to member functions through static tables. BEGIN_MESSAGE_MAP opens a
// table inside the class's GetThisMessageMap, each ON_ macro adds an entry with its thunk, and
// END_MESSAGE_MAP closes it and links it to the base class's getter. A lookup starts at the
// virtual GetMessageMap and follows those links towards the base. The thunk turns the raw
// arguments into the handler's parameters; its BOOL tells whether the message was handled, and a
// result pointer carries the answer. Updates of menus and controls take the same road, with a
// CCmdUI as the extra argument.
class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;

/// Messages a parent reflects back to the child that sent them.
inline constexpr UINT WM_REFLECT_BASE = 0xBC00;
/// Command codes for OnCmdMsg: a command, and a request to update a command's user interface.
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;
// The low 16 bits of CN_UPDATE_COMMAND_UI: -1 & 0xFFFF is 0xFFFF. Entries keep their codes in 16
// bits, so the tables hold this form, while callers of OnCmdMsg pass the -1.
inline constexpr UINT CN_UPDATE_COMMAND_UI_CODE = 0xFFFF;

/// What OnCmdMsg fills instead of calling, when the caller only asks whether a handler exists.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget = nullptr;
};

/// The extra argument of WM_NOTIFY entries.
struct AFX_NOTIFY {
  // Where the handler writes its answer to the notification; the ON_NOTIFY thunks leave their own
  // result argument alone.
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

/// Calls one handler: returns TRUE when it handled the message (ON_*_EX handlers may say no).
using AfxThunk = BOOL (*)(CCmdTarget* self, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, void* extra);

// Filled by position in the ON_ macros, so moving a field means changing them all. Those other
// than ON_REGISTERED_MESSAGE give five values and leave pRegisteredMessage null.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  ///< window message, WM_COMMAND / WM_NOTIFY, or WM_REFLECT_BASE + either
  UINT nCode;     ///< notification code (low 16 bits), CN_UPDATE_COMMAND_UI_CODE, or 0
  UINT nID;       ///< first control or command id (0 with nLastID 0: any)
  UINT nLastID;
  AfxThunk pfn;
  const UINT* pRegisteredMessage = nullptr;  ///< ON_REGISTERED_MESSAGE: the variable holding the id
};

struct AFX_MSGMAP {
  // A getter rather than a pointer to the base map: that map is a static inside a function, built
  // on first use, so tables in different source files don't depend on each other's start-up order.
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

/// Finds the entry for a message in a map chain (window messages: code and id ignored).
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT msg, UINT code, UINT id);

// Thunks cast down from this type with static_cast, so it can't be a virtual base, and an entry
// may only run on an object of the class whose map holds it.
class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;
  /// Routes a command (nCode CN_COMMAND, a control notification code, CN_UPDATE_COMMAND_UI,
  /// or MAKELONG(code, WM_NOTIFY) with an AFX_NOTIFY) through this object's map chain.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  // Virtual, so a lookup begins with the object's own class. The base links use the static twin
  // instead, since the virtual one would give the same derived map again and again.
  virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
  static const AFX_MSGMAP* GetThisMessageMap();

 protected:
  /// Runs the handler for a command in the chain starting at map.
  static BOOL DispatchCmdMsg(CCmdTarget* target, const AFX_MSGMAP* map, UINT nID, int nCode, void* pExtra,
                             AFX_CMDHANDLERINFO* pHandlerInfo);
};

/// The user-interface side of one command (menu item, toolbar button, status pane, control)
/// while handlers decide its state.
class CCmdUI {
 public:
  virtual ~CCmdUI() = default;
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  HMENU m_pMenu = nullptr;     ///< the menu being updated, or null
  HMENU m_pSubMenu = nullptr;  ///< the item's popup, when it has one
  CWnd* m_pOther = nullptr;    ///< the bar or control being updated, or null
  UINT m_nIndexMax = 0;
  BOOL m_bEnableChanged = FALSE;
  // The update thunks answer TRUE for any handler that ran, so a handler, which returns nothing,
  // has this flag as its way to ask that the search go on.
  BOOL m_bContinueRouting = FALSE;

  // Virtual, like the setters below, so that one handler can serve a menu item, a toolbar button
  // or a control: a subclass decides what the call changes.
  virtual void Enable(BOOL on = TRUE);
  /// 0 unchecked, 1 checked, 2 indeterminate.
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(const wchar_t* text);
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  /// Asks target for an update handler; with bDisableIfNoHndler, a command nobody handles is
  /// disabled. TRUE when a handler ran.
  BOOL DoUpdate(CCmdTarget* target, BOOL bDisableIfNoHndler);
};

// ---- Declaring and defining maps ----
#define DECLARE_MESSAGE_MAP()                                   \
 protected:                                                     \
  static const ::mfc::AFX_MSGMAP* GetThisMessageMap();          \
  const ::mfc::AFX_MSGMAP* GetMessageMap() const override;      \
                                                                \
 private:

// The table sits inside a member function of theClass, so the thunks can reach its private and
// protected handlers. baseClass should be the direct base: naming one further up leaves out the
// entries between. A base with no map of its own works, as its inherited getter is found; CWinApp
// names CWinThread, whose getter is CCmdTarget's.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                   \
  const ::mfc::AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }       \
  const ::mfc::AFX_MSGMAP* theClass::GetThisMessageMap() {                                       \
    using ThisClass [[maybe_unused]] = theClass;                                                 \
    using TheBaseClass = baseClass;                                                              \
    static const ::mfc::AFX_MSGMAP_ENTRY _messageEntries[] = {

// Each ON_ macro ends in a comma, so the closing all-zero entry can follow directly. No length is
// stored, so without that entry a scan would run past the array. The map is static and stays valid
// after the return.
#define END_MESSAGE_MAP()                                                                 \
  {0, 0, 0, 0, nullptr, nullptr}                                                          \
  }                                                                                       \
  ;                                                                                       \
  static const ::mfc::AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                     \
  }

// A lambda without captures turns into a plain function pointer, which is what AfxThunk needs. The
// body is one macro argument, so a comma in it has to stand inside parentheses. ThisClass comes
// from BEGIN_MESSAGE_MAP, so the macro works only inside a map.
#define MFC_THUNK(body)                                                                                     \
  [](::mfc::CCmdTarget* _t, [[maybe_unused]] UINT _msg, [[maybe_unused]] WPARAM _wp, [[maybe_unused]] LPARAM _lp, \
     [[maybe_unused]] LRESULT* _res, [[maybe_unused]] void* _extra) -> BOOL {                               \
    [[maybe_unused]] ThisClass* _self = static_cast<ThisClass*>(_t);                                        \
    body                                                                                                    \
  }

// Commands and control notifications.
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), MFC_THUNK((_self->*(memberFxn))(); return TRUE;)},
// The handler gets the id and its BOOL is passed on: FALSE reports the command as not handled, so
// the routing can go on. _wp has to hold the plain command id.
#define ON_COMMAND_EX(id, memberFxn)                        \
  {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), \
   MFC_THUNK(return (_self->*(memberFxn))(static_cast<UINT>(_wp));)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                 \
  {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(idLast), \
   MFC_THUNK((_self->*(memberFxn))(static_cast<UINT>(_wp)); return TRUE;)},
// The code 0xFFFF keeps this entry apart from an ON_COMMAND entry for the same id, whose code is
// 0. _extra must be the CCmdUI being updated.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                 \
  {WM_COMMAND, ::mfc::CN_UPDATE_COMMAND_UI_CODE, static_cast<UINT>(id), static_cast<UINT>(id), \
   MFC_THUNK((_self->*(memberFxn))(static_cast<::mfc::CCmdUI*>(_extra)); return TRUE;)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                       \
  {WM_COMMAND, ::mfc::CN_UPDATE_COMMAND_UI_CODE, static_cast<UINT>(id), static_cast<UINT>(idLast), \
   MFC_THUNK((_self->*(memberFxn))(static_cast<::mfc::CCmdUI*>(_extra)); return TRUE;)},
#define ON_CONTROL(code, id, memberFxn)                                                    \
  {WM_COMMAND, static_cast<UINT>(code) & 0xFFFF, static_cast<UINT>(id), static_cast<UINT>(id), \
   MFC_THUNK((_self->*(memberFxn))(); return TRUE;)},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                                          \
  {WM_COMMAND, static_cast<UINT>(code) & 0xFFFF, static_cast<UINT>(id), static_cast<UINT>(idLast), \
   MFC_THUNK((_self->*(memberFxn))(static_cast<UINT>(_wp)); return TRUE;)},
// BN_CLICKED is 0, so this makes the same key as ON_COMMAND for that id; a table should hold one
// of the two, not both.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// Codes of common controls are negative: NM_CLICK, -2, is kept as 0xFFFE, the low word that the
// MAKELONG form of OnCmdMsg's code carries. _extra must be an AFX_NOTIFY, and the answer goes out
// through its pResult.
#define ON_NOTIFY(code, id, memberFxn)                                                     \
  {WM_NOTIFY, static_cast<UINT>(code) & 0xFFFF, static_cast<UINT>(id), static_cast<UINT>(id), \
   MFC_THUNK(auto* _n = static_cast<::mfc::AFX_NOTIFY*>(_extra);                           \
             (_self->*(memberFxn))(_n->pNMHDR, _n->pResult); return TRUE;)},
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                           \
  {WM_NOTIFY, static_cast<UINT>(code) & 0xFFFF, static_cast<UINT>(id), static_cast<UINT>(idLast), \
   MFC_THUNK(auto* _n = static_cast<::mfc::AFX_NOTIFY*>(_extra);                               \
             (_self->*(memberFxn))(static_cast<UINT>(_wp), _n->pNMHDR, _n->pResult); return TRUE;)},

// Reflected notifications: the parent hands its child's notification back to the child.
#define ON_CONTROL_REFLECT(code, memberFxn)                                       \
  {::mfc::WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code) & 0xFFFF, 0, 0, \
   MFC_THUNK((_self->*(memberFxn))(); return TRUE;)},
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                    \
  {::mfc::WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code) & 0xFFFF, 0, 0, \
   MFC_THUNK(return (_self->*(memberFxn))();)},
// The header comes from _lp and the answer goes to _res; no AFX_NOTIFY is involved. The ids are 0
// because the child is handed its own notifications.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                          \
  {::mfc::WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code) & 0xFFFF, 0, 0,                    \
   MFC_THUNK((_self->*(memberFxn))(reinterpret_cast<NMHDR*>(_lp), _res); return TRUE;)},
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                       \
  {::mfc::WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code) & 0xFFFF, 0, 0,                    \
   MFC_THUNK(return (_self->*(memberFxn))(reinterpret_cast<NMHDR*>(_lp), _res);)},
// The colour messages share one entry, and taking the base off again gives CtlColor the real one:
// 0xBD33 less 0xBC00 is 0x133, WM_CTLCOLOREDIT. A null brush answers FALSE, so the message counts
// as not handled.
#define ON_WM_CTLCOLOR_REFLECT()                                                               \
  {::mfc::WM_REFLECT_BASE + WM_CTLCOLORSTATIC, 0, 0, 0,                                         \
   MFC_THUNK(*_res = reinterpret_cast<LRESULT>(_self->CtlColor(reinterpret_cast<HDC>(_wp), \
                                                               _msg - ::mfc::WM_REFLECT_BASE)); \
             return *_res != 0;)},
#define ON_WM_DRAWITEM_REFLECT() \
  {::mfc::WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, \
   MFC_THUNK(_self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(_lp)); *_res = TRUE; return TRUE;)},

// Window messages.
#define ON_MESSAGE(message, memberFxn) \
  {static_cast<UINT>(message), 0, 0, 0, MFC_THUNK(*_res = (_self->*(memberFxn))(_wp, _lp); return TRUE;)},
// The id from RegisterWindowMessage is known only at run time, maybe after the table is built, so
// the entry keeps the variable's address and the real id is read through it. The variable must
// live as long as the table.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                        \
  {0xC000, 0, 0, 0, MFC_THUNK(*_res = (_self->*(memberFxn))(_wp, _lp); return TRUE;), &(nMessageVariable)},
#define ON_WM_CREATE() \
  {WM_CREATE, 0, 0, 0, MFC_THUNK(*_res = _self->OnCreate(reinterpret_cast<CREATESTRUCTW*>(_lp)); return TRUE;)},
// Handlers that return nothing leave *_res as the caller set it; TRUE still reports the message as
// handled.
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, MFC_THUNK(_self->OnDestroy(); return TRUE;)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, MFC_THUNK(_self->OnClose(); return TRUE;)},
#define ON_WM_SIZE()                                                                                          \
  {WM_SIZE, 0, 0, 0, MFC_THUNK(_self->OnSize(static_cast<UINT>(_wp), static_cast<short>(_lp & 0xFFFF),       \
                                             static_cast<short>((_lp >> 16) & 0xFFFF)); return TRUE;)},
// OnPaint has to validate the window, as BeginPaint does, or WM_PAINT keeps coming.
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, MFC_THUNK(_self->OnPaint(); return TRUE;)},
#define ON_WM_ERASEBKGND() \
  {WM_ERASEBKGND, 0, 0, 0, MFC_THUNK(*_res = _self->OnEraseBkgnd(reinterpret_cast<HDC>(_wp)); return TRUE;)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, MFC_THUNK(_self->OnTimer(static_cast<UINT_PTR>(_wp)); return TRUE;)},
// fn is a bare member name, so the class must have or inherit a method of just that name. The
// flags for keys and buttons come first, then the position.
#define MFC_MOUSE_ENTRY(msg, fn) \
  {msg, 0, 0, 0, MFC_THUNK(_self->fn(static_cast<UINT>(_wp), ::mfc::CPoint(_lp)); return TRUE;)},
#define ON_WM_LBUTTONDOWN() MFC_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() MFC_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() MFC_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() MFC_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() MFC_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEMOVE() MFC_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
// The window is the one losing the focus and may be null; in ON_WM_KILLFOCUS it is the one gaining
// it. Both are raw handles, not CWnd objects.
#define ON_WM_SETFOCUS() \
  {WM_SETFOCUS, 0, 0, 0, MFC_THUNK(_self->OnSetFocus(reinterpret_cast<HWND>(_wp)); return TRUE;)},
#define ON_WM_KILLFOCUS() \
  {WM_KILLFOCUS, 0, 0, 0, MFC_THUNK(_self->OnKillFocus(reinterpret_cast<HWND>(_wp)); return TRUE;)},
#define ON_WM_KEYDOWN()                                                                                  \
  {WM_KEYDOWN, 0, 0, 0, MFC_THUNK(_self->OnKeyDown(static_cast<UINT>(_wp), static_cast<UINT>(_lp & 0xFFFF), \
                                                   static_cast<UINT>((_lp >> 16) & 0xFFFF)); return TRUE;)},
#define ON_WM_CHAR()                                                                                  \
  {WM_CHAR, 0, 0, 0, MFC_THUNK(_self->OnChar(static_cast<UINT>(_wp), static_cast<UINT>(_lp & 0xFFFF), \
                                             static_cast<UINT>((_lp >> 16) & 0xFFFF)); return TRUE;)},
// The position is 16 bits wide; for ranges above 65535 the handler has to ask GetScrollInfo. The
// handle is null for the window's own scroll bar.
#define ON_WM_HSCROLL()                                                                                \
  {WM_HSCROLL, 0, 0, 0, MFC_THUNK(_self->OnHScroll(LOWORD(_wp), HIWORD(_wp), reinterpret_cast<HWND>(_lp)); \
                                   return TRUE;)},
#define ON_WM_VSCROLL()                                                                                \
  {WM_VSCROLL, 0, 0, 0, MFC_THUNK(_self->OnVScroll(LOWORD(_wp), HIWORD(_wp), reinterpret_cast<HWND>(_lp)); \
                                   return TRUE;)},
// When the menu is asked for from the keyboard, lParam is -1 rather than a mouse position.
#define ON_WM_CONTEXTMENU()                                                                             \
  {WM_CONTEXTMENU, 0, 0, 0, MFC_THUNK(_self->OnContextMenu(reinterpret_cast<HWND>(_wp), ::mfc::CPoint(_lp)); \
                                       return TRUE;)},
#define ON_WM_SETCURSOR()                                                                                 \
  {WM_SETCURSOR, 0, 0, 0, MFC_THUNK(*_res = _self->OnSetCursor(reinterpret_cast<HWND>(_wp), LOWORD(_lp), \
                                                                  HIWORD(_lp)); return TRUE;)},
#define ON_WM_SHOWWINDOW() \
  {WM_SHOWWINDOW, 0, 0, 0, MFC_THUNK(_self->OnShowWindow(static_cast<BOOL>(_wp), static_cast<UINT>(_lp)); return TRUE;)},
#define ON_WM_GETMINMAXINFO() \
  {WM_GETMINMAXINFO, 0, 0, 0, MFC_THUNK(_self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(_lp)); return TRUE;)},
// Every WM_CTLCOLOR* message is looked up under WM_CTLCOLORSTATIC; nCtlColor is the message.
#define ON_WM_CTLCOLOR()                                                                         \
  {WM_CTLCOLORSTATIC, 0, 0, 0, MFC_THUNK(*_res = reinterpret_cast<LRESULT>(_self->OnCtlColor(      \
                                             reinterpret_cast<HDC>(_wp), reinterpret_cast<HWND>(_lp), _msg)); \
                                         return TRUE;)},
#define ON_WM_INITMENUPOPUP()                                                                         \
  {WM_INITMENUPOPUP, 0, 0, 0, MFC_THUNK(_self->OnInitMenuPopup(reinterpret_cast<HMENU>(_wp),           \
                                                                 static_cast<UINT>(LOWORD(_lp)),       \
                                                                 static_cast<BOOL>(HIWORD(_lp))); return TRUE;)},
// The cast to short keeps the sign: 0xFF88 is -120, one notch towards the user, and would be 65416
// without it.
#define ON_WM_MOUSEWHEEL()                                                                                \
  {WM_MOUSEWHEEL, 0, 0, 0, MFC_THUNK(*_res = _self->OnMouseWheel(static_cast<UINT>(LOWORD(_wp)),          \
                                                                 static_cast<short>(HIWORD(_wp)),        \
                                                                 ::mfc::CPoint(_lp)); return TRUE;)},
#define ON_WM_KEYUP()                                                                                  \
  {WM_KEYUP, 0, 0, 0, MFC_THUNK(_self->OnKeyUp(static_cast<UINT>(_wp), static_cast<UINT>(_lp & 0xFFFF), \
                                               static_cast<UINT>((_lp >> 16) & 0xFFFF)); return TRUE;)},
// Reported as handled for every command, so OnSysCommand must pass on those it doesn't treat
// itself, or moving and closing stop working. The low four bits of its first argument belong to
// the system and are masked off before comparing.
#define ON_WM_SYSCOMMAND() \
  {WM_SYSCOMMAND, 0, 0, 0, MFC_THUNK(_self->OnSysCommand(static_cast<UINT>(_wp), _lp); return TRUE;)},
#define ON_WM_HELPINFO() \
  {WM_HELP, 0, 0, 0, MFC_THUNK(*_res = _self->OnHelpInfo(reinterpret_cast<HELPINFO*>(_lp)); return TRUE;)},
// Needs the full CWnd type, so a file using it includes wnd.h. The wrapper may be a temporary one
// that idle work frees, so it must not be kept beyond the call.
#define ON_WM_ACTIVATE()                                                                                     \
  {WM_ACTIVATE, 0, 0, 0, MFC_THUNK(_self->OnActivate(static_cast<UINT>(LOWORD(_wp)),                          \
                                                     ::mfc::CWnd::FromHandle(reinterpret_cast<HWND>(_lp)),   \
                                                     static_cast<BOOL>(HIWORD(_wp) != 0)); return TRUE;)},

}  // namespace mfc
