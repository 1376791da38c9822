/*
 * Turns a list of rendered images into either one animated file, encoded through FFmpeg, or a
 * numbered series of pictures saved by Qt. WriteRecording checks the input and picks the route by
 * format number; for GIF and AVI it hands Encode a temporary path through ReplaceFileWith. Encode
 * sets up muxer, codec and colour conversion in the order FFmpeg requires, then passes each image
 * to Drain, which moves finished packets into the file. Failures travel back as a false result,
 * with text for the caller in the optional error string.
 */
#include "standin/animation/recording_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <memory>

#include "platform/files/atomic_file.h"

namespace standin::animation {
namespace {

struct OutputContextDeleter {
  // avformat_free_context leaves the I/O handle open, so it is closed first; pb is still null when
  // Encode fails before avio_open.
  void operator()(AVFormatContext* oc) const {
    if (!oc) return;
    if (oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
  }
};
struct CodecContextDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleDeleter {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return text;
}

// Sends one frame (null: flush) and writes every packet the encoder gives back.
bool Drain(AVFormatContext* oc, AVCodecContext* c, AVStream* st, AVFrame* frame, std::string* error) {
  int rc = avcodec_send_frame(c, frame);
  if (rc < 0) {
    if (error) *error = "encoding failed: " + AvError(rc);
    return false;
  }
  std::unique_ptr<AVPacket, PacketDeleter> pkt(av_packet_alloc());
  for (;;) {
    rc = avcodec_receive_packet(c, pkt.get());
    // Neither code is a failure: EAGAIN means the encoder wants another frame first, and EOF ends
    // the packets after a flush.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) {
      if (error) *error = "encoding failed: " + AvError(rc);
      return false;
    }
    // The muxer may replace the stream's time base while writing the header, so stamps are
    // converted from the encoder's units.
    av_packet_rescale_ts(pkt.get(), c->time_base, st->time_base);
    pkt->stream_index = st->index;
    // Takes over the packet's data and leaves the packet blank, which lets the loop reuse it.
    rc = av_interleaved_write_frame(oc, pkt.get());
    if (rc < 0) {
      if (error) *error = "writing failed: " + AvError(rc);
      return false;
    }
  }
}

// Encodes the frames into `path` with the muxer and codec named; GIF takes 8-bit RGB 3:3:2 at
// a time base of centiseconds (its frame delay), video YUV 4:2:0 at a time base of one frame.
bool Encode(const std::filesystem::path& path, bool gif, const std::vector<QImage>& frames, int fps,
            std::string* error) {
  // YUV 4:2:0 halves both dimensions, so odd sizes are rounded down: 321 x 241 is encoded as 320 x
  // 240, losing the last column and row.
  const int width = frames.front().width() & ~1, height = frames.front().height() & ~1;
  AVFormatContext* raw = nullptr;
  // The container is named explicitly, so the choice does not depend on the extension of the path
  // passed in.
  int rc = avformat_alloc_output_context2(&raw, nullptr, gif ? "gif" : "avi", path.c_str());
  std::unique_ptr<AVFormatContext, OutputContextDeleter> oc(raw);
  if (rc < 0 || !oc) {
    if (error) *error = "no output context: " + AvError(rc);
    return false;
  }
  const AVCodec* codec = avcodec_find_encoder(gif ? AV_CODEC_ID_GIF : AV_CODEC_ID_MPEG4);
  if (!codec) {
    if (error) *error = "no encoder";
    return false;
  }
  std::unique_ptr<AVCodecContext, CodecContextDeleter> c(avcodec_alloc_context3(codec));
  AVStream* st = avformat_new_stream(oc.get(), nullptr);
  if (!c || !st) {
    if (error) *error = "out of memory";
    return false;
  }
  c->width = width;
  c->height = height;
  // With 24 frames per second, GIF frames 4, 5 and 6 are stamped 16, 20 and 25, so single delays
  // vary while the total stays in step.
  c->time_base = gif ? AVRational{1, 100} : AVRational{1, fps};
  c->framerate = AVRational{fps, 1};
  c->pix_fmt = gif ? AV_PIX_FMT_RGB8 : AV_PIX_FMT_YUV420P;
  if (!gif) {
    c->bit_rate = 2'000'000;
    c->gop_size = 12;
  }
  // Has to be set before avcodec_open2, because the encoder decides on opening where its headers
  // go.
  if (oc->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  rc = avcodec_open2(c.get(), codec, nullptr);
  if (rc < 0) {
    if (error) *error = "encoder refused: " + AvError(rc);
    return false;
  }
  st->time_base = c->time_base;
  avcodec_parameters_from_context(st->codecpar, c.get());
  rc = avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (rc < 0) {
    if (error) *error = "cannot open: " + AvError(rc);
    return false;
  }
  rc = avformat_write_header(oc.get(), nullptr);
  if (rc < 0) {
    if (error) *error = "header refused: " + AvError(rc);
    return false;
  }
  std::unique_ptr<SwsContext, ScaleDeleter> sws(sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height,
                                                                c->pix_fmt, SWS_BILINEAR, nullptr, nullptr,
                                                                nullptr));
  std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
  // av_frame_get_buffer sizes its allocation from these three fields, so they come first.
  frame->format = c->pix_fmt;
  frame->width = width;
  frame->height = height;
  if (!sws || av_frame_get_buffer(frame.get(), 0) < 0) {
    if (error) *error = "no conversion";
    return false;
  }
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const QImage rgb = frames[k].convertToFormat(QImage::Format_RGB888);
    const uint8_t* src[1] = {rgb.constBits()};
    // QImage pads rows to four bytes: 321 RGB pixels take 963 bytes but a row spans 964, so the
    // stride can't be computed from the width.
    const int stride[1] = {static_cast<int>(rgb.bytesPerLine())};
    // The encoder may still hold a reference to the previous picture; this gives the frame its own
    // buffer before it is overwritten.
    if (av_frame_make_writable(frame.get()) < 0) return false;
    sws_scale(sws.get(), src, stride, 0, height, frame->data, frame->linesize);
    // Centisecond stamps from whole frame numbers, so that no delay drifts.
    frame->pts = gif ? static_cast<int64_t>(k) * 100 / fps : static_cast<int64_t>(k);
    if (!Drain(oc.get(), c.get(), st, frame.get(), error)) return false;
  }
  // Packets the encoder has held back must be written before the trailer closes the stream.
  if (!Drain(oc.get(), c.get(), st, nullptr, error)) return false;
  rc = av_write_trailer(oc.get());
  if (rc < 0) {
    if (error) *error = "trailer refused: " + AvError(rc);
    return false;
  }
  return true;
}

}  // namespace

