#include "Misc.h"
#include "Resources.h"

#include <gtest/gtest.h>

namespace {

const ResType kPICT = os("PICT");
const ResType kSTR = os("STR ");
const ResType kSTRList = os("STR#");
const ResType kALRT = os("ALRT");

class Resources : public ::testing::Test {
protected:
    void SetUp() override { ResourceManager::shared().resetForTesting(); }
    void TearDown() override { ResourceManager::shared().resetForTesting(); }
};

} // namespace

TEST_F(Resources, WriterImageReadsBackTypeByTypeInMapOrder)
{
    ResFileBuilder b;
    b.add(kSTR, 5, {0x01, 'x'}, pstrChars(pstr("five")), 0x20);
    b.add(kPICT, -3, {}, std::nullopt);
    b.add(kSTR, 1, {0x00}, Bytes{});
    b.add(kSTR, 5, {0x02});
    auto f = ResourceFile::parse(b.build());
    ASSERT_EQ(f->problem, ResourceFile::Problem::none);
    ASSERT_EQ(f->entries.size(), 4u);
    struct Want {
        ResType type;
        Int id;
        std::optional<Bytes> name;
        Int attrs;
        Bytes data;
    };
    const Want want[] = {
        {kSTR, 5, Bytes{'f', 'i', 'v', 'e'}, 0x20, {0x01, 'x'}},
        {kSTR, 1, Bytes{}, 0, {0x00}},
        {kSTR, 5, std::nullopt, 0, {0x02}},
        {kPICT, -3, std::nullopt, 0, {}},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f->entries[i].type, want[i].type);
        EXPECT_EQ(f->entries[i].id, want[i].id);
        EXPECT_EQ(f->entries[i].name, want[i].name);
        EXPECT_EQ(f->entries[i].attrs, want[i].attrs);
        EXPECT_EQ(f->entries[i].data, want[i].data);
    }
}

TEST_F(Resources, GetResourceHandsOutOneSharedHandleUntilReleased)
{
    ResFileBuilder b;
    b.add(kALRT, 128, {1, 2, 3});
    ResourceManager::shared().openImage(b.build());
    Handle a = GetResource(kALRT, 128);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->resType, kALRT);
    EXPECT_EQ(a->resID, 128);
    a->set8(0, 9);
    EXPECT_EQ(GetResource(kALRT, 128), a);
    ReleaseResource(a);
    Handle fresh = GetResource(kALRT, 128);
    EXPECT_NE(fresh, a);
    EXPECT_EQ(fresh->bytes, (Bytes{1, 2, 3}));
    EXPECT_EQ(a->bytes, (Bytes{9, 2, 3}));
}
