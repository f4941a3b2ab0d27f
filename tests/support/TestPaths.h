#pragma once
// Where the tests find the project's sources and its build. Only TestPaths.cpp is
// compiled with the two folders in its command line: every other test source then
// compiles to the same bytes in any clone of the project, so a compiler cache shared
// between clones serves it.

#include <filesystem>

std::filesystem::path ProjectSourceDir();
std::filesystem::path ProjectBinaryDir();
