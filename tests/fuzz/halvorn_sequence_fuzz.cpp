// Halvorn's configuration files over sequences of the person's and the world's steps, run on the
// test doubles: start, the Apache install/uninstall button, the Apache service test, an edit of a
// configuration file, a change of PHP_SELECT or PHP_INI_SELECT, a renamed PHP folder, a file or
// copy held by another program or made read-only, a full disk, the program killed before or
// during any change it makes, the stack moved to another folder, a link put in place of a
// configuration file or of the back-up folder, and a server program that does not do its work.
//
// The invariant, checked after every step:
//   - every configuration file holds its last stack-form text (the text it was given by the
//     person), or else the back-up folder holds a trusted copy of exactly that text: one that its
//     back-up record trusts for a file holding what this file now holds (without a record, as an
//     older Halvorn left the folder, any copy of that text), so that nothing the person wrote is
//     lost;
//   - nothing outside the stack changes;
//   - every failure was told: a click of the install/uninstall button or of the service test
//     that does not reach its clean end (installed with every listed file rewritten; removed or
//     tested with every configuration file back in its stack form) has shown a message or the
//     exception dialog, or the program was killed; and the service test never says the files
//     were restored when they were not.
//
// An input is read as steps, one letter each with its arguments (see `run`), so that the seeds
// in corpus/halvorn_sequence can be read: each seed is one of the faults this fuzzer was written
// for. HALVORN_FUZZ_TRACE=1 prints each step as it runs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "about_form.h"
#include "application.h"
#include "check.h"
#include "fake_ports.h"
#include "main_form.h"
#include "scripted_ui.h"
#include "stack_layout.h"

namespace {

const std::string first_root = "C:\\Moorvale";
const std::string moved_root = "D:\\Moved\\Moorvale";
const std::string elsewhere = "C:\\Elsewhere";
const std::string linked_file = "core\\apache2\\conf\\extra\\httpd-vhosts.conf";
const std::string back_folder = "core\\service_back";
const std::string user_ini = "home\\zk_config\\zk_user.ini";
constexpr std::size_t most_steps = 64;

// Every PHP folder holds these.
const char* const php_files[] = {"php_production.ini", "php_development.ini", "php-cli.ini"};
// And a file named as a replacement's temporary file is: a configuration file only once a start of
// the program has taken it for one (the setting names it).
const char* const odd_php_file = "php-cli.ini.new4000000000-0.tmp";
const char* const php_folders[] = {"php82", "php74"};
// The values the steps give the two settings; empty: the key is left out.
const char* const php_selects[] = {"php82", "php74", "php80", "None", ""};
const char* const php_ini_selects[] = {"php_production.ini", "php_development.ini", "php-cli.ini",
                                       "php-cli.ini.new4000000000-0.tmp", ""};
// Where a PHP folder may be renamed to.
const char* const php_folder_names[] = {"php82", "php74", "php82-old", "php74-old"};

// The texts the service test shows on its way when all goes well.
const std::set<std::string> test_road_texts = {
    "All required configuration files exist.",
    "All required backed-up configuration files exist.",
    "Original configuration updated.\r\nVariables replaced with absolute paths.",
    "If any errors were reported, fix them.\r\nOtherwise, the service will not run.",
};
const std::string test_done = "Restored back-up files.\r\nRemoved back-up files and folder.";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool starts_with_folder(const std::string& path, const std::string& folder)
{
    return lower(path).rfind(lower(folder) + "\\", 0) == 0 || lower(path) == lower(folder);
}

// A configuration file in its stack form: every variable, so that a rewrite leaves marks.
std::string stack_text(const std::string& relative, int edition)
{
    return "# " + relative + " edition " + std::to_string(edition) +
           "\nDefine ROOT \"${ZK_ROOTF}\"\nServerRoot \"${SRVROOT}\"\nListen ${AP_PORT} ${AP_SSL_PORT}\n"
           "Home ${HOME}\nLoad ${PHP_SELECT}/${PHP_INI_SELECT}\nServerName ${ZK_SERVERNAME}\n"
           "DocumentRoot \"${ZK_ROOTF_WWW}\"\nSSL ${ZK_ROOTF_SSL}\n";
}

class Sequence {
public:
    Sequence(const std::uint8_t* data, std::size_t size) : data_(data), size_(size)
    {
        trace_ = std::getenv("HALVORN_FUZZ_TRACE") != nullptr;
        ports_.system.program_path = root_ + "\\Halvorn.exe";
        lay_out();
        outside_ = outside_now();
        play_server_programs();
    }
    ~Sequence()
    {
        close();
        Main = nullptr;
        About = nullptr;
    }

