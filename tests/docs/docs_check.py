#!/usr/bin/env python3
"""The user's documents name only what exists. Reads the README, the guide,
docs/hosting.md where there is one, and both manual pages, and fails on:

  - a `make` target the Makefile does not have;
  - an option of ondavel-render that its --help does not list, or any option
    of ondavel, which takes none;
  - a file of the repository, or a link (and its #anchor), that is not there;
  - a download name that packaging/release-files.list does not give for this
    version;
  - a file of the page that `make web` did not write (with --web-dir; a
    check of its own, since it needs the page built);
  - the README and the manual pages naming different environment variables
    for ondavel, or different options for ondavel-render.

usage: docs_check.py names --source-dir S --render R --version V
       docs_check.py page-files --source-dir S --web-dir W
"""

import argparse
import os
import re
import subprocess
import sys

SKIP = 77
MARKDOWN = ("README.md", "docs/guide.md", "docs/hosting.md")
PAGES = {"ondavel": "data/man/ondavel.1", "ondavel-render": "data/man/ondavel-render.1"}
PROGRAMS = ("ondavel-render", "ondavel")

# A file of the page: what `make web` writes (ondavel.html, site/..., its manifest and icons).
PAGE_FILE = re.compile(r"^(?:build-web/)?(?:site/)?(?:[\w.<>-]+\.(?:html|js|mjs|wasm|css|webmanifest)|ondavel-\d+\.png)$"
                       r"|^(?:build-web/)?site/$")
DOWNLOAD = re.compile(r"^ondavel[-_](?:\d|<version>)[\w.<>-]*$|^SHA256SUMS$")
ENVIRONMENT = re.compile(r"^[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)*$")
# A media type, as a server's Content-Type names it: no file.
MEDIA_TYPE = re.compile(r"^(?:text|application|image|audio|video|font)/[\w.+-]+$")
# A Windows registry root (HKCU, HKLM): no environment variable.
REGISTRY_ROOT = re.compile(r"^HK(?:CU|LM|CR|U|CC)$")
# Names the zips give files of the repository.
IN_THE_ZIPS = {"LICENSE.txt": "LICENSE", "README.txt": "packaging/windows/README.txt"}
FILE_LIKE = re.compile(r"/|\.(?:md|png|gif|script|list|txt|py|mjs|sh|cpp|h|xml|desktop|cmake|json|in|nsi|[1-9])$")


class Text:
    """A document as code (code spans and code blocks) and links."""

    def __init__(self, path, relative):
        self.path = path
        self.relative = relative
        self.folder = os.path.dirname(relative)
        with open(path, encoding="utf-8") as f:
            self.text = f.read()
        self.spans = []      # (section, code)
        self.commands = []   # (section, line of a code block)
        self.links = []      # target
        self.headings = []
        if path.endswith(".md"):
            self._read_markdown()
        else:
            self._read_roff()

    def _read_markdown(self):
        section, paragraph, fenced = "", [], False
        lines = self.text.splitlines()

        def flush():
            joined = " ".join(paragraph).replace("\\|", "|")
            for m in re.finditer(r"(`+)(.+?)\1", joined):
                self.spans.append((section, m.group(2).strip()))
            for m in re.finditer(r"\]\(([^)\s]+)\)", joined):
                self.links.append(m.group(1))
            paragraph.clear()

        for i, line in enumerate(lines):
            if line.startswith("```"):
                flush()
                fenced = not fenced
                continue
            previous_blank = i == 0 or not lines[i - 1].strip() or lines[i - 1].startswith("    ")
            if fenced or (line.startswith("    ") and previous_blank and not paragraph):
                self.commands.append((section, line.strip()))
                continue
            if line.startswith("#"):
                flush()
                section = line.lstrip("#").strip()
                self.headings.append(section)
            if not line.strip():
                flush()
            else:
                paragraph.append(line)
        flush()

    def _read_roff(self):
        plain = self.text.replace("\\-", "-").replace("\\(aq", "'")
        section = ""
        self.environment = set()
        in_example = False
        previous = ""
        for line in plain.splitlines():
            if line.startswith(".SH"):
                section = line[3:].strip().strip('"')
            elif line.startswith(".EX"):
                in_example = True
            elif line.startswith(".EE"):
                in_example = False
            elif in_example:
                self.commands.append((section, line.strip()))
            else:
                words = re.sub(r"^\.[A-Z]+\s*", "", line)
                for word in re.findall(r"(?<![\w-])(--?[a-z][a-z0-9-]*)", words):
                    self.spans.append((section, word))
                if section == "ENVIRONMENT" and previous == ".TP" and line.startswith(".B "):
                    self.environment.add(line[3:].strip())
            previous = line.strip()


