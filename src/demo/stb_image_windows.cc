// stb's picture reader, compiled here on Windows for the tests that look at
// the demo's pictures; on Linux Debian's libstb carries it.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
