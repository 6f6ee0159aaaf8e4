/*
 * Models a Windows-like file tree in memory: nodes own their children through unique_ptr, names
 * compare without regard to ASCII case, and a link stores a target path that is resolved at
 * lookup. Paths are parsed into parts and a lower-case key, and find walks from the top node,
 * whose children are drive roots or UNC server names. The set-up calls build the tree and arm
 * faults, disk-full counts and kill countdowns. The plat::FileSystem calls consult these, append
 * to `log`, mark failed lines and raise or return false with Windows error codes.
 */
#include "memory_file_system.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>

#include "errors.h"
#include "system_texts.h"

namespace fakes {

namespace {

// Lower-casing covers ASCII only; the bytes of multibyte UTF-8 characters are left as they are.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string s)
{
    for (char& c : s) c = lower(c);
    return s;
}

bool ends_with_exe(const std::string& name)
{
    return name.size() >= 4 && lower(name.substr(name.size() - 4)) == ".exe";
}

}  // namespace

MemoryFileSystem::Path MemoryFileSystem::parse(const std::string& path)
{
    Path p;
    std::string text = path;
    // Forward slashes become backslashes first, so "C:/a/b" and "C:\a\b" parse alike.
    std::replace(text.begin(), text.end(), '/', '\\');
    // The leading pair of backslashes splits into empty parts that flush drops, so it is put back
    // on the first part further down.
    const bool unc = text.rfind("\\\\", 0) == 0;
    std::string part;
    auto flush = [&] {
        // Empty parts from doubled separators and "." parts add nothing.
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            // ".." never removes the first part: "C:\a\..\b" gives C:, b, and "C:\..\x" stays
            // under C:.
            if (p.parts.size() > 1) p.parts.pop_back();
        } else {
            p.parts.push_back(part);
        }
        part.clear();
    };
    for (char c : text) {
        if (c == '\\') {
            flush();
        } else {
            part += c;
        }
    }
    flush();
    // A trailing separator makes the path folder-only, except on a lone root such as "C:\", so
    // find rejects a file there.
    p.folder_only = !text.empty() && text.back() == '\\' && p.parts.size() > 1;
    // For example "\\srv\share\f" becomes the parts "\\srv", "share", "f".
    if (unc && !p.parts.empty()) p.parts.front() = "\\\\" + p.parts.front();
    for (const std::string& each : p.parts) {
        if (!p.key.empty()) p.key += '\\';
        // The key joins the lower-cased parts with backslashes; the fault and create-denied sets
        // use it, so they match whatever the case or slash direction of the path.
        p.key += lower(each);
    }
    return p;
}

bool MemoryFileSystem::is_drive(const std::string& part)
{
    // Only the first character must be a letter: "c:" qualifies, "1:" does not.
    return part.size() == 2 && part[1] == ':' && std::isalpha(static_cast<unsigned char>(part[0]));
}

MemoryFileSystem::Node* MemoryFileSystem::child(const Node& dir, const std::string& name) const
{
    const auto same = [&](const std::string& other) {
        // Names match by ASCII lowering, and the first matching child in insertion order wins.
        return other.size() == name.size() && std::equal(other.begin(), other.end(), name.begin(),
                                                         [](char a, char b) { return lower(a) == lower(b); });
    };
    for (const auto& each : dir.children) {
        if (same(each->name)) return each.get();
    }
    return nullptr;
}

MemoryFileSystem::Node* MemoryFileSystem::make_child(Node& dir, const std::string& name, bool is_dir)
{
    auto node = std::make_unique<Node>();
    node->name = name;
    node->dir = is_dir;
    node->parent = &dir;
    dir.children.push_back(std::move(node));
    return dir.children.back().get();
}

MemoryFileSystem::Node* MemoryFileSystem::find(const Path& p, bool follow_last) const
{
    if (p.parts.empty()) return nullptr;
    // find is const but returns a mutable node for the non-const callers, hence the cast.
    Node* node = const_cast<Node*>(&top_);
    for (std::size_t i = 0; i < p.parts.size(); ++i) {
        if (!node->dir) return nullptr;
        node = child(*node, p.parts[i]);
        // Links on the way are always followed; the last part only when follow_last is set, so
        // is_link, remove and delete act on the link itself.
        if (node && (i + 1 < p.parts.size() || follow_last)) node = resolve(node);
        if (!node) return nullptr;
    }
    if (p.folder_only && !node->dir) return nullptr;
    return node;
}

