// browser_test.js - the web build of the demonstrator end to end in Debian's chromium (headless,
// WebGL on SwiftShader), driven with puppeteer-core through real mouse events: the editing
// session of the desktop end-to-end test with the same clicks and the same console bytes, each
// menu entry chosen both ways (click, and press-move-release), a drag, the barycentric query,
// the menu's clicks never reaching the program, and the frames of each mode compared with the
// ones Mesa renders natively (tests/app/test_scene_render.cpp writes them).
//
// usage: node browser_test.js WEB_DIR NATIVE_FRAMES_DIR OUT_DIR
//   WEB_DIR            the build's web folder (index.html, quillbrook.js, quillbrook.wasm)
//   NATIVE_FRAMES_DIR  the native render test's screenshots (mode_*.png)
//   OUT_DIR            receives the browser's frames (web_*.png), the page with its menu open
//                      (page.png), and the page at a failure (failure.png)
// CHROMIUM names the browser (default /usr/bin/chromium); TIMEOUT_MS bounds each wait (15000).
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {decodePng} = require('./png');
const {compareFrames, TOLERANCE, RADIUS} = require('./frames');

const [webDir, nativeDir, outDir] = process.argv.slice(2);
if (!webDir || !nativeDir || !outDir) {
  console.error('usage: node browser_test.js WEB_DIR NATIVE_FRAMES_DIR OUT_DIR');
  process.exit(2);
}
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const TIMEOUT_MS = Number(process.env.TIMEOUT_MS || 15000);
const MODES = ['mode_none', 'mode_hermite', 'mode_spline', 'mode_clear', 'mode_barycentric_triangle',
               'mode_barycentric'];

// Colours as the desktop end-to-end test names them (tolerance 3 absorbs rounding).
const GREY = [217, 217, 217], POINT = [77, 128, 26], RED = [255, 0, 0], FILL = [26, 128, 77],
      CURVE = [128, 26, 77];

class Failure extends Error {}
function check(condition, message) {
  if (!condition) throw new Failure(message);
}

