// The picture a floor program shows: a binary PPM file (P6, 8 bits a channel) read whole.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <vector>

struct PpmPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // width x height pixels, 3 bytes each, rows top down
};

// The picture in `path`; none, with a line on standard error in `program`'s name, where the
// file is not such a picture or is cut short.
inline std::optional<PpmPicture> readPpmPicture(const char* path, const char* program) {
    std::FILE* file = std::fopen(path, "rb");
    PpmPicture picture;
    int maximum = 0;
    if (file == nullptr ||
        std::fscanf(file, "P6 %d %d %d", &picture.width, &picture.height, &maximum) != 3 ||
        maximum != 255 || picture.width <= 0 || picture.height <= 0 || picture.width > 8192 ||
        picture.height > 8192 || std::fgetc(file) == EOF) {
        std::fprintf(stderr, "%s: %s is no binary PPM picture\n", program, path);
        if (file != nullptr) {
            std::fclose(file);
        }
        return std::nullopt;
    }
    picture.rgb.resize(static_cast<std::size_t>(picture.width) *
                       static_cast<std::size_t>(picture.height) * 3);
    const bool read =
        std::fread(picture.rgb.data(), 1, picture.rgb.size(), file) == picture.rgb.size();
    std::fclose(file);
    if (!read) {
        std::fprintf(stderr, "%s: %s is cut short\n", program, path);
        return std::nullopt;
    }
    return picture;
}
