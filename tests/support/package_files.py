"""What the install and the Debian package hold: the package test checks
the install and the package against these lists, the release-file test the
packages in dist/."""

APP_ID = "org.ondavel.Ondavel"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)

EXPECTED_FILES = {
    "usr/bin/ondavel",
    "usr/bin/ondavel-render",
    # The SDL window, loaded only where the native Wayland window does not open.
    "usr/lib/ondavel/ondavel-backend-sdl.so",
    f"usr/share/applications/{APP_ID}.desktop",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml",
    "usr/share/man/man1/ondavel.1.gz",
    "usr/share/man/man1/ondavel-render.1.gz",
} | {f"usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES}
# Only the Debian package holds these: a distribution's tools write their own.
DEB_ONLY_FILES = {
    "usr/share/doc/ondavel/copyright",
    "usr/share/doc/ondavel/changelog.gz",
}
DEB_FILES = EXPECTED_FILES | DEB_ONLY_FILES
