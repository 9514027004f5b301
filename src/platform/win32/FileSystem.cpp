/*
 * Does the game's file work through the wide Win32 calls: paths arrive as narrow text, are widened
 * for each call, and what the system answers is narrowed again. Both checkFile and readWholeFile
 * go through openChecked, which alone decides whether a path is missing, refused or readable, and
 * which hands back an open handle only in the last case. New contents reach a file through
 * replaceFile, which writes a neighbour under a temporary name and renames it over the old one.
 * Failures come back as a result value with a short clause in why, mostly the system's own words
 * from reasonOf.
 */
#include "platform/FileSystem.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/win32/WideText.h"

std::string executableFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        // The call returns the length without the terminator when the name fits, and the whole
        // buffer size when it was cut, so only a result below the size is a complete name.
        DWORD written =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (written == 0) {
            return std::string();
        }
        if (written < buffer.size()) {
            buffer.resize(written);
            break;
        }
        buffer.resize(buffer.size() * 2);  // the name was cut: try again with more room
        // Doubling from 260 reaches 16640 as the last size tried; the next, 33280, is over the
        // limit and ends the loop with an empty result.
        if (buffer.size() > 32768) {
            return std::string();
        }
    }
    std::string path = narrow(buffer.data(), static_cast<int>(buffer.size()));
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    // "C:/game.exe" keeps the drive's own slash.
    return path.substr(0, slash == 2 && path[1] == ':' ? 3 : slash);
}

// A folder's read-only attribute says nothing on Windows; a file made and dropped there does.
bool isWritableFolder(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    std::wstring probe = widen(folder.c_str());
    probe += L"\\.talvrin-write-" + std::to_wstring(GetCurrentProcessId());
    // CREATE_NEW never touches a file that is already there, and the process id in the name keeps
    // two running copies apart. Closing the handle is what deletes the probe.
    HANDLE file = CreateFileW(
        probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

std::string environmentText(const char* name) {
    std::wstring wideName = widen(name);
    // Asked without a buffer, the call counts the terminator; the second call does not. A second
    // result of needed or more therefore means the variable grew in between, and an empty variable
    // gives the same empty string as one that is not set.
    DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (needed == 0) {
        return std::string();
    }
    std::vector<wchar_t> value(needed);
    DWORD written = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    if (written == 0 || written >= needed) {
        return std::string();
    }
    return narrow(value.data(), static_cast<int>(written));
}

namespace {

// The system's words for the error, as a clause of the game's own line: "access is denied".
std::string reasonOf(DWORD error) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores the address of its own buffer in text,
    // hence the cast of a pointer to the pointer; that buffer must go back through LocalFree.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 && text != nullptr ? narrow(text, static_cast<int>(length))
                                                       : "error " + std::to_string(error);
    if (text != nullptr) LocalFree(text);
    // "Access is denied." with its line end becomes "access is denied", ready to stand inside a
    // longer sentence.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') {
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    }
    return reason;
}

// Returns false so that a caller can report and leave in one statement. The error is passed by
// value, so it is read before reasonOf makes system calls that could change it.
bool failWith(std::string* why, DWORD error) {
    if (why != nullptr) *why = reasonOf(error);
    return false;
}

}  // namespace

namespace {

// The file open for reading, if it is one the game may read: a plain file of at most maxBytes.
FileRead openChecked(const std::string& path, size_t maxBytes, std::string& why, HANDLE& in,
                     LARGE_INTEGER& size) {
    why.clear();
    in = INVALID_HANDLE_VALUE;
    const std::wstring wide = widen(path.c_str());
    if (wide.empty()) {
        why = "no such file";
        return FileRead::Missing;
    }
    // A folder is looked for first, because opening one with the flags below would fail with a
    // mere denial of access.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        why = "a folder is in its place";
        return FileRead::Refused;
    }
    // No one else may write or delete it while it is read.
    in = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        // Kept at once, since the calls inside reasonOf may overwrite the thread's last error.
        const DWORD error = GetLastError();
        why = reasonOf(error);
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Missing
                                                                              : FileRead::Refused;
    }
    // A device or a pipe can open without error, so the kind of handle is checked as well. The
    // size must also stay below MAXDWORD, so that readWholeFile can ask for one byte more and
    // still fit a DWORD.
    if (GetFileType(in) != FILE_TYPE_DISK) {
        why = "not a plain file";
    } else if (!GetFileSizeEx(in, &size) || size.QuadPart < 0) {
        why = reasonOf(GetLastError());
    } else if (static_cast<unsigned long long>(size.QuadPart) > maxBytes ||
               size.QuadPart >= static_cast<LONGLONG>(MAXDWORD)) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        // The one way out with the handle still open: the caller has to close it.
        return FileRead::Read;
    }
    CloseHandle(in);
    in = INVALID_HANDLE_VALUE;
    return FileRead::Refused;
}

}  // namespace

