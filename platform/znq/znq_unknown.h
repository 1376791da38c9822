// IZNQUnknown, the base interface of every in-house object, with its query
// protocol, and CZNQAPIBaseClass<T>, the helper base of implementations.
// To ask an object for interface I, pass a boost::any holding a pointer to an
// empty boost::shared_ptr<I>; the object fills it and answers 0, or answers 2.
#pragma once

#include <boost/any.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/base/guid.h"

/// Result codes of in-house interface operations.
namespace znq_result {
inline constexpr long ok = 0;
inline constexpr long not_supported = 2;
inline constexpr long failed = 3;
inline constexpr long bad_argument = 11;
}  // namespace znq_result

/// Base interface of in-house objects.
class IZNQUnknown {
 public:
  virtual ~IZNQUnknown() = default;
  /// Fills the boost::shared_ptr<I> that `request` points to and returns 0 when
  /// the object implements I; returns 2 and leaves it empty otherwise.
  virtual long QueryInterface(boost::any& request) = 0;
  /// The platform's reserved query by identifier; no in-house object answers it.
  virtual long QueryInterfaceById(const GUID& /*id*/, void** out) {
    if (out) *out = nullptr;
    return znq_result::not_supported;
  }
};

/// Asks `object` for interface I; an empty pointer when it does not implement I.
template <class I>
boost::shared_ptr<I> QueryZNQInterface(IZNQUnknown& object) {
  boost::shared_ptr<I> result;
  boost::any request(&result);
  if (object.QueryInterface(request) != znq_result::ok) result.reset();
  return result;
}

/// Asks a possibly empty shared object for interface I.
template <class I, class U>
boost::shared_ptr<I> QueryZNQInterface(const boost::shared_ptr<U>& object) {
  if (!object) return boost::shared_ptr<I>();
  return QueryZNQInterface<I>(static_cast<IZNQUnknown&>(*object));
}

/// Base of implementations of in-house interfaces, listed beside
/// boost::enable_shared_from_this<T>; it adds no virtual operation. Its helper
/// answers the query from the object's own weak self pointer.
template <class T>
class CZNQAPIBaseClass {
 protected:
  CZNQAPIBaseClass() = default;
  ~CZNQAPIBaseClass() = default;

  /// Answers a query for any of Interfaces with a shared self pointer (0), else 2.
  /// Throws boost::bad_weak_ptr when the object is not owned by a shared pointer.
  template <class... Interfaces>
  long AnswerQuery(boost::any& request) {
    long result = znq_result::not_supported;
    (TryAnswer<Interfaces>(request, result) || ...);
    return result;
  }

 private:
  template <class I>
  bool TryAnswer(boost::any& request, long& result) {
    auto** slot = boost::any_cast<boost::shared_ptr<I>*>(&request);
    if (!slot || !*slot) return false;
    T& self = static_cast<T&>(*this);
    **slot = boost::shared_ptr<I>(self.shared_from_this(), static_cast<I*>(&self));
    result = znq_result::ok;
    return true;
  }
};
