// The page's side of the platform layer in a web page (platform_web.cpp):
// an emscripten JavaScript library.
//
// The terminal. When the page hands over a terminal (Module.conrtTerminal:
// write(bytes), columns, rows), it becomes the device behind standard
// input and output, in the place of emscripten's own. The page gives it
// what is typed (ConrtTerminal.type), and it acts as a terminal's line
// discipline does: with ICANON set a line is edited (erase, kill, Ctrl-D
// for the end of input) and echoed, and is read once Enter ends it; with
// ICANON clear every byte is read as it comes, echoed only with ECHO set.
// Ctrl-C with ISIG set ends the run (the page's interrupt()). The settings
// are those the program sets with tcsetattr, and the window size is the
// terminal's. A read with nothing typed, and a poll with a timeout, wait
// for typing through Asyncify, the page going on meanwhile.
//
// What the program writes to the terminal is gathered here and handed to
// the page in one piece when the program reads or polls the terminal and
// at its exit, a report's included. The page's script runs only while the
// program waits or once it has ended, so the page shows the same as with
// each write handed on at once, and what is typed (with its echo, or the
// page's end of the run by Ctrl-C) comes after all the program wrote; but
// each handing-on costs far more than a copy into the buffer, and a program
// on a terminal writes each write operation at once: deeprec's trace is
// some 14,600 writes.
//
// Traps. A WebAssembly trap unwinds the program's frames into the script;
// ConrtFault.stop gives its run-time error number and the code offset of
// the trapped instruction to conrt_web_fault, and keeps the trap's stack
// trace for the report. The stack is exhausted when the engine's call
// stack is (a RangeError) or the program's own stack in memory is (the
// check at each routine's entry, __handle_stack_overflow here). Address 0
// is ordinary memory in WebAssembly; the module checks every access
// (SAFE_HEAP), and one through a nil pointer or past the heap's top traps
// as an access out of bounds does (platform_web_pre.js).

