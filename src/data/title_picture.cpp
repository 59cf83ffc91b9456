// Placeholder until the title picture is built: shows nothing.
#include "data/title_picture.h"

void show_title_picture() {}
