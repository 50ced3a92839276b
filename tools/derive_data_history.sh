#!/usr/bin/env bash
# Writes db/history.txt afresh from the history of db/ in git: every state of
# the instruction data that a commit on the main line has held becomes a
# version, in order. Needs a build with mkdb (build/mkdb by default).
#   tools/derive_data_history.sh [mkdb]
set -euo pipefail
cd "$(dirname "$0")/.."
mkdb=$(realpath "${1:-build/mkdb}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for commit in $(git rev-list --reverse --first-parent HEAD -- db/main db/command_types.txt); do
    rm -rf "$work/db" && mkdir -p "$work/db"
    git archive "$commit" db | tar -x -C "$work"
    "$mkdb" --record "$work/db" "$work/history.txt" "$(git log -1 --format='%h %ad' --date=short "$commit")"
done
# The data as it stands now, when it differs from the last commit's.
"$mkdb" --record db "$work/history.txt" "$(date +%F)"
cp "$work/history.txt" db/history.txt
