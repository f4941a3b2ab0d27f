#pragma once
// The owner of a zlib stream for the picture decoders and writers, so that the stream
// is released on every path out, errors included. A stream that cannot be set up
// raises "Zlib Error".

#include <zlib.h>

enum class TZlibDirection { Inflate, Deflate };  // deflate at the default level

class TZlibStream {
 public:
  explicit TZlibStream(TZlibDirection direction);
  ~TZlibStream();
  TZlibStream(const TZlibStream&) = delete;
  TZlibStream& operator=(const TZlibStream&) = delete;

  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
  TZlibDirection direction_;
};

[[noreturn]] void ThrowZlibError();
