// Visibility macro of the process runtime library (built with hidden visibility).
#pragma once
#define PLATFORM_RUNTIME_API __attribute__((visibility("default")))
