// The numerical block of the calculation-control options record: 132 plain fields, each
// archived exactly once. Fields are named by their archive position (pNNN) and declared in the
// record's memory order; the archive order is that of Serialize. Generated once from the format
// table; edit both lists together.
#pragma once

#include <cstdint>

#include "platform/znq/znq_archive.h"

namespace stabivo {

/// A 32-bit enumeration or integer carried as a 64-bit value: sign-extended when storing, the
/// low 32 bits taken when loading.
bool serialize_enum_as_u64(CZNQBasicArchive& ar, std::int32_t& field);

/// The numerical settings: finishing conditions, refinement, saving, time stepping.
struct SNumericalConvOpt {
  std::int32_t p001 = 0;  // E
  char p002 = 0;  // C  finish when the goals have converged (0 off)
  char p003 = 0;  // C  finish at the iteration limit (0 off)
  char p004 = 0;  // C  finish at the wall-clock limit (0 off)
  char p005 = 0;  // C  finish at the physical-time limit (0 off)
  char p006 = 0;  // C
  char p007 = 0;  // C
  std::int32_t p008 = 0;  // I  iteration limit
  std::int32_t p009 = 0;  // I
  double p010 = 0;  // D  wall-clock limit in seconds
  double p011 = 0;  // D  physical-time limit in seconds
  double p012 = 0;  // D
  std::int32_t p013 = 0;  // I  result resolution level
  char p014 = 0;  // C  analysis interval: manual switch (0 off)
  char p015 = 0;  // C
  double p016 = 0;  // D  analysis interval: size
  std::int32_t p017 = 0;  // E  analysis interval: unit (criteria unit code)
  std::int32_t p018 = 0;  // E
  std::int32_t p019 = 0;  // E
  std::int32_t p020 = 0;  // I  solver refinement level
  char p021 = 0;  // C
  char p022 = 0;  // C
  char p023 = 0;  // C
  double p024 = 0;  // D
  double p025 = 0;  // D
  double p026 = 0;  // D
  std::int32_t p027 = 0;  // I
  char p028 = 0;  // C
  char p029 = 0;  // C
  double p032 = 0;  // D
  double p030 = 0;  // D
  std::int32_t p033 = 0;  // E
  std::int32_t p036 = 0;  // E
  double p031 = 0;  // D
  std::int32_t p034 = 0;  // E
  std::int32_t p035 = 0;  // E
  std::int32_t p037 = 0;  // I
  std::int32_t p038 = 0;  // I
  std::int32_t p039 = 0;  // E
  double p040 = 0;  // D
  std::int32_t p041 = 0;  // I
  std::int32_t p042 = 0;  // E
  double p043 = 0;  // D
  std::int32_t p044 = 0;  // I
  std::int32_t p045 = 0;  // E
  std::uint32_t p047 = 0;  // U
  std::int32_t p046 = 0;  // I
  bool p048 = 0;  // B
  std::uint32_t p049 = 0;  // U
  std::int32_t p052 = 0;  // E
  std::int32_t p053 = 0;  // I
  std::int32_t p054 = 0;  // I
  bool p055 = 0;  // B
  bool p056 = 0;  // B
  bool p085 = 0;  // B
  double p086 = 0;  // D
  bool p057 = 0;  // B
  bool p058 = 0;  // B
  std::int32_t p059 = 0;  // I
  double p060 = 0;  // D
  double p061 = 0;  // D
  double p062 = 0;  // D
  bool p063 = 0;  // B
  bool p064 = 0;  // B
  std::int32_t p066 = 0;  // E
  std::int32_t p065 = 0;  // E
  bool p067 = 0;  // B
  double p068 = 0;  // D
  double p069 = 0;  // D
  std::int32_t p070 = 0;  // E
  std::int32_t p071 = 0;  // E
  std::int32_t p072 = 0;  // I
  bool p050 = 0;  // B
  double p051 = 0;  // D
  bool p073 = 0;  // B
  double p074 = 0;  // D
  bool p075 = 0;  // B
  double p076 = 0;  // D
  std::int32_t p077 = 0;  // I
  double p078 = 0;  // D
  bool p079 = 0;  // B
  bool p080 = 0;  // B
  bool p081 = 0;  // B
  std::int32_t p083 = 0;  // E
  bool p082 = 0;  // B
  bool p084 = 0;  // B
  bool p087 = 0;  // B
  bool p088 = 0;  // B
  bool p089 = 0;  // B
  std::int32_t p090 = 0;  // E
  std::int32_t p091 = 0;  // L
  double p092 = 0;  // D
  double p093 = 0;  // D
  std::int32_t p094 = 0;  // E
  double p095 = 0;  // D
  std::int32_t p096 = 0;  // E
  bool p097 = 0;  // B
  std::int32_t p098 = 0;  // L  monitor: the information view offers its row 18 when not 0
  std::int32_t p099 = 0;  // E
  std::int32_t p100 = 0;  // E
  double p101 = 0;  // D
  double p102 = 0;  // D
  double p103 = 0;  // D
  std::int32_t p104 = 0;  // E
  std::int32_t p105 = 0;  // E
  double p106 = 0;  // D
  double p107 = 0;  // D
  double p108 = 0;  // D
  double p109 = 0;  // D
  std::int32_t p110 = 0;  // L
  double p111 = 0;  // D
  std::int32_t p112 = 0;  // E
  std::int32_t p113 = 0;  // E
  std::int32_t p114 = 0;  // E
  double p115 = 0;  // D
  bool p116 = 0;  // B
  std::int32_t p117 = 0;  // L
  bool p118 = 0;  // B
  bool p119 = 0;  // B
  bool p120 = 0;  // B
  bool p121 = 0;  // B
  bool p123 = 0;  // B
  bool p124 = 0;  // B
  bool p122 = 0;  // B
  std::int32_t p125 = 0;  // I
  double p126 = 0;  // D
  std::int32_t p127 = 0;  // E
  std::int32_t p128 = 0;  // E
  std::int32_t p129 = 0;  // L
  double p130 = 0;  // D
  bool p131 = 0;  // B
  double p132 = 0;  // D

  /// Writes or reads the 132 fields in archive order; false at the first that fails.
  bool Serialize(CZNQBasicArchive& ar);
  bool operator==(const SNumericalConvOpt&) const = default;
};

/// The archive code of each position 1..132 ('E', 'C', 'I', 'D', 'U', 'B', 'L'); index 0 unused, NUL-terminated.
extern const char kNumericalArchiveCodes[134];

}  // namespace stabivo
