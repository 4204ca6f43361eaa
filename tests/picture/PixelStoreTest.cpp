// The pixel store: zero when made, and large stores on huge pages' boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "picture/PixelStore.h"

namespace imgrectify {
namespace {

constexpr uintptr_t kHugePage = uintptr_t{1} << 21;

// Sizes below, at and above the size from which a store is mapped, some not whole pages.
TEST(PixelStore, IsZeroWritableAndLargeOnesStartOnAHugePage) {
    const struct {
        size_t size;
        bool aligned;
    } cases[] = {
        {1, false}, {4096, false}, {(size_t{1} << 21) - 1, false},
        {size_t{1} << 21, true}, {(size_t{3} << 20) + 5, true}, {size_t{36} << 20, true},
    };
    for (const auto& c : cases) {
        TPixelStore store(c.size);
        ASSERT_EQ(store.size(), c.size);
        uint8_t* bytes = store.data();
        EXPECT_TRUE(std::all_of(bytes, bytes + c.size, [](uint8_t b) { return b == 0; })) << c.size;
        if (c.aligned) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % kHugePage, 0u) << c.size;
        }
        for (size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<uint8_t>(i % 251 + 1);
        const TPixelStore copy(store);
        EXPECT_TRUE(std::equal(bytes, bytes + c.size, copy.data())) << c.size;
    }
}

}  // namespace
}  // namespace imgrectify
