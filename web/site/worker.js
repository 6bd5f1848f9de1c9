// The conversions, off the page's thread: decodes a picture (the browser's
// decoders, or our BMP reader for BMP files), frames it, converts it with the
// WebAssembly core and posts back the pictures and the bytes of every file.
//
// An IFLI file (by its name's extension) is read by the core and shown as it
// is; its files are the same picture in every form.
//
// Messages in:  {type: 'init', stopFlag}            a shared Int32Array, or null
//               {type: 'open', id, file}            a File or Blob
//               {type: 'kept', id, kept}            a picture as another worker kept it
//               {type: 'palette', id, file}         a .vpl file
//               {type: 'convert', id, settings}     see settingsOf() in main.js
// Messages out: {type: 'opened', id, width, height, ifli, form, kept} | {type: 'done', id, ...}
//               {type: 'kept', id}
//               {type: 'progress', id, fraction} | {type: 'stopped', id}
//               {type: 'error', id, message}
import DuoframeModule from './duoframe.js';
import { checkPicture, formatName } from './damage_check.js';

const modulePromise = DuoframeModule();
let stopFlag = null;
let currentId = 0;
let lastProgress = -1;
let ifliOpen = false;  // the session holds an IFLI file, not a picture
// Pictures of more pixels than this are handed back as the module keeps
// them, for a fresh worker (main.js).
const FRESH_WORKER_PIXELS = 20e6;
const IFLI_FORMS = { ifli: 'raw IFLI data', prg: 'a C64 program', gun: 'a Gunpaint file',
                     fp2: 'a Funpaint II file', pp: 'a Pixel Perfect file' };

const PICTURES = { framed: 0, adjusted: 1, preview: 2, frameA: 3, frameB: 4, c64View: 5 };
const FORMS = [  // OutputFormat numbers of the core, with their file name endings
  { key: 'raw', format: 0, ending: '.ifli' },
  { key: 'prg', format: 1, ending: '.prg' },
  { key: 'gun', format: 2, ending: '.gun' },
  { key: 'fp2', format: 3, ending: '.fp2' },
  { key: 'pp', format: 4, ending: '.pp' },
  { key: 'd64', format: 5, ending: '.d64' },
  { key: 'packed', format: 6, ending: '-packed.prg' },
];

function errorOf(m) {
  return m.UTF8ToString(m._df_error());
}

function putBytes(m, bytes) {
  const pointer = m._df_buffer(bytes.length);
  m.HEAPU8.set(bytes, pointer);
}

// A 320x200 picture of pixel words as RGBA bytes for ImageData.
function rgbaOf(m, kind) {
  const words = m.HEAPU32.subarray(m._df_picture(kind) >> 2, (m._df_picture(kind) >> 2) + 64000);
  const rgba = new Uint8ClampedArray(64000 * 4);
  for (let i = 0, j = 0; i < 64000; ++i, j += 4) {
    const w = words[i];
    rgba[j] = w >>> 16;
    rgba[j + 1] = (w >>> 8) & 255;
    rgba[j + 2] = w & 255;
    rgba[j + 3] = 255;
  }
  return rgba;
}

// The browser's decode: upright (EXIF orientation), colours in sRGB, drawn
// over black, which flattens any alpha as the command line does.
async function decodeInBrowser(blob, format) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(blob, { imageOrientation: 'from-image', premultiplyAlpha: 'none' });
  } catch (e) {
    throw new Error(format ? `Cannot read picture: a damaged ${format} file, or one this browser cannot decode`
                           : 'Cannot read picture: not a picture format this browser can decode');
  }
  const { width, height } = bitmap;
  if (width * height > 200e6) throw new Error(`Cannot read picture: ${width}x${height} pixels, more than the limit of 200 megapixels`);
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.fillStyle = '#000';
  context.fillRect(0, 0, width, height);
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  return context.getImageData(0, 0, width, height);
}

function putNamed(m, name, bytes) {
  const encoded = new TextEncoder().encode(name);
  const both = new Uint8Array(encoded.length + bytes.length);
  both.set(encoded);
  both.set(bytes, encoded.length);
  putBytes(m, both);
  return encoded.length;
}

async function readFile(file) {
  try {
    return new Uint8Array(await file.arrayBuffer());
  } catch (e) {
    throw new Error(`Cannot read file ${file.name || 'the picture'}: ${e.message || e.name}`);
  }
}

async function open(m, file) {
  const bytes = await readFile(file);
  const ending = (file.name || '').toLowerCase().match(/\.([a-z0-9]+)$/)?.[1];
  ifliOpen = false;
  if (ending in IFLI_FORMS) {
    if (!m._df_load_ifli(putNamed(m, file.name, bytes))) throw new Error(errorOf(m));
    ifliOpen = true;
    return { ifli: true, form: IFLI_FORMS[ending] };
  }
  if (bytes.length === 0) throw new Error(`${file.name || 'picture'}: file is empty`);
  const isBmp = bytes[0] === 0x42 && bytes[1] === 0x4d;  // "BM"
  if (isBmp) {
    putBytes(m, bytes);
    if (!m._df_load_bmp()) throw new Error(errorOf(m));
  } else {
    const damage = await checkPicture(bytes);
    if (damage) throw new Error('Cannot read picture: ' + damage);
    const image = await decodeInBrowser(new Blob([bytes]), formatName(bytes));
    putBytes(m, new Uint8Array(image.data.buffer));
    if (!m._df_load_rgba(image.width, image.height)) throw new Error(errorOf(m));
  }
  const width = m._df_source_info(0);
  const height = m._df_source_info(1);
  let kept = null;
  if (width * height > FRESH_WORKER_PIXELS) {
    const pointer = m._df_kept_source();
    if (!pointer) throw new Error(errorOf(m));
    kept = m.HEAPU8.slice(pointer, pointer + m._df_output_size());
  }
  return { width, height, kept };
}

