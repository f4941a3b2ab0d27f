/*
 * Sets up a zlib stream on construction and releases it on destruction. The stored direction picks
 * the matching end call, because each init must be paired with its own kind of end.
 */
#include "graphics/ZlibStream.h"

#include "platform/Error.h"

void ThrowZlibError() { throw EGameError("Zlib Error"); }

TZlibStream::TZlibStream(TZlibDirection direction) : direction_(direction) {
  const int result = direction == TZlibDirection::Inflate ? inflateInit(&stream_)
                                                          : deflateInit(&stream_, Z_DEFAULT_COMPRESSION);
  if (result != Z_OK) ThrowZlibError();
}

TZlibStream::~TZlibStream() {
  if (direction_ == TZlibDirection::Inflate) {
    inflateEnd(&stream_);
  } else {
    deflateEnd(&stream_);
  }
}
