#include "tools/Commands.h"

#include <cstdio>

int ToolUsageError(const char* name, const char* usage) {
  std::fprintf(stderr, "usage: yarrow-tool %s %s\n", name, usage);
  return 2;
}
