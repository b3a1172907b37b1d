// The web index's speed in a real browser: a 6,000-ticker issue (forecast-data sample, seed 1)
// written with the web command, opened in Debian's chromium at 1280 and at 360 pixels wide,
// and the time from a click on each column's heading, and from each keystroke in the finder,
// to the end of the next frame the browser draws (the script's work, style, layout and
// paint), as medians and worsts of several rounds; the status is the median's against the
// target (a worst on a machine shared with other work says more about the machine). Run by
// `make bench` after the other benchmarks; it needs chromium and tests/browser's npm packages,
// and says so when they are missing. Not a test.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const sourceDir = path.resolve(here, '..');
const buildDir = path.resolve(process.env.VELT_BUILD_DIR ?? path.join(sourceDir, 'build-bench'));
const tool = path.join(buildDir, 'forecast-data');
const modules = path.join(sourceDir, 'tests/browser/node_modules');
const kTickers = 6000;
const kWeeks = 10;
const kRounds = Number(process.env.VELT_WEB_BENCH_ROUNDS ?? 5);
const kClickTargetMs = 100;
const kFindTargetMs = 50;

function skip(reason) {
  console.log(`Web index in a browser: not measured (${reason})`);
  process.exit(0);
}
const chromiumPath = process.env.VELT_CHROMIUM ??
    spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).stdout.trim();
if (!chromiumPath) skip('no chromium');
if (!fs.existsSync(path.join(modules, 'playwright-core'))) skip('npm ci in tests/browser first');
if (!fs.existsSync(tool)) skip(`no data tool at ${tool}`);

function run(args) {
  const result = spawnSync(tool, args, { encoding: 'utf8' });
  if (result.status !== 0) {
    console.error(`forecast-data ${args.join(' ')}: ${result.stderr}`);
    process.exit(1);
  }
}

// The issue and its site, made once and kept beside the other data sets.
const folder = path.join(buildDir, 'bench-data', `web-index-t${kTickers}-w${kWeeks}`);
const site = path.join(folder, 'site');
if (!fs.existsSync(path.join(site, 'index.html'))) {
  fs.mkdirSync(folder, { recursive: true });
  run(['sample', '--quiet', '--tickers', String(kTickers), '--weeks', String(kWeeks), '--seed',
    '1', path.join(folder, 'issue.txt')]);
  run(['load', '--quiet', path.join(folder, 'issue.txt'), path.join(folder, 'issue.OPT')]);
}
// The site is written anew on every run: it is the program's present pages that are timed.
fs.rmSync(site, { recursive: true, force: true });
run(['web', '--quiet', path.join(folder, 'issue.OPT'), site]);

const { chromium } = await import(pathToFileURL(path.join(modules, 'playwright-core/index.mjs')));
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});

// In the page: runs `act` and waits for the end of the frame drawn after it (a frame's
// callbacks run before its style, layout and paint; a task posted from one runs after them).
const timedInPage = `
  window.timed = (act) => new Promise((resolve) => {
    const start = performance.now();
    act();
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now() - start);
      channel.port2.postMessage(0);
    });
  });`;

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const rows = [];
for (const width of [1280, 360]) {
  const page = await browser.newPage({ viewport: { width, height: 900 } });
  await page.goto(pathToFileURL(path.join(site, 'index.html')).href);
  await page.evaluate(timedInPage);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
  const columns = await page.locator('#tickers thead th button').count();
  const clicks = [];
  for (let round = 0; round < kRounds; round++) {
    for (let at = 0; at < columns; at++) {
      clicks.push(await page.evaluate((at) => timed(() =>
        document.querySelectorAll('#tickers thead th button')[at].click()), at));
    }
  }
  // The reader types a ticker letter by letter and deletes it again; then one that none has.
  const typed = ['A', 'AB', 'ABC', 'AB', 'A', '', 'Q', 'QX', 'Q', ''];
  const keys = [];
  for (let round = 0; round < kRounds; round++) {
    for (const text of typed) {
      keys.push(await page.evaluate((text) => timed(() => {
        const box = document.getElementById('find');
        box.value = text;
        box.dispatchEvent(new Event('input'));
      }), text));
    }
  }
  rows.push([`Heading click, ${kTickers} tickers, ${width} px`, clicks, kClickTargetMs]);
  rows.push([`Finder keystroke, ${kTickers} tickers, ${width} px`, keys, kFindTargetMs]);
  await page.close();
}
await browser.close();

const version = spawnSync(chromiumPath, ['--version'], { encoding: 'utf8' }).stdout.trim();
console.log(`\nWeb index in ${version}: to the end of the next frame; ${kRounds} rounds.\n`);
console.log('| Measurement                                | Median    | Worst     | Target    | Status  |');
console.log('|--------------------------------------------|-----------|-----------|-----------|---------|');
for (const [name, times, target] of rows) {
  const worst = Math.max(...times);
  const cell = (ms) => `${ms.toFixed(1)} ms`.padEnd(9);
  console.log(`| ${name.padEnd(42)} | ${cell(median(times))} | ${cell(worst)} | ` +
      `${`<= ${target} ms`.padEnd(9)} | ${(median(times) <= target ? 'met' : 'not met').padEnd(7)} |`);
}
