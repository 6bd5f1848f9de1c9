#!/usr/bin/python3
"""The served page in headless Chromium, driven through its test contract:
body data-state, the one picture file input, the labelled mode radio buttons
and the <a download> links. Downloads are compared byte for byte with
duoframe-convert's files for the same picture and settings.

usage: web_test.py SITE_FOLDER DUOFRAME_CONVERT
Ends with a line "N passed, N failed"; exit status 1 when any failed.
"""
import base64
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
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
        # A JPEG's headers and the start of its scan, cut short.
        cls.files["cut.jpg"] = (b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                                b"\xff\xc0\x00\x11\x08\x00\x10\x00\x10\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
                                b"\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00\xd2\xcf\x20")
        cls.files["notes.txt"] = b"not a picture\n"
        cls.files["cut.bmp"] = b"BM\x36\x00\x00\x00\x00\x00"
        cls.files["bad.vpl"] = b"# two colours and a word\n00 00 00\nFF FF FF\nblue\n"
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
                    for ending, form in ((".prg", "prg"), (".gun", "gun")):
                        name, data = self.download(ending)
                        self.assertEqual(name, stem + ending)
                        self.assertEqual(data, self.converted(picture, "--frame", "fill", "-d", dither, "-f", form),
                                         f"{word} {ending}")
                self.driver.get(self.url)
                self.wait_state("empty")

    def test_framings_give_the_command_lines_bytes(self):
        # A large picture reduced before it is framed, and alpha onto black.
        cases = (("large.png", "fill", "2", "0"), ("large.png", "fit", "1", "1"),
                 ("holes.png", "top-left", "0", "2"), ("holes.png", "stretch", "3", "0"))
        aspects = ("pal", "ntsc", "square")
        for name, frame, framing, aspect in cases:
            with self.subTest(picture=name, frame=frame):
                self.driver.execute_script(
                    "document.getElementById('framing').value = arguments[0];"
                    "document.querySelector(`input[name=aspect][value='${arguments[1]}']`).checked = true;",
                    framing, aspect)
                self.assertEqual(self.open(name), "ready")
                self.assertEqual(self.download(".ifli")[1], self.converted(
                    os.path.join(self.folder, name), "--frame", frame, "--aspect", aspects[int(aspect)],
                    "-f", "raw"))

    def test_a_damaged_picture_shows_an_error_and_offers_no_download(self):
        for name, words in (("cut.png", "damaged PNG"), ("cut.jpg", "damaged JPEG"),
                            ("notes.txt", "not a picture format"), ("cut.bmp", "Stream read error")):
            with self.subTest(picture=name):
                self.assertEqual(self.open("photo.png"), "ready")
                self.assertEqual(self.open(name), "error")
                self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "a[download]"), [])
                self.assertIn(words, self.driver.find_element(By.CSS_SELECTOR, "[role=alert]").text)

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
