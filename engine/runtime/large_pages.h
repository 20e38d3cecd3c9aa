// Large pages for the heap. A city with a crowd keeps tens of megabytes of objects, bones and
// colliders in play every frame; in 4 KB pages the processor's address translations miss about
// as often as its caches do, in 2 MB pages they stay in its translation buffer.
#pragma once

namespace fr {

// Once per process, before the world's objects are made: the heap's next tens of megabytes are
// asked for in large pages where the system gives them on request (Linux with transparent huge
// pages set to "madvise"); elsewhere, and under the address sanitizer, nothing changes.
void reserve_large_page_heap();

}  // namespace fr
