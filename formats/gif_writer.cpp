/*
 * Encodes bitmaps as an endlessly looping GIF through giflib, storing for each frame only the
 * rectangle that differs from what earlier frames left on screen. Begin writes the header,
 * AddFrame follows once per frame and End closes the stream; on failure they return false with a
 * reason. Between frames shown_ holds the palette index visible at each screen pixel: a new frame
 * is compared with it, then written into it. Output goes through WriteBytes, which keeps the
 * system error so that Failed can report it. Built without giflib, the three calls just fail with
 * a reason.
 */
#include "formats/gif_writer.h"

#if ONDAVEL_HAVE_GIF
#include <gif_lib.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ondavel {

#if ONDAVEL_HAVE_GIF
namespace {

// Every colour the window paints with, and one index left for "unchanged".
constexpr TColor kPalette[] = {clBtnFace, clBtnHighlight, clBtnShadow, clGray,
                               clBlack,   clRed,          clBlue};
constexpr int kColours = sizeof kPalette / sizeof kPalette[0];
constexpr unsigned char kFace = 0;  // clBtnFace's index
// Index 7, just past colours 0 to 6. AddFrame declares it transparent, so the earlier frame shows
// through.
constexpr unsigned char kUnchanged = kColours;
constexpr int kPaletteSize = 8;  // a power of two, as GIF requires
// Strictly less: with eight colours kUnchanged would be 8, outside the eight-entry colour map.
static_assert(kColours < kPaletteSize);
// Marks the screen before the first frame: differs from every index.
constexpr unsigned char kNothingShown = 0xFF;

// The palette index of a framebuffer pixel, or -1 for a colour outside it.
int IndexOf(TPixel pixel) {
  for (int i = 0; i < kColours; ++i)
    if (ToPixel(kPalette[i]) == pixel) return i;
  return -1;
}

// Palette indices of one screen row: the frame's pixels where it has them,
// the face colour beyond. False, with the first foreign colour, if the frame
// holds a colour outside the palette.
bool ScreenRow(TConstBitmapView frame, int y, int width, unsigned char* out, TPixel& foreign) {
  int x = 0;
  if (y < frame.Height()) {
    const TPixel* src = frame.Row(y);
    const int columns = std::min(width, frame.Width());
    // The last colour and its index are remembered, so the palette is searched only where the
    // colour changes: face, face, red, red costs one search.
    TPixel last = ToPixel(kPalette[kFace]);
    int last_index = kFace;
    for (; x < columns; ++x) {
      if (src[x] != last) {
        last_index = IndexOf(src[x]);
        if (last_index < 0) {
          foreign = src[x];
          return false;
        }
        last = src[x];
      }
      out[x] = static_cast<unsigned char>(last_index);
    }
  }
  // Below the frame x is still 0, so the whole row becomes face colour.
  std::fill(out + x, out + width, kFace);
  return true;
}

}  // namespace

// An unfinished GIF is only freed: its stream may be gone already.
TGifWriter::~TGifWriter() {
  // With out_ null WriteBytes refuses whatever giflib still tries to write while closing.
  out_ = nullptr;
  if (gif_) EGifCloseFile(gif_, nullptr);
}

// giflib's output callback; returning fewer bytes than asked tells it the write failed. The first
// error is kept, with EIO standing in for an errno of 0, because 0 in write_errno_ means no
// failure.
int TGifWriter::WriteBytes(GifFileType* gif, const unsigned char* data, int length) {
  auto* writer = static_cast<TGifWriter*>(gif->UserData);
  if (!writer->out_) return 0;
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  const std::size_t written = std::fwrite(data, 1, n, writer->out_);
  if (written != n && writer->write_errno_ == 0) writer->write_errno_ = errno != 0 ? errno : EIO;
  return static_cast<int>(written);
}

// A write error takes precedence, since giflib knows only that writing failed. The result is false
// so that callers can return it directly.
bool TGifWriter::Failed(int gif_error, std::string& reason) {
  if (write_errno_ != 0) {
    reason = std::strerror(write_errno_);
  } else {
    const char* text = GifErrorString(gif_error);
    reason = std::string("giflib: ") + (text ? text : "error " + std::to_string(gif_error));
  }
  return false;
}

