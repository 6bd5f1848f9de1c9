// The conversions, off the page's thread: decodes a picture (our BMP reader
// for BMP files, our JPEG reader for JPEG files, the browser's decoders for
// the rest), frames it, converts it with the
// WebAssembly core and posts back the pictures and the bytes of every file.
//
// An IFLI file (by its name's extension) is read by the core and shown as it
// is; its files are the same picture in every form.
//
// Messages in:  {type: 'init', stopFlag}            a shared Int32Array, or null
//               {type: 'open', id, file, picture}   a File or Blob (picture: on a disk, its number)
//               {type: 'kept', id, kept}            a picture as another worker kept it
//               {type: 'palette', id, file}         a .vpl file
//               {type: 'convert', id, settings, edits, editsName, name, fileName}
//                 settings: the text of a settings file (main.js makes it);
//                 edits: the text of an edit file, applied to the result
//               {type: 'schema', id}                the settings table and the file forms
//               {type: 'command', id, settings, fileName}   the command line alone
//               {type: 'pick', id, x, y}            the colour number the result shows there
// Messages out: {type: 'opened', id, width, height, ifli, form, kept} | {type: 'done', id, ...}
//               {type: 'preview', id, source, preview, frameA, frameB, c64View}   before 'done'

//               {type: 'schema', id, table, forms} | {type: 'command', id, commandLine}
//               {type: 'palette', id, name} | {type: 'pick', id, color}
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
let lastSettings = null;  // the settings of the conversion the module holds
let lastEngineMs = 0;
// Pictures of more pixels than this are handed back as the module keeps
// them, for a fresh worker (main.js).
const FRESH_WORKER_PIXELS = 20e6;

const PICTURES = { framed: 0, adjusted: 1, preview: 2, frameA: 3, frameB: 4, c64View: 5 };
let forms = null;  // the core's file forms: number, word, name, extension, packed, disk

// The name a form's file is saved under: the packed forms beside the plain
// ones, "-packed" before their extension.
function endingOf(form) {
  return (form.packed ? '-packed' : '') + form.extension;
}

function errorOf(m) {
  return m.UTF8ToString(m._df_error());
}

// What the edits on the result cost (df_edit_cost).
const editCost = (m) => ({ painted: m._df_edit_cost(0), changedBeside: m._df_edit_cost(1) });

