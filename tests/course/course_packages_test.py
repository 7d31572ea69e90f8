#!/usr/bin/env python3
"""The course packages that `make web` writes (the SCORM 1.2 package and the
Common Cartridge) against their standards' rules (course_manifests.py in
tests/support/), and the same rules against a table of packages with one
fault each, every one of which they must name: a check that passes
everything would pass the packages too.

usage: course_packages_test.py --scorm12 ZIP --cartridge IMSCC
"""

import argparse
import sys
import zipfile

from course_manifests import check_cartridge, check_scorm12


def read(path):
    with zipfile.ZipFile(path) as z:
        return {i.filename: z.read(i) for i in z.infolist()}


def replaced(entries, name, old, new):
    """The entries with `old` in `name` replaced by `new` (which must be there)."""
    body = entries[name].decode()
    if old not in body:
        raise AssertionError(f"fixture: {old!r} is not in {name}")
    return {**entries, name: body.replace(old, new, 1).encode()}


def with_file(entries, name, body, listed):
    changed = {**entries, name: body}
    if listed:
        changed = replaced(changed, "imsmanifest.xml", "</resource>", f'  <file href="{name}"/>\n    </resource>')
    return changed


M = "imsmanifest.xml"
SCORM_FAULTS = [
    ("a file in the package that the manifest does not list",
     lambda e: with_file(e, "notes.txt", b"x", listed=False), "not listed ['notes.txt']"),
    ("a listed file the package lacks",
     lambda e: {n: b for n, b in e.items() if n != "scorm12.js"}, "not in it ['scorm12.js']"),
    ("no manifest at the root",
     lambda e: {("package/" + n if n == M else n): b for n, b in e.items()}, "no imsmanifest.xml"),
    ("SCORM 2004's schema version", lambda e: replaced(e, M, "<schemaversion>1.2<", "<schemaversion>2004 3rd Edition<"),
     "<schemaversion>"),
    ("another schema", lambda e: replaced(e, M, "ADL SCORM", "IMS Content"), "<schema>"),
    ("SCORM 2004's content-packaging namespace",
     lambda e: replaced(e, M, "http://www.imsproject.org/xsd/imscp_rootv1p1p2",
                        "http://www.imsglobal.org/xsd/imscp_v1p1"), "root element"),
    ("an asset, not a SCO", lambda e: replaced(e, M, 'adlcp:scormtype="sco"', 'adlcp:scormtype="asset"'),
     "scormtype"),
    ("scormtype outside ADL's namespace",
     lambda e: replaced(e, M, "http://www.adlnet.org/xsd/adlcp_rootv1p2", "http://www.adlnet.org/xsd/adlcp_v1p3"),
     "scormtype"),
    ("a resource of another type", lambda e: replaced(e, M, 'type="webcontent"', 'type="imsqti_xmlv1p2"'),
     "'webcontent'"),
    ("the item refers to no resource", lambda e: replaced(e, M, 'identifierref="ondavel-sco"', 'identifierref="other"'),
     "identifierref"),
    ("the default organization is not there", lambda e: replaced(e, M, 'default="ondavel-organization"', 'default="x"'),
     "default organization"),
    ("an identifier used twice", lambda e: replaced(e, M, 'identifier="ondavel-item"', 'identifier="ondavel-sco"'),
     "used twice"),
    ("an identifier that is not an XML identifier",
     lambda e: replaced(e, M, 'identifier="ondavel-item"', 'identifier="1 item"'),
     "not an XML identifier"),
    ("the item's title", lambda e: replaced(e, M, "<title>Ondavel</title>\n      </item>", "<title>Lesson</title>\n      </item>"),
     "title"),
    ("the launch page not among the files", lambda e: replaced(e, M, 'href="index.html">', 'href="start.html">'),
     "href 'start.html'"),
    ("a file outside the package", lambda e: replaced(e, M, '<file href="LICENSE.txt"/>', '<file href="../LICENSE.txt"/>'),
     "not a file of the package"),
    ("a manifest that is not XML", lambda e: replaced(e, M, "</manifest>", "</manifes>"), "well-formed"),
    ("the launch page links a web app manifest",
     lambda e: replaced(e, "index.html", "<title>", '<link rel="manifest" href="app.webmanifest">\n<title>'),
     "links a web app manifest"),
    ("an inline script in the launch page",
     lambda e: replaced(e, "index.html", "</head>", "<script>start()</script>\n</head>"), "inline script"),
    ("an inline style in the launch page",
     lambda e: replaced(e, "index.html", "<canvas ", '<canvas style="width: 1px" '), "inline script or style"),
    ("a script of the launch page not in the package",
     lambda e: replaced(e, "index.html", 'src="scorm12.js"', 'src="api.js"'), "api.js"),
    ("the web app manifest in the package, listed",
     lambda e: with_file(e, "ondavel.webmanifest", b'{"start_url": "."}', listed=True), "web app"),
    ("the service worker in the package, listed",
     lambda e: with_file(e, "service-worker.js", b"self.addEventListener('fetch', () => {});",
                         listed=True), "service worker"),
    ("a web app manifest by another name",
     lambda e: with_file(e, "app.json", b'{"name": "x", "start_url": "/"}', listed=True), "web app manifest"),
]