    void run()
    {
        for (std::size_t steps = 0; at_ < size_ && steps < most_steps; ++steps) {
            const char op = static_cast<char>(next());
            step(op);
            check();
        }
        // Whatever happened, the person then frees everything and removes the service.
        say("recovery");
        ports_.files.disk_full_after(-1);
        ports_.files.kill_before_change(0);
        ports_.files.kill_during_copy(0);
        ports_.files.kill_during_replace(0);
        clear_faults();
        remove_links();
        serving_ = true;
        check();
        start();
        check();
        if (running() && Main->Btn_apache_install_uninstall->caption() == "Uninstall service") click_install();
        check();
    }

private:
    // --- reading the input ---

    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    // An argument: the digits and letters count 0 to 35, so that seeds can be written as text.
    std::size_t argument(std::size_t choices)
    {
        const std::uint8_t b = next();
        std::size_t value = b;
        if (b >= '0' && b <= '9') value = b - '0';
        if (b >= 'a' && b <= 'z') value = 10 + (b - 'a');
        return choices == 0 ? 0 : value % choices;
    }

    void say(const std::string& text) const
    {
        if (trace_) std::fprintf(stderr, "  %s\n", text.c_str());
    }

    void step(char op)
    {
        switch (op) {
            case 'S':
                say("start");
                start();
                break;
            case 'I':
                click_install();
                break;
            case 'T':
                click_test();
                break;
            case 'E':
                edit(argument(kept_files().size()));
                break;
            case 'P':
                php_select_ = php_selects[argument(std::size(php_selects))];
                write_user_ini();
                break;
            case 'Q':
                php_ini_select_ = php_ini_selects[argument(std::size(php_ini_selects))];
                write_user_ini();
                break;
            case 'R':
                rename_php_folder(argument(std::size(php_folder_names)), argument(std::size(php_folder_names)));
                break;
            case 'H':
            case 'O': {
                const auto targets = fault_targets();
                const std::string path = targets[argument(targets.size())];
                say(std::string(op == 'H' ? "hold " : "make read-only ") + path);
                ports_.files.set_fault(path, op == 'H' ? fakes::Fault::locked : fakes::Fault::read_only);
                faulty_.insert(path);
                break;
            }
            case 'C':
                say("release every file");
                clear_faults();
                break;
            case 'F': {
                const std::size_t writes = argument(25);
                say(writes == 24 ? "space freed" : "the disk fills after " + std::to_string(writes) + " writes");
                ports_.files.disk_full_after(writes == 24 ? -1 : static_cast<int>(writes));
                break;
            }
            case 'K': {
                const std::size_t kind = argument(3);
                const int n = static_cast<int>(argument(24)) + 1;
                say("killed at change " + std::to_string(n) + (kind == 1 ? " (during a copy)" : "") +
                    (kind == 2 ? " (during a replacement)" : ""));
                if (kind == 0) ports_.files.kill_before_change(n);
                if (kind == 1) ports_.files.kill_during_copy(n);
                if (kind == 2) ports_.files.kill_during_replace(n);
                break;
            }
            case 'M':
                move_stack();
                break;
            case 'L':
                plant_link(argument(2));
                break;
            case 'U':
                remove_links();
                break;
            case 'B':
                restore_by_hand(argument(kept_files().size()));
                break;
            case 'X':
                serving_ = !serving_;
                say(serving_ ? "the server program works again" : "the server program does nothing");
                break;
            default:
                // Any other byte is one of the steps above.
                if (op != 0) step("SITEPQRHOCFKMLUBX"[static_cast<std::uint8_t>(op) % 17]);
                break;
        }
    }

