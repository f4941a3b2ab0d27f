#include "platform/Display.h"
