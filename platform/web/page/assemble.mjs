// Writes the web page's files.
//   node assemble.mjs page PAGE_SOURCE_DIR PREVIEWS_DIR OUT_DIR
//     index.html, with each @PREVIEW:name@ replaced by PREVIEWS_DIR/name.png
//     inlined as a data URL (the page is HTML, JavaScript and WebAssembly
//     only), and page.js copied beside it.
//   node assemble.mjs single OUT_DIR
//     thornvex-release.html: the same page as one file, from OUT_DIR's
//     index.html, page.js, programs.js and programs.wasm, the scripts inline
//     and the WebAssembly as base64 in a data block that page.js hands to the
//     module. A browser lets a page opened from the disk fetch nothing, not
//     even beside it; this one needs nothing but itself.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [mode, ...args] = process.argv.slice(2);

function assemblePage(source, previews, out) {
  mkdirSync(out, { recursive: true });
  const html = readFileSync(join(source, 'index.html'), 'utf8').replace(/@PREVIEW:([a-z-]+)@/g, (_, name) => {
    const png = readFileSync(join(previews, `${name}.png`));
    return `data:image/png;base64,${png.toString('base64')}`;
  });
  writeFileSync(join(out, 'index.html'), html);
  copyFileSync(join(source, 'page.js'), join(out, 'page.js'));
}

// A script's text as the body of an inline <script>: the HTML parser ends the
// element at the first "</script" and treats "<!--" specially, so a script
// holding either is refused rather than changed.
function inlineScript(name, text) {
  for (const bad of ['</script', '<!--']) {
    if (text.toLowerCase().includes(bad)) throw new Error(`${name} holds "${bad}" and cannot be put inline`);
  }
  return `<script>\n${text}\n</script>`;
}

function assembleSingle(out) {
  const html = readFileSync(join(out, 'index.html'), 'utf8');
  const wasm = readFileSync(join(out, 'programs.wasm')).toString('base64');
  const scripts = {
    'programs.js': readFileSync(join(out, 'programs.js'), 'utf8'),
    'page.js': readFileSync(join(out, 'page.js'), 'utf8'),
  };
  let single = html;
  for (const [name, text] of Object.entries(scripts)) {
    const tag = `<script src="${name}"></script>`;
    if (!single.includes(tag)) throw new Error(`index.html has no ${tag}`);
    const body = name === 'programs.js'
      ? `<script type="application/wasm-base64" id="programs-wasm">${wasm}</script>\n${inlineScript(name, text)}`
      : inlineScript(name, text);
    // A function, so that "$" in the scripts stays as it is.
    single = single.replace(tag, () => body);
  }
  writeFileSync(join(out, 'thornvex-release.html'), single);
}

if (mode === 'page' && args.length === 3) assemblePage(...args);
else if (mode === 'single' && args.length === 1) assembleSingle(...args);
else {
  console.error('usage: assemble.mjs page PAGE_SOURCE_DIR PREVIEWS_DIR OUT_DIR | single OUT_DIR');
  process.exit(2);
}
