// The study module's application object: its start asks the product for the path of the
// user-interface text library, its end lets every switch to that library go and frees it.
#pragma once

#include "platform/com/comptr.h"
#include "platform/mfc/app.h"

/// One static instance lives in the module (study/controller/module); loading the module runs
/// InitInstance, unloading it ExitInstance.
class CApp : public mfc::CWinApp {
 public:
  CApp();
  /// COM for the thread, the quiet COM error handler, then the text library's path from the
  /// product's module lookup. FALSE without the product's functions or without that path.
  BOOL InitInstance() override;
  /// The text library's switches undone and the library freed, then the base's end.
  int ExitInstance() override;

 private:
  ComErrorHandler m_previousComHandler = nullptr;
  bool m_handlerInstalled = false;
};

/// The log line a failing COM smart-pointer call writes (level 2) instead of throwing.
inline constexpr const char* kUnhandledComError = "unhandled com error";
