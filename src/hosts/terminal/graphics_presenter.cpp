// Placeholder until graphics mode is presented: paints nothing.
#include "hosts/terminal/graphics_presenter.h"

namespace terminal {

std::string render_graphics(const pc::Display&, int, int, int, int, const GraphicsCaps&) { return {}; }

}  // namespace terminal
