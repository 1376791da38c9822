// The project's computational domain as the product core keeps it: one record with the domain's
// six bounds, read and written whole. Writing it is the only way to move the domain: the core
// then moves each axis's bound planes to the new bounds and tells its listeners.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/znq/znq_unknown.h"

namespace standin {

/// The domain record. The panels touch only the bounds; the other fields are the core's and go
/// back as they were read.
struct ComputationalDomainRecord {
  std::int64_t handle = 0;
  float tolerance = 0.1f;
  /// Minimum x, maximum x, minimum y, maximum y, minimum z, maximum z.
  std::array<double, 6> bounds{};
  std::int32_t kind = 0;
  bool automatic = false;
  bool operator==(const ComputationalDomainRecord&) const = default;
};

class IZNQComputationalDomain : public virtual IZNQUnknown {
 public:
  /// False (the record untouched) when the project has no domain to give.
  virtual bool Read(ComputationalDomainRecord& out) = 0;
  /// False (nothing changed) when the record is refused: a bound that is not a finite number,
  /// or a minimum that is not below its maximum.
  virtual bool Write(const ComputationalDomainRecord& record) = 0;
};

/// The core's domain in memory (owned by a shared pointer: queries answer with one).
class ComputationalDomain : public IZNQComputationalDomain,
                            public boost::enable_shared_from_this<ComputationalDomain>,
                            public CZNQAPIBaseClass<ComputationalDomain> {
 public:
  explicit ComputationalDomain(const std::array<double, 6>& bounds);
  long QueryInterface(boost::any& request) override;
  bool Read(ComputationalDomainRecord& out) override;
  bool Write(const ComputationalDomainRecord& record) override;
  const ComputationalDomainRecord& Record() const { return record_; }
  /// Heard after every accepted write, with the record now kept.
  boost::signals2::connection ConnectWritten(std::function<void(const ComputationalDomainRecord&)> callback);
  int Writes() const { return writes_; }

 private:
  ComputationalDomainRecord record_;
  int writes_ = 0;
  boost::signals2::signal<void(const ComputationalDomainRecord&)> written_;
};

/// Whether every axis's minimum is below its maximum and every bound finite.
bool IsValidDomain(const std::array<double, 6>& bounds);

}  // namespace standin
