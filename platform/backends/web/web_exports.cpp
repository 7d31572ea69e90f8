// The functions the page's script calls, exported from the WebAssembly module
// by name. Positions are client-area pixels; buttons are given as the DOM's
// PointerEvent.buttons gives them (1 left, 2 right, 4 middle).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/backends/web/web_backend.h"
#include "platform/desktop_scale.h"
#include "platform/geometry.h"

#define ONDAVEL_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

ondavel::TWindowSide* Form() {
  ondavel::TWebBackend* backend = ondavel::CurrentWebBackend();
  return backend ? backend->Side() : nullptr;
}

ondavel::TShiftState FromDom(int buttons) {
  return ondavel::ButtonsIn(static_cast<unsigned>(buttons), 1, 2, 4);
}

}  // namespace

// The viewport's size: the client area is as large, up to the largest the
// page gives (PageClientSize).
ONDAVEL_EXPORT(ondavel_resize) void ondavel_resize(int width, int height) {
  if (auto* form = Form()) {
    form->SetClientSize(ondavel::PageClientSize(width), ondavel::PageClientSize(height));
  }
}

// N at the page's devicePixelRatio: each client pixel an N x N block of
// device pixels, by the rule every desktop window follows.
ONDAVEL_EXPORT(ondavel_block) int ondavel_block(double device_pixel_ratio) {
  return ondavel::BlockForPixelRatio(device_pixel_ratio);
}

// A pointer position in device pixels (CSS pixels times devicePixelRatio,
// unrounded) to the client pixel it lies in: the device pixel it lies in,
// over N, rounded down (ClientPixel), as on the desktop.
ONDAVEL_EXPORT(ondavel_client_pixel) std::int32_t ondavel_client_pixel(double device, int block) {
  if (std::isnan(device)) return 0;
  const double pixel = std::floor(std::clamp(device, -2147483648.0, 2147483647.0));
  return ondavel::Saturate32(ondavel::ClientPixel(static_cast<std::int64_t>(pixel), block));
}

ONDAVEL_EXPORT(ondavel_activate) void ondavel_activate() {
  if (auto* form = Form()) form->Activate();
}

ONDAVEL_EXPORT(ondavel_deactivate) void ondavel_deactivate() {
  if (auto* form = Form()) form->Deactivate();
}

ONDAVEL_EXPORT(ondavel_mouse_move) void ondavel_mouse_move(std::int32_t x, std::int32_t y) {
  if (auto* form = Form()) form->MouseMove(x, y);
}

// The buttons down now: the form decides which went up or down since the
// last call (TWindowSide::SetButtonsDown). Returns how many did.
ONDAVEL_EXPORT(ondavel_set_buttons) int ondavel_set_buttons(int buttons, std::int32_t x,
                                                            std::int32_t y) {
  auto* form = Form();
  return form ? form->SetButtonsDown(FromDom(buttons), x, y) : 0;
}

// The canvas lost its pixels: the next step presents them all.
ONDAVEL_EXPORT(ondavel_present_all) void ondavel_present_all() {
  if (ondavel::TWebBackend* backend = ondavel::CurrentWebBackend()) backend->PresentAll();
}

// Paints what is damaged; returns how many rectangles ondavel_damage holds.
ONDAVEL_EXPORT(ondavel_step) int ondavel_step() {
  ondavel::TWebBackend* backend = ondavel::CurrentWebBackend();
  if (!backend || !backend->Step(false)) return 0;
  return static_cast<int>(backend->Damage().size() / 4);
}

ONDAVEL_EXPORT(ondavel_damage) const std::int32_t* ondavel_damage() {
  ondavel::TWebBackend* backend = ondavel::CurrentWebBackend();
  return backend ? backend->Damage().data() : nullptr;
}

ONDAVEL_EXPORT(ondavel_pixels) const std::uint32_t* ondavel_pixels() {
  ondavel::TWebBackend* backend = ondavel::CurrentWebBackend();
  return backend ? backend->CanvasPixels().data() : nullptr;
}

// The client area's size: the form's framebuffer always has it.
ONDAVEL_EXPORT(ondavel_width) int ondavel_width() {
  auto* form = Form();
  return form ? form->Framebuffer().Width() : 0;
}

ONDAVEL_EXPORT(ondavel_height) int ondavel_height() {
  auto* form = Form();
  return form ? form->Framebuffer().Height() : 0;
}

ONDAVEL_EXPORT(ondavel_caption) const char* ondavel_caption() {
  ondavel::TWebBackend* backend = ondavel::CurrentWebBackend();
  return backend ? backend->Caption().c_str() : "";
}
