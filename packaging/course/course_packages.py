#!/usr/bin/env python3
"""Writes the page as the two packages course platforms import, from what
`make web` wrote into WEB (its files.txt, ondavel.html and site/):

  OUT/ondavel-VERSION-scorm12.zip   a SCORM 1.2 package: one SCO, the page
                                    of site/ with a launch page that talks
                                    to the platform (scorm12.js)
  OUT/ondavel-VERSION.imscc         an IMS Common Cartridge 1.1: one web
                                    page, the one file ondavel.html

Each holds imsmanifest.xml at its root, whose <file> elements list every
other file it holds, and the licence (LICENSE.txt). The folders they are
made from stay beside them (OUT/course/scorm12/, OUT/course/cartridge/).
The zips are the same bytes on every run (packaging/zip_folder.py:
SOURCE_DATE_EPOCH, sorted names).

Neither carries the web app's manifest or its service worker: a worker must
never be registered on a course platform's origin, and the page's script
registers one only when its document links a web app manifest, which the
launch page and the one file never do.

usage: course_packages.py --web-dir WEB --out-dir OUT --version V --licence LICENSE
"""

import argparse
import fnmatch
import os
import re
import shutil
import sys
from xml.sax.saxutils import escape, quoteattr

# zip_folder.py beside this folder; no bytecode written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zip_folder import write_zip  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# The files of site/ that only an installed web app uses, left out of the
# SCORM package by name: the web app manifest, its icons and the service
# worker.
WEB_APP_ONLY = ("*.webmanifest", "*manifest*.json", "ondavel-[0-9]*.png", "sw.js", "*[-_.]sw.js",
                "*worker*.js", "*worker*.mjs")

LAUNCH_SCRIPT = "scorm12.js"
LICENCE = "LICENSE.txt"
TITLE = "Ondavel"
DESCRIPTION = "Five sine harmonics and their sum: Fourier synthesis by dragging."


class Refused(Exception):
    pass


def page_files(web_dir):
    with open(os.path.join(web_dir, "files.txt"), encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip()]


def links_manifest(page):
    """Whether the page's markup has a <link rel="manifest">; the text of its
    scripts and comments (the one-file page's script speaks of that link)
    is not markup."""
    markup = re.sub(r"<script\b[^>]*>.*?</script\s*>|<!--.*?-->", "", page, flags=re.I | re.S)
    return re.search(r"""<link\b[^>]*\brel\s*=\s*["']?manifest\b""", markup, flags=re.I) is not None


def launch_page(site_page):
    """The SCO's launch page: site/'s index.html, without a link to a web app
    manifest, with scorm12.js as its first script."""
    page = re.sub(r"""<link\b[^>]*\brel\s*=\s*["']?manifest\b[^>]*>\n?""", "", site_page, flags=re.I)
    first = re.search(r"<script\b", page)
    if not first:
        raise Refused("site/index.html has no script")
    page = page[:first.start()] + f'<script src="{LAUNCH_SCRIPT}"></script>\n' + page[first.start():]
    # The hosting rules: no inline script, no inline style.
    if re.search(r"<script(?![^>]*\bsrc=)[^>]*>", page) or re.search(r"<style\b|\sstyle\s*=", page):
        raise Refused("site/index.html has an inline script or style")
    return page


def file_elements(names, indent):
    return "\n".join(f"{indent}<file href={quoteattr(n)}/>" for n in sorted(names))


def scorm_manifest(version, launch, names):
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<manifest identifier="org.ondavel.Ondavel.scorm12" version={quoteattr(version)}
          xmlns="http://www.imsproject.org/xsd/imscp_rootv1p1p2"
          xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_rootv1p2">
  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>1.2</schemaversion>
  </metadata>
  <organizations default="ondavel-organization">
    <organization identifier="ondavel-organization">
      <title>{escape(TITLE)}</title>
      <item identifier="ondavel-item" identifierref="ondavel-sco" isvisible="true">
        <title>{escape(TITLE)}</title>
      </item>
    </organization>
  </organizations>
  <resources>
    <resource identifier="ondavel-sco" type="webcontent" adlcp:scormtype="sco" href={quoteattr(launch)}>
{file_elements(names, "      ")}
    </resource>
  </resources>
