// Character output in graphics mode. The font comes with the title picture
// work; until then characters drawn in graphics mode are not shown.
#include "pc/pc.h"

namespace pc {

void draw_graphics_character(uint8_t, uint8_t) {}

}  // namespace pc
