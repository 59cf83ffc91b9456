// SPDX-License-Identifier: GPL-2.0-or-later
// A file size limit (ulimit -f) as an error, not an end: held around the
// launcher's own writes (DEFAULT.CFG, the run's settings).
#pragma once

#include <signal.h>

namespace exec::system {

// Past the limit a write raises SIGXFSZ, whose default action ends the
// launcher half way, the terminal raw and the run's files left behind.
// Ignored, the signal leaves a write that fails with EFBIG, as on a full
// disk. Put back after, so that a program started later gets what the
// launcher got.
class FileLimitIsAnError {
public:
    FileLimitIsAnError() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &saved_);
    }
    ~FileLimitIsAnError() { sigaction(SIGXFSZ, &saved_, nullptr); }
    FileLimitIsAnError(const FileLimitIsAnError&) = delete;
    FileLimitIsAnError& operator=(const FileLimitIsAnError&) = delete;

private:
    struct sigaction saved_;
};

}  // namespace exec::system
