#include "graphics/ZlibStream.h"

#include "platform/Error.h"

void ThrowZlibError() { throw EGameError("Zlib Error"); }

TInflater::TInflater() {
  if (inflateInit(&stream_) != Z_OK) ThrowZlibError();
}

TInflater::~TInflater() { inflateEnd(&stream_); }

TDeflater::TDeflater() {
  if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK) ThrowZlibError();
}

TDeflater::~TDeflater() { deflateEnd(&stream_); }
