// The Win32 helpers every adapter uses, the System port and the start-up (the clock and the
// digest are in the contract suites).
#include <gtest/gtest.h>

#include <vector>

#include "fixed_buffer.h"
#include "handles.h"
#include "system_library.h"
#include "test_support.h"
#include "wide_string.h"
#include "win32_platform.h"
#include "win32_ports.h"

namespace {

TEST(WideStringTest, ConvertsBothWays)
{
    const std::pair<std::string, std::wstring> cases[] = {
        {"", L""},
        {"C:\\Moorvale\\Halvorn.exe", L"C:\\Moorvale\\Halvorn.exe"},
        {"\xC3\xA9t\xC3\xA9", L"\u00e9t\u00e9"},
        {"\xE2\x9C\x93", L"\u2713"},
        {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},  // outside the basic plane: a surrogate pair
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& [utf8, utf16] : cases) {
        EXPECT_EQ(win32::to_wide(utf8), utf16) << utf8;
        EXPECT_EQ(win32::to_utf8(utf16), utf8) << utf8;
    }
    EXPECT_EQ(win32::to_wide("a\xFF"
                             "b"),
              L"a\uFFFDb");
    EXPECT_EQ(win32::to_utf8(std::wstring(L"a\xD800"
                                          L"b")),
              "a\xEF\xBF\xBD"
              "b");
}

int closed_count = 0;
BOOL WINAPI count_close(HANDLE) { return ++closed_count, TRUE; }
using counted_handle = win32::unique_any<HANDLE, &count_close, win32::minus_one_invalid>;

TEST(HandlesTest, EachHandleIsClosedExactlyOnce)
{
    closed_count = 0;
    const HANDLE h = reinterpret_cast<HANDLE>(0x10);
    {
        counted_handle a(h);
        counted_handle b(std::move(a));
        EXPECT_FALSE(a.valid());
        EXPECT_EQ(b.get(), h);
        counted_handle c;
        c = std::move(b);
        EXPECT_EQ(closed_count, 0);
    }
    EXPECT_EQ(closed_count, 1);

    counted_handle kept(h);
    EXPECT_EQ(kept.release(), h);
    kept.reset(nullptr);  // null is a valid handle for this kind: closed when replaced
    kept.reset();
    EXPECT_EQ(closed_count, 2);
    EXPECT_EQ(counted_handle().get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(win32::unique_handle().get(), nullptr);
}

// The three ways the wrapped calls report a buffer that is too small.
TEST(FixedBufferTest, GrowsUntilTheTextFits)
{
    const std::wstring long_text(1000, L'x');
    const auto copy_into = [&](wchar_t* buffer, DWORD capacity) {
        const DWORD n = std::min<DWORD>(capacity - 1, static_cast<DWORD>(long_text.size()));
        std::copy_n(long_text.begin(), n, buffer);
        buffer[n] = L'\0';
        return n;
    };
    // GetModuleFileNameW: truncates and answers the capacity.
    EXPECT_EQ(win32::read_fixed_buffer([&](wchar_t* b, DWORD capacity) -> DWORD {
                  return capacity > long_text.size() ? copy_into(b, capacity) : capacity;
              }),
              long_text);
    // GetSystemDirectoryW: answers the size needed, terminator included.
    EXPECT_EQ(win32::read_fixed_buffer([&](wchar_t* b, DWORD capacity) -> DWORD {
                  return capacity > long_text.size() ? copy_into(b, capacity) : DWORD(long_text.size() + 1);
              }),
              long_text);
    // A call that fails outright.
    EXPECT_EQ(win32::read_fixed_buffer([](wchar_t*, DWORD) -> DWORD { return 0; }), std::nullopt);
    // A call that never fits gives up at the longest path.
    EXPECT_EQ(win32::read_fixed_buffer([](wchar_t*, DWORD capacity) { return capacity; }), std::nullopt);
}

TEST(SystemTest, ProgramFileAndSystemFolder)
{
    win32::System system;
    win32::FileSystem files;
    const std::string program = system.program_file_path();
    EXPECT_EQ(program, w32test::helper_program("win32_ports_test.exe"));
    EXPECT_TRUE(files.file_exists(program));
    EXPECT_EQ(program.find('/'), std::string::npos);

    const std::string folder = system.system_folder();
    EXPECT_TRUE(files.dir_exists(folder));
    EXPECT_NE(folder.back(), '\\');
    EXPECT_TRUE(files.file_exists(folder + "\\kernel32.dll"));
}

TEST(InstallPortsTest, InstallsEveryPortAndLoadsNoLibraryFromTheProgramsFolder)
{
    const std::string planted = w32test::helper_program("w32_planted.dll");
    ASSERT_TRUE(w32test::exists(planted));

    win32::install_ports();
    const plat::Ports& ports = plat::ports();
    EXPECT_NE(ports.files, nullptr);
    EXPECT_NE(ports.services, nullptr);
    EXPECT_NE(ports.processes, nullptr);
    EXPECT_NE(ports.sockets, nullptr);
    EXPECT_NE(ports.clock, nullptr);
    EXPECT_NE(ports.digest, nullptr);
    EXPECT_NE(ports.system, nullptr);

    const win32::unique_hmodule by_name(::LoadLibraryW(L"w32_planted.dll"));
    EXPECT_FALSE(by_name.valid()) << "a DLL beside the program was loaded by its bare name";
    // It is loadable by its full path, so only the search kept it out; system DLLs still load.
    const win32::unique_hmodule by_path(::LoadLibraryW(win32::to_wide(planted).c_str()));
    EXPECT_TRUE(by_path.valid());
    const win32::unique_hmodule system_dll(::LoadLibraryW(L"version.dll"));
    EXPECT_TRUE(system_dll.valid());
}

// The DLLs that only some work needs are looked up at that moment, in the system folder alone.
TEST(SystemLibraryTest, FindsSystemFunctionsAndNothingBesideTheProgram)
{
    ASSERT_TRUE(w32test::exists(w32test::helper_program("w32_planted.dll")));
    DWORD(WINAPI * found)(LPCWSTR, LPDWORD) = nullptr;  // GetFileVersionInfoSizeW
    EXPECT_TRUE(win32::find_system_function(found, L"version.dll", "GetFileVersionInfoSizeW"));
    EXPECT_NE(found, nullptr);

    int (*planted)() = nullptr;
    EXPECT_FALSE(win32::find_system_function(planted, L"w32_planted.dll", "w32_planted_marker"));
    EXPECT_EQ(planted, nullptr);
    EXPECT_FALSE(win32::find_system_function(found, L"version.dll", "NoSuchFunction"));
}

}  // namespace
