#!/usr/bin/env python3
"""Makes the demo world's application update: the package folder (out/app)
as a ZIP whose application.xml says VERSION, the archive the updater unpacks
beside the package and swaps in. The package's code keys stay out: the
updater keeps the installed ones. Entries are sorted and dated alike, so the
same package gives the same bytes.

    update_package.py PACKAGE_DIR VERSION OUTPUT.zip
"""
import os
import re
import sys
import zipfile

KEEP_OUT = {"code-keys.txt"}
DATE = (2024, 1, 1, 0, 0, 0)


def entry(name, data, folder=False):
    info = zipfile.ZipInfo(name + ("/" if folder else ""), DATE)
    info.external_attr = (0o40755 if folder else 0o100644) << 16
    info.compress_type = zipfile.ZIP_STORED if folder else zipfile.ZIP_DEFLATED
    return info, data


def entries(package, version):
    for root, dirs, files in os.walk(package):
        dirs.sort()
        relative = os.path.relpath(root, package).replace(os.sep, "/")
        if relative != ".":
            yield entry(relative, b"", folder=True)
        for name in sorted(files):
            path = name if relative == "." else relative + "/" + name
            if path in KEEP_OUT:
                continue
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            if path == "application.xml":
                text, n = re.subn(rb"<versionNumber>[^<]*</versionNumber>",
                                  b"<versionNumber>" + version.encode() + b"</versionNumber>", data)
                if n != 1:
                    sys.exit(f"update_package.py: no single <versionNumber> in {package}/application.xml")
                data = text
            yield entry(path, data)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    package, version, output = sys.argv[1:]
    if not os.path.isfile(os.path.join(package, "application.xml")):
        sys.exit(f"update_package.py: {package} holds no application.xml")
    partial = output + ".part"
    with zipfile.ZipFile(partial, "w") as archive:
        for info, data in entries(package, version):
            archive.writestr(info, data)
    os.replace(partial, output)


if __name__ == "__main__":
    main()
