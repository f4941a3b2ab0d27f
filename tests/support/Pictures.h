#pragma once
// Screen pictures for the tests: PNG files compared in 5-6-5 space, the player's own
// colour depth, and re-recorded when YARROW_UPDATE_EXPECTED=1.

#include <cstdint>
#include <string>
#include <vector>

struct Picture565 {
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;
};

// Reads a PNG (8-bit palette or truecolour) or a binary PPM (P6) into 5-6-5.
Picture565 ReadPicture565(const std::string& path);
// Scales a picture by an integer factor (each pixel becomes a factor x factor block).
Picture565 Scale(const Picture565& picture, int factor);
// Empty when equal; otherwise a description of the first differences.
std::string ComparePictures(const Picture565& expected, const Picture565& actual);
bool UpdateExpected();
