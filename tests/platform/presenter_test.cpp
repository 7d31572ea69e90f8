// The presenter that every desktop backend shows its form through: the
// pointer mapped from window to client pixels, and the window's pixels after
// a present, block by block, edge and conversion included, over a table of
// scales and odd sizes.
#include "platform/presenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/color.h"
#include "platform/backend.h"

namespace ondavel {
namespace {

// A window surface with pixels of its own: every client pixel a different
// value, and the damage it reports the rectangles it is told to.
class TFakeSide : public TWindowSurface {
 public:
  void Show(int w, int h) final { SetClientSize(w, h); }
  void SetClientSize(int w, int h) final {
    width_ = w;
    height_ = h;
    Choose();
    RepaintAll();
  }
  void SetFramebuffer(TBitmapView pixels) final {
    pushed_ = pixels;
    Choose();
  }
  void RepaintAll() final { pending_.assign(1, TRect{0, 0, width_, height_}); }
  bool HasPendingPaint() const final { return !pending_.empty(); }
  std::vector<TRect> PaintPending() final {
    for (const TRect& r : pending_)
      for (std::int64_t y = r.Top; y < r.Bottom; ++y)
        for (std::int64_t x = r.Left; x < r.Right; ++x) fb_.Row(y)[x] = Value(x, y, generation_);
    std::vector<TRect> done;
    done.swap(pending_);
    return done;
  }
  TConstBitmapView Framebuffer() const final { return fb_; }

  // The next paint writes these rectangles with values of a new generation.
  void Damage(const TRect& r) {
    ++generation_;
    pending_.push_back(r);
  }
  static TPixel Value(std::int64_t x, std::int64_t y, int generation) {
    return static_cast<TPixel>(generation << 20 | y << 10 | x);
  }
  bool PaintsInto(const void* pixels) const { return fb_.Row(0) == pixels; }

 private:
  // As the form: pushed pixels of its size are painted into as they are,
  // its own repainted whole.
  void Choose() {
    if (pushed_.Width() == width_ && pushed_.Height() == height_) {
      fb_ = pushed_;
      return;
    }
    own_.Resize(width_, height_);
    fb_ = own_;
    RepaintAll();
  }

  int width_ = 0;
  int height_ = 0;
  TBitmapView pushed_;
  TBitmap own_;
  TBitmapView fb_;
  std::vector<TRect> pending_;
  int generation_ = 0;
};

TEST(PresenterTest, WindowToClientRoundsDownOnBothSidesOfZero) {
  for (int scale = 1; scale <= 3; ++scale) {
    for (std::int64_t v = -20; v <= 20; ++v) {
      const std::int64_t c = WindowToClient(v, scale);
      // The client pixel whose block holds v.
      EXPECT_LE(c * scale, v) << v << " at scale " << scale;
      EXPECT_GT((c + 1) * scale, v) << v << " at scale " << scale;
    }
  }
  // A pixel left of the window is left of the client area, never in column 0.
  EXPECT_EQ(WindowToClient(-1, 2), -1);
  EXPECT_EQ(WindowToClient(-1, 3), -1);
}

struct TCase {
  int scale;
  int client_w;
  int client_h;
  int extra_w;  // window pixels beyond the last whole block
  int extra_h;
};

class PresenterTable : public testing::TestWithParam<TCase> {};

// A window whose pixels are the form's layout, with a row padding of 3
// pixels (a surface's pitch is often wider than its rows).
struct TMemoryWindow {
  TMemoryWindow(int w, int h) : width(w), height(h), stride(w + 3),
                                pixels(static_cast<std::size_t>(stride) * h, 0xDEADBEEF) {}
  TWindowPixels Pixels() {
    return TWindowPixels{pixels.data(), width, height,
                         static_cast<std::ptrdiff_t>(stride) * 4, 4, true};
  }
  TPixel At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * stride + x]; }
  int width;
  int height;
  int stride;
  std::vector<TPixel> pixels;
};

// A form shown through the presenter on a memory window of the case's size:
// the set-up the table's tests share.
struct TShownOnMemoryWindow {
  explicit TShownOnMemoryWindow(const TCase& c)
      : window_w(c.client_w * c.scale + c.extra_w),
        window_h(c.client_h * c.scale + c.extra_h),
        presenter(side),
        window(window_w, window_h) {
    presenter.SetScale(c.scale);
    presenter.SetPixels(window.Pixels());
    side.Show(presenter.ClientSize(window_w), presenter.ClientSize(window_h));
  }
  int window_w;
  int window_h;
  TFakeSide side;
  TPresenter presenter;
  TMemoryWindow window;
};

