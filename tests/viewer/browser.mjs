// lidmorph view in a real browser: headless Chromium driven by playwright-core opens the demo
// scene's page and checks what a rigger relies on: the lids are drawn, the points shown are
// the points `lidmorph run` writes for the same values (bit for bit, after a slider move and
// on the last frame), a refused value shows the run's error line and changes nothing, foreign
// requests are refused, and Ctrl-C ends the command with 130 leaving nothing behind.
// Usage: node browser.mjs LIDMORPH VIEWER_DIR OUT_DIR
import { spawn, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const [lidmorph, viewerDir, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
const require = createRequire(path.join(viewerDir, 'package.json'));

let failures = 0, passes = 0;
function check(ok, what, detail = '') {
  if (ok) ++passes; else ++failures;
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${!ok && detail ? `\n    ${detail}` : ''}`);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lidmorph-view-test-'));
const cleanups = [() => fs.rmSync(work, { recursive: true, force: true })];
function folder(name) { const p = path.join(work, name); fs.mkdirSync(p, { recursive: true }); return p; }

function run(args, options = {}) {
  const result = spawnSync(lidmorph, args, { encoding: 'utf8', ...options });
  if (result.error) throw result.error;
  return result;
}

// A run's points per frame and geometry, as float32 bits.
function runPoints(scene, name) {
  const out = path.join(work, name);
  const result = run(['run', scene, '--out', out, '--points']);
  if (result.status !== 0) throw new Error(`lidmorph run ${scene} failed: ${result.stderr}`);
  const report = JSON.parse(fs.readFileSync(path.join(out, 'report.json'), 'utf8'));
  return report.frames.map((frame) => frame.geometry.map((g) => new Uint32Array(Float32Array.from(g.points.flat().map(Math.fround)).buffer)));
}

function sameBits(page, expected, what) {
  const bits = new Uint32Array(Float32Array.from(page).buffer);
  let differ = bits.length === expected.length ? 0 : Math.max(bits.length, expected.length);
  let first = -1;
  for (let i = 0; i < Math.min(bits.length, expected.length); ++i) {
    if (bits[i] !== expected[i]) { ++differ; if (first < 0) first = i; }
  }
  check(differ === 0, what, `${differ} of ${expected.length} coordinates differ (page ${bits.length}), the first at ${first}`);
}

// Just enough of PNG for a screenshot: 8-bit RGB or RGBA, not interlaced.
function decodePng(buffer) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at), type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('screenshot: not an 8-bit, non-interlaced PNG');
      channels = { 2: 3, 6: 4 }[body[9]];
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      pixels[y * stride + x] = (line[x] + predictor) & 255;
    }
  }
  return { width, height, channels, pixels };
}

function request({ port, pathname, host = `127.0.0.1:${port}`, method = 'GET', body, chunked = false,
  type = method === 'POST' ? 'application/json' : undefined }) {
  const headers = { Host: host };
  if (body && !chunked) headers['Content-Length'] = Buffer.byteLength(body);
  if (type) headers['Content-Type'] = type;
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: pathname, method, headers }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', reject);
    if (body) req.write(body);
    req.end();
  });
}

function findBrowser() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try { fs.accessSync(candidate, fs.constants.X_OK); return candidate; } catch { /* next */ }
    }
  }
  return null;
}

async function main() {
  // The demo's rig, and the command serving it from a folder of its own with a temporary
  // folder of its own, both empty, to see that it leaves nothing behind.
  // It is named as a user in that folder names it, which the page (and the picture) shows.
  const serverCwd = folder('server-cwd'), serverTmp = folder('server-tmp');
  const made = run(['demo', '--out', path.join(serverCwd, 'lidmorph-demo')]);
  if (made.status !== 0) throw new Error(`lidmorph demo failed: ${made.stderr}`);
  const viewPath = path.join('lidmorph-demo', 'rig', 'scene.json');
  const scene = path.join(serverCwd, viewPath);
  const listing = (dir) => fs.readdirSync(dir, { recursive: true }).sort().join('\n');
  const before = { cwd: listing(serverCwd), tmp: listing(serverTmp) };
  // The scenes the test writes go beside a copy of the rig: their meshes are named relative to it.
  const rigCopy = path.join(work, 'rig');
  fs.cpSync(path.dirname(scene), rigCopy, { recursive: true });
  const server = spawn(lidmorph, ['view', viewPath], { cwd: serverCwd, env: { ...process.env, TMPDIR: serverTmp } });
  let serverOut = '', serverErr = '';
  server.stdout.on('data', (d) => { serverOut += d; });
  server.stderr.on('data', (d) => { serverErr += d; });
  const exited = new Promise((resolve) => server.on('exit', (code, signal) => resolve({ code, signal })));
  cleanups.unshift(() => { if (server.exitCode === null) server.kill('SIGKILL'); });
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`lidmorph view printed no address: ${serverOut}${serverErr}`)), 20000);
    server.stdout.on('data', () => {
      const found = serverOut.match(/http:\/\/127\.0\.0\.1:(\d+)\/([0-9a-f]{64})\//);
      if (found) { clearTimeout(timer); resolve({ url: found[0], port: Number(found[1]), token: found[2] }); }
    });
    server.on('exit', () => reject(new Error(`lidmorph view ended: ${serverErr}`)));
  });

  const executablePath = findBrowser();
  if (!executablePath) throw new Error('no browser: chromium is not on PATH (tools/install-deps.sh installs it)');
  const { chromium } = require('playwright-core');
  const root = process.getuid?.() === 0;
  let context;
  try {
    context = await chromium.launchPersistentContext(folder('profile'), {
      executablePath,
      headless: true,
      chromiumSandbox: !root, // Playwright passes --no-sandbox itself when this is off
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
      viewport: { width: 1280, height: 800 },
    });
  } catch (error) {
    throw new Error(`no browser could start (${executablePath}): ${error.message.split('\n')[0]}`);
  }
  cleanups.unshift(() => context.close());
  const page = context.pages()[0] || await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  // The refused value's answer is the page's to show; any other error is a fault.
  page.on('console', (m) => { if (m.type() === 'error' && !/status of 422/.test(m.text())) pageErrors.push(m.text()); });

  const settle = () => page.waitForFunction(() => window.lidmorphView?.settled() && window.lidmorphView.view.evaluations > 0,
    null, { timeout: 20000 });
  const points = () => page.evaluate(() => window.lidmorphView.points(0));
  await page.goto(address.url);
  await settle();
  await page.waitForTimeout(100);

  // The lids are drawn: where the page projects them, the screenshot is not background.
  const box = await page.evaluate(() => window.lidmorphView.geometryScreenBox(0));
  const shot = await page.screenshot();
  fs.mkdirSync(outDir, { recursive: true });
  fs.writeFileSync(path.join(outDir, 'demo-rig.png'), shot); // docs/pictures/viewer/ keeps a copy
  const png = decodePng(shot);
  let lid = 0, all = 0;
  for (let y = Math.max(0, Math.floor(box.top)); y < Math.min(png.height, Math.ceil(box.bottom)); ++y) {
    for (let x = Math.max(0, Math.floor(box.left)); x < Math.min(png.width, Math.ceil(box.right)); ++x) {
      const at = (y * png.width + x) * png.channels;
      const [r, g, b] = png.pixels.subarray(at, at + 3);
      ++all;
      if (Math.abs(r - 0x1d) + Math.abs(g - 0x21) + Math.abs(b - 0x26) > 30) ++lid;
    }
  }
  check(all > 400 && lid > all * 0.2, 'the lids are drawn',
    `${lid} of ${all} pixels in the lids' box (${JSON.stringify(box)}) are not background`);

  const original = runPoints(scene, 'run-original');
  sameBits(await points(), original[0][0], 'frame 1 as opened equals lidmorph run, bit for bit');

  // The panel offers what the pass reads: the pair's blink and bias at its odd index only.
  const offered = await page.evaluate(() => [...document.querySelectorAll('tr[data-plug]')]
    .filter((tr) => !tr.hidden).map((tr) => tr.dataset.plug));
  check(offered.includes('blink[1]') && offered.includes('blinkBias[1]') && offered.includes('blend[0]') &&
    !offered.includes('blink[0]') && !offered.includes('blinkBias[0]') && !offered.includes('bulgeRadius[0]'),
    'the panel offers no slider for what the pass never reads', offered.join(', '));

  // Blink to 1 on its slider: the page's points are those of the scene it offers, played by run.
  await page.evaluate(() => {
    const slider = document.querySelector('input[type=range][data-plug="blink[1]"]');
    slider.value = '1';
    slider.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await settle();
  const pins = await page.evaluate(() => window.lidmorphView.view.pins);
  check(JSON.stringify(pins) === '{"blink[1]":1}', 'the slider pinned blink[1] at 1', JSON.stringify(pins));
  await page.evaluate(() => window.lidmorphView.exportScene());
  const withValues = await page.evaluate(() => window.lidmorphView.view.sceneWithValues);
  const viewedScene = path.join(rigCopy, 'viewed.json');
  fs.writeFileSync(viewedScene, withValues);
  const viewed = runPoints(viewedScene, 'run-viewed');
  const closed = await points();
  sameBits(closed, viewed[0][0], 'blink 1: frame 1 equals lidmorph run of the scene with these values, bit for bit');
  check(closed.some((v, i) => Math.fround(v) !== new Float32Array(original[0][0].buffer)[i]), 'blink 1 moved the lids');
  await page.keyboard.press('Escape');

  // Scrubbing to the last frame plays every frame before it, as run does.
  const last = viewed.length;
  await page.evaluate((n) => {
    const frame = document.getElementById('frame');
    frame.value = String(n);
    frame.dispatchEvent(new Event('input', { bubbles: true }));
  }, last);
  await settle();
  check(await page.evaluate(() => window.lidmorphView.view.frame) === last, `the page shows frame ${last}`);
  const lastPoints = await points();
  sameBits(lastPoints, viewed[last - 1][0], `frame ${last} equals lidmorph run, bit for bit`);

  // A value out of the attribute's range: the run's own error line, and nothing moves.
  const number = page.locator('input[type=text][data-plug="blink[1]"]');
  await number.fill('5');
  await number.press('Enter');
  await settle();
  const error = await page.evaluate(() => document.getElementById('error').textContent);
  const refused = JSON.parse(withValues);
  for (const frame of refused.frames) frame.setAttr['blink[1]'] = 5;
  const refusedScene = path.join(rigCopy, 'refused.json');
  fs.writeFileSync(refusedScene, JSON.stringify(refused));
  const runSaid = run(['run', refusedScene, '--out', path.join(work, 'run-refused')]);
  check(runSaid.status === 2, 'run refuses blink 5 too', runSaid.stderr);
  // The same line, the value named as pinned where run names the frame that holds it.
  const runLine = runSaid.stderr.trim().replace('frames[0].setAttr "blink[1]"', 'pinned "blink[1]"');
  check(error.split(viewPath).join(refusedScene) === runLine, 'the page shows the error line run prints, the value named as pinned', `page: ${error}\n    run:  ${runSaid.stderr.trim()}`);
  check(await page.isVisible('#error'), 'the error line is shown');
  sameBits(await points(), viewed[last - 1][0], 'the refused value changed no point');

  // Input to redrawn lids: the blink slider dragged across by the mouse.
  await page.evaluate(() => { window.lidmorphView.view.latencies.length = 0; });
  const slider = await page.locator('input[type=range][data-plug="blink[1]"]').boundingBox();
  await page.mouse.move(slider.x + 2, slider.y + slider.height / 2);
  await page.mouse.down();
  for (let step = 1; step <= 20; ++step) {
    await page.mouse.move(slider.x + 2 + (slider.width - 4) * step / 20, slider.y + slider.height / 2);
    await page.waitForTimeout(30);
  }
  await page.mouse.up();
  await settle();
  const latencies = (await page.evaluate(() => window.lidmorphView.view.latencies)).sort((a, b) => a - b);
  check(latencies.length > 0, 'dragging the slider redrew the lids');
  if (latencies.length) {
    const median = latencies[Math.floor(latencies.length / 2)];
    const p90 = latencies[Math.floor(latencies.length * 0.9)];
    console.log(`viewer latency, input event to redrawn lids: median ${median.toFixed(1)} ms, 90th percentile ${p90.toFixed(1)} ms, ` +
      `max ${latencies[latencies.length - 1].toFixed(1)} ms over ${latencies.length} redraws (target: at most 50 ms)`);
  }
  check(pageErrors.length === 0, 'the page reported no error', pageErrors.join('\n    '));

  // Requests from anywhere but the page are refused.
  const base = `/${address.token}/`;
  const wrongToken = `/${address.token.replace(/^./, (c) => (c === '0' ? '1' : '0'))}/`;
  const cases = [
    ['without the token', { pathname: '/api/scene' }, 403],
    ['the token as a query', { pathname: `/api/scene?token=${address.token}` }, 403],
    ['with another token', { pathname: `${wrongToken}api/scene` }, 403],
    ['with a foreign Host', { pathname: `${base}api/scene`, host: `evil.example:${address.port}` }, 403],
    ['with the Host on another port', { pathname: `${base}api/scene`, host: `127.0.0.1:${address.port + 1}` }, 403],
    ['with Host localhost', { pathname: `${base}api/scene`, host: `localhost:${address.port}` }, 200],
    ['a path out of the page', { pathname: `${base}../../../../etc/passwd` }, 404],
    ['a body past the bound', { pathname: `${base}api/evaluate`, method: 'POST', body: 'x'.repeat(200000) }, 413],
    ['a chunked body past the bound',
      { pathname: `${base}api/evaluate`, method: 'POST', body: 'x'.repeat(200000), chunked: true }, [400, 413]],
    ['a mesh file named by a request',
      { pathname: `${base}api/evaluate`, method: 'POST', body: JSON.stringify({ frame: 1, values: { 'inputTarget[0].inputMesh': '/etc/passwd' } }) }, 422],
    ['a foreign form\'s text/plain post',
      { pathname: `${base}api/evaluate`, method: 'POST', body: JSON.stringify({ frame: 1, values: {} }), type: 'text/plain' }, 415],
  ];
  for (const [what, options, expected] of cases) {
    const status = await request({ port: address.port, ...options });
    check([expected].flat().includes(status), `a request ${what}: ${expected}`, `answered ${status}`);
  }

  // Ctrl-C: status 130, and nothing left in the folders the command could write to.
  await context.close();
  cleanups.shift();
  server.kill('SIGINT');
  const end = await exited;
  check(end.code === 130, 'Ctrl-C ends lidmorph view with 130', `exit ${JSON.stringify(end)}: ${serverErr}`);
  const after = { cwd: listing(serverCwd), tmp: listing(serverTmp) };
  check(after.cwd === before.cwd && after.tmp === before.tmp, 'lidmorph view left nothing behind',
    `before: ${JSON.stringify(before)}, after: ${JSON.stringify(after)}`);
}

try {
  await main();
} catch (error) {
  ++failures;
  console.log(`FAILED: ${error.message}`);
} finally {
  for (const cleanup of cleanups) {
    try { await cleanup(); } catch { /* best effort */ }
  }
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
