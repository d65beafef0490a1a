#include <gtest/gtest.h>

#include "tools/icon/BallIcon.h"

// The icon is the orange ball on nothing: a round, smooth-edged disc that keeps its look from
// the smallest size the desktop asks for to the largest.
TEST(BallIcon, IsTheOrangeBallOnATransparentSquare) {
    for (int size : {16, 48, 256}) {
        SCOPED_TRACE(size);
        engine::Image icon = flonkit::icon::MakeBallIcon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(icon.At(x, y).a, 0) << "corner " << x << "," << y;

        engine::Color centre = icon.At(size / 2, size / 2);
        EXPECT_EQ(centre.a, 1);
        EXPECT_GT(centre.r, centre.g);
        EXPECT_GT(centre.g, centre.b);

        // Round: as wide as it is tall, and with edges neither hard nor missing.
        int across = 0, down = 0, partial = 0;
        for (int i = 0; i < size; ++i) {
            across += icon.At(i, size / 2).a > 0.5f;
            down += icon.At(size / 2, i).a > 0.5f;
        }
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) partial += icon.At(x, y).a > 0 && icon.At(x, y).a < 1;
        EXPECT_NEAR(across, down, 1);
        EXPECT_GT(across, size * 3 / 4);
        EXPECT_GT(partial, 0);
    }
}
