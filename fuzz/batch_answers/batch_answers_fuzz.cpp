// Any bytes as study-batch's answer policy file (--answers FILE). The reader accepts the file
// or refuses it with a reason, never ends the program; a policy it accepts answers every
// message box with one of the four answers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "platform/base/text.h"
#include "study/controller/headless_view.h"
#include "study/tools/study-batch/batch_app.h"

namespace {

using fuzz_support::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScratchInput input("batch_answers_fuzz", data, size);
  if (!input.ok()) return 0;
  CMessageBoxPolicy policy;
  std::string why;
  const std::wstring wide = input.wide_name();
  if (!ApplyAnswers(platform::ToUtf8(wide), policy, why)) {
    Check(!why.empty());
    return 0;
  }
  for (int options : {0, 1, 3, 4, 8}) {
    const auto answer = policy.Answer(L"Do you want to continue?", options);
    Check(answer == mbrOk || answer == mbrYes || answer == mbrNo || answer == mbrCancel);
  }
  return 0;
}
