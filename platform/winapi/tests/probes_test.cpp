// Two modules loaded at run time share one window tree, one focus and one table of
// registered messages, because the window core is one shared library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/uitest/uitest.h"

namespace {

template <class F>
F Sym(void* lib, const char* name) {
  return reinterpret_cast<F>(dlsym(lib, name));
}

using Probes = ui::test::Desktop;

TEST_F(Probes, TwoModulesShareTreeFocusAndMessages) {
  void* a = dlopen(PROBE_A_PATH, RTLD_NOW | RTLD_LOCAL);
  void* b = dlopen(PROBE_B_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(a) << dlerror();
  ASSERT_TRUE(b) << dlerror();
  HWND made = Sym<HWND (*)()>(a, "ProbeA_Create")();
  ASSERT_TRUE(made);
  EXPECT_EQ(Sym<HWND (*)()>(b, "ProbeB_FindA")(), made);
  EXPECT_EQ(Sym<HWND (*)()>(b, "ProbeB_Focus")(), made);
  EXPECT_EQ(GetFocus(), made);
  const UINT ma = Sym<UINT (*)()>(a, "ProbeA_Message")();
  EXPECT_GE(ma, 0xC000u);
  EXPECT_EQ(Sym<UINT (*)()>(b, "ProbeB_Message")(), ma);
  EXPECT_EQ(Sym<LRESULT (*)(HWND)>(b, "ProbeB_Ask")(made), 0xA);
  DestroyWindow(made);
  dlclose(b);
  dlclose(a);
}

}  // namespace
