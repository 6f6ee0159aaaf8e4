// Owners for Windows handles: one type per handle kind, generic over the function that closes
// it, with the kind's invalid value part of the type (NULL for most handles,
// INVALID_HANDLE_VALUE for files, find handles and snapshots). Move-only, so a handle can never
// be closed twice by an accidental copy.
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

}  // namespace win32
