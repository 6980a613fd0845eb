#pragma once

// The program's single-producer single-consumer ring, for handing data from
// a real-time thread to an ordinary one without a lock or an allocation.
//
// CSpscIndex is its core: the writer's and the reader's positions over a
// fixed number of slots, each stored by its own thread only. Both count up
// for ever (64 bits do not wrap in the life of a process), so a full ring
// and an empty one differ without a spare slot. Holders of the slots build
// on it: CSpscRing below copies trivially copyable items in and out;
// CBlockRing (platform/BlockRing.h) hands whole audio blocks over in place.
//
// Thread: the writer side (Room, WritePosition, Publish) on one producer
// thread, the reader side (Available, ReadPosition, Release) on one
// consumer thread; Room and Available may be asked from either.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace platform {

class CSpscIndex {
public:
  explicit CSpscIndex(size_t capacity) : m_nCapacity(capacity) {}

  size_t Capacity() const { return m_nCapacity; }

  // Slots the writer can fill now.
  size_t Room() const
  {
    const uint64_t write = m_nWrite.load(std::memory_order_relaxed);
    const uint64_t read = m_nRead.load(std::memory_order_acquire);
    return m_nCapacity - static_cast<size_t>(write - read);
  }

  // Slots published and not yet released.
  size_t Available() const
  {
    const uint64_t write = m_nWrite.load(std::memory_order_acquire);
    const uint64_t read = m_nRead.load(std::memory_order_relaxed);
    return static_cast<size_t>(write - read);
  }

  // The slot a position falls in (capacity above 0).
  size_t SlotOf(uint64_t position) const { return static_cast<size_t>(position % m_nCapacity); }

  // Writer: the position the next slot written takes; Publish hands the n
  // slots from there to the reader (n at most Room()).
  uint64_t WritePosition() const { return m_nWrite.load(std::memory_order_relaxed); }
  void Publish(size_t n) { m_nWrite.store(WritePosition() + n, std::memory_order_release); }

  // Reader: the position of the oldest slot published; Release gives the n
  // slots from there back to the writer (n at most Available()).
  uint64_t ReadPosition() const { return m_nRead.load(std::memory_order_relaxed); }
  void Release(size_t n) { m_nRead.store(ReadPosition() + n, std::memory_order_release); }

private:
  const size_t m_nCapacity;
  alignas(64) std::atomic<uint64_t> m_nWrite{0};
  alignas(64) std::atomic<uint64_t> m_nRead{0};
};

// A ring of trivially copyable items; the capacity is fixed when the ring
// is made (on the UI thread).
//
// Thread: Push from one producer thread, Pop from one consumer thread;
// the size questions from either.
template <typename T>
class CSpscRing {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  explicit CSpscRing(size_t capacity) : m_Items(capacity), m_Index(capacity) {}

  size_t Capacity() const { return m_Index.Capacity(); }

  // Items that can be pushed now (producer side).
  size_t Room() const { return m_Index.Room(); }

  // Items waiting (consumer side).
  size_t Available() const { return m_Index.Available(); }

  // Pushes all n items or none; false when there is no room for all.
  bool Push(const T* items, size_t n)
  {
    if (n > Room()) return false;
    if (n == 0) return true;
    const size_t write = m_Index.SlotOf(m_Index.WritePosition());
    const size_t first = std::min(n, m_Items.size() - write);
    std::copy(items, items + first, m_Items.begin() + static_cast<std::ptrdiff_t>(write));
    std::copy(items + first, items + n, m_Items.begin());
    m_Index.Publish(n);
    return true;
  }

  // Pops up to n items into out; the count popped.
  size_t Pop(T* out, size_t n)
  {
    n = std::min(n, Available());
    if (n == 0) return 0;
    const size_t read = m_Index.SlotOf(m_Index.ReadPosition());
    const size_t first = std::min(n, m_Items.size() - read);
    std::copy(m_Items.begin() + static_cast<std::ptrdiff_t>(read),
              m_Items.begin() + static_cast<std::ptrdiff_t>(read + first), out);
    std::copy(m_Items.begin(), m_Items.begin() + static_cast<std::ptrdiff_t>(n - first), out + first);
    m_Index.Release(n);
    return n;
  }

private:
  std::vector<T> m_Items;
  CSpscIndex m_Index;
};

} // namespace platform
