// Visibility macro of Widgora (the library is built with hidden visibility: only what carries
// this macro leaves it).
#pragma once
#define WIDGORA_API __attribute__((visibility("default")))
