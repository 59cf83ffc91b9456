// The display that ends while a game runs (a logout with the window hidden):
// the launcher ends with status 1 at once, and leaves no run files behind.
#include "support/fixtures.h"
#include "support/menu_fixture.h"
#include "support/window_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

// An X server of the test's own, on a display number it picks itself.
class PrivateDisplay {
public:
    // Every failure here leaves name_ empty, which is what the test asserts on. Otherwise the
    // server reports its number on descriptor 3, so "7" and a line feed become ":7".
    PrivateDisplay() {
        int ends[2];
        if (pipe(ends) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr};
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // With this write end left open, a server that dies early would give no end of file, and
        // the loop below would sit out its 10 s poll.
        close(ends[1]);
        std::string number;
        pollfd ready = {ends[0], POLLIN, 0};
        char c;
        while (pid_ > 0 && poll(&ready, 1, 10000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n') number += c;
        close(ends[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~PrivateDisplay() {
        if (pid_ <= 0) return;
        // The server may already be dead from the script's kill. Until waitpid reaps it the id
        // stays taken, so the signal can't hit another process.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& name() const { return name_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

std::atomic<bool> menu_shown{false};

TEST(WindowDisplayLoss, TheDisplayEndsDuringADosGame) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no Xvfb";
    TempDir dir, temporary;
    DataFileParts parts;
    for (const char* name : FIXTURE_NAMES) parts.name_lines += std::string(name) + "\r\n";
    write_file(dir.file("brk2lnch.dat"), build_data_file(parts));
    std::string config;
    for (int line = 1; line <= 20; ++line) config += "key" + std::to_string(line) + std::string(16, ' ') + "0\r\n";
    write_file(dir.file("DEFAULT.CFG"), config);
    write_file(dir.file("doom2.exe"), "MZ" + std::string(62, '\0'));
    // DOSBox's stand-in ends the X server while it "runs the game".
    write_file(dir.file("dosbox"),
               "#!/bin/sh\ncase \" $* \" in *\" -printconf \"*) exit 0;; esac\n"
               "kill " +
                   std::to_string(display.pid()) + "\nsleep 1\nexit 0\n");
    // The script is started as a program, so it needs the execute bit.
    chmod(dir.file("dosbox").c_str(), 0755);

    const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "BRK2LNCH_DOSBOX", "TMPDIR"};
    // An optional keeps an unset variable apart from an empty one, so that the first is unset
    // again afterwards.
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names)
        saved.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("BRK2LNCH_DOSBOX", dir.file("dosbox").c_str(), 1);
    setenv("TMPDIR", temporary.path().c_str(), 1);
    menu_shown = false;
    auto start = std::chrono::steady_clock::now();
    WindowRun run = run_in_window(
        {"-skip"}, dir.path(),
        [](const window::Drawn& drawn) {
            std::string status;
            // Row index 16 is the 17th line, where the menu's status stands.
            for (const pc::Cell& cell : drawn.display->text[16]) status += static_cast<char>(cell.character);
            if (status.find("Warp to level:") != std::string::npos) menu_shown = true;
        },
        [] {
            wait_for([] { return menu_shown.load(); });
            tap_key(SDL_SCANCODE_R);
        },
        20000);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (size_t i = 0; i < saved.size(); ++i) saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_LT(seconds, 10);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.path()))
        left.push_back(entry.path().filename().string());
    // Comparing the names, not a count, makes a failure print what was left.
    EXPECT_EQ(left, std::vector<std::string>{});
}

}  // namespace
