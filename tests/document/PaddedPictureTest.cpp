// The name that carries a padded picture to the document's resource loader.

#include "document/PaddedPicture.h"

#include <gtest/gtest.h>

namespace {

// Fields run Source, Left, Top, Right, Bottom, Width, Height. A source with a backslash and
// non-ASCII letters must come back unchanged.
TEST(PaddedPictureTest, PaddedPictureNamesRoundTripAndRejectJunk) {
    const TPaddedPicture picture{"dir\\Рис 1.png", 1, 2, 3, 4, 50, 60};
    const auto back = ParsePaddedPictureName(PaddedPictureName(picture));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Source, picture.Source);
    EXPECT_EQ(back->Left, 1);
    EXPECT_EQ(back->Bottom, 4);
    EXPECT_EQ(back->Height, 60);
    // Each malformed name, whether it lacks the prefix, is empty after it, or has a field that is
    // empty, non-numeric or out of range, is refused whole rather than partly read.
    for (const char* junk : {"a.png", "chitalka-pad:", "chitalka-pad:1,2,3,4,5,6,6",
                             "chitalka-pad:1,2,3,4,5,6,zz", "chitalka-pad:1,2,x,4,5,6,61",
                             "chitalka-pad:999999,2,3,4,5,6,61", "chitalka-pad:,2,3,4,5,6,61"}) {
        SCOPED_TRACE(junk);
        EXPECT_FALSE(ParsePaddedPictureName(junk).has_value());
    }
}

} // namespace
