// Reporting what the dialogs' handlers catch.
#include "options/stabivo/ui/guard.h"

#include "options/stabivo/texts.h"
#include "platform/base/message_box.h"
#include "platform/base/product_log.h"

namespace stabivo {

// Joins place and reason into one text, so "Goals" and "failed" give "Goals: failed". The log is
// written first, so the entry exists while the message box still waits for the user.
void ReportUiError(const wchar_t* where, const std::wstring& reason) {
  const std::wstring text = std::wstring(where) + L": " + reason;
  platform::WriteProductLog(platform::kLogProblem, std::wstring_view(text));
  platform::MessageBoxRequest r;
  r.owner = platform::GetActiveWindow();
  r.text = text;
  r.caption = BuildProductCaption();
  r.style = MB_OK | MB_ICONWARNING;
  platform::ShowMessageBox(r);
}

}  // namespace stabivo
