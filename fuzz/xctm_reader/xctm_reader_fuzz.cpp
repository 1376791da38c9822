// Arbitrary bytes as an encrypted compact thermal model: decrypted or refused with a message,
// never a crash; decrypted text is model text without NUL bytes.
#include <cstdlib>

#include "fuzz/scratch_input.h"
#include "panels/rom/xctm_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScratchInput file("xctm_reader", data, size);
  if (!file.ok()) return 0;
  std::string text, message;
  if (CxCTMEncoder("LANTERN_HAYSTACKS").ReadAndDecrypt(file.wide_name(), text, message)) {
    if (text.find('\0') != std::string::npos || !rom_panels::IsXctmModelText(text)) std::abort();
  } else if (message.empty()) {
    std::abort();
  }
  return 0;
}
