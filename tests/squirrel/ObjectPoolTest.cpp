// The object pool of a VM state: blocks come back to their own size class, large blocks and
// an unpooled pool go to the system allocator.
#include "../../squirrel/sqpool.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <map>

TEST(SQPool, FreedBlocksServeTheirOwnSizeClassOnly) {
  SQPool pool(true);
  void *a = pool.Alloc(40);  // 48-byte class
  void *b = pool.Alloc(48);
  EXPECT_NE(a, b);
  pool.Free(a, 40);
  EXPECT_NE(pool.Alloc(64), a);  // another class does not take it
  EXPECT_EQ(pool.Alloc(33), a);  // the same class does
  // Blocks of mixed classes are carved back to back, across chunk boundaries too, and never
  // overlap.
  std::map<uintptr_t, size_t> blocks;
  for (int i = 0; i < 3000; i++) {
    size_t size = i % 2 ? 128 : 24;
    auto p = reinterpret_cast<uintptr_t>(pool.Alloc(size));
    EXPECT_EQ(p % SQPool::kGranule, 0u);
    blocks[p] = size;
  }
  ASSERT_EQ(blocks.size(), 3000u);
  uintptr_t end = 0;
  for (auto &[start, size] : blocks) {
    EXPECT_GE(start, end);
    end = start + size;
  }
  // Large blocks are allocations of their own and are given back as such.
  void *big = pool.Alloc(SQPool::kMaxBlock + 1);
  pool.Free(big, SQPool::kMaxBlock + 1);
}

TEST(SQPool, UnpooledBlocksAreSeparateAllocations) {
  SQPool pool(false);
  void *a = pool.Alloc(40);
  void *b = pool.Alloc(40);
  EXPECT_NE(a, b);
  pool.Free(a, 40);
  pool.Free(b, 40);
}
