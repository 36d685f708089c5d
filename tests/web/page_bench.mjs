// The web page's figures: its transfer size gzipped, the time from
// navigation to the first frame, and the CPU a waiting picture costs; the
// size and first frame of the page as one file, opened from the disk, too.
//   node page_bench.mjs   (PAGE_DIR=build-web/page)
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import { launchBrowser, servePage, waitForKeyWait } from './harness.mjs';

const pageDir = process.env.PAGE_DIR;
const singleName = 'thornvex-release.html';
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const sizes = (name) => {
  const bytes = readFileSync(join(pageDir, name));
  return [bytes.length, gzipSync(bytes, { level: 9 }).length];
};

// ---- Transfer size: every file the served page loads, gzipped at level 9.
let total = 0;
let totalRaw = 0;
console.log('transfer size (gzip -9), all four programs with their tunes:');
for (const name of readdirSync(pageDir).sort().filter((n) => n !== singleName)) {
  const [raw, gz] = sizes(name);
  total += gz;
  totalRaw += raw;
  console.log(`  ${name.padEnd(16)} ${kb(raw).padStart(10)} -> ${kb(gz).padStart(9)}`);
}
console.log(`  total            ${kb(totalRaw).padStart(10)} -> ${kb(total).padStart(9)}   (goal: under 531 KB)`);
const [singleRaw, singleGz] = sizes(singleName);
console.log(`the page as one file, ${singleName}: ${kb(singleRaw)} -> ${kb(singleGz)} gzipped ` +
  '(the WebAssembly as base64)');

const server = await servePage(pageDir);
const browser = await launchBrowser();

// ---- Navigation to first frame, each time in a fresh context (no cache).
async function firstFrames(url) {
  const firsts = [];
  for (let i = 0; i < 7; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${url}#bannerc`);
    await page.waitForFunction(() => window.pcState && window.pcState.firstFrameMs !== null);
    firsts.push(await page.evaluate(() => window.pcState.firstFrameMs));
    await context.close();
  }
  firsts.sort((a, b) => a - b);
  return `median ${firsts[3].toFixed(0)} ms, best ${firsts[0].toFixed(0)} ms, worst ${firsts[6].toFixed(0)} ms over 7 loads`;
}
console.log(`navigation to first frame: ${await firstFrames(server.url)}   (goal: under 300 ms)`);
console.log(`  the one file from the disk: ${await firstFrames(pathToFileURL(join(pageDir, singleName)).href)}`);

// ---- CPU while bannera's picture waits for its key, its tune playing.
const context = await browser.newContext();
const page = await context.newPage();
await page.goto(server.url);
await page.click('button[data-program=bannera]');
await waitForKeyWait(page);
await page.waitForTimeout(500);
const cdp = await context.newCDPSession(page);
await cdp.send('Performance.enable');
const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics
  .find((m) => m.name === 'TaskDuration').value;
const processSeconds = () => {
  // The whole browser: every process of its tree, user and system time.
  const pids = [browser.process?.()?.pid].filter(Boolean);
  let ticks = 0;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1].split(' ');
      const cmdline = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      if (cmdline.includes('--type=renderer') || pids.includes(Number(entry))) ticks += Number(stat[11]) + Number(stat[12]);
    } catch { /* gone meanwhile */ }
  }
  return ticks / 100;
};
const seconds = 5;
const task0 = await taskSeconds();
const proc0 = processSeconds();
const wall0 = Date.now();
await page.waitForTimeout(seconds * 1000);
const wall = (Date.now() - wall0) / 1000;
const task = (await taskSeconds()) - task0;
const proc = processSeconds() - proc0;
const waiting = await page.evaluate(() => window.pcState.waitingForKey);
console.log(`CPU while the picture waits for a key (bannera, tune playing, ${wall.toFixed(1)} s, still waiting: ${waiting}):`);
console.log(`  page's main thread ${(100 * task / wall).toFixed(2)} % of a core   (goal: under 2 %)`);
console.log(`  renderer processes ${(100 * proc / wall).toFixed(2)} % of a core (all their threads: audio, compositor)`);
await browser.close();
server.close();
