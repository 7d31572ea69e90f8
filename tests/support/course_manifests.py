"""The course packages' manifests against the rules of their standards, as
their texts state them (no schema is read):

- a SCORM 1.2 package: the Content Aggregation Model's content package, IMS
  Content Packaging 1.1.2 with ADL's extension (adlcp) of SCORM 1.2;
- an IMS Common Cartridge 1.1: its content-packaging profile.

Each check takes the package's entries ({name: bytes}) and gives the list of
what is wrong, empty when nothing is. Both also hold the rules of hosting the
page on a course platform: no inline script or style in a launch page, no
web app manifest and no service worker (the page's script registers a worker
only when its document links a web app manifest).
"""

import fnmatch
import json
import re
import xml.etree.ElementTree as ET

SCORM_CP = "http://www.imsproject.org/xsd/imscp_rootv1p1p2"
SCORM_ADLCP = "http://www.adlnet.org/xsd/adlcp_rootv1p2"
CC_CP = "http://www.imsglobal.org/xsd/imsccv1p1/imscp_v1p1"
CC_LOM = "http://ltsc.ieee.org/xsd/imsccv1p1/LOM/manifest"
MANIFEST = "imsmanifest.xml"
TITLE = "Ondavel"

# An XML identifier (xs:ID, an NCName), ASCII letters being all a package needs.
NCNAME = re.compile(r"^[A-Za-z_][A-Za-z0-9._-]*$")
# The installable page's own files: its manifest, the manifest's icons and
# the service worker.
WEB_APP_NAMES = ("*.webmanifest", "*manifest*.json", "ondavel-[0-9]*.png", "sw.js", "*[-_.]sw.js",
                 "*worker*.js", "*worker*.mjs")
MANIFEST_LINK = re.compile(r"""<link\b[^>]*\brel\s*=\s*["']?manifest\b""", re.I)
# Scripts and comments are not markup: the one-file page's script speaks of
# that link.
NOT_MARKUP = re.compile(r"<script\b[^>]*>.*?</script\s*>|<!--.*?-->", re.I | re.S)


def _children(element, ns, name):
    return element.findall(f"{{{ns}}}{name}")


def _text(element, ns, name):
    found = element.find(f"{{{ns}}}{name}")
    return None if found is None else (found.text or "").strip()


def _common(entries, ns, schema, version, problems):
    """The rules both packages share; the manifest's root, or None."""
    for name in entries:
        if name.startswith("/") or "\\" in name or ".." in name.split("/") or name.endswith("/"):
            problems.append(f"entry {name!r}: not a plain relative file name")
    if MANIFEST not in entries:
        problems.append(f"no {MANIFEST} at the package's root")
        return None
    try:
        root = ET.fromstring(entries[MANIFEST])
    except ET.ParseError as error:
        problems.append(f"{MANIFEST} is not well-formed XML: {error}")
        return None
    if root.tag != f"{{{ns}}}manifest":
        problems.append(f"the root element is {root.tag}, not {{{ns}}}manifest")
        return None
    for element in root.iter():
        if not element.tag.startswith("{"):
            problems.append(f"element <{element.tag}> is in no namespace")
    identifiers = [e.get("identifier") for e in root.iter() if e.get("identifier") is not None]
    if root.get("identifier") is None:
        problems.append("the manifest has no identifier")
    for identifier in identifiers:
        if not NCNAME.match(identifier):
            problems.append(f"identifier {identifier!r} is not an XML identifier")
    duplicates = sorted({i for i in identifiers if identifiers.count(i) > 1})
    if duplicates:
        problems.append(f"identifiers used twice: {duplicates}")

    metadata = _children(root, ns, "metadata")
    if len(metadata) != 1:
        problems.append(f"{len(metadata)} <metadata> in the manifest, not 1")
    else:
        for name, wanted in (("schema", schema), ("schemaversion", version)):
            found = _text(metadata[0], ns, name)
            if found != wanted:
                problems.append(f"<{name}> is {found!r}, not {wanted!r}")
    for name in ("organizations", "resources"):
        if len(_children(root, ns, name)) != 1:
            problems.append(f"not one <{name}>")
    return root


def _resource(root, ns, entries, problems):
    """The one resource: webcontent, its href one of its files, and its files
    exactly the package's other entries. Gives the resource, or None."""
    resources = root.findall(f"{{{ns}}}resources/{{{ns}}}resource")
    if len(resources) != 1:
        problems.append(f"{len(resources)} resources, not 1")
        return None
    resource = resources[0]
    if resource.get("type") != "webcontent":
        problems.append(f"the resource's type is {resource.get('type')!r}, not 'webcontent'")
    files = [f.get("href") for f in _children(resource, ns, "file")]
    for href in files:
        if href is None or re.match(r"^[a-z][a-z0-9+.-]*:|^/", href, re.I) or ".." in href.split("/"):
            problems.append(f"<file href={href!r}>: not a file of the package")
    if len(set(files)) != len(files):
        problems.append(f"files listed twice: {sorted({f for f in files if files.count(f) > 1})}")
    held = set(entries) - {MANIFEST}
    if set(files) != held:
        problems.append(f"<file> elements against the package: not listed {sorted(held - set(files))}, "
                        f"listed but not in it {sorted(set(files) - held)}")
    if resource.get("href") not in files:
        problems.append(f"the resource's href {resource.get('href')!r} is not one of its files")
    return resource


