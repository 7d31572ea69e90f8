// An animated GIF written frame by frame, as the window is painted: memory
// holds one screen of palette indices, however many frames there are.
//
// The window paints with a handful of colours, all in one fixed palette, so
// every frame is exact. Each frame after the first stores only the rectangle
// that changed, and in it marks unchanged pixels transparent; decoders draw
// it over the frames before ("do not dispose"). A frame smaller than the
// screen shows the window's face colour in the rest.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "formats/image_file.h"

struct GifFileType;

namespace ondavel {

class TGifWriter {
 public:
  TGifWriter() = default;
  ~TGifWriter();
  TGifWriter(const TGifWriter&) = delete;
  TGifWriter& operator=(const TGifWriter&) = delete;

  // The largest delay a GIF stores, in hundredths of a second.
  static constexpr int kMaxDelayCentiseconds = 65535;

  // Writes the header: a screen of this size (at least 1 x 1), shown in a
  // loop, each frame for delay_centiseconds. False with the reason on
  // failure, as for every call below.
  bool Begin(std::FILE* out, int screen_width, int screen_height, int delay_centiseconds,
             std::string& reason);
  // Adds the window's pixels as the next frame, at the screen's top-left
  // corner; the part beyond the screen, if any, is cut off.
  bool AddFrame(TConstBitmapView frame, std::string& reason, const TRowProgress& progress = {});
  // Writes the trailer.
  bool End(std::string& reason);

 private:
  static int WriteBytes(GifFileType* gif, const unsigned char* data, int length);
  bool Failed(int gif_error, std::string& reason);

  GifFileType* gif_ = nullptr;
  std::FILE* out_ = nullptr;
  int write_errno_ = 0;
  int width_ = 0;
  int height_ = 0;
  int delay_ = 0;
  // The screen as the decoder has it after the frames so far.
  std::vector<unsigned char> shown_;
  std::vector<unsigned char> line_;
};

}  // namespace ondavel
