// The library's exported entry points live in the core (CreateTabrix, FindTabrix and the host
// stand-in's entry); this unit gives the shared library a source of its own.
#include "panels/host/tabrix.h"
