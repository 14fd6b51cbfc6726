// Start-up of the page's side of the platform layer (platform_web.js).

// The page's terminal takes the place of emscripten's before the standard
// streams are opened.
Module['preRun'] = [].concat(Module['preRun'] || [], function() { ConrtTerminal.install(); });

// A trap in the run's first stretch, before it ever waits for typing,
// ends up here; so does the exit.
Module['quit'] = function(status, e) { ConrtFault.stop(e); };

// The report may name hundreds of callers (most_callers of platform.hpp),
// and a trap's stack trace is all there is of them.
Error.stackTraceLimit = Infinity;

// With SAFE_HEAP the module calls segfault() for an access of memory below
// address 1024, where it keeps nothing, or past the heap's top. In the place of emscripten's abort of
// the whole module, it traps as an access out of bounds does, which stops
// the program with its report.
segfault = function() { throw new WebAssembly.RuntimeError('memory access out of bounds'); };
