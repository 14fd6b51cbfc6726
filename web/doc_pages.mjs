// The programs' documentation pages as HTML for the site, so that the site
// holds them and the pictures they show:
//   node doc_pages.mjs DOCS SITE NAME... [-- PAGE...]
// writes SITE/docs/NAME.html from DOCS/NAME.md for each program NAME, and
// so for each PAGE that is no program's (the runtime's, whose table of the
// run-time error numbers the programs' pages link to). A link to another of
// these pages leads to its HTML page and a picture stays as it is (the
// build copies the pictures beside the pages); a link to a file the site
// does not hold (a source file, another document) keeps its text only. Each
// heading has the id that a link to it (#the-exit-sequence-and-the-report)
// names, made from its text as GitHub makes it.

import fs from 'node:fs';
import path from 'node:path';
import {Marked} from 'marked';

const [docs, site, ...rest] = process.argv.slice(2);
const programs = rest.includes('--') ? rest.slice(0, rest.indexOf('--')) : rest;
const names = rest.filter((n) => n !== '--');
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
    heading({tokens, depth}) {
      const text = this.parser.parseInline(tokens);
      const plain = text.replace(/<[^>]*>/g, '').replace(/&[a-z]+;|&#[0-9]+;/g, '');
      const id = plain.toLowerCase().replace(/[^\p{L}\p{N} _-]/gu, '').replace(/ /g, '-');
      return `<h${depth} id="${escape(id)}">${text}</h${depth}>\n`;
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
<p><a href="../index.html">All programs</a>${programs.includes(name) ? ` · <a href="../${name}.html">Run ${name}</a>` : ''}</p>
${body}</body>
</html>
`;
  fs.writeFileSync(path.join(out, name + '.html'), html);
}
