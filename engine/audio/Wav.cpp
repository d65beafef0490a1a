/*
 * Writes 32-bit float WAV data and reads 16-bit PCM or 32-bit float WAV data back. WriteWav and
 * WavFileWriter share FloatHeader, whose fixed size lets the writer put down a zero-length header
 * in Open and overwrite it in place once Flush knows the frame count. Open has to succeed before
 * Append, and Finish ends the file with one last Flush. ReadWav loads the whole file and walks its
 * chunks; LoadWavClip turns the result into a clip.
 */
#include "engine/audio/Wav.h"

#include <cstring>
#include <fstream>

namespace engine {
namespace {

// Least significant byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02
// 01.
void Put32(std::vector<char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::vector<char>& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
void PutTag(std::vector<char>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// Takes unsigned bytes and widens them before shifting: a signed byte of 0x80 or more would smear
// ones over the higher bits.
std::uint32_t Get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Format tags of the fmt chunk. The tag alone does not settle the sample type, so ReadWav checks
// the bit depth as well.
constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;

}  // namespace

namespace {
bool ValidLayout(int channels, int sampleRate) { return channels >= 1 && channels <= 8 && sampleRate > 0; }

// The 32-bit float header for `frames` frames: RIFF, fmt, fact and the data chunk's head.
std::vector<char> FloatHeader(int channels, int sampleRate, std::uint32_t frames) {
    const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * 4;
    std::vector<char> head;
    head.reserve(56);  // the whole header: no growth on the way
    PutTag(head, "RIFF");
    // Counts what follows this field: 48 header bytes plus the samples. For 100 stereo frames
    // dataBytes is 800, this field 848 and the whole file 856 bytes.
    Put32(head, 4 + (8 + 16) + (8 + 4) + (8 + dataBytes));
    PutTag(head, "WAVE");
    PutTag(head, "fmt ");
    Put32(head, 16);
    Put16(head, kFloat);
    Put16(head, static_cast<std::uint16_t>(channels));
    Put32(head, static_cast<std::uint32_t>(sampleRate));
    Put32(head, static_cast<std::uint32_t>(sampleRate * channels * 4));
    Put16(head, static_cast<std::uint16_t>(channels * 4));
    Put16(head, 32);
    PutTag(head, "fact");  // float files carry their frame count
    Put32(head, 4);
    Put32(head, frames);
    PutTag(head, "data");
    Put32(head, dataBytes);
    return head;
}
}  // namespace

WavStatus WriteWav(const std::vector<float>& interleaved, int channels, int sampleRate,
                   const std::filesystem::path& path) {
    // ValidLayout comes first, so the remainder is not taken with zero channels. An empty vector
    // passes and gives a file with a header only.
    if (!ValidLayout(channels, sampleRate) || interleaved.size() % static_cast<std::size_t>(channels))
        return WavStatus::BadArguments;
    const auto dataBytes = static_cast<std::uint32_t>(interleaved.size() * sizeof(float));
    std::vector<char> head =
        FloatHeader(channels, sampleRate, static_cast<std::uint32_t>(interleaved.size() / static_cast<std::size_t>(channels)));

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return WavStatus::CannotOpen;
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    // Samples go out little-endian, as the machines we build for store them.
    out.write(reinterpret_cast<const char*>(interleaved.data()), static_cast<std::streamsize>(dataBytes));
    // Forces buffered bytes out now, so that a failed write shows in the returned status instead
    // of passing unnoticed in the destructor.
    out.flush();
    return out ? WavStatus::Ok : WavStatus::WriteFailed;
}

WavData ReadWav(const std::filesystem::path& path) {
    WavData result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.status = WavStatus::CannotOpen;
        return result;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The early returns from here on leave the status at its default, NotWav.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4))
        return result;
    std::uint16_t format = 0, bits = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        std::uint32_t size = Get32(chunk + 4);
        // A chunk that claims more bytes than the file holds ends the reading, so the code below
        // may use all of `size`.
        if (at + 8 + size > bytes.size()) return result;
        const unsigned char* body = chunk + 8;
        // Bytes past the first 16 are ignored. A shorter fmt chunk is skipped like an unknown one,
        // and the data chunk then finds no format.
        if (!std::memcmp(chunk, "fmt ", 4) && size >= 16) {
            format = Get16(body);
            result.channels = Get16(body + 2);
            result.sampleRate = static_cast<int>(Get32(body + 4));
            bits = Get16(body + 14);
            haveFormat = true;
        } else if (!std::memcmp(chunk, "data", 4)) {
            if (!haveFormat) return result;
            if (format == kPcm && bits == 16) {
                result.samples.resize(size / 2);
                // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
                for (std::size_t i = 0; i < result.samples.size(); ++i)
                    result.samples[i] = static_cast<float>(static_cast<std::int16_t>(Get16(body + 2 * i))) / 32768.0f;
            } else if (format == kFloat && bits == 32) {
                result.samples.resize(size / 4);
                // Copied bytewise because the chunk body need not be aligned for float; one to
                // three odd bytes at its end are dropped.
                std::memcpy(result.samples.data(), body, result.samples.size() * 4);
            } else {
                result.status = WavStatus::Unsupported;
                return result;
            }
            result.status = WavStatus::Ok;
            return result;
        }
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    return result;
}

AudioClipRef LoadWavClip(const std::filesystem::path& path, std::string name) {
    WavData wav = ReadWav(path);
    if (wav.status != WavStatus::Ok) return nullptr;
    return AudioClip::FromFloat(std::move(name), std::move(wav.samples), wav.channels, wav.sampleRate);
}

// Closes the file without touching the header, so ReadWav does not see samples appended since the
// last Flush: it stops at the data length the header gives.
WavFileWriter::~WavFileWriter() = default;

WavStatus WavFileWriter::Open(const std::filesystem::path& path, int channels, int sampleRate) {
    if (!ValidLayout(channels, sampleRate)) return WavStatus::BadArguments;
    // Starting the counters afresh lets one writer be opened again for another file.
    channels_ = channels;
    sampleRate_ = sampleRate;
    frames_ = 0;
    full_ = false;
    out_ = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!*out_) {
        out_.reset();
        return WavStatus::CannotOpen;
    }
    std::vector<char> head = FloatHeader(channels, sampleRate, 0);
    out_->write(head.data(), static_cast<std::streamsize>(head.size()));
    return *out_ ? WavStatus::Ok : WavStatus::WriteFailed;
}

