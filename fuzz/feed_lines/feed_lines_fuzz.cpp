// A feed's bytes delivered in pieces of any size, as reads from a pipe or a socket return them:
// the first bytes give the pieces' sizes, the rest is the stream. However the stream is cut, the
// lines assembled are those of the whole stream read at once: every line that a line feed ends,
// without it, save those over the limit, which are dropped and counted; the unfinished tail
// waits and gives no line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "standin/feed.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Four piece sizes, used in turn: 1 to 256 bytes, or a 16 KB read when the byte is zero.
  std::size_t pieces[4];
  for (int i = 0; i < 4; ++i) pieces[i] = data[i] ? data[i] : 16u << 10;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 4, size - 4);

  std::vector<std::string> expected;
  std::size_t expected_dropped = 0;
  for (std::size_t pos = 0;;) {
    const std::size_t nl = stream.find('\n', pos);
    if (nl == std::string_view::npos) {
      if (stream.size() - pos > standin::kMaxFeedLineBytes) ++expected_dropped;
      break;
    }
    if (nl - pos > standin::kMaxFeedLineBytes) ++expected_dropped;
    else expected.emplace_back(stream.substr(pos, nl - pos));
    pos = nl + 1;
  }

  standin::FeedSplitter splitter;
  std::vector<std::string> lines;
  for (std::size_t pos = 0, i = 0; pos < stream.size(); ++i) {
    const std::size_t n = std::min(pieces[i % 4], stream.size() - pos);
    for (auto& line : splitter.Append(stream.substr(pos, n))) lines.push_back(std::move(line));
    pos += n;
  }
  Check(lines == expected);
  Check(splitter.dropped() == expected_dropped);
  // Bytes after the last line feed wait for their end: an empty read finishes nothing.
  Check(splitter.Append({}).empty());
  return 0;
}
