// PNG output through libpng (see png_writer.h). libpng reports errors by longjmp, so the code
// between setjmp and the end keeps no objects with destructors that the jump would skip.
#include "platform/host/png_writer.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/user_files.h"

namespace zeb {

namespace {

struct PngErrorText {
    char text[256] = "";
};

void onPngError(png_structp png, png_const_charp message)
{
    auto* errorText = static_cast<PngErrorText*>(png_get_error_ptr(png));
    std::snprintf(errorText->text, sizeof errorText->text, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) { }

// Everything libpng touches after setjmp; the caller owns the file and the rows.
bool encode(std::FILE* file, const Image& image, const std::vector<png_bytep>& rows, bool alpha,
    PngErrorText& errorText)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errorText, onPngError, onPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
        alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writeImage(const Image& image, const std::string& path, bool alpha, PngTarget target, std::string& error)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        error = "cannot write " + path + ": the image is empty or malformed";
        return false;
    }
    const size_t channels = alpha ? 4 : 3;
    std::vector<png_byte> bytes(image.pixels.size() * channels);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        bytes[i * channels] = static_cast<png_byte>(image.pixels[i] >> 16);
        bytes[i * channels + 1] = static_cast<png_byte>(image.pixels[i] >> 8);
        bytes[i * channels + 2] = static_cast<png_byte>(image.pixels[i]);
        if (alpha) bytes[i * channels + 3] = static_cast<png_byte>(image.pixels[i] >> 24);
    }
    std::vector<png_bytep> rows(image.height);
    for (int row = 0; row < image.height; ++row)
        rows[row] = bytes.data() + static_cast<size_t>(row) * image.width * channels;

    std::FILE* file = nullptr;
    if (target == PngTarget::newFile) {
        const int fd = createNewFile(path);
        file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (fd >= 0 && file == nullptr) close(fd);
    } else {
        file = std::fopen(path.c_str(), "wb");
    }
    if (file == nullptr) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    PngErrorText errorText;
    bool encoded = encode(file, image, rows, alpha, errorText);
    bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        std::remove(path.c_str());
        error =
            "cannot write " + path + (errorText.text[0] != '\0' ? std::string(": ") + errorText.text : "");
        return false;
    }
    return true;
}

} // namespace

bool writePng(const Image& image, const std::string& path, std::string& error, PngTarget target)
{
    return writeImage(image, path, false, target, error);
}

bool writePngWithAlpha(const Image& image, const std::string& path, std::string& error)
{
    return writeImage(image, path, true, PngTarget::replace, error);
}

} // namespace zeb
