// A program's page: its terminal, its runs, and the files they use.
//
// page.html?input=TEXT runs the program in plain mode with TEXT as its
// input, as a pipe would give it (each character as its code page 852
// byte); the terminal shows the output. Without it, the terminal is the
// program's console: it reads what is typed there, and the screen-mode
// programs place their output in its 80 × 25 window.
//
// When a run ends, #exit-code holds its exit code and #transcript its
// output as text: in plain mode everything written, line ends as written
// (CR LF); on the console the terminal's text, each row ended by CR LF.

const program = conrtPrograms.find((p) => p.name === document.body.dataset.program);
const input = new URLSearchParams(location.search).get('input');

document.getElementById('shows').textContent = program.shows;
document.getElementById('reads').textContent = program.input;

const terminal = new Terminal({cols: 80, rows: 25, scrollback: 5000});
terminal.open(document.getElementById('terminal'));

// The page's disk: the files a run finds in its directory and leaves there.
const disk = new Map();
if (program.name === 'depsort') {
  disk.set('TOPO.DTA', new TextEncoder().encode('1 2 2 4 4 6 2 10 4 8 6 3 1 3\r\n3 5 5 8 7 5 7 9 9 4 9 10 0\r\n'));
}
const workDirectory = '/work';

let run = null;  // the run going on, or the last one

function text(bytes, module) {
  let t = '';
  for (const b of bytes) t += String.fromCodePoint(module._conrt_web_character(b));
  return t;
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
  const topo = disk.get('TOPO.DTA');
  if (topo && document.activeElement !== document.getElementById('file-text')) {
    document.getElementById('file-text').value = new TextDecoder('latin1').decode(topo);
  }
}

// A text file as its text; a file of records as its 4-byte integers.
function viewFile(name) {
  const bytes = disk.get(name);
  const isText = bytes.every((b) => b >= 32 || b === 9 || b === 10 || b === 13);
  let shown;
  if (isText || bytes.length % 4 !== 0) {
    shown = new TextDecoder('latin1').decode(bytes);
  } else {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
    const keys = [];
    for (let i = 0; i < bytes.length; i += 4) keys.push(view.getInt32(i, true));
    shown = keys.join(' ');
  }
  document.getElementById('file-view').textContent = name + ':\n' + shown;
}

document.getElementById('save-topo').onclick = () => {
  disk.set('TOPO.DTA', new TextEncoder().encode(document.getElementById('file-text').value.replace(/\r?\n/g, '\r\n')));
  showFiles();
};

function finish(current, code) {
  if (current.ended) return;
  current.ended = true;
  current.endedAt = performance.now();
  const done = () => {
    let transcript;
    if (input !== null) {
      transcript = current.output;
    } else {
      const buffer = terminal.buffer.active;
      const rows = [];
      for (let i = 0; i < buffer.length; i++) rows.push(buffer.getLine(i).translateToString(true));
      while (rows.length && rows[rows.length - 1] === '') rows.pop();
      transcript = rows.map((r) => r + '\r\n').join('');
    }
    if (current.module.FS) {
      for (const name of current.module.FS.readdir(workDirectory)) {
        const path = workDirectory + '/' + name;
        if (current.module.FS.isFile(current.module.FS.stat(path).mode)) disk.set(name, current.module.FS.readFile(path));
      }
    }
    showFiles();
    document.getElementById('transcript').textContent = transcript;
    document.getElementById('exit-code').textContent = String(code);
    document.getElementById('state').textContent = 'ended';
  };
  terminal.write('', done);
}

function start() {
  terminal.reset();
  document.getElementById('exit-code').textContent = '';
  document.getElementById('transcript').textContent = '';
  document.getElementById('state').textContent = 'running';
  const current = {output: '', ended: false, startedAt: performance.now()};
  const module = {
    preRun: [(m) => {
      m.FS.mkdir(workDirectory);
      m.FS.chdir(workDirectory);
      for (const [name, bytes] of disk) m.FS.writeFile(workDirectory + '/' + name, bytes);
    }],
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
    // The bytes arrive one by one; the terminal takes them in batches.
    let shown = 0;
    module.stdout = (b) => {
      current.output += String.fromCodePoint(module._conrt_web_character(b & 0xFF));
      if (shown === current.output.length - 1) {
        queueMicrotask(() => {
          terminal.write(current.output.slice(shown));
          shown = current.output.length;
        });
      }
    };
  } else {
    module.conrtTerminal = {
      columns: 80,
      rows: 25,
      write: (bytes) => terminal.write(bytes),
      interrupt: () => finish(current, 130),
    };
  }
  current.module = module;
  run = current;
  conrt_program(module);
}

terminal.onData((data) => {
  if (run && !run.ended && run.module.conrtType) run.module.conrtType(data);
});
document.getElementById('restart').onclick = () => start();
showFiles();
start();
terminal.focus();
