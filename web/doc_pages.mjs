// The programs' documentation pages as HTML for the site, so that the site
// holds them and the pictures they show:
//   node doc_pages.mjs DOCS SITE NAME...
// writes SITE/docs/NAME.html from DOCS/NAME.md for each NAME. A link to
// another of these pages leads to its HTML page and a picture stays as it
// is (the build copies the pictures beside the pages); a link to a file the
// site does not hold (a source file, another document) keeps its text only.

import fs from 'node:fs';
import path from 'node:path';
import {Marked} from 'marked';

const [docs, site, ...names] = process.argv.slice(2);
const out = path.join(site, 'docs');
fs.mkdirSync(out, {recursive: true});

const escape = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

const marked = new Marked({
  renderer: {
    link({href, title, tokens}) {
      const text = this.parser.parseInline(tokens);
      const page = /^([a-z]+)\.md(#.*)?$/.exec(href);
      if (page && names.includes(page[1])) href = page[1] + '.html' + (page[2] || '');
      else if (!/^[a-z]+:/.test(href) && !href.startsWith('#')) return text;
      return `<a href="${escape(href)}"${title ? ` title="${escape(title)}"` : ''}>${text}</a>`;
    },
  },
});

for (const name of names) {
  const body = marked.parse(fs.readFileSync(path.join(docs, name + '.md'), 'utf8'));
  const html = `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${name}</title>
<link rel="stylesheet" href="../style.css">
</head>
<body>
<p><a href="../index.html">All programs</a> · <a href="../${name}.html">Run ${name}</a></p>
${body}</body>
</html>
`;
  fs.writeFileSync(path.join(out, name + '.html'), html);
}
