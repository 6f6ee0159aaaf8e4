#include "stand_in.h"

#include <shellapi.h>

#include <exception>

#include "fixed_buffer.h"
#include "handles.h"
#include "system_error.h"
#include "wide_string.h"

namespace stand_in {

std::filesystem::path program_path()
{
    const auto path = win32::read_fixed_buffer(
        [](wchar_t* buffer, DWORD capacity) { return ::GetModuleFileNameW(nullptr, buffer, capacity); });
    if (!path)
        throw std::runtime_error("the program's own path cannot be read: " + win32::system_message(::GetLastError()));
    return std::filesystem::path(*path);
}

std::vector<std::wstring> arguments()
{
    int count = 0;
    wchar_t** list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (list == nullptr)
        throw std::runtime_error("the command line cannot be split: " + win32::system_message(::GetLastError()));
    const win32::unique_hlocal owner(reinterpret_cast<HLOCAL>(list));
    std::vector<std::wstring> result;
    for (int i = 1; i < count; ++i) result.emplace_back(list[i]);
    return result;
}

void say(std::wstring_view line)
{
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;  // started without any output: nobody to tell
    std::wstring text(line);
    text += L"\r\n";
    DWORD mode = 0;
    DWORD written = 0;
    // A console or reader that has gone away leaves nobody to tell, so a failed write is dropped.
    if (::GetConsoleMode(out, &mode)) {
        static_cast<void>(::WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    } else {
        const std::string bytes = win32::to_utf8(text);
        static_cast<void>(::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    }
}

std::wstring error_text(DWORD code)
{
    std::wstring text = win32::to_wide(win32::system_message(code));
    if (text.empty()) text = L"error";
    return text + L" (" + std::to_wstring(code) + L")";
}

namespace {

// With BRK_STAND_IN_RECORD naming a file, each start adds one line to it: the program's name and
// every argument as it was received, separated by tabs, in UTF-8. The end-to-end tests read there
// what the programs they drive asked of the server programs.
void record_arguments(const wchar_t* program_name)
{
    wchar_t path[MAX_PATH + 1];
    const DWORD n = ::GetEnvironmentVariableW(L"BRK_STAND_IN_RECORD", path, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return;
    std::wstring line = program_name;
    for (const std::wstring& argument : arguments()) line += L"\t" + argument;
    const std::string bytes = win32::to_utf8(line + L"\n");
    // Appended in one write, so that programs started side by side do not mix their lines.
    const win32::unique_file file(::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        say(std::wstring(program_name) + L": cannot record the arguments: " + error_text(::GetLastError()));
    }
}

}  // namespace

int run_console_program(const wchar_t* program_name, int (*work)())
{
    try {
        record_arguments(program_name);
        return work();
    } catch (const std::exception& error) {
        say(std::wstring(program_name) + L": " + win32::to_wide(error.what()));
        return 1;
    }
}

std::wstring in_quotes(std::wstring_view text) { return L"\"" + std::wstring(text) + L"\""; }

}  // namespace stand_in
