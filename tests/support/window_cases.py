"""What the main window and its boxes do, written once for every system: each case is a test
method of WindowCases (or of ScreenReaderCases, which need a session bus), run through the
driver of the system under test. A system's test file gives its driver to a class of its own
that derives from these:

    class WindowBehaviour(window_cases.WindowCases): ...
    WindowBehaviour.driver = XDriver(...)

A driver opens sessions (a display or a compositor of the test's own, with the programs started
on it) and says which variants of a case its system has: which ways close a window from its
frame, which start-ups show a window that nothing activates, how high contrast is asked for.
A session offers the same few operations on every system (see Session); points are in the
window's client pixels, keys are X keysym names.
"""

import re

import window_look
from main_window import BANNER, BLUE, BUTTON, MAIN_TITLE, NOTES, PLAIN_AREAS
from screen import inset, pixel_rect, pixels, text_lines, wait_until
from window_look import button_centre, focus_mark

# The box of the error routine and the report of an error that no handler takes.
BOX_TITLE = "VARELO"
REPORT_TITLE = "Pravelon"
# The step 51 that fails once, its error reported by the box, when the window would be
# activated for the first time.
BOX_OVER_THE_WINDOW = {"PRAVELON_ERRORBOX_SCENARIO": "prima_attivazione"}
UNHANDLED_ERROR = {"PRAVELON_ERRORBOX_SCENARIO": "errore_non_gestito"}


class Session:
    """What a driver's session offers the cases (each system's class implements it).

    dpi                          the DPI the main window is drawn at
    start(program, env)          starts "main" (the program) or "errorbox"; its process
    window(title, process)       a handle of the window of that title, once it shows
    capture(window), save(window, name)   a Picture of its client area; a PNG kept of it
    pointer(window, point, *actions)      moves there, then "down", "up" or "click"
    key(*names), key_down(name), key_up(name)   the keyboard
    wait_focus(window)           until the window has the keyboard's focus
    ended(process), still_running(process)
    """


def notes_in(session, window):
    picture = session.capture(window)
    return picture if window_look.notes_shown(picture, session.dpi) else None


def whole_notes(session, window):
    picture = session.capture(window)
    return picture if len(window_look.notes_lines(picture, session.dpi)) >= 8 else None


def start_main(session):
    """The program started, and its window once the notes show in it."""
    process = session.start("main")
    window = session.window(MAIN_TITLE, process)
    wait_until(lambda: notes_in(session, window), session.start_timeout, "the notes")
    return process, window


def start_with_the_box_up(session):
    """The start-up whose step 51 fails once, once the error routine's box holds the focus
    over the shown window: the process, the box and the window."""
    process = session.start("errorbox", BOX_OVER_THE_WINDOW)
    box = session.window(BOX_TITLE, process)
    window = session.window(MAIN_TITLE, process)
    session.wait_focus(box)
    return process, box, window


def box_painted(session, box):
    """The box's picture once its text shows beside its sign (and it is painted: a window not
    yet painted is black, which would pass for text)."""
    picture = session.capture(box)
    if picture.at(picture.width - 3, picture.height - 3) == (0, 0, 0):
        return None
    return picture if picture.dark_rows(session_box_areas(session, picture)[1]) else None


def session_box_areas(session, picture):
    """Where a box's sign and text are, (sign, text): the program's own box draws them as
    box_sign_area and box_text_area say; a system's own boxes (Windows' MessageBoxW) where its
    session's box_areas() says."""
    if hasattr(session, "box_areas"):
        return session.box_areas(picture)
    return box_sign_area(picture, session.dpi), box_text_area(picture, session.dpi)


def session_box_button(session, picture):
    if hasattr(session, "box_button"):
        return session.box_button(picture)
    return box_button(picture, session.dpi)


def box_text_area(picture, dpi):
    """Where a box's text is: right of its sign, above its button and margins."""
    return (picture.width // 8, 0, picture.width - picture.width // 8,
            picture.height - window_look.scaled(50, dpi))


