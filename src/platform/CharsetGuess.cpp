/*
 * Feeds the whole text to a fresh uchardet detector and returns its charset name. A detector that
 * cannot be made or refuses the data gives an empty string.
 */
#include "platform/CharsetGuess.h"

#include <uchardet/uchardet.h>

#include <memory>

namespace platform {

std::string GuessCharset(std::string_view text) {
  const std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(), uchardet_delete);
  if (!detector) return {};
  if (uchardet_handle_data(detector.get(), text.data(), text.size()) != 0) return {};
  uchardet_data_end(detector.get());
  const char* charset = uchardet_get_charset(detector.get());
  return charset ? charset : "";
}

}  // namespace platform