</manifest>
"""


def cartridge_manifest(version, page, names):
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<manifest identifier="org.ondavel.Ondavel.cartridge" version={quoteattr(version)}
          xmlns="http://www.imsglobal.org/xsd/imsccv1p1/imscp_v1p1"
          xmlns:lomimscc="http://ltsc.ieee.org/xsd/imsccv1p1/LOM/manifest">
  <metadata>
    <schema>IMS Common Cartridge</schema>
    <schemaversion>1.1.0</schemaversion>
    <lomimscc:lom>
      <lomimscc:general>
        <lomimscc:title>
          <lomimscc:string language="en">{escape(TITLE)}</lomimscc:string>
        </lomimscc:title>
        <lomimscc:description>
          <lomimscc:string language="en">{escape(DESCRIPTION)}</lomimscc:string>
        </lomimscc:description>
      </lomimscc:general>
    </lomimscc:lom>
  </metadata>
  <organizations>
    <organization identifier="ondavel-organization" structure="rooted-hierarchy">
      <item identifier="ondavel-root">
        <item identifier="ondavel-item" identifierref="ondavel-page">
          <title>{escape(TITLE)}</title>
        </item>
      </item>
    </organization>
  </organizations>
  <resources>
    <resource identifier="ondavel-page" type="webcontent" href={quoteattr(page)}>
{file_elements(names, "      ")}
    </resource>
  </resources>
</manifest>
"""


def stage(folder, files, manifest):
    """A fresh folder with `files` ({name: path or text}) and the manifest;
    returns {name: path} of everything in it."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    staged = {}
    for name, source in {**files, "imsmanifest.xml": manifest}.items():
        target = os.path.join(folder, name)
        if isinstance(source, str):
            with open(target, "w", encoding="utf-8", newline="\n") as f:
                f.write(source)
        else:
            shutil.copyfile(source[0], target)
        staged[name] = target
    return staged


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--web-dir", required=True)
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--licence", required=True)
    args = parser.parse_args()
    web, out = args.web_dir, args.out_dir

    try:
        listed = page_files(web)
        site = [n.removeprefix("site/") for n in listed if n.startswith("site/")]
        if "index.html" not in site or "ondavel.html" not in listed:
            raise Refused(f"{web}/files.txt lists no site/index.html or ondavel.html")
        with open(os.path.join(web, "site", "index.html"), encoding="utf-8") as f:
            launch = launch_page(f.read())
        sco = {n: (os.path.join(web, "site", n),) for n in site
               if n != "index.html" and not any(fnmatch.fnmatch(n, p) for p in WEB_APP_ONLY)}
        sco.update({"index.html": launch, LAUNCH_SCRIPT: (os.path.join(HERE, LAUNCH_SCRIPT),),
                    LICENCE: (args.licence,)})
        cartridge = {"ondavel.html": (os.path.join(web, "ondavel.html"),), LICENCE: (args.licence,)}
        with open(cartridge["ondavel.html"][0], encoding="utf-8") as f:
            if links_manifest(f.read()):
                raise Refused("ondavel.html links a web app manifest")
    except (OSError, Refused) as problem:
        sys.exit(f"course_packages: {problem}")

    packages = (
        (f"ondavel-{args.version}-scorm12.zip", "scorm12",
         sco, scorm_manifest(args.version, "index.html", sco)),
        (f"ondavel-{args.version}.imscc", "cartridge",
         cartridge, cartridge_manifest(args.version, "ondavel.html", cartridge)),
    )
    for name, folder, files, manifest in packages:
        staged = stage(os.path.join(out, "course", folder), files, manifest)
        write_zip(os.path.join(out, name), "", staged)
        print(f"{os.path.basename(os.path.normpath(out))}/{name}: {', '.join(sorted(staged))}")


if __name__ == "__main__":
    main()
