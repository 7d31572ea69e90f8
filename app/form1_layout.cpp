#include "app/form1_layout.h"

#include <array>

#include "app/main_window.h"

namespace ondavel {

namespace {

using E = TEventSet;

// Rows in creation order. The strips' panels are stacked from the bottom edge
// by their stored positions: Panel6 lowest, then Panel3, Panel4, Panel5, Panel2.
const std::array<TLayoutRow, 12> kRows{{
    // Name        Field                 Parent    Left Top  W    H    Align     Tag Events
    {"Panel1",    &TForm1::Panel1,    "Form1",  0,   0,   558, 168, alClient, 0, E::None},
    {"PaintBox1", &TForm1::PaintBox1, "Panel1", 1,   1,   556, 166, alClient, 0, E::SumView},
    {"Panel2",    &TForm1::Panel2,    "Form1",  0,   168, 558, 92,  alBottom, 0, E::None},
    {"PaintBox2", &TForm1::PaintBox2, "Panel2", 1,   1,   556, 90,  alClient, 1, E::Strip},
    {"Panel5",    &TForm1::Panel5,    "Form1",  0,   260, 558, 92,  alBottom, 0, E::None},
    {"PaintBox3", &TForm1::PaintBox3, "Panel5", 1,   1,   556, 90,  alClient, 2, E::Strip},
    {"Panel4",    &TForm1::Panel4,    "Form1",  0,   352, 558, 92,  alBottom, 0, E::None},
    {"PaintBox4", &TForm1::PaintBox4, "Panel4", 1,   1,   556, 90,  alClient, 3, E::Strip},
    {"Panel3",    &TForm1::Panel3,    "Form1",  0,   444, 558, 92,  alBottom, 0, E::None},
    {"PaintBox5", &TForm1::PaintBox5, "Panel3", 1,   1,   556, 90,  alClient, 4, E::Strip},
    {"Panel6",    &TForm1::Panel6,    "Form1",  0,   536, 558, 94,  alBottom, 0, E::None},
    {"PaintBox6", &TForm1::PaintBox6, "Panel6", 1,   1,   556, 92,  alClient, 5, E::Strip},
}};

}  // namespace

std::span<const TLayoutRow> Form1Layout() { return kRows; }

}  // namespace ondavel
