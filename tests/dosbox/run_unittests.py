#!/usr/bin/env python3
"""run_unittests.py - runs test classes of the DOSBox tests for ctest. Exit
status 0 when every test ran and passed, 1 on a failure or error, and 77 (the
SKIP_RETURN_CODE of these ctest tests) when DOSBox is missing or a test was
skipped, so that a test that could not run is counted as skipped, never as
passed.

    run_unittests.py MODULE.CLASS ...    (run in the folder of the modules)"""

import os
import shutil
import sys
import unittest

SKIPPED = 77


def dosbox_found():
    dosbox = os.environ.get("DOSBOX") or shutil.which("dosbox") or ""
    return os.path.isfile(dosbox) and os.access(dosbox, os.X_OK)


def main(names):
    if not names:
        sys.exit(__doc__)
    if not dosbox_found():
        print("skipped: dosbox not found (scripts/install-deps.sh installs it)")
        return SKIPPED
    sys.path.insert(0, os.getcwd())
    suite = unittest.defaultTestLoader.loadTestsFromNames(names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    for test, why in result.skipped:
        print(f"skipped: {test.id()}: {why}")
    if result.skipped or result.testsRun == 0:
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