    // --- the stack ---

    std::string at(const std::string& relative) const { return root_ + "\\" + relative; }

    void lay_out()
    {
        ports_.files.add_dir(elsewhere);
        ports_.files.add_dir("D:\\Moved");
        ports_.files.add_file(elsewhere + "\\vhosts-target.conf", stack_text("elsewhere", 0));
        ports_.files.add_file(elsewhere + "\\other folder\\keep.txt", "not the stack's");
        ports_.files.add_file(at("Halvorn.exe"), "MZ");
        ports_.files.add_file(at("core\\apache2\\bin\\httpd_z.exe"), "MZ");
        ports_.files.add_file(at("core\\mysql\\bin\\mysqld_z.exe"), "MZ");
        for (std::size_t i = 0; i < halvorn_test::apache_file_count; ++i)
            add_configuration(halvorn_test::config_names[i]);
        for (const char* folder : php_folders) {
            for (const char* file : php_files) add_configuration(std::string("core\\") + folder + "\\" + file);
            ports_.files.add_file(at(std::string("core\\") + folder + "\\" + odd_php_file), "odd");
            add_configuration(std::string("core\\apache2\\conf\\extra_zk\\") + folder + ".conf");
        }
        write_user_ini();
    }

    void add_configuration(const std::string& relative)
    {
        const std::string text = stack_text(relative, 0);
        ports_.files.add_file(at(relative), text);
        last_[relative] = text;
    }

    void write_user_ini()
    {
        std::string text = "[USER]\r\n";
        if (!php_select_.empty()) text += "PHP_SELECT=" + php_select_ + "\r\n";
        if (!php_ini_select_.empty()) text += "PHP_INI_SELECT=" + php_ini_select_ + "\r\n";
        say("zk_user.ini: PHP_SELECT=" + php_select_ + " PHP_INI_SELECT=" + php_ini_select_);
        ports_.files.add_file(at(user_ini), text);
    }

    // The configuration files that are plain files of the stack (a link's text is the target's).
    std::vector<std::string> kept_files() const
    {
        std::vector<std::string> files;
        for (const auto& [relative, text] : last_) {
            if (!linked_.count(relative)) files.push_back(relative);
        }
        return files;
    }

    void edit(std::size_t index)
    {
        const auto files = kept_files();
        if (files.empty()) return;
        const std::string& relative = files[index];
        const std::string text = stack_text(relative, ++editions_);
        say("edit " + relative);
        ports_.files.add_file(at(relative), text);
        last_[relative] = text;
    }

    // The person copies a file of the back-up folder over the configuration file of that name, as
    // a message told, when that file is not in its stack form.
    void restore_by_hand(std::size_t index)
    {
        const auto files = kept_files();
        if (files.empty()) return;
        const std::string& relative = files[index];
        if (ports_.files.bytes(at(relative)) == last_[relative]) return;
        const std::string copy = at(back_folder) + "\\" + relative.substr(relative.rfind('\\') + 1);
        const auto bytes = ports_.files.bytes(copy);
        if (!bytes || ports_.files.is_link(at(back_folder))) return;
        say("restore by hand " + relative + " from " + copy);
        ports_.files.add_file(at(relative), *bytes);
        // What the copy holds is the text the person takes as the file's.
        if (*bytes != last_[relative]) last_[relative] = *bytes;
    }

