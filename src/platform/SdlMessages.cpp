/*
 * Sends SDL's own log by the library-messages setting: every category logs from info up when
 * shown, otherwise each message goes to a function that discards it.
 */
#include "platform/SdlMessages.h"

#include <SDL.h>

#include "platform/LibraryMessages.h"

namespace platform {
namespace {

void Drop(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

void RouteSdlLog() {
  if (LibraryMessagesShown()) {
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_INFO);
  } else {
    SDL_LogSetOutputFunction(&Drop, nullptr);
  }
}

}  // namespace platform