function textOf(m, pointer) {
  return m.UTF8ToString(pointer);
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

async function open(m, file, picture = 0) {
  const bytes = await readFile(file);
  ifliOpen = false;
  putBytes(m, new TextEncoder().encode(file.name || ''));
  const form = textOf(m, m._df_ifli_form());
  if (form) {
    if (!m._df_load_ifli(putNamed(m, file.name, bytes), picture)) throw new Error(errorOf(m));
    ifliOpen = true;
    return { ifli: true, form, diskPictures: JSON.parse(textOf(m, m._df_disk_pictures())), picture };
  }
  if (bytes.length === 0) throw new Error(`${file.name || 'picture'}: file is empty`);
  // A BMP file and a file that starts as no picture format go to the
  // module's reader, which says what a file that is no picture looks like,
  // in the words of the other programs.
  const format = formatName(bytes);
  const isBmp = format === 'BMP' || format === null;
  const isJpeg = bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff;
  // A JPEG is read by the core as the command line reads it, unless it is
  // one whose colours need more (an ICC profile, CMYK): the browser's then.
  let read = false;
  if (isJpeg) {
    putBytes(m, bytes);
    const step = m._df_load_jpeg();
    if (step === 0) throw new Error(errorOf(m));
    read = step === 1;
  }
  if (read) {
    // read by the core
  } else if (isBmp) {
    putBytes(m, bytes);
    if (!m._df_load_bmp()) throw new Error(errorOf(m));
  } else {
    const damage = await checkPicture(bytes);
    if (damage) throw new Error('Cannot read picture: ' + damage);
    const image = await decodeInBrowser(new Blob([bytes]), format);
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
  const table = JSON.parse(textOf(m, m._df_schema()));
  const choices = (key) => table.find((s) => s.key === key).choices.map((c) => c.word);
  const use = (text) => { putBytes(m, new TextEncoder().encode(text)); return m._df_settings(); };
  for (const frame of choices('frame').slice(1, 3)) if (use(`frame = ${frame}`)) m._df_frame();
  for (let run = 0; run < 3; ++run)
    for (const dither of choices('dither').slice(0, 2)) if (use(`dither = ${dither}`)) m._df_convert();
}

function filesOf(m, name) {
  return forms.map((form) => {
    if (form.disk) putBytes(m, new TextEncoder().encode(name));
    const pointer = m._df_encode(form.number);
    if (!pointer) throw new Error(errorOf(m));
    return { form: form.number, ending: endingOf(form), bytes: m.HEAPU8.slice(pointer, pointer + m._df_output_size()) };
  });
}

function useSettings(m, s) {
  putBytes(m, new TextEncoder().encode(s.settings));
  if (!m._df_settings()) throw new Error(errorOf(m));
  if (!m._df_edits(putNamed(m, s.editsName || 'edits', new TextEncoder().encode(s.edits || ''))))
    throw new Error(errorOf(m));
  putBytes(m, new TextEncoder().encode(s.fileName));
  return textOf(m, m._df_command_line());
}

function c64Pictures(m) {
  return { frameA: rgbaOf(m, PICTURES.frameA), frameB: rgbaOf(m, PICTURES.frameB),
           c64View: rgbaOf(m, PICTURES.c64View) };
}

function showIfli(m, s, commandLine) {
  if (!m._df_show_ifli()) throw new Error(errorOf(m));
  const files = filesOf(m, s.name);
  const c64 = c64Pictures(m);
  return { engineMs: 0, files, ifli: true, commandLine, ...editCost(m), source: rgbaOf(m, PICTURES.c64View),
           preview: rgbaOf(m, PICTURES.preview), ...c64 };
}

// The conversion for `s`; its pictures go to `shown` before the files are
// made. Where only the edits changed since the last one, they are applied
// to it again instead.
function convert(m, s, shown) {
  const commandLine = useSettings(m, s);
  if (ifliOpen) return showIfli(m, s, commandLine);
  let engineMs = lastEngineMs;
  if (s.settings === lastSettings) {
    if (!m._df_apply_edits()) throw new Error(errorOf(m));
  } else {
    if (!m._df_frame()) throw new Error(errorOf(m));
    const started = performance.now();
    lastProgress = -1;
    lastSettings = null;
    if (!m._df_convert()) {
      const message = errorOf(m);
      if (message === 'stopped') return null;
      throw new Error(message);
    }
    engineMs = lastEngineMs = performance.now() - started;
    lastSettings = s.settings;
  }
  if (!m._df_render_c64_view()) throw new Error(errorOf(m));
  const pictures = { source: rgbaOf(m, PICTURES.adjusted), preview: rgbaOf(m, PICTURES.preview), ...c64Pictures(m) };
  shown(pictures);
  const files = filesOf(m, s.name);
  return { engineMs, files, commandLine, ifli: false, ...pictures, ...editCost(m) };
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
    forms = JSON.parse(textOf(m, m._df_output_forms()));
    warmUp(m);
    self.postMessage({ type: 'ready' });
    return;
  }
  if (message.type === 'schema') {
    self.postMessage({ type: 'schema', id: message.id, table: JSON.parse(textOf(m, m._df_schema())),
                       forms: forms.map((form) => ({ ...form, ending: endingOf(form) })),
                       colorNames: JSON.parse(textOf(m, m._df_color_names())),
                       editLimits: JSON.parse(textOf(m, m._df_edit_limits())),
                       paintable: m.HEAPU8.slice(m._df_paintable(), m._df_paintable() + 64000) });
    return;
  }
  currentId = message.id;
  // A new picture or palette: the next conversion starts afresh.
  if (message.type !== 'convert' && message.type !== 'command') lastSettings = null;
  try {
    if (message.type === 'open') {
      const opened = await open(m, message.file, message.picture);
      self.postMessage({ type: 'opened', id: message.id, ...opened }, opened.kept ? [opened.kept.buffer] : []);
    } else if (message.type === 'kept') {
      putBytes(m, message.kept);
      ifliOpen = false;
      if (!m._df_load_kept()) throw new Error(errorOf(m));
      self.postMessage({ type: 'kept', id: message.id });
    } else if (message.type === 'palette') {
      const text = await readFile(message.file);
      if (!m._df_load_palette(putNamed(m, message.file.name, text))) throw new Error(errorOf(m));
      self.postMessage({ type: 'palette', id: message.id, name: message.file.name });
    } else if (message.type === 'pick') {
      self.postMessage({ type: 'pick', id: message.id, color: m._df_pixel_color(message.x, message.y) });
    } else if (message.type === 'cell') {
      self.postMessage({ type: 'cell', id: message.id, x: message.x, y: message.y,
                         info: m._df_cell_info(message.x, message.y) });
    } else if (message.type === 'refusal') {
      self.postMessage({ type: 'refusal', id: message.id, text: textOf(m, m._df_paint_refusal(message.x, message.y)) });
    } else if (message.type === 'region') {
      const count = m._df_region(message.x, message.y);
      const start = m._df_region_pixels() >> 2;
      self.postMessage({ type: 'region', id: message.id, color: message.color,
                         pixels: Int32Array.from(m.HEAP32.subarray(start, start + count)) });
    } else if (message.type === 'command') {
      self.postMessage({ type: 'command', id: message.id, commandLine: useSettings(m, message) });
    } else if (message.type === 'convert') {
      const result = convert(m, message, (pictures) => self.postMessage({ type: 'preview', id: message.id, ...pictures }));
      if (result === null) {
        self.postMessage({ type: 'stopped', id: message.id });
      } else {
        const transfer = [result.source.buffer, result.preview.buffer, result.c64View.buffer,
                          result.frameA.buffer, result.frameB.buffer,
                          ...result.files.map((f) => f.bytes.buffer)];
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
