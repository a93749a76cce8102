#!/usr/bin/env bash
# Draws the tool-bar icons of the main window (48x48 PNG) into src/resources/icons.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../src/resources/icons"

sheet() { # output, then ImageMagick drawing arguments
    local out=$1; shift
    convert -size 48x48 xc:none -stroke '#2f4f6f' -strokewidth 2 "$@" "PNG32:$out"
}
page=(-fill white -draw "path 'M 10,4 L 30,4 L 38,12 L 38,44 L 10,44 Z'" -fill '#d8e2ec' -draw "path 'M 30,4 L 30,12 L 38,12'")
lines=(-stroke '#8aa0b4' -strokewidth 2 -draw "line 15,20 33,20" -draw "line 15,26 33,26" -draw "line 15,32 28,32")

sheet add.png "${page[@]}" "${lines[@]}" \
    -stroke '#1e7b34' -fill '#2ea84a' -draw "circle 34,34 44,34" \
    -stroke white -strokewidth 3 -draw "line 34,28 34,40" -draw "line 28,34 40,34"
sheet edit.png "${page[@]}" "${lines[@]}" \
    -stroke '#7a4a00' -fill '#f0b429' -draw "polygon 22,40 40,22 45,27 27,45 20,46" \
    -fill '#7a4a00' -draw "polygon 20,46 22,40 27,45"
sheet copy.png -fill '#d8e2ec' -draw "rectangle 6,4 28,34" \
    -fill white -draw "rectangle 18,14 40,44" -stroke '#8aa0b4' -draw "line 22,24 36,24" -draw "line 22,30 36,30" -draw "line 22,36 32,36"
sheet print.png -fill white -draw "rectangle 14,4 34,18" \
    -fill '#b8c6d4' -draw "roundrectangle 4,16 44,36 4,4" \
    -fill white -draw "rectangle 14,28 34,44" -stroke '#8aa0b4' -draw "line 18,34 30,34" -draw "line 18,39 30,39" \
    -stroke none -fill '#2ea84a' -draw "circle 38,22 40,22"
sheet remove.png "${page[@]}" "${lines[@]}" \
    -stroke '#9b1c1c' -fill '#d64545' -draw "circle 34,34 44,34" \
    -stroke white -strokewidth 3 -draw "line 29,29 39,39" -draw "line 39,29 29,39"
