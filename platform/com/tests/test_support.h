// Fixture of the COM tests: a classes root of the test's own in the registry store, the main
// thread's apartment made before the window counts are taken, and a check that every object a
// test made is gone when it ends.
#pragma once

#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/registration.h"
#include "platform/uitest/uitest.h"

namespace comtest {

class ComTest : public ui::test::Desktop {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// The classes root below the test's own key, as "path = value" lines in key order (values
  /// "name=data"), for exact comparisons of what registration wrote.
  static std::vector<std::string> DumpClasses();
  /// The trivial control module's file.
  static std::wstring ControlModule();
  /// Registers the trivial control with the module's DllRegisterServer.
  static HRESULT RegisterControl();
  static HRESULT UnregisterControl();
  /// A plain top-level window to host controls in.
  static HWND NewParent();

 private:
  long objects_at_start_ = 0;
  platform::com::ClassesRoot saved_root_;
};

}  // namespace comtest
