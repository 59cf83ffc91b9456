// Program start.
#include "pc/dos_files.h"
#include "pc/dos_program.h"
#include "pc/host.h"
#include "pc/pc.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace pc {

namespace {

// The program file as DOS EXEC finds it: a bare name only in the current
// directory, by the DOS name match, never along the PATH; then made absolute,
// so that nothing searches for it again. Empty when the directory is unknown.
std::string program_file(const std::string& name) {
    std::string file = name.find('/') == std::string::npos ? dos_file_name(name) : name;
    if (!file.empty() && file.front() == '/') return file;
    char* directory = getcwd(nullptr, 0);
    if (directory == nullptr) return {};
    std::string full = directory;
    std::free(directory);
    if (full.back() != '/') full += '/';
    full.append(file);
    return full;
}

// Worth handing the terminal over for: a regular file we may execute.
bool startable(const std::string& file) {
    struct stat info;
    return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0;
}

void wait_for_child(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

// As system(3) does: Ctrl-C and Ctrl-\ typed during the program reach the
// whole foreground process group, launcher included; they are the
// program's, so the launcher ignores them while it waits, and the program
// gets them with their default actions.
class ProgramKeepsInterrupts {
public:
    ProgramKeepsInterrupts() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &saved_interrupt_);
        sigaction(SIGQUIT, &ignore, &saved_quit_);
        posix_spawnattr_init(&attributes_);
        // A signal ignored when the launcher started (nohup, a background
        // job) stays ignored in the program too.
        sigset_t defaults, unblocked;
        sigemptyset(&defaults);
        if (saved_interrupt_.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
        if (saved_quit_.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
        sigemptyset(&unblocked);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setsigmask(&attributes_, &unblocked);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~ProgramKeepsInterrupts() {
        posix_spawnattr_destroy(&attributes_);
        sigaction(SIGINT, &saved_interrupt_, nullptr);
        sigaction(SIGQUIT, &saved_quit_, nullptr);
    }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    struct sigaction saved_interrupt_, saved_quit_;
    posix_spawnattr_t attributes_;
};

}  // namespace

// posix_spawn, not a shell: the arguments reach the program as they are, and
// a file the system cannot execute (ENOEXEC, a script without "#!") is a
// failed start rather than something a shell would try to interpret.
bool run_program(const std::string& path, const std::vector<std::string>& arguments) {
    std::string file = program_file(path);
    clear_start_failure();
    if (is_dos_program(file)) return run_dos_program(file, arguments);
    if (file.empty() || !startable(file)) return false;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::fflush(nullptr);  // what the launcher wrote must come out before the child's output
    ProgramKeepsInterrupts interrupts;
    host().before_program(file, arguments);
    pid_t child = 0;
    int error = posix_spawn(&child, file.c_str(), nullptr, interrupts.attributes(), argv.data(), environ);
    if (error == 0) wait_for_child(child);
    host().after_program();
    return error == 0;
}

}  // namespace pc
