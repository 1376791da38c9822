// Errors and the conversion log of the CAD-to-1D library: one exception family thrown by the
// conversion stages, the log stream that gives one product-log entry per statement, and the
// UTF-16/UTF-8 text conversions between the host's wide texts and the library's UTF-8 texts.
#pragma once

#include <exception>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cad_abstraction {

/// Base of the family; `what()` is the text given, unchanged.
class error : public std::logic_error {
 public:
  explicit error(const std::string& text) : std::logic_error(text) {}
  /// A copy of any exception's text (used to carry a caught failure onwards).
  explicit error(const std::exception& other) : std::logic_error(other.what()) {}
};

/// "Bad argument: " followed directly by the text.
class bad_arg : public error {
 public:
  explicit bad_arg(const std::string& text) : error("Bad argument: " + text) {}
};

/// A topology that cannot be built or checked; "invalid topology" when made without a text.
class invalid_topology : public error {
 public:
  invalid_topology() : error("invalid topology") {}
  explicit invalid_topology(const std::string& text) : error(text) {}
};

/// A skeleton that is missing, malformed or cannot be evaluated.
class skeleton_error : public error {
 public:
  explicit skeleton_error(const std::string& text) : error(text) {}
};

namespace yk {
/// A file of the conversion (the tolerance table) that cannot be read.
class file_format_error : public error {
 public:
  explicit file_format_error(const std::string& text) : error(text) {}
};
}  // namespace yk

/// The buffer of `znqlog`: collects one line's text and hands it, with the level, to the
/// product log at every synchronisation; always reports success.
class znqbuff : public std::stringbuf {
 public:
  explicit znqbuff(int level) : level_(level) {}
  int level() const { return level_; }

 protected:
  int sync() override;

 private:
  int level_;
};

/// One product-log entry per statement: `znqlog(0) << "text " << value;`. The text is written
/// when the temporary is destroyed (exactly once, also when nothing was written).
class znqlog : public std::ostream {
 public:
  explicit znqlog(int level);
  ~znqlog() override;
  znqlog(const znqlog&) = delete;
  znqlog& operator=(const znqlog&) = delete;

 private:
  znqbuff buffer_;
};

/// UTF-8 of a wide text; invalid sequences (lone surrogates, values past U+10FFFF) are dropped.
std::string ToUtf8(std::wstring_view text);
/// Wide text of UTF-8; invalid sequences are dropped.
std::wstring FromUtf8(std::string_view text);

}  // namespace cad_abstraction
