#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/FfmpegHandles.h"
#include "platform/MovieDecoder.h"
#include "platform/LibraryMessages.h"
#include "platform/RegularFile.h"

namespace platform {
namespace {

using ffmpeg::CodecPtr;
using ffmpeg::FramePtr;
using ffmpeg::PacketPtr;

// Only the containers movies come in, read from local files: a file that claims to be
// something else, or names other files or addresses, is refused.
constexpr const char* kFormats = "avi,mpeg,mpegvideo";
constexpr const char* kProtocols = "file";
constexpr int kMaxSide = 4096;
// A movie is streamed, never read whole; the limit only keeps out what no game ships.
constexpr uint64_t kMaxMovieBytes = uint64_t{16} << 30;
constexpr int kMaxRate = 192000;
// Sound decoded this far ahead of the movie's clock is enough for the mixer.
constexpr int64_t kSoundAheadMs = 500;
// With nobody taking the sound (no sound card), the oldest is dropped beyond this.
constexpr int64_t kSoundKeptMs = 4000;
constexpr size_t kRowSlack = 64;

struct FormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct ScaleFreer {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct ResampleFreer {
  void operator()(SwrContext* context) const { swr_free(&context); }
};


CodecPtr OpenDecoder(const AVStream& stream) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!codec) return nullptr;
  CodecPtr context(avcodec_alloc_context3(codec));
  if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) return nullptr;
  // One thread and exact arithmetic: the same pictures on every machine and run.
  context->thread_count = 1;
  context->flags |= AV_CODEC_FLAG_BITEXACT;
  context->pkt_timebase = stream.time_base;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

int64_t ToMs(int64_t value, AVRational base) { return av_rescale_q(value, base, AVRational{1, 1000}); }

class FfmpegMovieDecoder final : public MovieDecoder {
 public:
  bool Open(const std::string& path) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    av_dict_set(&options, "protocol_whitelist", kProtocols, 0);
    AVFormatContext* raw = nullptr;
    // Only a regular file reaches the library, by the name of the file held open here.
    // The "file:" prefix keeps a colon in a game's file name from naming a protocol.
    file_ = TCheckedFile(path, kMaxMovieBytes);
    if (!file_.IsOpen()) {
      av_dict_free(&options);
      return false;
    }
    const int opened = avformat_open_input(&raw, ("file:" + file_.LibraryPath()).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    format_.reset(raw);
    if (avformat_find_stream_info(format_.get(), nullptr) < 0) return false;
    const bool video = OpenVideo();
    const bool sound = OpenSound();
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    return (video || sound) && packet_ && frame_;
  }

  int Width() const override { return video_ ? video_->width : 0; }
  int Height() const override { return video_ ? video_->height : 0; }
  void SetOutputSize(int width, int height) override {
    outWidth_ = std::clamp(width, 0, kMaxSide);
    outHeight_ = std::clamp(height, 0, kMaxSide);
  }

  MovieRead Read(int64_t nowMs, MovieFrame& frame) override {
    for (;;) {
      if (!pictures_.empty()) {
        frame = std::move(pictures_.front());
        pictures_.pop_front();
        return MovieRead::Frame;
      }
      if (Ended()) return MovieRead::End;
      if (SoundAheadMs() > nowMs + kSoundAheadMs) return MovieRead::Later;
      ReadPacket();
    }
  }

  int64_t EndMs() const override {
    std::lock_guard lock(soundMutex_);
    const int64_t soundEnd = soundRate_ > 0 ? static_cast<int64_t>(soundFramesTotal_ * 1000 / soundRate_) : 0;
    return std::max(pictureEnd_, soundEnd);
  }

  bool HasSound() const override { return sound_ != nullptr; }
  int SampleRate() const override { return soundRate_; }
  int Channels() const override { return soundChannels_; }

  size_t ReadSound(int16_t* out, size_t frames) override {
    std::lock_guard lock(soundMutex_);
    const size_t channels = static_cast<size_t>(soundChannels_);
    const size_t available = soundQueue_.size() / std::max<size_t>(channels, 1);
    const size_t n = std::min(frames, available);
    std::copy_n(soundQueue_.begin(), n * channels, out);
    soundQueue_.erase(soundQueue_.begin(), soundQueue_.begin() + static_cast<std::ptrdiff_t>(n * channels));
    return n;
  }

  bool SoundFinished() const override {
    std::lock_guard lock(soundMutex_);
    return ended_ && soundQueue_.empty();
  }

