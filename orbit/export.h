#pragma once
// What the library shows to its users; everything else stays hidden.
#define ORBITELLE_API __attribute__((visibility("default")))
