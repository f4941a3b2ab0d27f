#pragma once
// SDL's objects held by unique pointers that free them with SDL's own function.

#include <memory>

#include <SDL.h>

namespace platform {

template <auto Destroy>
struct SdlDeleter {
  template <typename T>
  void operator()(T* object) const {
    Destroy(object);
  }
};

template <typename T, auto Destroy>
using SdlPtr = std::unique_ptr<T, SdlDeleter<Destroy>>;

}  // namespace platform
