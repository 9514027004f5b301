#pragma once
// The few file-system questions that need the system's own calls.
#include <cstddef>
#include <functional>
#include <string>

// The folder of the running program, absolute and '/' separated; empty if the system cannot say.
std::string executableFolder();
// Whether the program may create files in the folder.
bool isWritableFolder(const std::string& folder);
// An environment variable as UTF-8; empty when unset.
std::string environmentText(const char* name);
// What reading a whole file came to. A file that is not there is Missing; anything else that
// keeps its bytes from the game (a folder in its place, no read right, more bytes than its kind
// may have, a file that changed while it was read) is Refused, with the reason.
enum class FileRead { Read, Missing, Refused };

// The whole file, at most maxBytes of it; never throws. `why` says what went wrong when the
// result is not Read. `afterOpen` runs once the file is open (tests change the file there).
FileRead readWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                       std::string& why, const std::function<void()>& afterOpen = {});
// Whether readWholeFile would take the file, without reading it: for files that a library reads
// itself.
FileRead checkFile(const std::string& path, size_t maxBytes, std::string& why);
// The same two for the game's own files: a refused one is said in one line on standard error,
// naming the file and the reason, once a run.
FileRead readGameFile(const std::string& path, size_t maxBytes, std::string& bytes);
FileRead checkGameFile(const std::string& path, size_t maxBytes);

// Writes the bytes to a new file in the file's folder and renames it over the file, so that a
// reader or a failed write never meets half of them. False when it could not, with the file as
// it was and the reason in `why` ("no space left on device").
bool replaceFile(const std::string& file, const std::string& bytes, std::string* why = nullptr);
// Whether the file is marked read-only (on Linux: no write bit at all, or none for this user),
// so that the game leaves it alone even where a rename could replace it.
bool isReadOnlyFile(const std::string& file);
// Renames a file to a new name; false, with the reason, when it could not.
bool renameFile(const std::string& from, const std::string& to, std::string* why = nullptr);
// The facts chooseGamePaths needs (platform/Paths.h) is built from these; true on Windows.
bool windowsFileRules();
