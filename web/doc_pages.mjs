// The programs' documentation pages as HTML for the site, so that the site
// holds them and the pictures they show:
//   node doc_pages.mjs DOCS RUNNING SITE NAME...
// writes SITE/docs/NAME.html from DOCS/NAME.md for each NAME. The page's
// section "Running it", which gives the shell's commands, becomes the
// section NAME of RUNNING (web/running.md), which says what to do in the
// program's page. A link to another of these pages leads to its HTML page,
// one to a program's page (../NAME.html) stays, and a picture stays as it
// is (the build copies the pictures beside the pages); a link to a file the
// site does not hold (a source file, another document) keeps its text only.

import fs from 'node:fs';
import path from 'node:path';
import {Marked} from 'marked';

const [docs, running, site, ...names] = process.argv.slice(2);
const out = path.join(site, 'docs');
fs.mkdirSync(out, {recursive: true});

const escape = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

const marked = new Marked({
  renderer: {
    link({href, title, tokens}) {
      const text = this.parser.parseInline(tokens);
      const page = /^([a-z]+)\.md(#.*)?$/.exec(href);
      const programPage = /^\.\.\/([a-z]+)\.html(#.*)?$/.exec(href);
      if (page && names.includes(page[1])) href = page[1] + '.html' + (page[2] || '');
      else if (programPage && names.includes(programPage[1])) ;
      else if (!/^[a-z]+:/.test(href) && !href.startsWith('#')) return text;
      return `<a href="${escape(href)}"${title ? ` title="${escape(title)}"` : ''}>${text}</a>`;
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
  const body = marked.parse(forThePage(name, fs.readFileSync(path.join(docs, name + '.md'), 'utf8')));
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