TEST_P(PresenterTable, EveryWindowPixelShowsItsClientPixelOrTheFace) {
  const TCase c = GetParam();
  TShownOnMemoryWindow shown_on(c);
  const int window_w = shown_on.window_w;
  const int window_h = shown_on.window_h;
  TFakeSide& side = shown_on.side;
  TPresenter& presenter = shown_on.presenter;
  TMemoryWindow& window = shown_on.window;
  ASSERT_EQ(side.Framebuffer().Width(), c.client_w);
  ASSERT_EQ(side.Framebuffer().Height(), c.client_h);
  // The form paints into the window's pixels only where a pixel is a pixel.
  EXPECT_EQ(side.PaintsInto(window.pixels.data()), c.scale == 1);
  EXPECT_EQ(presenter.Direct(), c.scale == 1);

  ASSERT_TRUE(presenter.Busy());
  const TPresentation& shown = presenter.Present(window.Pixels());
  EXPECT_TRUE(shown.Whole);
  EXPECT_FALSE(presenter.Busy());
  for (int y = 0; y < window_h; ++y) {
    for (int x = 0; x < window_w; ++x) {
      const bool beyond = x >= c.client_w * c.scale || y >= c.client_h * c.scale;
      const TPixel want = beyond ? ToPixel(clBtnFace)
                                 : TFakeSide::Value(x / c.scale, y / c.scale, 0);
      ASSERT_EQ(window.At(x, y), want) << "window pixel " << x << "," << y;
    }
  }
  // What is flushed covers the whole window, edge included, and no more.
  std::vector<int> flushed(static_cast<std::size_t>(window_w) * window_h, 0);
  for (const TRect& r : shown.Rects) {
    ASSERT_GE(r.Left, 0);
    ASSERT_GE(r.Top, 0);
    ASSERT_LE(r.Right, window_w);
    ASSERT_LE(r.Bottom, window_h);
    for (std::int64_t y = r.Top; y < r.Bottom; ++y)
      for (std::int64_t x = r.Left; x < r.Right; ++x) ++flushed[y * window_w + x];
  }
  for (int i = 0; i < window_w * window_h; ++i) ASSERT_GE(flushed[i], 1) << "pixel " << i;
}

TEST_P(PresenterTable, ADamagedRectangleChangesItsBlocksAlone) {
  const TCase c = GetParam();
  TShownOnMemoryWindow shown_on(c);
  const int window_w = shown_on.window_w;
  const int window_h = shown_on.window_h;
  TFakeSide& side = shown_on.side;
  TPresenter& presenter = shown_on.presenter;
  TMemoryWindow& window = shown_on.window;
  presenter.Present(window.Pixels());
  const std::vector<TPixel> before = window.pixels;

  const TRect damage{1, 1, c.client_w - 1, 2};
  side.Damage(damage);
  const TPresentation& shown = presenter.Present(window.Pixels());
  EXPECT_FALSE(shown.Whole);
  ASSERT_EQ(shown.Rects.size(), 1u);
  EXPECT_EQ(shown.Rects[0], presenter.ToWindow(damage));
  EXPECT_EQ(shown.Painted, std::vector<TRect>{damage});
  for (int y = 0; y < window_h; ++y) {
    for (int x = 0; x < window_w; ++x) {
      const bool inside = x >= c.scale && x < (c.client_w - 1) * c.scale && y >= c.scale &&
                          y < 2 * c.scale;
      const TPixel want = inside ? TFakeSide::Value(x / c.scale, y / c.scale, 1)
                                 : before[static_cast<std::size_t>(y) * window.stride + x];
      ASSERT_EQ(window.At(x, y), want) << "window pixel " << x << "," << y;
    }
  }

  // Presented whole again: all flushed, and still only the damage painted.
  side.Damage(damage);
  presenter.PresentAll();
  const TPresentation& again = presenter.Present(window.Pixels());
  EXPECT_TRUE(again.Whole);
  EXPECT_EQ(again.Painted, std::vector<TRect>{damage});
}