CARTRIDGE_FAULTS = [
    ("a file in the cartridge that the manifest does not list",
     lambda e: with_file(e, "extra.html", b"<p>", listed=False), "not listed ['extra.html']"),
    ("a listed file the cartridge lacks",
     lambda e: {n: b for n, b in e.items() if n != "ondavel.html"}, "not in it ['ondavel.html']"),
    ("Common Cartridge 1.3's namespace",
     lambda e: replaced(e, M, "http://www.imsglobal.org/xsd/imsccv1p1/imscp_v1p1",
                        "http://www.imsglobal.org/xsd/imsccv1p3/imscp_v1p1"), "root element"),
    ("another schema version", lambda e: replaced(e, M, "<schemaversion>1.1.0<", "<schemaversion>1.3.0<"),
     "<schemaversion>"),
    ("another schema", lambda e: replaced(e, M, "<schema>IMS Common Cartridge<", "<schema>IMS Content<"),
     "<schema>"),
    ("a structure that is not a rooted hierarchy", lambda e: replaced(e, M, 'structure="rooted-hierarchy"', ""),
     "rooted-hierarchy"),
    ("the item directly under the organization, no root",
     lambda e: replaced(replaced(e, M, '<item identifier="ondavel-root">', ""), M, "</item>\n      </item>", "</item>"),
     "the root item refers to a resource or has a title"),
    ("two root items",
     lambda e: replaced(e, M, "</organization>", '  <item identifier="second"/>\n    </organization>'),
     "2 root items"),
    ("a resource of another type", lambda e: replaced(e, M, 'type="webcontent"', 'type="imsdt_xmlv1p1"'),
     "'webcontent'"),
    ("the item refers to no resource",
     lambda e: replaced(e, M, 'identifierref="ondavel-page"', 'identifierref="ondavel-root"'), "identifierref"),
    ("isvisible, which the profile removed",
     lambda e: replaced(e, M, 'identifierref="ondavel-page"', 'identifierref="ondavel-page" isvisible="true"'),
     "isvisible"),
    ("LOM of another version",
     lambda e: replaced(e, M, "http://ltsc.ieee.org/xsd/imsccv1p1/LOM/manifest",
                        "http://ltsc.ieee.org/xsd/imsccv1p3/LOM/manifest"), "not of Common Cartridge 1.1"),
    ("the page links a web app manifest",
     lambda e: replaced(e, "ondavel.html", "<title>", '<link rel="manifest" href="m.webmanifest"><title>'),
     "links a web app manifest"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scorm12", required=True)
    parser.add_argument("--cartridge", required=True)
    args = parser.parse_args()
    failed = []
    for what, path, check, faults in (("SCORM 1.2", args.scorm12, check_scorm12, SCORM_FAULTS),
                                      ("Common Cartridge", args.cartridge, check_cartridge, CARTRIDGE_FAULTS)):
        entries = read(path)
        problems = check(entries)
        if problems:
            failed.append(f"{path}: " + "; ".join(problems))
        else:
            print(f"{path}: {len(entries)} entries; the manifest holds to the rules", flush=True)
        missed = 0
        for name, fault, wanted in faults:
            found = check(fault(entries))
            if not any(wanted in p for p in found):
                missed += 1
                failed.append(f"{what}, {name}: not reported (wanted {wanted!r}, got {found})")
        print(f"{what}: {len(faults) - missed} of {len(faults)} faults reported", flush=True)
    for line in failed:
        print(f"FAILED: {line}", file=sys.stderr, flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
