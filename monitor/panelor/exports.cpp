// The shared library's body: the exported functions live in the core library, linked in whole.
#include "monitor/panelor/panelor.h"
