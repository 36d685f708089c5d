// What the page's tests and benchmark share: a static file server on
// 127.0.0.1 for the built page, headless Chromium driven over the DevTools
// protocol (playwright-core), Firefox over WebDriver BiDi, pcrun runs for the native reference, and the
// canvas compared with PNG snapshots inside the page.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { chromium, firefox } from 'playwright-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// The server's `missing` lists every path it answered with 404.
export async function servePage(dir) {
  const missing = [];
  const server = http.createServer((request, response) => {
    const path = new URL(request.url, 'http://page').pathname;
    const file = normalize(join(dir, path === '/' ? 'index.html' : path));
    try {
      if (!file.startsWith(normalize(dir))) throw new Error('outside');
      const body = readFileSync(file);
      response.writeHead(200, { 'content-type': types[extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      missing.push(path);
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/index.html`, missing, close: () => server.close() };
}

// Chromium from CHROMIUM, else the one on PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// Firefox from FIREFOX, else the one on PATH; null where none is installed.
export function firefoxPath() {
  if (process.env.FIREFOX) return process.env.FIREFOX;
  try {
    return execFileSync('sh', ['-c', 'command -v firefox-esr || command -v firefox'], { encoding: 'utf8' }).trim();
  } catch {
    return null;
  }
}

// The installed Firefox itself, driven over WebDriver BiDi. Its sound goes
// to a stand-in output (a machine without a sound device keeps a real one
// suspended), as Chromium's headless output is one.
export function launchFirefox() {
  return firefox.launch({
    channel: 'moz-firefox',
    executablePath: firefoxPath(),
    firefoxUserPrefs: { 'media.cubeb.force_mock_context': true },
  });
}

// The scratch directories of the pcrun runs, removed when the tests end.
const scratchDirs = [];
process.on('exit', () => {
  for (const dir of scratchDirs) rmSync(dir, { recursive: true, force: true });
});

// Runs pcrun in a fresh directory (with `files` copied in); returns the
// directory, its stdout and exit code.
export function pcrun(pcrunPath, program, args, files = []) {
  const dir = mkdtempSync(join(tmpdir(), `page-${program}-`));
  scratchDirs.push(dir);
  for (const file of files) execFileSync('cp', [file, dir]);
  let stdout = '';
  let code = 0;
  try {
    stdout = execFileSync(pcrunPath, [program, '--dir', dir, ...args], { cwd: dir, encoding: 'utf8' });
  } catch (error) {
    stdout = error.stdout;
    code = error.status;
  }
  return { dir, stdout, code };
}

// The times (virtual ms) of a trace's events that `match` picks.
export function traceTimes(traceFile, match) {
  return readFileSync(traceFile, 'utf8').trim().split('\n').map((line) => JSON.parse(line))
    .filter(match).map((event) => event.t / 1000);
}

// How many pixels of the canvas (or of another canvas or picture on the
// page) differ from the PNG, or -1 when the sizes differ; both decoded by the
// page's own image decoder.
export function canvasDifference(page, pngFile, selector = '#canvas') {
  const png = readFileSync(pngFile).toString('base64');
  return page.evaluate(async ([base64, shown]) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const element = document.querySelector(shown);
    if (element.decode) await element.decode();
    const width = element.naturalWidth ?? element.width;
    const height = element.naturalHeight ?? element.height;
    if (image.width !== width || image.height !== height) return -1;
    const pixels = (source) => {
      const scratch = new OffscreenCanvas(width, height).getContext('2d');
      scratch.drawImage(source, 0, 0);
      return scratch.getImageData(0, 0, width, height).data;
    };
    const want = pixels(image);
    const have = pixels(element);
    let differ = 0;
    for (let i = 0; i < want.length; i += 4)
      if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) ++differ;
    return differ;
  }, [png, selector]);
}

// Polls until the canvas equals the PNG; returns the last difference.
export async function waitForCanvas(page, pngFile, timeoutMs) {
  const until = Date.now() + timeoutMs;
  let differ = await canvasDifference(page, pngFile);
  while (differ !== 0 && Date.now() < until) {
    await page.waitForTimeout(25);
    differ = await canvasDifference(page, pngFile);
  }
  return differ;
}

export function waitForKeyWait(page, timeoutMs = 15000) {
  return page.waitForFunction(() => window.pcState && window.pcState.waitingForKey, null,
    { timeout: timeoutMs, polling: 10 });
}
