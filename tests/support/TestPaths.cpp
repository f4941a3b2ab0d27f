/*
 * Returns the project's source and build folders from the two macros the build defines.
 */
#include "support/TestPaths.h"

std::filesystem::path ProjectSourceDir() { return YARROW_SOURCE_DIR; }
std::filesystem::path ProjectBinaryDir() { return YARROW_BINARY_DIR; }
