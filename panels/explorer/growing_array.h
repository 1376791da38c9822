// The panel's shared array: the platform's reference-counted array with the growth rule every
// caller of the panel library relies on. Appending to full or shared storage moves to new
// storage of size + size / 2 + 1 places; reserve gives exactly what is asked; an assign of as
// many elements into storage of its own writes in place; an insert grows to at least
// size + size / 2. Sharing and copy on write stay the platform's.
#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/znq/znq_shared_array.h"

template <class T>
class growing_shared_array : public znq_shared_array<T> {
  using Base = znq_shared_array<T>;

 public:
  using typename Base::size_type;
  using Base::Base;
  growing_shared_array() = default;
  growing_shared_array(const Base& other) : Base(other) {}  // shares, as a copy does

  void push_back(const T& value) {
    if (!this->is_shared() && this->size() < this->capacity()) {
      Base::push_back(value);
      return;
    }
    const size_type n = this->size();
    std::vector<T> grown;
    grown.reserve(n + n / 2 + 1);
    grown.assign(this->begin(), this->end());
    grown.push_back(value);
    Base::operator=(Base(std::move(grown)));  // a moved vector keeps its capacity
  }
  /// New storage of exactly n places when n exceeds the capacity; otherwise nothing.
  void reserve(size_type n) {
    if (n == 0 || n <= this->capacity()) return;
    std::vector<T> bigger;
    bigger.reserve(n);
    bigger.assign(this->begin(), this->end());
    Base::operator=(Base(std::move(bigger)));
  }
  template <class It>
  void assign(It first, It last) {
    std::vector<T> items(first, last);  // the range may point into this storage
    if (items.size() == this->size() && !this->is_shared()) {
      std::copy(items.begin(), items.end(), this->begin());
      return;
    }
    this->clear();
    reserve(items.size());
    for (auto& item : items) Base::push_back(std::move(item));
  }
  template <class It>
  void insert(size_type index, It first, It last) {
    std::vector<T> items(first, last);
    if (this->is_shared()) {
      std::vector<T> own(this->begin(), this->end());
      Base::operator=(Base(std::move(own)));
    }
    const size_type n = this->size(), added = items.size();
    if (this->capacity() < n + added) reserve(std::max(n + added, n + n / 2));
    Base::insert(index, items.begin(), items.end());
  }
};
