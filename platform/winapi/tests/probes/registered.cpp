// Registered messages: one id per name, whatever the letter case, in the 0xC000 range.
#include "probe.h"

int main() {
  UINT a = RegisterWindowMessageW(L"OXU MANUAL ONSIZE");
  UINT b = RegisterWindowMessageW(L"oxu manual onsize");
  UINT c = RegisterWindowMessageW(L"Another probe message");
  printf("same name, same id: %s\n", a == b ? "yes" : "no");
  printf("other name, other id: %s\n", a != c ? "yes" : "no");
  printf("in 0xC000..0xFFFF: %s\n", a >= 0xC000 && a <= 0xFFFF ? "yes" : "no");
  printf("empty name gives 0: %s\n", RegisterWindowMessageW(L"") == 0 ? "yes" : "no");
  return 0;
}
