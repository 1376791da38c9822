// The virtual slot of an interface operation, read from its member pointer, so that a test can
// hold an interface's operations to their fixed order. On the Itanium C++ ABI a pointer to a
// virtual member holds 1 + the slot's byte offset in the table; the interface's virtual
// destructor takes the first two entries, so operation slot 0 is table entry 2.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace tarnwell_test {

/// The operation's slot after the destructor's two entries; -1 for an operation that is not
/// virtual.
template <class Member>
int VirtualSlot(Member member) {
  static_assert(sizeof(Member) == 2 * sizeof(std::uintptr_t), "a member pointer of two words");
  std::uintptr_t words[2];
  std::memcpy(words, &member, sizeof words);
  if ((words[0] & 1u) == 0) return -1;
  return static_cast<int>((words[0] - 1) / sizeof(void*)) - 2;
}

/// `count` slots in a row from `first`: what a table of an interface's operations in their
/// declared order reads.
inline std::vector<int> ConsecutiveSlots(int first, int count) {
  std::vector<int> order;
  for (int k = 0; k < count; ++k) order.push_back(first + k);
  return order;
}

}  // namespace tarnwell_test
