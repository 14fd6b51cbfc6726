// The nine programs, for the index and for each program's page, and the
// tests' program, which the index leaves out.
const conrtPrograms = [
  {
    name: 'powser',
    shows: 'sin(k·π) for k = 1 … 20, each summed from its power series until a term is no longer ' +
           'above 0.00001; the truncated series drifts to thousands and billions for large k.',
    input: 'none',
  },
  {
    name: 'bisect',
    shows: 'An ascending array of 15 integers, then the position of each number you type, found by ' +
           'binary search (0 when absent).',
    input: 'numbers, one a line; 0 or a negative number ends it',
  },
  {
    name: 'stackloop',
    shows: '5! computed with an explicit bounded stack that replaces the recursion.',
    input: 'none',
  },
  {
    name: 'deeprec',
    shows: 'The Ackermann function A(3, 3), recursively with one trace line per call (2432 lines), ' +
           'and iteratively with an explicit stack.',
    input: 'none',
  },
  {
    name: 'queens',
    screen: true,
    shows: 'Every placement of N non-attacking queens (N at most 10) and their count.',
    input: 'a size, then a key after each page of placements; a size of 0 or less ends it',
  },
  {
    name: 'runmerge',
    screen: true,
    files: true,
    shows: 'Natural merge sort of a file of 21 pseudo-random keys through two work files; it leaves ' +
           'data.dta (the sorted keys) and its work files data.111 and data.222, each a sequence of ' +
           '4-byte little-endian integers.',
    input: 'none',
  },
  {
    name: 'depsort',
    screen: true,
    files: true,
    edits: 'TOPO.DTA',
    shows: 'A topological order of the pairs in TOPO.DTA (integers taken in pairs, x before y, ended ' +
           'by a 0 or by the end of the file), or the report that they hold a cycle.',
    input: 'the file TOPO.DTA, edited below',
  },
  {
    name: 'exprval',
    shows: 'An integer calculator: each line in infix notation is converted to reverse Polish notation ' +
           'and evaluated.',
    input: 'expressions, one a line; an empty line ends it',
  },
  {
    name: 'life',
    screen: true,
    shows: 'The Game of Life on a torus that fills the window: cells born in the last generation in ' +
           'light green, older ones in green, and the generation below.',
    input: 'keys: n the next generation, r runs or pauses, the arrows and space toggle a cell, v clears, ' +
           'z a random board, g a glider, q ends it',
  },
  {
    name: 'stops',
    test: true,
    shows: 'The tests\' program: it stops in the way the number it reads names.',
    input: 'a number',
  },
];
