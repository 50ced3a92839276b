#!/usr/bin/env bash
# The desktop entry as shipped passes desktop-file-validate without a warning.
. "$(dirname "$0")/lib.sh"
check_desktop_entry "$SOURCE/res/veltrane.desktop"
note "desktop entry valid"
