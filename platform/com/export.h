// Visibility macro of the COM layer (built with hidden visibility).
#pragma once
#define PLATFORM_COM_API __attribute__((visibility("default")))
