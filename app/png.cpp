/*
 * Writes pixel buffers to PNG files and reads PNG files back, using libpng's simplified png_image
 * interface. Both writers pass their channel count and matching format to one shared helper, which
 * checks the buffer before libpng sees it. Failures come back as false with a message that names
 * the path.
 */
#include "app/png.h"

#include <png.h>

namespace bowlful::app {

namespace {

// Rows of `channels` bytes a pixel, top row first.
bool writeImage(const std::string& path, int width, int height, const std::uint8_t* pixels, size_t size, int channels,
                png_uint_32 format, std::string& error) {
    // The byte count must match exactly: a 2x2 RGB image needs 2 * 2 * 3 = 12. The sign tests come
    // first because a negative side would turn huge in the cast.
    if (width <= 0 || height <= 0 || size != static_cast<size_t>(width) * static_cast<size_t>(height) * channels) {
        error = "cannot write " + path + ": the image is empty or malformed";
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = format;
    if (!png_image_write_to_file(&png, path.c_str(), 0, pixels, width * channels, nullptr)) {
        error = "cannot write " + path + ": " + png.message;
        return false;
    }
    return true;
}

}  // namespace

bool writePng(const std::string& path, const RgbImage& image, std::string& error) {
    return writeImage(path, image.width, image.height, image.rgb.data(), image.rgb.size(), 3, PNG_FORMAT_RGB, error);
}

bool writePngRgba(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                  std::string& error) {
    return writeImage(path, width, height, rgba.data(), rgba.size(), 4, PNG_FORMAT_RGBA, error);
}

bool readPng(const std::string& path, RgbImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = "cannot read " + path + " as a PNG file: " + png.message;
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
        // Finishing the read would release libpng's state, but this path leaves before that.
        png_image_free(&png);
        error = path + ": no usable image header";
        return false;
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    png.format = PNG_FORMAT_RGB;
    // The zeros matter: given no background colour, libpng composes transparent pixels onto what
    // the buffer already holds.
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        error = path + ": the image data is damaged (" + png.message + ")";
        return false;
    }
    // The caller's image changes only from here on, so a failed read leaves it as it was.
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb = std::move(rgb);
    return true;
}

}  // namespace bowlful::app
