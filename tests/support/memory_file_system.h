// An in-memory file system with Windows path rules (backslash or slash, letters compared
// without regard to case) and fault injection.
//
// A path names one entry whatever its spelling: "c:/STACK//a.txt" and "C:\Stack\a.txt" are the
// same file; "." and ".." components are resolved as Windows does, and a trailing separator
// names only a folder. An entry keeps the spelling it
// was created with, and stored paths are written with backslashes. Drive roots ("C:") always
// exist. Listings run in the order the entries were created.
//
// Failures carry the reasons Windows gives (see system_texts.h): a missing file, a missing
// folder on the way, access denied (a folder opened as a file, a read-only file, a folder where
// nothing may be created), a sharing violation (a locked file) and a full disk. A write that
// fails on a full disk leaves what Windows was measured to leave: write_file an empty file,
// copy_file the part of the destination it had written (the first half of the source's bytes),
// replace_file the old content.
//
// A program that is ended part way (killed) is played by the exception Killed: the operation
// leaves what it had done up to there and throws it, and the test starts the program again.
//
// Links (symbolic links and junctions) are followed as Wine follows the Linux links it shows as
// links, measured with the Windows side of this port: reading, writing and copying go through to
// the target, a rename moves the target, and a replacement turns the link into a plain file and
// deletes the target. The deletions of the port never follow one: deleting a link fails, and a
// link inside a folder stops the folder's deletion.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ports.h"

namespace fakes {

enum class Fault {
    none,
    locked,     // held open by another program: cannot be read, copied from, written, replaced or deleted
    read_only,  // can be read and copied from; cannot be written, replaced, copied onto or deleted
};

// Thrown by an operation that a kill_during_* fault cut short; not a std::exception, so that no
// handler of the program under test catches it.
struct Killed {};

class MemoryFileSystem : public plat::FileSystem {
public:
    // Set-up (parents are created as needed).
    void add_file(const std::string& path, const std::string& bytes);
    void add_dir(const std::string& path);
    // A link at `path` to the file or folder `target` (a full path; it need not exist).
    void add_link(const std::string& path, const std::string& target, bool folder);
    void remove(const std::string& path);  // a file, a link, or a folder with everything in it
    // Moves a file, link or folder (with everything in it) to another path, as the person does in
    // a file manager; parents are created. Faults stay with the paths they were set on.
    void move(const std::string& from, const std::string& to);
    std::optional<std::string> link_target(const std::string& path) const;  // nothing: no link
    std::optional<std::string> bytes(const std::string& path) const;        // nothing when no such file
    // Every file and folder below a folder (full paths as stored, sorted).
    std::vector<std::string> list(const std::string& folder) const;
    // A counter that grows with every write of that file (its "modification time").
    std::uint64_t write_stamp(const std::string& path) const;

    void set_fault(const std::string& path, Fault fault);
    // Every write (write_file, replace_file, copy_file onto a file) after `writes` more successful
    // ones fails as a full disk would; -1 switches this off.
    void disk_full_after(int writes);
    // A folder in which nothing can be created (force_directories and new files fail).
    void deny_create_in(const std::string& folder);
    // The program is killed during the n-th copy_file from now (n counts from 1): the
    // destination holds the first half of the source's bytes; Killed is thrown.
    void kill_during_copy(int n);
    // The program is killed during the n-th replace_file from now, after its temporary file was
    // written and before the swap: "<target>.new<pid>-0.tmp" beside the target holds the new
    // bytes, the target its old ones; Killed is thrown. A later replace_file of the same target
    // removes that file, as the real port removes those of programs that are gone.
    void kill_during_replace(int n);
    // The program is killed just before the n-th change from now (n counts from 1): a write,
    // replacement, copy, deletion, rename or folder creation or deletion, successful or not.
    // Nothing of that change is done; Killed is thrown.
    void kill_before_change(int n);
    // The temporary file a killed replace_file of `target` leaves.
    static std::string replace_leftover(const std::string& target);

    // Operations performed, one line each, with the paths as the caller wrote them:
    // "read C:\a.txt", "write C:\a.txt", "replace C:\a.txt", "copy C:\a -> C:\b", "mkdir C:\x",
    // "delete C:\a.txt", "rename C:\a -> C:\b",
    // "rmdir C:\x" (delete_directory of the folder) or "rmdir C:\x\*" (only its contents);
    // failures end in " FAILED". Tests (file_exists, dir_exists, find_exe_files) are not logged.
    std::vector<std::string> log;

    // plat::FileSystem
    bool file_exists(const std::string& path) override;
    bool dir_exists(const std::string& path) override;
    bool is_link(const std::string& path) override;
    std::string read_file(const std::string& path) override;
    void write_file(const std::string& path, const std::string& bytes) override;
    void replace_file(const std::string& path, const std::string& bytes) override;
    bool delete_file(const std::string& path) override;
    bool rename_file(const std::string& from, const std::string& to) override;
    bool copy_file(const std::string& from, const std::string& to) override;
    bool force_directories(const std::string& path) override;
    bool delete_directory(const std::string& path, bool only_children) override;
    std::vector<std::string> find_exe_files(const std::string& folder) override;

private:
    struct Node {
        std::string name;  // as created
        bool dir = false;  // a folder, or a link to one
        std::string link;  // a link: the full path of its target
        std::string bytes;
        std::uint64_t stamp = 0;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;  // in creation order
    };
    struct Path {
        std::vector<std::string> parts;  // as written, without separators
        std::string key;                 // lower case, backslashes: the entry's identity
        bool folder_only = false;        // written with a trailing separator: names no file
    };

    static Node folder_node()
    {
        Node node;
        node.dir = true;
        return node;
    }
    static Path parse(const std::string& path);
    static bool is_drive(const std::string& part);
    // The entry a path names; links on the way are followed, and the last one too when asked.
    Node* find(const Path& p, bool follow_last = true) const;
    // What a link leads to (through further links); the node itself when it is no link.
    Node* resolve(Node* node, int depth = 0) const;
    // The folder that holds (or would hold) the entry; nullptr when it is missing or a file.
    Node* parent_dir(const Path& p);
    Node* child(const Node& dir, const std::string& name) const;
    Node* make_child(Node& dir, const std::string& name, bool is_dir);
    Node* ensure_dirs(const Path& p, std::size_t count);  // set-up only
    void erase(Node& node);
    void reparent(Node& node, Node& dir, const std::string& name);  // moves it into dir under that name
    std::string full_path(const Node& node) const;
    std::string key_of(const Node& node) const;
    Fault fault_of(const Node& node) const;
    bool create_denied(const Node& dir) const;
    // The system error code that stops a write of `file` (nullptr: a new file) in `dir`, or 0.
    std::uint32_t target_error(const Path& p, const Node* dir, const Node* file, bool creates_beside) const;
    bool disk_full() const { return writes_left_ == 0; }
    void count_write();
    void store(Node& file, const std::string& bytes);
    bool delete_tree(Node& dir, bool only_children);
    void remove_replace_leftovers(Node& dir, const std::string& name, bool target_exists);
    // Counts an operation down to a kill; true when this one is killed.
    static bool killed_now(int& countdown);
    void fail_log(std::string line);

    Node top_ = folder_node();  // holds the drive roots
    std::uint64_t next_stamp_ = 1;
    int writes_left_ = -1;
    std::map<std::string, Fault> faults_;
    std::set<std::string> create_denied_;
    int copies_until_kill_ = 0;  // 0: no kill
    int replaces_until_kill_ = 0;
    int changes_until_kill_ = 0;
    void count_change();  // throws Killed when this change is the one killed
};

}  // namespace fakes
