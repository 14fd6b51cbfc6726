// The programs' source files as pages of the site, with line numbers, so
// that a report's "line 70 of queens/queens.cpp" can be looked up there:
//   node source_pages.mjs ROOT SITE FILE...
// writes SITE/source/FILE.html for each FILE (NAME/FILE of the program NAME,
// as the reports name it) of the tree at ROOT. Each line has the id that a
// link to it names (queens/queens.cpp.html#L70), as on GitHub, and its number
// is that link.

import fs from 'node:fs';
import path from 'node:path';

const [root, site, ...files] = process.argv.slice(2);

const escape = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

for (const file of files) {
  const [name] = file.split('/');
  const text = fs.readFileSync(path.join(root, file), 'utf8');
  const lines = text.replace(/\n$/, '').split('\n');
  const width = String(lines.length).length;
  const numbered = lines.map((line, i) =>
    `<span class="line" id="L${i + 1}"><a class="number" href="#L${i + 1}">${String(i + 1).padStart(width)}</a> ` +
    `${escape(line.replace(/\r$/, ''))}</span>`).join('\n');
  const up = '../'.repeat(file.split('/').length);
  const html = `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escape(file)}</title>
<link rel="stylesheet" href="${up}style.css">
</head>
<body>
<p><a href="${up}index.html">All programs</a> · <a href="${up}${name}.html">Run ${name}</a> · <a href="${up}docs/${name}.html">About ${name}</a></p>
<h1>${escape(file)}</h1>
<pre class="source"><code>${numbered}
</code></pre>
</body>
</html>
`;
  fs.mkdirSync(path.dirname(path.join(site, 'source', file)), {recursive: true});
  fs.writeFileSync(path.join(site, 'source', file + '.html'), html);
}
