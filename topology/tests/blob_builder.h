// Builds packed host arrays (8-byte words: two int32 or one double) for the reader tests and
// the fuzz seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace brepsa_test {

class Blob {
 public:
  Blob& Ints(std::int32_t a, std::int32_t b) {
    char w[8];
    for (int i = 0; i < 4; ++i) {
      w[i] = static_cast<char>((static_cast<std::uint32_t>(a) >> (8 * i)) & 0xFF);
      w[4 + i] = static_cast<char>((static_cast<std::uint32_t>(b) >> (8 * i)) & 0xFF);
    }
    bytes_.append(w, 8);
    return *this;
  }
  Blob& D(double v) {
    char w[8];
    std::memcpy(w, &v, 8);
    bytes_.append(w, 8);
    return *this;
  }
  Blob& Ds(const std::vector<double>& v) {
    for (double x : v) D(x);
    return *this;
  }
  Blob& Seq(int n, double start = 0) {
    for (int i = 0; i < n; ++i) D(start + i);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }
  std::string Cut(std::size_t n) const { return bytes_.substr(0, n); }

 private:
  std::string bytes_;
};

}  // namespace brepsa_test
