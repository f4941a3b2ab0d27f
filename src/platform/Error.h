#pragma once
// Errors carry the system's message text; whatever reaches the main loop is shown to
// the player in a message box with the game title as caption.

#include <stdexcept>
#include <string>

class EGameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The media framework's failures (movies, MP3 music): "DirectShow Error\r(NAME)".
class EDirectShowError : public EGameError {
 public:
  using EGameError::EGameError;
};
