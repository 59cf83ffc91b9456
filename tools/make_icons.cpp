// SPDX-License-Identifier: GPL-2.0-or-later
// Draws the installed icons from the window's own: the hicolor theme's PNG
// sizes and the scalable SVG, all from one table of rectangles.
// usage: make_icons DIR   (writes DIR/hicolor/...)
#include "indexed_png.h"
#include "output_file.h"

#include "hosts/window/window_icon.h"

#include <sys/stat.h>
#include <cstdio>
#include <string>

namespace {

// Each size is drawn afresh by draw_icon rather than scaled from another, and goes into its own
// folder, such as 48x48/apps.
constexpr int PNG_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr const char* ICON_NAME = "brk2lnch";

std::string png_of_size(int size) {
    std::vector<window::Pixel> pixels = window::draw_icon(size);
    std::vector<uint8_t> rgba;
    rgba.reserve(pixels.size() * 4);
    // A pixel holds alpha in its top byte, then red, green and blue, while the PNG wants RGBA:
    // 0xFF102030 is stored as 10 20 30 FF.
    for (window::Pixel p : pixels)
        for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<uint8_t>(p >> shift));
    return encode_rgba_png(size, size, rgba);
}

std::string svg() {
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
    for (const window::IconRectangle& r : window::icon_rectangles()) {
        char rect[160];
        // The rectangles are written unscaled, so they have to be in the units of the 32 by 32
        // viewBox. The mask drops the colour's top byte, which would make more than six digits.
        std::snprintf(rect, sizeof rect, "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%06x\"/>\n", r.x,
                      r.y, r.width, r.height, r.colour & 0xFFFFFF);
        text += rect;
    }
    return text + "</svg>\n";
}

bool write_icon(const std::string& folder, const std::string& name, const std::string& bytes) {
    // Makes every parent in turn, as mkdir makes one level only: for a/b it makes a, then a/b.
    // Starting at 1 skips the slash of an absolute path. Results are ignored because a folder
    // often exists already; one that could not be made shows up when the file is written.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        mkdir(folder.substr(0, slash).c_str(), 0777);
        if (slash == std::string::npos) break;
    }
    std::string problem = write_file_whole(folder + "/" + name, bytes);
    if (!problem.empty()) std::fprintf(stderr, "make_icons: %s\n", problem.c_str());
    return problem.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons DIR\n");
        return 2;
    }
    std::string theme = std::string(argv[1]) + "/hicolor/";
    bool ok = true;
    for (int size : PNG_SIZES) {
        std::string folder = theme + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        // write_icon stands before && so that it still runs after an earlier failure: one bad size
        // does not stop the rest, but the exit status becomes 1.
        ok = write_icon(folder, std::string(ICON_NAME) + ".png", png_of_size(size)) && ok;
    }
    ok = write_icon(theme + "scalable/apps", std::string(ICON_NAME) + ".svg", svg()) && ok;
    return ok ? 0 : 1;
}
