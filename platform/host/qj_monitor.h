// The calculation monitor's callback interface: the monitor of a running calculation calls its
// sink through it. 42 methods follow IDispatch's; the panels' sink implements the ones the
// monitor uses for a study (positions in the comments), the others answer S_OK and do nothing.
#pragma once

#include <cstdint>

#include "platform/base/bstr.h"
#include "platform/com/dispatch.h"

// Fixes the order in which a monitor reaches its sink through the virtual table, so the
// declaration order is the contract between the two sides. Information, log messages and the close
// request only go into the sink, while Attach, AskDiskSpace and AskRetry also carry an answer back
// through their last pointer argument. Lifetime follows the reference count that comes with
// IDispatch.
struct IQjMonitor : IDispatch {
  static constexpr IID kIid{0x7E8FD43E, 0x9A23, 0x44D1, {0xB3, 0x2F, 0xC8, 0xFF, 0x6A, 0x1F, 0xB6, 0xC5}};
  // A reserved position still takes a table slot, so removing or moving one would shift each
  // method after it. With the seven methods of IUnknown and IDispatch ahead, position n is slot n
  // + 7 counted from zero: OnInfoText, position 4, is slot 11.
  virtual HRESULT Reserved0() = 0;                                                   // 0
  virtual HRESULT Reserved1() = 0;                                                   // 1
  virtual HRESULT Reserved2() = 0;                                                   // 2
  virtual HRESULT Reserved3() = 0;                                                   // 3
  virtual HRESULT OnInfoText(int id, BSTR text) = 0;                                 // 4
  virtual HRESULT OnInfoInt(int id, int value) = 0;                                  // 5
  virtual HRESULT OnInfoDouble(int id, double value) = 0;                            // 6
  virtual HRESULT OnLogMessage(int message, VARIANT_BOOL withTime, int reserved) = 0;  // 7
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;
  virtual HRESULT Reserved13() = 0;
  virtual HRESULT Reserved14() = 0;
  virtual HRESULT Reserved15() = 0;
  virtual HRESULT Reserved16() = 0;
  virtual HRESULT Reserved17() = 0;
  virtual HRESULT Reserved18() = 0;
  virtual HRESULT Reserved19() = 0;
  virtual HRESULT Reserved20() = 0;
  virtual HRESULT Reserved21() = 0;
  virtual HRESULT Reserved22() = 0;
  virtual HRESULT Reserved23() = 0;
  virtual HRESULT Reserved24() = 0;
  virtual HRESULT Reserved25() = 0;
  virtual HRESULT Reserved26() = 0;
  virtual HRESULT Reserved27() = 0;
  virtual HRESULT RequestClose(int reason) = 0;  // 28
  virtual HRESULT Reserved29() = 0;
  virtual HRESULT Reserved30() = 0;
  virtual HRESULT Reserved31() = 0;
  virtual HRESULT Reserved32() = 0;
  virtual HRESULT Reserved33() = 0;
  virtual HRESULT Reserved34() = 0;
  virtual HRESULT Reserved35() = 0;
  virtual HRESULT Attach(BSTR name, int value, void* pointer, VARIANT_BOOL* attached) = 0;                // 36
  virtual HRESULT AskDiskSpace(BSTR first, BSTR second, double bytes, short* cancel) = 0;                  // 37
  virtual HRESULT AskRetry(BSTR subject, short* cancel) = 0;                                               // 38
  virtual HRESULT Reserved39() = 0;
  virtual HRESULT Reserved40() = 0;
  virtual HRESULT OnLogMessageAt(int message, VARIANT_BOOL withTime, std::uint64_t time, int number) = 0;  // 41

 protected:
  // Protected and not virtual: a delete through an interface pointer does not compile, so holders
  // have to call Release, and no destructor entry is added to the table after position 41.
  ~IQjMonitor() = default;
};
