// Packs PNG files into one .ico: ICONDIR, one ICONDIRENTRY per image, then the
// PNG streams unchanged (Windows Vista and every browser read PNG entries).
// Usage: node make-ico.mjs out.ico a.png b.png ...
import { readFileSync, writeFileSync } from 'node:fs';

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const DIR_SIZE = 6;
const ENTRY_SIZE = 16;

function pngSize(data, name) {
  if (!data.subarray(0, 8).equals(PNG_SIGNATURE) || data.toString('latin1', 12, 16) !== 'IHDR') {
    throw new Error(`${name} is not a PNG file`);
  }
  const width = data.readUInt32BE(16);
  const height = data.readUInt32BE(20);
  if (width > 256 || height > 256) {
    throw new Error(`${name} is ${width}x${height}; an icon entry holds at most 256x256`);
  }
  return { width, height };
}

const [out, ...inputs] = process.argv.slice(2);
if (!out || inputs.length === 0) {
  console.error('usage: node make-ico.mjs out.ico image.png...');
  process.exit(2);
}

const images = inputs.map((name) => {
  const data = readFileSync(name);
  return { data, ...pngSize(data, name) };
});

const header = Buffer.alloc(DIR_SIZE + ENTRY_SIZE * images.length);
header.writeUInt16LE(0, 0); // reserved
header.writeUInt16LE(1, 2); // type: icon
header.writeUInt16LE(images.length, 4);

let offset = header.length;
images.forEach((image, i) => {
  const at = DIR_SIZE + ENTRY_SIZE * i;
  header.writeUInt8(image.width % 256, at); // 0 stands for 256
  header.writeUInt8(image.height % 256, at + 1);
  header.writeUInt8(0, at + 2); // no palette
  header.writeUInt8(0, at + 3); // reserved
  header.writeUInt16LE(1, at + 4); // colour planes
  header.writeUInt16LE(32, at + 6); // bits per pixel
  header.writeUInt32LE(image.data.length, at + 8);
  header.writeUInt32LE(offset, at + 12);
  offset += image.data.length;
});

writeFileSync(out, Buffer.concat([header, ...images.map((image) => image.data)]));
