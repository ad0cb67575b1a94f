// Lays out the static site in BUILD/site from the page's files (app/web/site) and the compiled game
// (BUILD/app/vantage-web.*): icons drawn here, the service worker's file list with the digest of each
// file and a version made of them, gzip and brotli copies of every file for the server, and the sizes a
// first visit downloads. The same sources give the same bytes: nothing here depends on the time, the
// order in which the file system lists a folder, or chance.
//
// Usage: node make-site.js [BUILD] [--site DIR] [--label TEXT]
//   --site   where to lay out the site (BUILD/site by default)
//   --label  a build label the page shows its tests (VantagePage.label); a different label is a
//            different version of the site
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const crypto = require('crypto');

const argv = process.argv.slice(2);
const option = function (name) {
  const i = argv.indexOf(name);
  if (i < 0) return null;
  if (i + 1 >= argv.length) throw new Error('make-site: ' + name + ' needs a value');
  const value = argv[i + 1];
  argv.splice(i, 2);
  return value;
};
const siteOption = option('--site');
const label = option('--label') || '';
const build = argv[0] || 'build-web';
const site = siteOption || path.join(build, 'site');
const pageDir = path.join(__dirname, 'site');
fs.rmSync(site, { recursive: true, force: true });
fs.mkdirSync(site, { recursive: true });
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// The theme colour is the first palette's background.
const palette = JSON.parse(fs.readFileSync(path.join(__dirname, '../../assets/palettes/P0.asset.json'))).fields;
const rgb = (c, k = 1) => c.slice(0, 3).map((v) => Math.round(Math.min(1, v * k) * 255));
const css = (c) => '#' + c.map((v) => v.toString(16).padStart(2, '0')).join('');
const theme = css(rgb(palette.background));
const field = css(rgb(palette.gradient)); // what the start screen shows between its bands
// The page's own words come from the game's string table: every language of the texts the page shows
// goes into vantage.js (it picks one as the game does), English into the page as it is served.
const strings = JSON.parse(fs.readFileSync(path.join(__dirname, '../../assets/text/Strings.asset.json'))).fields.m_texts;
const pageTexts = {};
for (const entry of strings)
  if (entry.key.startsWith('page.') || entry.key === 'start.title' || entry.key === 'start.tagline') {
    const { key, ...wordings } = entry;
    pageTexts[key] = wordings;
  }
const escapeHtml = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
const english = (key) => {
  if (!pageTexts[key]) throw new Error('make-site: the string table has no page text "' + key + '"');
  return escapeHtml(pageTexts[key].en);
};
const fill = (text) => text.replace(/@THEME@/g, theme).replace(/@FIELD@/g, field).replace(/@LABEL@/g, label)
  .replace(/@LANG@/g, 'en').replace(/@TEXT:([a-z0-9_.]+)@/g, (_, key) => english(key))
  .replace(/@PAGE_TEXTS@/g, () => JSON.stringify(pageTexts));
for (const name of ['index.html', 'vantage.js', 'manifest.webmanifest'])
  fs.writeFileSync(path.join(site, name), fill(fs.readFileSync(path.join(pageDir, name), 'utf8')));
fs.copyFileSync(path.join(build, 'app', 'vantage-web.wasm'), path.join(site, 'vantage-web.wasm'));

// ---- The packed assets, in a fixed order ----
// emscripten's packer lists the files in the order the file system gives them and stamps the package
// with a random id; both are made fixed here: the files sorted by name, the id a digest of the pack.
const FIRST = 'loadPackage({"files":';
let script = fs.readFileSync(path.join(build, 'app', 'vantage-web.js'), 'utf8');
const at = script.indexOf(FIRST);
const end = at < 0 ? -1 : script.indexOf('})', at);
if (at < 0 || end < 0 || script.indexOf(FIRST, at + 1) >= 0)
  throw new Error('make-site: the packed assets\' list is not where emscripten puts it in vantage-web.js');
const metadata = JSON.parse(script.slice(at + 'loadPackage('.length, end + 1));
const oldPack = fs.readFileSync(path.join(build, 'app', 'vantage-web.data'));
const files = metadata.files.slice().sort((a, b) => (a.filename < b.filename ? -1 : a.filename > b.filename ? 1 : 0));
const parts = [];
let offset = 0;
for (const f of files) {
  parts.push(oldPack.subarray(f.start, f.end));
  const size = f.end - f.start;
  f.start = offset;
  f.end = offset += size;
}
const pack = Buffer.concat(parts);
const id = sha256(pack);
metadata.files = files;
metadata.package_uuid = [id.slice(0, 8), id.slice(8, 12), id.slice(12, 16), id.slice(16, 20), id.slice(20, 32)].join('-');
script = script.slice(0, at) + 'loadPackage(' + JSON.stringify(metadata) + script.slice(end + 1);
fs.writeFileSync(path.join(site, 'vantage-web.js'), script);
fs.writeFileSync(path.join(site, 'vantage-web.data'), pack);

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
for (const size of [48, 192, 512]) fs.writeFileSync(path.join(site, `icon-${size}.png`), png(size, cube));

// ---- The service worker: what to keep, the digest of each, and a version made of them ----
const kept = {};
for (const f of fs.readdirSync(site).sort()) kept[f] = sha256(fs.readFileSync(path.join(site, f)));
const version = sha256(JSON.stringify(kept)).slice(0, 16);
const sw = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(kept, null, 1));
fs.writeFileSync(path.join(site, 'sw.js'), sw);

// ---- gzip and brotli copies for the server, and the sizes of a first visit ----
let raw = 0, gzipped = 0, brotlied = 0;
const lines = [];
for (const f of fs.readdirSync(site).sort()) {
  const body = fs.readFileSync(path.join(site, f));
  const gz = zlib.gzipSync(body, { level: 9 });
  const br = zlib.brotliCompressSync(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                                       [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length } });
  fs.writeFileSync(path.join(site, f + '.gz'), gz);
  fs.writeFileSync(path.join(site, f + '.br'), br);
  raw += body.length;
  gzipped += gz.length;
  brotlied += br.length;
  lines.push(`  ${f.padEnd(22)} ${String(body.length).padStart(9)} B  gzip ${String(gz.length).padStart(9)} B  brotli ${String(br.length).padStart(9)} B`);
}
const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
const report = `site version ${version}; first visit downloads (every file of the site once):\n${lines.join('\n')}\n` +
               `  total ${kb(raw)}, gzip ${kb(gzipped)}, brotli ${kb(brotlied)}\n`;
if (!siteOption) fs.writeFileSync(path.join(build, 'site-sizes.txt'), report);
process.stdout.write(report);
