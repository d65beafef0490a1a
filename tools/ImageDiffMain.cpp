// flonkit_image_diff A.png B.png [DIFFERENCE.png]: how two pictures of one size differ. Prints
// "differing pixels N of M, largest channel difference D" and writes the difference picture
// (the first dimmed to grey, differing pixels red) when asked. Exits 0 when they are the same,
// 1 when they differ, 2 when one cannot be read or their sizes differ.
#include <cstdio>

#include "engine/render/ImageIO.h"
#include "tools/imagediff/ImageDiff.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s A.png B.png [DIFFERENCE.png]\n", argv[0]);
        return 2;
    }
    auto a = flonkit::tools::ReadImage(argv[1]);
    auto b = flonkit::tools::ReadImage(argv[2]);
    if (!a || !b) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], !a ? argv[1] : argv[2]);
        return 2;
    }
    auto d = flonkit::tools::CompareImages(*a, *b);
    if (!d) {
        std::fprintf(stderr, "%s: the sizes differ: %dx%d and %dx%d\n", argv[0], a->width, a->height, b->width, b->height);
        return 2;
    }
    std::printf("differing pixels %lld of %lld, largest channel difference %d\n", d->differingPixels,
                static_cast<long long>(a->width) * a->height, d->largestChannelDifference);
    if (argc == 4 && !engine::WritePng(d->picture, argv[3])) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 2;
    }
    return d->differingPixels > 0 ? 1 : 0;
}