TEST_P(PresenterTable, EachRowGoesThroughTheBackendsConversion) {
  const TCase c = GetParam();
  const int window_w = c.client_w * c.scale + c.extra_w;
  const int window_h = c.client_h * c.scale + c.extra_h;
  // A 3-byte format, blue first: as no form pixel is laid out.
  const int pitch = window_w * 3 + 1;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pitch) * window_h, 0xAA);
  TFakeSide side;
  TPresenter presenter(side, [](const TPixel* from, void* to, int count) {
    auto* out = static_cast<std::uint8_t*>(to);
    for (int i = 0; i < count; ++i) {
      out[3 * i] = static_cast<std::uint8_t>(from[i]);
      out[3 * i + 1] = static_cast<std::uint8_t>(from[i] >> 8);
      out[3 * i + 2] = static_cast<std::uint8_t>(from[i] >> 16);
    }
  });
  presenter.SetScale(c.scale);
  const TWindowPixels pixels{bytes.data(), window_w, window_h, pitch, 3, false};
  presenter.SetPixels(pixels);
  EXPECT_FALSE(presenter.Direct());
  side.Show(presenter.ClientSize(window_w), presenter.ClientSize(window_h));
  presenter.Present(pixels);
  for (int y = 0; y < window_h; ++y) {
    for (int x = 0; x < window_w; ++x) {
      const bool beyond = x >= c.client_w * c.scale || y >= c.client_h * c.scale;
      const TPixel want = beyond ? ToPixel(clBtnFace)
                                 : TFakeSide::Value(x / c.scale, y / c.scale, 0);
      const std::uint8_t* p = bytes.data() + static_cast<std::size_t>(y) * pitch + 3 * x;
      const TPixel got = static_cast<TPixel>(p[2] << 16 | p[1] << 8 | p[0]);
      ASSERT_EQ(got, want & 0xFFFFFFu) << "window pixel " << x << "," << y;
    }
    // The row's padding is the window system's, never written.
    ASSERT_EQ(bytes[static_cast<std::size_t>(y) * pitch + pitch - 1], 0xAA) << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ScalesAndOddSizes, PresenterTable,
    testing::Values(TCase{1, 7, 5, 0, 0}, TCase{1, 3, 2, 0, 0}, TCase{2, 7, 5, 0, 0},
                    TCase{2, 7, 5, 1, 1}, TCase{2, 3, 9, 1, 0}, TCase{3, 7, 5, 2, 1},
                    TCase{3, 5, 3, 0, 2}, TCase{3, 4, 4, 1, 1}),
    [](const testing::TestParamInfo<TCase>& info) {
      const TCase& c = info.param;
      std::string name = "x";
      for (const auto& [text, value] : {std::pair<const char*, int>{"", c.scale},
                                        {"_", c.client_w}, {"x", c.client_h},
                                        {"_plus", c.extra_w}, {"x", c.extra_h}}) {
        name += text;
        name += std::to_string(value);
      }
      return name;
    });

// A new scale presents the whole window again, and the pointer follows it.
TEST(PresenterTest, ANewScalePresentsTheWholeWindowAgain) {
  TFakeSide side;
  TPresenter presenter(side);
  TMemoryWindow window(14, 10);
  presenter.SetPixels(window.Pixels());
  side.Show(14, 10);
  presenter.Present(window.Pixels());
  EXPECT_FALSE(presenter.Busy());
  presenter.SetScale(2);
  EXPECT_TRUE(presenter.Busy());
  EXPECT_EQ(presenter.ToClient(-3), -2);
  EXPECT_EQ(presenter.ToWindow(TRect{1, 2, 3, 4}), (TRect{2, 4, 6, 8}));
  presenter.SetPixels(window.Pixels());
  EXPECT_FALSE(side.PaintsInto(window.pixels.data()));
  side.SetClientSize(7, 5);
  presenter.Present(window.Pixels());
  EXPECT_EQ(window.At(13, 9), TFakeSide::Value(6, 4, 0));
  EXPECT_FALSE(presenter.Busy());
  presenter.SetScale(2);  // the same scale again changes nothing
  EXPECT_FALSE(presenter.Busy());
}

// New window pixels of the same size (a surface made again) hold nothing
// of the picture: at scale 1, where the form paints into them, it repaints
// them whole; at 2, the whole picture is copied in.
TEST(PresenterTest, NewPixelsOfTheSameSizeShowTheWholePicture) {
  for (const int scale : {1, 2}) {
    TFakeSide side;
    TPresenter presenter(side);
    presenter.SetScale(scale);
    TMemoryWindow window(7 * scale, 5 * scale);
    presenter.SetPixels(window.Pixels());
    side.Show(7, 5);
    presenter.Present(window.Pixels());
    TMemoryWindow again(7 * scale, 5 * scale);
    presenter.SetPixels(again.Pixels());
    EXPECT_EQ(side.PaintsInto(again.pixels.data()), scale == 1);
    presenter.Present(again.Pixels());
    for (int y = 0; y < 5 * scale; ++y)
      for (int x = 0; x < 7 * scale; ++x)
        ASSERT_EQ(again.At(x, y), TFakeSide::Value(x / scale, y / scale, 0))
            << "scale " << scale << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace ondavel