 private:
  bool OpenVideo() {
    const int index = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return false;
    AVStream& stream = *format_->streams[index];
    video_ = OpenDecoder(stream);
    if (!video_ || video_->width <= 0 || video_->height <= 0 || video_->width > kMaxSide ||
        video_->height > kMaxSide) {
      video_.reset();
      return false;
    }
    videoIndex_ = index;
    videoBase_ = stream.time_base;
    AVRational rate = stream.avg_frame_rate.num > 0 && stream.avg_frame_rate.den > 0 ? stream.avg_frame_rate
                                                                                     : stream.r_frame_rate;
    // A stream that does not say its rate shows each picture for a 25th of a second.
    frameMs_ = rate.num > 0 && rate.den > 0 ? std::max<int64_t>(1, av_rescale(1000, rate.den, rate.num)) : 40;
    return true;
  }

  bool OpenSound() {
    const int index = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return false;
    sound_ = OpenDecoder(*format_->streams[index]);
    if (!sound_ || sound_->sample_rate <= 0 || sound_->sample_rate > kMaxRate || sound_->ch_layout.nb_channels <= 0) {
      sound_.reset();
      return false;
    }
    soundChannels_ = sound_->ch_layout.nb_channels == 1 ? 1 : 2;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, soundChannels_);
    SwrContext* raw = nullptr;
    const int made = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, sound_->sample_rate,
                                         &sound_->ch_layout, sound_->sample_fmt, sound_->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    resampler_.reset(raw);
    if (made < 0) {
      sound_.reset();
      return false;
    }
    if (swr_init(resampler_.get()) < 0) {
      sound_.reset();
      return false;
    }
    soundIndex_ = index;
    soundRate_ = sound_->sample_rate;
    inChannels_ = sound_->ch_layout.nb_channels;
    inFormat_ = sound_->sample_fmt;
    return true;
  }

  bool Ended() const {
    std::lock_guard lock(soundMutex_);
    return ended_;
  }

  int64_t SoundAheadMs() const {
    if (!sound_) return std::numeric_limits<int64_t>::min();
    std::lock_guard lock(soundMutex_);
    return static_cast<int64_t>(soundFramesTotal_ * 1000 / soundRate_);
  }

  // One packet from the file into its decoder; the end of the file (or a part that
  // cannot be read) drains both decoders.
  void ReadPacket() {
    if (av_read_frame(format_.get(), packet_.get()) < 0) {
      Drain(video_.get(), true);
      Drain(sound_.get(), false);
      std::lock_guard lock(soundMutex_);
      ended_ = true;
      return;
    }
    if (video_ && packet_->stream_index == videoIndex_) Decode(video_.get(), packet_.get(), true);
    else if (sound_ && packet_->stream_index == soundIndex_) Decode(sound_.get(), packet_.get(), false);
    av_packet_unref(packet_.get());
  }

  void Drain(AVCodecContext* codec, bool pictures) {
    if (codec) Decode(codec, nullptr, pictures);
  }

  // A damaged packet is skipped: the movie goes on with the next one.
  void Decode(AVCodecContext* codec, const AVPacket* packet, bool pictures) {
    if (avcodec_send_packet(codec, packet) < 0) return;
    while (avcodec_receive_frame(codec, frame_.get()) >= 0) {
      if (pictures) TakePicture(*frame_);
      else TakeSound(*frame_);
      av_frame_unref(frame_.get());
    }
  }

  void TakePicture(const AVFrame& decoded) {
    int64_t time = nextPictureMs_;
    if (decoded.best_effort_timestamp != AV_NOPTS_VALUE) {
      const int64_t stamp = ToMs(decoded.best_effort_timestamp, videoBase_);
      if (!firstPictureMs_) firstPictureMs_ = stamp;
      time = std::max<int64_t>(stamp - *firstPictureMs_, 0);
    }
    nextPictureMs_ = time + frameMs_;
    pictureEnd_ = std::max(pictureEnd_, nextPictureMs_);
    MovieFrame picture;
    picture.TimeMs = time;
    if (outWidth_ > 0 && outHeight_ > 0 && Convert(decoded, picture)) {
      picture.Width = outWidth_;
      picture.Height = outHeight_;
    }
    pictures_.push_back(std::move(picture));
  }

