// The window's buffers: which one the next frame goes into (never one the
// compositor holds; two taking turns, a third only while both are held,
// then a wait), what each lacks of the picture, and, over whole runs of
// frames with compositors that release buffers early, late or never, that
// every buffer attached shows the form's whole picture, each client pixel a
// block of the scale.
#include "platform/backends/wayland/buffer_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/color.h"

namespace ondavel::wayland {
namespace {

// A form that paints the rectangles it is told to with values of a new
// generation, so that a stale pixel shows, into the pixels it is handed
// while they have its size (repainting whole only when asked to), else into
// pixels of its own (repainting them whole), as the form does. What it
// painted is kept apart too: the picture every buffer attached must show.
class TPaintingSide : public TWindowSurface {
 public:
  void Show(int w, int h) final { SetClientSize(w, h); }
  void SetClientSize(int w, int h) final {
    own_.Resize(w, h);
    picture_.Resize(w, h);
    Choose();
    pending_.assign(1, own_.Bounds());
  }
  void SetFramebuffer(TBitmapView pixels) final {
    pushed_ = pixels;
    Choose();
  }
  void RepaintAll() final {
    if (fb_.Row(0) != own_.Row(0)) ++handed_whole_;
    pending_.assign(1, own_.Bounds());
  }
  bool HasPendingPaint() const final { return !pending_.empty(); }
  std::vector<TRect> PaintPending() final {
    ++generation_;
    if (fb_.Row(0) == own_.Row(0)) ++painted_own_;
    for (const TRect& r : pending_)
      for (std::int64_t y = r.Top; y < r.Bottom; ++y)
        for (std::int64_t x = r.Left; x < r.Right; ++x)
          fb_.Row(y)[x] = picture_.Row(y)[x] =
              static_cast<TPixel>(generation_ << 16 | (y * own_.Width() + x));
    std::vector<TRect> done;
    done.swap(pending_);
    return done;
  }
  TConstBitmapView Framebuffer() const final { return fb_; }

  void Damage(const TRect& r) { pending_.push_back(Intersect(r, own_.Bounds())); }
  const TBitmap& Picture() const { return picture_; }
  // How often it was asked to repaint handed pixels whole, and painted its
  // own.
  int HandedWhole() const { return handed_whole_; }
  int PaintedOwn() const { return painted_own_; }

 private:
  void Choose() {
    if (pushed_.Width() == own_.Width() && pushed_.Height() == own_.Height()) {
      fb_ = pushed_;
      return;
    }
    fb_ = own_.View();
    pending_.assign(1, own_.Bounds());
  }

