// The figures of the web section of docs/building.md and of
// docs/performance.md: each program's sizes, the time from a page's load to
// its first prompt, the whole runs of deeprec (in plain mode and on the
// page's console) and of queens for 10 in a page against the native
// build's on a pipe, and life's generations a second on the page's
// console. Run from the web build (its environment as for the tests):
//   NODE_PATH=build-web/npm/node_modules CONRT_SITE=build-web/site \
//   CONRT_NATIVE_PROGRAMS=build node web/measure_pages.cjs

const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const site = process.env.CONRT_SITE;
const native = process.env.CONRT_NATIVE_PROGRAMS;
const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm'};
const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];

(async () => {
  for (const name of JSON.parse(fs.readFileSync(path.join(site, 'programs.json'), 'utf8'))) {
    const kb = (ext) => (fs.statSync(path.join(site, name + ext)).size / 1024).toFixed(0);
    console.log(`${name}: ${kb('.wasm')} KiB WebAssembly, ${kb('.js')} KiB JavaScript`);
  }
  const server = http.createServer((request, response) => {
    const file = path.join(site, path.normalize(decodeURIComponent(new URL(request.url, 'http://host').pathname)));
    fs.readFile(file, (error, data) => {
      response.writeHead(error ? 404 : 200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      response.end(error ? undefined : data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'conrt-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args});

  for (const [name, prompt] of [['bisect', 'konec'], ['queens', 'konec'], ['exprval', 'Zadejte']]) {
    const times = [];
    for (let i = 0; i < 5; i++) {
      const page = await browser.newPage();
      await page.goto(`${origin}/${name}.html`);
      await page.waitForFunction((p) => {
        const b = terminal.buffer.active;
        for (let r = 0; r < b.length; r++) if (b.getLine(r).translateToString(true).includes(p)) return true;
        return false;
      }, {polling: 'raf'}, prompt);
      times.push(await page.evaluate(() => performance.now()));
      await page.close();
    }
    console.log(`${name}: first prompt ${median(times).toFixed(0)} ms after the page's load began`);
  }

  // A run in plain mode (input in the link) and on the console (no input):
  // from the module's start, its compiling included, and from the end of
  // its loading, to the exit, by the page's own clock (run.startedAt,
  // run.loadedAt, run.endedAt). Against it the native program's whole run
  // on a pipe, from its start to its exit, three after each page's, so
  // that both meet the same load of the machine. Medians of 9 and 27.
  for (const [name, input, link] of [['deeprec', '', '?input='], ['deeprec', '', null],
                                     ['queens', '10\n' + '\n'.repeat(100) + '0\n', '?input=']]) {
    const whole = [];
    const running = [];
    const linux = [];
    for (let i = 0; i < 9; i++) {
      const page = await browser.newPage();
      await page.goto(`${origin}/${name}.html${link === null ? '' : link + encodeURIComponent(input)}`);
      await page.waitForFunction(() => run && run.ended, {polling: 'raf', timeout: 60000});
      const [w, r] = await page.evaluate(() => [run.endedAt - run.startedAt, run.endedAt - run.loadedAt]);
      whole.push(w);
      running.push(r);
      await page.close();
      for (let j = 0; j < 3; j++) {
        const start = process.hrtime.bigint();
        spawnSync(path.join(native, name, name), {input});
        linux.push(Number(process.hrtime.bigint() - start) / 1e6);
      }
    }
    const w = median(whole);
    const r = median(running);
    const l = median(linux);
    console.log(`${name} ${JSON.stringify(input.slice(0, 3))} ${link === null ? 'on the console' : 'in plain mode'}: ` +
                `page ${w.toFixed(1)} ms (${r.toFixed(1)} ms once loaded), Linux ${l.toFixed(1)} ms, ` +
                `ratio ${(w / l).toFixed(0)} (${(r / l).toFixed(1)} once loaded)`);
  }

  // The native figures are mostly the start of a process: an empty
  // program's whole run, measured the same way.
  const empty = [];
  for (let i = 0; i < 27; i++) {
    const start = process.hrtime.bigint();
    spawnSync('true', {input: ''});
    empty.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  console.log(`an empty program (true): Linux ${median(empty).toFixed(1)} ms`);

  // life on the page's console, as life_pty_bench runs it natively: a
  // random board, then 400 generations stepped with n, all typed at once.
  // The program takes them without waiting, so the typing returns when it
  // has drawn the last (its own time); the terminal then shows them.
  const steps = 400;
  const program = [];
  const shown = [];
  for (let i = 0; i < 5; i++) {
    const page = await browser.newPage();
    await page.goto(`${origin}/life.html?args=0`);
    // The program waits for its first key once its board is on the screen.
    await page.waitForFunction(() => terminal.buffer.active.getLine(24).translateToString(true).trimEnd().endsWith('generace 0'),
                               {polling: 'raf'});
    const [p, s] = await page.evaluate(async (steps) => {
      run.module.conrtType('z');
      const started = performance.now();
      run.module.conrtType('n'.repeat(steps));
      const drawn = performance.now();
      showPending();
      await new Promise((resolve) => terminal.write('', resolve));
      return [drawn - started, performance.now() - started];
    }, steps);
    const status = await page.evaluate(() => terminal.buffer.active.getLine(24).translateToString(true).trimEnd());
    if (!status.endsWith(`generace ${steps}`)) throw new Error(`life's status row: ${status}`);
    program.push(p);
    shown.push(s);
    await page.close();
  }
  const perSecond = (ms) => (steps / (ms / 1000)).toFixed(0);
  console.log(`life, ${steps} generations: ${median(program).toFixed(0)} ms in the program ` +
              `(${perSecond(median(program))} generations a second), ` +
              `${median(shown).toFixed(0)} ms until the terminal shows them (${perSecond(median(shown))} a second)`);
  await browser.close();
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
})();
