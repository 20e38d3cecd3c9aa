#include "engine/runtime/large_pages.h"

#include <cstddef>
#include <cstdint>

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <sys/mman.h>
#define FR_LARGE_PAGE_HEAP 1
#endif

namespace fr {

#ifdef FR_LARGE_PAGE_HEAP
namespace {

constexpr size_t kLargePage = size_t{2} << 20;
// The largest block the allocator still takes from its heap rather than from a mapping of its
// own; the reserve is made of blocks of this size.
constexpr size_t kBlock = size_t{32} << 20;
constexpr int kBlocks = 2;

void advise_large(void* block, size_t bytes) {
  const auto start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (start + bytes) & ~(kLargePage - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

void reserve_large_page_heap() {
  static bool done = false;
  if (done) return;
  done = true;
  // Blocks up to kBlock come from the heap, and the heap keeps what is freed at its top instead
  // of returning it, so the reserve stays the heap's for the objects to come.
  if (!mallopt(M_MMAP_THRESHOLD, static_cast<int>(kBlock)) ||
      !mallopt(M_TRIM_THRESHOLD, static_cast<int>(kBlocks * kBlock * 2))) {
    return;
  }
  // Grow the heap by untouched blocks, mark them for large pages and hand them back: the pages
  // are only made when the objects first touch them, then as large ones.
  void* blocks[kBlocks] = {};
  for (void*& b : blocks) {
    b = malloc(kBlock - 4096);
    if (b) advise_large(b, kBlock - 4096);
  }
  for (void* b : blocks)
    free(b);
}
#else
void reserve_large_page_heap() {}
#endif

}  // namespace fr
