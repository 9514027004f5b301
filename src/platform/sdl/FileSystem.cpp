/*
 * Answers questions about files and folders and reads or replaces whole files through POSIX calls,
 * turning a failed call's errno into a short clause for the caller's own message. Checking and
 * reading share one opening step, which accepts a plain file within a byte limit and tells a
 * missing file from a refused one. Replacing writes a temporary file beside the target and renames
 * it over the target last, so a failure before that leaves the old contents in place. The one
 * thing kept between calls is a counter that keeps temporary names apart.
 */
#include "platform/FileSystem.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

std::string executableFolder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) {
        // Empty stands for an unknown folder, and isWritableFolder answers false for it.
        return std::string();
    }
    // SDL's path ends in a slash and is ours to free: "/opt/game/" becomes "/opt/game", while "/"
    // keeps its only character.
    std::string folder = base;
    SDL_free(base);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool isWritableFolder(const std::string& folder) {
    // Creating a file in a folder takes search permission as well as write permission, hence X_OK.
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

namespace {

// "no space left on device": the system's words, as a clause of the game's own line.
std::string reasonOf(int error) {
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// The result is false in every case, so a caller can report and return in one statement; a null
// why drops the reason.
bool failWith(std::string* why, int error) {
    if (why != nullptr) *why = reasonOf(error);
    return false;
}

// The file open for reading, if it is one the game may read: a plain file of at most maxBytes.
FileRead openChecked(const std::string& path, size_t maxBytes, std::string& why, int& in,
                     struct stat& facts) {
    why.clear();
    // Non-blocking, so that a pipe or a device where the file belongs cannot hold the game.
    in = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0) {
        // Saved first, because building the text may itself change errno.
        const int error = errno;
        why = reasonOf(error);
        // ENOTDIR means that a parent in the path is a file, so nothing can exist under that name:
        // missing, not refused.
        return error == ENOENT || error == ENOTDIR ? FileRead::Missing : FileRead::Refused;
    }
    // Asked of the descriptor, not the path, so the facts belong to the file that was opened even
    // if the name moves to another one.
    if (fstat(in, &facts) != 0) {
        why = reasonOf(errno);
    } else if (S_ISDIR(facts.st_mode)) {
        why = "a folder is in its place";
    } else if (!S_ISREG(facts.st_mode)) {
        why = "not a plain file";
    } else if (static_cast<uint64_t>(facts.st_size) > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        // Only here does the descriptor stay open, and the caller has to close it; a refusal
        // leaves in at -1.
        return FileRead::Read;
    }
    close(in);
    in = -1;
    return FileRead::Refused;
}

}  // namespace

FileRead checkFile(const std::string& path, size_t maxBytes, std::string& why) {
    int in = -1;
    struct stat facts {};
    const FileRead result = openChecked(path, maxBytes, why, in, facts);
    if (in >= 0) close(in);
    return result;
}

FileRead readWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                       std::string& why, const std::function<void()>& afterOpen) {
    bytes.clear();
    int in = -1;
    struct stat facts {};
    FileRead result = openChecked(path, maxBytes, why, in, facts);
    if (result != FileRead::Read) return result;
    {
        // Runs after the size is taken and before the first read, so a change of size made here is
        // caught below.
        if (afterOpen) afterOpen();
        const size_t expected = static_cast<size_t>(facts.st_size);
        bytes.resize(expected);
        size_t done = 0;
        // One byte past the size: a file that grew meanwhile is noticed too.
        char extra = 0;
        // With 10 bytes expected, the reads fill 0 to 9 and the next goes to extra: end of file
        // leaves done at 10, one more byte makes it 11 and the file is refused. A file cut to 6
        // ends with done at 6 and is refused too. An empty file goes straight to extra.
        for (;;) {
            char* to = done < expected ? &bytes[done] : &extra;
            const size_t room = done < expected ? expected - done : 1;
            const ssize_t got = read(in, to, room);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                why = reasonOf(errno);
                result = FileRead::Refused;
                break;
            }
            if (got == 0) break;
            done += static_cast<size_t>(got);
            if (done > expected) break;
        }
        if (result == FileRead::Read && done != expected) {
            why = "it changed while it was read";
            result = FileRead::Refused;
        }
    }
    close(in);
    // A refused read hands out no partial contents.
    if (result != FileRead::Read) bytes.clear();
    return result;
}

bool isReadOnlyFile(const std::string& file) {
    struct stat facts {};
    if (stat(file.c_str(), &facts) != 0) return false;
    // The mode bits are looked at first because access lets root write even to a file without any
    // write bit.
    return (facts.st_mode & 0222) == 0 || access(file.c_str(), W_OK) != 0;
}

bool renameFile(const std::string& from, const std::string& to, std::string* why) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    return failWith(why, errno);
}

bool replaceFile(const std::string& file, const std::string& bytes, std::string* why) {
    // Through a link the file it names is replaced, and the link stays.
    std::string target = file;
    // For a file that does not exist yet realpath gives null, and the name as passed stays the
    // target.
    if (char* real = realpath(file.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat old {};
    const bool existed = stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) {
        if (why != nullptr) *why = "a folder is in its place";
        return false;
    }
    static std::atomic<unsigned> serial{0};
    std::string temporary;
    int out = -1;
    // Process id and serial give names like "a.ini.new-412-0". O_EXCL refuses to reuse a leftover
    // file, and only that refusal leads to another try with the next serial.
    for (int attempt = 0; attempt < 8 && out < 0; ++attempt) {
        temporary = target + ".new-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST) return failWith(why, errno);
    }
    if (out < 0) return failWith(why, EEXIST);
    int error = 0;
    // The new file takes over the old one's permissions; without an old one it keeps 0666 less the
    // umask.
    if (existed && fchmod(out, old.st_mode & 07777) != 0) error = errno;
    for (size_t done = 0; error == 0 && done < bytes.size();) {
        const ssize_t wrote = write(out, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // A write that takes nothing counts as a full disk, or the loop would not end.
            error = wrote < 0 ? errno : ENOSPC;
        } else {
            done += static_cast<size_t>(wrote);
        }
    }
    // On disk before the rename, or a crash could leave the name on an empty file.
    if (error == 0 && fsync(out) != 0) error = errno;
    // Closed whatever happened before, as it can report a late write error; an earlier error keeps
    // its place as the reason.
    if (close(out) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error == 0) return true;
    unlink(temporary.c_str());
    return failWith(why, error);
}

bool windowsFileRules() { return false; }