// Opens and measures the file but reads nothing, so the answer holds only for the moment of the
// call.
FileRead checkFile(const std::string& path, size_t maxBytes, std::string& why) {
    HANDLE in = INVALID_HANDLE_VALUE;
    LARGE_INTEGER size{};
    const FileRead result = openChecked(path, maxBytes, why, in, size);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    return result;
}

// The bytes are filled only when the result is Read and are empty otherwise. The hook afterOpen
// runs once the size is known and the file is held open, before the first byte is read.
FileRead readWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                       std::string& why, const std::function<void()>& afterOpen) {
    bytes.clear();
    HANDLE in = INVALID_HANDLE_VALUE;
    LARGE_INTEGER size{};
    FileRead result = openChecked(path, maxBytes, why, in, size);
    if (result != FileRead::Read) return result;
    {
        if (afterOpen) afterOpen();
        const DWORD expected = static_cast<DWORD>(size.QuadPart);
        // For a file measured at 100 bytes, 101 are asked for: exactly 100 must come back, and
        // either more or fewer counts as a change.
        bytes.resize(static_cast<size_t>(expected) + 1);
        DWORD got = 0;
        // One byte past the size: a file that grew meanwhile is noticed too.
        if (!ReadFile(in, bytes.data(), expected + 1, &got, nullptr)) {
            why = reasonOf(GetLastError());
            result = FileRead::Refused;
        } else if (got != expected) {
            why = "it changed while it was read";
            result = FileRead::Refused;
        }
        bytes.resize(result == FileRead::Read ? expected : 0);
    }
    CloseHandle(in);
    if (result != FileRead::Read) bytes.clear();
    return result;
}

// A file whose attributes cannot be had, a missing one for instance, counts as not read-only.
bool isReadOnlyFile(const std::string& file) {
    const DWORD attributes = GetFileAttributesW(widen(file.c_str()).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// An existing file at the new name is replaced. Without leave to copy, a move to another volume
// fails.
bool renameFile(const std::string& from, const std::string& to, std::string* why) {
    if (MoveFileExW(widen(from.c_str()).c_str(), widen(to.c_str()).c_str(),
                    MOVEFILE_REPLACE_EXISTING)) {
        return true;
    }
    return failWith(why, GetLastError());
}

// The file's name leads to the old contents until the new ones are complete. The temporary file
// lies in the same folder, so the last step is a rename within one volume.
bool replaceFile(const std::string& file, const std::string& bytes, std::string* why) {
    const std::wstring target = widen(file.c_str());
    if (target.empty()) return failWith(why, ERROR_INVALID_NAME);
    if (bytes.size() > MAXDWORD) return failWith(why, ERROR_FILE_TOO_LARGE);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (why != nullptr) *why = "a folder is in its place";
        return false;
    }
    // Atomic, so that two threads saving at once get different temporary names.
    static std::atomic<unsigned> serial{0};
    std::wstring temporary;
    HANDLE out = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 8 && out == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = target + L".new-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(serial++);
        out = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name already taken is worth another try with the next serial; any other error
        // would come back each time.
        if (out == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            return failWith(why, GetLastError());
        }
    }
    if (out == INVALID_HANDLE_VALUE) return failWith(why, ERROR_FILE_EXISTS);
    const DWORD size = static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    DWORD error = 0;
    // An empty text skips the write and still replaces the file, with one of no bytes. A short
    // write that left no error code is reported as a full disk.
    if (size != 0 && (!WriteFile(out, bytes.data(), size, &written, nullptr) || written != size)) {
        error = GetLastError();
        if (error == 0) error = ERROR_DISK_FULL;
    }
    // On disk before the rename, or a crash could leave the name on an empty file.
    if (error == 0 && !FlushFileBuffers(out)) error = GetLastError();
    // The handle shares nothing, so it must be closed before the file can be renamed. A failure to
    // close does not hide an earlier error.
    if (!CloseHandle(out) && error == 0) error = GetLastError();
    if (error == 0 && !MoveFileExW(temporary.c_str(), target.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
    }
    if (error == 0) return true;
    // The temporary file is removed after a failure in any step, after its handle has been closed.
    DeleteFileW(temporary.c_str());
    return failWith(why, error);
}

bool windowsFileRules() { return true; }