WavStatus WavFileWriter::Append(const float* interleaved, std::size_t count) {
    if (!out_) return WavStatus::CannotOpen;
    if (count % static_cast<std::size_t>(channels_)) return WavStatus::BadArguments;
    std::uint64_t frames = count / static_cast<std::size_t>(channels_);
    // kMaxDataBytes stays 64 below the 32-bit limit, so the RIFF size, 48 more than the data,
    // still fits. Stereo has room for 536870903 frames. Frames beyond the room are dropped without
    // an error status; Full() tells of it.
    std::uint64_t room = (kMaxDataBytes / (static_cast<std::uint64_t>(channels_) * 4)) - frames_;
    if (frames > room) {
        frames = room;
        full_ = true;
    }
    out_->write(reinterpret_cast<const char*>(interleaved),
                static_cast<std::streamsize>(frames * static_cast<std::uint64_t>(channels_) * 4));
    frames_ += frames;
    return *out_ ? WavStatus::Ok : WavStatus::WriteFailed;
}

WavStatus WavFileWriter::Flush() {
    if (!out_) return WavStatus::CannotOpen;
    std::vector<char> head = FloatHeader(channels_, sampleRate_, static_cast<std::uint32_t>(frames_));
    // The new header is as long as the old one, so no sample is overwritten. Going back to the end
    // matters: the next Append writes wherever the stream stands.
    out_->seekp(0);
    out_->write(head.data(), static_cast<std::streamsize>(head.size()));
    out_->seekp(0, std::ios::end);
    out_->flush();
    return *out_ ? WavStatus::Ok : WavStatus::WriteFailed;
}

WavStatus WavFileWriter::Finish() {
    if (!out_) return WavStatus::CannotOpen;
    // The result can be ignored here: a stream's failure state sticks, so the check after close
    // also catches an earlier failed write.
    Flush();
    out_->close();
    bool ok = !out_->fail();
    out_.reset();
    return ok ? WavStatus::Ok : WavStatus::WriteFailed;
}

}  // namespace engine
