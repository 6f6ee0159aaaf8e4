// The FTP controller over sequences of a person's and the world's steps, on the test doubles:
// starts; moves and renames of the stack among roots named after the stack folder (one inside
// another of that name, one with "&") and drives' roots; names, passwords and ports typed or
// pasted (from texts that hold markup, the line forms' own texts, characters markup does not allow
// and bytes that are not UTF-8) and saved; zk_fz.ini or the server's configuration made read-only
// or writable again; the www folder taken away or put back; the program killed at any write. The
// server's configuration has other accounts before and after the stack's own one and closing tags
// with blanks, and may have a comment and CDATA holding account markup, a group's permission
// folder after the accounts, and no permission folder in the account.
//
// Invariant, checked after every step (after a kill, once the program has been started again):
// - "FileZilla Server.xml" is well-formed;
// - every line but the account's name, its password digest and the port is what the start-up
//   makes of it: the SSL items and the account's home folder point into the current stack, and
//   each other permission path is the current root followed by the path's place in the stack when
//   the path names the stack folder (the name the relocation goes by), else as it was: no path
//   grows, and none is left at the old place where the relocation would move it;
// - the name, digest and port in the configuration change only by a save, to what the person
//   typed; a value the person did not change keeps its bytes in both files;
// - after a start or a save that showed no message, zk_fz.ini and the configuration agree on the
//   name, the password and the port: where they do not, the person has been told.
//
// The input: five bytes choose the root, the root the configuration was last written in, the
// name and password zk_fz.ini and the configuration begin with, and the configuration's layout
// (bits, see lay_out); then one byte chooses each step (Step) and one more its argument where it
// takes one (a root, a text, the write at which the program is killed). The seeds are the faults
// these steps once found, each named after it.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "application.h"
#include "check.h"
#include "fake_ports.h"
#include "ini_file.h"
#include "main_unit.h"
#include "program_run.h"
#include "text_file.h"
#include "unicode.h"
#include "xml_check.h"

