// The programs' documentation pages as HTML for the site, so that the site
// holds them and the pictures they show:
//   node doc_pages.mjs DOCS RUNNING SITE NAME... [-- PAGE...]
// writes SITE/docs/NAME.html from DOCS/NAME.md for each program NAME, and
// so for each PAGE that is no program's (the runtime's, whose table of the
// run-time error numbers the programs' pages link to). A program's section
// "Running it", which gives the shell's commands, becomes the section NAME
// of RUNNING (web/running.md), which says what to do in the program's
// page. A link to another of these pages leads to its HTML page, one to a
// program's page (../NAME.html) stays, and a picture stays as it is (the
// build copies the pictures beside the pages), one to a program's source
// file (../queens/queens.cpp, ../queens/queens.cpp#L70) leads to the site's
// page of that file (../source/queens/queens.cpp.html), which the build
// makes first; a link to a file the site does not hold (another document)
// keeps its text only.
// Each heading has the id that a link to it
// (#the-exit-sequence-and-the-report) names, made from its text as GitHub
// makes it.

import fs from 'node:fs';
import path from 'node:path';
import {Marked} from 'marked';

const [docs, running, site, ...rest] = process.argv.slice(2);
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
      const programPage = /^\.\.\/([a-z]+)\.html(#.*)?$/.exec(href);
      const source = /^\.\.\/([a-z]+\/[A-Za-z0-9_]+\.[ch]pp)(#L[0-9]+)?$/.exec(href);
      if (page && names.includes(page[1])) href = page[1] + '.html' + (page[2] || '');
      else if (programPage && names.includes(programPage[1])) ;
      else if (source && fs.existsSync(path.join(site, 'source', source[1] + '.html'))) {
        href = '../source/' + source[1] + '.html' + (source[2] || '');
      }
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

// The sections of RUNNING, by the program each is named after.
const inPage = new Map();
for (const section of fs.readFileSync(running, 'utf8').split(/^(?=## )/m).slice(1)) {
  const [heading, ...rest] = section.split('\n');
  inPage.set(heading.slice(3).trim(), rest.join('\n'));
}

// The page's section "Running it", up to the next section, with the text
// for the program's page in its place.
function forThePage(name, text) {
  const start = text.search(/^## Running it\n/m);
  if (start < 0) throw new Error(`docs/${name}.md has no section "## Running it" for the site to replace`);
  if (!inPage.has(name)) throw new Error(`${running} has no section "## ${name}": what its page says of running it`);
  const body = start + '## Running it\n'.length;
  const next = text.slice(body).search(/^## /m);
  const end = next < 0 ? text.length : body + next;
  return text.slice(0, body) + inPage.get(name).replace(/\n*$/, '\n\n') + text.slice(end);
}

for (const name of names) {
  const text = fs.readFileSync(path.join(docs, name + '.md'), 'utf8');
  const body = marked.parse(programs.includes(name) ? forThePage(name, text) : text);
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
