#!/usr/bin/env python3
"""Runs scripts/check-includes on small trees built here: a tree that keeps
the order passes, and each planted wrong include fails, naming its line."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../scripts/check-includes")

# A small tree that keeps the order: every file and what it includes.
GOOD = {
    "platform/core/Object.h": [],
    "platform/geom/Geom.h": ['"platform/core/Object.h"'],
    "platform/util/Text.h": ['"platform/core/Object.h"', "<string>"],
    "platform/render/Pixel.h": ['"platform/geom/Geom.h"'],
    "platform/display/Sprite.h": ['"platform/render/Pixel.h"', '"Local.h"'],
    "platform/display/Local.h": [],
    "platform/host/Host.cpp": ['"platform/display/Sprite.h"'],
    "launcher/Tela.cpp": ['"platform/host/Host.cpp"', '"launcher/Regras.h"'],
    "launcher/Regras.h": [],
    "framework/core/Disposeable.h": ['"platform/core/Object.h"'],
    "framework/utils/ObjectUtils.cpp": ['"framework/core/Disposeable.h"'],
    "framework/loader/Queue.cpp": ['"framework/utils/ObjectUtils.cpp"', '"framework/core/Disposeable.h"'],
    "framework/ui/Layer.h": ['"platform/display/Sprite.h"', '"framework/loader/Queue.cpp"'],
    "framework/ui/controls/Button.h": ['"framework/ui/Layer.h"', '"framework/ui/core/Component.h"'],
    "framework/ui/core/Component.h": ['"framework/utils/ObjectUtils.cpp"'],
    "framework/effect/Effect.cpp": ['"framework/ui/controls/Button.h"', '"framework/loader/Queue.cpp"'],
    "shell/TextRequest.h": ['"platform/core/Object.h"'],
    "shell/manager/LanguageMgr.h": ['"shell/TextRequest.h"'],
    "shell/queue/LoginQueue.h": ['"shell/TextRequest.h"', '"shell/manager/LanguageMgr.h"'],
    "shell/loading/Loading.cpp": ['"framework/ui/Layer.h"', '"platform/core/Object.h"', '"shell/queue/LoginQueue.h"'],
    "shell/register/Choose.cpp": ['"shell/loading/Loading.cpp"'],
    "shell/Shell.cpp": ['"shell/register/Choose.cpp"', '"shell/TextRequest.h"', '"shell/Rules.h"'],
    "shell/Rules.h": [],
    "shell/main/Module.cpp": ['"shell/Shell.cpp"'],
    "devserver/Server.cpp": ['"platform/util/Text.h"', '"devserver/World.h"'],
    "devserver/World.h": [],
    "tools/movie/Main.cpp": ['"movie/Commands.h"', '"platform/util/Text.h"'],
    "tools/movie/Commands.h": [],
    "tests/launcher/TelaTest.cpp": ['"launcher/Tela.cpp"', '"shell/loading/Loading.cpp"'],
}

# (what is planted, file, include, text the report must carry)
WRONG = [
    ("a lower area includes a higher one", "platform/util/Tween.cpp", '"platform/display/Sprite.h"',
     "platform/util/Tween.cpp:1: includes platform/display/Sprite.h"),
    ("the renderer includes the display tree", "platform/render/Renderer.h", '"platform/display/Sprite.h"',
     "platform/render may include only"),
    ("a cycle between neighbours", "platform/geom/Geom2.h", '"platform/util/Text.h"', "platform/geom"),
    ("the launcher includes the shell", "launcher/Host.cpp", '"shell/loading/Loading.cpp"',
     "launcher may include only launcher, platform"),
    ("the launcher includes the frameworks", "launcher/Host.cpp", '<framework/ui/Layer.h>', "launcher/Host.cpp:1"),
    ("a framework includes the launcher", "framework/ui/Bad.h", '"launcher/Regras.h"', "framework may include only"),
    ("the platform includes the launcher", "platform/app/Bad.cpp", '"launcher/Regras.h"', "platform may include only"),
    ("the development server includes the launcher", "devserver/Bad.cpp", '"launcher/Regras.h"', "devserver"),
    ("a relative path climbs into the shell", "launcher/sub/Bad.cpp", '"../../shell/loading/Loading.cpp"',
     "includes shell/loading/Loading.cpp"),
    ("production code includes a test", "tools/Bad.cpp", '"tests/launcher/TelaTest.cpp"', "tools may include only"),
    ("an area missing from the order", "platform/newarea/X.h", '"platform/core/Object.h"', "not in the platform's order"),
    ("the resource framework includes the UI", "framework/loader/Bad.cpp", '"framework/ui/Layer.h"',
     "framework/loader may include only loader, core, utils"),
    ("the utilities include the UI", "framework/utils/Bad.cpp", '"framework/ui/core/Component.h"',
     "framework/utils may include only utils, core"),
    ("the framework's core includes the utilities", "framework/core/Bad.h", '"framework/utils/ObjectUtils.cpp"',
     "framework/core may include only core"),
    ("the UI includes the effects", "framework/ui/controls/Bad.h", '"framework/effect/Effect.cpp"',
     "framework/ui may include only"),
    ("a framework area missing from the order", "framework/newarea/X.h", '"framework/core/Disposeable.h"',
     "not in the framework's order"),
    ("the shell's request includes the queue", "shell/TextRequest.h", '"shell/queue/LoginQueue.h"',
     "shell/(base) may include only (base)"),
    ("the queue includes the loading screens", "shell/queue/Bad.cpp", '"shell/loading/Loading.cpp"',
     "shell/queue may include only queue"),
    ("a shell sub-folder includes the shell's start", "shell/loading/Bad.cpp", '"shell/Shell.cpp"',
     "shell/loading may include only"),
    ("a shell folder missing from the order", "shell/newarea/X.h", '"shell/TextRequest.h"', "not in the shell's order"),
]


def build(root, files):
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("".join("#include %s\n" % i for i in includes) + "int unused;\n")


def run(root):
    p = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


class CheckIncludes(unittest.TestCase):
    def test_a_tree_that_keeps_the_order_passes(self):
        with tempfile.TemporaryDirectory() as root:
            build(root, GOOD)
            code, out = run(root)
            self.assertEqual(code, 0, out)
            self.assertEqual(out, "")

    def test_each_planted_wrong_include_fails_and_names_its_line(self):
        for what, path, include, expected in WRONG:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                build(root, dict(GOOD, **{path: [include]}))
                code, out = run(root)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)
                self.assertIn(path, out)


if __name__ == "__main__":
    unittest.main()
