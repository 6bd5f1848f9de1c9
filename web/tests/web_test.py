#!/usr/bin/python3
"""The served page in headless Chromium, driven through its test contract:
body data-state, the one picture file input, the labelled mode radio buttons
and the <a download> links. Downloads are compared byte for byte with
duoframe-convert's files for the same picture and settings.

usage: web_test.py SITE_FOLDER DUOFRAME_CONVERT
Ends with a line "N passed, N failed"; exit status 1 when any failed.
"""
import base64
import io
import json
import os
import shlex
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))
SITE, CONVERT = None, None


def png_bytes(width, height, pixel=None, alpha=False, row=None):
    """An 8-bit RGB(A) PNG with no colour profile or gamma chunk, which the
    browser and libvips decode alike; pixel(x, y) gives (r, g, b[, a]), or
    row(y) a whole row's bytes."""
    row = row or (lambda y: bytes(v for x in range(width) for v in pixel(x, y)))
    rows = b"".join(b"\0" + row(y) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def photo_like(x, y):
    # Smooth gradients with some detail, so that every mode has work to do.
    return ((x * 255 // 411) ^ (y & 16), (y * 255 // 287), ((x + y) * 3) % 256)


def large_rows(width):
    # A photo-sized picture that the reader reduces in blocks before framing;
    # its rows are a few patterns shifted, so that it is quick to make.
    patterns = [bytes(v for x in range(width + 64) for v in photo_like(x % 412, y * 9)) for y in range(32)]
    return lambda y: patterns[y % 32][3 * (y // 32):3 * (y // 32 + width)]


def with_holes(x, y):
    r, g, b = photo_like(x, y)
    return (r, g, b, 0 if (x // 16 + y // 16) % 3 == 0 else 255)


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="duoframe-web-")
        cls.files = {
            "photo.png": png_bytes(412, 288, photo_like),
            "holes.png": png_bytes(200, 150, with_holes, alpha=True),
            "large.png": png_bytes(1800, 1200, row=large_rows(1800)),
        }
        cls.files["cut.png"] = cls.files["photo.png"][:-900]
        # Over 20 megapixels: read by a worker that then gives way to a fresh one.
        cls.files["huge.png"] = png_bytes(5200, 4000, row=lambda y, row=bytes((x * 7) & 255 for x in range(15600)): row)
        # A JPEG's headers and the start of its scan, cut short.
        cls.files["cut.jpg"] = (b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                                b"\xff\xc0\x00\x11\x08\x00\x10\x00\x10\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
                                b"\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00\xd2\xcf\x20")
        cls.files["notes.txt"] = b"not a picture\n"
        # JPEG photos with 4:2:2 chroma, as cameras write them: a small one,
        # a large one the decoder reduces (of odd sizes, which it rounds), and
        # a large progressive one read from its first scans.
        for name, width, height, options in (("photo.jpg", 412, 288, []), ("large.jpg", 3001, 2003, []),
                                             ("progressive.jpg", 3000, 2000, ["-progressive"])):
            rows = large_rows(width) if width > 412 else (lambda y: bytes(v for x in range(412) for v in photo_like(x, y)))
            ppm = b"P6 %d %d 255\n" % (width, height) + b"".join(rows(y) for y in range(height))
            cls.files[name] = subprocess.run(["cjpeg", "-sample", "2x1", "-quality", "90", *options],
                                             input=ppm, capture_output=True, check=True).stdout
        # An EXIF block whose directory is empty (no orientation), as some
        # programs write it.
        exif = b"Exif\0\0II*\0\x08\0\0\0\0\0\0\0\0\0"
        cls.files["exif.jpg"] = (cls.files["large.jpg"][:2] + b"\xff\xe1" + struct.pack(">H", len(exif) + 2) + exif
                                 + cls.files["large.jpg"][2:])
        cls.files["cut.bmp"] = b"BM\x36\x00\x00\x00\x00\x00"
        cls.files["bad.vpl"] = b"# two colours and a word\n00 00 00\nFF FF FF\nblue\n"
        cls.files["empty.png"] = b""
        for name, data in cls.files.items():
            with open(os.path.join(cls.folder, name), "wb") as f:
                f.write(data)
        cls.server = subprocess.Popen([sys.executable, os.path.join(HERE, "..", "tools", "serve.py"), SITE, "0"],
                                      stdout=subprocess.PIPE, text=True)
        cls.url = cls.server.stdout.readline().split(" at ")[1].strip()
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,900"):
            options.add_argument(flag)
        cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        cls.driver.set_script_timeout(60)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.terminate()
        cls.server.wait()

    def setUp(self):
        self.driver.get(self.url)
        self.wait_state("empty")

    def state(self):
        return self.driver.execute_script("return document.body.dataset.state")

    def wait_state(self, *states):
        WebDriverWait(self.driver, 60, 0.05).until(lambda d: self.state() in states)
        return self.state()

    def open(self, name):
        path = name if os.path.isabs(name) else os.path.join(self.folder, name)
        # The file input's change may come after send_keys returns: a state
        # the page never sets marks the time before it.
        self.driver.execute_script("document.body.dataset.state = 'choosing'")
        self.driver.find_element(By.CSS_SELECTOR, "input[type=file]").send_keys(path)
        return self.wait_state("ready", "error")

    def choose_mode(self, word):
        label = self.driver.find_element(By.XPATH, f"//label[contains(., '{word}')][input[@type='radio']]")
        label.click()
        return self.wait_state("ready", "error")

    def download(self, ending):
        link = self.driver.find_element(By.CSS_SELECTOR, f"a[download$='{ending}']")
        data = self.driver.execute_async_script(
            "const done = arguments[1];"
            "fetch(arguments[0]).then(r => r.arrayBuffer()).then(b => {"
            "  let s = ''; for (const v of new Uint8Array(b)) s += String.fromCharCode(v); done(btoa(s)); });",
            link.get_attribute("href"))
        return link.get_attribute("download"), base64.b64decode(data)

    def set_inner_size(self, width, height):
        self.driver.set_window_rect(0, 0, width, height)
        inner = self.driver.execute_script("return [innerWidth, innerHeight]")
        self.driver.set_window_rect(0, 0, 2 * width - inner[0], 2 * height - inner[1])

    def differing_bytes(self, canvas_id, png):
        """How many RGBA bytes of the canvas differ from the PNG file's, as
        the browser decodes both, and the canvas's data-frame then."""
        with open(png, "rb") as f:
            data = base64.b64encode(f.read()).decode()
        return self.driver.execute_async_script("""
            const [id, data, done] = arguments;
            const image = new Image();
            image.onload = () => {
              const canvas = new OffscreenCanvas(320, 200), context = canvas.getContext('2d');
              context.drawImage(image, 0, 0);
              const want = context.getImageData(0, 0, 320, 200).data;
              const got = document.getElementById(id).getContext('2d').getImageData(0, 0, 320, 200).data;
              let differ = 0;
              for (let i = 0; i < want.length; ++i) differ += want[i] !== got[i];
              done([differ, document.getElementById(id).dataset.frame]);
            };
            image.src = 'data:image/png;base64,' + data;""", canvas_id, data)

    def converted(self, picture, *options):
        out = os.path.join(self.folder, "cli.out")
        subprocess.run([CONVERT, picture, *options, "-o", out], check=True)
        with open(out, "rb") as f:
            return f.read()

    def test_each_mode_gives_the_command_lines_bytes(self):
        sample = os.path.join(HERE, "..", "..", "samples", "sample.bmp")
        for picture in (os.path.join(self.folder, "photo.png"), os.path.realpath(sample)):
            with self.subTest(picture=os.path.basename(picture)):
                self.assertEqual(self.open(picture), "ready")
                stem = os.path.splitext(os.path.basename(picture))[0]
                for word, dither in (("Floyd", "fs"), ("Nearest", "none"), ("Interlace", "interlace")):
                    if word != "Floyd":
                        self.assertEqual(self.choose_mode(word), "ready")
                    for ending, form in ((".prg", ["-f", "prg"]), (".gun", ["-f", "gun"]),
                                         ("-packed.prg", ["-f", "prg", "--pack"])):
                        name, data = self.download(ending)
                        self.assertEqual(name, stem + ending)
                        self.assertEqual(data, self.converted(picture, "--frame", "fill", "-d", dither, *form),
                                         f"{word} {ending}")
                self.driver.get(self.url)
                self.wait_state("empty")

    def test_framings_give_the_command_lines_bytes(self):
        # A large picture reduced before it is framed, and alpha onto black.
        cases = (("large.png", "fill", "pal"), ("large.png", "fit", "ntsc"),
                 ("holes.png", "top-left", "square"), ("holes.png", "stretch", "pal"))
        for name, frame, aspect in cases:
            with self.subTest(picture=name, frame=frame):
                self.driver.execute_script(
                    "for (const [key, word] of [['frame', arguments[0]], ['aspect', arguments[1]]])"
                    "  document.querySelector(`input[name=${key}][value='${word}']`).checked = true;",
                    frame, aspect)
                self.assertEqual(self.open(name), "ready")
                self.assertEqual(self.download(".ifli")[1], self.converted(
                    os.path.join(self.folder, name), "--frame", frame, "--aspect", aspect, "-f", "raw"))

    def test_jpeg_photos_give_the_command_lines_bytes_in_every_framing(self):
        for name in ("photo.jpg", "large.jpg", "progressive.jpg", "exif.jpg"):
            for frame in ("fill", "fit", "top-left", "stretch"):
                with self.subTest(picture=name, frame=frame):
                    self.driver.execute_script(
                        "document.querySelector(`input[name=frame][value='${arguments[0]}']`).checked = true", frame)
                    self.assertEqual(self.open(name), "ready")
                    self.assertEqual(self.download(".prg")[1], self.converted(
                        os.path.join(self.folder, name), "--frame", frame))

    def test_a_huge_picture_goes_on_in_a_fresh_worker(self):
        self.assertEqual(self.open("huge.png"), "ready")
        self.driver.execute_script("document.querySelector('input[name=frame][value=fit]').click()")
        self.assertEqual(self.wait_state("ready", "error"), "ready")
        self.assertEqual(self.download(".prg")[1],
                         self.converted(os.path.join(self.folder, "huge.png"), "--frame", "fit"))

    def test_a_damaged_picture_shows_an_error_and_offers_no_download(self):
        for name, words in (("cut.png", "damaged PNG"), ("cut.jpg", "Quantization table 0x00 was not defined"),
                            ("notes.txt", "not a picture format"), ("cut.bmp", "Stream read error"),
                            ("empty.png", "empty.png: file is empty")):
            with self.subTest(picture=name):
                self.assertEqual(self.open("photo.png"), "ready")
                self.assertEqual(self.open(name), "error")
                self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "a[download]"), [])
                self.assertIn(words, self.driver.find_element(By.CSS_SELECTOR, "[role=alert]").text)
                # Nothing of the picture before stays: its name, or a pixel of it.
                self.assertNotIn("photo", self.driver.find_element(By.ID, "picture-info").text)
                self.assertEqual(self.driver.execute_script(
                    "return [...document.querySelectorAll('canvas')].filter(c => c.getContext('2d')"
                    ".getImageData(0, 0, 320, 200).data.some(v => v)).map(c => c.id)"), [])

    def test_the_zip_holds_every_download_with_its_size(self):
        self.assertEqual(self.open("photo.png"), "ready")
        archive = zipfile.ZipFile(io.BytesIO(self.download(".zip")[1]))
        self.assertIsNone(archive.testzip())
        links = self.driver.find_elements(By.CSS_SELECTOR, "a[download]:not([download$='.zip'])")
        self.assertEqual(sorted(archive.namelist()), sorted(link.get_attribute("download") for link in links))
        for link in links:
            name = link.get_attribute("download")
            data = self.download(name)[1]
            self.assertTrue(archive.read(name) == data, name)
            self.assertIn(f"{len(data):,} bytes", link.find_element(By.XPATH, "..").text)

    def test_the_page_fits_every_screen_without_sideways_scrolling(self):
        # The window's inner size, and the least width the C64 picture is shown at.
        try:
            for width, height, least in ((390, 844, 320), (1280, 800, 640), (1920, 1080, 640)):
                with self.subTest(size=f"{width}x{height}"):
                    self.set_inner_size(width, height)
                    self.driver.get(self.url)
                    self.wait_state("empty")
                    self.assertEqual(self.open("photo.png"), "ready")
                    scroll, inner, box, rendering = self.driver.execute_script(
                        "const p = document.getElementById('preview');"
                        "return [document.documentElement.scrollWidth, innerWidth,"
                        " p.getBoundingClientRect().toJSON(), getComputedStyle(p).imageRendering]")
                    self.assertLessEqual(scroll, inner)
                    self.assertGreaterEqual(box["width"], least)
                    self.assertLessEqual(box["right"], inner)
                    self.assertEqual(box["width"] % 320, 0)
                    self.assertEqual(rendering, "pixelated")
        finally:
            self.driver.set_window_size(1280, 900)

    def test_zoom_and_pan_keep_both_panes_in_step(self):
        self.assertEqual(self.open("photo.png"), "ready")
        self.driver.execute_script("document.getElementById('panes').value = 'side';"
                                   "document.getElementById('panes').dispatchEvent(new Event('change'))")
        shown = ("return ['source', 'preview', 'split-source'].map(id => {"
                 " const s = document.getElementById(id).style; return s.width + ' ' + s.transform; })")
        before = self.driver.execute_script(shown)
        self.driver.execute_script("""
            const viewport = document.querySelector('#preview-pane .viewport');
            const box = viewport.getBoundingClientRect();
            viewport.dispatchEvent(new WheelEvent('wheel', {deltaY: -100, clientX: box.left + 10,
                                                            clientY: box.top + 10, bubbles: true, cancelable: true}));""")
        after = self.driver.execute_script(shown)
        self.assertEqual(len(set(after)), 1, after)
        width = lambda text: int(text.split("px")[0])
        self.assertEqual(width(after[0]), width(before[0]) + 320)

    def test_views_show_the_c64_frames_as_the_command_line_writes_them(self):
        self.assertEqual(self.open("photo.png"), "ready")
        picture = os.path.join(self.folder, "photo.png")
        prefix = os.path.join(self.folder, "frames")
        self.converted(picture, "--frame", "fill", "--c64-frames", prefix,
                       "--c64-preview", prefix + "-c64.png")
        choose = ("const v = document.getElementById('view');"
                  "v.value = [...v.options].find(o => o.text.includes(arguments[0])).value;"
                  "v.dispatchEvent(new Event('change'))")
        for word, png in (("Frame A", "-a.png"), ("Frame B", "-b.png"), ("As a PAL C64", "-c64.png")):
            with self.subTest(view=word):
                self.driver.execute_script(choose, word)
                self.assertEqual(self.differing_bytes("preview", prefix + png)[0], 0)
        # At 50 Hz the preview shows each frame in turn.
        self.driver.execute_script(choose, "50 Hz")
        seen = set()
        deadline = time.time() + 5
        while len(seen) < 2 and time.time() < deadline:
            differ, frame = self.differing_bytes("preview", prefix + "-a.png")
            if frame in ("A", "B"):
                seen.add((frame, differ == 0))
        self.assertEqual(seen, {("A", True), ("B", False)})

    def test_ifli_files_open_as_they_are_and_save_in_every_form(self):
        # Every form the converter writes, read back as the command line reads
        # it; the same picture's bytes in each but the packed program, whose
        # packer may choose other bytes that show the same picture.
        picture = os.path.join(self.folder, "photo.png")
        forms = (("raw", ".ifli"), ("gun", ".gun"))
        converted = {ending: self.converted(picture, "-d", "interlace", "-f", form) for form, ending in forms}
        for options, ending in ((["-f", "gun"], ".gun"), (["-f", "fp2"], ".fp2"), (["-f", "pp"], ".pp"),
                                (["-f", "raw"], ".ifli"), (["-f", "prg"], ".prg"),
                                (["-f", "prg", "--pack"], ".prg"), (["-f", "d64"], ".d64")):
            with self.subTest(form=" ".join(options)):
                path = os.path.join(self.folder, "made" + ending)
                with open(path, "wb") as f:
                    f.write(self.converted(picture, "-d", "interlace", *options))
                self.assertEqual(self.open(path), "ready")
                for form, other_ending in forms:
                    data = self.download(other_ending)[1]
                    if "--pack" in options:
                        self.assertTrue(data == self.converted(path, "-f", form), other_ending)
                    else:
                        self.assertTrue(data == converted[other_ending], other_ending)

    def test_edits_painted_undone_and_loaded_agree(self):
        self.assertEqual(self.open("photo.png"), "ready")
        converted = self.download(".prg")[1]
        self.driver.execute_script("document.getElementById('tool').value = 'paint';"
                                   "document.getElementById('paint-color').value = '7'")
        # A click on picture pixel (100, 50) of the C64 pane.
        click = """
            const canvas = document.getElementById('preview'), box = canvas.getBoundingClientRect();
            const scale = box.width / 320;
            for (const type of ['pointerdown', 'pointerup'])
              canvas.parentElement.dispatchEvent(new PointerEvent(type, {bubbles: true, button: 0,
                clientX: box.left + (100.5 * scale), clientY: box.top + (50.5 * scale)}));"""
        self.driver.execute_script(click)
        self.assertEqual(self.wait_state("ready", "error"), "ready")
        painted = self.download(".prg")[1]
        self.assertTrue(painted != converted, "the paint changed nothing")
        # The picker finds the colour painted.
        self.driver.execute_script("document.getElementById('tool').value = 'pick';"
                                   "document.getElementById('paint-color').value = '0'")
        self.driver.execute_script(click)
        WebDriverWait(self.driver, 10, 0.05).until(
            lambda d: d.execute_script("return document.getElementById('paint-color').value") == "7")
        self.driver.find_element(By.ID, "undo").click()
        self.assertEqual(self.wait_state("ready", "error"), "ready")
        self.assertEqual(self.download(".prg")[1], converted)
        self.assertEqual(self.load_edits("# one pixel\npaint 100 50 yellow\n"), painted)

    def saved_edits(self):
        """The text Save Edits offers."""
        return self.driver.execute_async_script("""
            const done = arguments[0], click = HTMLAnchorElement.prototype.click;
            HTMLAnchorElement.prototype.click = function () {
              HTMLAnchorElement.prototype.click = click;
              fetch(this.href).then(r => r.text()).then(done);
            };
            document.getElementById('save-edits').click();""")

    def test_a_fill_undone_redone_by_keys_and_saved_replays_on_the_command_line(self):
        self.assertEqual(self.open("photo.png"), "ready")
        converted = self.download(".prg")[1]
        self.driver.execute_script("document.getElementById('tool').value = 'fill';"
                                   "document.getElementById('paint-color').value = '2'")
        at = """
            const [type, px, py] = arguments, canvas = document.getElementById('preview');
            const box = canvas.getBoundingClientRect(), scale = box.width / 320;
            canvas.parentElement.dispatchEvent(new PointerEvent(type, {bubbles: true, button: 0,
              clientX: box.left + (px + 0.5) * scale, clientY: box.top + (py + 0.5) * scale}));"""
        for phase in ("pointerdown", "pointerup"):
            self.driver.execute_script(at, phase, 160, 100)
        WebDriverWait(self.driver, 10, 0.05).until(
            lambda d: d.execute_script("return document.getElementById('undo').disabled") is False)
        self.assertEqual(self.wait_state("ready", "error"), "ready")
        filled = self.download(".prg")[1]
        self.assertTrue(filled != converted, "the fill changed nothing")
        # The cursor's pixel shows the colour filled in its frame and among
        # those its group may show.
        self.driver.execute_script(at, "pointermove", 160, 100)
        WebDriverWait(self.driver, 10, 0.05).until(
            lambda d: "frame A: 2 red" in d.find_element(By.ID, "cursor-info").text)
        self.assertIn("A may show:", self.driver.find_element(By.ID, "cursor-info").text)
        self.assertIn("2 red", self.driver.find_element(By.ID, "cursor-info").text.split("may show:")[1])
        text = self.saved_edits()
        # One paint line a pixel filled (a region of several), and what they
        # cost shown.
        filled_pixels = len(text.split()) // 4
        self.assertGreater(filled_pixels, 1)
        self.assertIn(f"{filled_pixels} pixels painted", self.driver.find_element(By.ID, "edits-info").text)
        path = os.path.join(self.folder, "fill.txt")
        with open(path, "w") as f:
            f.write(text)
        self.assertTrue(filled == self.converted(os.path.join(self.folder, "photo.png"), "--frame", "fill",
                                                 "--edits", path))
        for keys, want in (((Keys.CONTROL, "z"), converted), ((Keys.CONTROL, Keys.SHIFT, "z"), filled),
                           ((Keys.CONTROL, "z"), converted), ((Keys.CONTROL, "y"), filled)):
            self.driver.execute_script("document.body.dataset.state = 'choosing'")
            self.press(*keys)
            self.assertEqual(self.wait_state("ready", "error"), "ready")
            self.assertTrue(self.download(".prg")[1] == want, keys)

    def test_a_stroke_paints_each_pixel_on_its_line_once_and_none_the_viewer_blanks(self):
        self.assertEqual(self.open("photo.png"), "ready")
        self.driver.execute_script("document.getElementById('tool').value = 'paint';"
                                   "document.getElementById('paint-color').value = '7'")
        at = """
            const [type, px, py] = arguments, canvas = document.getElementById('preview');
            const box = canvas.getBoundingClientRect(), scale = box.width / 320;
            canvas.parentElement.dispatchEvent(new PointerEvent(type, {bubbles: true, button: 0,
              clientX: box.left + (px + 0.5) * scale, clientY: box.top + (py + 0.5) * scale}));"""
        # Pressed in the left columns: refused in words, no step.
        for phase in ("pointerdown", "pointerup"):
            self.driver.execute_script(at, phase, 10, 60)
        WebDriverWait(self.driver, 10, 0.05).until(
            lambda d: "left 24 columns" in d.find_element(By.ID, "edits-info").text)
        self.assertTrue(self.driver.execute_script("return document.getElementById('undo').disabled"))
        # A drag that jumps from x 100 back into the band and on to x 30:
        # every pixel between, once, none in the band.
        for phase, x in (("pointerdown", 100), ("pointermove", 110), ("pointermove", 20),
                         ("pointermove", 30), ("pointerup", 30)):
            self.driver.execute_script(at, phase, x, 60)
        self.assertEqual(self.wait_state("ready", "error"), "ready")
        self.assertEqual(self.saved_edits().split("\n")[:-1],
                         [f"paint {x} 60 7" for x in [*range(100, 111), *range(99, 23, -1)]])

    def press(self, *keys):
        """The last key pressed with the ones before it held."""
        chord = ActionChains(self.driver)
        for key in keys[:-1]:
            chord.key_down(key)
        chord.send_keys(keys[-1])
        for key in keys[:-1]:
            chord.key_up(key)
        chord.perform()

    def test_setting_changes_are_undone_and_redone_by_the_keys(self):
        picture = os.path.join(self.folder, "photo.png")
        self.assertEqual(self.open("photo.png"), "ready")
        command = lambda: self.driver.find_element(By.ID, "command-line").text
        first = command()
        self.assertEqual(self.choose_mode("Interlace"), "ready")
        interlaced = command()
        self.assertIn("interlace", interlaced)
        for keys, want, options in (((Keys.CONTROL, "z"), first, []),
                                    ((Keys.CONTROL, "y"), interlaced, ["-d", "interlace"])):
            self.driver.execute_script("document.body.dataset.state = 'choosing'")
            self.press(*keys)
            self.assertEqual(self.wait_state("ready", "error"), "ready")
            self.assertEqual(command(), want)
            self.assertTrue(self.download(".prg")[1] == self.converted(picture, "--frame", "fill", *options))

    def test_the_zoom_keys_zoom_fit_and_show_one_to_one(self):
        self.assertEqual(self.open("photo.png"), "ready")
        zoom = lambda: self.driver.find_element(By.ID, "zoom-value").text
        fit = zoom()
        for key, want in (("1", "1×"), ("=", "2×"), ("+", "3×"), ("-", "2×"), ("0", fit)):
            self.press(Keys.CONTROL, key)
            self.assertEqual(zoom(), want, key)

    def test_the_cell_grid_marks_the_cells_at_every_zoom(self):
        self.assertEqual(self.open("photo.png"), "ready")
        grid = self.driver.find_element(By.ID, "cell-grid")
        self.assertFalse(grid.is_displayed())
        self.driver.find_element(By.ID, "show-grid").click()
        for step in ("", "zoom-in"):
            if step:
                self.driver.find_element(By.ID, step).click()
            cell, shown = self.driver.execute_script(
                "const g = document.getElementById('cell-grid'), p = document.getElementById('preview');"
                "return [parseFloat(getComputedStyle(g).backgroundSize),"
                " [g, p].map(e => JSON.stringify(e.getBoundingClientRect()))]")
            self.assertEqual(shown[0], shown[1])
            self.assertEqual(cell * 40, json.loads(shown[1])["width"])

    def load_edits(self, text):
        """The page's program with the edit file `text` loaded."""
        path = os.path.join(self.folder, "edits.txt")
        with open(path, "w") as f:
            f.write(text)
        self.driver.execute_script("document.body.dataset.state = 'choosing'")
        self.driver.find_element(By.CSS_SELECTOR, "input[type=file]#edits-file").send_keys(path)
        self.assertEqual(self.wait_state("ready", "error"), "ready")
        return self.download(".prg")[1]

    def test_edit_files_give_the_command_lines_bytes(self):
        if "--edits" not in subprocess.run([CONVERT, "--help"], capture_output=True, text=True).stdout:
            self.skipTest("this duoframe-convert has no --edits")
        picture = os.path.join(self.folder, "photo.png")
        self.assertEqual(self.open(picture), "ready")
        for word, dither in (("Floyd", "fs"), ("Interlace", "interlace")):
            self.choose_mode(word)
            for text in ("paint 100 50 yellow\npaint 101 50 7\n",
                         "lock 40 40 80 80\nnoflicker 100 20 140 60\ndetail 0 0 319 199 4\nreplan 30 10 200 150\n"):
                with self.subTest(dither=dither, edits=text.split()[0]):
                    page = self.load_edits(text)
                    self.assertTrue(page == self.converted(picture, "--frame", "fill", "-d", dither,
                                                           "--edits", os.path.join(self.folder, "edits.txt")))

    def test_opened_as_a_file_it_says_how_to_serve_it(self):
        self.driver.get("file://" + os.path.join(SITE, "index.html"))
        hint = self.driver.find_element(By.ID, "served-hint")
        self.assertTrue(hint.is_displayed())
        self.assertIn("scripts/web.sh", hint.text)

    def test_a_plain_static_server_serves_it_and_after_one_visit_it_works_offline(self):
        # Python's own server sends no special headers.
        server = subprocess.Popen([sys.executable, "-m", "http.server", "0", "-b", "127.0.0.1", "-d", SITE],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            port = server.stdout.readline().split(" port ")[1].split(" ")[0]
            self.driver.get(f"http://127.0.0.1:{port}/")
            self.wait_state("empty")
            self.driver.execute_async_script(
                "navigator.serviceWorker.ready.then(() => arguments[0]())")
            picture = os.path.join(self.folder, "photo.png")
            want = self.converted(picture, "--frame", "fill", "-d", "interlace", "-f", "prg")
            for online in (True, False):
                with self.subTest(online=online):
                    if not online:
                        server.terminate()
                        server.wait()
                    self.driver.refresh()
                    self.wait_state("empty")
                    self.assertEqual(self.open(picture), "ready")
                    self.assertEqual(self.choose_mode("Interlace"), "ready")
                    self.assertEqual(self.download(".prg")[1], want)
        finally:
            server.terminate()
            server.wait()

    # Settings away from their defaults, chosen through the controls: ranges
    # and selects by their values, choices by their words.
    CHOSEN = (("range", "setting-red", "-20"), ("range", "setting-gamma", "1.35"),
              ("range", "setting-crop-at-y", "30"), ("radio", "dither", "interlace"),
              ("radio", "aspect", "ntsc"), ("select", "setting-palette", "colodore"),
              ("select", "setting-format", "gun"))

    def choose_settings(self):
        for kind, name, value in self.CHOSEN:
            self.driver.execute_script("""
                const [kind, name, value] = arguments;
                const element = kind === 'radio' ? document.querySelector(`input[name=${name}][value=${value}]`)
                                                 : document.getElementById(name);
                if (kind === 'radio') element.checked = true; else element.value = value;
                element.dispatchEvent(new Event(kind === 'range' ? 'input' : 'change'));""", kind, name, value)
        return self.wait_state("ready", "error")

    def test_the_command_line_shown_gives_the_pages_bytes(self):
        self.assertEqual(self.open("photo.png"), "ready")
        self.assertEqual(self.choose_settings(), "ready")
        for form in ("gun", "d64"):
            with self.subTest(form=form):
                self.driver.execute_script(
                    "const e = document.getElementById('setting-format'); e.value = arguments[0];"
                    "e.dispatchEvent(new Event('change'))", form)
                self.assertEqual(self.wait_state("ready", "error"), "ready")
                command = self.driver.find_element(By.ID, "command-line").text
                words = shlex.split(command)
                self.assertEqual(words[0], "duoframe-convert")
                written = os.path.join(self.folder, "photo." + form)
                if os.path.exists(written):
                    os.remove(written)
                subprocess.run([CONVERT, *words[1:]], cwd=self.folder, check=True)
                with open(written, "rb") as f:
                    self.assertTrue(f.read() == self.download("." + form)[1], command)

    def test_the_address_alone_restores_the_settings(self):
        self.assertEqual(self.open("photo.png"), "ready")
        self.assertEqual(self.choose_settings(), "ready")
        address = self.driver.current_url
        command = self.driver.find_element(By.ID, "command-line").text
        data = self.download(".gun")[1]
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        try:
            self.driver.get(address)
            self.wait_state("empty")
            self.assertEqual(self.open("photo.png"), "ready")
            self.assertEqual(self.driver.find_element(By.ID, "command-line").text, command)
            self.assertEqual(self.download(".gun")[1], data)
        finally:
            self.driver.close()
            self.driver.switch_to.window(first)

    def test_a_bad_palette_file_is_refused_naming_its_line(self):
        self.assertEqual(self.open("photo.png"), "ready")
        self.driver.execute_script("document.body.dataset.state = 'choosing'")
        self.driver.find_element(By.ID, "palette-file").send_keys(os.path.join(self.folder, "bad.vpl"))
        self.assertEqual(self.wait_state("ready", "error"), "error")
        self.assertIn("bad.vpl:4", self.driver.find_element(By.CSS_SELECTOR, "[role=alert]").text)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "a[download]"), [])

    def test_the_page_stays_responsive_during_an_interlace_conversion(self):
        self.assertEqual(self.open("photo.png"), "ready")
        # The longest wait between timer ticks on the page while the worker
        # converts, against the time the conversion took.
        gap, took = self.driver.execute_async_script("""
            const done = arguments[0];
            let last = performance.now(), longest = 0;
            const started = last;
            const tick = setInterval(() => { const now = performance.now(); longest = Math.max(longest, now - last); last = now; }, 5);
            [...document.querySelectorAll('label')].find(l => l.textContent.includes('Interlace')).click();
            const poll = setInterval(() => {
              if (document.body.dataset.state !== 'converting') {
                clearInterval(tick); clearInterval(poll); done([longest, performance.now() - started]);
              }
            }, 5);""")
        self.assertEqual(self.state(), "ready")
        self.assertLess(gap, took / 3, f"longest pause {gap:.0f} ms of {took:.0f} ms")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    SITE, CONVERT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromTestCase(Page))
    failed = len(result.failures) + len(result.errors)
    print(f"{max(0, result.testsRun - failed)} passed, {failed} failed")
    sys.exit(1 if failed else 0)
