// A ZIP archive of files stored as they are (no compression: the C64 files
// are small, and the packed ones are packed already), which every unzip
// tool reads.
//
//   const blob = storedZip([{ name: 'photo.prg', bytes: Uint8Array }, ...]);

import { crc32 } from './crc32.js';

// DOS date and time fields of `date` (local time, from 1980).
function dosTime(date) {
  return {
    time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
    date: (Math.max(0, date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
  };
}

export function storedZip(files, date = new Date()) {
  const encoder = new TextEncoder();
  const stamp = dosTime(date);
  const parts = [];
  const directory = [];
  let offset = 0;
  for (const file of files) {
    const name = encoder.encode(file.name);
    const crc = crc32(file.bytes, 0, file.bytes.length);
    const size = file.bytes.length;
    // The fields the local header and the central directory share, from
    // "version needed" on: version 2.0, UTF-8 names, stored, time, CRC, sizes.
    const common = new DataView(new ArrayBuffer(26));
    common.setUint16(0, 20, true);
    common.setUint16(2, 0x0800, true);
    common.setUint16(4, 0, true);
    common.setUint16(6, stamp.time, true);
    common.setUint16(8, stamp.date, true);
    common.setUint32(10, crc, true);
    common.setUint32(14, size, true);
    common.setUint32(18, size, true);
    common.setUint16(22, name.length, true);
    common.setUint16(24, 0, true);
    const local = new DataView(new ArrayBuffer(4));
    local.setUint32(0, 0x04034b50, true);
    parts.push(local, common, name, file.bytes);
    const central = new DataView(new ArrayBuffer(46));
    central.setUint32(0, 0x02014b50, true);
    central.setUint16(4, 20, true);  // made by: version 2.0
    new Uint8Array(central.buffer, 6, 26).set(new Uint8Array(common.buffer));
    // comment length, disk, attributes: 0; then the local header's offset.
    central.setUint32(42, offset, true);
    directory.push(central, name);
    offset += 30 + name.length + size;
  }
  const directorySize = directory.reduce((sum, part) => sum + part.byteLength, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, directorySize, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...directory, end], { type: 'application/zip' });
}
