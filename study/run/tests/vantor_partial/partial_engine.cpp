// An engine library that lacks all but two exports: loading it must fail as a whole.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) char* VANTOR_getMessageLog() { return nullptr; }
extern "C" __attribute__((visibility("default"))) void VANTOR_freePtr(void* p) { std::free(p); }
