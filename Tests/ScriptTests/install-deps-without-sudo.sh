#!/usr/bin/env bash
# A user who is not root and has no sudo gets the command to run as root, not a bare
# "sudo: command not found". The system's tools are replaced by stand-ins on a PATH that
# holds nothing else, so no package is ever installed.
set -euo pipefail

script="$1"
tools="$(mktemp -d)"
trap 'rm -rf "$tools"' EXIT

printf '#!/bin/sh\necho 1000\n' >"$tools/id"
printf '#!/bin/sh\nexit 1\n' >"$tools/dpkg-query"   # every package missing
printf '#!/bin/sh\necho "apt-get must not run" >&2\nexit 1\n' >"$tools/apt-get"
chmod +x "$tools"/*
ln -s "$(command -v grep)" "$tools/grep"

status=0
output="$(PATH="$tools" "$BASH" "$script" 2>&1)" || status=$?

fail() {
  echo "$1" >&2
  echo "--- output ---" >&2
  echo "$output" >&2
  exit 1
}
[ "$status" -ne 0 ] || fail "expected a failure status"
case "$output" in *"command not found"*) fail "a command was missing" ;; esac
case "$output" in *"apt-get must not run"*) fail "apt-get ran" ;; esac
case "$output" in
  *"As root, run:"*"apt-get update && apt-get install -y --no-install-recommends build-essential cmake"*) ;;
  *) fail "no command to run as root" ;;
esac
