// SPDX-License-Identifier: GPL-2.0-or-later
// The Run under faults from outside, in a real terminal emulator: a file
// size limit during the DEFAULT.CFG update; signals, stops and a priority
// change while DOSBox (a stand-in script) runs. After each the terminal is
// plain again, nothing of the launcher's runs on, the run's temporary
// folder is gone and DEFAULT.CFG has no byte changed outside the four lines.
#include "e2e/pty_screen.h"
#include "launch/game_folder.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using e2e::PtyScreen;
using namespace std::chrono_literals;

const std::string PROMPT = "Press any key continue...";
constexpr const char* GAME_SIGNALS_RECORD = "game-signals.txt";

bool menu_ready(const PtyScreen& s) { return s.has_text(4, 17, "Warp to level: 1") && s.has_text(45, 13, "∞"); }
bool at_prompt(const PtyScreen& s) { return s.find_text(PROMPT).has_value(); }

void expect_terminal_plain(const PtyScreen& s) {
    EXPECT_TRUE(s.modes().cursor_visible) << s.describe();
    EXPECT_EQ(s.modes().mouse_reporting, 0) << s.describe();
    e2e::LineDiscipline d = s.line_discipline();
    EXPECT_TRUE(d.canonical && d.echo && d.signals) << "raw mode left behind";
}

// The launcher started by a shell that first runs `setup` (a limit, say).
e2e::Launch shell_launch(const std::string& directory, const std::string& setup) {
    e2e::Launch launch;
    launch.program = "/bin/sh";
    launch.arguments = {"-c", setup + " && exec '" + std::string(e2e::launcher_binary) + "' -skip -1"};
    launch.directory = directory;
    return launch;
}

// The ignored-signals mask of a process, from its /proc status line.
unsigned long long ignored_signals(const std::string& status) {
    size_t at = status.find("SigIgn:");
    return at == std::string::npos ? ~0ull : std::strtoull(status.c_str() + at + 7, nullptr, 16);
}

// 988 bytes in 10 lines: the 9 lines of padding take it past 1024 bytes.
std::string ten_long_lines() {
    std::string file = doom_config_lines(9), tenth = "key_straferight\t\t52";
    return file + tenth + std::string(988 - file.size() - tenth.size() - 2, ' ') + "\r\n";
}

TEST(RunFaults, AFileSizeLimitLeavesThePaddingOutSaysSoAndTheGameStillRuns) {
    TempDir dir;
    write_standard_data_file(dir.path());
    const std::string before = ten_long_lines();
    ASSERT_EQ(before.size(), 988u);
    write_file(dir.file("DEFAULT.CFG"), before);
    write_stand_in_game(dir.file("doom2.exe"), dir.path(),
                        "grep SigIgn /proc/$$/status > '" + dir.file(GAME_SIGNALS_RECORD) + "'\nexit 0");
    PtyScreen s(shell_launch(dir.path(), "ulimit -f 1"));
    ASSERT_TRUE(s.wait_until(menu_ready)) << s.describe();
    s.send("r");
    ASSERT_TRUE(s.wait_until(at_prompt)) << s.describe();
    EXPECT_EQ(s.row_text(1), "DEFAULT.CFG not saved: File too large") << s.describe();
    // The limit's signal has its default action again in the game.
    EXPECT_EQ(ignored_signals(read_file(dir.file(GAME_SIGNALS_RECORD))) & (1ull << (SIGXFSZ - 1)), 0u)
        << read_file(dir.file(GAME_SIGNALS_RECORD));
    s.send(" ");
    auto status = s.wait_exit();
    ASSERT_TRUE(status) << s.describe();
    EXPECT_TRUE(status->exited && status->code == 0) << s.describe();
    expect_terminal_plain(s);
    EXPECT_EQ(read_file(dir.file("DEFAULT.CFG")),
              with_lines(before, {{2, "sfx_volume 15 \n"}, {3, "music_volume 15 \n"}}));
}

// The state letter of a process (R, S, T, Z, ...); 0 when it is gone.
char process_state(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && stat.size() > name_end + 2 ? stat[name_end + 2] : 0;
}

