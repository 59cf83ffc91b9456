// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the demo's brakmoo2.wad: a PWAD with one small map, MAP01, in the
// DOOM II format: a walled patch of moor under the sky, a player start, a
// few torches and trees. One convex room needs no BSP nodes: a single
// subsector holds every seg.
// Usage: make_wad OUTPUT.wad
#include "output_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Vertex {
    int16_t x, y;
};

// The room's corners clockwise (y grows north), so that each wall's right
// side, its only side, faces into the room.
constexpr Vertex CORNERS[] = {{0, 0}, {0, 768}, {1024, 768}, {1024, 0}};
constexpr int WALLS = 4;

struct Thing {
    int16_t x, y, angle, type;
};
constexpr Thing THINGS[] = {
    {160, 384, 0, 1},                                                           // player 1 start, facing east
    {64, 64, 0, 45},                                                            // tall green torches in the corners
    {64, 704, 0, 45},  {960, 704, 0, 45}, {960, 64, 0, 45}, {640, 256, 0, 43},  // burnt trees
    {768, 544, 0, 43},
};
constexpr int16_t ALL_SKILLS = 7;

constexpr int16_t NO_SIDE = -1;
constexpr int16_t BLOCKING = 1;
constexpr int BLOCK = 128;     // blockmap cell size in map units
constexpr int16_t MARGIN = 8;  // the blockmap starts a little outside the room

class Lump {
public:
    Lump& i16(int value) {
        bytes_ += static_cast<char>(value & 0xFF);
        bytes_ += static_cast<char>(value >> 8 & 0xFF);
        return *this;
    }
    Lump& i32(int64_t value) {
        return i16(static_cast<int>(value & 0xFFFF)).i16(static_cast<int>(value >> 16 & 0xFFFF));
    }
    // A lump or texture name: 8 bytes, padded with zeros.
    Lump& name(const std::string& text) {
        bytes_ += text.substr(0, 8) + std::string(8 - std::min<size_t>(8, text.size()), '\0');
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

Vertex wall_start(int wall) { return CORNERS[wall]; }
Vertex wall_end(int wall) { return CORNERS[(wall + 1) % WALLS]; }

// The direction of a wall in DOOM's binary angle units; walls are axis-aligned.
int wall_angle(int wall) {
    Vertex a = wall_start(wall), b = wall_end(wall);
    if (b.x > a.x) return 0;
    if (b.y > a.y) return 0x4000;
    if (b.x < a.x) return 0x8000;
    return 0xC000;
}

Lump things() {
    Lump lump;
    for (const Thing& t : THINGS) lump.i16(t.x).i16(t.y).i16(t.angle).i16(t.type).i16(ALL_SKILLS);
    return lump;
}

Lump linedefs() {
    Lump lump;
    for (int wall = 0; wall < WALLS; ++wall)
        lump.i16(wall).i16((wall + 1) % WALLS).i16(BLOCKING).i16(0).i16(0).i16(wall).i16(NO_SIDE);
    return lump;
}

Lump sidedefs() {
    Lump lump;
    for (int wall = 0; wall < WALLS; ++wall) lump.i16(0).i16(0).name("-").name("-").name("ROCK2").i16(0);
    return lump;
}

Lump vertexes() {
    Lump lump;
    for (const Vertex& v : CORNERS) lump.i16(v.x).i16(v.y);
    return lump;
}

Lump segs() {
    Lump lump;
    for (int wall = 0; wall < WALLS; ++wall)
        lump.i16(wall).i16((wall + 1) % WALLS).i16(wall_angle(wall)).i16(wall).i16(0).i16(0);
    return lump;
}

Lump subsectors() { return Lump().i16(WALLS).i16(0); }

Lump sectors() { return Lump().i16(0).i16(192).name("GRASS1").name("F_SKY1").i16(144).i16(0).i16(0); }

// The blockmap: a grid of 128-unit cells, each listing the walls that
// touch it, so that movement and sight only test nearby walls.
Lump blockmap() {
    int16_t left = -MARGIN, bottom = -MARGIN;
    int columns = (1024 + 2 * MARGIN) / BLOCK + 1, rows = (768 + 2 * MARGIN) / BLOCK + 1;
    std::vector<std::vector<int>> cells(columns * rows);
    for (int wall = 0; wall < WALLS; ++wall) {
        Vertex a = wall_start(wall), b = wall_end(wall);
        int c0 = (std::min(a.x, b.x) - left) / BLOCK, c1 = (std::max(a.x, b.x) - left) / BLOCK;
        int r0 = (std::min(a.y, b.y) - bottom) / BLOCK, r1 = (std::max(a.y, b.y) - bottom) / BLOCK;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) cells[r * columns + c].push_back(wall);
    }
    Lump lump;
    lump.i16(left).i16(bottom).i16(columns).i16(rows);
    int offset = 4 + columns * rows;  // in 16-bit words from the lump's start
    for (const auto& cell : cells) {
        lump.i16(offset);
        offset += static_cast<int>(cell.size()) + 2;
    }
    for (const auto& cell : cells) {
        lump.i16(0);
        for (int wall : cell) lump.i16(wall);
        lump.i16(-1);
    }
    return lump;
}

struct Entry {
    std::string name;
    std::string bytes;
};

std::string wad(const std::vector<Entry>& lumps) {
    std::string body;
    Lump directory;
    for (const Entry& lump : lumps) {
        directory.i32(12 + static_cast<int64_t>(body.size()))
            .i32(static_cast<int64_t>(lump.bytes.size()))
            .name(lump.name);
        body += lump.bytes;
    }
    Lump header;
    header.i32(static_cast<int64_t>(lumps.size())).i32(12 + static_cast<int64_t>(body.size()));
    return "PWAD" + header.bytes() + body + directory.bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_wad OUTPUT.wad\n");
        return 2;
    }
    // The engine finds a map's lumps by their places after its marker.
    std::string file = wad({{"MAP01", ""},
                            {"THINGS", things().bytes()},
                            {"LINEDEFS", linedefs().bytes()},
                            {"SIDEDEFS", sidedefs().bytes()},
                            {"VERTEXES", vertexes().bytes()},
                            {"SEGS", segs().bytes()},
                            {"SSECTORS", subsectors().bytes()},
                            {"NODES", ""},
                            {"SECTORS", sectors().bytes()},
                            {"REJECT", std::string(1, '\0')},  // one sector: one bit, in one byte
                            {"BLOCKMAP", blockmap().bytes()}});
    std::string problem = write_file_whole(argv[1], file);
    if (!problem.empty()) {
        std::fprintf(stderr, "make_wad: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