def _item(item, ns, resource, problems, where):
    if _text(item, ns, "title") != TITLE:
        problems.append(f"{where}: title {_text(item, ns, 'title')!r}, not {TITLE!r}")
    if resource is not None and item.get("identifierref") != resource.get("identifier"):
        problems.append(f"{where}: identifierref {item.get('identifierref')!r} is not the resource "
                        f"{resource.get('identifier')!r}")
    if item.get("isvisible") not in (None, "true", "false"):
        problems.append(f"{where}: isvisible is {item.get('isvisible')!r}")


def _no_web_app(entries, problems):
    for name, body in entries.items():
        base = name.rsplit("/", 1)[-1]
        if any(fnmatch.fnmatch(base, p) for p in WEB_APP_NAMES):
            problems.append(f"{name}: a web app's file (manifest, its icon or service worker)")
        elif base.endswith(".json"):
            try:
                if "start_url" in json.loads(body):
                    problems.append(f"{name}: a web app manifest")
            except (ValueError, TypeError):
                pass
        if base.endswith((".html", ".htm")) and MANIFEST_LINK.search(
                NOT_MARKUP.sub("", body.decode("utf-8", "replace"))):
            problems.append(f"{name} links a web app manifest")


def check_scorm12(entries):
    problems = []
    ns = SCORM_CP
    root = _common(entries, ns, "ADL SCORM", "1.2", problems)
    if root is None:
        return problems
    resource = _resource(root, ns, entries, problems)
    if resource is not None and resource.get(f"{{{SCORM_ADLCP}}}scormtype") != "sco":
        problems.append(f"adlcp:scormtype is {resource.get(f'{{{SCORM_ADLCP}}}scormtype')!r}, not 'sco'")

    organizations = root.find(f"{{{ns}}}organizations")
    found = [] if organizations is None else _children(organizations, ns, "organization")
    if len(found) != 1:
        problems.append(f"{len(found)} organizations, not 1")
    elif organizations.get("default") != found[0].get("identifier"):
        problems.append(f"the default organization {organizations.get('default')!r} is not the "
                        f"organization {found[0].get('identifier')!r}")
    else:
        items = _children(found[0], ns, "item")
        if len(items) != 1 or items[0].find(f"{{{ns}}}item") is not None:
            problems.append("the organization does not hold exactly one item")
        else:
            _item(items[0], ns, resource, problems, "the item")

    if resource is not None and resource.get("href") in entries:
        launch = entries[resource.get("href")].decode("utf-8", "replace")
        if re.search(r"<script(?![^>]*\bsrc=)[^>]*>", launch) or re.search(r"<style\b|\sstyle\s*=", launch):
            problems.append("the launch page has an inline script or style")
        for src in re.findall(r"""<script\b[^>]*\bsrc=["']([^"']+)["']""", launch):
            if src not in entries:
                problems.append(f"the launch page's script {src} is not in the package")
    _no_web_app(entries, problems)
    return problems


def check_cartridge(entries):
    problems = []
    ns = CC_CP
    root = _common(entries, ns, "IMS Common Cartridge", "1.1.0", problems)
    if root is None:
        return problems
    for element in root.iter():
        if element.tag.startswith("{") and element.tag[1:].split("}")[0] not in (CC_CP, CC_LOM):
            problems.append(f"<{element.tag}>: not of Common Cartridge 1.1")
        if element.get("isvisible") is not None or element.get("parameters") is not None:
            problems.append(f"<{element.tag}>: isvisible and parameters are not of the profile")
    resource = _resource(root, ns, entries, problems)
    organizations = root.find(f"{{{ns}}}organizations")
    found = [] if organizations is None else _children(organizations, ns, "organization")
    if len(found) != 1:
        problems.append(f"{len(found)} organizations, not 1")
    elif found[0].get("structure") != "rooted-hierarchy":
        problems.append(f"structure {found[0].get('structure')!r}, not 'rooted-hierarchy'")
    else:
        roots = _children(found[0], ns, "item")
        if len(roots) != 1:
            problems.append(f"{len(roots)} root items, not 1")
        elif roots[0].get("identifierref") is not None or roots[0].find(f"{{{ns}}}title") is not None:
            problems.append("the root item refers to a resource or has a title")
        else:
            items = _children(roots[0], ns, "item")
            if len(items) != 1:
                problems.append(f"the root item holds {len(items)} items, not 1")
            else:
                _item(items[0], ns, resource, problems, "the item")
    _no_web_app(entries, problems)
    return problems