namespace {

namespace mu = main_unit;

const char* const kRoots[] = {
    "D:\\web\\Moorvale",           "D:\\web\\Moorvale2",
    "D:\\web\\Moorvale_test",      "D:\\web\\Moorvale_v1",
    "D:\\web\\Moorvale\\Moorvale", "D:",
    "D:\\R&D\\Moorvale",           "E:",
};

// Names, passwords and ports a person may type: plain ones, markup, the line forms' own texts,
// characters markup does not allow, and bytes that are not UTF-8 (an edit holds them as U+FFFD).
const char* const kNames[] = {
    "zk_user",
    "anna",
    "J\xF6rg",
    " anna ",
    "guest",
    "zk_user_backup",
    "SSL Key file certificate.crt",
    "SSL Certificate file certificate.crt",
    "x SSL-Key_file certificate.crt",
    "Permission Dir=C:\\Moorvale\\www",
    "Moorvale",
    "a\xEF\xBF\xBF",
    "\xEF\xBF\xBE",
    "R&D",
    "<User Name=\"x\">",
    "-->",
    "]]>",
    "aeba0023a3f9ee6839216582c441767f",
    "<Item name=\"Serverports\" type=\"string\">21</Item>",
    "it's",
    "",
    "Pass",
    "a\tb",
    "certificate.crt",
    "J\xC3\xB6rg",
};
const char* const kPasswords[] = {
    "kq_wolf408", "p\xE4ss!", "s3cret", "", "a\r\nb", "\xEF\xBF\xBF", "pw\t", "\" pw \"", "zk_user", "p\xC3\xA4ss!",
};
const char* const kPorts[] = {"21", "2121", "0", "65536", "021", "9<&\"x", "", "65535", "14147"};

// zk_fz.ini's first name and password (the configuration holds the same).
const char* const kFirstNames[] = {"zk_user", "J\xF6rg", "anna"};
const char* const kFirstPasswords[] = {"kq_wolf408", "p\xE4ss!", "s3cret"};

const std::string kDefaultDigest = "aeba0023a3f9ee6839216582c441767f";
const std::string kIndent8(8, ' ');
const std::string kIndent16(16, ' ');
const std::string kNameStart = kIndent8 + "<User Name=\"", kNameEnd = "\">";
const std::string kPassStart = "            <Option Name=\"Pass\">", kPassEnd = "</Option>";
const std::string kPortStart = kIndent8 + "<Item name=\"Serverports\" type=\"string\">", kPortEnd = "</Item>";
// Names of the other accounts: a name the account takes would make two accounts of one name.
const std::set<std::string> kOtherNames = {"guest", "zk_user_backup"};

enum Value { name, password, port };

std::string md5(const std::string& text) { return fakes::RealDigest().md5_hex(text); }
std::string in_markup(const std::string& folder)
{
    std::string out;
    for (char c : folder) out += c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool valid_utf8(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const plat::Utf8Char c = plat::decode_utf8(text, at);
        if (!c.valid) return false;
        at += c.length;
    }
    return true;
}

// Characters the configuration cannot hold: controls, U+FFFE, U+FFFF, bytes that are not UTF-8.
bool has_unfit_character(const std::string& text, bool tab_fits)
{
    for (unsigned char c : text) {
        if ((c < 0x20 && !(tab_fits && c == '\t')) || c == 0x7F) return true;
    }
    return !valid_utf8(text) || contains(text, "\xEF\xBF\xBE") || contains(text, "\xEF\xBF\xBF");
}

// What a save may refuse: a value that one of the files could not keep, or that a later start
// would take for another line form.
bool refusable(Value v, const std::string& text)
{
    switch (v) {
        case name:
            return text.empty() || text.find_first_of("&<>\"") != std::string::npos ||
                   has_unfit_character(text, false) || contains(text, "Permission Dir=") ||
                   contains(text, "certificate.crt") || kOtherNames.count(text) != 0;
        case password:
            return text.find_first_of("\r\n") != std::string::npos || has_unfit_character(text, true);
        case port: {
            if (text.empty() || text.size() > 5 || text[0] == '0') return true;
            if (text.find_first_not_of("0123456789") != std::string::npos) return true;
            return std::stoi(text) > 65535;
        }
    }
    return true;
}

// One line of the configuration as the model expects it.
struct Line {
    enum Kind { fixed, path, home, ssl_key, ssl_certificate, value } kind = fixed;
    std::string text;    // fixed, home, SSL items: the line; path: the path as written (markup)
    std::string tail;    // path: its place in the stack ("\www\guest")
    std::string indent;  // path: what stands before its tag

    std::string rendered() const { return kind == path ? indent + "<Permission Dir=\"" + text + "\">" : text; }
};

using Values = std::array<std::string, 3>;             // name, password (zk_fz.ini) or its digest, port
using Choices = std::array<std::set<std::string>, 3>;  // what each value of the configuration may be

class Run {
public:
    Run(const std::uint8_t* data, std::size_t size) : in_(data), end_(data + size) {}

    void go()
    {
        lay_out();
        for (int steps = 0; steps < 48 && in_ < end_; ++steps) step();
    }

private:
    enum Step {
        start_step,
        move_step,
        type_name,
        type_password,
        type_port,
        save_step,
        ini_read_only_step,
        xml_read_only_step,
        kill_step,
        www_step,
        step_count
    };
    enum class Program { closed, refreshed, unrefreshed };

    // --- The input ---

    std::uint8_t next() { return in_ < end_ ? *in_++ : 0; }
    template <std::size_t N>
    const char* pick(const char* const (&list)[N])
    {
        return list[next() % N];
    }

    // --- The stack ---

    std::string portable() const { return root_ + "\\fz_server\\fz_portable"; }
    std::string ini() const { return portable() + "\\zk_fz.ini"; }
    std::string xml() const { return portable() + "\\FileZilla Server.xml"; }

