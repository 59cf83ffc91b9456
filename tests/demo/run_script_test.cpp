// SPDX-License-Identifier: GPL-2.0-or-later
// `./run demo` itself, in a copy of the script whose tree holds a built
// launcher that only says it ran, with stand-ins on PATH for the package
// tools and cmake that log what they were asked.
#include "support/child_process.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

void write_program(const std::string& path, const std::string& body) {
    write_file(path, "#!/bin/bash\n" + body);
    chmod(path.c_str(), 0755);
}

class RunDemo : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(RUN_SCRIPT, tree_.file("run"));
        fs::create_directories(tree_.file("build/demo-game"));
        fs::create_directories(tree_.file("build/demo-game-standin"));
        // The cache file stands for a configured build tree; BuildsOnlyTheLauncherAndTheGameFolder
        // removes it for the other case.
        write_file(tree_.file("build/CMakeCache.txt"), "");
        // Prints its arguments and the last part of its working directory, as in "launcher ran
        // -skip in demo-game", which tells the tests the folder chosen.
        write_program(tree_.file("build/brk2lnch"), "echo \"launcher ran $* in ${PWD##*/}\"\n");
        fs::create_directory(tools_.file("bin"));
        // Everything is installed but the engine (until the test says it
        // is); the machine is root's.
        write_program(tools_.file("bin/dpkg-query"), "[ -e " + tools_.file("engine-installed") +
                                                         " ] || case \"${!#}\" in chocolate-doom|freedoom) exit 1;; "
                                                         "esac\necho 'install ok installed'\n");
        write_program(tools_.file("bin/id"), "echo 0\n");
        // The call is logged before the marker is tested, so a failing install is counted too; the
        // test comes last because its result is the exit status.
        write_program(tools_.file("bin/apt-get"),
                      "echo \"apt-get $*\" >>" + log() + "\n[ ! -e " + tools_.file("apt-fails") + " ]\n");
        write_program(tools_.file("bin/cmake"), "echo \"cmake $*\" >>" + log() + "\n");
    }

    ChildRun run_demo(std::optional<std::string> display = std::nullopt) {
        ChildOptions options;
        options.environment = {{"PATH", tools_.file("bin") + ":/usr/bin:/bin"},
                               {"DISPLAY", display},
                               {"WAYLAND_DISPLAY", std::nullopt},
                               {"SDL_VIDEODRIVER", std::nullopt}};
        return run_child({"/bin/bash", tree_.file("run"), "demo", "-skip"}, options);
    }
    std::string log() const { return tools_.file("log"); }

    TempDir tree_, tools_;
};

TEST_F(RunDemo, FailedEngineInstallIsTriedAgainAndExplained) {
    write_file(tools_.file("apt-fails"), "");
    ChildRun first = run_demo();
    EXPECT_NE(first.out.find("launcher ran -skip"), std::string::npos) << first.out << first.err;
    EXPECT_NE(first.out.find("tries again next time; to install them by hand:\n"
                             "  apt-get install chocolate-doom freedoom\n"),
              std::string::npos)
        << first.out;

    fs::remove(tools_.file("apt-fails"));
    ChildRun second = run_demo();
    EXPECT_NE(second.out.find("launcher ran -skip"), std::string::npos) << second.out << second.err;
    EXPECT_EQ(second.out.find("by hand"), std::string::npos) << second.out;
    std::string calls = read_file(log());
    size_t installs = 0;
    for (size_t at = 0; (at = calls.find("apt-get update", at)) != std::string::npos; ++at) ++installs;
    EXPECT_EQ(installs, 2u) << calls;
}

// The benchmarks are not built for the demo, configured or not.
TEST_F(RunDemo, BuildsOnlyTheLauncherAndTheGameFolder) {
    for (bool configured : {true, false}) {
        if (!configured) fs::remove(tree_.file("build/CMakeCache.txt"));
        fs::remove(log());
        ChildRun run = run_demo();
        EXPECT_NE(run.out.find("launcher ran -skip"), std::string::npos) << run.out << run.err;
        std::string calls = read_file(log());
        std::string builds;
        for (size_t at = 0; (at = calls.find("cmake --build", at)) != std::string::npos; ++at)
            builds += calls.substr(at, calls.find('\n', at) - at) + "\n";
        std::string only_the_demo = " --target brk2lnch demo_game\n";
        // An equal first and last match allows one build line or none; ends_with then rules out
        // none.
        EXPECT_EQ(builds.find("cmake --build"), builds.rfind("cmake --build")) << calls;
        EXPECT_TRUE(builds.ends_with(only_the_demo)) << calls;
    }
}

// The engine's folder where the engine can open its window; the stand-in's
// otherwise.
TEST_F(RunDemo, TheEnginesFolderWithADisplayAndTheEngineTheStandInsOtherwise) {
    const struct {
        bool display, engine;
        const char* folder;
    } cases[] = {
        {true, true, "demo-game"},
        {false, true, "demo-game-standin"},
        {true, false, "demo-game-standin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Both branches of ?: must be void, hence the cast of remove's bool.
        c.engine ? write_file(tools_.file("engine-installed"), "") : (void)fs::remove(tools_.file("engine-installed"));
        ChildRun run = run_demo(c.display ? std::optional<std::string>(":7") : std::nullopt);
        // The newline matters: "demo-game" alone would also match "demo-game-standin".
        EXPECT_NE(run.out.find("launcher ran -skip in " + std::string(c.folder) + "\n"), std::string::npos)
            << run.out << run.err;
    }
}

}  // namespace
