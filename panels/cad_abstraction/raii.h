// The empty common base of the conversion library's classes.
#pragma once

namespace cad_abstraction {
struct Raii {};
}  // namespace cad_abstraction
