// The common base of the conversion library's classes: empty, no data, no virtual operations.
#pragma once

namespace cad_abstraction {

/// Listed among the bases of the library's objects; carries nothing.
struct Raii {};

}  // namespace cad_abstraction
