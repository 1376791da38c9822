// Visibility macro of the plot-test library (built with hidden visibility).
#pragma once
#define IMGAUGE_API __attribute__((visibility("default")))
