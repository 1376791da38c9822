// Visibility macro of the platform's base library (built with hidden visibility).
#pragma once
#define PLATFORM_BASE_API __attribute__((visibility("default")))