    void lay_out()
    {
        root_ = pick(kRoots);
        const std::string old = in_markup(pick(kRoots));  // where the configuration was last written
        const std::string first_name = pick(kFirstNames);
        const std::string first_password = pick(kFirstPasswords);
        const std::uint8_t layout = next();
        const bool own_permissions = (layout & 1) == 0;
        const bool comment = (layout & 2) != 0;  // a comment with the account's tag before it
        const bool cdata = (layout & 4) != 0;    // CDATA with "<User" inside the account
        const bool groups = (layout & 8) != 0;   // a group with a permission folder after the accounts
        const bool last = (layout & 16) != 0;    // the account is the last one

        fakes_.files.add_file(root_ + "\\fz_server\\Larkspire.exe", "MZ");
        fakes_.files.add_dir(root_ + "\\www");
        fakes_.files.add_file(ini(), "[FTP]\r\nFTP_port=21\r\nAccount_Name=" + first_name +
                                         "\r\nAccount_password=" + first_password +
                                         "\r\n\r\n[TIMERS]\r\nFZ_StartSafetyTime=30\r\nFZ_StopSafetyTime=15\r\n"
                                         "FZI_StartSafetyTime=30\r\nFZI_StopSafetyTime=15\r\n");

        const auto fixed = [&](const std::string& text) { lines_.push_back({Line::fixed, text, {}, {}}); };
        const auto path = [&](const std::string& indent, const std::string& tail) {
            lines_.push_back({Line::path, old + tail, tail, indent});
        };
        const auto value = [&] {
            lines_.push_back({Line::value, {}, {}, {}});
            return lines_.size() - 1;
        };
        fixed("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>");
        fixed("<FileZillaServer>");
        fixed("    <Settings>");
        port_line_ = value();
        lines_.push_back({Line::ssl_key,
                          kIndent8 + "<Item name=\"SSL Key file\" type=\"string\">" + old +
                              "\\fz_server\\fz_portable\\certificate.crt</Item>",
                          {},
                          {}});
        lines_.push_back({Line::ssl_certificate,
                          "    <Item name=\"SSL Certificate file\" type=\"string\">" + old +
                              "\\fz_server\\fz_portable\\certificate.crt</Item>",
                          {},
                          {}});
        fixed("    </Settings>");
        if (comment) fixed("    <!-- <User Name=\"" + first_name + "\"> was listed here; <User Name=\"old\"/> -->");
        fixed("    <Users>");
        fixed(kIndent8 + "<User Name=\"guest\">");
        fixed(kPassStart + kDefaultDigest + kPassEnd);
        fixed("            <Permissions>");
        path(kIndent16, "\\www\\guest");
        fixed("                </Permission>");
        path("\t\t", "\\fz_server\\fz_root\\pub");
        fixed("                </Permission>");
        fixed("            </Permissions>");
        fixed(kIndent8 + "</User >");
        name_line_ = value();
        if (cdata) fixed("            <Option Name=\"Comments\"><![CDATA[<User Name=\"x\"> & <User ]]></Option>");
        pass_line_ = value();
        if (own_permissions) {
            fixed("            <Permissions>");
            lines_.push_back({Line::home, kIndent16 + "<Permission Dir=\"" + old + "\\www\">", {}, {}});
            fixed("                </Permission>");
            path(kIndent16, "\\www\\shared");
            fixed("                </Permission>");
            fixed("            </Permissions>");
        }
        fixed(kIndent8 + "</User\t>");
        if (!last) {
            fixed(kIndent8 + "<User Name=\"zk_user_backup\">");
            fixed(kPassStart + kDefaultDigest + kPassEnd);
            fixed("            <Permissions>");
            path(kIndent16, "\\www\\R&amp;D uploads");
            fixed("                </Permission>");
            fixed("            </Permissions>");
            fixed(kIndent8 + "</User>");
        }
        fixed("    </Users>");
        if (groups) {
            fixed("    <Groups>");
            fixed(kIndent8 + "<Group Name=\"staff\">");
            fixed("            <Permissions>");
            path(kIndent16, "\\www\\staff");
            fixed("                </Permission>");
            fixed("            </Permissions>");
            fixed(kIndent8 + "</Group>");
            fixed("    </Groups>");
        }
        fixed("</FileZillaServer>");

        xml_ = {first_name, md5(first_password), "21"};
        fakes_.files.add_file(xml(), render());
        CHECK(lark_test::XmlCheck::fault(render()).empty());
    }

    // The configuration the model expects, with the values as last seen.
    std::string render() const
    {
        std::string text;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (i == name_line_) {
                text += kNameStart + xml_[name] + kNameEnd;
            } else if (i == pass_line_) {
                text += kPassStart + xml_[password] + kPassEnd;
            } else if (i == port_line_) {
                text += kPortStart + xml_[port] + kPortEnd;
            } else {
                text += lines_[i].rendered();
            }
            text += "\r\n";
        }
        return text;
    }

