// The web page in headless Chromium, against the native programs on pcrun:
//   node --test page_test.mjs   (PAGE_DIR=build-web/page PCRUN=build/pcrun)
// Each loader shows its picture, text screen and credits exactly as pcrun's
// snapshots of the same moments, with its tune reaching the audio output;
// orderdesk shows its menu as pcrun does and, given a full request through
// key events, offers a download whose bytes equal the native program's file
// for the same keys; the picker's previews are those same screens. All of it
// in Chromium for the page served over HTTP and for the page as one file
// opened from the disk with the network off, and in Firefox (where installed)
// for the one file. No opening asks for a file that is not there; the page
// served as files, opened from the disk, says how to open it instead.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  canvasDifference, firefoxPath, launchBrowser, launchFirefox, pcrun, servePage, traceTimes, waitForCanvas,
  waitForKeyWait,
} from './harness.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const pageDir = process.env.PAGE_DIR || join(root, 'build-web/page');
const pcrunPath = process.env.PCRUN || join(root, 'build/pcrun');

let server;

// The browsers, each started when a test first needs it. Chromium runs every
// test; Firefox, where it is installed, the page from the disk.
const engines = {
  chromium: { name: 'Chromium', launch: launchBrowser, missing: false, downloadEvents: true },
  // Firefox driven over BiDi reports no download: there the test takes the
  // download the page offers from the link it clicks.
  firefox: {
    name: 'Firefox', launch: launchFirefox, missing: !firefoxPath() && 'no Firefox installed (firefox-esr)',
    downloadEvents: false,
  },
};

function browserOf(engine) {
  engine.browser ??= engine.launch();
  return engine.browser;
}

before(async () => {
  assert.ok(existsSync(join(pageDir, 'index.html')), `no page in ${pageDir}: make web first`);
  server = await servePage(pageDir);
});

after(async () => {
  for (const engine of Object.values(engines)) await (await engine.browser)?.close();
  server?.close();
});

// The ways to open the page that run the programs. `failed` collects
// what the page asked for and did not get: the server's 404s, and for the file
// every request that would leave the file (the network is off).
const singleFile = join(pageDir, 'thornvex-release.html');
const served = { how: 'served', url: () => server.url, offline: false };
const oneFile = { how: 'one file from the disk', url: () => pathToFileURL(singleFile).href, offline: true };
const filesFromDisk = { how: 'files from the disk', url: () => pathToFileURL(join(pageDir, 'index.html')).href };
const openings = [
  { engine: engines.chromium, ...served },
  { engine: engines.chromium, ...oneFile },
  { engine: engines.firefox, ...oneFile },
];
const title = (opening, what) =>
  `${opening.engine === engines.chromium ? '' : `${opening.engine.name}, `}${opening.how}: ${what}`;

async function openPage(opening) {
  const browser = await browserOf(opening.engine);
  const context = await browser.newContext({ acceptDownloads: true, offline: opening.offline });
  if (!opening.engine.downloadEvents) {
    await context.addInitScript(() => {
      const click = HTMLAnchorElement.prototype.click;
      window.offeredDownloads = [];
      HTMLAnchorElement.prototype.click = function clickAndNote() {
        if (this.download) window.offeredDownloads.push({ name: this.download, href: this.href });
        return click.call(this);
      };
    });
  }
  const page = await context.newPage();
  const errors = [];
  const failed = [];
  const missingBefore = server.missing.length;
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('requestfailed', (request) => failed.push(`${request.url().slice(0, 80)}: ${request.failure()?.errorText}`));
  page.on('response', (response) => {
    if (response.status() >= 400) failed.push(`${response.url()}: ${response.status()}`);
  });
  page.on('request', (request) => {
    if (opening.offline && !/^(data|blob):/.test(request.url()) && request.url() !== opening.url()) {
      failed.push(`${request.url().slice(0, 80)}: asked for beside the one file`);
    }
  });
  await page.goto(opening.url());
  const allFailed = () => [...failed, ...server.missing.slice(missingBefore)];
  return { context, page, errors, failed: allFailed };
}

