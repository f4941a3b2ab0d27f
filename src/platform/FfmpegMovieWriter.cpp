/*
 * Encodes a movie described by a MovieRecipe into AVI bytes held in memory, with MSVIDEO1 pictures
 * in RGB555 and an optional mono 16-bit PCM sound track. EncodeAviMovie builds a one-shot
 * AviWriter whose Encode checks the recipe, points the AVI muxer at a MemoryOutput through the
 * WriteBytes and SeekBytes callbacks, opens one encoder and stream per track, and writes the
 * header. It then draws each frame, sends it, and sends the sound that belongs up to that frame's
 * end, so the two tracks interleave. Last come the flushes and the trailer. Every library failure
 * becomes an EGameError through Check or Require.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "platform/Error.h"
#include "platform/FfmpegHandles.h"
#include "platform/MovieDecoder.h"

namespace platform {
namespace {

using ffmpeg::CodecPtr;
using ffmpeg::FramePtr;
using ffmpeg::PacketPtr;

// The file grows in memory; the muxer seeks back to fill in its sizes.
struct MemoryOutput {
  // After a seek, position can sit before the end, and the next write then overwrites bytes
  // already there.
  std::vector<uint8_t> bytes;
  size_t position = 0;
};

// Writes at the current position and grows the vector when needed. After a seek past the end,
// resize leaves zero bytes in the gap.
int WriteBytes(void* opaque, uint8_t* data, int size) {
  auto& out = *static_cast<MemoryOutput*>(opaque);
  if (size <= 0) return 0;
  const size_t end = out.position + static_cast<size_t>(size);
  if (end > out.bytes.size()) out.bytes.resize(end);
  std::memcpy(out.bytes.data() + out.position, data, static_cast<size_t>(size));
  out.position = end;
  return size;
}

// AVSEEK_SIZE asks only for the total size. Otherwise the offset is taken from the start, the
// position or the end, with AVSEEK_FORCE ignored. A target past the end only moves the position:
// with 1000 bytes, SEEK_END with offset -8 gives 992.
int64_t SeekBytes(void* opaque, int64_t offset, int whence) {
  auto& out = *static_cast<MemoryOutput*>(opaque);
  const auto size = static_cast<int64_t>(out.bytes.size());
  if (whence & AVSEEK_SIZE) return size;
  int64_t base = 0;
  if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) base = static_cast<int64_t>(out.position);
  else if ((whence & ~AVSEEK_FORCE) == SEEK_END) base = size;
  // Both terms are bounded first, so the sum cannot overflow.
  constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
  if (offset < -kLimit || offset > kLimit) return -1;
  const int64_t target = base + offset;
  if (target < 0 || target > kLimit) return -1;
  out.position = static_cast<size_t>(target);
  return target;
}

// Turns a negative FFmpeg result into an EGameError naming the step and carrying the library's own
// text.
void Check(int result, const char* what) {
  if (result < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    throw EGameError(std::string("movie encoding failed: ") + what + ": " + text);
  }
}

// A null result from an allocation or lookup becomes an EGameError naming what was missing.
template <class T>
T* Require(T* pointer, const char* what) {
  if (!pointer) throw EGameError(std::string("movie encoding failed: ") + what);
  return pointer;
}

struct OutputFreer {
  void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
// Frees the context's current buffer first, because avio_context_free leaves the buffer to its
// caller.
struct IoFreer {
  void operator()(AVIOContext* io) const {
    if (!io) return;
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};


// Used once: Encode moves the bytes out. The recipe is held by reference and must outlive the
// writer.
class AviWriter {
 public:
  explicit AviWriter(const MovieRecipe& recipe) : recipe_(recipe) {}

  std::vector<uint8_t> Encode() {
    // Both sides must be multiples of 4. SampleRate is required even when the recipe has no sound.
    if (recipe_.Width <= 0 || recipe_.Height <= 0 || recipe_.Width % 4 || recipe_.Height % 4 ||
        recipe_.FramesPerSecond <= 0 || recipe_.FrameCount <= 0 || !recipe_.drawFrame || recipe_.SampleRate <= 0) {
      throw EGameError("movie encoding failed: the recipe is incomplete");
    }
    OpenOutput();
    OpenVideo();
    if (!recipe_.Sound.empty()) OpenSound();
    Check(avformat_write_header(format_.get(), nullptr), "header");
    packet_.reset(Require(av_packet_alloc(), "packet"));
    // After frame i, sound runs to sample (i+1)*rate/fps. At 22050 Hz and 15 frames per second,
    // frame 0 brings samples 0 to 1470.
    for (int index = 0; index < recipe_.FrameCount; ++index) {
      SendPicture(index);
      if (sound_) SendSoundUpTo(static_cast<int64_t>(index + 1) * recipe_.SampleRate / recipe_.FramesPerSecond);
    }
    // Sends any sound left after the last frame's time.
    if (sound_) SendSoundUpTo(static_cast<int64_t>(recipe_.Sound.size()));
    Flush(video_.get(), videoStream_);
    if (sound_) Flush(sound_.get(), soundStream_);
    Check(av_write_trailer(format_.get()), "trailer");
    // Pushes what is still in the 64 KB buffer through WriteBytes before the bytes are taken.
    avio_flush(io_.get());
    return std::move(output_.bytes);
  }

 private:
  void OpenOutput() {
    AVFormatContext* raw = nullptr;
    Check(avformat_alloc_output_context2(&raw, nullptr, "avi", nullptr), "container");
    format_.reset(raw);
    // No library version in the file: the same recipe gives the same bytes.
    format_->flags |= AVFMT_FLAG_BITEXACT;
    constexpr int kBufferSize = 65536;
    auto* buffer = static_cast<uint8_t*>(Require(av_malloc(kBufferSize), "buffer"));
    // Write mode with no read callback; output_ is the opaque pointer both callbacks receive.
    io_.reset(avio_alloc_context(buffer, kBufferSize, 1, &output_, nullptr, WriteBytes, SeekBytes));
    if (!io_) {
      av_free(buffer);
      throw EGameError("movie encoding failed: output");
    }
    format_->pb = io_.get();
  }

  CodecPtr OpenEncoder(AVCodecID id, const std::function<void(AVCodecContext&)>& setUp) {
    const AVCodec* codec = Require(avcodec_find_encoder(id), "no encoder");
    CodecPtr context(Require(avcodec_alloc_context3(codec), "encoder"));
    context->flags |= AV_CODEC_FLAG_BITEXACT;
    context->thread_count = 1;
    setUp(*context);
    // Containers that want codec headers once, instead of in the stream, get them through this
    // flag.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(context.get(), codec, nullptr), "encoder");
    return context;
  }

  AVStream* AddStream(const AVCodecContext& codec) {
    AVStream* stream = Require(avformat_new_stream(format_.get(), nullptr), "stream");
    Check(avcodec_parameters_from_context(stream->codecpar, &codec), "stream");
    // The muxer may change the stream's time base when it writes the header, so Send rescales each
    // packet.
    stream->time_base = codec.time_base;
    return stream;
  }

  void OpenVideo() {
    video_ = OpenEncoder(AV_CODEC_ID_MSVIDEO1, [&](AVCodecContext& c) {
      c.width = recipe_.Width;
      c.height = recipe_.Height;
      c.pix_fmt = AV_PIX_FMT_RGB555;
      c.time_base = AVRational{1, recipe_.FramesPerSecond};
      c.framerate = AVRational{recipe_.FramesPerSecond, 1};
      // A key frame once a second.
      c.gop_size = recipe_.FramesPerSecond;
    });
    videoStream_ = AddStream(*video_);
    // A single picture buffer is reused for every frame.
    picture_.reset(Require(av_frame_alloc(), "frame"));
    picture_->format = AV_PIX_FMT_RGB555;
    picture_->width = recipe_.Width;
    picture_->height = recipe_.Height;
    Check(av_frame_get_buffer(picture_.get(), 0), "frame");
  }

  void OpenSound() {
    sound_ = OpenEncoder(AV_CODEC_ID_PCM_S16LE, [&](AVCodecContext& c) {
      c.sample_fmt = AV_SAMPLE_FMT_S16;
      c.sample_rate = recipe_.SampleRate;
      av_channel_layout_default(&c.ch_layout, 1);
      c.time_base = AVRational{1, recipe_.SampleRate};
    });
    soundStream_ = AddStream(*sound_);
  }

  // drawFrame fills a zeroed RGB buffer of width*height*3 bytes. Each channel keeps its top 5
  // bits, R<<10 | G<<5 | B, so (255,128,0) becomes 31<<10 | 16<<5 = 0x7E00.
  void SendPicture(int index) {
    rgb_.assign(static_cast<size_t>(recipe_.Width) * static_cast<size_t>(recipe_.Height) * 3, 0);
    recipe_.drawFrame(index, rgb_);
    // The encoder may still hold the previous frame's buffer; this gives a buffer that is safe to
    // overwrite.
    Check(av_frame_make_writable(picture_.get()), "frame");
    for (int y = 0; y < recipe_.Height; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(picture_->data[0] + static_cast<ptrdiff_t>(y) * picture_->linesize[0]);
      const uint8_t* source = rgb_.data() + static_cast<size_t>(y) * static_cast<size_t>(recipe_.Width) * 3;
      for (int x = 0; x < recipe_.Width; ++x, source += 3) {
        row[x] = static_cast<uint16_t>((source[0] >> 3) << 10 | (source[1] >> 3) << 5 | source[2] >> 3);
      }
    }
    // Frame index in the 1/fps time base.
    picture_->pts = index;
    Send(video_.get(), picture_.get(), videoStream_);
  }

  // Sends samples soundSent_ to end, clipped to the recipe's sound, as one frame stamped with its
  // first sample's index.
  void SendSoundUpTo(int64_t end) {
    end = std::min<int64_t>(end, static_cast<int64_t>(recipe_.Sound.size()));
    if (end <= soundSent_) return;
    FramePtr chunk(Require(av_frame_alloc(), "frame"));
    chunk->format = AV_SAMPLE_FMT_S16;
    chunk->sample_rate = recipe_.SampleRate;
    av_channel_layout_default(&chunk->ch_layout, 1);
    chunk->nb_samples = static_cast<int>(end - soundSent_);
    Check(av_frame_get_buffer(chunk.get(), 0), "frame");
    std::memcpy(chunk->data[0], recipe_.Sound.data() + soundSent_, static_cast<size_t>(end - soundSent_) * 2);
    chunk->pts = soundSent_;
    soundSent_ = end;
    Send(sound_.get(), chunk.get(), soundStream_);
  }

  // After each input, drains every packet ready. EAGAIN means more input is needed; EOF follows a
  // flush.
  void Send(AVCodecContext* codec, const AVFrame* frame, AVStream* stream) {
    Check(avcodec_send_frame(codec, frame), "encoding");
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet_.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      Check(got, "encoding");
      av_packet_rescale_ts(packet_.get(), codec->time_base, stream->time_base);
      packet_->stream_index = stream->index;
      Check(av_interleaved_write_frame(format_.get(), packet_.get()), "writing");
    }
  }

  // A null frame tells the encoder to give out what it still holds.
  void Flush(AVCodecContext* codec, AVStream* stream) { Send(codec, nullptr, stream); }

  
  const MovieRecipe& recipe_;
  MemoryOutput output_;
  // Declared before format_ so that format_ is destroyed first; freeing the format context leaves
  // pb to io_.
  std::unique_ptr<AVIOContext, IoFreer> io_;
  std::unique_ptr<AVFormatContext, OutputFreer> format_;
  CodecPtr video_;
  CodecPtr sound_;
  AVStream* videoStream_ = nullptr;
  AVStream* soundStream_ = nullptr;
  FramePtr picture_;
  PacketPtr packet_;
  std::vector<uint8_t> rgb_;
  // Number of samples handed to the sound encoder so far.
  int64_t soundSent_ = 0;
};

}  // namespace

std::vector<uint8_t> EncodeAviMovie(const MovieRecipe& recipe) {
  av_log_set_level(AV_LOG_ERROR);
  return AviWriter(recipe).Encode();
}

}  // namespace platform
