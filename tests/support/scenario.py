"""What a person does to the window, step by step. Each pointer step is a
list of actions in client-area coordinates; the driver performs them with
the real pointer and also writes them as ondavel-render script lines, so that
the renderer is given exactly the events the window received.

Places are worked out from the window's layout rules: for a client area of
W x H, every strip panel is H div 8 high, the strips of harmonics 5 to 1 stack
upwards from the bottom edge, and a panel's drawing area lies one pixel
inside it."""

from collections import namedtuple

Press = namedtuple("Press", "x y button")
Move = namedtuple("Move", "x y")
Release = namedtuple("Release", "button")

# actions(geometry, screen_size) gives the actions; changes says whether the
# step is meant to change the picture, which keeps the sequence itself honest.
PointerStep = namedtuple("PointerStep", "name actions changes", defaults=(True,))
ResizeStep = namedtuple("ResizeStep", "name width height")  # None keeps that side, START restores it
START = "start"
MinimizeStep = namedtuple("MinimizeStep", "name")


def strip_panel_top(k, height):
    return height - (6 - k) * (height // 8)


def strip_area_origin(k, height):
    """Client coordinates of the top-left pixel of strip k's drawing area."""
    return 1, strip_panel_top(k, height) + 1


def drag_in_strip(k, start, *moves, button="left"):
    """A press at start and moves through the points, all relative to strip
    k's drawing area, then the release."""
    def actions(geometry, _screen):
        ox, oy = strip_area_origin(k, geometry.height)
        x, y = start
        steps = [Press(ox + x, oy + y, button)]
        steps += [Move(ox + mx, oy + my) for mx, my in moves]
        return steps + [Release(button)]
    return actions


def out_of_the_window_and_back(geometry, screen):
    """Strip 3: up into the sum view, out past the window's side and below
    its bottom edge, back into the strip. The outside points lie on the side
    of the window that has room on the screen."""
    ox, oy = strip_area_origin(3, geometry.height)
    screen_width, screen_height = screen
    margin = 60
    if geometry.left >= margin + 10:
        side_x = -margin
    else:
        side_x = geometry.width + margin
    if geometry.top + geometry.height + margin + 10 <= screen_height:
        beyond_y = geometry.height + margin
    else:
        beyond_y = -margin - 30
    for sx, sy in ((side_x, 100), (side_x, beyond_y), (200, beyond_y)):
        if not (0 <= geometry.left + sx < screen_width and 0 <= geometry.top + sy < screen_height):
            raise RuntimeError(f"no room on the screen to leave {geometry}")
    return [Press(ox + 300, oy + 38, "left"),
            Move(ox + 300, 100),           # over the sum view
            Move(side_x, 100),             # outside the window
            Move(side_x, beyond_y),
            Move(200, beyond_y),           # below (or above) the window
            Move(ox + 280, oy + 50),       # back in the strip
            Release("left")]


def press_on_panel_frame(geometry, _screen):
    """A press on the top row of strip 4's panel, its frame, then moves
    over strips 4 and 3: the frame has no handler, so nothing changes."""
    top = strip_panel_top(4, geometry.height)
    return [Press(300, top, "left"),
            Move(300, top + 30),
            Move(360, strip_panel_top(3, geometry.height) + 20),
            Release("left")]


def steps(with_window_manager):
    small_steps = [(50 + 4 * i, 38 - 2 * i) for i in range(1, 13)]
    sequence = [
        PointerStep("drag up and right in strip 1",
                    drag_in_strip(1, (100, 30), (110, 25), (130, 18), (146, 10))),
        PointerStep("drag up, then right in strip 2",
                    drag_in_strip(2, (100, 40), (100, 21), (239, 21))),
        PointerStep("drag from strip 3 out of the window and back", out_of_the_window_and_back),
        PointerStep("drag in strip 4 down past its bottom edge, inverting it",
                    drag_in_strip(4, (400, 5), (410, 60), (420, 160))),
        PointerStep("drag in strip 5 in small steps", drag_in_strip(5, (50, 38), *small_steps)),
        PointerStep("right-button drag in strip 2 (changes nothing)",
                    drag_in_strip(2, (250, 38), (300, 10), (350, 70), button="right"),
                    changes=False),
        PointerStep("press on a panel frame, then moves over strips (changes nothing)",
                    press_on_panel_frame, changes=False),
        ResizeStep("taller", None, 720),
        ResizeStep("wider", 760, None),
        ResizeStep("client height 12: strip panels 1 pixel high", None, 12),
        ResizeStep("client height 5: strip panels 0 high", None, 5),
        ResizeStep("back to the start size", START, START),
        PointerStep("drag in strip 1 after the resizes",
                    drag_in_strip(1, (200, 30), (190, 36), (180, 45))),
    ]
    if with_window_manager:
        sequence.append(MinimizeStep("minimised and restored"))
    return sequence
