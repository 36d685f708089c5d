#!/usr/bin/env bash
# tools/install-deps.sh as users without root meet it, on a stand-in system
# where every package is missing: with sudo it installs through sudo; with
# neither root nor sudo it names the packages and the command, and starts no
# install it cannot finish.
#   usage: install_deps_check.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=$here/../../tools/install-deps.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A PATH of stand-ins: a user (uid 1000), no package installed, apt-get and
# sudo that only note how they were called.
stand_ins() {
    local bin=$1 with_sudo=$2
    mkdir -p "$bin"
    for tool in bash env grep; do ln -s "$(command -v $tool)" "$bin/$tool"; done
    printf '#!/bin/bash\necho 1000\n' >"$bin/id"
    printf '#!/bin/bash\nexit 1\n' >"$bin/dpkg-query"
    printf '#!/bin/bash\necho "apt-get $*" >>"%s/calls"\n' "$tmp" >"$bin/apt-get"
    printf '#!/bin/bash\necho npm\n' >"$bin/npm"
    if [[ $with_sudo == yes ]]; then
        printf '#!/bin/bash\necho "sudo $*" >>"%s/calls"\n' "$tmp" >"$bin/sudo"
    fi
    chmod +x "$bin"/*
}

# Neither root nor sudo: one message on stderr with every package and the command.
stand_ins "$tmp/nosudo" no
rm -f "$tmp/calls"
PATH=$tmp/nosudo bash "$script" run >"$tmp/out" 2>"$tmp/err"
code=$?
[[ $code == 1 ]] || fail "without root or sudo the script ended with $code"
[[ -e $tmp/calls ]] && fail "without root or sudo it still ran: $(cat "$tmp/calls")"
grep -q "Installing" "$tmp/out" "$tmp/err" && fail "it says 'Installing' though it cannot install"
for package in make cmake g++ pkg-config libsdl2-dev libopenmpt-dev libpng-dev libfreetype-dev fonts-pc; do
    grep "apt-get install --no-install-recommends" "$tmp/err" | tr ' ' '\n' | grep -qxF -- "$package" ||
        fail "the command lacks $package"
done
grep -q "not root and has no sudo" "$tmp/err" || fail "it does not say why it cannot install: $(cat "$tmp/err")"

# With sudo: through sudo, and it says so.
stand_ins "$tmp/sudo" yes
rm -f "$tmp/calls"
PATH=$tmp/sudo bash "$script" run >"$tmp/out" 2>"$tmp/err"
code=$?
[[ $code == 0 ]] || fail "with sudo the script ended with $code: $(cat "$tmp/err")"
grep -q "^Installing: make cmake" "$tmp/out" || fail "with sudo it does not say what it installs"
grep -q "^sudo apt-get install -y --no-install-recommends make cmake" "$tmp/calls" 2>/dev/null ||
    fail "with sudo it did not install through sudo: $(cat "$tmp/calls" 2>/dev/null)"

((failures == 0)) || exit 1
echo "PASS: install-deps.sh without root"