    void rename_php_folder(std::size_t from, std::size_t to)
    {
        const std::string a = std::string("core\\") + php_folder_names[from];
        const std::string b = std::string("core\\") + php_folder_names[to];
        if (from == to || !ports_.files.dir_exists(at(a)) || ports_.files.dir_exists(at(b))) return;
        say("rename " + a + " to " + b);
        ports_.files.move(at(a), at(b));
        std::map<std::string, std::string> moved;
        for (const auto& [relative, text] : last_) {
            moved[starts_with_folder(relative, a) ? b + relative.substr(a.size()) : relative] = text;
        }
        last_ = moved;
    }

    void move_stack()
    {
        close();
        const std::string to = root_ == first_root ? moved_root : first_root;
        say("the stack moves to " + to);
        clear_faults();
        ports_.files.move(root_, to);
        root_ = to;
        ports_.system.program_path = root_ + "\\Halvorn.exe";
    }

    void plant_link(std::size_t kind)
    {
        if (kind == 0 && !linked_.count(linked_file)) {
            say("link in place of " + linked_file);
            ports_.files.remove(at(linked_file));
            ports_.files.add_link(at(linked_file), elsewhere + "\\vhosts-target.conf", false);
            last_[linked_file] = *ports_.files.bytes(elsewhere + "\\vhosts-target.conf");
            linked_.insert(linked_file);
        } else if (kind == 1 && !ports_.files.dir_exists(at(back_folder)) && !ports_.files.is_link(at(back_folder))) {
            say("link in place of the back-up folder");
            ports_.files.add_link(at(back_folder), elsewhere + "\\other folder", true);
        }
    }

    // The person puts plain entries in place of the links: a file of their own, no back-up folder.
    void remove_links()
    {
        if (ports_.files.is_link(at(back_folder))) {
            say("remove the back-up folder's link");
            ports_.files.remove(at(back_folder));
        }
        for (const std::string& relative : linked_) {
            if (!ports_.files.is_link(at(relative))) continue;
            say("a plain file in place of the link " + relative);
            ports_.files.remove(at(relative));
            ports_.files.add_file(at(relative), stack_text(relative, ++editions_));
            last_[relative] = stack_text(relative, editions_);
        }
        linked_.clear();
    }

    std::vector<std::string> fault_targets() const
    {
        std::vector<std::string> targets;
        for (const auto& [relative, text] : last_) {
            targets.push_back(at(relative));
            targets.push_back(at(back_folder) + "\\" + relative.substr(relative.rfind('\\') + 1));
        }
        targets.push_back(at(back_folder) + "\\halvorn-record.txt");
        targets.push_back(at(user_ini));
        return targets;
    }

    void clear_faults()
    {
        for (const std::string& path : faulty_) ports_.files.set_fault(path, fakes::Fault::none);
        faulty_.clear();
    }

    // --- the program ---

    void play_server_programs()
    {
        ports_.processes.on_start = [this](const fakes::StartedProcess& p) {
            auto& s = ports_.services;
            if (!serving_) return 0u;
            // The service test's console runs both, one after the other.
            if (contains(p.command_line, "-k install -n \"zk_apache_1\"")) s.add("zk_apache_1");
            if (contains(p.command_line, "-k uninstall -n \"zk_apache_1\"")) s.remove("zk_apache_1");
            return 0u;
        };
    }

    bool running() const { return app_ && !app_->terminated() && Main; }

    void close()
    {
        if (!app_) return;
        if (running() && Main->on_close) {
            plat::CloseAction action = plat::CloseAction::free;
            Main->on_close(action);
        }
        app_.reset();
        Main = nullptr;
        About = nullptr;
    }

