// A static server for the site on 127.0.0.1, sending what a host of the site should send: the types a
// browser needs (application/wasm for streaming compilation), the brotli or gzip copy where the browser
// takes it, and a validator (ETag, Last-Modified) with "Cache-Control: no-cache", so that a browser
// asks again and gets "304 Not Modified" without the body while nothing changed.
// Usage: node serve.js SITE_DIR [PORT] [--log]
// (--log prints one line per request: METHOD PATH STATUS BODY_BYTES)
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

const args = process.argv.slice(2);
const log = args.includes('--log');
const positional = args.filter((a) => a !== '--log');
const root = path.resolve(positional[0] || 'build-web/site');
const port = Number(positional[1] || 8080);
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// The entity tag of a file: a digest of its bytes, remembered while its size and time stay the same.
const tags = new Map();
function entityTag(file, stat) {
  const key = stat.size + ':' + stat.mtimeMs;
  const known = tags.get(file);
  if (known && known.key === key) return known.tag;
  const tag = '"' + crypto.createHash('sha256').update(fs.readFileSync(file)).digest('base64url').slice(0, 27) + '"';
  tags.set(file, { key: key, tag: tag });
  return tag;
}

function accepts(header, coding) {
  return new RegExp('(^|,)\\s*' + coding + '\\s*(;\\s*q=(?!0(\\.0*)?\\s*(,|$))[0-9.]+)?\\s*(,|$)').test(header || '');
}

const server = http.createServer(function (req, res) {
  const done = (status, bytes) => { if (log) console.log(req.method + ' ' + req.url + ' ' + status + ' ' + (bytes || 0)); };
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  } catch (e) {
    res.writeHead(400).end();
    done(400);
    return;
  }
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD' }).end();
    done(405);
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  // Only files inside the site: no way out through "..".
  if (file !== root && !file.startsWith(root + path.sep)) {
    res.writeHead(403).end();
    done(403);
    return;
  }
  fs.stat(file, function (error, stat) {
    if (error || !stat.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      done(404);
      return;
    }
    // The representation: the brotli or gzip copy where the browser takes it (a tag of its own).
    let body = file, coding = null;
    for (const [c, suffix] of ENCODINGS) {
      if (accepts(req.headers['accept-encoding'], c) && fs.existsSync(file + suffix)) {
        body = file + suffix;
        coding = c;
        break;
      }
    }
    const tag = entityTag(file, stat).replace(/"$/, coding ? '-' + coding + '"' : '"');
    const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                      'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding', 'ETag': tag,
                      'Last-Modified': modified.toUTCString(), 'X-Content-Type-Options': 'nosniff' };
    const match = req.headers['if-none-match'];
    const since = Date.parse(req.headers['if-modified-since'] || '');
    if (match ? match.split(',').some((t) => t.trim().replace(/^W\//, '') === tag)
              : !Number.isNaN(since) && modified.getTime() <= since) {
      res.writeHead(304, headers).end();
      done(304);
      return;
    }
    if (coding) headers['Content-Encoding'] = coding;
    headers['Content-Length'] = fs.statSync(body).size;
    res.writeHead(200, headers);
    done(200, req.method === 'HEAD' ? 0 : headers['Content-Length']);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(body).pipe(res);
  });
});
server.listen(port, '127.0.0.1', function () {
  console.log(`vantage: serving ${root} at http://127.0.0.1:${server.address().port}/`);
});
