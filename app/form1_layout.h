// The main window's layout description: which controls exist, their parents,
// stored bounds, alignment, tags and the events bound to them.
#pragma once

#include <span>
#include <string_view>
#include <variant>

#include "platform/widgets/controls.h"

namespace ondavel {

class TForm1;

// Which handlers a control's events reach.
enum class TEventSet {
  None,
  SumView,  // OnPaint = PaintBox1Paint
  Strip,    // OnMouseDown = PaintBox2MouseDown, OnMouseMove = PaintBox2MouseMove,
            // OnPaint = PaintBox2Paint
};

struct TLayoutRow {
  std::string_view Name;
  std::variant<TPanel* TForm1::*, TPaintBox* TForm1::*> Field;  // also says the kind
  std::string_view Parent;
  int Left, Top, Width, Height;  // stored bounds, relative to the parent
  TAlign Align;
  int Tag;
  TEventSet Events;
};

inline constexpr std::string_view kForm1Caption = "Ondavel (?)";
inline constexpr int kForm1ClientWidth = 558;
inline constexpr int kForm1ClientHeight = 630;

std::span<const TLayoutRow> Form1Layout();

}  // namespace ondavel
