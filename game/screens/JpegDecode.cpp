#include "game/screens/JpegDecode.h"

#include <csetjmp>
#include <cstdio>  // the JPEG library's header uses FILE and size_t without including them

#include <jpeglib.h>

namespace flonkit {
namespace {

// The library reports an error by calling error_exit, which must not return: ours jumps back
// into DecodeJpegRgba, which frees the decoder and answers Damaged. Warnings jump back too: a
// damaged picture would otherwise come out with grey where its data ran out.
struct Errors {
    jpeg_error_mgr manager;  // first, so the library's pointer to it points to the whole
    std::jmp_buf back;
};

struct Progress {
    jpeg_progress_mgr manager;  // first, as above
    int mostScans;
};

[[noreturn]] void Fail(j_common_ptr decoder) { std::longjmp(reinterpret_cast<Errors*>(decoder->err)->back, 1); }

void Message(j_common_ptr decoder, int level) {
    if (level < 0) Fail(decoder);  // a warning; traces (level >= 0) are not asked for
}

void Say(j_common_ptr) {}  // the library would print to the standard error

void CountScans(j_common_ptr decoder) {
    int scans = reinterpret_cast<j_decompress_ptr>(decoder)->input_scan_number;
    if (scans > reinterpret_cast<Progress*>(decoder->progress)->mostScans) Fail(decoder);
}

}  // namespace

// C-style on purpose: between the setjmp and the last library call only plain data lives here,
// so a jump back skips no destructor.
JpegResult DecodeJpegRgba(const unsigned char* bytes, std::size_t size, JpegLimits limits, ReserveRgba reserve,
                          void* context) {
    jpeg_decompress_struct decoder{};
    Errors errors{};
    Progress progress{};
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Fail;
    errors.manager.emit_message = Message;
    errors.manager.output_message = Say;
    progress.manager.progress_monitor = CountScans;
    progress.mostScans = limits.mostScans;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&decoder);
        return JpegResult::Damaged;
    }
    jpeg_create_decompress(&decoder);
    decoder.progress = &progress.manager;
    jpeg_mem_src(&decoder, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&decoder, TRUE);
    JpegResult result = JpegResult::Damaged;
    if (decoder.image_width > static_cast<JDIMENSION>(limits.largestSide) ||
        decoder.image_height > static_cast<JDIMENSION>(limits.largestSide)) {
        result = JpegResult::TooBig;
    } else {
        decoder.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&decoder);
        const JDIMENSION width = decoder.output_width;
        unsigned char* pixels = reserve(context, static_cast<int>(width), static_cast<int>(decoder.output_height));
        while (pixels != nullptr && decoder.output_scanline < decoder.output_height) {
            JSAMPROW row = pixels + static_cast<std::size_t>(decoder.output_scanline) * width * 4;
            if (jpeg_read_scanlines(&decoder, &row, 1) != 1) pixels = nullptr;
        }
        if (pixels != nullptr) {
            jpeg_finish_decompress(&decoder);
            result = JpegResult::Decoded;
        }
    }
    jpeg_destroy_decompress(&decoder);
    return result;
}

}  // namespace flonkit
