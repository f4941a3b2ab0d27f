#pragma once
// SDL's own log follows the library-messages setting: dropped unless shown.

namespace platform {

// Called by every SDL device before it first calls into SDL.
void RouteSdlLog();

}  // namespace platform