// Unlisted numbers fall back to bmp, and WriteRecording writes those as pictures too.
const char* ExtensionOf(int format) {
  switch (format) {
    case 1: return "jpg";
    case 2: return "avi";
    case 3: return "gif";
    case 4: return "png";
    default: return "bmp";
  }
}

bool WriteRecording(const std::filesystem::path& target, int format, const std::vector<QImage>& frames, int fps,
                    std::string* error) {
  // Encode divides by the rate and uses it as a time base denominator.
  if (fps <= 0) {
    if (error) *error = "frame rate must be positive";
    return false;
  }
  // Below two pixels, Encode's rounding to even sizes would give zero.
  if (frames.empty() || frames.front().width() < 2 || frames.front().height() < 2) {
    if (error) *error = "nothing recorded";
    return false;
  }
  std::error_code ec;
  if (format == 2 || format == 3) {
    std::string why;
    const bool ok = platform::files::ReplaceFileWith(
        target, [&](const std::filesystem::path& temporary) { return Encode(temporary, format == 3, frames, fps, &why); },
        {}, &ec);
    // An empty reason means Encode reported nothing, so the file system's error is used instead.
    if (!ok && error) *error = why.empty() ? ec.message() : why;
    return ok;
  }
  // Picture sequences: each picture is replaced whole.
  const std::string ext = ExtensionOf(format);
  const std::filesystem::path folder = target.parent_path();
  const std::string stem = target.stem().string();
  for (std::size_t k = 0; k < frames.size(); ++k) {
    char number[32];
    // Numbers start at 0 and have at least four digits: heatsink.png yields heatsink_0000.png,
    // then heatsink_0001.png.
    std::snprintf(number, sizeof number, "_%04zu.", k);
    const std::filesystem::path file = folder / (stem + number + ext);
    const bool ok = platform::files::ReplaceFileWith(
        file, [&](const std::filesystem::path& temporary) {
          return frames[k].save(QString::fromStdString(temporary.string()), ext == "jpg" ? "JPG" : ext == "png" ? "PNG" : "BMP");
        },
        {}, &ec);
    // The first failure ends the series; pictures already written stay in the folder.
    if (!ok) {
      if (error) *error = "cannot write " + file.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace standin::animation
