// The main window: the sum view above five harmonic strips, the harmonics they
// show, and the handlers that draw them, divide the height between them and
// let a drag in a strip edit its harmonic.
#pragma once

#include <array>
#include <cstdint>

#include "model/harmonics.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/form.h"

namespace ondavel {

class TForm1 : public TForm {
 public:
  TForm1();

  // The layout's controls (form1_layout.cpp). Their numbers are the
  // designer's, not their places on screen; a strip area's Tag says which
  // harmonic it shows.
  TPanel* Panel1 = nullptr;
  TPanel* Panel2 = nullptr;
  TPanel* Panel4 = nullptr;
  TPanel* Panel5 = nullptr;
  TPanel* Panel3 = nullptr;
  TPaintBox* PaintBox1 = nullptr;
  TPaintBox* PaintBox2 = nullptr;
  TPaintBox* PaintBox3 = nullptr;
  TPaintBox* PaintBox4 = nullptr;
  TPaintBox* PaintBox5 = nullptr;
  TPanel* Panel6 = nullptr;
  TPaintBox* PaintBox6 = nullptr;

  bool Initialised = false;
  THarmonics Harmonics;
  // Pointer position of the last press, or of the last move with the left
  // button held, relative to the strip that received it.
  std::int32_t LastX = 0;
  std::int32_t LastY = 0;

  void PaintBox1Paint(TObject* Sender);
  void PaintBox2Paint(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormResize(TObject* Sender);
  void PaintBox2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PaintBox2MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

  // The controls by what they show, for code outside the designer's handlers
  // (the layout's numbers say nothing of that).
  // The drawing area of the strip of harmonic k (1..5): the one the layout
  // tags k; nullptr for any other k. Its panel is its parent.
  TPaintBox* StripOf(int k) const;
  TPanel* StripPanelOf(int k) const;
  // The sum view's drawing area and its panel.
  TPaintBox* SumView() const { return PaintBox1; }
  TPanel* SumPanel() const { return Panel1; }
  // All six, from top to bottom: the sum view, then the strips of harmonics
  // 1 to 5.
  std::array<TPanel*, kHarmonicCount + 1> Panels() const;
  std::array<TPaintBox*, kHarmonicCount + 1> DrawingAreas() const;
  // Gives harmonic k new values and asks for its strip and the sum view to be
  // repainted (used by scripted renders).
  void SetHarmonic(int k, THarmonic value);

 private:
  TPaintBox* strips_[kHarmonicCount + 1] = {};  // by harmonic, from the layout's tags
};

}  // namespace ondavel