bool TGifWriter::Begin(std::FILE* out, int screen_width, int screen_height,
                       int delay_centiseconds, std::string& reason) {
  if (screen_width < 1 || screen_height < 1) {
    reason = "a GIF needs at least one column and one row; every frame is 0 wide or 0 high";
    return false;
  }
  // GIF stores width and height in 16 bits.
  if (screen_width > 65535 || screen_height > 65535) {
    reason = "a GIF is at most 65535 pixels wide and high";
    return false;
  }
  out_ = out;
  width_ = screen_width;
  height_ = screen_height;
  delay_ = std::clamp(delay_centiseconds, 0, kMaxDelayCentiseconds);
  // No index equals this mark, so the first frame differs everywhere and is stored whole.
  shown_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kNothingShown);
  line_.resize(static_cast<std::size_t>(width_));

  int error = 0;
  // giflib keeps this pointer as UserData for WriteBytes, so the writer must stay at its address
  // while the GIF is open.
  gif_ = EGifOpen(this, WriteBytes, &error);
  if (!gif_) return Failed(error, reason);
  // The extensions written below belong to GIF89a.
  EGifSetGifVersion(gif_, true);

  GifColorType colours[kPaletteSize] = {};
  for (int i = 0; i < kColours; ++i) {
    const TPixel p = ToPixel(kPalette[i]);
    colours[i] = {static_cast<GifByteType>(p >> 16), static_cast<GifByteType>(p >> 8),
                  static_cast<GifByteType>(p)};
  }
  ColorMapObject* map = GifMakeMapObject(kPaletteSize, colours);
  if (!map) return Failed(E_GIF_ERR_NOT_ENOUGH_MEM, reason);
  const int screen = EGifPutScreenDesc(gif_, width_, height_, 8, kFace, map);
  // giflib has its own copy by now; freeing before the check covers the failure path too.
  GifFreeMapObject(map);
  if (screen != GIF_OK) return Failed(gif_->Error, reason);

  // Shown in a loop, for ever (the NETSCAPE2.0 extension).
  const GifByteType loop[3] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
      EGifPutExtensionBlock(gif_, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK)
    return Failed(gif_->Error, reason);
  return true;
}

// Works in two passes, because the rectangle must be known before its pixels are written. A
// foreign colour is found in the first pass, before this frame has changed the stream or shown_.
bool TGifWriter::AddFrame(TConstBitmapView frame, std::string& reason,
                          const TRowProgress& progress) {
  // First the rectangle that differs from what is shown.
  int left = width_, top = height_, right = 0, bottom = 0;
  TPixel foreign = 0;
  for (int y = 0; y < height_; ++y) {
    if (!ScreenRow(frame, y, width_, line_.data(), foreign)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(foreign & 0xFFFFFFu));
      reason = std::string("the window holds a colour outside its palette, #") + hex;
      return false;
    }
    const unsigned char* shown = &shown_[static_cast<std::size_t>(y) * width_];
    const auto first = std::mismatch(line_.begin(), line_.end(), shown).first;
    if (first != line_.end()) {
      // A difference exists in this row, so the backward scan stops there at the latest.
      int last = width_ - 1;
      while (line_[static_cast<std::size_t>(last)] == shown[last]) --last;
      // right and bottom are exclusive: changes at columns 3 to 5 of row 2 and column 7 of row 4
      // give left 3, right 8, top 2, bottom 5.
      left = std::min(left, static_cast<int>(first - line_.begin()));
      right = std::max(right, last + 1);
      top = std::min(top, y);
      bottom = y + 1;
    }
    if (progress) progress(0.5 * (y + 1) / height_);
  }
  // A frame that changes nothing still takes its time on the screen.
  const bool unchanged = left >= right;
  // One transparent pixel carries the delay.
  if (unchanged) left = 0, top = 0, right = 1, bottom = 1;

  GraphicsControlBlock control{};
  // Earlier pixels must stay on screen, or the transparent ones would not show what shown_
  // records.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay_;
  control.TransparentColor = kUnchanged;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
      EGifPutImageDesc(gif_, left, top, right - left, bottom - top, false, nullptr) != GIF_OK)
    return Failed(gif_->Error, reason);

  std::vector<unsigned char> changes(static_cast<std::size_t>(right - left));
  for (int y = top; y < bottom; ++y) {
    if (unchanged) {
      changes[0] = kUnchanged;
    } else {
      // The result can be ignored: the first pass accepted every row.
      ScreenRow(frame, y, width_, line_.data(), foreign);
      unsigned char* shown = &shown_[static_cast<std::size_t>(y) * width_];
      for (int x = left; x < right; ++x) {
        const unsigned char now = line_[static_cast<std::size_t>(x)];
        // Compare before shown is updated on the next line, or every pixel would count as
        // unchanged.
        changes[static_cast<std::size_t>(x - left)] = now == shown[x] ? kUnchanged : now;
        shown[x] = now;
      }
    }
    if (EGifPutLine(gif_, changes.data(), right - left) != GIF_OK) return Failed(gif_->Error, reason);
    if (progress) progress(0.5 + 0.5 * (y + 1 - top) / (bottom - top));
  }
  return true;
}

// Closing writes the GIF's end, so a write error may first appear here. The FILE itself is neither
// flushed nor closed.
bool TGifWriter::End(std::string& reason) {
  int error = 0;
  const int closed = EGifCloseFile(gif_, &error);
  // Cleared even on failure, so the destructor does not close it again.
  gif_ = nullptr;
  if (closed != GIF_OK) return Failed(error, reason);
  return true;
}

#else

// Built without giflib (the cross builds): no GIF can be written.
TGifWriter::~TGifWriter() = default;

bool TGifWriter::Begin(std::FILE*, int, int, int, std::string& reason) {
  reason = "this build writes no GIF (it was built without giflib)";
  return false;
}

bool TGifWriter::AddFrame(TConstBitmapView, std::string& reason, const TRowProgress&) {
  // Begin ignores its arguments here and only supplies the reason.
  return Begin(nullptr, 0, 0, 0, reason);
}

bool TGifWriter::End(std::string& reason) { return Begin(nullptr, 0, 0, 0, reason); }

#endif

}  // namespace ondavel
