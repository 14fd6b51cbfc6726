// A program's page: its terminal, its runs, and the files they use.
//
// page.html#input=TEXT, or page.html?input=TEXT, runs the program in plain
// mode with TEXT as its input, as a pipe would give it (each character as
// its code page 852 byte); the terminal shows the output, each control byte
// as the symbol a terminal shows for it in a stream. The fragment is never
// sent to the server, so it carries inputs of any length. Without either,
// the terminal is the program's console: it reads what is typed there, and
// the screen-mode programs place their output in its 80 × 25 window.
// args=WORDS, in the fragment or the query, gives the program those words,
// split at blanks, as its arguments (life.html?args=7: life's seed 7).
//
// When a run ends, #exit-code holds its exit code, #exit-meaning what the
// code means, and #transcript its output as text: in plain mode everything written, line ends as written
// (CR LF); on the console the terminal's text, each row ended by CR LF,
// every screen the run cleared in its turn before the last.

const program = conrtPrograms.find((p) => p.name === document.body.dataset.program);
const input = new URLSearchParams(location.hash.slice(1)).get('input') ??
              new URLSearchParams(location.search).get('input');
const args = (new URLSearchParams(location.hash.slice(1)).get('args') ??
              new URLSearchParams(location.search).get('args') ?? '').split(' ').filter((w) => w !== '');

document.getElementById('shows').textContent = program.shows;
document.getElementById('reads').textContent = program.input;
if (program.note) {
  document.getElementById('note').textContent = program.note;
  document.getElementById('note').hidden = false;
}
if (!program.test) document.getElementById('documentation').hidden = false;

const terminal = new Terminal({cols: 80, rows: 25, scrollback: 5000});
terminal.open(document.getElementById('terminal'));

// What the run writes reaches the terminal once a frame, in one write: the
// terminal parses one long text far faster than the same in many pieces.
let pending = '';
function show(text) {
  if (pending === '') requestAnimationFrame(showPending);
  pending += text;
}
function showPending() {
  if (pending !== '') terminal.write(pending);
  pending = '';
}

// With a selection, Ctrl+C copies it, as in a terminal program, and does
// not reach the program.
terminal.attachCustomKeyEventHandler((e) => {
  if (e.type !== 'keydown' || !e.ctrlKey || e.key.toLowerCase() !== 'c' || !terminal.hasSelection()) return true;
  navigator.clipboard.writeText(terminal.getSelection());
  e.preventDefault();
  return false;
});

// Whether the run is in screen mode: screen mode's first act is to ask
// the terminal where its cursor is, whichever program it is.
let screenMode = false;
terminal.parser.registerCsiHandler({final: 'n'}, (params) => {
  if (params[0] === 6) screenMode = true;
  return false;
});

// The rows of the terminal from row `from` of its buffer on, without the
// empty rows at the end. A screen's cell holds a character, a blank one a
// space, so a row of a screen ends with its last character that is not one
// (a character the line editor erased leaves a blank).
function rowsFrom(from) {
  const buffer = terminal.buffer.active;
  const rows = [];
  for (let i = from; i < buffer.length; i++) {
    const row = buffer.getLine(i).translateToString(true);
    rows.push(screenMode ? row.trimEnd() : row);
  }
  while (rows.length && rows[rows.length - 1] === '') rows.pop();
  return rows;
}

// Screen mode clears the screen by blanking each row from the top left
// corner on; the screen about to go is kept for the transcript, the
// scrolled-off rows above it included.
let screens = [];
let screensFrom = 0;
terminal.parser.registerCsiHandler({final: 'X'}, (params) => {
  const buffer = terminal.buffer.active;
  if (buffer.cursorX === 0 && buffer.cursorY === 0 && (params[0] || 1) >= terminal.cols) {
    screens = screens.concat(rowsFrom(screensFrom));
    screensFrom = buffer.baseY;
  }
  return false;
});

// The page's disk: the files a run finds in its directory and leaves there.
const disk = new Map();
// The file the user edits starts as the sample its documentation explains
// (plain ASCII).
if (program.edits) {
  disk.set(program.edits, new TextEncoder().encode(program.sample));
  document.getElementById('editor').hidden = false;
  document.getElementById('file-label').textContent = program.edits;
  document.getElementById('save').textContent = 'Save as ' + program.edits;
}
const workDirectory = '/work';

let run = null;  // the run going on, or the last one

// A text file's text, and the file of a text, in code page 852, as the
// programs read and write them; by the tables of a loaded module.
async function text(bytes) {
  const module = await run.loaded;
  let t = '';
  for (const b of bytes) t += String.fromCodePoint(module._conrt_web_character(b));
  return t;
}

async function bytesOf(text) {
  const module = await run.loaded;
  return Uint8Array.from([...text], (c) => module._conrt_web_code(c.codePointAt(0)));
}

function showFiles() {
  if (!program.files) return;
  document.getElementById('files').hidden = false;
  const list = document.querySelector('#file-list tbody');
  list.replaceChildren();
  for (const [name, bytes] of [...disk].sort()) {
    const row = list.insertRow();
    row.insertCell().textContent = name;
    row.insertCell().textContent = bytes.length + ' bytes';
    const view = document.createElement('button');
    view.textContent = 'view';
    view.onclick = () => viewFile(name);
    const remove = document.createElement('button');
    remove.textContent = 'delete';
    remove.className = 'delete';
    remove.onclick = () => { disk.delete(name); showFiles(); };
    row.insertCell().append(view, ' ', remove);
    row.dataset.name = name;
  }
  const editor = document.getElementById('file-text');
  if (program.edits && document.activeElement !== editor) {
    const edited = disk.get(program.edits);
    if (edited) {
      text(edited).then((t) => { editor.value = t; });
    } else {
      editor.value = '';
    }
  }
}