    // The stack's two folders go to the new root; the old root goes with them unless it holds the
    // new one or is a drive's root.
    void move_stack(const std::string& to)
    {
        close();
        if (to == root_) return;
        std::vector<std::pair<std::string, std::optional<std::string>>> entries;  // no bytes: a folder
        for (const char* part : {"\\fz_server", "\\www"}) {
            const std::string from = root_ + part;
            if (!fakes_.files.dir_exists(from)) continue;
            entries.push_back({part, std::nullopt});
            for (const std::string& each : fakes_.files.list(from))
                entries.push_back({each.substr(root_.size()), fakes_.files.bytes(each)});
            fakes_.files.remove(from);
        }
        if (root_.size() > 2 && to.rfind(root_ + "\\", 0) != 0) fakes_.files.remove(root_);
        set_faults(false);
        root_ = to;
        for (const auto& [relative, bytes] : entries) {
            if (bytes) {
                fakes_.files.add_file(root_ + relative, *bytes);
            } else {
                fakes_.files.add_dir(root_ + relative);
            }
        }
        set_faults(true);
    }

    // The read-only marks stay with the files.
    void set_faults(bool on)
    {
        const auto fault = [&](bool read_only) {
            return on && read_only ? fakes::Fault::read_only : fakes::Fault::none;
        };
        fakes_.files.set_fault(ini(), fault(ini_read_only_));
        fakes_.files.set_fault(xml(), fault(xml_read_only_));
    }

    void toggle_www()
    {
        if (fakes_.files.dir_exists(root_ + "\\www")) {
            fakes_.files.remove(root_ + "\\www");
        } else {
            fakes_.files.add_dir(root_ + "\\www");
        }
    }

    // --- The program ---

    void close()
    {
        app_.reset();
        mu::main = nullptr;
        program_ = Program::closed;
    }

    plat::Control* edit(int v) const
    {
        plat::Control* const edits[] = {mu::main->LB_set_user_name, mu::main->LB_set_user_password, mu::main->Ed_port};
        return edits[v];
    }

    // What the program showed the person in this step, but the reminder to change the default
    // password, which is no message about the files.
    bool told() const
    {
        for (const fakes::UiEvent& e : ui_.events) {
            if (e.kind == fakes::UiEvent::message_dialog && e.text == "Remember to change user password") continue;
            if (e.kind == fakes::UiEvent::message_dialog || e.kind == fakes::UiEvent::message_box ||
                e.kind == fakes::UiEvent::exception_dialog)
                return true;
        }
        return false;
    }

    // False when the program was killed.
    bool start()
    {
        close();
        lark_test::reset_unit_state();
        fakes_.system.program_path = root_ + "\\fz_server\\Larkspire.exe";
        app_ = std::make_unique<plat::Application>(ui_);
        app_->exception_style = plat::ExceptionStyle::ok_cancel_risk;
        app_->initialize();
        try {
            app_->create_form(mu::main);
            app_->run();
        } catch (const fakes::Killed&) {
            close();
            return false;
        }
        if (app_->terminated()) {
            close();
            return true;
        }
        program_ = mu::startup_complete ? Program::refreshed : Program::unrefreshed;
        for (int v : {name, password, port}) shown_[v] = typed_[v] = edit(v)->text();
        return true;
    }

    void type(int v, const std::string& text)
    {
        if (program_ == Program::closed || !edit(v)->effectively_enabled()) return;
        // Typed or pasted, the edit holds what Windows gives back of it.
        edit(v)->native_text_changed(lark_test::as_an_edit_holds(text));
        typed_[v] = edit(v)->text();
    }

    // --- The files as they are ---

    Values ini_values() const
    {
        const plat::IniFile file(ini());
        return {file.read_string("FTP", "Account_Name", "zk_user"),
                file.read_string("FTP", "Account_password", "kq_wolf408"), file.read_string("FTP", "FTP_port", "21")};
    }

    static std::string between(const std::string& line, const std::string& start, const std::string& end)
    {
        if (line.size() < start.size() + end.size() || line.compare(0, start.size(), start) != 0 ||
            line.compare(line.size() - end.size(), end.size(), end) != 0) {
            std::fprintf(stderr, "not a value line: %s\n", line.c_str());
            CHECK(false);
        }
        return line.substr(start.size(), line.size() - start.size() - end.size());
    }

