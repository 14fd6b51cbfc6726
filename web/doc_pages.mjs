// The programs' documentation pages as HTML for the site, so that the site
// holds them and the pictures they show:
//   node doc_pages.mjs DOCS RUNNING STOPS SITE NAME... [-- PAGE...]
// writes SITE/docs/NAME.html from DOCS/NAME.md for each program NAME, and
// so for each PAGE that is no program's (the runtime's, whose table of the
// run-time error numbers the programs' pages link to). A program's sections
// "Running it" and "Error stops", which give the shell's commands, become
// the section NAME of RUNNING (web/running.md) and of STOPS
// (web/stops.md), which say what to do in the program's page. A link to another of these pages leads to its HTML page, one to a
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

const [docs, running, stops, site, ...rest] = process.argv.slice(2);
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

// The sections of a file such as RUNNING, by the program each is named
// after.
function sectionsOf(file) {
  const sections = new Map();
  for (const section of fs.readFileSync(file, 'utf8').split(/^(?=## )/m).slice(1)) {
    const [heading, ...rest] = section.split('\n');
    sections.set(heading.slice(3).trim(), rest.join('\n'));
  }
  return sections;
}
// Each section of a program's page that the site replaces, with the file
// of the texts in its place and what they say.
const replaced = [
  {heading: 'Running it', file: running, sections: sectionsOf(running), says: 'of running it'},
  {heading: 'Error stops', file: stops, sections: sectionsOf(stops), says: 'of its error stops'},
];

// The page's sections that the site replaces, each up to the next section,
// with the text for the program's page in its place.
function forThePage(name, text) {
  for (const {heading, file, sections, says} of replaced) {
    const start = text.search(new RegExp(`^## ${heading}\n`, 'm'));
    if (start < 0) throw new Error(`docs/${name}.md has no section "## ${heading}" for the site to replace`);
    if (!sections.has(name)) throw new Error(`${file} has no section "## ${name}": what its page says ${says}`);
    const body = start + `## ${heading}\n`.length;
    const next = text.slice(body).search(/^## /m);
    const end = next < 0 ? text.length : body + next;
    text = text.slice(0, body) + '\n' + sections.get(name).replace(/^\n*/, '').replace(/\n*$/, '\n\n') + text.slice(end);
  }
  return text;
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
