/*
 * Checks that the pool numbers new handles, gives recycled ones back oldest first, and ignores
 * null or repeated recycles.
 */
#include <gtest/gtest.h>

#include "engine/core/HandlePool.h"

namespace {

class Handle {
public:
    int Sequence = 0;
    static Handle* Make() { return new Handle(); }

private:
    // Friendship lets the pool reach m_inPool, which stays closed to other code.
    template <class>
    friend class engine::HandlePool;
    Handle() = default;
    bool m_inPool = false;
};

TEST(HandlePool, ReusesTheOldestRecycledHandleAndIgnoresASecondRecycle) {
    engine::HandlePool<Handle> pool;
    Handle* a = pool.Get(&Handle::Make);
    Handle* b = pool.Get(&Handle::Make);
    EXPECT_EQ(a->Sequence, 1);
    EXPECT_EQ(b->Sequence, 2);
    pool.Recycle(b);
    pool.Recycle(a);
    pool.Recycle(b);  // already pooled
    pool.Recycle(nullptr);
    EXPECT_EQ(pool.freeCount(), 2u);
    // b was recycled before a, and its second recycle didn't move it.
    EXPECT_EQ(pool.Get(&Handle::Make), b);
    EXPECT_EQ(pool.Get(&Handle::Make), a);
    EXPECT_EQ(pool.freeCount(), 0u);
    Handle* c = pool.Get(&Handle::Make);
    EXPECT_EQ(c->Sequence, 3);  // numbers keep counting; reused handles keep theirs
    EXPECT_EQ(a->Sequence, 1);
}

}  // namespace