def slug(heading):
    """The anchor GitHub gives a heading."""
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def make_targets(source_dir):
    targets = set()
    with open(os.path.join(source_dir, "Makefile"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^([A-Za-z0-9_.-]+(?:\s+[A-Za-z0-9_.-]+)*)\s*:(?!=)", line)
            if m and not line.startswith((".", "\t")):
                targets.update(m.group(1).split())
    return targets


def help_options(render):
    done = subprocess.run([render, "--help"], capture_output=True, text=True, timeout=30)
    if done.returncode != 0:
        raise SystemExit(f"FAILED: `{render} --help` exits with {done.returncode}")
    return set(re.findall(r"(?<![\w-])(--?[a-z][a-z0-9-]*)", done.stdout))


def release_files(source_dir, version):
    names = set()
    with open(os.path.join(source_dir, "packaging", "release-files.list"), encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if fields:
                names.add(fields[1].replace("VERSION", version))
    return names


def pattern(name):
    """A name with <placeholders> as a regular expression."""
    parts = re.split(r"<[^>]+>", name)
    return re.compile("^" + "[^/]+".join(re.escape(p) for p in parts) + "$")


def matches(name, names):
    if "<" in name:
        return any(pattern(name).match(n) for n in names)
    return name in names


def options_of(command):
    """(program, options) of a command line naming ondavel or ondavel-render
    first, or None."""
    words = command.split()
    for start, word in enumerate(words):
        if word in ("$", "#"):
            continue
        program = os.path.basename(word).removesuffix(".exe")
        if program not in PROGRAMS:
            return None
        options = set()
        for w in words[start + 1:]:
            if w in ("|", "&&", ";", ">"):
                break
            if re.match(r"^--?[a-z]", w):
                options.add(w.split("=", 1)[0])
        return program, options
    return None


def documents(source_dir):
    found = []
    for relative in MARKDOWN + tuple(PAGES.values()):
        path = os.path.join(source_dir, relative)
        if os.path.exists(path):
            found.append(Text(path, relative))
        elif relative != "docs/hosting.md":
            raise SystemExit(f"FAILED: {relative} is missing")
    return found


def option_names(doc, program_of_section):
    """{program: options} that a document names."""
    named = {p: set() for p in PROGRAMS}
    for section, command in doc.commands:
        found = options_of(command)
        if found:
            named[found[0]] |= found[1]
    last = None
    for section, span in doc.spans:
        found = options_of(span)
        if found:
            named[found[0]] |= found[1]
            last = found[0]
            continue
        m = re.match(r"^(--?[a-z][a-z0-9-]*)", span)
        if m and (span.startswith("--") or re.match(r"^-[a-z]$", m.group(1))):
            program = program_of_section(section, last)
            if program:
                named[program].add(m.group(1))
    return named


def check_names(args):
    problems = []
    source_dir = args.source_dir
    targets = make_targets(source_dir)
    render_options = help_options(args.render)
    allowed = {"ondavel-render": render_options, "ondavel": set()}
    downloads = release_files(source_dir, args.version)
    docs = documents(source_dir)
    headings = {d.relative: {slug(h) for h in d.headings} for d in docs if d.path.endswith(".md")}
    counted = {"targets": 0, "options": 0, "files": 0, "links": 0, "downloads": 0}

    def where(doc):
        return doc.relative

    readme_options, readme_environment = None, set()
    for doc in docs:
        if doc.path.endswith(".md"):
            def program_of_section(section, last):
                return last
        else:
            program = [p for p, page in PAGES.items() if page == doc.relative][0]

            def program_of_section(section, last, program=program):
                return program if section in ("SYNOPSIS", "OPTIONS") else None

        # make targets, in code spans and code blocks
        for _, code in doc.spans + doc.commands:
            for m in re.finditer(r"(?:^|[\s(])make((?:\s+[A-Za-z0-9_.=\"'-]+)+)", code):
                for word in m.group(1).split():
                    if "=" in word:
                        continue
                    if not re.match(r"^[a-z][a-z0-9-]*$", word):
                        break
                    counted["targets"] += 1
                    if word not in targets:
                        problems.append(f"{where(doc)}: `make {word}`: the Makefile has no such target")

        # options of either program
        named = option_names(doc, program_of_section)
        for program, options in named.items():
            for option in sorted(options):
                counted["options"] += 1
                if option not in allowed[program]:
                    problems.append(f"{where(doc)}: {program} {option}: not an option of "
                                    f"{program}" + (" (it takes none)" if program == "ondavel"
                                                    else " (ondavel-render --help)"))
        if doc.relative == "README.md":
            readme_options = named["ondavel-render"]
            readme_environment = {span for _, span in doc.spans if ENVIRONMENT.match(span)
                                  and len(span) >= 3 and not REGISTRY_ROOT.match(span)
                                  and not os.path.exists(
                                      os.path.join(source_dir, span)) and span not in downloads}
        if not doc.path.endswith(".md"):
            continue

        # files, downloads and links
        for _, span in doc.spans:
            name = span.rstrip(".,;:")
            if re.search(r"[\s*=\"']", name) or name.startswith(("-", "%", "/", "http")):
                continue
            if re.match(r"^[\w.-]+/$", name) and not os.path.isdir(os.path.join(source_dir, name)):
                continue  # a folder of the reader's own, as `ondavel/` on a web server
            if PAGE_FILE.match(name) or name.startswith(("build", "dist/")):
                continue  # what a build writes: the page's files are checked with page-files
            if DOWNLOAD.match(name):
                counted["downloads"] += 1
                if not matches(name, downloads):
                    problems.append(f"{where(doc)}: `{name}` is not a file of the release "
                                    "(packaging/release-files.list)")
                continue
            if MEDIA_TYPE.match(name) or not FILE_LIKE.search(name):
                continue
            name = IN_THE_ZIPS.get(name, name)
            counted["files"] += 1
            candidates = [os.path.join(source_dir, doc.folder, name), os.path.join(source_dir, name),
                          os.path.join(source_dir, "docs", name)]
            if not any(os.path.exists(c) for c in candidates):
                problems.append(f"{where(doc)}: `{name}`: no such file in the repository")
        for link in doc.links:
            if re.match(r"^[a-z]+:", link):
                continue
            counted["links"] += 1
            target, _, anchor = link.partition("#")
            relative = os.path.normpath(os.path.join(doc.folder, target)) if target else doc.relative
            if not os.path.exists(os.path.join(source_dir, relative)):
                problems.append(f"{where(doc)}: link to {link}: no such file")
            elif anchor and relative in headings and anchor not in headings[relative]:
                problems.append(f"{where(doc)}: link to {link}: {relative} has no such heading")
            elif anchor and relative.endswith(".md") and relative not in headings:
                with open(os.path.join(source_dir, relative), encoding="utf-8") as f:
                    known = {slug(line.lstrip("#")) for line in f if line.startswith("#")}
                if anchor not in known:
                    problems.append(f"{where(doc)}: link to {link}: {relative} has no such heading")

    # The README and the manual pages name the same things for each program.
    pages = {d.relative: d for d in docs}
    page_options = option_names(pages[PAGES["ondavel-render"]],
                                lambda section, last: "ondavel-render"
                                if section in ("SYNOPSIS", "OPTIONS") else None)["ondavel-render"]
    if readme_options != page_options:
        problems.append(f"ondavel-render's options: only in the README {sorted(readme_options - page_options)}, "
                        f"only in ondavel-render(1) {sorted(page_options - readme_options)}")
    page_environment = pages[PAGES["ondavel"]].environment | pages[PAGES["ondavel-render"]].environment
    if readme_environment != page_environment:
        problems.append(f"environment variables: only in the README "
                        f"{sorted(readme_environment - page_environment)}, only in the manual pages "
                        f"{sorted(page_environment - readme_environment)}")

    for problem in problems:
        print(problem, flush=True)
    print(f"read {', '.join(d.relative for d in docs)}: "
          + ", ".join(f"{n} {what}" for what, n in counted.items())
          + f"; environment {' '.join(sorted(page_environment))}", flush=True)
    return 1 if problems else 0


def web_files(web_dir):
    """The page's files as `make web` lists them in files.txt (one a line,
    relative to its folder): a file left behind by an earlier build, with an
    older version's name, is not one of them."""
    with open(os.path.join(web_dir, "files.txt"), encoding="utf-8") as f:
        return {os.path.normpath(line.strip()) for line in f if line.strip()}


def check_page_files(args):
    if not os.path.isfile(os.path.join(args.web_dir, "files.txt")):
        print(f"skipped: no page in {args.web_dir} (make web writes it)", flush=True)
        return SKIP
    written = web_files(args.web_dir)
    names = written | {os.path.basename(p) for p in written} | {"site/", "build-web/site/"}
    problems, counted = [], 0
    for doc in documents(args.source_dir):
        if not doc.path.endswith(".md"):
            continue
        for _, span in doc.spans:
            name = span.rstrip(".,;:")
            if not PAGE_FILE.match(name):
                continue
            counted += 1
            if not matches(name.removeprefix("build-web/"), names):
                problems.append(f"{doc.relative}: `{name}`: make web writes no such file "
                                f"({', '.join(sorted(written))})")
    for problem in problems:
        print(problem, flush=True)
    print(f"{counted} names of the page's files, against {len(written)} files make web wrote",
          flush=True)
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="check", required=True)
    p = sub.add_parser("names")
    p.add_argument("--source-dir", required=True)
    p.add_argument("--render", required=True)
    p.add_argument("--version", required=True)
    p = sub.add_parser("page-files")
    p.add_argument("--source-dir", required=True)
    p.add_argument("--web-dir", required=True)
    args = parser.parse_args()
    code = check_names(args) if args.check == "names" else check_page_files(args)
    print("passed" if code == 0 else "skipped" if code == SKIP else "FAILED", flush=True)
    return code


if __name__ == "__main__":
    sys.exit(main())