  TBitmap own_;
  TBitmap picture_;
  TBitmapView pushed_;
  TBitmapView fb_;
  std::vector<TRect> pending_;
  int generation_ = 0;
  int handed_whole_ = 0;
  int painted_own_ = 0;
};

TEST(BufferPool, TwoBuffersTakeTurnsAThirdWhileBothAreHeldThenItWaits) {
  TBufferPool pool;
  ASSERT_EQ(pool.Pick(10, 10), TBufferPool::kNew);
  const int a = pool.Add(10, 10);
  pool.Attached(a, {TRect{0, 0, 10, 10}});
  ASSERT_EQ(pool.Pick(10, 10), TBufferPool::kNew) << "the one buffer is held";
  const int b = pool.Add(10, 10);
  pool.Attached(b, {TRect{0, 0, 1, 1}});
  pool.Released(a);
  EXPECT_EQ(pool.Pick(10, 10), a) << "a released buffer is used again";
  pool.Attached(a, {TRect{0, 0, 1, 1}});
  pool.Released(b);
  EXPECT_EQ(pool.Pick(10, 10), b);
  pool.Attached(b, {TRect{0, 0, 1, 1}});
  EXPECT_EQ(pool.Count(), 2) << "a compositor that releases one frame late needs two";
  ASSERT_EQ(pool.Pick(10, 10), TBufferPool::kNew) << "both held: a third";
  const int c = pool.Add(10, 10);
  pool.Attached(c, {TRect{0, 0, 1, 1}});
  EXPECT_EQ(pool.Pick(10, 10), TBufferPool::kNone) << "three held: the frame waits";
  EXPECT_EQ(pool.Count(), 3);
  pool.Released(b);
  EXPECT_EQ(pool.Pick(10, 10), b);
  EXPECT_TRUE(pool.TakeDropped().empty());
}

TEST(BufferPool, TheFreeBufferAttachedLastIsTakenFirst) {
  TBufferPool pool;
  const int a = pool.Add(4, 4);
  const int b = pool.Add(4, 4);
  pool.Attached(a, {TRect{0, 0, 4, 4}});
  pool.Attached(b, {TRect{0, 0, 1, 1}});
  pool.Released(b);
  pool.Released(a);
  EXPECT_EQ(pool.Pick(4, 4), b);
  EXPECT_EQ(pool.Lacks(b).Rects.size(), 0u);
  EXPECT_FALSE(pool.Lacks(b).Whole);
  EXPECT_EQ(pool.Lacks(a).Rects, (std::vector<TRect>{TRect{0, 0, 1, 1}}));
}

TEST(BufferPool, EachBufferLacksWhatWasPaintedIntoTheOthersSinceItWasAttached) {
  TBufferPool pool;
  const int a = pool.Add(8, 8);
  EXPECT_TRUE(pool.Lacks(a).Whole) << "a new buffer lacks everything";
  const TRect d1{0, 0, 2, 2};
  const TRect d2{4, 4, 6, 6};
  const TRect d3{1, 5, 3, 7};
  pool.Attached(a, {d1});
  EXPECT_TRUE(pool.Lacks(a).Empty());
  const int b = pool.Add(8, 8);
  pool.Attached(b, {d2});
  EXPECT_TRUE(pool.Lacks(b).Empty());
  EXPECT_EQ(pool.Lacks(a).Rects, (std::vector<TRect>{d2}));
  pool.Released(a);
  const int c = pool.Add(8, 8);
  pool.Attached(c, {d3});
  EXPECT_EQ(pool.Lacks(a).Rects, (std::vector<TRect>{d2, d3}));
  EXPECT_EQ(pool.Lacks(b).Rects, (std::vector<TRect>{d3}));
  EXPECT_TRUE(pool.Lacks(12345).Empty()) << "an unknown buffer";
}

TEST(BufferPool, ManyRectanglesLackedBecomeTheOneThatBoundsThem) {
  TLack lack;
  for (int i = 0; i < static_cast<int>(TLack::kMostRects); ++i) lack.Add(TRect{i, 0, i + 1, 1});
  EXPECT_EQ(lack.Rects.size(), TLack::kMostRects);
  lack.Add(TRect{20, 30, 21, 31});
  EXPECT_EQ(lack.Rects, (std::vector<TRect>{TRect{0, 0, 21, 31}}));
  lack.Add(TRect{5, 5, 5, 9});  // empty
  EXPECT_EQ(lack.Rects.size(), 1u);
  TLack whole{true, {}};
  whole.Add(TRect{0, 0, 1, 1});
  EXPECT_TRUE(whole.Rects.empty());
}

TEST(BufferPool, BuffersOfAnOldSizeAreDroppedFreeAtOnceHeldWhenReleased) {
  TBufferPool pool;
  const int a = pool.Add(10, 10);
  const int b = pool.Add(10, 10);
  pool.Attached(a, {TRect{0, 0, 10, 10}});
  EXPECT_EQ(pool.Pick(20, 10), TBufferPool::kNew);
  EXPECT_EQ(pool.TakeDropped(), (std::vector<int>{b})) << "free: dropped at once";
  EXPECT_EQ(pool.Count(), 1) << "held: kept while the compositor reads it";
  const int c = pool.Add(20, 10);
  pool.Attached(c, {TRect{0, 0, 20, 10}});
  pool.Released(a);
  EXPECT_EQ(pool.TakeDropped(), (std::vector<int>{a}));
  EXPECT_EQ(pool.Count(), 1);
  // Two of the new size held and one of the old: the old one does not count.
  EXPECT_EQ(pool.Pick(20, 10), TBufferPool::kNew);
}

// A new buffer, lacking everything, shows the whole picture after a frame;
// a frame into a buffer that lacks some rectangles copies in what was
// painted and what it lacks as blocks, clipped to the client area and to
// the whole blocks, and writes nothing else. At scale 1 what it lacks comes
// from the buffer painted into before, at other scales from the form's
// pixels.
TEST(BufferPool, AFrameCopiesWhatWasPaintedAndWhatTheBufferLacksAsBlocksAndNothingElse) {
  for (const int scale : {1, 2, 3}) {
    TPaintingSide side;
    TPresenter presenter(side);
    presenter.SetScale(scale);
    presenter.SetPixels(TWindowPixels{});
    side.Show(7, 5);
    // One window pixel short of the last column and row of blocks, where
    // the scale allows (at scale 1 the form paints into buffers of its
    // size): those client pixels have no whole block and are not written.
    const int short_by = scale > 1 ? 1 : 0;
    const int w = 7 * scale - short_by;
    const int h = 5 * scale - short_by;
    auto pixels = [](TBitmap& b) {
      return TWindowPixels{b.Row(0), b.Width(), b.Height(),
                           static_cast<std::ptrdiff_t>(b.View().Stride()) * 4, 4, true};
    };
    TBitmap first(w, h, 0);
    presenter.PresentInto(pixels(first), {TRect{0, 0, 7, 5}});
    side.Damage(TRect{3, 3, 4, 4});
    TBitmap fresh(w, h, 0xEEEEEE);
    presenter.PresentInto(pixels(fresh), {TRect{0, 0, 7, 5}});
    const TBitmap& picture = side.Picture();
    const int whole_w = w / scale;
    const int whole_h = h / scale;
    for (int y = 0; y < whole_h * scale; ++y)
      for (int x = 0; x < whole_w * scale; ++x)
        ASSERT_EQ(fresh.At(x, y), picture.At(x / scale, y / scale)) << "whole, scale " << scale;
    const TRect painted{0, 0, 1, 1};
    const TRect lacks{1, 1, 3, 2};
    const TRect beyond{5, 3, 9, 9};  // past the client area: clipped
    side.Damage(painted);
    TBitmap window(w, h, 0xEEEEEE);
    const TPresentation& shown = presenter.PresentInto(pixels(window), {lacks, beyond});
    EXPECT_EQ(shown.Rects, (std::vector<TRect>{presenter.ToWindow(painted)})) << scale;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int cx = x / scale;
        const int cy = y / scale;
        const bool written = (painted.Contains(cx, cy) || lacks.Contains(cx, cy) ||
                              TRect{5, 3, 7, 5}.Contains(cx, cy)) &&
                             cx < whole_w && cy < whole_h;
        ASSERT_EQ(window.At(x, y), written ? picture.At(cx, cy) : TPixel{0xEEEEEE})
            << "scale " << scale << " at " << x << "," << y;
      }
    }
  }
}

