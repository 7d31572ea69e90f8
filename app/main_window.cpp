#include "app/main_window.h"

#include <map>
#include <string>
#include <type_traits>

#include "app/form1_layout.h"
#include "views/strip_view.h"
#include "views/sum_view.h"

namespace ondavel {

TForm1::TForm1() {
  Caption = std::string(kForm1Caption);
  SetDesignBounds(0, 0, kForm1ClientWidth, kForm1ClientHeight);
  OnActivate = Bind(this, &TForm1::FormActivate);
  OnResize = Bind(this, &TForm1::FormResize);

  std::map<std::string_view, TWinControl*> parents{{"Form1", this}};
  for (const TLayoutRow& row : Form1Layout()) {
    TWinControl* parent = parents.at(row.Parent);
    TControl* control = std::visit(
        [&](auto field) -> TControl* {
          using T = std::remove_pointer_t<std::remove_reference_t<decltype(this->*field)>>;
          T* created = CreateControl<T>(std::string(row.Name), parent);
          this->*field = created;
          if constexpr (std::is_base_of_v<TWinControl, T>) parents[row.Name] = created;
          return created;
        },
        row.Field);
    control->SetDesignBounds(row.Left, row.Top, row.Width, row.Height);
    control->Align = row.Align;
    control->Tag = row.Tag;

    auto* box = dynamic_cast<TPaintBox*>(control);
    if (!box) continue;
    switch (row.Events) {
      case TEventSet::SumView: box->OnPaint = Bind(this, &TForm1::PaintBox1Paint); break;
      case TEventSet::Strip:
        if (row.Tag >= 1 && row.Tag <= kHarmonicCount) strips_[row.Tag] = box;
        box->OnMouseDown = Bind(this, &TForm1::PaintBox2MouseDown);
        box->OnMouseMove = Bind(this, &TForm1::PaintBox2MouseMove);
        box->OnPaint = Bind(this, &TForm1::PaintBox2Paint);
        break;
      case TEventSet::None: break;
    }
  }
}

TPaintBox* TForm1::StripOf(int k) const {
  return k >= 1 && k <= kHarmonicCount ? strips_[k] : nullptr;
}

TPanel* TForm1::StripPanelOf(int k) const {
  TPaintBox* strip = StripOf(k);
  return strip ? dynamic_cast<TPanel*>(strip->Parent()) : nullptr;
}

std::array<TPanel*, kHarmonicCount + 1> TForm1::Panels() const {
  std::array<TPanel*, kHarmonicCount + 1> panels{SumPanel()};
  for (int k = 1; k <= kHarmonicCount; ++k) panels[k] = StripPanelOf(k);
  return panels;
}

std::array<TPaintBox*, kHarmonicCount + 1> TForm1::DrawingAreas() const {
  std::array<TPaintBox*, kHarmonicCount + 1> areas{SumView()};
  for (int k = 1; k <= kHarmonicCount; ++k) areas[k] = StripOf(k);
  return areas;
}

void TForm1::SetHarmonic(int k, THarmonic value) {
  TPaintBox* strip = StripOf(k);
  if (!strip) return;
  Harmonics[k] = value;
  strip->Invalidate();
  PaintBox1->Invalidate();
}

void TForm1::FormActivate(TObject* /*Sender*/) {
  // Only the first activation sets the defaults; later ones keep the edits.
  if (Initialised) return;
  Initialised = true;
  ResetToDefaults(Harmonics);
}

void TForm1::FormResize(TObject* /*Sender*/) {
  // Each strip gets an eighth of the client height; the sum view, aligned to
  // the client, takes the rest. Every strip copies Panel2's height back, so
  // all five are always equal.
  Panel2->SetHeight(ClientHeight() / 8);
  Panel3->SetHeight(Panel2->Height());
  Panel4->SetHeight(Panel2->Height());
  Panel5->SetHeight(Panel2->Height());
  Panel6->SetHeight(Panel2->Height());
}

void TForm1::PaintBox1Paint(TObject* Sender) {
  auto* box = dynamic_cast<TPaintBox*>(Sender);
  if (!box) return;
  // The sum is drawn on the scale of the strips' panels, not of its own
  // area: a harmonic then looks about as tall in the sum as in its own strip,
  // so what each adds can be seen, and the sum grows and shrinks with the
  // strips when the window is resized.
  PaintSumView(box->Canvas, box->Width(), box->Height(), Panel2->Height(), Harmonics);
}

void TForm1::PaintBox2Paint(TObject* Sender) {
  auto* box = dynamic_cast<TPaintBox*>(Sender);
  if (!box) return;
  // One handler for all five strips: the Tag says which harmonic.
  PaintStripView(box->Canvas, box->Width(), box->Height(), box->Tag, Harmonics[box->Tag]);
}

void TForm1::PaintBox2MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/,
                                TShiftState /*Shift*/, int X, int Y) {
  // Any button: the next move with the left button held is measured from here.
  LastX = X;
  LastY = Y;
}

void TForm1::PaintBox2MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
  if (!Shift.Contains(ssLeft)) return;
  auto* box = dynamic_cast<TPaintBox*>(Sender);
  // A strip that has lost all its columns or rows since the press has nothing
  // to divide by; the move then only updates the position.
  if (box && box->Width() >= 1 && box->Height() >= 1) {
    THarmonic& h = Harmonics[box->Tag];
    // Rightward lowers the phase, upward raises the amplitude; a movement over
    // the strip's whole width or height changes them by 1.0.
    h.Phase = AddRatio(h.Phase, std::int64_t{LastX} - X, box->Width());
    h.Amplitude = AddRatio(h.Amplitude, std::int64_t{LastY} - Y, box->Height());
    box->Invalidate();
    PaintBox1->Invalidate();
  }
  LastX = X;
  LastY = Y;
}

}  // namespace ondavel
