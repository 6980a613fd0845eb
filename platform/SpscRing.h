#pragma once

// A single-producer single-consumer ring of trivially copyable items for
// handing data from a real-time thread to an ordinary one without a lock
// or an allocation: the producer and the consumer each own one index.
// The capacity is fixed when the ring is made (on the UI thread).
//
// Thread: Push from one producer thread, Pop from one consumer thread;
// the size questions from either.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace platform {

template <typename T>
class CSpscRing {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  explicit CSpscRing(size_t capacity) : m_Items(capacity + 1) {}

  size_t Capacity() const { return m_Items.size() - 1; }

  // Items that can be pushed now (producer side).
  size_t Room() const
  {
    const size_t write = m_nWrite.load(std::memory_order_relaxed);
    const size_t read = m_nRead.load(std::memory_order_acquire);
    return (read + m_Items.size() - write - 1) % m_Items.size();
  }

  // Items waiting (consumer side).
  size_t Available() const
  {
    const size_t write = m_nWrite.load(std::memory_order_acquire);
    const size_t read = m_nRead.load(std::memory_order_relaxed);
    return (write + m_Items.size() - read) % m_Items.size();
  }

  // Pushes all n items or none; false when there is no room for all.
  bool Push(const T* items, size_t n)
  {
    if (n > Room()) return false;
    size_t write = m_nWrite.load(std::memory_order_relaxed);
    const size_t first = std::min(n, m_Items.size() - write);
    std::copy(items, items + first, m_Items.begin() + static_cast<std::ptrdiff_t>(write));
    std::copy(items + first, items + n, m_Items.begin());
    write = (write + n) % m_Items.size();
    m_nWrite.store(write, std::memory_order_release);
    return true;
  }

  // Pops up to n items into out; the count popped.
  size_t Pop(T* out, size_t n)
  {
    n = std::min(n, Available());
    size_t read = m_nRead.load(std::memory_order_relaxed);
    const size_t first = std::min(n, m_Items.size() - read);
    std::copy(m_Items.begin() + static_cast<std::ptrdiff_t>(read),
              m_Items.begin() + static_cast<std::ptrdiff_t>(read + first), out);
    std::copy(m_Items.begin(), m_Items.begin() + static_cast<std::ptrdiff_t>(n - first), out + first);
    read = (read + n) % m_Items.size();
    m_nRead.store(read, std::memory_order_release);
    return n;
  }

private:
  std::vector<T> m_Items;
  alignas(64) std::atomic<size_t> m_nWrite{0};
  alignas(64) std::atomic<size_t> m_nRead{0};
};

} // namespace platform
