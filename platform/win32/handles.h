// Owners for Windows handles: one type per handle kind, generic over the function that closes
// it, with the kind's invalid value part of the type (NULL for most handles,
// INVALID_HANDLE_VALUE for files, find handles and snapshots); and scoped owners for what GDI
// lends for a while (a window's device context, an object selected into a context, a painting).
// Move-only (a painting not even that), so a handle can never be closed twice by an accidental
// copy.
#pragma once

#include <windows.h>

#include <utility>

namespace win32 {

// The invalid value of a handle kind.
struct null_invalid {
    template <typename T>
    static constexpr T value() noexcept
    {
        return T{};
    }
};
struct minus_one_invalid {
    template <typename T>
    static T value() noexcept
    {
        return reinterpret_cast<T>(static_cast<LONG_PTR>(-1));
    }
};

template <typename T, auto Close, typename Invalid = null_invalid>
class unique_any {
public:
    using handle_type = T;

    unique_any() noexcept = default;
    explicit unique_any(T handle) noexcept : handle_(handle) {}
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;
    unique_any(unique_any&& other) noexcept : handle_(other.release()) {}
    unique_any& operator=(unique_any&& other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~unique_any() { reset(); }

    static T invalid() noexcept { return Invalid::template value<T>(); }
    T get() const noexcept { return handle_; }
    bool valid() const noexcept { return handle_ != invalid(); }
    explicit operator bool() const noexcept { return valid(); }

    T release() noexcept { return std::exchange(handle_, invalid()); }
    void reset(T handle = invalid()) noexcept
    {
        const T old = std::exchange(handle_, handle);
        // A handle that fails to close leaves nothing to undo: the owner is gone either way.
        if (old != invalid()) static_cast<void>(Close(old));
    }
    // For calls that hand a handle back through a pointer.
    T* put() noexcept
    {
        reset();
        return &handle_;
    }

private:
    T handle_ = invalid();
};

using unique_handle = unique_any<HANDLE, &::CloseHandle>;                       // processes, threads, events
using unique_file = unique_any<HANDLE, &::CloseHandle, minus_one_invalid>;      // CreateFileW
using unique_snapshot = unique_any<HANDLE, &::CloseHandle, minus_one_invalid>;  // CreateToolhelp32Snapshot
using unique_find = unique_any<HANDLE, &::FindClose, minus_one_invalid>;        // FindFirstFileW
using unique_schandle = unique_any<SC_HANDLE, &::CloseServiceHandle>;           // OpenSCManagerW, OpenServiceW
using unique_hmodule = unique_any<HMODULE, &::FreeLibrary>;                     // LoadLibraryExW
using unique_hlocal = unique_any<HLOCAL, &::LocalFree>;                         // FormatMessageW's buffer
using unique_hfont = unique_any<HFONT, &::DeleteObject>;
using unique_hbrush = unique_any<HBRUSH, &::DeleteObject>;
using unique_hbitmap = unique_any<HBITMAP, &::DeleteObject>;
using unique_hicon = unique_any<HICON, &::DestroyIcon>;
using unique_hwnd = unique_any<HWND, &::DestroyWindow>;
using unique_memory_dc = unique_any<HDC, &::DeleteDC>;  // CreateCompatibleDC

// Something GDI lends for a while: a value got by a call on a context (a window, a device
// context), given back by Release(context, value) on scope exit. A null value is nothing lent.
template <typename Context, typename Value, auto Release>
class unique_loan {
public:
    unique_loan(const unique_loan&) = delete;
    unique_loan& operator=(const unique_loan&) = delete;
    unique_loan(unique_loan&& other) noexcept : context_(other.context_), value_(std::exchange(other.value_, Value{}))
    {
    }
    unique_loan& operator=(unique_loan&& other) noexcept
    {
        if (this != &other) {
            give_back();
            context_ = other.context_;
            value_ = std::exchange(other.value_, Value{});
        }
        return *this;
    }
    ~unique_loan() { give_back(); }

    explicit operator bool() const noexcept { return value_ != Value{}; }

protected:
    unique_loan(Context context, Value value) noexcept : context_(context), value_(value) {}
    Value value() const noexcept { return value_; }

private:
    void give_back() noexcept
    {
        // What the call answers (success, the object it replaced) leaves nothing to undo.
        if (value_ != Value{}) static_cast<void>(Release(context_, std::exchange(value_, Value{})));
    }

    Context context_{};
    Value value_{};
};

// A window's device context (GetDC; the screen's for a null window), released on scope exit.
class unique_window_dc : public unique_loan<HWND, HDC, &::ReleaseDC> {
public:
    explicit unique_window_dc(HWND hwnd) noexcept : unique_loan(hwnd, ::GetDC(hwnd)) {}
    HDC get() const noexcept { return value(); }
};

// A GDI object selected into a device context; the object it replaced goes back on scope exit.
// The context must outlive the selection. False when the selection failed.
class unique_selection : public unique_loan<HDC, HGDIOBJ, &::SelectObject> {
public:
    unique_selection(HDC dc, HGDIOBJ object) noexcept : unique_loan(dc, select(dc, object)) {}

private:
    // The object it replaced, or null when nothing was selected.
    static HGDIOBJ select(HDC dc, HGDIOBJ object) noexcept
    {
        if (!dc || !object) return nullptr;
        HGDIOBJ previous = ::SelectObject(dc, object);
        return previous == HGDI_ERROR ? nullptr : previous;
    }
};

// The painting of a window's invalid area (BeginPaint), ended on scope exit. Neither copied nor
// moved: it lives in the handler of one WM_PAINT, and EndPaint wants the structure BeginPaint filled.
class unique_paint {
public:
    explicit unique_paint(HWND hwnd) noexcept : hwnd_(hwnd), dc_(::BeginPaint(hwnd, &paint_)) {}
    unique_paint(const unique_paint&) = delete;
    unique_paint& operator=(const unique_paint&) = delete;
    ~unique_paint()
    {
        if (dc_) static_cast<void>(::EndPaint(hwnd_, &paint_));  // always answers TRUE
    }

    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
    HWND hwnd_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

}  // namespace win32