// A text file as its text; a file of records as its 4-byte integers.
async function viewFile(name) {
  const bytes = disk.get(name);
  const isText = bytes.every((b) => b >= 32 || b === 9 || b === 10 || b === 13);
  let shown;
  if (isText || bytes.length % 4 !== 0) {
    shown = await text(bytes);
  } else {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
    const keys = [];
    for (let i = 0; i < bytes.length; i += 4) keys.push(view.getInt32(i, true));
    shown = keys.join(' ');
  }
  const view = document.getElementById('file-view');
  view.textContent = name + ':\n' + shown;
  view.hidden = false;
}

document.getElementById('save').onclick = async () => {
  disk.set(program.edits, await bytesOf(document.getElementById('file-text').value.replace(/\r?\n/g, '\r\n')));
  showFiles();
};

// The transcript so far: in plain mode everything written; on the console
// the screens cleared before and the terminal's text now.
function transcriptOf(current) {
  if (input !== null) return current.output;
  return screens.concat(rowsFrom(screensFrom)).map((r) => r + '\r\n').join('');
}

document.getElementById('copy').onclick = () => {
  if (run) navigator.clipboard.writeText(run.ended ? document.getElementById('transcript').textContent : transcriptOf(run));
};

// What an exit code says of the run: a run-time error number's meaning is
// the runtime's table's, which the page links to; the page's Ctrl+C ends
// the run as SIGINT ends a process.
function exitMeaning(current, code) {
  if (current.interrupted) return 'ended by Ctrl+C, as a process is by SIGINT (128 + 2)';
  if (code === 0) return 'a normal end';
  if (code in conrtErrorMeanings) return 'run-time error, ' + conrtErrorMeanings[code];
  return 'the program\'s own stop, with no report';
}

// The files a run leaves in its directory go to the page's disk.
function keepFiles(current) {
  if (!current.module.FS) return;
  for (const name of current.module.FS.readdir(workDirectory)) {
    const path = workDirectory + '/' + name;
    if (current.module.FS.isFile(current.module.FS.stat(path).mode)) disk.set(name, current.module.FS.readFile(path));
  }
}

function finish(current, code) {
  if (current.ended) return;
  current.ended = true;
  current.endedAt = performance.now();
  const done = () => {
    const transcript = transcriptOf(current);
    keepFiles(current);
    showFiles();
    document.getElementById('transcript').textContent = transcript;
    document.getElementById('exit-code').textContent = String(code);
    document.getElementById('exit-meaning').textContent = exitMeaning(current, code);
    document.getElementById('exit-table').hidden = current.interrupted || !(code in conrtErrorMeanings);
    document.getElementById('exit').hidden = false;
    document.getElementById('state').textContent = 'ended';
  };
  showPending();
  terminal.write('', done);
}

function start() {
  // A run restarted before its end leaves its files too.
  if (run && !run.ended) keepFiles(run);
  pending = '';
  terminal.reset();
  screens = [];
  screensFrom = 0;
  screenMode = false;
  document.getElementById('exit-code').textContent = '';
  document.getElementById('exit-meaning').textContent = '';
  document.getElementById('exit').hidden = true;
  document.getElementById('transcript').textContent = '';
  document.getElementById('state').textContent = 'loading the program…';
  const current = {output: '', ended: false, startedAt: performance.now()};
  const module = {
    onRuntimeInitialized: () => {
      current.loadedAt = performance.now();
      if (!current.ended) document.getElementById('state').textContent = 'running';
    },
    preRun: [(m) => {
      m.FS.mkdir(workDirectory);
      m.FS.chdir(workDirectory);
      for (const [name, bytes] of disk) m.FS.writeFile(workDirectory + '/' + name, bytes);
    }],
    arguments: args,
    onExit: (code) => finish(current, code),
    print: () => {},
    printErr: (t) => console.log(t),
  };
  if (input !== null) {
    let typed = null;
    let at = 0;
    module.stdin = () => {
      if (typed === null) typed = [...input].map((c) => module._conrt_web_code(c.codePointAt(0)));
      return at < typed.length ? typed[at++] : null;
    };
    module.stdout = (b) => {
      current.output += String.fromCodePoint(module._conrt_web_character(b & 0xFF));
      show(String.fromCodePoint(module._conrt_web_shown(b & 0xFF)));
    };
  } else {
    const decoder = new TextDecoder();
    module.conrtTerminal = {
      columns: 80,
      rows: 25,
      write: (bytes) => show(decoder.decode(bytes, {stream: true})),
      interrupt: () => {
        current.interrupted = true;
        finish(current, 130);
      },
    };
  }
  current.module = module;
  run = current;
  current.loaded = conrt_program(module);
  terminal.focus();
}

terminal.onData((data) => {
  if (run && !run.ended && run.module.conrtType) run.module.conrtType(data);
});
document.getElementById('restart').onclick = () => start();
start();
showFiles();
