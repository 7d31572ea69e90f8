// The functions the page's script calls, exported from the WebAssembly module
// by name. Positions are client-area pixels; buttons are numbered as the
// DOM numbers them (0 left, 1 middle, 2 right).
#include <cstdint>

#include "platform/web/web_backend.h"

#define ONDAVEL_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

using ondavel::TMouseButton;

ondavel::TWindowSide* Form() {
  ondavel::TWebBackend* backend = ondavel::CurrentWebBackend();
  return backend ? backend->Side() : nullptr;
}

TMouseButton FromDom(int button) {
  switch (button) {
    case 1: return ondavel::mbMiddle;
    case 2: return ondavel::mbRight;
    default: return ondavel::mbLeft;
  }
}

}  // namespace

ONDAVEL_EXPORT(ondavel_resize) void ondavel_resize(int width, int height) {
  if (auto* form = Form()) form->SetClientSize(width, height);
}

ONDAVEL_EXPORT(ondavel_activate) void ondavel_activate() {
  if (auto* form = Form()) form->Activate();
}

ONDAVEL_EXPORT(ondavel_deactivate) void ondavel_deactivate() {
  if (auto* form = Form()) form->Deactivate();
}

ONDAVEL_EXPORT(ondavel_mouse_down) void ondavel_mouse_down(int button, std::int32_t x, std::int32_t y) {
  if (auto* form = Form()) form->MouseDown(FromDom(button), x, y);
}

ONDAVEL_EXPORT(ondavel_mouse_move) void ondavel_mouse_move(std::int32_t x, std::int32_t y) {
  if (auto* form = Form()) form->MouseMove(x, y);
}

ONDAVEL_EXPORT(ondavel_mouse_up) void ondavel_mouse_up(int button, std::int32_t x, std::int32_t y) {
  if (auto* form = Form()) form->MouseUp(FromDom(button), x, y);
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
