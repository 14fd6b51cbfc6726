// The programs' pages in headless Chromium, served from 127.0.0.1 by a
// server of the test's own: each transcript equals that of the native
// build's program for the same input, the console takes typed keys, and
// the stops keep their numbers and reports.
//
// Environment: CONRT_SITE (the pages), CONRT_NATIVE_PROGRAMS (a native
// build), NODE_PATH (the npm packages).

const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const {after, before, describe, test} = require('node:test');
const puppeteer = require('puppeteer-core');

const site = process.env.CONRT_SITE;
const native = process.env.CONRT_NATIVE_PROGRAMS;
const deadline = 30000;

const contentTypes = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                      '.svg': 'image/svg+xml'};

let server;
let origin;
let browser;
let profile;

before(async () => {
  for (const name of ['powser', 'exprval']) {
    assert.ok(fs.existsSync(path.join(native, name, name)), `the native build's ${name} in ${native}`);
  }
  server = http.createServer((request, response) => {
    const file = path.join(site, path.normalize(decodeURIComponent(new URL(request.url, 'http://host').pathname)));
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream'});
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;

  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'conrt-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args});
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profile) fs.rmSync(profile, {recursive: true, force: true});
});

async function open(address) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(origin + '/' + address);
  page.errors = errors;
  return page;
}

async function ended(page) {
  await page.waitForFunction(() => document.getElementById('exit-code').textContent !== '', {timeout: deadline});
  return {
    exitCode: Number(await page.$eval('#exit-code', (e) => e.textContent)),
    transcript: await page.$eval('#transcript', (e) => e.textContent),
  };
}