MemoryFileSystem::Node* MemoryFileSystem::resolve(Node* node, int depth) const
{
    if (node->link.empty()) return node;
    // A chain of more than 16 links, as well as a loop, resolves to null.
    if (depth > 16) return nullptr;  // a loop of links leads nowhere
    // The target is parsed as a full path from the top and its last link is not followed here; the
    // recursive call follows it and counts the depth.
    Node* target = find(parse(node->link), false);
    return target ? resolve(target, depth + 1) : nullptr;
}

MemoryFileSystem::Node* MemoryFileSystem::parent_dir(const Path& p)
{
    if (p.parts.empty()) return nullptr;
    // A one-part path such as "C:" has the top node as its parent.
    if (p.parts.size() == 1) return &top_;
    Path parent = p;
    parent.parts.pop_back();
    Node* node = find(parent);
    // Drive roots always exist; they are stored once something is created in them.
    if (!node && parent.parts.size() == 1 && is_drive(parent.parts[0])) node = make_child(top_, parent.parts[0], true);
    return node && node->dir ? node : nullptr;
}

MemoryFileSystem::Node* MemoryFileSystem::ensure_dirs(const Path& p, std::size_t count)
{
    Node* node = &top_;
    for (std::size_t i = 0; i < count; ++i) {
        Node* next = child(*node, p.parts[i]);
        // Unlike force_directories, set-up ignores create-denied folders and faults.
        if (!next) next = make_child(*node, p.parts[i], true);
        // A link counts as being in the way even when it leads to a folder.
        if (!next->dir || !next->link.empty())
            throw std::logic_error("MemoryFileSystem: a file or link is in the way of " + p.key);
        node = next;
    }
    return node;
}

void MemoryFileSystem::reparent(Node& node, Node& dir, const std::string& name)
{
    // The node must have a parent; its unique_ptr is moved out before the erase, so the node
    // survives with the same address.
    auto& siblings = node.parent->children;
    const auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& each) { return each.get() == &node; });
    std::unique_ptr<Node> moved = std::move(*it);
    siblings.erase(it);
    moved->name = name;
    // The moved node goes to the end of its new parent's children.
    moved->parent = &dir;
    dir.children.push_back(std::move(moved));
}

void MemoryFileSystem::erase(Node& node)
{
    auto& siblings = node.parent->children;
    // Erasing destroys the node and its whole subtree, so any pointer into them must not be used
    // afterwards.
    siblings.erase(
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& each) { return each.get() == &node; }));
}

std::string MemoryFileSystem::full_path(const Node& node) const
{
    // Children of the top give their name alone, such as "C:"; deeper nodes join stored names:
    // "C:\Dir\f.txt".
    if (node.parent == &top_ || node.parent == nullptr) return node.name;
    return full_path(*node.parent) + "\\" + node.name;
}

// Matches parse's key for the same path, since both lower-case the parts and join them with
// backslashes.
std::string MemoryFileSystem::key_of(const Node& node) const { return lower(full_path(node)); }

Fault MemoryFileSystem::fault_of(const Node& node) const
{
    auto it = faults_.find(key_of(node));
    return it == faults_.end() ? Fault::none : it->second;
}

bool MemoryFileSystem::create_denied(const Node& dir) const
{
    // The top node never denies, so drive roots can always be created.
    return &dir != &top_ && create_denied_.count(key_of(dir)) > 0;
}

void MemoryFileSystem::count_write()
{
    // Only positive counts fall; -1 and 0 stay as they are.
    if (writes_left_ > 0) --writes_left_;
}

void MemoryFileSystem::store(Node& file, const std::string& bytes)
{
    file.bytes = bytes;
    // One counter serves all files, so a later store always carries a higher stamp than any
    // earlier one.
    file.stamp = next_stamp_++;
}

// Replaces the line just pushed, so a failed operation leaves a single "... FAILED" entry.
void MemoryFileSystem::fail_log(std::string line) { log.back() = std::move(line) + " FAILED"; }

