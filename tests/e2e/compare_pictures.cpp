// compare_pictures EXPECTED ACTUAL [SCALE]: exits 0 when ACTUAL equals EXPECTED scaled
// by SCALE, compared in 5-6-5 space; otherwise prints the differences and exits 1.
#include <cstdio>
#include <exception>
#include <string>

#include "support/Pictures.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: compare_pictures EXPECTED ACTUAL [SCALE]\n");
    return 2;
  }
  try {
    Picture565 expected = ReadPicture565(argv[1]);
    if (argc == 4) expected = Scale(expected, std::stoi(argv[3]));
    std::string difference = ComparePictures(expected, ReadPicture565(argv[2]));
    if (difference.empty()) return 0;
    std::fprintf(stderr, "%s\n", difference.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
