/*
 * Checks the stateless helpers: byte swapping, decoding the time in an NTP reply, angle conversion
 * and colours built from 0 to 255 channels. The NTP cases take a well-formed reply and then
 * shorten, lengthen or empty it, because the decoder is expected to return a time for any length
 * rather than report an error.
 */
#include "game/core/Helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "support/TimeServer.h"

namespace {

using namespace std::chrono_literals;
using flonkit::Helpers;
using testing_support::NtpReply;

// Seconds from 1 January 1900 to 1 January 2024.
constexpr std::uint32_t k2024 = 3913056000u;

TEST(Helpers, SwapEndiannessTurnsTheLowFourBytesRoundAndDropsTheRest) {
    EXPECT_EQ(Helpers::SwapEndianness(0x04030201u), 0x01020304u);
    // The upper half, AABBCCDD, leaves no trace in the result.
    EXPECT_EQ(Helpers::SwapEndianness(0xAABBCCDD04030201ull), 0x01020304u);
    EXPECT_EQ(Helpers::SwapEndianness(0xFF000000u), 0x000000FFu);
}

TEST(Helpers, NtpReplyTimeReadsTheTransmitTimestampUnchecked) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        engine::DateTime time;
    };
    std::vector<std::uint8_t> shortReply = NtpReply(k2024, 0x80000000u);
    shortReply.resize(44);  // the fraction never came: the request's zeros stay
    std::vector<std::uint8_t> cutInSeconds = NtpReply(k2024, 0);
    // Clearing the low 16 bits takes 32512 seconds off, so the expected time is 14:58:08 on 31
    // December 2023 instead of midnight.
    cutInSeconds.resize(42);  // the seconds' low two bytes are the request's zeros
    std::vector<std::uint8_t> longReply = NtpReply(k2024, 0);
    longReply.resize(60, 0xFF);  // more than a packet: the rest is not read
    // The fraction counts units of 1/2^32 second and is cut, not rounded, to milliseconds.
    // 0x80000000 gives 500 and 0xFFFFFFFF gives 999. One millisecond is 4294967.296 units, so
    // 4294968 is the first value to reach 1.
    for (const auto& c : {
             Case{"2024, half a second", NtpReply(k2024, 0x80000000u), engine::MakeDate(2024, 1, 1, 0, 0, 0, 500)},
             Case{"the largest fraction adds 999 ms", NtpReply(k2024, 0xFFFFFFFFu), engine::MakeDate(2024, 1, 1, 0, 0, 0, 999)},
             Case{"the smallest millisecond", NtpReply(k2024, 4294968u), engine::MakeDate(2024, 1, 1, 0, 0, 0, 1)},
             Case{"the largest seconds", NtpReply(0xFFFFFFFFu, 0), engine::MakeDate(1900, 1, 1) + 4294967295s},
             Case{"a short reply", shortReply, engine::MakeDate(2024, 1, 1)},
             Case{"a reply cut inside the seconds", cutInSeconds,
                  engine::MakeDate(1900, 1, 1) + std::chrono::seconds{k2024 & 0xFFFF0000u}},
             Case{"a longer datagram", longReply, engine::MakeDate(2024, 1, 1)},
             Case{"an empty reply", {}, engine::MakeDate(1900, 1, 1)},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Helpers::NtpReplyTime(c.bytes.data(), c.bytes.size()), c.time);
    }
    // A null pointer is accepted with length zero and gives the start of 1900, the same as an
    // empty reply.
    EXPECT_EQ(Helpers::NtpReplyTime(nullptr, 0), engine::MakeDate(1900, 1, 1));
}

TEST(Helpers, AnglesAndColours) {
    EXPECT_FLOAT_EQ(Helpers::ToRadians(180), 3.14159265f);
    EXPECT_FLOAT_EQ(Helpers::ConvertToRadians(90), 1.5707963f);
    EXPECT_FLOAT_EQ(Helpers::ToDegree(3.14159265f), 180);
    // Alpha is scaled like the other channels: 51 / 255 = 0.2 and 127.5 / 255 = 0.5.
    engine::Color c = Helpers::hexColor(255, 0, 51, 127.5f);
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 0);
    EXPECT_FLOAT_EQ(c.b, 0.2f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
}

}  // namespace