// Waits from now for the page's first download; returns a function that
// gives its name and bytes.
function firstDownload(engine, page) {
  const timeout = 60000;
  if (engine.downloadEvents) {
    const event = page.waitForEvent('download', { timeout });
    return async () => {
      const file = await event;
      return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
    };
  }
  return async () => {
    await page.waitForFunction(() => window.offeredDownloads.length > 0, null, { timeout });
    const { name, bytes } = await page.evaluate(async () => {
      const offered = window.offeredDownloads[0];
      return { name: offered.name, bytes: [...new Uint8Array(await (await fetch(offered.href)).arrayBuffer())] };
    });
    return { name, bytes: Buffer.from(bytes) };
  };
}

async function openProgram(opening, program) {
  const opened = await openPage(opening);
  // A click is the visitor's gesture that lets the page play sound.
  await opened.page.click(`button[data-program=${program}]`);
  return opened;
}

test('the one file is self-contained: no script, no WebAssembly and no picture beside it', () => {
  const html = readFileSync(singleFile, 'utf8');
  assert.doesNotMatch(html, /<script[^>]+src=/, 'a script from elsewhere');
  assert.doesNotMatch(html, /<(img|link)[^>]+(src|href)="(?!data:)/, 'a picture or icon from elsewhere');
  const wasm = readFileSync(join(pageDir, 'programs.wasm')).toString('base64');
  assert.ok(html.includes(`>${wasm}</script>`), 'the WebAssembly inline, whole');
});

// The native run's snapshots: the picture waiting for its key, the text
// screen in the middle of its 1500 ms, and the credits at the end.
function loaderReference(program, tune) {
  const files = tune ? [join(root, 'loader/assets', program, tune)] : [];
  const keyAt = 5000;
  const traced = pcrun(pcrunPath, program, ['--key', `${keyAt}:Space`, '--trace', 'trace.jsonl'], files);
  const [hold] = traceTimes(join(traced.dir, 'trace.jsonl'),
    (e) => e.ev === 'delay' && e.ms === 1500);
  assert.ok(hold > keyAt, 'the text screen is held after the key');
  const run = pcrun(pcrunPath, program, ['--key', `${keyAt}:Space`, '--snapshot', `${keyAt - 1}:picture.png`,
    '--snapshot', `${Math.round(hold + 750)}:textscreen.png`, '--snapshot', 'exit:credits.png'], files);
  assert.equal(run.code, 0);
  return { ...run, shot: (name) => join(run.dir, name) };
}

const loaders = [
  { program: 'bannera', tune: 'KV-1.MOD' },
  { program: 'bannerb', tune: 'KV-3.MOD' },
  { program: 'bannerc', tune: null },
];

for (const opening of openings) for (const { program, tune } of loaders) {
  const what = `${program}: picture, key, text screen and credits as on pcrun${tune ? ', with its tune' : ''}`;
  test(title(opening, what), { skip: opening.engine.missing }, async () => {
    const reference = loaderReference(program, tune);
    const { context, page, errors, failed } = await openProgram(opening, program);
    try {
      await waitForKeyWait(page);
      assert.equal(await canvasDifference(page, reference.shot('picture.png')), 0, 'the faded-in picture');
      assert.equal(await canvasDifference(page, reference.shot('picture.png'), `button[data-program=${program}] img`),
        0, 'the picker\'s preview is the picture');

      if (tune) {
        await page.waitForFunction(() => window.pcState.audioOutputLevel() > 0.01, null, { timeout: 5000 });
        assert.ok(await page.evaluate(() => window.pcState.audioPeak) > 0, 'the tune is not silent');
      } else {
        assert.equal(await page.evaluate(() => window.pcState.audioSamples), 0, 'no tune, no sound');
      }

      await page.keyboard.press('Space');
      assert.equal(await waitForCanvas(page, reference.shot('textscreen.png'), 5000), 0, 'the text screen');
      await page.waitForFunction(() => window.pcState.ended, null, { timeout: 10000 });
      assert.equal(await page.evaluate(() => window.pcState.exitCode), 0);
      // The last screen stays, its cursor still blinking.
      assert.equal(await waitForCanvas(page, reference.shot('credits.png'), 2000), 0, 'the credits on the screen');
      assert.equal(await page.textContent('#terminal'), reference.stdout, 'the credits in the terminal');
      assert.deepEqual(errors, []);
      assert.deepEqual(failed(), [], 'every file the page asks for is there');
    } finally {
      await context.close();
    }
  });
}

// ---- orderdesk: a full request typed through key events.

const answers = [
  'The Verdant Abyss 94', 'TVA',
  '4 nodes, 28.8k, 2 GB', 'Online since 1992 :)', '12000 files, 80 subs', 'Fidonet 1:120/555 ok',
  'Node 1: (313)5550142', 'Node 2: (313)5550143', 'Node 3: (313)5550144', 'Node 4: (313)5550145',
  'Mossback, the sysop!', 'Lichen & Fern [co-s]',
  'Anyone from the crew', 'ANSi, 80x25, iCE col',
  'Logo with our name a', 'nd a green sea theme', 'Deadline: end of May',
  'Thanks a lot, guys!',
];

// A German layout's keys for the characters it puts elsewhere than the US
// layout: the physical key's code with the layout's character.
const germanKeys = {
  y: { code: 'KeyZ' }, z: { code: 'KeyY' }, Y: { code: 'KeyZ', shift: true },
  '[': { code: 'Digit8', altGraph: true }, ']': { code: 'Digit9', altGraph: true },
};

function dispatchKey(page, type, init) {
  return page.evaluate(([t, i]) => window.dispatchEvent(new KeyboardEvent(t, i)), [type, init]);
}

async function typeGerman(page, character) {
  const { code, shift = false, altGraph = false } = germanKeys[character];
  if (shift) await dispatchKey(page, 'keydown', { code: 'ShiftLeft', key: 'Shift', shiftKey: true });
  if (altGraph) await dispatchKey(page, 'keydown', { code: 'AltRight', key: 'AltGraph', modifierAltGraph: true });
  const held = { shiftKey: shift, modifierAltGraph: altGraph };
  await dispatchKey(page, 'keydown', { code, key: character, ...held });
  await dispatchKey(page, 'keyup', { code, key: character, ...held });
  if (altGraph) await dispatchKey(page, 'keyup', { code: 'AltRight', key: 'AltGraph' });
  if (shift) await dispatchKey(page, 'keyup', { code: 'ShiftLeft', key: 'Shift' });
}

// One key at a time, each when the program waits for it.
async function pressWhenAsked(page, key) {
  await waitForKeyWait(page);
  await page.keyboard.press(key);
}

async function typeWhenAsked(page, text, layoutKeys) {
  for (const character of text) {
    await waitForKeyWait(page);
    if (layoutKeys && germanKeys[character]) await typeGerman(page, character);
    else await page.keyboard.press(character === ' ' ? 'Space' : character);
  }
}

async function altCodeWhenAsked(page, digits) {
  await waitForKeyWait(page);
  await page.keyboard.down('Alt');
  for (const digit of digits) await page.keyboard.press(`Numpad${digit}`);
  await page.keyboard.up('Alt');
}

function orderdeskReference() {
  const args = ['--key', '4000:Enter'];
  let at = 9000;
  answers.forEach((answer, i) => {
    args.push('--type', `${at}:${answer}`);
    at += 100;
    if (i === answers.length - 1) args.push('--key', `${at}:AltCode:254`, '--type', `${at + 50}:x`);
    args.push('--key', `${at + 100}:Enter`);
    // Well after the fades between the form's pages.
    at += 2500;
  });
  args.push('--key', `${at + 3000}:Down`, '--key', `${at + 3100}:Enter`);
  const run = pcrun(pcrunPath, 'orderdesk', args);
  assert.equal(run.code, 0, run.stdout);
  return readFileSync(join(run.dir, 'TVAt.app'));
}

// The menu as pcrun shows it once faded in, with nothing typed.
function orderdeskMenu() {
  const run = pcrun(pcrunPath, 'orderdesk', ['--snapshot', '6500:menu.png', '--key', '6600:Down', '--key', '6700:Enter']);
  assert.equal(run.code, 0, run.stdout);
  return join(run.dir, 'menu.png');
}

const orderdeskTitle = 'orderdesk: the menu as on pcrun, and a request typed in the page downloads the native ' +
  'program\'s file, kept over a reload';
for (const opening of openings) test(title(opening, orderdeskTitle), { skip: opening.engine.missing }, async () => {
  const expected = orderdeskReference();
  const menu = orderdeskMenu();
  const { context, page, errors, failed } = await openProgram(opening, 'orderdesk');
  try {
    assert.equal(await waitForCanvas(page, menu, 10000), 0, 'the menu');
    assert.equal(await canvasDifference(page, menu, 'button[data-program=orderdesk] img'), 0,
      'the picker\'s preview is the menu');
    await pressWhenAsked(page, 'Enter');
    const download = firstDownload(opening.engine, page);
    for (const [i, answer] of answers.entries()) {
      // The board's name and the co-sysops come from a German keyboard.
      await typeWhenAsked(page, answer, i === 0 || i === 11);
      if (i === answers.length - 1) {
        await altCodeWhenAsked(page, '254');
        await typeWhenAsked(page, 'x', false);
      }
      await pressWhenAsked(page, 'Enter');
    }
    const file = await download();
    assert.equal(file.name, 'TVAt.app');
    assert.deepEqual(file.bytes, expected);

    await pressWhenAsked(page, 'ArrowDown');
    await pressWhenAsked(page, 'Enter');
    await page.waitForFunction(() => window.pcState.ended, null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.pcState.exitCode), 0);
    assert.match(await page.textContent('#sendto'), /Upload your request file to The Verdant Abyss/);

    await page.reload();
    const kept = await page.evaluate(async () => {
      const link = [...document.querySelectorAll('#saved a')].find((a) => a.download === 'TVAt.app');
      return link ? [...new Uint8Array(await (await fetch(link.href)).arrayBuffer())] : null;
    });
    assert.deepEqual(Buffer.from(kept ?? []), expected, 'the request is still there after a reload');
    assert.deepEqual(errors, []);
    assert.deepEqual(failed(), [], 'every file the page asks for is there');
  } finally {
    await context.close();
  }
});

// ---- The page served as files, opened from the disk: it cannot load its
// programs there, and says so and how to open it instead.

for (const engine of Object.values(engines)) test(title({ engine, how: 'the page as files from the disk' },
  'names the one file and the command to serve its folder'), { skip: engine.missing }, async () => {
  const { context, page, errors } = await openPage({ engine, ...filesFromDisk });
  try {
    const notice = page.locator('#fromdisk');
    assert.ok(await notice.isVisible(), 'the notice shows at once');
    const text = await notice.textContent();
    assert.match(text, /thornvex-release\.html/);
    assert.ok(text.includes(`python3 -m http.server -d '${pageDir}'`), text);
    await page.click('button[data-program=bannera]');
    await page.waitForTimeout(500);
    assert.ok(await page.locator('#player').isHidden(), 'no run starts that cannot load');
    assert.equal(await page.textContent('#status'), '');
    // Started from the address, as a bookmark would.
    await page.goto(`${filesFromDisk.url()}#bannerc`);
    assert.ok(await notice.isVisible());
    await page.waitForTimeout(500);
    assert.deepEqual(errors, [], 'no uncaught error');
  } finally {
    await context.close();
  }
});
