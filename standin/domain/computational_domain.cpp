// The project's computational domain in memory.
#include "standin/domain/computational_domain.h"

#include <cmath>

namespace standin {

bool IsValidDomain(const std::array<double, 6>& bounds) {
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const double lo = bounds[2 * axis], hi = bounds[2 * axis + 1];
    // The order test alone would let a range from 0 to infinity pass, so finiteness is tested
    // first. Equal bounds fail too, because an axis must have some width.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) return false;
  }
  return true;
}

ComputationalDomain::ComputationalDomain(const std::array<double, 6>& bounds) { record_.bounds = bounds; }

long ComputationalDomain::QueryInterface(boost::any& request) {
  return AnswerQuery<IZNQUnknown, IZNQComputationalDomain>(request);
}

bool ComputationalDomain::Read(ComputationalDomainRecord& out) {
  out = record_;
  return true;
}

bool ComputationalDomain::Write(const ComputationalDomainRecord& record) {
  if (!IsValidDomain(record.bounds)) return false;
  // The record and the count are set before the signal goes out, so a listener that asks Record()
  // or Writes() sees the new state.
  record_ = record;
  ++writes_;
  written_(record_);
  return true;
}

boost::signals2::connection ComputationalDomain::ConnectWritten(
    std::function<void(const ComputationalDomainRecord&)> callback) {
  return written_.connect(std::move(callback));
}

}  // namespace standin
