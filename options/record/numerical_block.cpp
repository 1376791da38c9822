// Archive order of the numerical block.
#include "options/record/numerical_block.h"

namespace stabivo {

// The leading '-' fills index 0, so a code's index equals its field number: [1] is 'E' for p001
// and [8] is 'I' for p008. One filler, 132 codes and the closing NUL make 134; a longer literal
// would not compile, but a shorter one would be padded with NULs unnoticed. Serialize does not
// consult this table, so a changed field type must be changed in both places. The extern
// declaration in the header gives this const array external linkage; without that include it would
// be private to this source file.
const char kNumericalArchiveCodes[134] = "-ECCCCCCIIDDDICCDEEEICCCDDDICCDDDEEEEIIEDIEDIEIUBUBDEIIBBBBIDDDBBEEBDDEEIBDBDIDBBBBEBBDBBBELDDEDEBLEEDDDEEDDDDLDEEEDBLBBBBBBBIDEELDBD";

// The same chain stores and loads, so its order is the byte layout. It differs from the
// declaration order: p032 is declared before p030 but archived after p031. Swapping two lines of
// equal type still compiles and keeps the length, yet exchanges their values in existing records.
// Fields coded 'E' are plain int32 members, so they must go through serialize_enum_as_u64: the
// direct call would pick the 32-bit overload and shift all that follows. For example, -1 is stored
// as 64 one bits and loads as -1. A load failing at p050 leaves p001 to p049 already overwritten.
bool SNumericalConvOpt::Serialize(CZNQBasicArchive& ar) {
  // Each line one position; && stops at the first failure.
  return
      serialize_enum_as_u64(ar, p001) &&
      ar.serialize(p002) &&
      ar.serialize(p003) &&
      ar.serialize(p004) &&
      ar.serialize(p005) &&
      ar.serialize(p006) &&
      ar.serialize(p007) &&
      ar.serialize(p008) &&
      ar.serialize(p009) &&
      ar.serialize(p010) &&
      ar.serialize(p011) &&
      ar.serialize(p012) &&
      ar.serialize(p013) &&
      ar.serialize(p014) &&
      ar.serialize(p015) &&
      ar.serialize(p016) &&
      serialize_enum_as_u64(ar, p017) &&
      serialize_enum_as_u64(ar, p018) &&
      serialize_enum_as_u64(ar, p019) &&
      ar.serialize(p020) &&
      ar.serialize(p021) &&
      ar.serialize(p022) &&
      ar.serialize(p023) &&
      ar.serialize(p024) &&
      ar.serialize(p025) &&
      ar.serialize(p026) &&
      ar.serialize(p027) &&
      ar.serialize(p028) &&
      ar.serialize(p029) &&
      ar.serialize(p030) &&
      ar.serialize(p031) &&
      ar.serialize(p032) &&
      serialize_enum_as_u64(ar, p033) &&
      serialize_enum_as_u64(ar, p034) &&
      serialize_enum_as_u64(ar, p035) &&
      serialize_enum_as_u64(ar, p036) &&
      ar.serialize(p037) &&
      ar.serialize(p038) &&
      serialize_enum_as_u64(ar, p039) &&
      ar.serialize(p040) &&
      ar.serialize(p041) &&
      serialize_enum_as_u64(ar, p042) &&
      ar.serialize(p043) &&
      ar.serialize(p044) &&
      serialize_enum_as_u64(ar, p045) &&
      ar.serialize(p046) &&
      ar.serialize(p047) &&
      ar.serialize(p048) &&
      ar.serialize(p049) &&
      ar.serialize(p050) &&
      ar.serialize(p051) &&
      serialize_enum_as_u64(ar, p052) &&
      ar.serialize(p053) &&
      ar.serialize(p054) &&
      ar.serialize(p055) &&
      ar.serialize(p056) &&
      ar.serialize(p057) &&
      ar.serialize(p058) &&
      ar.serialize(p059) &&
      ar.serialize(p060) &&
      ar.serialize(p061) &&
      ar.serialize(p062) &&
      ar.serialize(p063) &&
      ar.serialize(p064) &&
      serialize_enum_as_u64(ar, p065) &&
      serialize_enum_as_u64(ar, p066) &&
      ar.serialize(p067) &&
      ar.serialize(p068) &&
      ar.serialize(p069) &&
      serialize_enum_as_u64(ar, p070) &&
      serialize_enum_as_u64(ar, p071) &&
      ar.serialize(p072) &&
      ar.serialize(p073) &&
      ar.serialize(p074) &&
      ar.serialize(p075) &&
      ar.serialize(p076) &&
      ar.serialize(p077) &&
      ar.serialize(p078) &&
      ar.serialize(p079) &&
      ar.serialize(p080) &&
      ar.serialize(p081) &&
      ar.serialize(p082) &&
      serialize_enum_as_u64(ar, p083) &&
      ar.serialize(p084) &&
      ar.serialize(p085) &&
      ar.serialize(p086) &&
      ar.serialize(p087) &&
      ar.serialize(p088) &&
      ar.serialize(p089) &&
      serialize_enum_as_u64(ar, p090) &&
      ar.serialize(p091) &&
      ar.serialize(p092) &&
      ar.serialize(p093) &&
      serialize_enum_as_u64(ar, p094) &&
      ar.serialize(p095) &&
      serialize_enum_as_u64(ar, p096) &&
      ar.serialize(p097) &&
      ar.serialize(p098) &&
      serialize_enum_as_u64(ar, p099) &&
      serialize_enum_as_u64(ar, p100) &&
      ar.serialize(p101) &&
      ar.serialize(p102) &&
      ar.serialize(p103) &&
      serialize_enum_as_u64(ar, p104) &&
      serialize_enum_as_u64(ar, p105) &&
      ar.serialize(p106) &&
      ar.serialize(p107) &&
      ar.serialize(p108) &&
      ar.serialize(p109) &&
      ar.serialize(p110) &&
      ar.serialize(p111) &&
      serialize_enum_as_u64(ar, p112) &&
      serialize_enum_as_u64(ar, p113) &&
      serialize_enum_as_u64(ar, p114) &&
      ar.serialize(p115) &&
      ar.serialize(p116) &&
      ar.serialize(p117) &&
      ar.serialize(p118) &&
      ar.serialize(p119) &&
      ar.serialize(p120) &&
      ar.serialize(p121) &&
      ar.serialize(p122) &&
      ar.serialize(p123) &&
      ar.serialize(p124) &&
      ar.serialize(p125) &&
      ar.serialize(p126) &&
      serialize_enum_as_u64(ar, p127) &&
      serialize_enum_as_u64(ar, p128) &&
      ar.serialize(p129) &&
      ar.serialize(p130) &&
      ar.serialize(p131) &&
      ar.serialize(p132);
}

}  // namespace stabivo