  bool Convert(const AVFrame& decoded, MovieFrame& picture) {
    if (decoded.width <= 0 || decoded.height <= 0 || decoded.width > kMaxSide || decoded.height > kMaxSide) return false;
    scaler_.reset(sws_getCachedContext(scaler_.release(), decoded.width, decoded.height,
                                       static_cast<AVPixelFormat>(decoded.format), outWidth_, outHeight_,
                                       AV_PIX_FMT_RGB565, SWS_BILINEAR | SWS_BITEXACT, nullptr,
                                       nullptr, nullptr));
    if (!scaler_) return false;
    // The scaler may write whole blocks of pixels past a row's end: it gets rows with
    // room to spare, and the picture takes the visible part of each.
    const size_t rowBytes = static_cast<size_t>(outWidth_) * 2;
    const size_t stride = (rowBytes + kRowSlack + 63) / 64 * 64;
    scratch_.assign(stride * static_cast<size_t>(outHeight_ + 1), 0);
    uint8_t* planes[4] = {scratch_.data(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(stride), 0, 0, 0};
    if (sws_scale(scaler_.get(), decoded.data, decoded.linesize, 0, decoded.height, planes, strides) <= 0) return false;
    picture.Pixels.resize(static_cast<size_t>(outWidth_) * static_cast<size_t>(outHeight_));
    for (int y = 0; y < outHeight_; ++y) {
      std::memcpy(picture.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(outWidth_),
                  scratch_.data() + static_cast<size_t>(y) * stride, rowBytes);
    }
    return true;
  }

  void TakeSound(const AVFrame& decoded) {
    // The resampler reads as many channels as it was set up for: a frame that changes
    // its layout or format part way through the file would be read past its end.
    if (decoded.nb_samples <= 0 || decoded.ch_layout.nb_channels != inChannels_ || decoded.format != inFormat_ ||
        decoded.sample_rate != soundRate_) {
      return;
    }
    const int room = swr_get_out_samples(resampler_.get(), decoded.nb_samples);
    if (room <= 0) return;
    std::vector<int16_t> samples(static_cast<size_t>(room) * static_cast<size_t>(soundChannels_));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data())};
    const int got = swr_convert(resampler_.get(), out, room, const_cast<const uint8_t**>(decoded.extended_data),
                                decoded.nb_samples);
    if (got <= 0) return;
    std::lock_guard lock(soundMutex_);
    soundQueue_.insert(soundQueue_.end(), samples.begin(),
                        samples.begin() + static_cast<std::ptrdiff_t>(got) * soundChannels_);
    soundFramesTotal_ += static_cast<uint64_t>(got);
    const size_t kept = static_cast<size_t>(kSoundKeptMs * soundRate_ / 1000) * static_cast<size_t>(soundChannels_);
    if (soundQueue_.size() > kept) {
      soundQueue_.erase(soundQueue_.begin(),
                         soundQueue_.begin() + static_cast<std::ptrdiff_t>(soundQueue_.size() - kept));
    }
  }

  TCheckedFile file_;
  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  CodecPtr video_;
  CodecPtr sound_;
  PacketPtr packet_;
  FramePtr frame_;
  std::unique_ptr<SwsContext, ScaleFreer> scaler_;
  std::unique_ptr<SwrContext, ResampleFreer> resampler_;
  int videoIndex_ = -1;
  int soundIndex_ = -1;
  AVRational videoBase_{1, 1000};
  int64_t frameMs_ = 40;
  std::optional<int64_t> firstPictureMs_;
  int64_t nextPictureMs_ = 0;
  int64_t pictureEnd_ = 0;
  int outWidth_ = 0;
  int outHeight_ = 0;
  std::deque<MovieFrame> pictures_;
  std::vector<uint8_t> scratch_;
  int soundRate_ = 0;
  int soundChannels_ = 0;
  int inChannels_ = 0;
  int inFormat_ = AV_SAMPLE_FMT_NONE;

  mutable std::mutex soundMutex_;  // the mixer's thread takes the sound
  std::deque<int16_t> soundQueue_;
  uint64_t soundFramesTotal_ = 0;
  bool ended_ = false;  // the file has been read to its end
};

}  // namespace

std::unique_ptr<MovieDecoder> OpenFfmpegMovie(const std::string& path) {
  // A damaged movie is the game's problem, reported by the player's own error; the
  // library's notes about it would only flood standard error (unless asked for).
  av_log_set_level(LibraryMessagesShown() ? AV_LOG_WARNING : AV_LOG_QUIET);
  auto decoder = std::make_unique<FfmpegMovieDecoder>();
  if (!decoder->Open(path)) return nullptr;
  return decoder;
}

}  // namespace platform
