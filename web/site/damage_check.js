// Damage the browser would let through, found before it decodes a file:
// browsers show what they could decode of a damaged PNG (a cut-short file, a
// bad checksum) or a JPEG cut short, where the command line refuses them.
// checkPicture returns the reason in words, or null when it finds none (the
// browser judges the rest); formatName names a file's format by its first
// bytes.

import { crc32 } from './crc32.js';

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const CHANNELS = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };  // by colour type

// Bytes of filtered image data the header asks for (a filter byte per row,
// per pass when interlaced).
function expectedDataSize(width, height, depth, colourType, interlaced) {
  const bitsPerPixel = depth * CHANNELS[colourType];
  const rowBytes = (w) => (w === 0 ? 0 : 1 + Math.ceil((w * bitsPerPixel) / 8));
  if (!interlaced) return rowBytes(width) * height;
  const passes = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]];
  let total = 0;
  for (const [x0, y0, dx, dy] of passes) {
    const w = Math.max(0, Math.ceil((width - x0) / dx));
    const h = Math.max(0, Math.ceil((height - y0) / dy));
    if (w > 0) total += rowBytes(w) * h;
  }
  return total;
}

// Inflates the zlib stream; resolves to the number of bytes it gives, or
// rejects when the stream is damaged or cut short.
async function inflatedSize(parts) {
  const stream = new Blob(parts).stream().pipeThrough(new DecompressionStream('deflate'));
  const reader = stream.getReader();
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return size;
    size += value.length;
  }
}

async function checkPng(bytes) {
  if (bytes.length < 8 || SIGNATURE.some((b, i) => bytes[i] !== b)) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const data = [];
  let header = null;
  let position = 8;
  let ended = false;
  while (!ended) {
    if (position + 12 > bytes.length) return 'damaged PNG file: cut short';
    const length = view.getUint32(position);
    const type = String.fromCharCode(...bytes.subarray(position + 4, position + 8));
    const end = position + 12 + length;
    if (length > 0x7fffffff || end > bytes.length) return 'damaged PNG file: cut short';
    if (!/^[A-Za-z]{4}$/.test(type)) return 'damaged PNG file: bad chunk';
    const critical = type.charCodeAt(0) < 97;  // upper case first letter
    if (critical && crc32(bytes, position + 4, end - 4) !== view.getUint32(end - 4))
      return `damaged PNG file: CRC error in ${type}`;
    if (header === null && type !== 'IHDR') return 'damaged PNG file: no IHDR chunk first';
    if (type === 'IHDR') {
      if (length !== 13) return 'damaged PNG file: bad IHDR chunk';
      header = {
        width: view.getUint32(position + 8), height: view.getUint32(position + 12),
        depth: bytes[position + 16], colourType: bytes[position + 17], interlaced: bytes[position + 20] === 1,
      };
      if (!(header.colourType in CHANNELS)) return 'damaged PNG file: bad IHDR chunk';
    } else if (type === 'IDAT') {
      data.push(bytes.subarray(position + 8, end - 4));
    } else if (type === 'IEND') {
      ended = true;
    }
    position = end;
  }
  if (data.length === 0) return 'damaged PNG file: no image data';
  let size;
  try {
    size = await inflatedSize(data);
  } catch (e) {
    return 'damaged PNG file: bad compressed data';
  }
  const { width, height, depth, colourType, interlaced } = header;
  if (size < expectedDataSize(width, height, depth, colourType, interlaced))
    return 'damaged PNG file: not enough image data';
  return null;
}

// A JPEG's main picture must end: an end-of-image marker after its first
// scan (an EXIF thumbnail before it has its own).
function checkJpeg(bytes) {
  let position = 2;
  while (position + 4 <= bytes.length && bytes[position] === 0xff) {
    const marker = bytes[position + 1];
    if (marker === 0xff) { ++position; continue; }
    if (marker === 0xda) {
      for (let i = position + 2; i + 1 < bytes.length; ++i)
        if (bytes[i] === 0xff && bytes[i + 1] === 0xd9) return null;
      return 'damaged JPEG file: cut short';
    }
    position += 2 + ((bytes[position + 2] << 8) | bytes[position + 3]);
  }
  return position >= bytes.length ? 'damaged JPEG file: cut short' : null;
}

const FORMATS = [
  ['PNG', [0x89, 0x50, 0x4e, 0x47]], ['JPEG', [0xff, 0xd8, 0xff]], ['GIF', [0x47, 0x49, 0x46, 0x38]],
  ['WebP', [0x52, 0x49, 0x46, 0x46]], ['BMP', [0x42, 0x4d]],
];

export function formatName(bytes) {
  for (const [name, start] of FORMATS) if (start.every((b, i) => bytes[i] === b)) return name;
  if (String.fromCharCode(...bytes.subarray(4, 8)) === 'ftyp') return 'HEIF/AVIF';
  return null;
}

export async function checkPicture(bytes) {
  const format = formatName(bytes);
  if (format === 'PNG') return checkPng(bytes);
  if (format === 'JPEG') return checkJpeg(bytes);
  return null;
}