// The page's files over http on 127.0.0.1 (wasm is not fetched from file: URLs).
function serve(root) {
  const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                 '.wasm': 'application/wasm'};
  const server = http.createServer((request, response) => {
    const name = path.basename(decodeURIComponent(new URL(request.url, 'http://x').pathname)) ||
                 'index.html';
    fs.readFile(path.join(root, name), (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {'Content-Type': types[path.extname(name)] || 'application/octet-stream'});
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function poll(predicate, what) {
  const end = Date.now() + TIMEOUT_MS;
  for (;;) {
    if (await predicate()) return;
    check(Date.now() < end, `timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
}

function cp949(lines) {
  return childProcess.execFileSync('iconv', ['-f', 'UTF-8', '-t', 'CP949'], {input: lines.join('\n') + '\n'});
}

async function main() {
  fs.mkdirSync(outDir, {recursive: true});
  for (const mode of MODES) {
    check(fs.existsSync(path.join(nativeDir, mode + '.png')),
          `no native frame ${mode}.png in ${nativeDir}: run the native render test (test_app_render) first`);
  }
  const server = await serve(webDir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qb-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--force-color-profile=srgb', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--disable-extensions', '--window-size=1280,800'],
  });
  let page = null;
  try {
    page = await browser.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(String(error)));
    await page.setViewport({width: 1280, height: 800, deviceScaleFactor: 1});
    await runSession(page, server.address().port, pageErrors);
    check(pageErrors.length === 0, `errors on the page: ${pageErrors.join('; ')}`);
    console.log('browser test: ok');
  } catch (error) {
    if (page) await page.screenshot({path: path.join(outDir, 'failure.png')}).catch(() => {});
    throw error;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

async function runSession(page, port, pageErrors) {
  await page.goto(`http://127.0.0.1:${port}/index.html`);
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Running.',
                             {timeout: TIMEOUT_MS});
  const box = await (await page.$('#canvas')).boundingBox();
  // Whole CSS pixels: a fractional offset would move every pointer position by one pixel.
  check(box.width === 800 && box.height === 600, `canvas is ${box.width}x${box.height}`);
  check(Number.isInteger(box.x) && Number.isInteger(box.y), `canvas at a fraction of a pixel: ${box.x},${box.y}`);

  // Window coordinates (GLUT's: origin top-left), as in the desktop test. Every event the
  // program gets is logged for the desktop replay (native_replay.sh): a move to a new place,
  // a left press or release, a menu choice.
  const actions = [];
  let pointer = null;  // where the program last saw the pointer, if known
  const move = async (x, y) => {
    await page.mouse.move(box.x + x, box.y + y);
    if (!pointer || pointer[0] !== x || pointer[1] !== y) actions.push(`move ${x} ${y}`);
    pointer = [x, y];
  };
  const down = async () => {
    await page.mouse.down();
    actions.push('down');
  };
  const up = async () => {
    await page.mouse.up();
    actions.push('up');
  };
  const click = async (x, y) => {
    await move(x, y);
    await down();
    await up();
  };
  let out = Buffer.alloc(0);
  const readOut = async () => {
    const bytes = await page.evaluate(() => window.quillbrook.takeStdout());
    if (bytes.length) out = Buffer.concat([out, Buffer.from(bytes)]);
    return out;
  };
  const decoded = async () => new TextDecoder('euc-kr').decode(await readOut());
  const lines = async () => (await decoded()).split('\n').length - 1;
  const placements = async () => ((await decoded()).match(/좌표 입력/g) || []).length;

  let frame = null, framePng = null;
  const shoot = async () => {
    // Two animation frames: a redraw the program asked for has been drawn and shown.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    framePng = await page.screenshot({clip: {x: box.x, y: box.y, width: 800, height: 600}});
    frame = decodePng(framePng);
    return frame;
  };
  // Pixels of colour c in the box (rows from the top, bounds included).
  const count = (c, x0, y0, x1, y1) => {
    let n = 0;
    for (let y = y0; y <= y1; ++y)
      for (let x = x0; x <= x1; ++x) {
        const i = (y * 800 + x) * 3;
        if ([0, 1, 2].every((k) => Math.abs(frame.rgb[i + k] - c[k]) <= TOLERANCE)) ++n;
      }
    return n;
  };
  const shotCountGe = (n, ...args) => async () => (await shoot(), count(...args) >= n);

  const menuOpen = async () => (await page.$('.glut-menu')) !== null;
  // The menu opens where the desktop test opens it; logged as a move unless `choose` logs it.
  const openMenu = async (logged = true) => {
    if (logged) await move(40, 40);
    else await page.mouse.move(box.x + 40, box.y + 40);
    await page.mouse.down({button: 'right'});
    await page.mouse.up({button: 'right'});
    await poll(menuOpen, 'the pop-up menu');
    const labels = await page.$$eval('.glut-menu-entry', (items) => items.map((e) => e.textContent));
    check(JSON.stringify(labels) === JSON.stringify(['Barycentric Coodinates', 'Piecewise cubic hermite interpolation',
                                                     'Cubic Spline', 'Clear']),
          `menu entries: ${labels}`);
  };
  const entryCentre = async (n) => {
    const b = await (await page.$$('.glut-menu-entry'))[n - 1].boundingBox();
    return [b.x + b.width / 2, b.y + b.height / 2];
  };
  // choose N: a right click opens the menu, a left click chooses entry N. (Logged as one
  // step: the replay opens the desktop's menu the same way, at the same place.)
  const choose = async (n) => {
    await openMenu(false);
    const [x, y] = await entryCentre(n);
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.up();
    await poll(async () => !(await menuOpen()), 'the menu to close');
    actions.push(`choose ${n}`);
    pointer = null;
  };
  // chooseByDrag N: press the right button, move onto entry N, release there.
  const chooseByDrag = async (n) => {
    await page.mouse.move(box.x + 40, box.y + 40);
    await page.mouse.down({button: 'right'});
    await poll(menuOpen, 'the pop-up menu');
    const [x, y] = await entryCentre(n);
    await page.mouse.move(x, y);
    await page.mouse.up({button: 'right'});
    await poll(async () => !(await menuOpen()), 'the menu to close');
    actions.push(`choose ${n}`);
    pointer = null;
  };

  await poll(async () => (await shoot(), count(GREY, 0, 0, 9, 9) === 100), 'the grey first frame');

  // --- the desktop session's clicks; its console bytes are compared at the end of this part.
  await click(120, 100);
  await poll(async () => (await lines()) >= 1, 'the first placement line');
  await poll(shotCountGe(60, POINT, 115, 95, 124, 104), 'the point square at (120, 500)');

  await choose(2);  // Hermite
  await click(300, 300);
  await click(500, 150);
  await poll(async () => (await lines()) >= 3, 'the Hermite placements (the motion callback must not pick a point just placed)');
  await poll(shotCountGe(200, CURVE, 0, 0, 799, 599), 'the Hermite curve');
  await move(302, 297);  // inside the box of (300, 300): picked, drawn red at once
  await poll(shotCountGe(40, RED, 295, 295, 304, 304), 'the picked point in red');
  await down();
  await move(350, 320);
  await up();
  await poll(shotCountGe(40, RED, 345, 315, 354, 324), 'the dragged point at (350, 320)');
  check(count(RED, 295, 295, 304, 304) === 0, 'the dragged point is still drawn at its old place');
  fs.writeFileSync(path.join(outDir, 'web_hermite_drag.png'), framePng);

  await choose(1);  // Barycentric
  await click(100, 500);
  await click(200, 500);
  await click(100, 400);
  await poll(async () => (await lines()) >= 6, 'the triangle placements');
  await poll(shotCountGe(1000, FILL, 100, 400, 200, 500), 'the filled triangle');
  check(count(CURVE, 0, 0, 799, 599) === 0, 'the Hermite curve survived the mode change');
  await move(150, 480);
  await poll(async () => (await decoded()).includes('알파3 : 1.00'), 'the barycentric report');
  // The result line in Garamond: point-coloured glyphs 30 pixels below the top, centred.
  await poll(shotCountGe(300, POINT, 0, 16, 399, 44), 'the result line left of x = 400');
  check(count(POINT, 400, 16, 799, 44) >= 300, 'no result line right of x = 400');
  check(count(POINT, 0, 0, 60, 60) === 0 && count(POINT, 740, 0, 799, 60) === 0, 'the result line is not centred');

  const expected = cp949([
    '1 번째 좌표 입력 x = 120 , y = 500',
    '2 번째 좌표 입력 x = 300 , y = 300',
    '3 번째 좌표 입력 x = 500 , y = 450',
    'barycentric 1 번째 좌표 입력 x = 100 , y = 100',
    'barycentric 2 번째 좌표 입력 x = 200 , y = 100',
    'barycentric 3 번째 좌표 입력 x = 100 , y = 200',
    ' 역 행 렬 값 ',
    '-0.01 \t-0.01 \t 3.00 \t',
    ' 0.01 \t-0.00 \t-1.00 \t',
    '-0.00 \t 0.01 \t-1.00 \t',
    '',
    '알파 : 150.00 , 알파2 : 120.00 , 알파3 : 1.00 ',
  ]);
  const firstPart = await readOut();
  if (!firstPart.equals(expected)) {
    fs.writeFileSync(path.join(outDir, 'console.bin'), firstPart);
    throw new Failure(`console bytes differ from the desktop program's (written to ${outDir}/console.bin):\n` +
                      new TextDecoder('euc-kr').decode(firstPart));
  }
  // The panel shows them as Korean text (decoded independently of the page, by iconv).
  const expectedText = childProcess.execFileSync('iconv', ['-f', 'CP949', '-t', 'UTF-8'], {input: expected}).toString();
  const panelText = () => page.$eval('#console', (e) => e.textContent);
  await poll(async () => (await panelText()) === expectedText, 'the console panel to show the lines in Korean');

  // --- the menu's own clicks never reach the program
  const before = await placements();
  await openMenu();
  await page.keyboard.press('Escape');
  await poll(async () => !(await menuOpen()), 'Escape to close the menu');
  await openMenu();
  // A click outside the menu closes it and places nothing; the program sees none of it.
  await page.mouse.move(box.x + 600, box.y + 300);
  await page.mouse.down();
  await page.mouse.up();
  await poll(async () => !(await menuOpen()), 'a click outside to close the menu');
  pointer = null;
  await move(300, 250);
  await chooseByDrag(3);  // Spline, chosen by releasing the right button on it
  await click(100, 500);
  await click(300, 400);
  await poll(async () => (await decoded()).includes('Spline 2 번째 좌표 입력 x = 300 , y = 200'), 'the spline placements');
  check((await decoded()).includes('Spline 1 번째 좌표 입력 x = 100 , y = 100'), 'the first spline point is not number 1');
  check((await placements()) === before + 2, 'a click on or around the menu placed a point');
  await poll(shotCountGe(100, CURVE, 100, 399, 300, 500), 'the spline curve');
  check(count(FILL, 105, 420, 135, 470) === 0, 'the triangle survived the mode change');
  await choose(4);  // Clear
  await poll(async () => (await shoot(), count(GREY, 0, 0, 799, 599) === 800 * 600), 'Clear to leave only the background');

  // --- each mode's frame as the native render test draws it (its points in stored coordinates,
  // y up from the bottom: the click is at 600 - y).
  const at = (pts) => pts.map(([x, y]) => [x, 600 - y]);
  const frames = {};
  const keep = async (mode) => {
    frames[mode] = await shoot();
    fs.writeFileSync(path.join(outDir, `web_${mode}.png`), framePng);
  };
  for (const [x, y] of at([[100, 100], [300, 100], [500, 400]])) await click(x, y);
  await keep('mode_none');
  await choose(4);
  await choose(2);
  for (const [x, y] of at([[100, 100], [200, 300], [300, 100], [450, 250], [600, 150], [700, 400]])) await click(x, y);
  await move(200, 300);  // picks the second point
  await poll(shotCountGe(60, RED, 195, 295, 204, 304), 'the second Hermite point in red');
  await keep('mode_hermite');
  // The whole page with the menu open over the curve (the README's picture), then Escape.
  await openMenu();
  const [hx, hy] = await entryCentre(2);
  await page.mouse.move(hx, hy);
  fs.writeFileSync(path.join(outDir, 'page.png'), await page.screenshot());
  await page.keyboard.press('Escape');
  await poll(async () => !(await menuOpen()), 'Escape to close the menu');
  await choose(3);
  for (const [x, y] of at([[100, 100], [300, 200], [450, 150], [650, 300]])) await click(x, y);
  await keep('mode_spline');
  await choose(4);
  await keep('mode_clear');
  await choose(1);
  for (const [x, y] of at([[100, 100], [300, 100], [100, 300]])) await click(x, y);
  await keep('mode_barycentric_triangle');  // no pointer move yet: no result line
  await choose(4);
  await choose(1);
  for (const [x, y] of at([[100, 100], [700, 100], [400, 595]])) await click(x, y);
  await move(400, 300);  // the query at (400, 300)
  await poll(async () => (await decoded()).includes('알파 : 400.00 , 알파2 : 300.00 , 알파3 : 1.00 '), 'the query at (400, 300)');
  await keep('mode_barycentric');

  const report = [];
  for (const mode of MODES) {
    const native = decodePng(fs.readFileSync(path.join(nativeDir, mode + '.png')));
    const result = compareFrames(native, frames[mode]);
    report.push(`${mode}: ${result.differing} pixels differ, ${result.unexplained} unexplained`);
    check(result.unexplained === 0,
          `${mode}: the browser's frame does not match the native one (tolerance ${TOLERANCE} levels, ` +
          `${RADIUS} pixels): ${result.unexplained} pixels, first ${result.firstUnexplained}`);
  }
  console.log(report.join('\n'));
  // The panel holds every line and follows the newest one.
  await poll(async () => (await panelText()) === (await decoded()), 'the console panel to show every line');
  const scroll = await page.$eval('#console', (e) => [e.scrollTop, e.clientHeight, e.scrollHeight]);
  check(scroll[2] > scroll[1] && scroll[0] + scroll[1] >= scroll[2] - 4, `the console panel does not show its last line: ${scroll}`);
  check(pageErrors.length === 0, `errors on the page: ${pageErrors.join('; ')}`);
  await new Promise((resolve) => setTimeout(resolve, 100));
  fs.writeFileSync(path.join(outDir, 'stdout.bin'), await readOut());
  fs.writeFileSync(path.join(outDir, 'actions.txt'), actions.join('\n') + '\n');
}

main().catch((error) => {
  console.error(error instanceof Failure ? `FAIL: ${error.message}` : error);
  process.exit(1);
});
