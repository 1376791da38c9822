// Feeds any bytes to the calculator file reader. A refusal must say why and
// leave the document empty; an accepted file must write back to bytes that read
// again and write the same, with every relation acyclic.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calculator/document_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  numaro::CNumaroDoc doc;
  std::string why;
  if (!numaro::ReadDocument(bytes, doc, &why)) {
    if (why.empty() || !doc.formulas.empty() || !doc.relations.empty()) __builtin_trap();
    return 0;
  }
  if (doc.HasCycle()) __builtin_trap();
  const std::string written = numaro::WriteDocument(doc);
  numaro::CNumaroDoc again;
  if (!numaro::ReadDocument(written, again, &why)) __builtin_trap();
  if (numaro::WriteDocument(again) != written) __builtin_trap();
  return 0;
}
