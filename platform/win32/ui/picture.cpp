#include "picture.h"

#include <cstring>
#include <string>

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
    if (reason.empty()) reason = "error " + std::to_string(code);
    fail(name, step, reason);
}

}  // namespace

Picture load_picture_resource(const wchar_t* name, COLORREF background)
{
    const std::wstring what = name;
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC info = ::FindResourceW(module, name, MAKEINTRESOURCEW(2) /* RT_BITMAP */);
    if (!info) fail_with_last_error(what, "find");
    HGLOBAL loaded = ::LoadResource(module, info);
    const DWORD size = ::SizeofResource(module, info);
    const auto* bytes = static_cast<const BYTE*>(loaded ? ::LockResource(loaded) : nullptr);
    if (!bytes || size == 0) fail_with_last_error(what, "load");

    BITMAPINFOHEADER header;
    if (size < sizeof header) fail(what, "format", "no bitmap header");
    std::memcpy(&header, bytes, sizeof header);
    if (header.biSize < sizeof header || header.biBitCount != 32 || header.biCompression != BI_RGB ||
        header.biWidth <= 0 || header.biHeight == 0 || header.biWidth > 4096 || header.biHeight > 4096 ||
        header.biHeight < -4096) {
        fail(what, "format", "not a 32-bit uncompressed bitmap");
    }
    const int width = header.biWidth;
    const bool bottom_up = header.biHeight > 0;
    const int height = bottom_up ? header.biHeight : -header.biHeight;
    const size_t stride = static_cast<size_t>(width) * 4;
    if (size - header.biSize < stride * static_cast<size_t>(height)) fail(what, "format", "pixels missing");
    const BYTE* pixels = bytes + header.biSize;

    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Picture picture;
    picture.bitmap.reset(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!picture.bitmap || !bits) fail_with_last_error(what, "bitmap");

    // Premultiplied alpha: result = colour + background * (1 - alpha).
    const int bg[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    auto* out = static_cast<BYTE*>(bits);
    for (int y = 0; y < height; ++y) {
        const BYTE* in = pixels + stride * static_cast<size_t>(bottom_up ? height - 1 - y : y);
        BYTE* row = out + stride * static_cast<size_t>(y);
        for (size_t i = 0; i < stride; i += 4) {
            const int inverse = 255 - in[i + 3];
            for (int c = 0; c < 3; ++c) {
                const int blended = in[i + c] + (bg[c] * inverse + 127) / 255;
                row[i + c] = static_cast<BYTE>(blended > 255 ? 255 : blended);  // a colour above its alpha
            }
            row[i + 3] = 255;
        }
    }
    picture.width = width;
    picture.height = height;
    return picture;
}

}  // namespace win32::ui
