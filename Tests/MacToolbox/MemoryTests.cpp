#include "Memory.h"

#include <gtest/gtest.h>

TEST(Memory, AccessOutsideTheBlockReadsZeroAndDropsWrites)
{
    Handle h = makeHandle(Bytes{0xFF, 0xFE});
    EXPECT_EQ(h->s16(0), -2);
    EXPECT_EQ(h->u16(0), 65534);
    EXPECT_EQ(h->u16(1), 0);
    EXPECT_EQ(h->u32(-1), 0);
    h->set16(1, 0x1234);
    EXPECT_EQ(h->bytes, (Bytes{0xFF, 0xFE}));
}
