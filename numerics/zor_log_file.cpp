/*
 * Hands the text to the product log as a view of the by-value parameter.
 */
#include "numerics/zor_log_file.h"

#include "platform/base/product_log.h"

void ZNQZORLogFile::write(std::string text) { platform::WriteProductLog(0, std::string_view(text)); }
