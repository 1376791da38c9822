# Writes the checksum of a precompiled header beside it (GCH.sum), which the compiler cache
# hashes instead of the header itself (see cmake/Tarnwell.cmake).
#   cmake -DGCH=<file.gch> -P pch-sum.cmake
file(SHA256 ${GCH} sum)
file(WRITE ${GCH}.sum "${sum}\n")
