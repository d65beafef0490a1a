// The check's server: the page (isolated, as threads need), and what the services ask for: a
// catalogue with and without CORS, a large and a slow body, and replies whose Date the page may
// or may not read. Usage: node serve.js PORT DIR (DIR holds index.html and the built check).
const http = require('http'), fs = require('fs'), path = require('path');
const port = Number(process.argv[2] || 8765), dir = process.argv[3] || __dirname;
http.createServer((req, res) => {
  const u = new URL(req.url, 'http://x');
  const iso = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp', 'Cross-Origin-Resource-Policy': 'cross-origin' };
  const send = (status, headers, body) => { res.writeHead(status, Object.assign({}, iso, headers)); res.end(body); };
  switch (u.pathname) {
    case '/catalogue': return send(200, { 'Content-Type': 'application/json' }, '{"games":[]}');
    case '/catalogue-cors': return send(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' }, '{"games":[1]}');
    case '/big': return send(200, {}, 'x'.repeat(5000));
    case '/slow': return setTimeout(() => send(200, {}, 'late'), 2000);
    case '/time': return send(200, {}, '');
    case '/time-cors': return send(200, { 'Access-Control-Allow-Origin': '*', 'Access-Control-Expose-Headers': 'Date' }, '');
    case '/time-hidden': return send(200, { 'Access-Control-Allow-Origin': '*' }, '');
  }
  const file = path.join(dir, u.pathname === '/' ? 'index.html' : u.pathname);
  if (!fs.existsSync(file)) return send(404, {}, 'no');
  const type = file.endsWith('.js') ? 'text/javascript' : file.endsWith('.wasm') ? 'application/wasm' : 'text/html';
  send(200, { 'Content-Type': type }, fs.readFileSync(file));
}).listen(port, () => console.log('serving on ' + port));
