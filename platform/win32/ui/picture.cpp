/*
 * Loads a 32-bit premultiplied BITMAP resource from the program's own module, then scales it and
 * blends it over a background into a new top-down DIB section. find_picture_resource checks the
 * header and points into the resource's memory without copying it. render_picture first resamples
 * each source row across into a float buffer, then resamples that buffer down, and composites the
 * result as opaque pixels. taps supplies the weights for both passes. Load failures become
 * plat::Exception naming the picture and the step.
 */
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "errors.h"
#include "system_error.h"
#include "wide_string.h"

namespace win32::ui {

namespace {

[[noreturn]] void fail(const std::wstring& name, const char* step, const std::string& reason)
{
    throw plat::Exception("Cannot load picture " + to_utf8(name) + " (" + step + "): " + reason);
}

[[noreturn]] void fail_with_last_error(const std::wstring& name, const char* step)
{
    const DWORD code = ::GetLastError();
    std::string reason = system_message(code);
    // An empty system message falls back to the numeric error code.
    if (reason.empty()) reason = "error " + std::to_string(code);
    fail(name, step, reason);
}

// The weights by which the `to` pixels of one axis take from its `from` source pixels. Shrunk,
// each pixel is the mean of the source it covers, every source pixel counting by how much of it it
// covers; grown, each pixel lies between its two nearest source pixels, which count by nearness.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Taps> taps(int from, int to)
{
    // scale is source pixels per output pixel: 1 or more shrinks or copies, below 1 grows.
    const double scale = static_cast<double>(from) / to;
    std::vector<Taps> all(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        Taps& t = all[static_cast<size_t>(i)];
        if (scale >= 1.0) {
            // Example: from 10 to 4 gives scale 2.5. Pixel 1 covers source 2.5 to 5.0, so source 2
            // weighs 0.5/2.5=0.2 and sources 3 and 4 weigh 0.4 each, summing to 1.
            const double start = i * scale, end = (i + 1) * scale;
            t.first = static_cast<int>(start);
            // s < from stops a rounded-up end from reaching past the last source pixel.
            for (int s = t.first; s < from && s < end; ++s) {
                const double covered = std::min<double>(end, s + 1) - std::max<double>(start, s);
                t.weights.push_back(static_cast<float>(covered / scale));
            }
        } else {
            // The edge pixels reach past the first and last source centre: they take those.
            const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, from - 1.0);
            // Example: from 2 to 4 gives scale 0.5. Pixel 1 has centre 0.25, first 0, and weights
            // 0.75 and 0.25. The min keeps a centre of exactly from-1 on the last pixel.
            t.first = std::min(static_cast<int>(centre), from - 1);
            const double toward_next = centre - t.first;
            t.weights.push_back(static_cast<float>(1.0 - toward_next));
            // On the last source pixel only one weight, 1, is pushed, so no read goes past the
            // row.
            if (t.first + 1 < from) t.weights.push_back(static_cast<float>(toward_next));
        }
    }
    return all;
}

}  // namespace

unique_hbitmap make_pixel_bitmap(int width, int height, void** pixels)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    *pixels = nullptr;
    unique_hbitmap bitmap(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, pixels, nullptr, 0));
    // Both the handle and the pixel pointer must come back. pixels was cleared first so that a
    // failure leaves no stale pointer.
    if (!bitmap || !*pixels) throw_os_error(::GetLastError());
    return bitmap;
}