    // The configuration's three values, every other line checked against the model.
    Values xml_values() const
    {
        const std::optional<std::string> bytes = fakes_.files.bytes(xml());
        CHECK(bytes.has_value());
        const std::string fault = lark_test::XmlCheck::fault(*bytes);
        if (!fault.empty()) std::fprintf(stderr, "not well-formed: %s\n", fault.c_str());
        CHECK(fault.empty());
        CHECK(bytes->size() >= 2 && bytes->compare(bytes->size() - 2, 2, "\r\n") == 0);
        const std::vector<std::string> actual = plat::split_lines(*bytes);
        CHECK(actual.size() == lines_.size());
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].kind == Line::value) continue;
            const std::string expected = lines_[i].rendered();
            if (actual[i] != expected)
                std::fprintf(stderr, "line %zu\n  is        %s\n  should be %s\n", i, actual[i].c_str(),
                             expected.c_str());
            CHECK(actual[i] == expected);
        }
        return {between(actual[name_line_], kNameStart, kNameEnd), between(actual[pass_line_], kPassStart, kPassEnd),
                between(actual[port_line_], kPortStart, kPortEnd)};
    }

    static bool agree(const Values& ini, const Values& xml)
    {
        return ini[name] == xml[name] && md5(ini[password]) == xml[password] && ini[port] == xml[port];
    }

    // A start that ran to its save: the paths, the SSL items and the home folder as it leaves them.
    void relocate_model()
    {
        const bool www = fakes_.files.dir_exists(root_ + "\\www");
        const std::string marker = www ? "Moorvale" : "fz_root";
        const std::string portable_folder = in_markup(portable());
        for (Line& l : lines_) {
            switch (l.kind) {
                case Line::path:
                    if (contains(l.text, marker)) l.text = in_markup(root_) + l.tail;
                    break;
                case Line::home:
                    l.text = kIndent16 + "<Permission Dir=\"" +
                             in_markup(root_ + (www ? "\\www" : "\\fz_server\\fz_root")) + "\">";
                    break;
                case Line::ssl_key:
                    l.text = kIndent8 + "<Item name=\"SSL Key file\" type=\"string\">" + portable_folder +
                             "\\certificate.crt</Item>";
                    break;
                case Line::ssl_certificate:
                    l.text = kIndent8 + "<Item name=\"SSL Certificate file\" type=\"string\">" + portable_folder +
                             "\\certificate.crt</Item>";
                    break;
                default:
                    break;
            }
        }
    }

    // --- One step, and the check after it ---

    void step()
    {
        const Step s = static_cast<Step>(next() % step_count);
        ui_.events.clear();
        Choices may_be;
        for (int v : {name, password, port}) may_be[v] = {xml_[v]};
        const Values ini_before = ini_values();
        const bool in_step_before = !dead_ && agree(ini_before, xml_);
        std::array<bool, 3> changed{};
        bool killed = false;

        switch (s) {
            case start_step:
                killed = !start();
                told_ = told();
                // A start that ended early has not saved the configuration.
                if (!killed && !told_) relocate_model();
                break;
            case move_step:
                move_stack(pick(kRoots));
                break;
            case type_name:
                type(name, pick(kNames));
                break;
            case type_password:
                type(password, pick(kPasswords));
                break;
            case type_port:
                type(port, pick(kPorts));
                break;
            case save_step:
                if (program_ == Program::closed) break;
                killed = save(may_be, changed);
                break;
            case ini_read_only_step:
                ini_read_only_ = !ini_read_only_;
                set_faults(true);
                break;
            case xml_read_only_step:
                xml_read_only_ = !xml_read_only_;
                set_faults(true);
                break;
            case kill_step:
                // The program is killed at one of the next step's writes.
                fakes_.files.kill_during_replace(1 + next() % 6);
                step();
                fakes_.files.kill_during_replace(0);
                return;
            case www_step:
                toggle_www();
                break;
            case step_count:
                break;
        }

        if (killed) {
            // Nobody is told; the next start has to bring the files back in step.
            dead_ = true;
            for (int v : {name, password, port}) pending_[v].insert(may_be[v].begin(), may_be[v].end());
            return;
        }
        if (dead_) {
            // The files stay as the kill left them until the program runs again.
            if (s != start_step) return;
            dead_ = false;
            for (int v : {name, password, port}) may_be[v].insert(pending_[v].begin(), pending_[v].end());
            pending_ = {};
        }
        check(may_be, ini_before, in_step_before, changed, s == start_step);
    }

    // Presses "Save changes"; true when the program was killed.
    bool save(Choices& may_be, std::array<bool, 3>& changed)
    {
        // The account's edits count only in a window that start-up filled.
        for (int v : {name, password, port})
            changed[v] = typed_[v] != shown_[v] && (v == port || program_ == Program::refreshed);
        bool killed = false;
        try {
            app_->dispatch([] { mu::main->Btn_save_user->click(); });
        } catch (const fakes::Killed&) {
            killed = true;
            close();
        }
        told_ = told();
        const bool refused = !killed && !ui_.events.empty() && ui_.events[0].kind == fakes::UiEvent::message_dialog;
        if (refused) {
            // Only for a changed value that a file could not keep as typed.
            bool any = false;
            for (int v : {name, password, port}) any = any || (changed[v] && refusable(Value(v), typed_[v]));
            CHECK(any);
            changed = {};
            return false;
        }
        for (int v : {name, password, port}) {
            if (!changed[v]) continue;
            const std::string written = v == password ? md5(typed_[v]) : typed_[v];
            // Saved, or (when the save broke off) perhaps not.
            if (killed || told_ || program_ == Program::unrefreshed) {
                may_be[v].insert(written);
            } else {
                may_be[v] = {written};
            }
        }
        return killed;
    }

    void check(const Choices& may_be, const Values& ini_before, bool in_step_before, const std::array<bool, 3>& changed,
               bool started)
    {
        const Values xml_now = xml_values();
        const Values ini_now = ini_values();
        for (int v : {name, password, port}) {
            if (may_be[v].count(xml_now[v]) == 0)
                std::fprintf(stderr, "value %d is %s, expected one of %zu such as %s\n", v, xml_now[v].c_str(),
                             may_be[v].size(), may_be[v].begin()->c_str());
            CHECK(may_be[v].count(xml_now[v]) != 0);
            // A value nobody changed keeps its bytes in zk_fz.ini too, where that file was in step.
            if (!changed[v] && in_step_before) CHECK(ini_now[v] == ini_before[v]);
            // A saved value is what the window now holds for it.
            if (changed[v] && program_ != Program::closed && xml_now[v] != xml_[v]) shown_[v] = typed_[v];
        }
        xml_ = xml_now;
        if (!told_ && !agree(ini_now, xml_now)) {
            std::fprintf(stderr, "out of step: zk_fz.ini %s | %s | %s, configuration %s | %s | %s\n",
                         ini_now[name].c_str(), md5(ini_now[password]).c_str(), ini_now[port].c_str(),
                         xml_now[name].c_str(), xml_now[password].c_str(), xml_now[port].c_str());
            CHECK(false);
        }
        // After a start that showed nothing, the window shows what zk_fz.ini holds.
        if (started && program_ == Program::refreshed && !told_) {
            CHECK(mu::user_found);
            for (int v : {name, password, port}) CHECK(edit(v)->text() == lark_test::as_an_edit_holds(ini_now[v]));
        }
    }

    const std::uint8_t* in_;
    const std::uint8_t* end_;

    fakes::FakePorts fakes_;
    lark_test::WindowsEditsUi ui_;
    std::unique_ptr<plat::Application> app_;
    Program program_ = Program::closed;

    std::string root_;
    bool ini_read_only_ = false;
    bool xml_read_only_ = false;
    bool dead_ = false;  // killed, and not started since
    bool told_ = false;  // the last start or save showed a message
    Choices pending_;    // what a killed save may have left in the configuration

    std::vector<Line> lines_;
    std::size_t name_line_ = 0, pass_line_ = 0, port_line_ = 0;
    Values xml_{};  // the configuration's values as last seen: name, digest, port
    Values shown_{}, typed_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Run(data, size).go();
    return 0;
}
