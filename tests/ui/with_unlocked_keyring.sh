#!/bin/sh
# Runs a test program beside a Secret Service of its own: gnome-keyring-daemon on the private
# session bus that dbus-run-session made, its keyrings in a fresh folder, unlocked with a
# throwaway password. The user's own keyring is never touched.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" \
       XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'railgrab-test-keyring' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$@"
