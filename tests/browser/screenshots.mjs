// The README's pictures of the web edition: the sample issue of `make run` (the same two
// steps, in BUILD_DIR/sample), its site written with the web command, and Debian's chromium
// taking the index and ABC's page into docs/web-index.png and docs/web-abc.png; then the same
// issue's site beside last week's (the sample without its newest week, web --previous) and its
// changes page into docs/web-changes.png. Run by `make screenshots`; not a test.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const sourceDir = path.resolve(here, '../..');
const buildDir = path.resolve(process.env.VELT_BUILD_DIR ?? path.join(sourceDir, 'build'));
const tool = path.join(buildDir, 'forecast-data');
const sample = path.join(buildDir, 'sample');
const site = path.join(sample, 'site');

function run(args) {
  const result = spawnSync(tool, args, { stdio: 'inherit' });
  if (result.status !== 0) process.exit(1);
}

fs.mkdirSync(sample, { recursive: true });
run(['sample', path.join(sample, 'issue.txt')]);
run(['load', path.join(sample, 'issue.txt'), path.join(sample, '#_930329.OPT')]);
run(['web', path.join(sample, '#_930329.OPT'), site]);
// Last week's issue: every record but those of the sample's newest date, 930326.
const lines = fs.readFileSync(path.join(sample, 'issue.txt'), 'latin1').split('\n')
  .filter((line) => line.length === 96 && line.slice(6, 12) !== '930326');
fs.writeFileSync(path.join(sample, 'last-week.txt'), lines.join('\n') + '\n', 'latin1');
run(['load', path.join(sample, 'last-week.txt'), path.join(sample, 'last-week.OPT')]);
const changesSite = path.join(sample, 'site-changes');
run(['web', path.join(sample, '#_930329.OPT'), changesSite, '--previous',
  path.join(sample, 'last-week.OPT')]);

const { chromium } = await import(pathToFileURL(path.join(here, 'node_modules/playwright-core/index.mjs')));
const executablePath = process.env.VELT_CHROMIUM ?? 'chromium';
const browser = await chromium.launch({
  executablePath: spawnSync('sh', ['-c', `command -v ${executablePath}`], { encoding: 'utf8' })
    .stdout.trim(),
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
await page.goto(pathToFileURL(path.join(site, 'index.html')).href);
await page.screenshot({ path: path.join(sourceDir, 'docs/web-index.png') });
await page.goto(pathToFileURL(path.join(site, 'abc.html')).href);
await page.screenshot({ path: path.join(sourceDir, 'docs/web-abc.png'), fullPage: true });
await page.goto(pathToFileURL(path.join(changesSite, 'changes.html')).href);
await page.screenshot({ path: path.join(sourceDir, 'docs/web-changes.png') });
await browser.close();
console.log('docs/web-index.png, docs/web-abc.png and docs/web-changes.png written');
