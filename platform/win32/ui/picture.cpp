#include "picture.h"

#include <wincodec.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "com_ptr.h"
#include "errors.h"
#include "system_error.h"
#include "wide_string.h"

namespace win32::ui {

namespace {

[[noreturn]] void fail(const std::wstring& name, const char* step, HRESULT hr)
{
    std::string reason = system_message(static_cast<DWORD>(hr));
    if (reason.empty()) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
        reason = code;
    }
    throw plat::Exception("Cannot load picture " + to_utf8(name) + " (" + step + "): " + reason);
}

void check(HRESULT hr, const std::wstring& name, const char* step)
{
    if (FAILED(hr)) fail(name, step, hr);
}

}  // namespace

Picture load_png_resource(const wchar_t* name, COLORREF background)
{
    const std::wstring what = name;
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC info = ::FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!info) fail(what, "find", HRESULT_FROM_WIN32(::GetLastError()));
    HGLOBAL loaded = ::LoadResource(module, info);
    const DWORD size = ::SizeofResource(module, info);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes || size == 0) fail(what, "load", HRESULT_FROM_WIN32(::GetLastError()));

    com_ptr<IWICImagingFactory> factory;
    check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                             reinterpret_cast<void**>(factory.put())),
          what, "imaging factory");
    com_ptr<IWICStream> stream;
    check(factory->CreateStream(stream.put()), what, "stream");
    check(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), size), what, "stream");
    com_ptr<IWICBitmapDecoder> decoder;
    check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()), what,
          "decoder");
    com_ptr<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, frame.put()), what, "frame");
    com_ptr<IWICFormatConverter> converter;
    check(factory->CreateFormatConverter(converter.put()), what, "converter");
    check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          what, "conversion");
    UINT width = 0, height = 0;
    check(converter->GetSize(&width, &height), what, "size");
    const UINT stride = width * 4;
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * height);
    check(converter->CopyPixels(nullptr, stride, static_cast<UINT>(pixels.size()), pixels.data()), what, "pixels");

    // Premultiplied alpha: result = colour + background * (1 - alpha).
    const int bg[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const int inverse = 255 - pixels[i + 3];
        for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<BYTE>(pixels[i + c] + (bg[c] * inverse + 127) / 255);
        pixels[i + 3] = 255;
    }

    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = static_cast<LONG>(width);
    bmi.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, like WIC's rows
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Picture picture;
    picture.bitmap.reset(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!picture.bitmap || !bits) fail(what, "bitmap", HRESULT_FROM_WIN32(::GetLastError()));
    std::memcpy(bits, pixels.data(), pixels.size());
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    return picture;
}

}  // namespace win32::ui