def box_sign_area(picture, dpi):
    return (0, 0, picture.width // 8, picture.height - window_look.scaled(50, dpi))


def box_button(picture, dpi):
    """The centre of a box's one button, at the middle of its bottom."""
    return picture.width // 2, picture.height - pixels(12 * 15 + 13 * 15, dpi)


def colours_of(picture, rect):
    return {colour for _, _, colour in picture.region(rect)}


def luminance(colour):
    def channel(value):
        c = value / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """The WCAG 2 contrast ratio of two colours."""
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def palette_shown(picture):
    """The (background, text) of a window painted in a high-contrast palette: one colour over
    its plain areas and the commonest other colour of the notes, when the notes are in; None
    while it shows the design's grey or no notes."""
    plain = set()
    for area in PLAIN_AREAS:
        plain |= colours_of(picture, pixel_rect(area))
    if len(plain) != 1:
        return None
    background = plain.pop()
    counts = {}
    for _, _, colour in picture.region(inset(pixel_rect(NOTES), 4)):
        if colour != background:
            counts[colour] = counts.get(colour, 0) + 1
    if not counts or background == (192, 192, 192):
        return None
    return background, max(counts, key=counts.get)


class WindowCases:
    """The window's behaviour on every system (a mixin: the system's class adds
    unittest.TestCase and its driver)."""

    driver = None

    # The main window: the button by pointer and keyboard, the frame's close, status 0.

    def test_click_on_the_button(self):
        for name, options in self.driver.CLICK_VARIANTS:
            with self.subTest(name), self.driver.session(**options) as session:
                process, window = start_main(session)
                session.pointer(window, button_centre(session.dpi), "click")
                self.assertEqual(session.ended(process), 0)

    def test_press_on_the_button_released_elsewhere_does_nothing(self):
        with self.driver.session() as session:
            process, window = start_main(session)
            # Held, the button looks pressed (its face moves); let go, it looks as before.
            face = pixel_rect(BUTTON, session.dpi)
            looks = lambda: list(session.capture(window).region(face))
            before = looks()
            x, y = button_centre(session.dpi)
            session.pointer(window, (x, y), "down")
            wait_until(lambda: looks() != before, session.start_timeout, "the pressed look")
            session.pointer(window, (20, y))
            wait_until(lambda: looks() == before, session.start_timeout,
                       "the look from before the press")
            session.pointer(window, (20, y), "up")
            self.assertTrue(session.still_running(process),
                            "a release outside the button clicked it")
            session.pointer(window, (x, y), "click")
            self.assertEqual(session.ended(process), 0)

    def test_keys_that_click(self):
        for key in self.driver.CLICK_KEYS:
            with self.subTest(key=key), self.driver.session() as session:
                process, window = start_main(session)
                face = pixel_rect(BUTTON, session.dpi)
                before = list(session.capture(window).region(face))
                session.key_down(key)
                if key == "space":
                    # Space clicks when it is let go, as a push button does; held, the button
                    # looks pressed.
                    wait_until(lambda: list(session.capture(window).region(face)) != before,
                               session.start_timeout, "the pressed look while space is held")
                    self.assertTrue(session.still_running(process),
                                    "space clicked before its release")
                session.key_up(key)
                self.assertEqual(session.ended(process), 0)

    def test_other_keys_do_nothing(self):
        with self.driver.session() as session:
            process, window = start_main(session)
            session.key("Escape", "a", "Tab", "F4")
            self.assertTrue(session.still_running(process))
            session.key("space")
            self.assertEqual(session.ended(process), 0)

    def test_closing_through_the_frame(self):
        for name, options, close in self.driver.FRAME_CLOSES:
            with self.subTest(name), self.driver.session(**options) as session:
                process, window = start_main(session)
                close(session, window)
                self.assertEqual(session.ended(process), 0)
                self.assertEqual(session.errors(process), "")

    def test_the_notes_without_any_activation(self):
        # The first showing is the window's first activation, wherever the desktop never
        # activates it: the notes come all the same.
        for name, open_session in self.driver.UNACTIVATED:
            with self.subTest(name), open_session() as session:
                process = session.start("main")
                window = session.window(MAIN_TITLE, process)
                try:
                    wait_until(lambda: whole_notes(session, window), session.start_timeout,
                               "the eight lines of notes")
                finally:
                    saved = session.save(window, "pravelon-unactivated-" +
                                         re.sub(r"\W+", "-", name).strip("-"))
                self.assertEqual(len(window_look.notes_lines(session.capture(window),
                                                             session.dpi)), 8, saved)
                self.assertTrue(session.still_running(process))

    def test_high_contrast_reaches_the_window(self):
        # The palette the system asks for paints the window: one background over its surface,
        # the notes in a text colour readable on it at 7:1, none of the banner's blue.
        with self.driver.session() as session:
            process, window = self.driver.start_in_high_contrast(session)

            def painted():
                picture = session.capture(window)
                return (picture, palette_shown(picture)) if palette_shown(picture) else None
            try:
                picture, (background, text) = wait_until(
                    painted, session.start_timeout, "the window in a high-contrast palette")
            finally:
                saved = session.save(window, "pravelon-high-contrast")
            self.assertGreaterEqual(contrast(text, background), 7.0,
                                    "text %s on %s (picture: %s)" % (text, background, saved))
            rows = sorted({y for _, y, colour in picture.region(inset(pixel_rect(NOTES), 2))
                           if colour == text})
            self.assertEqual(len(text_lines(rows)), 8, "lines of notes in the palette's text")
            self.assertEqual(picture.count_of(pixel_rect(BANNER), BLUE), 0, saved)
            session.key("Return")
            self.assertEqual(session.ended(process), 0)

    # The error routine's box: closed, the program ends with status 1 (the critical phase).

    def test_ways_to_close_the_box(self):
        for name, options, close in self.box_closes():
            with self.subTest(name), self.driver.session(**options) as session:
                process = session.start("errorbox")
                box = session.window(BOX_TITLE, process)
                session.wait_focus(box)
                wait_until(lambda: box_painted(session, box), session.start_timeout,
                           "the box to be painted")
                close(session, box)
                self.assertEqual(session.ended(process), 1, name)

    def box_closes(self):
        """Enter, Space and Escape, a click on its button, the frame's close."""
        keys = [(key, {}, lambda session, box, key=key: session.key(key))
                for key in ("Return", "space", "Escape")]
        click = [("click on OK", {}, lambda session, box: session.pointer(
            box, session_box_button(session, session.capture(box)), "click"))]
        return keys + click + self.driver.BOX_FRAME_CLOSES

    def test_the_notes_appear_when_the_box_gives_the_focus_back(self):
        # The box holds the focus when the window would first be activated: no focus mark on
        # the window's button; answered, the window is active again, and the notes come.
        for name, options in self.driver.BOX_VARIANTS:
            with self.subTest(name), self.driver.session(**options) as session:
                process, box, window = start_with_the_box_up(session)
                wait_until(lambda: focus_mark(session.capture(window), session.dpi) == 0,
                           session.start_timeout, "the focus mark to go while the box is up")
                self.assertTrue(session.still_running(process), "the box did not wait")
                session.key("Return")
                session.wait_focus(window)

                def notes_and_focus_mark():
                    picture = whole_notes(session, window)
                    return picture if picture and focus_mark(picture, session.dpi) > 20 \
                        else None
                wait_until(notes_and_focus_mark, session.start_timeout,
                           "the eight lines of notes and the focus mark")
                session.save(window, "pravelon-after-the-box-" +
                             re.sub(r"\W+", "-", name).strip("-"))
                # Start-up went on: the window stays, and its button ends the program.
                self.assertTrue(session.still_running(process), "the program ended after the box")
                session.key("Return")
                self.assertEqual(session.ended(process), 0)

    def test_enter_held_on_the_box_clicks_nothing(self):
        # The key is still down as the window gets the focus back: its auto-repeat is no new
        # press, and its release no click.
        for name, options in self.driver.BOX_VARIANTS:
            with self.subTest(name), self.driver.session(**options) as session:
                process, box, window = start_with_the_box_up(session)
                session.key_down("Return")
                session.wait_focus(window)
                wait_until(lambda: notes_in(session, window), session.start_timeout,
                           "the notes")
                self.assertTrue(session.still_running(process),
                                "the held key clicked the window's button")
                session.key_up("Return")
                self.assertTrue(session.still_running(process),
                                "the key's release clicked the button")
                session.key("Return")
                self.assertEqual(session.ended(process), 0)

    def test_the_report_of_an_unhandled_error(self):
        # A box of its own with the stop sign (red with a white cross, no yellow), two lines
        # with an empty one between; closed, status 2.
        with self.driver.session() as session:
            process = session.start("errorbox", UNHANDLED_ERROR)
            report = session.window(REPORT_TITLE, process)
            picture = wait_until(lambda: box_painted(session, report), session.start_timeout,
                                 "the report to be painted")
            saved = session.save(report, "pravelon-report")
            sign, text = session_box_areas(session, picture)
            colours = [c for _, _, c in picture.region(sign)]
            red = sum(1 for r, g, b in colours if r > 180 and g < 110 and b < 110)
            white = sum(1 for c in colours if c == (255, 255, 255))
            yellow = sum(1 for r, g, b in colours if r > 180 and g > 150 and b < 100)
            self.assertGreater(red, 100, "the stop sign's red (picture: %s)" % saved)
            surface = picture.at(picture.width - 3, picture.height - 3)
            if min(surface) < 230:
                # On a box as light as the cross (Windows' own is 245 grey), it does not show.
                self.assertGreater(white, 20, "the stop sign's white cross (picture: %s)"
                                   % saved)
            self.assertEqual(yellow, 0, "the exclamation sign's yellow (picture: %s)" % saved)
            # Two lines of text with the report's empty line between them.
            lines = text_lines(picture.dark_rows(text))
            self.assertEqual(len(lines), 2, "%s (picture: %s)" % (lines, saved))
            self.assertGreater(lines[1][0] - lines[0][1], lines[0][1] - lines[0][0] + 1,
                               "no empty line between %s (picture: %s)" % (lines, saved))
            self.assertTrue(session.still_running(process), "the report did not wait")
            session.wait_focus(report)
            session.key("Return")
            self.assertEqual(session.ended(process), 2)


class ScreenReaderCases:
    """What a screen reader is told and offered, on every system with a bridge to one: each
    case on a session bus of its own with an accessibility bus and its registry."""

    driver = None

    def test_the_button_unavailable_while_the_box_is_up(self):
        # Behind the box the button is not enabled, and its action does nothing; answered,
        # the box gives the window back, and the button ends the program.
        with self.driver.session() as session:
            session.start_accessibility_bus()
            process = session.start("errorbox", BOX_OVER_THE_WINDOW)
            said = session.read("pravelon_errorbox", "wait-alert", "click-behind")
            behind = next(s["behind_the_box"] for s in said if "behind_the_box" in s)
            self.assertNotIn("enabled", behind)
            self.assertNotIn("sensitive", behind)
            self.assertTrue(session.still_running(process), "the click behind the box ended it")
            box = session.window(BOX_TITLE, process)
            session.wait_focus(box)
            session.key("Return")
            window = session.window(MAIN_TITLE, process)
            wait_until(lambda: notes_in(session, window), session.start_timeout, "the notes")
            said = session.read("pravelon_errorbox", "states")
            states = next(s["button_states"] for s in said if "button_states" in s)
            self.assertIn("enabled", states)
            session.key("Return")
            self.assertEqual(session.ended(process), 0)

    def test_keys_offered_to_the_registry_first(self):
        # A screen reader that takes the keys (its own commands) gets Return before the
        # window does: the window never sees it. Once the reader lets go, Return clicks.
        with self.driver.session() as session:
            session.start_accessibility_bus()
            process, window = start_main(session)
            with session.reader("pravelon", "take-key") as reader:
                reader.wait_for("taking_keys")
                session.key("Return")
                took = reader.wait_for("took", unless=lambda: process.poll() is not None and
                                       "the window got the key: the program ended with status %d"
                                       % process.returncode)
            self.assertEqual(took, "Return")
            self.assertTrue(session.still_running(process), "the key taken reached the window")
            session.key("Return")
            self.assertEqual(session.ended(process), 0)
