// The UI driver: drives the real programs' windows from another process, the way a person
// would, for the end-to-end tests under Wine and Xvfb (library brk_ui_driver; the command-line
// wrapper is ui_driver.exe).
//
//   uidrv::StackTree stack;                          // a fresh stack folder under %TEMP%
//   stack.add_halvorn();                             // <root>\Halvorn.exe
//   stack.add_larkspire(uidrv::FtpSetup{});          // <root>\fz_server\Larkspire.exe + fz_portable\...
//   uidrv::Program app = uidrv::Program::launch(stack.halvorn_exe());
//   HWND main = app.wait_window("Brackwell Service");   // its visible top-level window (by PID)
//   auto about = uidrv::control(main, 1014);            // a control by id: class, text, bounds ...
//   uidrv::click(about->hwnd);                          // posted BM_CLICK, never sent
//   HWND box = app.wait_dialog();                       // a message box / dialog of the process
//   uidrv::dialog_text(box); uidrv::press(box, "OK");
//   uidrv::close_window(main); app.wait_exit();
//
// Rules learned the hard way (see the project's Wine notes):
// - Clicks are posted (a sent BM_CLICK blocks until the program's modal box closes).
// - Colours are read from the screen, so the GUI tests hold the ctest lock "x_screen".
// - Windows are matched by process id; a test that fails ends its program (Program's
//   destructor terminates it), so ctest never waits on a leaked program.
// Every wait polls in short steps up to a time-out; none sleeps a fixed time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ink.h"

namespace uidrv {

// ---------------------------------------------------------------------------------------------
// Windows and controls

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
};

struct ControlInfo {
    HWND hwnd = nullptr;
    int id = 0;
    std::string window_class;
    std::string text;
    bool enabled = false;
    bool visible = false;
    Bounds bounds;  // in the client coordinates of the top-level window
};

// Polls `done` every 10 ms until it answers true or `timeout_ms` passed; answers the last result.
bool wait_until(const std::function<bool()>& done, int timeout_ms);

// The text of a window (WM_GETTEXT with a time-out, so a hung program cannot block the driver).
std::string window_text(HWND hwnd);
std::string class_name(HWND hwnd);
std::uint32_t process_of(HWND hwnd);

// A visible top-level window with exactly this title; pid 0 matches any process.
HWND find_window(const std::string& title, std::uint32_t pid = 0);
// Every descendant control of a top-level window, in Windows' enumeration order.
std::vector<ControlInfo> list_controls(HWND top);
// The descendant control with this id, if any.
std::optional<ControlInfo> control(HWND top, int id);
// The window and client rectangles, in screen coordinates.
RECT window_rect(HWND hwnd);
Bounds client_size(HWND hwnd);  // left/top 0

// The colour on the screen at the centre of a window, as 0x00BBGGRR (what is visible there).
COLORREF screen_color(HWND hwnd);

// A form window of the process (visible or not), or nullptr: the programs' widget set answers
// the test's ink message there.
HWND form_window_of(std::uint32_t pid);
// Where a window of a program leaves ink, read back inside the program (what a window draws and
// its font belong to its process): the box relative to the window's client area, right and bottom
// exclusive; what ink is, is told by win32::ui::ink_message_name. Of the window as it draws itself,
// or of its text alone in its font, drawn unclipped. Nothing when the program answers nothing (no
// ink, or a window it does not tell about). Raises std::runtime_error when the program has no form
// window or does not answer in time.
using win32::ui::InkOf;
struct InkBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const InkBox&) const = default;
};
std::optional<InkBox> ink(HWND hwnd, InkOf what = InkOf::window);

// Posted BM_CLICK: returns at once, also when the click opens a modal box.
void click(HWND button);
// Posted WM_LBUTTONDOWN and WM_LBUTTONUP at the centre of the control: mouse input, the messages
// a person's click leaves in the program's queue, where click() posts the button's own command.
void mouse_click(HWND control);
// Posts WM_CHAR for each character (UTF-8 in), so the program's key filter sees every key.
void type_text(HWND edit, const std::string& text);
// Posts EM_SETSEL for the whole text, so that what is typed next replaces it.
void select_all(HWND edit);
// Posts a key going down and up (WM_KEYDOWN / WM_KEYUP with a virtual-key code, e.g. VK_TAB).
void press_key(HWND target, UINT virtual_key);
// The control that has the keyboard focus in the window's thread, or nullptr.
HWND focused(HWND top);
// Posted WM_CLOSE: the close box.
void close_window(HWND hwnd);