mergeInto(LibraryManager.library, {
  // The C library's termios flags and control characters (Linux's values).
  $ConrtTermios: {
    ICRNL: 0o400, IXON: 0o2000, OPOST: 0o1, ONLCR: 0o4, CS8: 0o60, CREAD: 0o200,
    ISIG: 0o1, ICANON: 0o2, ECHO: 0o10, ECHOE: 0o20, ECHOK: 0o40, IEXTEN: 0o100000, ECHOCTL: 0o1000,
    VINTR: 0, VQUIT: 1, VERASE: 2, VKILL: 3, VEOF: 4, VMIN: 6, VSUSP: 10,
  },

  $ConrtTerminal__deps: ['$ConrtTermios', '$FS', '$Asyncify', '$ConrtFault'],
  $ConrtTerminal: {
    page: null,
    // struct termios as tcgetattr gives it: 4 flag words, c_line, c_cc.
    settings: null,
    line: [],          // the line being edited
    ready: [],         // bytes ready to be read; null is an end of input
    waiter: null,      // called when typing makes something ready
    encoder: null,
    // What the program wrote that the page has not been given yet: the
    // first `written` bytes of `output`.
    output: null,
    written: 0,

    install: function() {
      var page = Module['conrtTerminal'];
      if (!page) return;
      ConrtTerminal.page = page;
      ConrtTerminal.encoder = new TextEncoder();
      ConrtTerminal.output = new Uint8Array(64 * 1024);
      var s = new Uint8Array(60);
      var words = new Uint32Array(s.buffer, 0, 4);
      words[0] = ConrtTermios.ICRNL | ConrtTermios.IXON;
      words[1] = ConrtTermios.OPOST | ConrtTermios.ONLCR;
      words[2] = ConrtTermios.CS8 | ConrtTermios.CREAD;
      words[3] = ConrtTermios.ISIG | ConrtTermios.ICANON | ConrtTermios.ECHO |
                 ConrtTermios.ECHOE | ConrtTermios.ECHOK | ConrtTermios.IEXTEN |
                 ConrtTermios.ECHOCTL;
      var cc = s.subarray(17, 49);
      cc[ConrtTermios.VINTR] = 3;
      cc[ConrtTermios.VQUIT] = 28;
      cc[ConrtTermios.VERASE] = 127;
      cc[ConrtTermios.VKILL] = 21;
      cc[ConrtTermios.VEOF] = 4;
      cc[ConrtTermios.VMIN] = 1;
      cc[ConrtTermios.VSUSP] = 26;
      ConrtTerminal.settings = s;
      Module['conrtType'] = ConrtTerminal.type;
      // Standard input, output and error lead to /dev/tty.
      FS.registerDevice(FS.makedev(5, 0), ConrtTerminal.streamOps);
      FS.registerDevice(FS.makedev(6, 0), ConrtTerminal.streamOps);
    },

    streamOps: {
      open: function(stream) {
        stream.tty = ConrtTerminal;
        stream.seekable = false;
      },
      close: function(stream) {},
      read: function(stream, buffer, offset, length) {
        return ConrtTerminal.take(buffer, offset, length);
      },
      write: function(stream, buffer, offset, length) {
        ConrtTerminal.put(buffer, offset, length);
        return length;
      },
    },

    // Keeps `length` bytes of `bytes` from `offset` on for the page.
    put: function(bytes, offset, length) {
      var self = ConrtTerminal;
      if (self.written + length > self.output.length) self.flush();
      if (length > self.output.length) {
        self.page.write(bytes.slice(offset, offset + length));
        return;
      }
      if (length < 16) {
        // A short piece is copied faster byte by byte than through a view
        // (about 20 ns against 90 ns for a few bytes), and most are short.
        for (var i = 0; i < length; i++) self.output[self.written + i] = bytes[offset + i];
      } else {
        self.output.set(bytes.subarray(offset, offset + length), self.written);
      }
      self.written += length;
    },

    // The module's memory as 32-bit words, for the write's iovecs and its
    // count, which the C library hands over. Every access of memory by the
    // name HEAP32 (and its kin) checks the address with a call into the
    // module (SAFE_HEAP), which would cost a write more than all its other
    // work; these are no accesses of the program's.
    heapWords: null,
    words: function() {
      if (ConrtTerminal.heapWords === null || ConrtTerminal.heapWords.buffer !== HEAPU8.buffer) {
        ConrtTerminal.heapWords = new Uint32Array(HEAPU8.buffer);
      }
      return ConrtTerminal.heapWords;
    },

    // Hands the page what the program wrote since the last time.
    flush: function() {
      var self = ConrtTerminal;
      if (self.written == 0) return;
      self.page.write(self.output.slice(0, self.written));
      self.written = 0;
    },

    flag: function(word, bit) {
      return (new Uint32Array(ConrtTerminal.settings.buffer, 0, 4)[word] & bit) != 0;
    },
    control: function(index) { return ConrtTerminal.settings[17 + index]; },
    canonical: function() { return ConrtTerminal.flag(3, ConrtTermios.ICANON); },

    echo: function(text) {
      if (ConrtTerminal.flag(3, ConrtTermios.ECHO)) ConrtTerminal.page.write(ConrtTerminal.encoder.encode(text));
    },

    // What the page's terminal sends for the keys typed.
    type: function(data) {
      var bytes = ConrtTerminal.encoder.encode(data);
      var self = ConrtTerminal;
      for (var i = 0; i < bytes.length; i++) {
        var b = bytes[i];
        if (self.flag(3, ConrtTermios.ISIG) && b == self.control(ConrtTermios.VINTR)) {
          self.echo('^C');
          self.page.interrupt();
          return;
        }
        if (b == 13 && self.flag(0, ConrtTermios.ICRNL)) b = 10;
        if (!self.canonical()) {
          self.ready.push(b);
          if (b >= 32) self.echo(String.fromCharCode(b));
          continue;
        }
        // An erased character's cell is blanked, not overwritten by a
        // space, so that the row's text does not end in one.
        var erase = '\b\x1b[X';
        if (b == self.control(ConrtTermios.VERASE) || b == 8) {
          // A character of several UTF-8 bytes is erased whole.
          while (self.line.length && (self.line[self.line.length - 1] & 0xC0) == 0x80) self.line.pop();
          if (self.line.length) {
            self.line.pop();
            self.echo(erase);
          }
        } else if (b == self.control(ConrtTermios.VKILL)) {
          while (self.line.length) {
            while ((self.line.pop() & 0xC0) == 0x80) {}
            self.echo(erase);
          }
        } else if (b == self.control(ConrtTermios.VEOF)) {
          if (self.line.length == 0) self.ready.push(null);
          self.ready = self.ready.concat(self.line);
          self.line = [];
        } else if (b == 10) {
          self.line.push(10);
          self.echo('\r\n');
          self.ready = self.ready.concat(self.line);
          self.line = [];
        } else {
          self.line.push(b);
          if (b < 32) {
            self.echo('^' + String.fromCharCode(b + 64));
          } else if (b < 0x80 || (i + 1 < bytes.length && (bytes[i + 1] & 0xC0) == 0x80)) {
            if (b < 0x80) self.echo(String.fromCharCode(b));
          } else {
            // The last byte of a character echoes the character.
            var start = self.line.length - 1;
            while (start > 0 && (self.line[start] & 0xC0) == 0x80) start--;
            self.echo(new TextDecoder().decode(new Uint8Array(self.line.slice(start))));
          }
        }
      }
      self.wake();
    },

    wake: function() {
      if (ConrtTerminal.ready.length && ConrtTerminal.waiter) {
        var waiter = ConrtTerminal.waiter;
        ConrtTerminal.waiter = null;
        waiter();
      }
    },

    // Takes what is ready, at most one line while lines are edited; 0 at
    // an end of input.
    take: function(buffer, offset, length) {
      var ready = ConrtTerminal.ready;
      var n = 0;
      if (ready.length && ready[0] === null) {
        ready.shift();
        return 0;
      }
      while (n < length && ready.length && ready[0] !== null) {
        var b = ready.shift();
        buffer[offset + n++] = b;
        if (b == 10 && ConrtTerminal.canonical()) break;
      }
      return n;
    },

    // Calls done once something is ready, or after timeout milliseconds
    // (never, when negative) with nothing ready.
    whenReady: function(timeout, done) {
      if (ConrtTerminal.ready.length || timeout == 0) {
        done();
        return;
      }
      var timer = null;
      ConrtTerminal.waiter = function() {
        if (timer !== null) clearTimeout(timer);
        done();
      };
      if (timeout > 0) {
        timer = setTimeout(function() {
          ConrtTerminal.waiter = null;
          done();
        }, timeout);
      }
    },

    // Suspends the program until something is ready or the timeout has
    // passed, and gives it result() then. Once it has been suspended, it
    // runs on from the page's event, and its run ends there, in its exit or
    // a trap.
    sleep: function(timeout, result) {
      return Asyncify.handleSleep(function(wakeUp) {
        var suspended = false;
        ConrtTerminal.whenReady(timeout, function() {
          var value = result();
          if (!suspended) {
            wakeUp(value);
            return;
          }
          try {
            wakeUp(value);
          } catch (e) {
            if (!(e instanceof ExitStatus)) ConrtFault.stop(e);
          }
        });
        suspended = true;
      });
    },
  },

  // A write to the terminal goes straight into its buffer: the file
  // system's general write, with its checks, costs several times the copy.
  fd_write__deps: ['$ConrtTerminal', '$SYSCALLS', '$FS'],
  fd_write: function(fd, iov, iovcnt, pnum) {
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
      if (stream.tty !== ConrtTerminal) {
        {{{ makeSetValue('pnum', 0, 'SYSCALLS.doWritev(stream, iov, iovcnt)', 'i32') }}};
        return 0;
      }
      var words = ConrtTerminal.words();
      var num = 0;
      for (var i = 0; i < iovcnt; i++) {
        // struct iovec: the address, then the length, 32 bits each.
        var at = words[(iov >> 2) + 2 * i];
        var length = words[(iov >> 2) + 2 * i + 1];
        ConrtTerminal.put(HEAPU8, at, length);
        num += length;
      }
      words[pnum >> 2] = num;
      return 0;
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },

  // The exit, a report's after it, shows all that was written.
  proc_exit__deps: ['$ConrtTerminal'],
  proc_exit: function(code) {
    ConrtTerminal.flush();
    procExit(code);
  },

  fd_read__deps: ['$ConrtTerminal', '$ConrtFault', '$SYSCALLS', '$FS', '$Asyncify'],
  fd_read: function(fd, iov, iovcnt, pnum) {
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
      if (stream.tty !== ConrtTerminal) {
        {{{ makeSetValue('pnum', 0, 'SYSCALLS.doReadv(stream, iov, iovcnt)', 'i32') }}};
        return 0;
      }
      ConrtTerminal.flush();
      return ConrtTerminal.sleep(-1, function() {
        {{{ makeSetValue('pnum', 0, 'SYSCALLS.doReadv(stream, iov, iovcnt)', 'i32') }}};
        return 0;
      });
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },

  __syscall_poll__deps: ['$ConrtTerminal', '$ConrtFault', '$FS', '$Asyncify'],
  __syscall_poll: function(fds, nfds, timeout) {
    var waits = false;
    function check() {
      var nonzero = 0;
      for (var i = 0; i < nfds; i++) {
        var pollfd = fds + {{{ C_STRUCTS.pollfd.__size__ }}} * i;
        var fd = {{{ makeGetValue('pollfd', C_STRUCTS.pollfd.fd, 'i32') }}};
        var events = {{{ makeGetValue('pollfd', C_STRUCTS.pollfd.events, 'i16') }}};
        var mask = {{{ cDefine('POLLNVAL') }}};
        var stream = FS.getStream(fd);
        if (stream && stream.tty === ConrtTerminal) {
          ConrtTerminal.flush();
          mask = {{{ cDefine('POLLOUT') }}};
          if (ConrtTerminal.ready.length) mask |= {{{ cDefine('POLLIN') }}};
          if (events & {{{ cDefine('POLLIN') }}}) waits = true;
        } else if (stream) {
          mask = stream.stream_ops.poll ? stream.stream_ops.poll(stream) : SYSCALLS.DEFAULT_POLLMASK;
        }
        mask &= events | {{{ cDefine('POLLERR') }}} | {{{ cDefine('POLLHUP') }}};
        if (mask) nonzero++;
        {{{ makeSetValue('pollfd', C_STRUCTS.pollfd.revents, 'mask', 'i16') }}};
      }
      return nonzero;
    }
    if (Asyncify.state === Asyncify.State.Normal) {
      var nonzero = check();
      if (nonzero || !waits || timeout == 0) return nonzero;
    }
    return ConrtTerminal.sleep(timeout, check);
  },

  __syscall_ioctl__deps: ['$ConrtTerminal', '$SYSCALLS', '$FS'],
  __syscall_ioctl: function(fd, op, varargs) {
    SYSCALLS.varargs = varargs;
    var stream = FS.getStream(fd);
    if (!stream) return -{{{ cDefine('EBADF') }}};
    if (stream.tty !== ConrtTerminal) return -{{{ cDefine('ENOTTY') }}};
    var settings = ConrtTerminal.settings;
    switch (op) {
      case {{{ cDefine('TCGETS') }}}: {
        HEAPU8.set(settings, SYSCALLS.get());
        return 0;
      }
      case {{{ cDefine('TCSETSF') }}}:
        ConrtTerminal.ready = [];
        // falls through
      case {{{ cDefine('TCSETS') }}}:
      case {{{ cDefine('TCSETSW') }}}: {
        var argp = SYSCALLS.get();
        settings.set(HEAPU8.subarray(argp, argp + settings.length));
        if (!ConrtTerminal.canonical()) {
          // What was typed of a line becomes readable at once.
          ConrtTerminal.ready = ConrtTerminal.ready.concat(ConrtTerminal.line);
          ConrtTerminal.line = [];
        }
        return 0;
      }
      case {{{ cDefine('TIOCGWINSZ') }}}: {
        var winsize = SYSCALLS.get();
        {{{ makeSetValue('winsize', 0, 'ConrtTerminal.page.rows', 'i16') }}};
        {{{ makeSetValue('winsize', 2, 'ConrtTerminal.page.columns', 'i16') }}};
        {{{ makeSetValue('winsize', 4, '0', 'i32') }}};
        return 0;
      }
      case {{{ cDefine('TIOCGPGRP') }}}:
      case {{{ cDefine('TIOCSPGRP') }}}:
        return 0;
      default:
        return -{{{ cDefine('EINVAL') }}};
    }
  },

  $ConrtFault__deps: ['emscripten_stack_get_base', '$ConrtTerminal'],
  $ConrtFault: {
    calls: [],
    // The run-time error numbers of the traps, which the runtime hands over
    // when it arms them (conrt_web_fault_numbers).
    numbers: null,

    // The wasm frames of a stack trace, innermost first: each routine's
    // name from the module's name section and the code offset in it.
    callsOf: function(stack) {
      var calls = [];
      var frame = /^\s*at (?:(.*) \()?\S*:wasm-function\[\d+\]:0x([0-9a-f]+)\)?$/;
      (stack || '').split('\n').forEach(function(text) {
        var m = frame.exec(text);
        if (!m) return;
        var name = m[1] || '';
        // The check of an access, and what it calls, stand for the access.
        if (/^SAFE_HEAP_/.test(name)) {
          calls = [];
          return;
        }
        // The C library calls a main without parameters as __original_main.
        if (name == '__original_main' || name == '__main_argc_argv') name = 'main';
        calls.push({name: name, offset: parseInt(m[2], 16)});
      });
      return calls;
    },

    number: function(e) {
      var numbers = ConrtFault.numbers;
      if (numbers === null) return 0;
      if (e instanceof WebAssembly.RuntimeError) {
        if (/divide|remainder/.test(e.message)) return numbers.division;
        if (/out of bounds|null function|signature mismatch/.test(e.message)) return numbers.access;
        return numbers.other;
      }
      if (e instanceof RangeError && /call stack|stack overflow/.test(e.message)) return numbers.stack;
      return 0;
    },

    stop: function(e) {
      if (e instanceof ExitStatus) throw e;
      // What the run wrote before the trap or the abort is shown.
      ConrtTerminal.flush();
      var number = ConrtFault.number(e);
      if (number == 0 || ABORT) throw e;
      ConrtFault.calls = ConrtFault.callsOf(e.stack);
      // Every frame is gone: the report starts on an empty stack.
      stackRestore(_emscripten_stack_get_base());
      var offset = ConrtFault.calls.length ? ConrtFault.calls[0].offset : 0;
      try {
        Module['_conrt_web_fault'](number, offset);
      } catch (end) {
        if (!(end instanceof ExitStatus)) throw end;
      }
    },
  },

  __handle_stack_overflow: function(requested) {
    throw new RangeError('stack overflow');
  },

  conrt_web_fault_numbers__deps: ['$ConrtFault'],
  conrt_web_fault_numbers: function(division, stack, access, other) {
    ConrtFault.numbers = {division: division, stack: stack, access: access, other: other};
  },

  conrt_web_calls__deps: ['$ConrtFault'],
  conrt_web_calls: function(from, isFault, max, offsets, names, namesSize) {
    var calls = isFault ? ConrtFault.calls : ConrtFault.callsOf(new Error().stack);
    var first = calls.findIndex(function(c) { return c.offset == from; });
    calls = first < 0 ? [{name: '', offset: from}] : calls.slice(first, first + max);
    var end = names + namesSize;
    for (var i = 0; i < calls.length; i++) {
      {{{ makeSetValue('offsets', 'i * 4', 'calls[i].offset', 'i32') }}};
      var size = lengthBytesUTF8(calls[i].name) + 1;
      if (names + size > end) return i;
      stringToUTF8(calls[i].name, names, size);
      names += size;
    }
    return calls.length;
  },
});
