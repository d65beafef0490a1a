/*
 * Checks WAV reading and writing through files in the temporary directory. One test writes a
 * captured mix in one go, one builds a 16-bit file field by field, one lets a file grow block by
 * block, and one hands over input that must be refused with a status. Each test uses its own file
 * name and removes the file in its last statement, so an ASSERT that fails earlier leaves the file
 * behind to look at.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AudioScene.h"

namespace {

std::filesystem::path TempPath(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string("flonkit_audio_") + name);
}

}  // namespace

TEST(Wav, ACaptureWrittenReadsBackExactly) {
    audio_test::AudioScene s;
    auto& src = s.Source(audio_test::Ramp(1000), true);
    src.Play();
    s.audio.StartCapture();
    // The steps produce the mix, so the source has to play and the capture has to run before them.
    s.sim.Step(3);
    auto path = TempPath("capture.wav");
    ASSERT_EQ(engine::WriteWav(s.audio.Capture(), 2, s.audio.SampleRate(), path), engine::WavStatus::Ok);
    engine::WavData back = engine::ReadWav(path);
    ASSERT_EQ(back.status, engine::WavStatus::Ok);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.sampleRate, 48000);
    // Floats compared for equality: the file has to keep the samples without rounding.
    EXPECT_EQ(back.samples, s.audio.Capture());

    auto clip = engine::LoadWavClip(path, "capture");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "capture");
    // 0.03 s at 48000 is 1440 frames, 480 for each of the three steps.
    EXPECT_NEAR(clip->Length(), 0.03, 1e-9);
    std::filesystem::remove(path);
}

TEST(Wav, Reads16BitPcm) {
    auto path = TempPath("pcm16.wav");
    {
        std::ofstream f(path, std::ios::binary);
        // Both helpers write the value's bytes as they lie in memory, which matches the
        // little-endian WAV format on a little-endian machine.
        auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        f.write("RIFF", 4);
        // The size of all that follows this field: 4 for WAVE, 24 for the format chunk, 8 for the
        // data header, then 4 bytes of samples.
        u32(36 + 4);
        f.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        // Bytes per second: 8000 frames of one channel at 2 bytes each.
        u32(16000);
        u16(2);
        u16(16);
        f.write("data", 4);
        u32(4);
        u16(16384);
        u16(static_cast<std::uint16_t>(-32768));
    }
    engine::WavData w = engine::ReadWav(path);
    ASSERT_EQ(w.status, engine::WavStatus::Ok);
    EXPECT_EQ(w.sampleRate, 8000);
    // Full scale is 32768: 16384 / 32768 = 0.5 and -32768 / 32768 = -1.
    EXPECT_EQ(w.samples, (std::vector<float>{0.5f, -1.0f}));
    std::filesystem::remove(path);
}

TEST(Wav, RefusesWhatItCannotWriteOrRead) {
    auto path = TempPath("bad.wav");
    // Three samples do not divide into stereo frames.
    EXPECT_EQ(engine::WriteWav({0.1f, 0.2f, 0.3f}, 2, 48000, path), engine::WavStatus::BadArguments);
    EXPECT_EQ(engine::WriteWav({0.1f}, 1, 0, path), engine::WavStatus::BadArguments);
    EXPECT_EQ(engine::WriteWav({0.1f}, 1, 48000, "/nonexistent-dir/x.wav"), engine::WavStatus::CannotOpen);
    {
        std::ofstream f(path, std::ios::binary);
        // The tags stand in the right places, but text follows where the format chunk's size
        // belongs, so checking the tags alone would not refuse it.
        f << "RIFF....WAVEfmt nonsense";
    }
    EXPECT_EQ(engine::ReadWav(path).status, engine::WavStatus::NotWav);
    EXPECT_EQ(engine::LoadWavClip(path, "x"), nullptr);
    EXPECT_EQ(engine::ReadWav(TempPath("missing.wav")).status, engine::WavStatus::CannotOpen);
    std::filesystem::remove(path);
}

TEST(Wav, AFileWrittenAsItGoesReadsBackAsOne) {
    auto path = TempPath("stream.wav");
    std::vector<float> all;
    engine::WavFileWriter writer;
    ASSERT_EQ(writer.Open(path, 2, 48000), engine::WavStatus::Ok);
    EXPECT_EQ(writer.Append(std::vector<float>(3, 0).data(), 3), engine::WavStatus::BadArguments)
        << "half a frame";
    for (int block = 0; block < 3; ++block) {
        // Blocks of 200, 202 and 204 samples, even so that each holds whole stereo frames.
        std::vector<float> samples(static_cast<std::size_t>(200 + block * 2));
        // The ramp runs on from block to block, so a lost, repeated or swapped block shows in the
        // final comparison.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.001f * static_cast<float>(all.size() + i);
        ASSERT_EQ(writer.Append(samples.data(), samples.size()), engine::WavStatus::Ok);
        all.insert(all.end(), samples.begin(), samples.end());
        if (block == 1) {
            // What a program killed now would leave: the file reads as far as the flush.
            ASSERT_EQ(writer.Flush(), engine::WavStatus::Ok);
            EXPECT_EQ(engine::ReadWav(path).samples, all);
        }
    }
    writer.SetSampleRate(44100);  // settled after the file was begun
    ASSERT_EQ(writer.Finish(), engine::WavStatus::Ok);

    engine::WavData back = engine::ReadWav(path);
    ASSERT_EQ(back.status, engine::WavStatus::Ok);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.sampleRate, 44100);
    EXPECT_EQ(back.samples, all);
    // 606 samples make 303 frames; the refused half frame must not have been counted.
    EXPECT_EQ(writer.Frames(), all.size() / 2);
    std::filesystem::remove(path);
}
