// Exceptions of the block file library: short transfers are runtime errors,
// misuse (service ids, unsupported modes, compression misuse) is a logic error.
#pragma once

#include <stdexcept>
#include <string>

/// A transfer moved fewer bytes than asked, or a file's content is unusable.
class c_QJ_io_error : public std::runtime_error {
 public:
  explicit c_QJ_io_error(const std::string& message) : std::runtime_error(message) {}
};

/// The library was used in a way it does not support.
class c_QJ_io_error_logic : public std::logic_error {
 public:
  explicit c_QJ_io_error_logic(const std::string& message) : std::logic_error(message) {}
};
