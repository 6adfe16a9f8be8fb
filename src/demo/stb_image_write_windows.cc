// stb's picture writer, compiled here on Windows; on Linux Debian's libstb
// carries it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