// Set-up

void MemoryFileSystem::add_file(const std::string& path, const std::string& bytes)
{
    const Path p = parse(path);
    if (p.parts.empty()) throw std::logic_error("MemoryFileSystem: empty path");
    // Missing parent folders are created; an existing file is overwritten and gets a new stamp.
    Node* dir = ensure_dirs(p, p.parts.size() - 1);
    Node* file = child(*dir, p.parts.back());
    if (!file) file = make_child(*dir, p.parts.back(), false);
    if (file->dir || !file->link.empty())
        throw std::logic_error("MemoryFileSystem: a folder or link is in the way of " + p.key);
    store(*file, bytes);
}

void MemoryFileSystem::add_dir(const std::string& path)
{
    const Path p = parse(path);
    ensure_dirs(p, p.parts.size());
}

void MemoryFileSystem::add_link(const std::string& path, const std::string& target, bool folder)
{
    const Path p = parse(path);
    if (p.parts.empty()) throw std::logic_error("MemoryFileSystem: empty path");
    Node* dir = ensure_dirs(p, p.parts.size() - 1);
    // With `folder` set, the link node is marked as a folder, so find lets paths continue through
    // it.
    if (child(*dir, p.parts.back())) throw std::logic_error("MemoryFileSystem: an entry is in the way of " + p.key);
    Node* link = make_child(*dir, p.parts.back(), folder);
    link->link = target;
}

void MemoryFileSystem::remove(const std::string& path)
{
    // A missing path is ignored, and a link is removed itself, not its target.
    if (Node* node = find(parse(path), false)) erase(*node);
}

void MemoryFileSystem::move(const std::string& from, const std::string& to)
{
    Node* node = find(parse(from), false);
    if (!node) throw std::logic_error("MemoryFileSystem: nothing to move at " + from);
    const Path p = parse(to);
    Node* dir = ensure_dirs(p, p.parts.size() - 1);
    if (child(*dir, p.parts.back())) throw std::logic_error("MemoryFileSystem: an entry is in the way of " + p.key);
    // Walking up from the destination folder: if the source is one of its ancestors, the move
    // would cut the subtree off from the tree.
    for (const Node* up = dir; up; up = up->parent) {
        if (up == node) throw std::logic_error("MemoryFileSystem: a folder cannot move into itself");
    }
    reparent(*node, *dir, p.parts.back());
}

std::optional<std::string> MemoryFileSystem::link_target(const std::string& path) const
{
    const Node* node = find(parse(path), false);
    if (!node || node->link.empty()) return std::nullopt;
    return node->link;
}

std::optional<std::string> MemoryFileSystem::bytes(const std::string& path) const
{
    // Follows a link on the last part too, so a link's bytes are those of its target.
    const Node* node = find(parse(path));
    if (!node || node->dir) return std::nullopt;
    return node->bytes;
}

