#include "tools/Commands.h"
int RunCheck(const ToolArgs&) { return 2; }
