"""Writes Controllers.txt with norva-datawriter and reads its controllers
back with an independent reader of the stored forms (Python struct): every
field in stream order and nothing left over.

usage: test_controller_file.py PATH_TO_NORVA_DATAWRITER SCRATCH_FOLDER
"""

import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "Serialization", "SerializedFile"))
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402
from controller_reader import (ANIMATOR_CONTROLLER, ANIMATOR_OVERRIDE_CONTROLLER, read_controller,  # noqa: E402
                               read_override)

TOOL = None
SCRATCH = None


class ControllerFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(SCRATCH, ignore_errors=True)
        os.makedirs(SCRATCH)
        subprocess.run([TOOL, "--out", SCRATCH, os.path.join(HERE, "Controllers.txt")], check=True)
        with open(os.path.join(SCRATCH, "controllers"), "rb") as f:
            cls.objects = read_serialized_file(f.read())["objects"]
        cls.controllers, cls.overrides, cls.path_ids = {}, {}, {}
        for o in cls.objects:
            r = ObjectBytes(o["data"])
            if o["class_id"] == ANIMATOR_CONTROLLER:
                c = read_controller(r)
                cls.controllers[c["name"]] = c
            elif o["class_id"] == ANIMATOR_OVERRIDE_CONTROLLER:
                c = read_override(r)
                cls.overrides[c["name"]] = c
            else:
                continue
            assert r.at_end(), "bytes left after %s" % c["name"]
            cls.path_ids[c["name"]] = o["path_id"]

    def test_every_controller_is_read(self):
        self.assertEqual(sorted(self.controllers), ["Empty"])
        self.assertEqual(sorted(self.overrides), ["Alone", "Wrapper"])

    def test_empty_controller_is_written_whole(self):
        c = self.controllers["Empty"]
        self.assertEqual((c["layers"], c["machines"], c["parameters"]), ([], [], []))
        self.assertEqual(c["defaults"], {"bool": [], "int": [], "float": [], "position": [], "quaternion": [],
                                         "scale": []})
        self.assertEqual((c["tos"], c["clips"]), ([], []))
        # After the name ("Empty" in 12 bytes): the size 0, nine zero counts, the map and the clips, nothing else.
        data = [o["data"] for o in self.objects if o["path_id"] == self.path_ids["Empty"]][0]
        self.assertEqual(data[12:], bytes(4 + 4 * 9 + 4 + 4))

    def test_overrides_name_what_they_wrap(self):
        self.assertEqual(self.overrides["Wrapper"]["controller"], (0, self.path_ids["Empty"]))
        self.assertEqual(self.overrides["Alone"]["controller"], (0, 0))
        self.assertEqual(self.overrides["Wrapper"]["clips"], [])


if __name__ == "__main__":
    TOOL, SCRATCH = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
