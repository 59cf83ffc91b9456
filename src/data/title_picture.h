// The title picture sequence: the picture in 320 by 200 graphics mode, its
// palette faded in from black, "Press A Key...", then back to text mode.
#pragma once

void show_title_picture();
