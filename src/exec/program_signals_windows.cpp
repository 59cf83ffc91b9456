// SPDX-License-Identifier: GPL-2.0-or-later
// The console's ending events during an EXEC. Windows runs a control handler
// on a thread of its own and ends the process once the handlers return (or
// after about 5 s on a close): so the handler here tells the wait, which
// ends the program, and holds the ending until the run's files are removed
// and the EXEC is over; then the host's handler gives the console back.
#include "exec/program_signals_windows.h"
#include "exec/system.h"

#include <atomic>

namespace exec::system {

namespace {

HANDLE ending = nullptr;     // set by the handler: the wait ends the program
HANDLE exec_over = nullptr;  // set as the hold ends: the ending goes on
std::atomic<bool> ending_came{false};

// How long the handler holds the ending at most: within the time Windows
// gives a closing console's handlers.
constexpr DWORD HOLD_LIMIT_MS = 4000;

BOOL WINAPI hold_ending(DWORD event) {
    if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) return FALSE;
    ending_came = true;
    SetEvent(ending);
    WaitForSingleObject(exec_over, HOLD_LIMIT_MS);
    return FALSE;
}

}  // namespace

HANDLE ending_event() { return ending; }

EndingSignalsHeld::EndingSignalsHeld() {
    ending_came = false;
    ending = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    exec_over = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(hold_ending, TRUE);
}

// The handles stay: a handler still holding may wait on them, and the
// process ends right after it.
EndingSignalsHeld::~EndingSignalsHeld() {
    SetConsoleCtrlHandler(hold_ending, FALSE);
    SetEvent(exec_over);
    if (ending_came) return;
    CloseHandle(ending);
    CloseHandle(exec_over);
    ending = exec_over = nullptr;
}

bool ending_requested() { return ending_came; }

}  // namespace exec::system
