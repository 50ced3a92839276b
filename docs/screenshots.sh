#!/usr/bin/env bash
# Makes the README's pictures: the program as built in build/, with a database
# made afresh from db/, on a private X server (Xvfb) with openbox, driven with
# xdotool and photographed with ImageMagick. Writes docs/main-window.png,
# docs/results-window.png, docs/add-window.png and docs/opcode-map.png.
#   docs/screenshots.sh        (./dev.sh screenshots installs the tools and builds first)
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in Xvfb openbox xdotool xprop xwininfo import convert identify; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing (./dev.sh screenshots installs it)" >&2; exit 1; }
done
[ -x build/veltrane ] && [ -x build/mkdb ] || { echo "screenshots.sh: build the program first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The program beside a database of the shipped data, so that edits in
# build/Main.mdb do not show.
cp build/veltrane "$work/"
build/mkdb --replace db "$work/Main.mdb" >/dev/null

# A display of our own: Xvfb picks a free number and writes it down.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
[ -s "$work/display" ] || { echo "screenshots.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1
# A settings and a data folder of its own: neither a results window the
# developer enlarged nor an edited copy of the database in their data folder
# may show.
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$work/veltrane" >"$work/veltrane.log" 2>&1 &
pids+=($!)

window() { # window <title>: the id of the program's window whose title begins so
  local id
  # A search fails outright when a window goes while it looks: it is asked again.
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
  echo "screenshots.sh: no window \"$1\" came up" >&2
  exit 1
}

# The client area of a window on the screen: sets x, y, width and height.
client() { # client <id>
  eval "$(xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ { print "x=" $2 }
    /Absolute upper-left Y/ { print "y=" $2 } /Width/ { print "width=" $2 } /Height/ { print "height=" $2 }' |
    tr -d ' ')"
}

# The rectangle of a window with its frame, as WIDTHxHEIGHT+X+Y.
framed() { # framed <id>
  local x y width height left=0 right=0 top=0 bottom=0
  client "$1"
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo "$((width + left + right))x$((height + top + bottom))+$((x - left))+$((y - top))"
}

shoot() { # shoot <output> <geometry>...: the smallest rectangle around the given ones
  import -window root "$work/screen.png"
  local boxes=() g
  for g in "${@:2}"; do boxes+=("$g"); done
  local x0=100000 y0=100000 x1=0 y1=0 w h x y
  for g in "${boxes[@]}"; do
    IFS='x+' read -r w h x y <<<"$g"
    ((x < x0)) && x0=$x; ((y < y0)) && y0=$y
    ((x + w > x1)) && x1=$((x + w)); ((y + h > y1)) && y1=$((y + h))
  done
  convert "$work/screen.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -strip \
    -colors 256 "PNG8:$1"
  echo "$1: $(identify -format '%wx%h' "$1"), $(($(stat -c %s "$1") / 1024)) KiB"
}

# The main window, the pattern "[#]data" in the keyword box and the box's tooltip.
main=$(window "Veltrane V1.5")
xdotool windowactivate --sync "$main"
sleep 0.5
xdotool type --delay 40 '[#]data'
client "$main"
# Over the keyword box (1650,1538 twips in the client area, 15 twips a
# pixel), until its tooltip shows.
xdotool mousemove $((x + 1650 / 15 + 60)) $((y + 1538 / 15 + 12))
sleep 2
# The tooltip: the program's newest visible window without a title.
tip=$({ xdotool search --onlyvisible --class veltrane 2>/dev/null || true; } | while read -r id; do
  xprop -id "$id" WM_NAME 2>/dev/null | grep -qE '= ("")?$|not found' && echo "$id"; done | tail -n 1 || true)
if [ -n "$tip" ]; then
  client "$tip"
  shoot docs/main-window.png "$(framed "$main")" "${width}x${height}+$x+$y"
else
  shoot docs/main-window.png "$(framed "$main")"
fi

# Enter runs the search: the results window with the records whose format
# holds "#data".
xdotool key Return
seek=$(window "查询结果")
xdotool mousemove 5 5
sleep 1.5
shoot docs/results-window.png "$(framed "$seek")"
xdotool key Escape
sleep 0.5

# The add-instruction window with the category codes beside its category field.
xdotool windowactivate --sync "$main"
xdotool key alt+a
add=$(window "新增指令窗口")
sleep 0.5
xdotool key Tab
list=$(window "提示")
sleep 1.5
shoot docs/add-window.png "$(framed "$add")" "$(framed "$list")"

# The opcode map (F2 in the main window) with a run of bytes decoded. Esc
# first takes the add-instruction window and its list away.
xdotool key Escape
sleep 0.5
xdotool windowactivate --sync "$main"
xdotool key F2
map=$(window "指令编码表")
sleep 0.5
xdotool key alt+h
xdotool type --delay 40 '0100: 75 90 0F 85 30 40 B4 0A FA 80 FE A5'
xdotool mousemove 5 5
sleep 1.5
shoot docs/opcode-map.png "$(framed "$map")"
