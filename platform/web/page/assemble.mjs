// Writes the page's index.html, with each @PREVIEW:name@ replaced by the
// snapshot docs/screenshots/name.png inlined as a data URL (the page is
// HTML, JavaScript and WebAssembly only), and copies page.js beside it.
//   node assemble.mjs PAGE_SOURCE_DIR SCREENSHOTS_DIR OUT_DIR
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [source, screenshots, out] = process.argv.slice(2);
mkdirSync(out, { recursive: true });
const html = readFileSync(join(source, 'index.html'), 'utf8').replace(/@PREVIEW:([a-z-]+)@/g, (_, name) => {
  const png = readFileSync(join(screenshots, `${name}.png`));
  return `data:image/png;base64,${png.toString('base64')}`;
});
writeFileSync(join(out, 'index.html'), html);
copyFileSync(join(source, 'page.js'), join(out, 'page.js'));
