#include "platform/FileSystem.h"

#include <windows.h>

#include <atomic>
#include <vector>

#include "platform/win32/WideText.h"

std::string executableFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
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

bool replaceFile(const std::string& file, const std::string& bytes) {
    const std::wstring target = widen(file.c_str());
    if (target.empty() || bytes.size() > MAXDWORD) {
        return false;
    }
    static std::atomic<unsigned> serial{0};
    std::wstring temporary;
    HANDLE out = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 8 && out == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = target + L".new-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(serial++);
        out = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            return false;
        }
    }
    if (out == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD size = static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    bool ok =
        size == 0 || (WriteFile(out, bytes.data(), size, &written, nullptr) && written == size);
    // On disk before the rename, or a crash could leave the name on an empty file.
    ok = ok && FlushFileBuffers(out);
    ok = CloseHandle(out) && ok;
    if (ok && MoveFileExW(temporary.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DeleteFileW(temporary.c_str());
    return false;
}

bool windowsFileRules() { return true; }
