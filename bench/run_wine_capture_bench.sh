#!/usr/bin/env bash
# The Windows program's release-to-file time for a 1280 x 800 selection
# under Wine on a private X server, with trayer: builds and tests what
# scripts/test-windows.sh does, then runs the measuring case of the Wine
# program test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/test-windows.sh
WINEPREFIX=$PWD/build-win/wineprefix ZORVEND_WINDOWS_BUILD=$PWD/build-win \
  LOCPATH=$PWD/build-win/locales \
  build/tests/wine_program_tests --gtest_also_run_disabled_tests --gtest_filter='*ReleaseToFileTime'
