#pragma once
// The heap of a short command that allocates and frees large blocks.
#include <cstddef>

namespace imgrectify {

// Looking for a page allocates and frees tens of megabytes in blocks of a few megabytes (the
// line segment detector's tables, once per size looked at). By default each such block is mapped
// afresh and costs a page fault per 4 KB on first touch: on a virtual machine about a fifth of
// the detect command's processor time. From here on, blocks up to 32 MB come from one heap for
// every thread and stay there when freed, and the heap is grown now by `bytes`, marked for huge
// pages. Only advice to the allocator and the system: where they decline, memory comes as before.
void PrepareWorkingMemory(size_t bytes);

}  // namespace imgrectify