PictureSource find_picture_resource(const wchar_t* name)
{
    const std::wstring what = name;
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC info = ::FindResourceW(module, name, MAKEINTRESOURCEW(2) /* RT_BITMAP */);
    if (!info) fail_with_last_error(what, "find");
    HGLOBAL loaded = ::LoadResource(module, info);
    const DWORD size = ::SizeofResource(module, info);
    const auto* bytes = static_cast<const BYTE*>(loaded ? ::LockResource(loaded) : nullptr);
    // A zero size or no locked memory counts as a load failure.
    if (!bytes || size == 0) fail_with_last_error(what, "load");

    BITMAPINFOHEADER header;
    if (size < sizeof header) fail(what, "format", "no bitmap header");
    // Copied rather than cast, so the header is read without assuming anything about the bytes'
    // alignment.
    std::memcpy(&header, bytes, sizeof header);
    // Accepts only 32-bit BI_RGB, width 1 to 4096 and height nonzero within ±4096, which keeps
    // stride times height small.
    if (header.biSize < sizeof header || header.biBitCount != 32 || header.biCompression != BI_RGB ||
        header.biWidth <= 0 || header.biHeight == 0 || header.biWidth > 4096 || header.biHeight > 4096 ||
        header.biHeight < -4096) {
        fail(what, "format", "not a 32-bit uncompressed bitmap");
    }
    PictureSource source;
    source.width = header.biWidth;
    // A positive biHeight means rows are stored bottom-up; a negative one means top-down.
    source.bottom_up = header.biHeight > 0;
    source.height = source.bottom_up ? header.biHeight : -header.biHeight;
    const size_t stride = static_cast<size_t>(source.width) * 4;
    // The pixels follow the header directly, biSize bytes in, with no colour table; all rows must
    // fit in the resource.
    if (size - header.biSize < stride * static_cast<size_t>(source.height)) fail(what, "format", "pixels missing");
    source.pixels = bytes + header.biSize;
    return source;
}

Picture render_picture(const PictureSource& source, int width, int height, COLORREF background)
{
    // Zero or negative target sizes become 1, so taps never divides by zero.
    width = std::max(width, 1);
    height = std::max(height, 1);
    const size_t in_stride = static_cast<size_t>(source.width) * 4;
    auto in_row = [&](int y) {
        // Maps top-down row y to its stored row, flipping it for bottom-up sources.
        return source.pixels + in_stride * static_cast<size_t>(source.bottom_up ? source.height - 1 - y : y);
    };

    // Across, then down, on the premultiplied channels (so a transparent pixel lends no colour).
    const std::vector<Taps> across = taps(source.width, width);
    const std::vector<Taps> down = taps(source.height, height);
    // Zero-filled floats, width columns by source.height rows by four channels, so the weighted
    // taps can accumulate into them.
    std::vector<float> wide(static_cast<size_t>(width) * static_cast<size_t>(source.height) * 4);
    for (int y = 0; y < source.height; ++y) {
        const BYTE* row = in_row(y);
        float* out = wide.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            const Taps& t = across[static_cast<size_t>(x)];
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const BYTE* p = row + static_cast<size_t>(t.first + static_cast<int>(k)) * 4;
                for (int c = 0; c < 4; ++c) out[x * 4 + c] += t.weights[k] * p[c];
            }
        }
    }

    void* bits = nullptr;
    Picture picture;
    picture.bitmap = make_pixel_bitmap(width, height, &bits);

    // Premultiplied alpha over the background: result = colour + background * (1 - alpha).
    const float bg[3] = {static_cast<float>(GetBValue(background)), static_cast<float>(GetGValue(background)),
                         static_cast<float>(GetRValue(background))};
    // bg holds blue, green, red to match the DIB's byte order.
    auto* out = static_cast<BYTE*>(bits);
    for (int y = 0; y < height; ++y) {
        const Taps& t = down[static_cast<size_t>(y)];
        BYTE* row = out + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            float px[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p =
                    wide.data() + (static_cast<size_t>(t.first + static_cast<int>(k)) * static_cast<size_t>(width) +
                                   static_cast<size_t>(x)) *
                                      4;
                for (int c = 0; c < 4; ++c) px[c] += t.weights[k] * p[c];
            }
            // Example: alpha 128 gives transparency about 0.498, so a premultiplied red of 128
            // over white ends near 255, with green and blue near 127.
            const float transparency = 1.0F - std::clamp(px[3], 0.0F, 255.0F) / 255.0F;
            for (int c = 0; c < 3; ++c) {
                row[x * 4 + c] = static_cast<BYTE>(std::clamp(std::lround(px[c] + bg[c] * transparency), 0L, 255L));
            }
            // Every output pixel is opaque, since the background has already been blended in.
            row[x * 4 + 3] = 255;
        }
    }
    picture.width = width;
    picture.height = height;
    return picture;
}

}  // namespace win32::ui