    void start()
    {
        close();
        ui_ = std::make_unique<fakes::ScriptedUi>();
        app_.emplace(*ui_);
        app_->initialize();
        // What the program reads at its start, for the checks of its later clicks.
        started_php_select_ = php_select_.empty() ? "php82" : php_select_;
        started_php_ini_select_ = php_ini_select_.empty() ? "php_production.ini" : php_ini_select_;
        started_php_valid_ =
            started_php_select_ != "None" && ports_.files.dir_exists(at("core\\" + started_php_select_));
        try {
            app_->create_form(Main);
            app_->create_form(About);
        } catch (const fakes::Killed&) {
            say("killed during start-up");
            app_.reset();
            Main = nullptr;
        }
        // A file the program has taken for a configuration file is one from now on.
        if (running()) {
            for (const std::string& relative : listed_files()) {
                const auto bytes = ports_.files.bytes(at(relative));
                if (!last_.count(relative) && bytes && !ports_.files.is_link(at(relative))) last_[relative] = *bytes;
            }
        }
    }

    // Runs a click as the message loop does. False when the program was killed meanwhile.
    bool dispatch(const std::function<void()>& click)
    {
        try {
            app_->dispatch(click);
            return true;
        } catch (const fakes::Killed&) {
            say("killed");
            app_.reset();
            Main = nullptr;
            About = nullptr;
            return false;
        }
    }

    // The texts shown since `from`, message boxes and exception dialogs.
    std::vector<std::string> shown_since(std::size_t from) const
    {
        std::vector<std::string> texts;
        for (std::size_t i = from; i < ui_->events.size(); ++i) {
            const auto& e = ui_->events[i];
            if (e.kind == fakes::UiEvent::message_box || e.kind == fakes::UiEvent::exception_dialog) {
                texts.push_back(e.text);
            }
        }
        return texts;
    }

    void click_install()
    {
        if (!running() || !Main->Btn_apache_install_uninstall->enabled()) return;
        const bool installing = Main->Btn_apache_install_uninstall->caption() == "Install service";
        say(installing ? "click Install service" : "click Uninstall service");
        const std::size_t from = ui_->events.size();
        if (!dispatch([] { Main->Btn_apache_install_uninstall->click(); })) return;
        for (const std::string& text : shown_since(from)) say("shown: " + text);
        if (!shown_since(from).empty()) return;
        // Not a word: the click reached its clean end.
        if (installing) {
            CHECK(ports_.services.exists("zk_apache_1"));
            for (const std::string& relative : listed_files()) {
                const auto bytes = ports_.files.bytes(at(relative));
                if (!bytes || contains(*bytes, "${")) failed("installed with " + relative + " not rewritten");
            }
        } else {
            CHECK(!ports_.services.exists("zk_apache_1"));
            every_file_in_stack_form("removed");
        }
    }

    void click_test()
    {
        if (!running() || !Main->Btn_apache_service_test->enabled()) return;
        say("click Apache service test");
        const std::size_t from = ui_->events.size();
        if (!dispatch([] { Main->Btn_apache_service_test->click(); })) return;
        bool told = false, done = false;
        for (const std::string& text : shown_since(from)) {
            say("shown: " + text);
            if (text == test_done) {
                done = true;
            } else if (!test_road_texts.count(text)) {
                told = true;
            }
        }
        if (done || !told) {
            every_file_in_stack_form(done ? "said to be restored" : "tested");
            if (ports_.files.dir_exists(at(back_folder))) failed("the test left the back-up folder without a word");
        }
    }

    // The files the program listed at its start, as far as they are configuration files.
    std::vector<std::string> listed_files() const
    {
        std::vector<std::string> files(halvorn_test::config_names.begin(),
                                       halvorn_test::config_names.begin() + halvorn_test::apache_file_count);
        if (started_php_valid_) {
            const std::string folder = "core\\" + started_php_select_ + "\\";
            files.push_back(folder + started_php_ini_select_);
            files.push_back(folder + "php-cli.ini");
            files.push_back("core\\apache2\\conf\\extra_zk\\" + started_php_select_ + ".conf");
        }
        return files;
    }

    // --- the invariant ---

    [[noreturn]] void failed(const std::string& what) const
    {
        std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
        std::abort();
    }

