#!/usr/bin/env bash
# Set-up from a bare Debian 12, needing nothing but bash:
#   bash build.sh run     installs what building needs, builds, starts bannera in a window
#   bash build.sh test    installs what the tests need, builds, runs every test
# Any other arguments go to make as they are (bash build.sh run RUN=orderdesk).
set -euo pipefail
cd "$(dirname "$0")"
# make itself comes with the packages of every kind of work; make then
# installs whatever else its target needs.
bash tools/install-deps.sh run
exec make "$@"
