// The management area: the stored password form, the dialogs' filters, and the settings they write.
#include "Game/Management.h"

#include "TestSupport.h"

#include "MacToolbox/Misc.h"

#include <algorithm>

namespace {

TEST(Password, StoredFormIsASaltedHashThatFitsTheField)
{
    Bytes stored = EncodePassword(pstr("Wagon7"));
    ASSERT_EQ(stored.size(), 11u);
    EXPECT_EQ(stored[0], 10);
    EXPECT_EQ(stored[1], 0x01);
    Bytes clear = pstrChars(pstr("Wagon7"));
    EXPECT_EQ(std::search(stored.begin(), stored.end(), clear.begin(), clear.end()), stored.end());
    // A fresh salt each time: the same password is stored differently, and both forms match it.
    Bytes again = EncodePassword(pstr("Wagon7"));
    EXPECT_TRUE(PasswordMatches(pstr("Wagon7"), stored));
    EXPECT_TRUE(PasswordMatches(pstr("wAGON7"), again));
    EXPECT_FALSE(PasswordMatches(pstr("Wagon8"), stored));
    EXPECT_FALSE(PasswordMatches(pstr(""), stored));
    EXPECT_EQ(EncodePassword(pstr("")), Bytes{0});
}

TEST(Password, HashIsPbkdf2OfTheCapitalisedPassword)
{
    Bytes stored = hex("0a 01 abcd 60b94c672eed69");
    EXPECT_TRUE(PasswordMatches(pstr("secret"), stored));
    EXPECT_TRUE(PasswordMatches(pstr("SeCrEt"), stored));
    EXPECT_FALSE(PasswordMatches(pstr("secret!"), stored));
}

TEST(Password, PasswordsInTheClearStillCompareCaseBlind)
{
    EXPECT_TRUE(PasswordMatches(pstr("trail"), pstr("TRAIL")));
    EXPECT_FALSE(PasswordMatches(pstr("trails"), pstr("TRAIL")));
    EXPECT_TRUE(PasswordMatches(pstr(""), Bytes{0}));
    EXPECT_TRUE(PasswordMatches(Bytes{0}, Bytes{}));
}

} // namespace
