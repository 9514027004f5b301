// The file faults that need the system itself: rights that only an ordinary user meets (root
// ignores them), a pipe where a file belongs, and a full disk. Each runs in a child process,
// which may give up root or mount a disk of its own without touching the test program.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Profile.h"

namespace {

namespace fs = std::filesystem;

constexpr int SKIPPED = 77;
constexpr uid_t NOBODY = 65534;

// Runs the check in a child; its exit code: 0 passed, SKIPPED, anything else failed (the child
// says what on standard error).
int inChild(const std::function<int()>& check) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) _exit(check());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Gives up root for an ordinary user; false where that cannot be done.
bool becomeOrdinaryUser() {
    if (geteuid() != 0) return true;
    return setgid(NOBODY) == 0 && setuid(NOBODY) == 0;
}

int failed(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    return 1;
}

class SystemFileFaults : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        folder = fs::temp_directory_path() /
                 ("talvrin-sysfaults-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        fs::create_directories(folder);
        // The ordinary user may look into it and write there.
        fs::permissions(folder, fs::perms::all);
    }
    void TearDown() override {
        std::error_code ignored;
        umount2(folder.c_str(), MNT_DETACH);
        fs::remove_all(folder, ignored);
    }
    std::string file(const char* name) const { return (folder / name).string(); }
    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static void expectPassed(int code) {
        if (code == SKIPPED) GTEST_SKIP() << "an ordinary user cannot be made here";
        EXPECT_EQ(code, 0);
    }

    fs::path folder;
};

TEST_F(SystemFileFaults, AFileWithoutReadRightIsRefusedWithTheReason) {
    const std::string path = file("TileMap2.best");
    write(path, "bytes");
    chmod(path.c_str(), 0);
    expectPassed(inChild([&] {
        if (!becomeOrdinaryUser()) return SKIPPED;
        std::string bytes, why;
        if (readWholeFile(path, 100, bytes, why) != FileRead::Refused) return failed("read");
        if (why != "permission denied") return failed("why: " + why);
        if (checkFile(path, 100, why) != FileRead::Refused) return failed("checked");
        // Settings from such a file are the defaults.
        if (readProfileInt("Server", "Port", 9999, path.c_str()) != 9999) return failed("port");
        return 0;
    }));
}

TEST_F(SystemFileFaults, APipeWhereAFileBelongsNeverHoldsTheGame) {
    const std::string path = file("Config.ini");
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    std::string bytes, why;
    // Nobody writes the pipe: a read that waited for it would never end.
    EXPECT_EQ(readWholeFile(path, 100, bytes, why), FileRead::Refused);
    EXPECT_EQ(why, "not a plain file");
    EXPECT_EQ(readProfileString("Server", "IP", "127.0.0.1", 15, path.c_str()), "127.0.0.1");
}

TEST_F(SystemFileFaults, AFileAnOrdinaryUserMayNotWriteIsReadOnly) {
    const std::string path = file("Config.ini");
    write(path, "[Server]\nIP=10.1.2.3\n");
    chmod(path.c_str(), 0644);  // root's, readable by all
    expectPassed(inChild([&] {
        if (!becomeOrdinaryUser()) return SKIPPED;
        if (!isReadOnlyFile(path)) return failed("not read-only");
        std::string why;
        if (writeProfileStrings("Server", {{"IP", "1.2.3.4"}}, path.c_str(), &why) !=
            ProfileWriteResult::ReadOnly) {
            return failed("written: " + why);
        }
        return 0;
    }));
    std::string bytes, why;
    ASSERT_EQ(readWholeFile(path, 100, bytes, why), FileRead::Read);
    EXPECT_EQ(bytes, "[Server]\nIP=10.1.2.3\n");
}

TEST_F(SystemFileFaults, AFolderAnOrdinaryUserMayNotWriteKeepsTheOldFile) {
    const std::string path = file("TileMap2.best");
    write(path, "old run");
    chmod(folder.c_str(), 0755);
    expectPassed(inChild([&] {
        if (!becomeOrdinaryUser()) return SKIPPED;
        std::string why;
        if (replaceFile(path, "new run", &why)) return failed("replaced");
        if (why != "permission denied") return failed("why: " + why);
        return 0;
    }));
    std::string bytes, why;
    ASSERT_EQ(readWholeFile(path, 100, bytes, why), FileRead::Read);
    EXPECT_EQ(bytes, "old run");
}

TEST_F(SystemFileFaults, AFullDiskKeepsTheOldFileAndSaysSo) {
    const std::string path = file("TileMap2.best");
    // A disk of 64 KiB of the child's own, in a mount namespace of its own.
    expectPassed(inChild([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return SKIPPED;
        }
        write(path, "old run");
        std::string why;
        if (replaceFile(path, std::string(256 * 1024, 'r'), &why)) return failed("replaced");
        if (why != "no space left on device") return failed("why: " + why);
        std::string bytes;
        if (readWholeFile(path, 100, bytes, why) != FileRead::Read || bytes != "old run") {
            return failed("the old file is lost");
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename() != "TileMap2.best")
                return failed("left " + entry.path().string());
        }
        return 0;
    }));
}

}  // namespace