// A visible dialog box (class #32770: message boxes and the programs' own dialogs) of the process;
// pid 0 matches any process.
HWND find_dialog(std::uint32_t pid);
// The message of a message box or dialog (the static control with id 0xFFFF).
std::string dialog_text(HWND dialog);
// Presses (posted BM_CLICK) the dialog's button of that caption; false when there is none.
bool press(HWND dialog, const std::string& caption);

// PNG screenshot of the whole display, or of the part a window covers (clipped to the screen).
// Raises std::runtime_error on failure. The folder must exist.
void save_screenshot(const std::string& windows_path, HWND only = nullptr);

// ---------------------------------------------------------------------------------------------
// Programs and stack trees

// A program started by the driver. Its destructor terminates it when it still runs (a failed
// test must not leave it behind).
class Program {
public:
    // Starts the program with its own folder as the current folder. Raises std::runtime_error.
    static Program launch(const std::string& exe_windows_path, const std::string& arguments = {});
    Program(Program&& other) noexcept;
    Program& operator=(Program&&) = delete;
    Program(const Program&) = delete;
    ~Program();

    std::uint32_t pid() const { return pid_; }
    bool running() const;
    // Its visible top-level window of this title. Raises std::runtime_error on time-out, when the
    // program ended, or when it shows a dialog box instead (its text is in the message).
    HWND wait_window(const std::string& title, int timeout_ms = 10000) const;
    // A dialog box of the program; raises std::runtime_error on time-out.
    HWND wait_dialog(int timeout_ms = 10000) const;
    // Waits for the program to end; its exit code, or nothing on time-out.
    std::optional<std::uint32_t> wait_exit(int timeout_ms = 10000) const;
    // Sends WM_DPICHANGED to a top-level window of the program, as Windows does when the window
    // comes onto a monitor of that density, with the window rectangle Windows suggests (screen
    // coordinates). Returns once the program has handled it. Raises std::runtime_error.
    void send_density_change(HWND window, int dpi, const RECT& suggested) const;
    void terminate();

private:
    Program(HANDLE process, std::uint32_t pid) : process_(process), pid_(pid) {}
    HANDLE process_ = nullptr;
    std::uint32_t pid_ = 0;
};

// A Unix path of the build (as CMake knows it) as the Windows path Wine gives it (Z:\...).
std::string windows_path(const std::string& unix_path);

// The folder where the tests save screenshots (the build's screenshots/ folder, created if missing).
std::string screenshot_folder();

// A TCP port nobody listens on right now, handed out by the system (a bind to port 0). Tests
// take their ports from here: a fixed number may be held by another program or by a second test
// run on the same machine. Raises std::runtime_error.
int unused_port();

// Larkspire's settings in a stack tree. The defaults start it cleanly: a port nobody uses, a
// password other than the default one (so no warning), and the account present in the server's
// configuration.
struct FtpSetup {
    int port = unused_port();
    std::string account = "e2e_user";
    std::string password = "e2e-Secret-42";
    std::string stop_safety_time = "15";  // TIMERS FZ_StopSafetyTime, written as given
};

// A stack folder tree under the Windows temporary folder, removed again by the destructor.
class StackTree {
public:
    StackTree();
    ~StackTree();
    StackTree(const StackTree&) = delete;
    StackTree& operator=(const StackTree&) = delete;

    const std::string& root() const { return root_; }  // Windows path, no trailing backslash
    std::string path(const std::string& relative) const { return root_ + "\\" + relative; }

    // Writes a file (creating its folders); raises std::runtime_error.
    void write(const std::string& relative, const std::string& content) const;
    void make_folder(const std::string& relative) const;
    void copy_in(const std::string& from_windows_path, const std::string& relative) const;

    // The built Halvorn.exe in the root, with a zk_config.ini whose service names exist nowhere
    // (so the refresh finds no service of another stack on the machine).
    void add_halvorn() const;
    std::string halvorn_exe() const { return path("Halvorn.exe"); }
    // The built Larkspire.exe in fz_server, with fz_portable\zk_fz.ini and "FileZilla Server.xml".
    void add_larkspire(const FtpSetup& ftp) const;
    std::string larkspire_exe() const { return path("fz_server\\Larkspire.exe"); }

private:
    std::string root_;
};

}  // namespace uidrv
