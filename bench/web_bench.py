#!/usr/bin/python3
"""The web page's conversion times in headless Chromium beside the native
engine's, on the engine benchmark's photo-like picture (one thread each):
medians of each mode's engine time, and the time from choosing a picture to
its first conversion. Also the page's files, gzipped.

usage: bench/web_bench.py [RUNS]   (after scripts/web.sh --build and a build of
                                     build/gcc/bench/engine_bench)
"""
import gzip
import json
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SITE = os.path.join(ROOT, "build", "web", "site")
ENGINE_BENCH = os.path.join(ROOT, "build", "gcc", "bench", "engine_bench")
RUNS = int(sys.argv[1]) if len(sys.argv) > 1 else 7


def photo_like_png():
    """engine_bench's PhotoLike() picture as a 320x200 PNG."""
    seed = 12345
    rows = bytearray()
    for y in range(200):
        rows.append(0)
        for x in range(320):
            seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
            noise = (seed >> 16) % 24 - 12
            dx, dy = x - 220, y - 60
            r, g, b = 60 + y // 2, 110 + y // 3, 230 - y // 2
            if dx * dx + dy * dy < 900:
                r, g, b = 250, 210, 90
            if y > 130 + (x % 35 if x % 70 < 35 else 35 - x % 35):
                r, g, b = 40 + x // 8, 120 - y // 4, 40
            rows += bytes(min(255, max(0, v + noise)) for v in (r, g, b))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 320, 200, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def large_png(width, height):
    """A smooth photo-like picture of width x height with some detail."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        rows += bytes(v for x in range(width)
                      for v in ((x * 255 // width) ^ (y & 16), y * 255 // height, ((x + y) * 3) & 255))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def native_medians():
    out = subprocess.run([ENGINE_BENCH, "--benchmark_filter=BM_Convert/[01]$|BM_InterlaceThreads/1/",
                          f"--benchmark_repetitions={RUNS}", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"us": 1e-3, "ms": 1.0, "ns": 1e-6}[b["time_unit"]]
            key = {"BM_Convert/0": "nearest", "BM_Convert/1": "fs"}.get(b["run_name"], "interlace")
            medians[key] = b["real_time"] * scale
    return medians


def browser_times():
    folder = tempfile.mkdtemp(prefix="duoframe-web-bench-")
    picture = os.path.join(folder, "photo_like.png")
    with open(picture, "wb") as f:
        f.write(photo_like_png())
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "web", "tools", "serve.py"), SITE, "0"],
                              stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().split(" at ")[1].strip()
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,900"):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    state = lambda: driver.execute_script("return document.body.dataset.state")
    wait = lambda: WebDriverWait(driver, 120, 0.02).until(lambda d: state() in ("ready", "error"))
    status = lambda key: float(driver.find_element(By.ID, "status").get_attribute(f"data-{key}"))
    times = {"nearest": [], "fs": [], "interlace": [], "first": [], "large": [], "photo": []}
    # A 2560x1600 4:2:0 JPEG photo, where Debian's nature photos are installed.
    photo = "/usr/share/backgrounds/mate/nature/Garden.jpg"
    large = os.path.join(folder, "large.png")
    with open(large, "wb") as f:
        f.write(large_png(2560, 1600))
    try:
        for run in range(RUNS):
            driver.get(url)
            WebDriverWait(driver, 60).until(lambda d: state() == "empty")
            # The engine benchmark's settings: the picture as it is, offsets 10, -5, 0.
            driver.execute_script("""
                const set = (id, v) => { const e = document.getElementById(id); e.value = v;
                  e.dispatchEvent(new Event('input')); };
                const topLeft = document.querySelector('input[name=frame][value=top-left]');
                topLeft.checked = true; topLeft.dispatchEvent(new Event('change'));
                set('setting-red', 10); set('setting-green', -5);""")
            driver.find_element(By.CSS_SELECTOR, "input[type=file]").send_keys(picture)
            wait()
            times["first"].append(status("since-chosen-ms"))
            times["fs"].append(status("convert-ms"))
            for word, key in (("Nearest", "nearest"), ("Interlace", "interlace"), ("Floyd", "fs")):
                driver.find_element(By.XPATH, f"//label[contains(., '{word}')]").click()
                wait()
                times[key].append(status("convert-ms"))
            # Screen-sized pictures in the page's own settings (fill).
            for key, path in (("large", large), ("photo", photo)):
                if not os.path.exists(path):
                    continue
                driver.get(url)
                WebDriverWait(driver, 60).until(lambda d: state() == "empty")
                driver.find_element(By.CSS_SELECTOR, "input[type=file]").send_keys(path)
                wait()
                times[key].append(status("since-chosen-ms"))
    finally:
        driver.quit()
        server.terminate()
    return {key: statistics.median(values) for key, values in times.items() if values}


def site_gzip_bytes():
    total = 0
    for name in sorted(os.listdir(SITE)):
        with open(os.path.join(SITE, name), "rb") as f:
            total += len(gzip.compress(f.read(), 9))
    return total


def main():
    native = native_medians()
    web = browser_times()
    native_after = native_medians()
    print(f"runs: {RUNS} (medians)")
    for key in ("nearest", "fs", "interlace"):
        before, after = native[key], native_after[key]
        print(f"{key:10s} page {web[key]:8.2f} ms   native {before:8.2f} / {after:8.2f} ms   "
              f"ratio {web[key] / min(before, after):.2f}")
    print(f"first conversion after choosing the picture: {web['first']:.0f} ms")
    print(f"first conversion after choosing a 2560x1600 picture: {web['large']:.0f} ms")
    if "photo" in web:
        print(f"first conversion after choosing a 2560x1600 JPEG photo: {web['photo']:.0f} ms")
    print(f"page files, gzip -9: {site_gzip_bytes() / 1024:.0f} KB")


if __name__ == "__main__":
    main()