// A small picture framed and converted in each row-by-row mode while the
// page waits for a picture, so that the browser has compiled the hot code of
// the framing and the engine fully by the first real conversion.
function warmUp(m) {
  const pixels = new Uint8Array(640 * 400 * 4);
  for (let i = 0; i < pixels.length; ++i) pixels[i] = (i * 37) & 255;
  putBytes(m, pixels);
  if (!m._df_load_rgba(640, 400)) return;
  for (const framing of [2, 1]) m._df_frame(framing, 0, 50, 50, 0, 0, 0, 1);
  for (let run = 0; run < 3; ++run)
    for (const mode of [0, 1]) m._df_convert(mode, 0, 0, 0, 32, 0, 0, 0, 0, 1);
}

function filesOf(m, name) {
  const files = {};
  for (const form of FORMS) {
    if (form.key === 'd64') putBytes(m, new TextEncoder().encode(name));
    const pointer = m._df_encode(form.format);
    if (!pointer) throw new Error(errorOf(m));
    files[form.key] = { ending: form.ending, bytes: m.HEAPU8.slice(pointer, pointer + m._df_output_size()) };
  }
  return files;
}

function c64Pictures(m) {
  return { frameA: rgbaOf(m, PICTURES.frameA), frameB: rgbaOf(m, PICTURES.frameB),
           c64View: rgbaOf(m, PICTURES.c64View) };
}

function showIfli(m, s) {
  if (!m._df_show_ifli(s.palette)) throw new Error(errorOf(m));
  const files = filesOf(m, s.name);
  const c64 = c64Pictures(m);
  return { engineMs: 0, files, ifli: true, source: rgbaOf(m, PICTURES.c64View),
           preview: rgbaOf(m, PICTURES.preview), ...c64 };
}

function convert(m, s) {
  if (ifliOpen) return showIfli(m, s);
  const a = s.adjust;
  if (!m._df_frame(s.framing, s.aspect, s.cropX, s.cropY, a.brightness, a.contrast, a.saturation, a.gamma))
    throw new Error(errorOf(m));
  const source = rgbaOf(m, PICTURES.adjusted);
  const started = performance.now();
  lastProgress = -1;
  if (!m._df_convert(s.mode, s.red, s.green, s.blue, s.flicker, s.palette,
                     a.brightness, a.contrast, a.saturation, a.gamma)) {
    const message = errorOf(m);
    if (message === 'stopped') return null;
    throw new Error(message);
  }
  const engineMs = performance.now() - started;
  if (!m._df_render_c64_view()) throw new Error(errorOf(m));
  const files = filesOf(m, s.name);
  return { engineMs, files, source, ifli: false, preview: rgbaOf(m, PICTURES.preview), ...c64Pictures(m) };
}

self.onmessage = async (event) => {
  const message = event.data;
  const m = await modulePromise;
  if (message.type === 'init') {
    stopFlag = message.stopFlag;
    m.stopRequested = () => (stopFlag ? Atomics.load(stopFlag, 0) : 0);
    m.progress = (stage, done, total) => {
      // Rows (or planning passes) are the first nine tenths, cell rows the rest.
      const fraction = stage === 0 ? 0.9 * (done + 1) / total : stage === 1 ? 0.9 + 0.1 * (done + 1) / total : 1;
      const step = Math.floor(fraction * 20);
      if (step !== lastProgress) {
        lastProgress = step;
        self.postMessage({ type: 'progress', id: currentId, fraction });
      }
    };
    warmUp(m);
    self.postMessage({ type: 'ready' });
    return;
  }
  currentId = message.id;
  try {
    if (message.type === 'open') {
      const opened = await open(m, message.file);
      self.postMessage({ type: 'opened', id: message.id, ...opened }, opened.kept ? [opened.kept.buffer] : []);
    } else if (message.type === 'kept') {
      putBytes(m, message.kept);
      ifliOpen = false;
      if (!m._df_load_kept()) throw new Error(errorOf(m));
      self.postMessage({ type: 'kept', id: message.id });
    } else if (message.type === 'palette') {
      const text = await readFile(message.file);
      if (!m._df_load_palette(putNamed(m, message.file.name, text))) throw new Error(errorOf(m));
      self.postMessage({ type: 'palette', id: message.id });
    } else if (message.type === 'convert') {
      const result = convert(m, message.settings);
      if (result === null) {
        self.postMessage({ type: 'stopped', id: message.id });
      } else {
        const transfer = [result.source.buffer, result.preview.buffer, result.c64View.buffer,
                          result.frameA.buffer, result.frameB.buffer,
                          ...Object.values(result.files).map((f) => f.bytes.buffer)];
        self.postMessage({ type: 'done', id: message.id, ...result }, transfer);
      }
    }
  } catch (e) {
    // The module cannot go on after an abort or a C++ exception (memory
    // exhausted): neither unwinds its state.
    const fatal = e instanceof WebAssembly.RuntimeError || typeof e === 'number';
    const text = fatal ? 'Not enough memory for this picture in the browser' : e.message || String(e);
    self.postMessage({ type: 'error', id: message.id, message: text, fatal });
  }
};
