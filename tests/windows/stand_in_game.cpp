// SPDX-License-Identifier: GPL-2.0-or-later
// A stand-in doom2.exe for Windows: what it was started with, into files of
// the folder it runs in, as the Linux stand-in script records it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    // As an emulator asked for its configuration's name, an answer that
    // never ends or goes on too long, when the test asks for one.
    const char* answer = std::getenv("STAND_IN_ANSWER");
    if (answer != nullptr && std::strcmp(answer, "slow") == 0) Sleep(30000);
    if (answer != nullptr && std::strcmp(answer, "long") == 0)
        for (int i = 0; i < 100000; ++i) std::fputs("long answer\n", stdout);
    std::ofstream arguments("game-arguments.txt", std::ios::binary);
    for (int i = 1; i < argc; ++i) arguments << argv[i] << '\n';
    std::ifstream config("DEFAULT.CFG", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(config)), std::istreambuf_iterator<char>());
    std::ofstream("game-config.txt", std::ios::binary) << text;
    std::printf("stand-in game ran\n");
    return 0;
}