    void every_file_in_stack_form(const char* after) const
    {
        for (const auto& [relative, text] : last_) {
            if (ports_.files.bytes(at(relative)) != text) {
                failed(std::string(after) + " without a word, but " + relative + " is not in its stack form");
            }
        }
    }

    // Every entry outside the stack: its path, and its bytes or where it leads.
    std::map<std::string, std::string> outside_now() const
    {
        std::map<std::string, std::string> entries;
        for (const char* drive : {"C:", "D:"}) {
            for (const std::string& path : ports_.files.list(drive)) {
                if (starts_with_folder(path, root_)) continue;
                std::string what = "folder";
                if (const auto target = ports_.files.link_target(path)) {
                    what = "link to " + *target;
                } else if (const auto bytes = ports_.files.bytes(path)) {
                    what = "file " + *bytes;
                }
                entries[lower(path)] = what;
            }
        }
        return entries;
    }

    // The trusted copies in the back-up folder (through a link, if one stands there): for each,
    // the digest of what its file is recorded to hold (empty: any), and the copy's text.
    std::set<std::pair<std::string, std::string>> trusted_copies() const
    {
        std::set<std::pair<std::string, std::string>> copies;
        std::string folder = at(back_folder);
        if (const auto target = ports_.files.link_target(folder)) folder = *target;
        const auto record = ports_.files.bytes(folder + "\\halvorn-record.txt");
        if (!record) {
            for (const std::string& path : ports_.files.list(folder)) {
                if (const auto bytes = ports_.files.bytes(path)) copies.insert({"", *bytes});
            }
            return copies;
        }
        std::size_t from = 0;
        for (std::size_t end = record->find("\r\n"); end != std::string::npos; end = record->find("\r\n", from)) {
            const std::string line = record->substr(from, end - from);
            from = end + 2;
            const auto tab = line.find('\t'), second = line.find('\t', tab + 1);
            if (tab == std::string::npos || second == std::string::npos || line.substr(0, tab) == "-") continue;
            if (const auto bytes = ports_.files.bytes(folder + "\\" + line.substr(tab + 1, second - tab - 1))) {
                copies.insert({line.substr(0, tab), *bytes});
            }
        }
        return copies;
    }

    void check()
    {
        const auto saved = trusted_copies();
        for (const auto& [relative, text] : last_) {
            const auto bytes = ports_.files.bytes(at(relative));
            if (bytes == text) continue;
            const std::string now = bytes ? digest_.md5_hex(*bytes) : "";
            if (!saved.count({now, text}) && !saved.count({"", text})) {
                failed(relative + (bytes ? " holds other bytes" : " is gone") +
                       " and the back-up folder has no trusted copy of its stack form");
            }
        }
        const auto outside = outside_now();
        if (outside != outside_) {
            for (const auto& [path, what] : outside) {
                const auto it = outside_.find(path);
                if (it == outside_.end() || it->second != what)
                    std::fprintf(stderr, "now: %s %s\n", path.c_str(), what.c_str());
            }
            for (const auto& [path, what] : outside_) {
                if (!outside.count(path)) std::fprintf(stderr, "gone: %s\n", path.c_str());
            }
            failed("something outside the stack changed");
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool trace_ = false;

    fakes::FakePorts ports_;
    fakes::RealDigest digest_;
    std::unique_ptr<fakes::ScriptedUi> ui_;
    std::optional<plat::Application> app_;
    bool serving_ = true;

    std::string root_ = first_root;
    std::map<std::string, std::string> last_;  // configuration file (relative) -> last stack-form text
    std::set<std::string> linked_;             // configuration files that are links
    std::map<std::string, std::string> outside_;
    std::set<std::string> faulty_;
    int editions_ = 0;
    std::string php_select_ = "php82";
    std::string php_ini_select_;
    std::string started_php_select_, started_php_ini_select_;
    bool started_php_valid_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Sequence(data, size).run();
    return 0;
}
