// The shipped launcher's entry: the launcher on the terminal host.
#include "core/launcher.h"
#include "hosts/terminal/terminal_host.h"

int main(int argc, char** argv) {
    // First, so that the terminal is put back after the launcher's own exit
    // handler has drawn its last screen.
    terminal::install_terminal_host();
    return launcher_main(argc, argv);
}
