// SPDX-License-Identifier: GPL-2.0-or-later
// The yardstick for the launcher's output: paints a captured 80 by 25
// screen with ncurses in one refresh and waits for a key.
//
//     ncurses_menu CELLS_FILE
//
// CELLS_FILE holds one line per cell, row by row: "foreground background
// text", colours as palette indices 0-15 or -1 for the terminal's default.
#include <curses.h>

#include <clocale>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Cell {
    int foreground = -1;
    int background = -1;
    std::string text = " ";
};

bool read_cells(const char* path, std::vector<Cell>& cells) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Cell cell;
        fields >> cell.foreground >> cell.background;
        fields.get();  // the separating space; the text may itself be a space
        std::getline(fields, cell.text);
        if (cell.text.empty()) cell.text.assign(1, ' ');
        cells.push_back(cell);
    }
    return cells.size() == 80 * 25;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Cell> cells;
    if (argc != 2 || !read_cells(argv[1], cells)) {
        std::fprintf(stderr, "usage: ncurses_menu CELLS_FILE (2000 cells)\n");
        return 2;
    }
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    curs_set(0);
    start_color();
    use_default_colors();

    std::map<std::pair<int, int>, short> pairs;
    for (size_t i = 0; i < cells.size(); ++i) {
        auto colours = std::make_pair(cells[i].foreground, cells[i].background);
        auto [at, added] = pairs.emplace(colours, static_cast<short>(pairs.size() + 1));
        if (added) init_pair(at->second, static_cast<short>(colours.first), static_cast<short>(colours.second));
        attrset(COLOR_PAIR(at->second));
        mvaddstr(static_cast<int>(i / 80), static_cast<int>(i % 80), cells[i].text.c_str());
    }
    refresh();
    getch();
    endwin();
    return 0;
}
