// Connection points: an object's outgoing interfaces (events), the sinks advised to them, and
// firing events by DISPID safely (a sink or the source may go away during the event).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/com/dispatch.h"

struct IConnectionPointContainer;

struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
  static constexpr IID kIid{0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  virtual HRESULT Next(ULONG count, CONNECTDATA* out, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnections** out) = 0;

 protected:
  ~IEnumConnections() = default;
};

/// One outgoing interface of an object and the sinks advised to it.
struct IConnectionPoint : IUnknown {
  static constexpr IID kIid{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
  /// Keeps a reference to the sink (asked for the outgoing interface, or IDispatch for a
  /// dispatch interface); CONNECT_E_CANNOTCONNECT when it has neither.
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  /// CONNECT_E_NOCONNECTION for an unknown cookie.
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** out) = 0;

 protected:
  ~IConnectionPoint() = default;
};

struct IEnumConnectionPoints : IUnknown {
  static constexpr IID kIid{0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  virtual HRESULT Next(ULONG count, IConnectionPoint** out, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnectionPoints** out) = 0;

 protected:
  ~IEnumConnectionPoints() = default;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr IID kIid{0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
  /// CONNECT_E_NOCONNECTION when the object has no such outgoing interface.
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

inline constexpr const IID& IID_IConnectionPoint = IConnectionPoint::kIid;
inline constexpr const IID& IID_IConnectionPointContainer = IConnectionPointContainer::kIid;

/// Finds the connection point iid on source and advises sink; the cookie in *cookie.
PLATFORM_COM_API HRESULT AtlAdvise(IUnknown* source, IUnknown* sink, REFIID iid, DWORD* cookie);
PLATFORM_COM_API HRESULT AtlUnadvise(IUnknown* source, REFIID iid, DWORD cookie);

namespace platform::com {

/// An enumerator over points (each AddRef'd by the enumerator), for EnumConnectionPoints.
PLATFORM_COM_API HRESULT CreateConnectionPointEnum(const std::vector<IConnectionPoint*>& points,
                                                   IEnumConnectionPoints** out);

/// The connection point of one outgoing interface, for objects of this layer to embed (made
/// with ConnectionPoint::Create; the owner's container hands it out). Firing holds a
/// reference to every sink and to the owner for the length of the call, so a sink may
/// unadvise, or release the source, from inside the event.
class PLATFORM_COM_API ConnectionPoint {
 public:
  /// A connection point of iid for the container (not AddRef'd: the container owns the point).
  static std::shared_ptr<ConnectionPoint> Create(IConnectionPointContainer* container, REFIID iid);
  virtual ~ConnectionPoint() = default;
  /// The IConnectionPoint face (AddRef'd, delegating its count to the container).
  virtual IConnectionPoint* Point() = 0;
  /// Sinks advised now (AddRef'd each: Release them).
  virtual std::vector<IUnknown*> Sinks() = 0;
  virtual std::size_t SinkCount() = 0;
  /// Calls Invoke(id, DISPATCH_METHOD) on every dispatch sink with args in the caller's order;
  /// a failing sink does not stop the others. S_OK, or the first failure.
  virtual HRESULT Fire(DISPID id, const VARIANT* args, UINT count) = 0;
  /// Drops every sink (the owner calls it when it is closed).
  virtual void UnadviseAll() = 0;
};

/// A dispatch sink that routes events by DISPID to handlers: a sink map. Advise it to a
/// source's outgoing dispatch interface; events without a handler are answered S_OK.
/// Handlers get the arguments in the caller's order.
class PLATFORM_COM_API EventSink {
 public:
  using Handler = std::function<void(const std::vector<VARIANT>& args)>;
  EventSink();
  ~EventSink();  ///< unadvises
  EventSink(const EventSink&) = delete;
  EventSink& operator=(const EventSink&) = delete;
  /// Adds or replaces the handler of one DISPID.
  void On(DISPID id, Handler handler);
  /// A handler for events that have no handler of their own DISPID.
  void OnAny(std::function<void(DISPID id, const std::vector<VARIANT>& args)> handler);
  /// Advises to source's connection point iid; one source at a time.
  HRESULT Advise(IUnknown* source, REFIID iid);
  HRESULT Unadvise();
  /// The sink's IDispatch (not AddRef'd).
  IDispatch* Dispatch();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace platform::com
