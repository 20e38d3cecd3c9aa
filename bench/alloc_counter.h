// Counts every heap allocation of the benchmark program: include it in exactly one file of a
// benchmark executable, which then reads fr::bench::allocations() before and after the work.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace fr::bench {

inline std::atomic<long long> g_allocations{0};

inline long long allocations() {
  return g_allocations.load(std::memory_order_relaxed);
}

// For libraries with their own allocator hooks (Bullet): counts like operator new.
inline void* counted_malloc(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}

}  // namespace fr::bench

// The replacement operators pair malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = fr::bench::counted_malloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
