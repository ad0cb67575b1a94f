// Lays out the static site in BUILD/site from the page's files (app/web/site) and the compiled game
// (BUILD/app/vantage-web.*): icons drawn here, the service worker's file list and version, a gzip copy
// of every file for the server, and the sizes a first visit downloads.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const crypto = require('crypto');

const build = process.argv[2] || 'build-web';
const site = path.join(build, 'site');
const pageDir = path.join(__dirname, 'site');
fs.rmSync(site, { recursive: true, force: true });
fs.mkdirSync(site, { recursive: true });

// The theme colour is the first palette's background.
const palette = JSON.parse(fs.readFileSync(path.join(__dirname, '../../assets/palettes/P0.asset.json'))).fields;
const rgb = (c, k = 1) => c.slice(0, 3).map((v) => Math.round(Math.min(1, v * k) * 255));
const theme = '#' + rgb(palette.background).map((v) => v.toString(16).padStart(2, '0')).join('');
for (const name of ['index.html', 'vantage.js', 'manifest.webmanifest'])
  fs.writeFileSync(path.join(site, name), fs.readFileSync(path.join(pageDir, name), 'utf8').replace(/@THEME@/g, theme));
for (const ext of ['js', 'wasm', 'data'])
  fs.copyFileSync(path.join(build, 'app', 'vantage-web.' + ext), path.join(site, 'vantage-web.' + ext));

// ---- Icons: the first palette's background, a cube's three faces in its gradient colour ----
const CRC_TABLE = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(bytes) {
  let c = -1;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
function png(size, pixel) {
  const rows = Buffer.alloc(size * (size * 3 + 1));
  for (let y = 0; y < size; ++y) {
    rows[y * (size * 3 + 1)] = 0;
    for (let x = 0; x < size; ++x) rows.set(pixel(x / size, y / size), y * (size * 3 + 1) + 1 + x * 3);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 2; // RGB
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
                        chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}
const back = rgb(palette.background), top = rgb(palette.gradient, 1.6), left = rgb(palette.gradient, 1.1),
      right = rgb(palette.gradient, 0.8);
function cube(u, v) {
  // An isometric cube around the centre: the top rhombus, then the left and right faces.
  const x = (u - 0.5) / 0.3, y = (v - 0.5) / 0.3;
  const inTop = Math.abs(x) + Math.abs(y + 0.5) * 1.732 <= 1 && y <= 0;
  if (inTop || (Math.abs(x) <= 1 && y > -0.5 + Math.abs(x) * 0.577 - 0.577 && y <= 1 - Math.abs(x) * 0.577 && y > -1))
    return inTop ? top : x < 0 ? left : right;
  return back;
}
for (const size of [192, 512]) fs.writeFileSync(path.join(site, `icon-${size}.png`), png(size, cube));

// ---- The service worker: what to keep, and a version that changes with any of it ----
const files = fs.readdirSync(site).sort();
const digest = crypto.createHash('sha256');
for (const f of files) digest.update(f).update(fs.readFileSync(path.join(site, f)));
const sw = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8')
  .replace('@VERSION@', digest.digest('hex').slice(0, 16))
  .replace('@FILES@', JSON.stringify(['./', ...files]));
fs.writeFileSync(path.join(site, 'sw.js'), sw);

// ---- gzip copies for the server, and the sizes of a first visit ----
let raw = 0, packed = 0;
const lines = [];
for (const f of fs.readdirSync(site).sort()) {
  const body = fs.readFileSync(path.join(site, f));
  const gz = zlib.gzipSync(body, { level: 9 });
  fs.writeFileSync(path.join(site, f + '.gz'), gz);
  raw += body.length;
  packed += gz.length;
  lines.push(`  ${f.padEnd(22)} ${String(body.length).padStart(9)} B  gzip ${String(gz.length).padStart(9)} B`);
}
const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
const report = `first visit downloads (every file of the site):\n${lines.join('\n')}\n  total ${kb(raw)}, gzip ${kb(packed)}\n`;
fs.writeFileSync(path.join(build, 'site-sizes.txt'), report);
process.stdout.write(report);
