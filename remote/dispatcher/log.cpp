// Log lines of the dispatcher through the product log.
#include "remote/dispatcher/log.h"

#include "platform/base/product_log.h"

void dlog(int level, std::string_view text) { platform::WriteProductLog(level, text); }
