#pragma once
// Owners of zlib streams for the picture decoders and writers, so that a stream is
// released on every path out, errors included. Initialisation failures raise
// "Zlib Error".

#include <zlib.h>

class TInflater {
 public:
  TInflater();
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
};

class TDeflater {
 public:
  TDeflater();  // default compression level
  ~TDeflater();
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
};

[[noreturn]] void ThrowZlibError();