// Gone, or a zombie that nobody reaps yet; a loaded machine may take a while.
bool process_ended(const std::string& pid) {
    for (int i = 0; i < 500; ++i, std::this_thread::sleep_for(20ms))
        if (char state = process_state(pid); state == 0 || state == 'Z') return true;
    return false;
}

// A DOS doom2.exe, with a shell script in DOSBox's place that writes its
// process id to DOSBOX_PID and then runs `run`.
class DosboxFaults : public ::testing::Test {
protected:
    static constexpr const char* DOSBOX_PID = "dosbox.pid";

    void SetUp() override {
        write_standard_data_file(dir.path());
        write_file(dir.file("DEFAULT.CFG"), doom_default_config());
        std::filesystem::copy_file(DOS_STAND_IN, dir.file("DOOM2.EXE"));
    }
    void TearDown() override {
        // A stand-in left running by a failing test is not left for good.
        if (std::filesystem::exists(stand_ins.file(DOSBOX_PID)) && !process_ended(dosbox_pid()))
            kill(std::stoi(dosbox_pid()), SIGKILL);
    }

    // `printconf` answers -printconf (a file name, or nothing); only the run
    // writes DOSBOX_PID unless it does too.
    void stand_in_dosbox(const std::string& run, const std::string& printconf = "exit 0") {
        std::filesystem::remove(stand_ins.file(DOSBOX_PID));
        std::string script = stand_ins.file("dosbox");
        write_file(script, "#!/bin/sh\nif [ \"$1\" = -printconf ]; then\n" + printconf + "\nexit 0\nfi\necho $$ > '" +
                               stand_ins.file(DOSBOX_PID) + "'\n" + run + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    e2e::Launch launch(const std::vector<std::string>& arguments = {"-skip", "-1"}) const {
        e2e::Launch launch;
        launch.arguments = arguments;
        launch.directory = dir.path();
        launch.environment = {{"SDL_VIDEODRIVER", "dummy"},
                              {"HOME", home.path()},
                              {"TMPDIR", temporary.path()},
                              {"BRK2LNCH_DOSBOX", stand_ins.file("dosbox")}};
        return launch;
    }

    // R, and the stand-in started.
    void run_dosbox(PtyScreen& s) {
        ASSERT_TRUE(s.wait_until(menu_ready)) << s.describe();
        s.send("r");
        ASSERT_TRUE(s.wait_until([&](const PtyScreen&) { return !read_file(stand_ins.file(DOSBOX_PID)).empty(); }))
            << s.describe();
    }
    std::string dosbox_pid() const {
        std::string pid = read_file(stand_ins.file(DOSBOX_PID));
        return pid.substr(0, pid.find('\n'));
    }

    void expect_nothing_left() {
        EXPECT_TRUE(process_ended(dosbox_pid())) << "DOSBox runs on";
        EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << "the run's folder is left";
        EXPECT_EQ(read_file(dir.file("DEFAULT.CFG")), launched_config());
    }

    TempDir dir, home, temporary, stand_ins;
};

// The shell's only child: the launcher it started.
pid_t launcher_of(pid_t shell) {
    std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
    pid_t child = -1;
    children >> child;
    return child;
}

// A doom2.exe that starts the engine as a child of its own and waits for
// it, as a wrapper script does: SIGTERM to the launcher ends the engine as
// well as the script (or kills both, when they will not end), and then
// the launcher; the shell that started the launcher goes on, whether the launcher is a job of its own or shares the
// shell's process group. The shell holds the terminal's session, as a
// player's does, so that the end of the session does not hang the engine up
// instead.
TEST(RunFaults, SigtermDuringAWrapperGameEndsTheEngineItStarted) {
    const struct {
        const char* name;
        std::string job_control, game_start, pipe_to = "";
    } cases[] = {
        {"a job of its own", "set -m; ", ""},
        {"in the shell's process group", "", ""},
        {"a game that ignores SIGTERM, killed", "set -m; ", "trap '' TERM\n"},
        {"the same in the shell's group", "", "trap '' TERM\n"},
        // The rest of the launcher's job is not the game's.
        {"piped into the rest of its job", "set -m -o pipefail; ", "",
         " | { cat > /dev/null; echo the rest of the job ran on; }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_standard_data_file(dir.path());
        write_file(dir.file("DEFAULT.CFG"), doom_default_config());
        const std::string pids = dir.file("game.pids");
        write_stand_in_game(dir.file("doom2.exe"), dir.path(),
                            c.game_start + "sleep 300 &\necho $$ $! > '" + pids + ".part'\nmv '" + pids + ".part' '" +
                                pids + "'\nwait");
        e2e::Launch launch;
        launch.program = "/bin/bash";
        launch.arguments = {"-c", c.job_control + "'" + std::string(e2e::launcher_binary) + "' -skip -1" + c.pipe_to +
                                      "; echo status=$?; exec sleep 30"};
        launch.directory = dir.path();
        PtyScreen s(launch);
        ASSERT_TRUE(s.wait_until(menu_ready)) << s.describe();
        s.send("r");
        ASSERT_TRUE(s.wait_until([&](const PtyScreen&) { return std::filesystem::exists(pids); })) << s.describe();
        std::string wrapper, engine;
        std::istringstream(read_file(pids)) >> wrapper >> engine;
        ASSERT_EQ(kill(launcher_of(s.pid()), SIGTERM), 0);
        const std::string ended = "status=" + std::to_string(128 + SIGTERM);
        EXPECT_TRUE(s.wait_until([&](const PtyScreen& p) { return p.find_text(ended).has_value(); })) << s.describe();
        expect_terminal_plain(s);
        if (!c.pipe_to.empty()) {
            EXPECT_TRUE(s.find_text("the rest of the job ran on")) << s.describe();
        }
        EXPECT_TRUE(process_ended(wrapper)) << "the game's script runs on";
        bool engine_ended = process_ended(engine);
        EXPECT_TRUE(engine_ended) << "the engine runs on";
        if (!engine_ended) kill(std::stoi(engine), SIGKILL);
    }
}

// Ended from outside while DOSBox runs: DOSBox is ended too (killed when it
// does not end), the run's folder removed, and then the launcher ends by the
// same signal. A shell holds the terminal's session, as a player's does, so
// that its end does not hang DOSBox up instead.
TEST_F(DosboxFaults, SigtermOrSighupEndsDosboxAndTheRunsFilesWithTheLauncher) {
    const struct {
        const char* name;
        int signal_number;
        std::string run;
        std::string printconf = "exit 0";
    } cases[] = {
        {"SIGTERM during the game", SIGTERM, "exec sleep 30"},
        {"SIGHUP during the game", SIGHUP, "exec sleep 30"},
        {"SIGTERM to a DOSBox that ignores it", SIGTERM, "trap '' TERM\nwhile :; do sleep 0.1; done"},
        {"SIGTERM while DOSBox names its configuration", SIGTERM, "exit 0",
         "echo $$ > '" + stand_ins.file(DOSBOX_PID) + "'\nexec sleep 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int signal_number = c.signal_number;
        write_file(dir.file("DEFAULT.CFG"), doom_default_config());
        stand_in_dosbox(c.run, c.printconf);
        e2e::Launch shell = launch();
        shell.program = "/bin/sh";
        shell.arguments = {"-c", "'" + std::string(e2e::launcher_binary) + "' -skip -1; echo status=$?; exec sleep 30"};
        PtyScreen s(shell);
        run_dosbox(s);
        ASSERT_EQ(kill(launcher_of(s.pid()), signal_number), 0);
        const std::string ended = "status=" + std::to_string(128 + signal_number);
        EXPECT_TRUE(s.wait_until([&](const PtyScreen& p) { return p.find_text(ended).has_value(); })) << s.describe();
        expect_terminal_plain(s);
        expect_nothing_left();
    }
}

// No byte may be written (ulimit -f 0): DEFAULT.CFG stays as it was, the
// run's settings have no place, and the start fails and says why, as for a
// full disk, instead of the limit's signal ending the launcher half way.
TEST_F(DosboxFaults, AFileSizeLimitFailsTheDosStartAndLeavesNothing) {
    stand_in_dosbox("exit 0");
    e2e::Launch limited = launch();
    limited.program = "/bin/sh";
    limited.arguments = {"-c", "ulimit -f 0 && exec '" + std::string(e2e::launcher_binary) + "' -skip -1"};
    PtyScreen s(limited);
    ASSERT_TRUE(s.wait_until(menu_ready)) << s.describe();
    s.send("r");
    auto status = s.wait_exit();
    ASSERT_TRUE(status) << s.describe();
    EXPECT_TRUE(status->exited && status->code == 1) << s.describe();
    EXPECT_EQ(s.row_text(1), "DEFAULT.CFG not saved: File too large") << s.describe();
    EXPECT_EQ(s.row_text(2), "doom2.exe is a DOS program for DOSBox: no place for its settings: File too large")
        << s.describe();
    // That line fills the row: its CR LF, after the wrap, leaves one blank.
    EXPECT_EQ(s.row_text(4), "error running doom2.exe!") << s.describe();
    expect_terminal_plain(s);
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << "the run's folder is left";
    EXPECT_FALSE(std::filesystem::exists(stand_ins.file(DOSBOX_PID)));
    EXPECT_EQ(read_file(dir.file("DEFAULT.CFG")), doom_default_config());
}

// DOSBox sets its process group's priority (priority=lowest in its
// configuration): that must be its own group, not the launcher's.
TEST_F(DosboxFaults, DosboxsPriorityIsItsOwn) {
    stand_in_dosbox("perl -e 'setpriority(1, 0, 19)'\nperl -e \"print getpriority(0, $PPID)\" > '" +
                    stand_ins.file("launcher-nice.txt") + "'");
    PtyScreen s(launch());
    run_dosbox(s);
    ASSERT_TRUE(s.wait_until(at_prompt)) << s.describe();
    EXPECT_EQ(read_file(stand_ins.file("launcher-nice.txt")), std::to_string(getpriority(PRIO_PROCESS, 0)));
    s.send(" ");
    auto status = s.wait_exit();
    ASSERT_TRUE(status) << s.describe();
    EXPECT_TRUE(status->exited && status->code == 0);
    expect_terminal_plain(s);
    expect_nothing_left();
}

// DOSBox runs apart from the terminal's job, so the launcher passes on what
// the terminal sends the job: Ctrl-C ends DOSBox (here by the signal, which
// real DOSBox takes as a quit), Ctrl-Z stops it with the launcher, and fg
// goes on with both.
TEST_F(DosboxFaults, CtrlCEndsDosboxAndCtrlZStopsItWithTheLauncher) {
    stand_in_dosbox("exec sleep 30");
    PtyScreen interrupted(launch());
    run_dosbox(interrupted);
    interrupted.send(e2e::keys::ctrl_c);
    ASSERT_TRUE(interrupted.wait_exit()) << interrupted.describe();
    EXPECT_EQ(interrupted.row_text(1), "doom2.exe is a DOS program: DOSBox ended by signal 2 (Interrupt)")
        << interrupted.describe();
    expect_terminal_plain(interrupted);
    expect_nothing_left();

    const std::string go = stand_ins.file("go");
    stand_in_dosbox("while [ ! -e '" + go + "' ]; do sleep 0.05; done");
    e2e::Launch job = launch();
    job.program = "/bin/bash";
    job.arguments = {
        "-c", "set -m; '" + std::string(e2e::launcher_binary) + "' -skip -1; echo; echo job-stopped; read answer; fg"};
    PtyScreen s(job);
    run_dosbox(s);
    s.send("\x1a");  // Ctrl-Z
    ASSERT_TRUE(s.wait_until([](const PtyScreen& p) { return p.find_text("job-stopped").has_value(); }))
        << s.describe();
    // The shell may see the launcher stop before the system shows DOSBox
    // stopped; under load that takes a while.
    EXPECT_TRUE(s.wait_until([&](const PtyScreen&) { return process_state(dosbox_pid()) == 'T'; }))
        << "DOSBox is in state " << process_state(dosbox_pid());
    e2e::LineDiscipline cooked = s.line_discipline();
    EXPECT_TRUE(cooked.canonical && cooked.echo && cooked.signals);
    s.send("\n");  // the shell's fg
    ASSERT_TRUE(s.wait_until([&](const PtyScreen&) { return process_state(dosbox_pid()) != 'T'; })) << s.describe();
    write_file(go, "");
    ASSERT_TRUE(s.wait_until(at_prompt)) << s.describe();
    s.send(" ");
    auto status = s.wait_exit();
    ASSERT_TRUE(status) << s.describe();
    EXPECT_TRUE(status->exited && status->code == 0);
    expect_nothing_left();
}

}  // namespace