// How a compositor gives buffers back: at once (before the next frame), one
// frame late (the usual: when the next buffer replaces it), two frames late,
// at random, or never while a third is held.
enum class TRelease { AtOnce, OneLate, TwoLate, Random };

struct TRun {
  const char* name;
  TRelease release;
  std::vector<int> scales;  // one frame's scale after another, cycled
  // One frame's client size after another, cycled; a width of 0 resizes
  // the form away and back to the last size before the frame.
  std::vector<std::pair<int, int>> sizes = {{31, 23}};
  // Device pixels beyond the last whole block, right and below (at most
  // N - 1 at each scale): a fractional scale's buffer, whose device size
  // need not be a multiple of N.
  int edge = 0;
};

TEST(BufferPool, EveryBufferAttachedShowsTheWholePictureAndNoHeldOneIsWritten) {
  const TRun runs[] = {
      {"released at once, scale 1", TRelease::AtOnce, {1}},
      {"released one frame late, scale 1", TRelease::OneLate, {1}},
      {"released one frame late, scale 2", TRelease::OneLate, {2}},
      {"released two frames late, scale 1", TRelease::TwoLate, {1}},
      {"released at random, scale 3", TRelease::Random, {3}},
      {"released at random, the scale changing", TRelease::Random,
       {1, 1, 1, 2, 2, 2, 2, 1, 3, 3}},
      {"released one frame late, scale 1, resized", TRelease::OneLate, {1},
       {{31, 23}, {31, 23}, {31, 23}, {0, 0}, {31, 23}, {40, 17}, {40, 17}, {31, 23}}},
      {"released at random, the scale changing, resized", TRelease::Random, {1, 1, 2, 1, 1},
       {{31, 23}, {0, 0}, {31, 23}, {12, 30}, {12, 30}, {0, 0}, {31, 23}}},
      {"released at random, scale 2, an edge beyond the blocks", TRelease::Random, {2},
       {{31, 23}}, 1},
      {"released two frames late, scale 3, an edge, resized", TRelease::TwoLate, {3},
       {{31, 23}, {31, 23}, {12, 30}, {12, 30}}, 2},
  };
  for (const TRun& run : runs) {
    TPaintingSide side;
    TPresenter presenter(side);
    TBufferPool pool;
    std::map<int, TBitmap> buffers;  // the compositor's view: by id
    std::vector<int> held;           // in the order attached
    std::map<int, TBitmap> shown;    // each held buffer as it was attached
    std::mt19937 random(7);
    int width = run.sizes[0].first;
    int height = run.sizes[0].second;
    presenter.SetPixels(TWindowPixels{});
    side.Show(width, height);
    int frames = 0;
    int waits = 0;
    for (int step = 0; step < 200; ++step) {
      const auto [w, h] = run.sizes[static_cast<std::size_t>(step) % run.sizes.size()];
      if (w == 0) {
        side.SetClientSize(width + 5, height + 3);
        side.SetClientSize(width, height);
      } else if (w != width || h != height) {
        width = w;
        height = h;
        side.SetClientSize(width, height);
      }
      presenter.SetScale(run.scales[static_cast<std::size_t>(step) % run.scales.size()]);
      const int n = presenter.Scale();
      const int buffer_width = width * n + run.edge;
      const int buffer_height = height * n + run.edge;
      // Now and then the whole window presented again (a configure): all
      // flushed, only the damage painted.
      if (step % 13 == 5) presenter.PresentAll();
      if (step > 0) {
        std::uniform_int_distribution<int> at(-3, 33);
        const int x = at(random);
        const int y = at(random);
        side.Damage(TRect{x, y, x + 1 + step % 7, y + 1 + step % 5});
      }
      int id = pool.Pick(buffer_width, buffer_height);
      for (const int dropped : pool.TakeDropped()) {
        ASSERT_EQ(std::count(held.begin(), held.end(), dropped), 0) << "a held buffer dropped";
        presenter.Drop(buffers.at(dropped).Row(0));
        ASSERT_NE(side.Framebuffer().Row(0), buffers.at(dropped).Row(0))
            << run.name << ": the form keeps a dropped buffer's pixels";
        buffers.erase(dropped);
      }
      if (id == TBufferPool::kNone) {
        ++waits;
        ASSERT_FALSE(held.empty());
        pool.Released(held.front());
        shown.erase(held.front());
        held.erase(held.begin());
        id = pool.Pick(buffer_width, buffer_height);
        ASSERT_NE(id, TBufferPool::kNone) << run.name;
      }
      if (id == TBufferPool::kNew) {
        id = pool.Add(buffer_width, buffer_height);
        // Garbage in a new buffer: whatever is not copied in shows.
        buffers[id] = TBitmap(buffer_width, buffer_height, 0xBADBAD);
      }
      ASSERT_EQ(std::count(held.begin(), held.end(), id), 0)
          << run.name << ": step " << step << " writes a held buffer";
      TBitmap& buffer = buffers.at(id);
      ASSERT_EQ(buffer.Width(), buffer_width);
      const std::vector<TRect> damage = pool.Paint(id, presenter, buffer);
      for (const int h : held)
        ASSERT_EQ(buffers.at(h).Pixels(), shown.at(h).Pixels())
            << run.name << ": step " << step << " wrote held buffer " << h;
      if (damage.empty()) continue;
      ++frames;
      held.push_back(id);
      shown[id] = buffer;
      const TBitmap& picture = side.Picture();
      for (int y = 0; y < buffer.Height(); ++y)
        for (int x = 0; x < buffer.Width(); ++x)
          ASSERT_EQ(buffer.At(x, y), x < width * n && y < height * n ? picture.At(x / n, y / n)
                                                                     : ToPixel(clBtnFace))
              << run.name << ": frame at step " << step << ", buffer " << id << ", pixel " << x
              << "," << y;
      // The compositor gives buffers back.
      const std::size_t keep = run.release == TRelease::AtOnce    ? 0
                               : run.release == TRelease::OneLate ? 1
                               : run.release == TRelease::TwoLate ? 2
                                                                  : random() % 4;
      while (held.size() > keep) {
        pool.Released(held.front());
        shown.erase(held.front());
        held.erase(held.begin());
      }
      for (const int dropped : pool.TakeDropped()) {
        presenter.Drop(buffers.at(dropped).Row(0));
        ASSERT_NE(side.Framebuffer().Row(0), buffers.at(dropped).Row(0))
            << run.name << ": the form keeps a dropped buffer's pixels";
        buffers.erase(dropped);
      }
      ASSERT_LE(pool.Count(), 2 * TBufferPool::kMostBuffers);
    }
    EXPECT_GT(frames, 100) << run.name;  // damage wholly outside paints nothing
    if (run.release == TRelease::AtOnce) {
      EXPECT_EQ(pool.Count(), 1) << run.name;
    }
    if (run.release == TRelease::OneLate && run.scales.size() == 1 && run.sizes.size() == 1) {
      EXPECT_EQ(pool.Count(), 2) << run.name;
    }
    if (run.release != TRelease::Random) {
      EXPECT_EQ(waits, 0) << run.name;
    }
    if (run.scales == std::vector<int>{1} && run.sizes.size() == 1) {
      // Each buffer is brought up to date from the last: the form repaints
      // whole only into the first, and never paints pixels of its own.
      EXPECT_EQ(side.HandedWhole(), 1) << run.name;
      EXPECT_EQ(side.PaintedOwn(), 0) << run.name;
    }
  }
}

}  // namespace
}  // namespace ondavel::wayland