std::vector<std::string> MemoryFileSystem::list(const std::string& folder) const
{
    std::vector<std::string> paths;
    const Node* dir = find(parse(folder));
    if (!dir || !dir->dir) return paths;
    std::function<void(const Node&)> walk = [&](const Node& node) {
        for (const auto& each : node.children) {
            paths.push_back(full_path(*each));
            // Links are listed but not descended into.
            if (each->dir && each->link.empty()) walk(*each);
        }
    };
    walk(*dir);
    // Sorted by byte order of the full paths, so "C:\B" comes before "C:\a".
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::uint64_t MemoryFileSystem::write_stamp(const std::string& path) const
{
    const Node* node = find(parse(path));
    return node && !node->dir ? node->stamp : 0;
}

void MemoryFileSystem::set_fault(const std::string& path, Fault fault)
{
    const std::string key = parse(path).key;
    if (fault == Fault::none) {
        faults_.erase(key);
    } else {
        faults_[key] = fault;
    }
}

void MemoryFileSystem::disk_full_after(int writes) { writes_left_ = writes < 0 ? -1 : writes; }

void MemoryFileSystem::deny_create_in(const std::string& folder) { create_denied_.insert(parse(folder).key); }

void MemoryFileSystem::kill_during_copy(int n) { copies_until_kill_ = n; }

void MemoryFileSystem::kill_during_replace(int n) { replaces_until_kill_ = n; }

void MemoryFileSystem::kill_before_change(int n) { changes_until_kill_ = n; }

void MemoryFileSystem::count_change()
{
    if (killed_now(changes_until_kill_)) throw Killed{};
}

// The fixed name has the "<name>.new<digits>-<digits>.tmp" form that is_replace_temporary
// recognises, so a later replace removes it.
std::string MemoryFileSystem::replace_leftover(const std::string& target) { return target + ".new4242-0.tmp"; }

bool MemoryFileSystem::killed_now(int& countdown)
{
    // A countdown of 0 or less is disarmed; with kill_during_copy(2) the first copy goes 2 to 1,
    // the second kills at 0, and after that it never kills again.
    if (countdown <= 0) return false;
    return --countdown == 0;
}

// plat::FileSystem

bool MemoryFileSystem::file_exists(const std::string& path)
{
    const Node* node = find(parse(path));
    return node && !node->dir;
}

bool MemoryFileSystem::dir_exists(const std::string& path)
{
    const Path p = parse(path);
    // A bare drive counts as existing even when nothing is stored on it.
    if (p.parts.size() == 1 && is_drive(p.parts[0])) return true;
    const Node* node = find(p);
    return node && node->dir;
}

bool MemoryFileSystem::is_link(const std::string& path)
{
    const Node* node = find(parse(path), false);
    return node && !node->link.empty();
}

std::string MemoryFileSystem::read_file(const std::string& path)
{
    log.push_back("read " + path);
    const Path p = parse(path);
    const Node* node = find(p);
    std::uint32_t code = 0;
    if (!node) {
        // When the parent folder exists the file is simply missing; "C:\none\f" without "none"
        // gives path not found instead.
        code = parent_dir(p) ? kErrorFileNotFound : kErrorPathNotFound;
    } else if (node->dir) {
        code = kErrorAccessDenied;
    } else if (fault_of(*node) == Fault::locked) {
        code = kErrorSharingViolation;
    } else {
        return node->bytes;
    }
    fail_log("read " + path);
    throw plat::EFOpenError(path, system_text(code));
}

std::uint32_t MemoryFileSystem::target_error(const Path& p, const Node* dir, const Node* file,
                                             bool creates_beside) const
{
    if (p.folder_only) return kErrorInvalidName;
    if (!dir) return kErrorPathNotFound;
    if (file && file->dir) return kErrorAccessDenied;
    if (file && fault_of(*file) == Fault::locked) return kErrorSharingViolation;
    if (file && fault_of(*file) == Fault::read_only) return kErrorAccessDenied;
    if ((!file || creates_beside) && create_denied(*dir)) return kErrorAccessDenied;
    return 0;
}

void MemoryFileSystem::write_file(const std::string& path, const std::string& bytes)
{
    count_change();
    log.push_back("write " + path);
    const Path p = parse(path);
    Node* dir = parent_dir(p);
    Node* file = dir ? child(*dir, p.parts.back()) : nullptr;
    bool dangling = false;
    if (file && !file->link.empty()) {
        // Written through the link; one that leads nowhere cannot be.
        Node* target = resolve(file);
        dangling = !target;
        // The file and folder switch to the target, so the checks and the store below apply to it
        // and not to the link.
        if (target) file = target, dir = target->parent;
    }
    std::uint32_t code = dangling ? kErrorFileNotFound : target_error(p, dir, file, false);
    if (code == 0) {
        // The file is created (or truncated) before the bytes go in, so a full disk leaves it empty.
        if (!file) file = make_child(*dir, p.parts.back(), false);
        if (!disk_full()) {
            store(*file, bytes);
            count_write();
            return;
        }
        // The file stays, emptied, with a new stamp, and the write counter is not spent.
        store(*file, {});
        code = kErrorDiskFull;
    }
    fail_log("write " + path);
    throw plat::EFCreateError(path, system_text(code));
}

namespace {

// Whether `found` is "<name>.<kind><digits>-<digits>.tmp", as the temporary files of a
// replacement are named (letters of the name compared without regard to case).
bool is_replace_temporary(const std::string& found, const std::string& name, const std::string& kind)
{
    const std::string head = lower(name) + "." + kind;
    const std::string text = lower(found);
    // The minimum length is the head plus "0-0.tmp", which is seven characters.
    if (text.size() < head.size() + 7 || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - 4, 4, ".tmp") != 0) {
        return false;
    }
    // For "app.exe.new12-3.tmp" with name "app.exe" and kind "new", the middle is "12-3".
    const std::string middle = text.substr(head.size(), text.size() - head.size() - 4);
    const auto dash = middle.find('-');
    auto digits = [](const std::string& part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // The first dash splits the middle and both sides must be all digits, so "1-2-3" fails.
    return dash != std::string::npos && digits(middle.substr(0, dash)) && digits(middle.substr(dash + 1));
}

}  // namespace

// In memory no program is still at work on a replacement: every leftover is of one that ended.
void MemoryFileSystem::remove_replace_leftovers(Node& dir, const std::string& name, bool target_exists)
{
    // The loop counts down, so erasing an entry does not shift those still to be visited.
    for (std::size_t i = dir.children.size(); i-- > 0;) {
        Node& each = *dir.children[i];
        // Folders, links and files that carry a fault are left alone.
        if (each.dir || !each.link.empty() || fault_of(each) != Fault::none) continue;
        if (is_replace_temporary(each.name, name, "new") ||
            (target_exists && is_replace_temporary(each.name, name, "old"))) {
            erase(each);
        }
    }
}

void MemoryFileSystem::replace_file(const std::string& path, const std::string& bytes)
{
    count_change();
    log.push_back("replace " + path);
    const Path p = parse(path);
    Node* dir = parent_dir(p);
    Node* file = dir ? child(*dir, p.parts.back()) : nullptr;
    // Leftovers are cleared before the error checks, so even a replacement that then fails removes
    // them.
    if (dir && !p.folder_only && !(file && file->dir)) remove_replace_leftovers(*dir, p.parts.back(), file != nullptr);
    // The temporary file is made beside the target, so a folder that takes no new entries stops
    // the replacement of an existing file too.
    std::uint32_t code = target_error(p, dir, file, true);
    if (code == 0 && disk_full()) code = kErrorDiskFull;
    // On a kill the new bytes stay in the leftover temporary beside the target, and the target
    // itself is unchanged.
    if (code == 0 && killed_now(replaces_until_kill_)) {
        const std::string leftover = parse(replace_leftover(path)).parts.back();
        Node* temp = child(*dir, leftover);
        store(temp ? *temp : *make_child(*dir, leftover, false), bytes);
        throw Killed{};
    }
    if (code == 0 && file && !file->link.empty()) {
        // As Wine does it: the link is moved aside, the new file takes its place and what was
        // moved aside is deleted, which deletes the target.
        Node* target = resolve(file);
        if (target && !target->dir) erase(*target);
        file->link.clear();
        file->dir = false;
    }
    if (code == 0) {
        // A link has been turned into a plain file above, so it is stored in place.
        if (!file) file = make_child(*dir, p.parts.back(), false);
        store(*file, bytes);
        count_write();
        return;
    }
    fail_log("replace " + path);
    throw plat::EFCreateError(path, system_text(code));
}

bool MemoryFileSystem::copy_file(const std::string& from, const std::string& to)
{
    count_change();
    const std::string line = "copy " + from + " -> " + to;
    log.push_back(line);
    const Node* source = find(parse(from));
    const Path p = parse(to);
    Node* dir = parent_dir(p);
    Node* dest = dir ? child(*dir, p.parts.back()) : nullptr;
    if (dest && !dest->link.empty()) {
        // Copied through the link; one that leads nowhere takes no copy.
        dest = resolve(dest);
        dir = dest ? dest->parent : nullptr;
    }
    const bool source_ok = source && !source->dir && fault_of(*source) != Fault::locked;
    // dest != source stops a copy onto itself, also when it is reached through a link.
    const bool dest_ok = dest != source && target_error(p, dir, dest, false) == 0;
    if (source_ok && dest_ok) {
        const bool killed = killed_now(copies_until_kill_);
        // The partial copy keeps the first half of the source: 10 bytes leave 5. A full disk then
        // returns false, while a kill throws Killed.
        if (disk_full() || killed) {
            // The copy stops part way; what it had written stays.
            if (!dest) dest = make_child(*dir, p.parts.back(), false);
            store(*dest, source->bytes.substr(0, source->bytes.size() / 2));
            if (killed) throw Killed{};
        } else {
            if (!dest) dest = make_child(*dir, p.parts.back(), false);
            store(*dest, source->bytes);
            count_write();
            return true;
        }
    }
    fail_log(line);
    return false;
}

bool MemoryFileSystem::delete_file(const std::string& path)
{
    count_change();
    log.push_back("delete " + path);
    Node* node = find(parse(path), false);
    // Folders, links and files with any fault, read-only included, are refused.
    if (node && !node->dir && node->link.empty() && fault_of(*node) == Fault::none) {
        erase(*node);
        return true;
    }
    fail_log("delete " + path);
    return false;
}

bool MemoryFileSystem::rename_file(const std::string& from, const std::string& to)
{
    count_change();
    const std::string line = "rename " + from + " -> " + to;
    log.push_back(line);
    // The source is found through links and must be a file; the destination's folder must already
    // exist. Moving the node keeps its bytes and stamp.
    Node* source = find(parse(from));
    const Path p = parse(to);
    Node* dir = parent_dir(p);
    // A read-only file can be renamed; one held open by another program cannot.
    if (source && !source->dir && fault_of(*source) != Fault::locked && dir && !child(*dir, p.parts.back()) &&
        !p.folder_only && !create_denied(*dir)) {
        reparent(*source, *dir, p.parts.back());
        return true;
    }
    fail_log(line);
    return false;
}

bool MemoryFileSystem::force_directories(const std::string& path)
{
    count_change();
    log.push_back("mkdir " + path);
    const Path p = parse(path);
    Node* node = &top_;
    for (std::size_t i = 0; i < p.parts.size(); ++i) {
        Node* next = child(*node, p.parts[i]);
        // The first part is created only when it is a drive, so a UNC server must already exist;
        // deeper folders are refused where creation is denied.
        if (!next && ((i == 0 && is_drive(p.parts[0])) || (i > 0 && !create_denied(*node)))) {
            next = make_child(*node, p.parts[i], true);
        }
        // Links are followed, so creating folders through a link to a folder succeeds.
        if (next) next = resolve(next);
        if (!next || !next->dir) {
            node = nullptr;
            break;
        }
        node = next;
    }
    // An empty path leaves node at the top and counts as a failure.
    if (node && node != &top_) return true;
    fail_log("mkdir " + path);
    return false;
}

bool MemoryFileSystem::delete_tree(Node& dir, bool only_children)
{
    while (!dir.children.empty()) {
        Node& first = *dir.children.front();
        // Deletion stops at the first link, and the entries removed before it stay removed.
        if (!first.link.empty()) return false;  // never followed, and not deleted either
        if (first.dir) {
            if (!delete_tree(first, false)) return false;  // it removed itself when it succeeded
        } else {
            if (fault_of(first) != Fault::none) return false;
            erase(first);
        }
    }
    if (only_children) return true;
    // A drive root is never deleted itself, though only_children can empty it.
    if (dir.parent == &top_ || fault_of(dir) != Fault::none) return false;
    erase(dir);
    return true;
}

bool MemoryFileSystem::delete_directory(const std::string& path, bool only_children)
{
    count_change();
    const std::string line = "rmdir " + path + (only_children ? "\\*" : "");
    log.push_back(line);
    // The last part is not followed, so a link to a folder is refused by the check below.
    Node* dir = find(parse(path), false);
    if (dir && dir->dir && dir->link.empty() && delete_tree(*dir, only_children)) return true;
    fail_log(line);
    return false;
}

std::vector<std::string> MemoryFileSystem::find_exe_files(const std::string& folder)
{
    std::vector<std::string> paths;
    const Node* dir = find(parse(folder));
    if (!dir || !dir->dir) return paths;
    // The prefix keeps the caller's spelling of the folder, and the names are added as stored;
    // only direct children are listed.
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') prefix += '\\';
    for (const auto& each : dir->children) {
        if (!each->dir && ends_with_exe(each->name)) paths.push_back(prefix + each->name);
    }
    return paths;
}

}  // namespace fakes
