// The shipped launcher: the launcher on the terminal host.
//
// Provisional host: it shows the screen as plain text when the program ends
// and takes no input. The full terminal host replaces it.
#include "core/launcher.h"
#include "pc/code_page_437.h"
#include "pc/host.h"
#include "pc/pc.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class PlainTerminalHost : public pc::Host {
public:
    void idle(uint64_t wake_at_ms) override {
        uint64_t now = now_ms();
        int timeout = wake_at_ms > now ? static_cast<int>(wake_at_ms - now) : 0;
        poll(nullptr, 0, timeout);
    }
    uint64_t now_ms() override {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    bool stdout_is_screen() override { return isatty(STDOUT_FILENO) != 0; }
};

PlainTerminalHost plain_host;

// Shows the rows up to the cursor, so that the shell's prompt follows them.
void show_screen_at_exit() {
    if (!plain_host.stdout_is_screen()) return;
    const pc::Display& d = pc::display();
    std::string out = "\x1b[H\x1b[2J";
    int last_row = d.cursor_column > 0 ? d.cursor_row : d.cursor_row - 1;
    for (int row = 0; row <= last_row; ++row) {
        std::string line;
        for (const pc::Cell& cell : d.text[row]) line += pc::cp437_to_utf8(cell.character);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    pc::install_host(&plain_host);
    pc::mouse_driver().installed = false;
    std::atexit(show_screen_at_exit);
    return launcher_main(argc, argv);
}
