// znq_shared_array<T>: the platform's reference-counted array, the only array
// type that crosses an in-house interface. Copies share one storage; element
// writes go to that shared storage, while size changes first give the array
// storage of its own when another holder shares it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

template <class T>
class znq_shared_array {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;
  // The vector's own element types: for bool the storage is packed, so an element is read as
  // a value and written through a proxy, never as a reference to a bool that does not exist.
  using reference = typename std::vector<T>::reference;
  using const_reference = typename std::vector<T>::const_reference;

  /// An empty array with storage of its own.
  znq_shared_array() : m_storage(std::make_shared<std::vector<T>>()) {}
  /// n value-initialised elements.
  explicit znq_shared_array(size_type n) : m_storage(std::make_shared<std::vector<T>>(n)) {}
  znq_shared_array(size_type n, const T& value) : m_storage(std::make_shared<std::vector<T>>(n, value)) {}
  znq_shared_array(std::initializer_list<T> items) : m_storage(std::make_shared<std::vector<T>>(items)) {}
  explicit znq_shared_array(std::vector<T> items)
      : m_storage(std::make_shared<std::vector<T>>(std::move(items))) {}
  template <class It>
  znq_shared_array(It first, It last) : m_storage(std::make_shared<std::vector<T>>(first, last)) {}

  // Copies share the storage (a reference, not a copy of the elements).
  znq_shared_array(const znq_shared_array&) = default;
  znq_shared_array& operator=(const znq_shared_array&) = default;
  // A moved-from array is left empty with storage of its own.
  znq_shared_array(znq_shared_array&& other) noexcept : m_storage(std::move(other.m_storage)) {
    other.m_storage = std::make_shared<std::vector<T>>();
  }
  znq_shared_array& operator=(znq_shared_array&& other) noexcept {
    if (this != &other) {
      m_storage = std::move(other.m_storage);
      other.m_storage = std::make_shared<std::vector<T>>();
    }
    return *this;
  }

  /// Number of elements.
  size_type size() const noexcept { return m_storage->size(); }
  size_type length() const noexcept { return m_storage->size(); }
  bool empty() const noexcept { return m_storage->empty(); }
  size_type capacity() const noexcept { return m_storage->capacity(); }
  /// True when another array holds the same storage.
  bool is_shared() const noexcept { return m_storage.use_count() > 1; }
  /// True when both arrays hold the very same storage.
  bool shares_with(const znq_shared_array& other) const noexcept { return m_storage == other.m_storage; }

  /// Element access without bounds check; writes reach every holder of the storage.
  reference operator[](size_type i) { return (*m_storage)[i]; }
  const_reference operator[](size_type i) const { return (*m_storage)[i]; }
  /// Element access with bounds check (std::out_of_range).
  reference at(size_type i) { return m_storage->at(i); }
  const_reference at(size_type i) const { return m_storage->at(i); }
  T* data() noexcept { return m_storage->data(); }
  const T* data() const noexcept { return m_storage->data(); }
  reference front() { return m_storage->front(); }
  reference back() { return m_storage->back(); }
  const_reference front() const { return m_storage->front(); }
  const_reference back() const { return m_storage->back(); }
  iterator begin() noexcept { return m_storage->begin(); }
  iterator end() noexcept { return m_storage->end(); }
  const_iterator begin() const noexcept { return m_storage->cbegin(); }
  const_iterator end() const noexcept { return m_storage->cend(); }

  /// Gives the array storage of its own (a copy of the elements) when it is shared.
  void detach() {
    if (is_shared()) m_storage = std::make_shared<std::vector<T>>(*m_storage);
  }
  /// New length; kept elements are copied into own storage when the storage is shared.
  void resize(size_type n) {
    detach();
    m_storage->resize(n);
  }
  void resize(size_type n, const T& value) {
    detach();
    m_storage->resize(n, value);
  }
  /// Raises the capacity to n when smaller (in storage of its own); otherwise does
  /// nothing. Elements and count stay.
  void reserve(size_type n) {
    if (n <= capacity()) return;
    detach();
    m_storage->reserve(n);
  }
  void push_back(const T& value) {
    detach();
    m_storage->push_back(value);
  }
  void push_back(T&& value) {
    detach();
    m_storage->push_back(std::move(value));
  }
  void pop_back() {
    detach();
    m_storage->pop_back();
  }
  /// Replaces the elements by [first, last).
  template <class It>
  void assign(It first, It last) {
    std::vector<T> items(first, last);  // the range may point into this storage
    detach();
    *m_storage = std::move(items);
  }
  /// Inserts [first, last) before position index (index <= size()).
  template <class It>
  void insert(size_type index, It first, It last) {
    if (index > size()) throw std::out_of_range("znq_shared_array::insert");
    std::vector<T> items(first, last);
    detach();
    m_storage->insert(m_storage->begin() + static_cast<std::ptrdiff_t>(index), items.begin(), items.end());
  }
  void erase(size_type index) {
    if (index >= size()) throw std::out_of_range("znq_shared_array::erase");
    detach();
    m_storage->erase(m_storage->begin() + static_cast<std::ptrdiff_t>(index));
  }
  /// Empties the array; other holders keep their elements.
  void clear() {
    if (is_shared())
      m_storage = std::make_shared<std::vector<T>>();
    else
      m_storage->clear();
  }

  /// A copy of the elements as a vector.
  std::vector<T> to_vector() const { return *m_storage; }

  /// Element-wise equality.
  friend bool operator==(const znq_shared_array& a, const znq_shared_array& b) {
    return *a.m_storage == *b.m_storage;
  }

 private:
  std::shared_ptr<std::vector<T>> m_storage;
};