// The native program's run with `input` on a pipe and `args` as its
// arguments, in a directory of its own holding `files`; its output as
// text, by the page's own code page conversion, and the files it leaves.
async function nativeRun(page, name, input, files = {}, args = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'conrt-native-'));
  try {
    for (const [file, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), bytes);
    // The tests' program is built with the tests.
    const program = name === 'stops' ? path.join(native, 'tests', name) : path.join(native, name, name);
    const r = spawnSync(program, args, {cwd: dir, input: Buffer.from(input, 'latin1')});
    const left = {};
    for (const file of fs.readdirSync(dir)) left[file] = [...fs.readFileSync(path.join(dir, file))];
    const output = await page.evaluate((bytes) => bytes.map((b) => String.fromCodePoint(run.module._conrt_web_character(b))).join(''),
                                       [...r.stdout]);
    return {exitCode: r.status, output, files: left};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

function pageFiles(page) {
  return page.evaluate(() => Object.fromEntries([...disk].map(([name, bytes]) => [name, [...bytes]])));
}

// The terminal's rows as text.
function screen(page) {
  return page.evaluate(() => {
    const buffer = terminal.buffer.active;
    const rows = [];
    for (let i = 0; i < buffer.length; i++) rows.push(buffer.getLine(i).translateToString(true));
    return rows.join('\n');
  });
}

async function waitForScreen(page, pattern) {
  await page.waitForFunction((source, flags) => {
    const buffer = terminal.buffer.active;
    const rows = [];
    for (let i = 0; i < buffer.length; i++) rows.push(buffer.getLine(i).translateToString(true));
    return new RegExp(source, flags).test(rows.join('\n'));
  }, {timeout: deadline}, pattern.source, pattern.flags);
}

describe('plain mode: the same transcript as the native program', () => {
  const cases = [
    {name: 'powser', input: ''},
    {name: 'stackloop', input: ''},
    {name: 'deeprec', input: ''},
    {name: 'bisect', input: '18\n19\n7\n79\n1000\n0\n'},
    {name: 'bisect', input: '44\n'},
    {name: 'bisect', input: '18\nabc\n'},
    {name: 'exprval', input: '1+2*3\n(4-10)*[2+{3}]\n-7/2\n2147483647+1\n\n'},
    {name: 'queens', input: '4\n\n6\n\n0\n'},
    {name: 'runmerge', input: ''},
    {name: 'depsort', input: ''},
    {name: 'life', input: 'n\nn\nq\n'},
    // A line of 16,001 characters, whose evaluation nests 8,000 calls deep.
    {name: 'exprval', input: '1' + '+1'.repeat(8000) + '\n\n'},
  ];
  for (const c of cases) {
    test(`${c.name} with ${JSON.stringify(c.input.length > 40 ? c.input.slice(0, 40) + '…' : c.input)}`, async () => {
      // A server takes no query as long as the deep line: it goes in the fragment.
      const link = c.input.length > 4096 ? '#input=' : '?input=';
      const page = await open(`${c.name}.html${link}${encodeURIComponent(c.input)}`);
      const web = await ended(page);
      const files = Object.fromEntries(Object.entries(await pageFiles(page)).filter(([n]) => n === 'TOPO.DTA')
        .map(([n, bytes]) => [n, Buffer.from(bytes)]));
      const want = await nativeRun(page, c.name, c.input, files);
      // A stop's report shows code addresses, which differ; what comes
      // before it must not.
      const cut = (t) => t.split('Runtime error ')[0];
      assert.equal(cut(web.transcript), cut(want.output));
      assert.equal(web.transcript.includes('Runtime error '), want.output.includes('Runtime error '));
      assert.equal(web.exitCode, want.exitCode);
      if (c.name === 'runmerge') assert.deepEqual(await pageFiles(page), want.files);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

describe('stops', () => {
  test('7/0 in exprval: error 200 and the calls that led to it', async () => {
    const page = await open('exprval.html?input=' + encodeURIComponent('7/0\n'));
    const {exitCode, transcript} = await ended(page);
    assert.equal(exitCode, 200);
    const report = transcript.slice(transcript.indexOf('Runtime error '));
    const lines = report.split('\r\n');
    const head = /^Runtime error 200 at \$([0-9A-F]{16})$/.exec(lines[0]);
    assert.ok(head, lines[0]);
    // The error address, then each calling routine outward to main.
    assert.match(lines[1], new RegExp(`^  \\$${head[1]}  exprval::(PROVED|VYCISLI)\\(`));
    assert.match(lines[lines.length - 3], /^  \$[0-9A-F]{16}  main$/);
    assert.deepEqual(lines.slice(-2), ['', '']);
    await page.close();
  });

  // The tests' program stopped by a trap of the machine, or by a heap that
  // cannot grow: the stop's number, its report from the trapping routine
  // out to main, as the native program gives it.
  const trapCases = [
    {stop: 'integer_division', input: '2\n', number: 200},
    // Address 0 is memory there too; the module's checks of each access stop it.
    {stop: 'nil_pointer', input: '7\n', number: 216},
    // Natively the heap would take all the machine's memory first.
    {stop: 'heap_exhausted', input: '9\n', number: 203, native: false},
  ];
  for (const c of trapCases) {
    test(`stops by ${c.stop}: error ${c.number} and its report`, async () => {
      const page = await open('stops.html?input=' + encodeURIComponent(c.input));
      const {exitCode, transcript} = await ended(page);
      assert.equal(exitCode, c.number);
      assert.ok(transcript.startsWith('stop: Runtime error '), transcript.slice(0, 200));
      const lines = transcript.slice('stop: '.length).split('\r\n');
      const head = new RegExp(`^Runtime error ${c.number} at \\$([0-9A-F]{16})$`).exec(lines[0]);
      assert.ok(head, lines[0]);
      assert.match(lines[1], new RegExp(`^  \\$${head[1]}  `));
      assert.match(lines[lines.length - 3], /^  \$[0-9A-F]{16}  main$/);
      assert.deepEqual(lines.slice(-2), ['', '']);
      if (c.native !== false) {
        const want = await nativeRun(page, 'stops', c.input);
        assert.equal(want.exitCode, c.number);
        assert.ok(want.output.startsWith(`stop: Runtime error ${c.number} at `), want.output.slice(0, 200));
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  // The report of endless recursion is longer than a buffer: on a pipe the
  // report stream passes on each full buffer of it, so the prompt still
  // held by the output stream comes after the last of them, before the
  // report's rest, as the native program writes it.
  test('stops by endless_recursion: error 202, the prompt kept, and 257 callers', async () => {
    const page = await open('stops.html?input=' + encodeURIComponent('8\n'));
    const {exitCode, transcript} = await ended(page);
    assert.equal(exitCode, 202);
    // The transcript without its prompt, which must stand where the last
    // full buffer of the report ends.
    const prompt = 'stop: ';
    const withoutPrompt = (t) => {
      const at = t.indexOf(prompt);
      const report = t.slice(0, at) + t.slice(at + prompt.length);
      assert.equal(at, Math.floor(report.length / 256) * 256, t.slice(0, 200));
      assert.equal(report.indexOf(prompt), -1);
      return report;
    };
    const lines = withoutPrompt(transcript).split('\r\n');
    const head = /^Runtime error 202 at \$([0-9A-F]{16})$/.exec(lines[0]);
    assert.ok(head, lines[0]);
    assert.equal(lines[1], `  $${head[1]}  ENDLESS(int)`);
    const callers = lines.slice(2, -2);
    assert.equal(callers.length, 257);
    for (const line of callers) assert.match(line, /^  \$[0-9A-F]{16}  ENDLESS\(int\)$/);
    assert.deepEqual(lines.slice(-2), ['', '']);
    const want = await nativeRun(page, 'stops', '8\n');
    assert.equal(want.exitCode, 202);
    assert.equal(withoutPrompt(want.output).split('\r\n').length, lines.length);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The status says what the number means, as the runtime's table of the
  // numbers says it, and links to that table in the site.
  test('depsort without TOPO.DTA: error 2, the file not found', async () => {
    const page = await open('depsort.html?input=');
    await ended(page);
    await page.click('#file-list tr[data-name="TOPO.DTA"] button.delete');
    await page.click('#restart');
    const {exitCode, transcript} = await ended(page);
    assert.equal(exitCode, 2);
    assert.match(transcript, /^Runtime error 2 at \$[0-9A-F]{16}\r\n  \$[0-9A-F]{16}  /);
    const status = await page.$eval('#exit', (e) => e.innerText.trim());
    assert.match(status, /^, exit code 2: run-time error, file not found: .+ \(the run-time error numbers\)$/);
    const links = await page.$$eval('#exit a', (as) => as.filter((a) => a.offsetParent !== null).map((a) => a.href));
    assert.deepEqual(links, [`${origin}/docs/runtime.html#the-run-time-error-numbers`]);
    const meaning = await page.$eval('#exit-meaning', (e) => e.textContent);
    const want = await nativeRun(page, 'depsort', '');
    assert.equal(want.exitCode, 2);
    // The table the link leads to gives 2 the meaning shown.
    await page.goto(links[0]);
    const row = await page.evaluate(() => {
      let table = document.getElementById('the-run-time-error-numbers');
      while (table.tagName !== 'TABLE') table = table.nextElementSibling;
      const tr = [...table.querySelectorAll('tbody tr')].find((r) => r.cells[0].textContent === '2');
      return tr && tr.cells[2].textContent;
    });
    assert.equal(meaning, `run-time error, ${row}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // bisect given a word: the number's meaning, in the words of the table.
  test('bisect given a word: error 106, not a number', async () => {
    const page = await open('bisect.html?input=' + encodeURIComponent('abc\n'));
    const {exitCode} = await ended(page);
    assert.equal(exitCode, 106);
    assert.equal(await page.$eval('#exit-meaning', (e) => e.textContent),
                 'run-time error, not a number: the text read as a number is not one');
    assert.equal(await page.$eval('#exit-table', (e) => e.hidden), false);
    await page.close();
  });
});

describe('the index', () => {
  // Every page it leads to, and all they load, come from the site itself.
  test('links each program to its documentation page, with its pictures, all in the site', async () => {
    const page = await open('index.html');
    const requests = [];
    page.on('request', (r) => requests.push(r.url()));
    const rows = await page.$$eval('#programs tbody tr', (trs) => trs.map((tr) => [...tr.querySelectorAll('a')].map((a) => a.href)));
    const names = JSON.parse(fs.readFileSync(path.join(site, 'programs.json'), 'utf8'));
    assert.deepEqual(rows, names.map((n) => [`${origin}/${n}.html`, `${origin}/docs/${n}.html`]));
    // Each says what it shows and reads: the build's list has no program
    // without a description.
    const described = await page.$$eval('#programs tbody tr', (trs) => trs.map((tr) => [tr.cells[1].textContent, tr.cells[2].textContent]));
    for (const [i, texts] of described.entries()) {
      assert.ok(texts.every((t) => t !== '' && t !== 'undefined'), names[i]);
    }
    // The screen-mode programs' pages show a picture of their screen.
    const screen = await page.evaluate(() => conrtPrograms.filter((p) => p.screen).map((p) => p.name));
    for (const [, doc] of rows) {
      const response = await page.goto(doc);
      assert.equal(response.status(), 200, doc);
      const name = path.basename(doc, '.html');
      assert.match(await page.$eval('h1', (h) => h.textContent), new RegExp(`^${name}: `));
      const pictures = await page.$$eval('img', (imgs) => imgs.map((i) => i.complete && i.naturalWidth > 0));
      assert.ok(pictures.every((shown) => shown), doc);
      if (screen.includes(name)) assert.ok(pictures.length > 0, doc);
      // Its links lead to pages of the site: back to the index, to the program.
      const links = await page.$$eval('a', (as) => as.map((a) => a.href));
      assert.deepEqual(links.slice(0, 2), [`${origin}/index.html`, `${origin}/${name}.html`]);
      for (const link of links) {
        assert.ok(link.startsWith(origin + '/'), link);
        assert.equal(await page.evaluate((l) => fetch(l).then((r) => r.status), link), 200, link);
      }
    }
    assert.deepEqual(requests.filter((u) => !u.startsWith(origin + '/')), []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// The site's documentation pages say how to run each program in its page,
// not in a shell, and how its error stops are met there; a link there to a
// program's page that a block follows runs what the block shows, and a
// link with input gives the native program's run for that input (the links
// to a page without input are not followed otherwise: the program would
// wait for typing). A link among the error stops ends with the exit code
// its paragraph names.
describe('the documentation pages\' "Running it" and "Error stops"', () => {
  const names = JSON.parse(fs.readFileSync(path.join(site, 'programs.json'), 'utf8'));
  for (const name of names) {
    test(name, async () => {
      for (const heading of ['Running it', 'Error stops']) {
        const doc = await open(`docs/${name}.html`);
        const {text, runs, links} = await doc.evaluate((heading) => {
          const section = [];
          let e = [...document.querySelectorAll('h2')].find((h) => h.textContent === heading).nextElementSibling;
          for (; e && e.tagName !== 'H2'; e = e.nextElementSibling) section.push(e);
          const runs = [];
          let links = 0;
          for (const p of section) {
            for (const a of p.querySelectorAll('a')) {
              const link = new URL(a.href);
              if (link.pathname.startsWith('/docs/') || !link.pathname.endsWith('.html')) continue;
              links++;
              const shown = p.nextElementSibling && p.nextElementSibling.tagName === 'PRE' ? p.nextElementSibling.textContent : null;
              // A link without input to a program that reads runs until typed to.
              if (shown !== null || link.hash.startsWith('#input=')) {
                runs.push({address: link.pathname.slice(1) + link.hash, shown, paragraph: p.textContent});
              }
            }
          }
          return {text: section.map((e) => e.textContent).join('\n'), runs, links};
        }, heading);
        await doc.close();
        assert.doesNotMatch(text, /\.\/build\/|\$REPO|iconv|mktemp|cmake |ulimit|\/dev\/|[<>]&-|\| true/, heading);
        if (heading === 'Running it') assert.ok(links > 0, 'a link to the program\'s page');
        for (const {address, shown, paragraph} of runs) {
          const page = await open(address);
          const web = await ended(page);
          const input = new URLSearchParams(new URL(origin + '/' + address).hash.slice(1)).get('input');
          if (input !== null) {
            const files = Object.fromEntries(Object.entries(await pageFiles(page)).filter(([n]) => n === 'TOPO.DTA')
              .map(([n, bytes]) => [n, Buffer.from(bytes)]));
            const want = await nativeRun(page, name, input, files);
            // A report names the lines natively, the routines only in a page.
            if (heading === 'Running it') assert.equal(web.transcript, want.output, address);
            assert.equal(web.exitCode, want.exitCode, address);
          }
          if (heading === 'Error stops') assert.ok(paragraph.includes(`exit code ${web.exitCode}`), address);
          const trimmed = (t) => t.replace(/\r/g, '').replace(/\n+$/, '');
          if (shown !== null) assert.equal(trimmed(web.transcript), trimmed(shown), address);
          assert.deepEqual(page.errors, []);
          await page.close();
        }
      }
    });
  }
});

describe('the console', () => {
  // The tests' program in its screen-mode dialogue, so that a change of an
  // example program's texts breaks only that program's own tests.
  test('a screen-mode dialogue, typed key by key', async () => {
    const page = await open('stops.html?args=screen');
    await waitForScreen(page, /stop: $/m);
    await page.keyboard.type('34');
    await page.keyboard.press('Enter');
    await waitForScreen(page, /^počet řádků \(<=0 konec\): $/m);
    await page.keyboard.type('2');
    await page.keyboard.press('Enter');
    await waitForScreen(page, /klávesa\.\.\./);
    const shown = await screen(page);
    assert.match(shown, /^počet řádků \(<=0 konec\): 2\nřádek 1\nřádek 2\nklávesa\.\.\./);
    await page.keyboard.type('x');
    await waitForScreen(page, /^počet řádků \(<=0 konec\): $/m);
    await page.keyboard.type('0');
    await page.keyboard.press('Enter');
    const {exitCode} = await ended(page);
    assert.equal(exitCode, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('bisect reads typed lines, echoed and edited as a terminal does', async () => {
    const page = await open('bisect.html');
    await waitForScreen(page, /konec\) $/m);
    await page.keyboard.type('19');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('85');
    // An erased character at the line's end leaves no blank in the row.
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Enter');
    await waitForScreen(page, /konec\) 18\n3\n/);
    await page.keyboard.type('0');
    await page.keyboard.press('Enter');
    const {exitCode, transcript} = await ended(page);
    assert.equal(exitCode, 0);
    // The terminal's text: the output with the typed lines echoed, as edited.
    const prompt = 'zadej číslo: (0 nebo záporné číslo = konec) ';
    assert.equal(transcript, `7 12 18 24 28 34 37 44 47 53 58 61 67 71 79 \r\n${prompt}18\r\n3\r\n${prompt}0\r\n`);
    await page.close();
  });
});

// A run that writes without waiting for typing, to its end: all it wrote is
// on the screen at the exit, a report's included, as the native program
// writes it to a pipe.
describe('the console at the end of a run', () => {
  const cases = [
    // 2432 trace lines and the results, on the console as on a pipe.
    {name: 'deeprec', typed: null, exitCode: 0},
    // 10,000 bytes of digits, then the runtime's own stop.
    {name: 'stops', typed: '14', exitCode: 200, before: '0123456789'.repeat(1000)},
    // A trap of the machine, whose report the page's side starts.
    {name: 'stops', typed: '2', exitCode: 200, before: ''},
  ];
  for (const c of cases) {
    test(`${c.name}${c.typed === null ? '' : ' typed ' + c.typed}: exit ${c.exitCode}`, async () => {
      const page = await open(`${c.name}.html`);
      if (c.typed !== null) {
        await waitForScreen(page, /^stop: $/m);
        await page.keyboard.type(c.typed);
        await page.keyboard.press('Enter');
      }
      const {exitCode, transcript} = await ended(page);
      assert.equal(exitCode, c.exitCode);
      if (c.typed === null) {
        const want = await nativeRun(page, c.name, '');
        assert.equal(transcript, want.output);
      } else {
        // The rows of the screen as one text: the digits fill whole rows.
        const text = transcript.replace(/\r\n/g, '');
        assert.ok(text.startsWith(`stop: ${c.typed}${c.before}Runtime error 200 at $`), text.slice(0, 200));
        assert.match(transcript, /\r\n  \$[0-9A-F]{16}  main\r\n$/);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  // The C library's abort ends the module with no exit code for the page;
  // what the program wrote before it is still shown.
  test('stops typed 22: the output before an abort', async () => {
    const page = await open('stops.html');
    await waitForScreen(page, /^stop: $/m);
    await page.keyboard.type('22');
    await page.keyboard.press('Enter');
    await waitForScreen(page, /^stop: 22\naborted$/m);
    await page.close();
  });
});

// life in screen mode in the page's terminal, against the boards the native
// program writes as text in plain mode for the same keys, both seeded with 0
// (the page's link gives its arguments). The status row is blanks in its
// colours to the window's edge, which a row's text keeps.
describe('life\'s page in screen mode', () => {
  const rows = 24;
  const columns = 80;
  // The xterm.js palette's numbers of the colours life draws in: a newly
  // born cell light green, an older one green, the generation yellow.
  const lightGreen = 10;
  const green = 2;
  const yellow = 11;
  // The keys in the status row, light gray on blue.
  const lightGray = 7;

  // The native program's boards in plain mode for the keys of `input`, each
  // as its generation and its rows, a living cell '█' and a dead one ' '.
  async function nativeBoards(page, input) {
    const {output, exitCode} = await nativeRun(page, 'life', input, {}, ['0']);
    assert.equal(exitCode, 0);
    const lines = output.split('\r\n');
    const boards = [];
    for (let i = 0; i < lines.length; i++) {
      const head = /^generace ([0-9]+)$/.exec(lines[i]);
      if (!head) continue;
      boards.push({generation: Number(head[1]), rows: lines.slice(i + 1, i + 1 + rows).map((r) => r.replace(/\./g, ' '))});
    }
    return boards;
  }

  // The board the page shows: each cell's character and, for a living one,
  // its colour in the palette (-1 for the terminal's own); and the status
  // row, the number's colour with it.
  function shown(page) {
    return page.evaluate((rows, columns) => {
      const buffer = terminal.buffer.active;
      const board = [];
      const colours = [];
      for (let r = 0; r < rows; r++) {
        const line = buffer.getLine(buffer.baseY + r);
        let text = '';
        const row = [];
        for (let c = 0; c < columns; c++) {
          const cell = line.getCell(c);
          const character = cell.getChars() || ' ';
          text += character;
          row.push(character === ' ' ? null : cell.isFgPalette() ? cell.getFgColor() : -1);
        }
        board.push(text);
        colours.push(row);
      }
      const status = buffer.getLine(buffer.baseY + rows);
      // The blanks written over a longer number's digits end the row.
      const text = status.translateToString(true).trimEnd();
      const number = status.getCell(text.length - 1);
      return {board, colours, status: text, numberColour: number.isFgPalette() ? number.getFgColor() : -1,
              keysColour: status.getCell(0).isFgDefault() ? -1 : status.getCell(0).getFgColor()};
    }, rows, columns);
  }

  async function waitForBoard(page, want) {
    try {
      await page.waitForFunction((want) => {
        const buffer = terminal.buffer.active;
        return want.every((row, r) => buffer.getLine(buffer.baseY + r).translateToString(false) === row);
      }, {timeout: deadline}, want);
    } catch (e) {
      assert.deepEqual((await shown(page)).board, want);
      throw e;
    }
  }

  // Each living cell light green where the board before had it dead,
  // green where it lived there too.
  function assertColours(now, before, colours) {
    for (let r = 0; r < rows; r++) {
      for (let c = 0; c < columns; c++) {
        const want = now[r][c] === ' ' ? null : before && before[r][c] !== ' ' ? green : lightGreen;
        assert.equal(colours[r][c], want, `row ${r + 1}, column ${c + 1}`);
      }
    }
  }

  test('draws each board the program computes, in its colours, with the generation below', async () => {
    const page = await open('life.html?args=0');
    const keys = ['z', 'n', 'n', 'n'];
    const boards = await nativeBoards(page, keys.map((k) => k + '\n').join('') + 'q\n');
    assert.equal(boards.length, keys.length + 1);
    for (let i = 0; i < boards.length; i++) {
      if (i > 0) await page.keyboard.type(keys[i - 1]);
      await waitForBoard(page, boards[i].rows);
      const s = await shown(page);
      // z draws a board of newly born cells, as the start draws the glider.
      assertColours(boards[i].rows, keys[i - 1] === 'n' ? boards[i - 1].rows : null, s.colours);
      assert.match(s.status, new RegExp(`^n=krok .* q=konec  generace ${boards[i].generation}$`));
      assert.equal(s.numberColour, yellow);
      assert.equal(s.keysColour, lightGray);
    }
    await page.keyboard.type('q');
    assert.equal((await ended(page)).exitCode, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The cursor crosses the board's edges to the other side; space brings
  // the cell under it to life, g puts a glider there.
  test('the cursor keys, space and g', async () => {
    const page = await open('life.html');
    await waitForScreen(page, /generace 0 *$/m);
    const empty = Array(rows).fill(' '.repeat(columns));
    await page.keyboard.type('v');
    await waitForBoard(page, empty);
    const want = empty.slice();
    const live = (r, c) => { want[r - 1] = want[r - 1].slice(0, c - 1) + '█' + want[r - 1].slice(c); };
    for (const key of ['ArrowUp', 'ArrowLeft', ' ']) await page.keyboard.press(key);
    live(rows, columns);
    await waitForBoard(page, want);
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'g']) await page.keyboard.press(key);
    //  .#.
    //  ..#   its top left cell in row 2, column 3
    //  ###
    for (const [r, c] of [[2, 4], [3, 5], [4, 3], [4, 4], [4, 5]]) live(r, c);
    await waitForBoard(page, want);
    assertColours(want, null, (await shown(page)).colours);
    await page.keyboard.type('q');
    assert.equal((await ended(page)).exitCode, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // r runs a generation each time 100 ms pass without a key (key_within,
  // whose wait in the page goes through Asyncify while the page goes on):
  // five of them take at least half a second, however busy the machine.
  // A key pauses the run; after a clear the generation shows no digit of
  // the longer number before it.
  test('r runs ten generations a second, a key pauses them, v clears the counter', async () => {
    const page = await open('life.html');
    await waitForScreen(page, /generace 0 *$/m);
    const generation = async () => Number(/generace ([0-9]+)$/.exec((await shown(page)).status)[1]);
    const started = Date.now();
    await page.keyboard.type('r');
    // The page may show two generations in one frame when it lags.
    await waitForScreen(page, /generace ([5-9]|[1-9][0-9]+) *$/m);
    assert.ok(Date.now() - started >= 500, `5 generations in ${Date.now() - started} ms`);
    await waitForScreen(page, /generace [1-9][0-9] *$/m);
    await page.keyboard.type('r');
    // The run goes on at most until the key is taken.
    const paused = await generation();
    await page.keyboard.type('n');
    await waitForScreen(page, new RegExp(`generace (${paused + 1}|${paused + 2}) *$`, 'm'));
    await page.keyboard.type('v');
    await waitForBoard(page, Array(rows).fill(' '.repeat(columns)));
    assert.match((await shown(page)).status, /  generace 0$/);
    await page.keyboard.type('q');
    assert.equal((await ended(page)).exitCode, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // A generation reaches the terminal in one write: the module's calls of
  // fd_write to standard output, the terminal, are counted where the
  // module makes them, as the page's side gathers the bytes of all the
  // writes between two waits.
  test('each generation is one write to the terminal', async () => {
    const page = await browser.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    await page.evaluateOnNewDocument(() => {
      window.terminalWrites = 0;
      // The module's imports go by short names; the function keeps its own.
      const count = (imports) => {
        for (const functions of Object.values(imports || {})) {
          for (const [name, write] of Object.entries(functions)) {
            if (typeof write !== 'function' || !/^_?fd_write$/.test(write.name)) continue;
            functions[name] = (fd, ...rest) => {
              if (fd === 1) window.terminalWrites++;
              return write(fd, ...rest);
            };
          }
        }
      };
      const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = (source, imports) => { count(imports); return instantiate(source, imports); };
      const streaming = WebAssembly.instantiateStreaming;
      WebAssembly.instantiateStreaming = (source, imports) => { count(imports); return streaming(source, imports); };
    });
    await page.goto(`${origin}/life.html?args=0`);
    await waitForScreen(page, /generace 0 *$/m);
    await page.keyboard.type('z');
    const boards = await nativeBoards(page, 'z\n' + 'n\n'.repeat(10) + 'q\n');
    await waitForBoard(page, boards[1].rows);
    const before = await page.evaluate(() => window.terminalWrites);
    assert.ok(before > 0, 'the writes counted');
    await page.keyboard.type('n'.repeat(10));
    await waitForBoard(page, boards[11].rows);
    await waitForScreen(page, /generace 10 *$/m);
    assert.equal(await page.evaluate(() => window.terminalWrites) - before, 10);
    await page.keyboard.type('q');
    assert.equal((await ended(page)).exitCode, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // u and o go through the page's files: the gun of the page's file
  // loaded, its 30th generation saved, a missing file told on the status
  // row and the game going on; the saved file, the native program's bytes
  // for the same keys, is in the page's files after the run and loads in
  // the next.
  test('saves and loads patterns through the page\'s files', async () => {
    const page = await open('life.html?args=0');
    await waitForScreen(page, /generace 0 *$/m);
    const sample = Buffer.from((await pageFiles(page))['kanon.cells']);
    const cells = (file) => {
      const lines = file.toString('latin1').split(/\r\n|\r|\n/).filter((l) => !l.startsWith('!'));
      return Array.from({length: rows}, (_, r) =>
        (lines[r] || '').replace(/\./g, ' ').replace(/O/g, '█').padEnd(columns, ' ').slice(0, columns));
    };
    const erase = async (n) => { for (let i = 0; i < n; i++) await page.keyboard.press('Backspace'); };
    await page.keyboard.type('o');
    await waitForScreen(page, /^otevři soubor: *$/m);
    await page.keyboard.type('kanon.cells');
    await page.keyboard.press('Enter');
    await waitForScreen(page, /^otevřeno: kanon\.cells  generace 0 *$/m);
    await waitForBoard(page, cells(sample));
    await page.keyboard.type('n'.repeat(30));
    await waitForScreen(page, /generace 30 *$/m);
    await page.keyboard.type('u');
    await waitForScreen(page, /^ulož do souboru: kanon\.cells *$/m);
    await erase('kanon.cells'.length);
    await page.keyboard.type('gun30.cells');
    await page.keyboard.press('Enter');
    await waitForScreen(page, /^uloženo: gun30\.cells  generace 30 *$/m);
    await page.keyboard.type('o');
    await erase('gun30.cells'.length);
    await page.keyboard.type('missing.cells');
    await page.keyboard.press('Enter');
    await waitForScreen(page, /^missing\.cells: soubor nenalezen  generace 30 *$/m);
    await page.keyboard.type('n');
    await waitForScreen(page, /^n=krok .* q=konec  generace 31 *$/m);
    await page.keyboard.type('q');
    assert.equal((await ended(page)).exitCode, 0);

    const saved = Buffer.from((await pageFiles(page))['gun30.cells']);
    const want = await nativeRun(page, 'life', 'o kanon.cells\n' + 'n\n'.repeat(30) + 'u gun30.cells\nq\n',
                                 {'kanon.cells': sample}, ['0']);
    assert.deepEqual([...saved], want.files['gun30.cells']);

    await page.click('#restart');
    await waitForScreen(page, /generace 0 *$/m);
    await page.keyboard.type('o');
    await page.keyboard.type('gun30.cells');
    await page.keyboard.press('Enter');
    await waitForScreen(page, /^otevřeno: gun30\.cells  generace 0 *$/m);
    await waitForBoard(page, cells(saved));
    await page.keyboard.type('q');
    assert.equal((await ended(page)).exitCode, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('the page as its user finds it', () => {
  // Control bytes in a link's input show as their symbols and move nothing:
  // this one would clear the terminal and write over its first row.
  test('escape bytes in the input leave the terminal as the output has it', async () => {
    const input = '\x1b[2J\b\bX\n\n';
    const page = await open('exprval.html?input=' + encodeURIComponent(input));
    const {transcript} = await ended(page);
    const want = await nativeRun(page, 'exprval', input);
    assert.equal(transcript, want.output);
    // The first row stays the output's first line; the escape byte shows as
    // its symbol, the backspaces act (X and the rest of the line are written
    // over "2J").
    const rows = (await screen(page)).split('\n');
    assert.equal(rows[0], want.output.split('\r\n')[0]);
    assert.ok(rows.includes('Zadejte vyraz: ←[X = chybny vyraz'), rows.join('\n'));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The fragment never reaches the server, so it carries inputs of any
  // length; the query still works (the plain-mode cases above).
  test('the input in the fragment, longer than a server takes in a query', async () => {
    const input = '1+2\n'.repeat(20000) + '\n';
    const refused = await fetch(`${origin}/exprval.html?input=${encodeURIComponent(input)}`);
    assert.equal(refused.status, 431);
    const page = await open('exprval.html#input=' + encodeURIComponent(input));
    const web = await ended(page);
    const want = await nativeRun(page, 'exprval', input);
    assert.equal(web.transcript, want.output);
    assert.equal(web.exitCode, want.exitCode);
    await page.close();
  });

  test('after the load and after Restart the terminal has the keyboard', async () => {
    const page = await open('bisect.html');
    await waitForScreen(page, /konec\) $/m);
    const inTerminal = () => page.evaluate(() => document.getElementById('terminal').contains(document.activeElement));
    assert.ok(await inTerminal());
    await page.click('#restart');
    await waitForScreen(page, /konec\) $/m);
    assert.ok(await inTerminal());
    // Enter restarts nothing: it ends the typed line.
    await page.keyboard.type('18');
    await page.keyboard.press('Enter');
    await waitForScreen(page, /konec\) 18\n3\n/);
    await page.keyboard.type('0');
    await page.keyboard.press('Enter');
    assert.equal((await ended(page)).exitCode, 0);
    await page.close();
  });

  // With a selection Ctrl+C copies it and the run goes on; without one it
  // ends the run; the Copy button copies the transcript.
  test('Ctrl+C copies a selection, the Copy button the transcript', async () => {
    const page = await open('bisect.html');
    await browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-sanitized-write']);
    const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
    await waitForScreen(page, /konec\) $/m);
    await page.evaluate(() => terminal.select(0, 0, 10));
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    assert.equal(await clipboard(), '7 12 18 24');
    assert.equal(await page.$eval('#state', (e) => e.textContent), 'running');
    await page.evaluate(() => terminal.clearSelection());
    await page.keyboard.type('18');
    await page.keyboard.press('Enter');
    await waitForScreen(page, /konec\) 18\n3\n/);
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    const {exitCode, transcript} = await ended(page);
    assert.equal(exitCode, 130);
    assert.equal(await page.$eval('#exit-meaning', (e) => e.textContent), 'ended by Ctrl+C, as a process is by SIGINT (128 + 2)');
    assert.equal(await page.$eval('#exit-table', (e) => e.hidden), true);
    await page.click('#copy');
    await page.waitForFunction((t) => navigator.clipboard.readText().then((c) => c === t), {timeout: deadline}, transcript);
    await page.close();
  });

  // A function or cursor key at the key wait leaves its second code, a
  // character, as the first of the next line, which is then no number:
  // the page's note says so, and the program stops with 106.
  test('queens: a function or cursor key at the key wait, then 106', async () => {
    const page = await open('queens.html');
    assert.match(await page.$eval('#note', (e) => e.hidden ? '' : e.textContent), /F1 ";".*106/);
    const keys = [['F1', ';'], ['F12', 'ć'], ['ArrowUp', 'H'], ['Home', 'G'], ['Delete', 'S']];
    for (const [key, character] of keys) {
      await waitForScreen(page, /^počet dam \(číslo <=0 znamená konec\): $/m);
      await page.keyboard.type('4');
      await page.keyboard.press('Enter');
      await waitForScreen(page, /stiskni klávesu\.\.\./);
      await page.keyboard.press(key);
      await waitForScreen(page, new RegExp(`^počet dam \\(číslo <=0 znamená konec\\): ${character}$`, 'm'));
      await page.keyboard.type('5');
      await page.keyboard.press('Enter');
      const {exitCode} = await ended(page);
      assert.equal(exitCode, 106, key);
      assert.match(await page.$eval('#exit-meaning', (e) => e.textContent), /^run-time error, not a number/, key);
      await page.click('#restart');
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The status names an exit code once there is one; the screen-mode
  // transcript holds each screen the run cleared, in order; an erased
  // character leaves no blank behind.
  test('the status line and the transcript of a screen-mode run', async () => {
    const page = await open('stops.html?args=screen');
    assert.equal(await page.$eval('#exit', (e) => e.hidden), true);
    await waitForScreen(page, /stop: $/m);
    await page.keyboard.type('34');
    await page.keyboard.press('Enter');
    await waitForScreen(page, /^počet řádků \(<=0 konec\): $/m);
    await page.keyboard.type('27');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Enter');
    await waitForScreen(page, /klávesa\.\.\./);
    await page.keyboard.type('x');
    await waitForScreen(page, /^počet řádků \(<=0 konec\): $/m);
    await page.keyboard.type('0');
    await page.keyboard.press('Enter');
    const {exitCode, transcript} = await ended(page);
    assert.equal(exitCode, 0);
    assert.equal(await page.$eval('#controls', (e) => e.innerText.trim()), 'Restart Copy the transcript ended, exit code 0: a normal end');
    const prompt = 'počet řádků \\(<=0 konec\\): ';
    assert.match(transcript, new RegExp(`${prompt}2\r\nřádek 1\r\nřádek 2\r\nklávesa\\.\\.\\.\r\n` +
                                        `${prompt}0\r\ndone\r\n$`));
    await page.close();
  });

  // The page starts with the sample the documentation explains.
  test('depsort\'s page starts with docs/samples/order.dta as TOPO.DTA', async () => {
    const page = await open('depsort.html?input=');
    const web = await ended(page);
    const sample = fs.readFileSync(path.join(__dirname, '..', 'docs', 'samples', 'order.dta'));
    assert.deepEqual((await pageFiles(page))['TOPO.DTA'], [...sample]);
    assert.equal(await page.$eval('#file-text', (e) => e.value), sample.toString('latin1'));
    assert.match(web.transcript, /^1 2\r\n1 8\r\n/);
    await page.close();
  });

  // A text file is saved and shown in code page 852, as the programs read
  // and write it; deleting it empties the editor.
  test('depsort\'s TOPO.DTA saved, shown and deleted', async () => {
    const page = await open('depsort.html?input=');
    await ended(page);
    await page.$eval('#file-text', (e) => { e.value = '1 2 0\nčást'; });
    await page.click('#save');
    await page.waitForFunction(() => disk.get('TOPO.DTA').length === 11);
    assert.deepEqual((await pageFiles(page))['TOPO.DTA'],
                     [...Buffer.from('1 2 0\r\n', 'latin1'), 0x9F, 0xA0, 0x73, 0x74]);
    await page.click('#file-list tr[data-name="TOPO.DTA"] button:not(.delete)');
    await page.waitForFunction(() => !document.getElementById('file-view').hidden);
    assert.equal(await page.$eval('#file-view', (e) => e.textContent), 'TOPO.DTA:\n1 2 0\r\nčást');
    await page.click('#file-list tr[data-name="TOPO.DTA"] button.delete');
    assert.equal(await page.$eval('#file-text', (e) => e.value), '');
    await page.close();
  });

  // Only depsort reads a file the user edits; a file page shows no view
  // before a file is chosen; each program's page links to its documentation.
  test('runmerge\'s page: no editor, no empty view, a link to its documentation', async () => {
    const page = await open('runmerge.html?input=');
    await ended(page);
    assert.equal(await page.$eval('#editor', (e) => e.hidden), true);
    assert.equal(await page.$eval('#file-view', (e) => e.hidden), true);
    const links = await page.$$eval('a', (as) => as.filter((a) => a.offsetParent !== null).map((a) => a.href));
    assert.deepEqual(links, [`${origin}/index.html`, `${origin}/docs/runmerge.html`,
                             ...['main.cpp', 'runmerge.cpp', 'runmerge.hpp', 'soubor.cpp', 'soubor.hpp']
                               .map((f) => `${origin}/source/runmerge/${f}.html`)]);
    assert.equal(await page.$eval('meta[name="viewport"]', (m) => m.content), 'width=device-width, initial-scale=1');
    await page.close();
  });
});

// Each program's source files, as the tree holds them, in pages of the site
// with numbered lines that a link names (#L73): the program's page and its
// documentation page link to them, so that a report's line is looked up
// from the page.
describe('the source, one click away', () => {
  const root = path.join(__dirname, '..');
  const sourcesOf = (name) => fs.readdirSync(path.join(root, name)).filter((f) => /\.[ch]pp$/.test(f)).sort()
                                .map((f) => `${name}/${f}`);
  // The lines of a source page: each one's id, its number and its text.
  const linesOf = (page) => page.$$eval('pre.source .line', (ls) => ls.map((l) => {
    const number = l.querySelector('a.number');
    return [l.id, number.getAttribute('href'), number.textContent.trim(), l.textContent.slice(number.textContent.length + 1)];
  }));

  // The native program's report names the line (the page's, built
  // without them, names the routines only).
  test('queens\' report names line 73 of queens/queens.cpp: the page\'s link leads there', async () => {
    const page = await open('queens.html?input=' + encodeURIComponent('ctyri\n'));
    const {exitCode} = await ended(page);
    assert.equal(exitCode, 106);
    const report = await nativeRun(page, 'queens', 'ctyri\n');
    assert.equal(report.exitCode, 106);
    const named = /line ([0-9]+) of ([a-z]+\/[a-z_]+\.cpp)/.exec(report.output);
    assert.ok(named, report.output);
    const [, line, file] = named;
    assert.deepEqual([line, file], ['73', 'queens/queens.cpp']);
    const links = await page.$$eval('#source a', (as) => as.map((a) => [a.textContent, a.href]));
    assert.deepEqual(links, [[file, `${origin}/source/${file}.html`]]);
    await Promise.all([page.waitForNavigation(), page.click('#source a')]);
    assert.equal(await page.$eval('h1', (h) => h.textContent), file);
    // The line's number is the link to it; followed, the line is the one marked.
    await page.click(`#L${line} a.number`);
    assert.equal(page.url(), `${origin}/source/${file}.html#L${line}`);
    const marked = await page.$eval(':target', (l) => [l.id, l.textContent]);
    const text = fs.readFileSync(path.join(root, file), 'utf8').split('\n')[line - 1];
    assert.deepEqual(marked, [`L${line}`, `${line} ${text}`]);
    assert.equal(text.trim(), 'N = read_int();');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // Every file of each program's folder, every line as the file has it
  // (the characters the page's markup escapes, <, > and &, among them).
  test('each program\'s page links to each of its files, shown line by line', async () => {
    const names = JSON.parse(fs.readFileSync(path.join(site, 'programs.json'), 'utf8'));
    const page = await open('index.html');
    let escaped = 0;
    for (const name of names) {
      const html = fs.readFileSync(path.join(site, `${name}.html`), 'utf8');
      const links = [...html.matchAll(/<a href="(source\/[^"]*)">([^<]*)<\/a>/g)].map((m) => [m[2], m[1]]);
      assert.deepEqual(links, sourcesOf(name).map((f) => [f, `source/${f}.html`]), name);
      for (const file of sourcesOf(name)) {
        const response = await page.goto(`${origin}/source/${file}.html`);
        assert.equal(response.status(), 200, file);
        const text = fs.readFileSync(path.join(root, file), 'utf8').replace(/\n$/, '').split('\n');
        assert.deepEqual(await linesOf(page), text.map((t, i) => [`L${i + 1}`, `#L${i + 1}`, String(i + 1), t]), file);
        escaped += text.filter((t) => /[<>&]/.test(t)).length;
        // Back to the program and its documentation.
        const back = await page.$$eval('p a', (as) => as.map((a) => a.href));
        assert.deepEqual(back, [`${origin}/index.html`, `${origin}/${name}.html`, `${origin}/docs/${name}.html`], file);
      }
    }
    assert.ok(escaped > 0, 'some line has a character the markup escapes');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The documentation's "Source:" links to the repository's files; in the
  // site they lead to its pages of those files.
  test('each documentation page\'s "Source:" links to the site\'s source pages', async () => {
    const names = JSON.parse(fs.readFileSync(path.join(site, 'programs.json'), 'utf8'));
    const page = await open('index.html');
    for (const name of names) {
      await page.goto(`${origin}/docs/${name}.html`);
      const links = await page.evaluate(() => {
        const p = [...document.querySelectorAll('p')].find((e) => e.textContent.startsWith('Source: '));
        return p && [...p.querySelectorAll('a')].map((a) => [a.textContent, a.href]);
      });
      assert.ok(links && links.length > 0, name);
      for (const [text, href] of links) {
        assert.ok(sourcesOf(name).includes(text), `${name}: ${text}`);
        assert.equal(href, `${origin}/source/${text}.html`, name);
      }
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
